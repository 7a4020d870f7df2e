#include "FuzzSupport.h"

#include "platform/Vips.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>

extern "C" {
const char* __asan_default_options() {
    return "detect_leaks=1:detect_stack_use_after_return=0:allocator_may_return_null=1";
}
const char* __ubsan_default_options() {
    return "print_stacktrace=1:halt_on_error=1";
}
// Allocations the libraries below keep for the life of the process.
const char* __lsan_default_suppressions() {
    return "leak:libglib-2.0.so\n"
           "leak:libgobject-2.0.so\n"
           "leak:libgio-2.0.so\n"
           "leak:libfontconfig.so\n"
           "leak:libvips.so\n"
           "leak:librsvg-2.so\n"
           "leak:libpoppler.so\n"
           "leak:libheif.so\n"
           "leak:libdav1d.so\n"
           "leak:libaom.so\n"
           "leak:libx265.so\n"
           "leak:libde265.so\n"
           "leak:libQt6Core.so\n"
           "leak:libQt6Gui.so\n";
}
}

namespace Fuzz {

namespace {
QTemporaryDir* folder = nullptr;
QString folderPath;
} // namespace

void start() {
    static bool started = false;
    if (started) return;
    started = true;
    qputenv("VIPS_WARNING", "0");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    folder = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/kelvara-fuzz-XXXXXX"));
    if (!folder->isValid()) fail("a scratch folder can be made");
    folderPath = folder->path();
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder->path() + QStringLiteral("/config")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(folder->path() + QStringLiteral("/cache")));
    static int argc = 1;
    static char name[] = "kelvara-fuzz";
    static char* argv[] = {name, nullptr};
    new QCoreApplication(argc, argv);
    Vips::start();
    // The scratch folder goes with the process, however libFuzzer ends it.
    std::atexit([] { delete folder; });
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
    if (QFileInfo(path).isDir() && !QFileInfo(path).isSymLink())
        QDir(path).removeRecursively();
    else
        QFile::remove(path);
}

void fail(const char* property, const QString& detail) {
    std::fprintf(stderr, "\nproperty broken: %s\n%s\n", property, detail.toLocal8Bit().constData());
    std::abort();
}

} // namespace Fuzz
