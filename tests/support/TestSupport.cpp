#include "TestSupport.h"

#include <QFile>
#include <QProcess>

#include <sys/stat.h>
#include <unistd.h>

ScopedDefaults::ScopedDefaults()
    : store(std::make_unique<Defaults>(folder.path() + QStringLiteral("/defaults.json"))) {
    Defaults::setStandard(store.get());
}

ScopedDefaults::~ScopedDefaults() {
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
    if (immutable) QProcess::execute("chattr", {"-i", folder});
    ::chmod(QFile::encodeName(folder).constData(), 0755);
}

bool ReadOnlyFolder::holds() const {
    return !writableByUs(folder);
}
