/*
 * Changes the standard defaults store or a folder's write access in a constructor and puts it back
 * in the destructor, and polls conditions while the event loop runs.
 */
#include "TestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <sys/stat.h>
#include <unistd.h>

ScopedDefaults::ScopedDefaults()
    : store(std::make_unique<Defaults>(folder.path() + QStringLiteral("/defaults.json"))) {
    Defaults::setStandard(store.get());
}

ScopedDefaults::~ScopedDefaults() {
    // This body runs before store is destroyed, so the pointer is withdrawn while it is still
    // valid.
    Defaults::setStandard(nullptr);
}

namespace {
bool writableByUs(const QString& path) {
    return ::access(QFile::encodeName(path).constData(), W_OK) == 0;
}
} // namespace

ReadOnlyFolder::ReadOnlyFolder(QString path)
    : folder(std::move(path)) {
    ::chmod(QFile::encodeName(folder).constData(), 0555);
    if (writableByUs(folder)) immutable = QProcess::execute("chattr", {"+i", folder}) == 0;
}

ReadOnlyFolder::~ReadOnlyFolder() {
    // The flag goes first: an immutable folder refuses chmod.
    if (immutable) QProcess::execute("chattr", {"-i", folder});
    ::chmod(QFile::encodeName(folder).constData(), 0755);
}

bool ReadOnlyFolder::holds() const {
    return !writableByUs(folder);
}

bool eventually(const std::function<bool()>& condition, int milliseconds) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds) {
        if (condition()) return true;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    // One last look, for a condition that came true during the final wait.
    return condition();
}
