#pragma once
// Names and writes outputs so that nothing that exists is ever replaced. A name is taken when
// anything stands at its path, a dangling symbolic link included; a taken name gets the next
// number: "photo 2.jpg", "photo 3.jpg", … A name never exceeds the 255 bytes a Linux file system
// allows: only the base is cut, at a character boundary, never the tags, number or extension.

#include <QString>

#include <optional>
#include <vector>

namespace OutputFile {

struct Name {
    QString folder;
    // The name without tags, number or extension.
    QString base;
    // The tag suffix, " (JPG·1200px)", or empty.
    QString suffix;
    // Without the dot; empty for a folder.
    QString extension;
};

// The longest start of text that fits in bytes of the file name it makes and ends on a character
// boundary, so a letter with its marks or an emoji sequence is never split.
QString cutToBytes(const QString& text, qsizetype bytes);

// The path of candidate n: n = 1 has no number, n ≥ 2 adds " n" before the extension.
QString candidate(const Name& name, int n);
bool isTaken(const QString& path);
// The first candidate that is not taken; creates nothing.
QString firstFree(const Name& name);

// Moves a finished file (in the same folder) to the first free candidate without replacing
// anything, also when another writer takes a name meanwhile. None, with errno set, on failure;
// the file is then left where it was.
std::optional<QString> publish(const QString& finishedPath, const Name& name);

// Moves a finished file (in the same folder) to exactly path. Without replacing, a taken path
// fails; replacing swaps the file in atomically and is only for the caller's own output.
bool placeAt(const QString& finishedPath, const QString& path, bool replacing);
// Flushes files written without waiting for the disk, several at a time, then the folder that
// names them: a write the disk refuses late still fails here. False (errno set to the first
// failure) when any failed.
bool makeDurable(const std::vector<QString>& files, const QString& folder);

// Copies a file to path, which must not be taken; nothing is left at path on failure.
bool copyTo(const QString& from, const QString& path);
// Copies a file byte for byte to the first free candidate of name; none (errno set) on failure.
std::optional<QString> copyAs(const QString& from, const Name& name);

// Makes a folder under the first free candidate (without making missing parents). On failure
// the result has no path and names the candidate that could not be made.
struct MadeFolder {
    std::optional<QString> path;
    QString attempted;
};
MadeFolder makeFolder(const Name& name);

} // namespace OutputFile
