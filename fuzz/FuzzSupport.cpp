#include "FuzzSupport.h"

#include "platform/Vips.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>

#include "SanitizerOptions.h"

namespace Fuzz {

namespace {

QString folderPath;

int removeEntry(const char* path, const struct stat*, int, struct FTW*) {
    return ::remove(path);
}

} // namespace

void start() {
    static bool started = false;
    if (started) return;
    started = true;
    qputenv("VIPS_WARNING", "0");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // libFuzzer ends the process without running exit handlers, so the scratch folder is one
    // the caller names and removes (fuzz/run), emptied here first; else a new one in /tmp.
    folderPath = qEnvironmentVariable("KELVARA_FUZZ_SCRATCH");
    if (folderPath.isEmpty()) {
        QTemporaryDir made(QDir::tempPath() + QStringLiteral("/kelvara-fuzz-XXXXXX"));
        made.setAutoRemove(false);
        folderPath = made.path();
    }
    remove(folderPath);
    if (!QDir().mkpath(folderPath)) fail("a scratch folder can be made", folderPath);
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(folderPath + QStringLiteral("/config")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(folderPath + QStringLiteral("/cache")));
    static int argc = 1;
    static char name[] = "kelvara-fuzz";
    static char* argv[] = {name, nullptr};
    new QCoreApplication(argc, argv);
    Vips::start();
}

const QString& scratch() {
    return folderPath;
}

void stampAfresh(const QString& path) {
    static qint64 counter = 0;
    ++counter;
    const struct timespec times[2] = {{counter, 0}, {counter, 0}};
    if (::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW) != 0)
        fail("an input gets a new modification time", path);
}

QString inputFile(const QString& suffix, const QByteArray& bytes) {
    const QString path = scratch() + QStringLiteral("/input") + suffix;
    writeFile(path, bytes);
    stampAfresh(path);
    return path;
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        fail("the scratch folder takes the input", path);
}

void remove(const QString& path) {
    // By bytes, not by text: a name that is no valid UTF-8 must go as well.
    ::nftw(QFile::encodeName(path).constData(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
}

void fail(const char* property, const QString& detail) {
    std::fprintf(stderr, "\nproperty broken: %s\n%s\n", property, detail.toLocal8Bit().constData());
    std::abort();
}

} // namespace Fuzz
