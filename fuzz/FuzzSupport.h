#pragma once
// What every fuzz target shares: the process set up once (Qt, libvips, a private config folder),
// a scratch folder for the files an input becomes, and the check that stops the run when a
// property fails.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace Fuzz {

// Qt, libvips and a private config folder, once per process.
void start();
// The folder this run writes its inputs into: $KELVARA_FUZZ_SCRATCH (emptied at the start), else
// a new folder in /tmp.
const QString& scratch();
// Writes bytes to path; aborts the run when it cannot.
void writeFile(const QString& path, const QByteArray& bytes);
// The input as the file "input" + suffix in the scratch folder. Its modification time is new at
// every call, so the engine's type cache never answers for an earlier input, and the cache keeps
// one entry per name instead of growing with every input.
QString inputFile(const QString& suffix, const QByteArray& bytes);
// Gives path a modification time no earlier call gave.
void stampAfresh(const QString& path);
// Removes a file or a whole tree, links not followed.
void remove(const QString& path);
// Stops the run with the broken property's text, so the fuzzer keeps the input that broke it.
[[noreturn]] void fail(const char* property, const QString& detail = {});
inline void require(bool holds, const char* property, const QString& detail = {}) {
    if (!holds) fail(property, detail);
}

inline QByteArray bytesOf(const uint8_t* data, size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

} // namespace Fuzz
