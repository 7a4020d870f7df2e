/*
 * Wraps a JSON object of entries, read from a file, and keeps one program-wide set of them behind
 * a mutex.
 */
#include "AppInfo.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>

#include <mutex>

namespace {
std::mutex currentLock;
AppInfo& currentStorage() {
    static AppInfo info;
    return info;
}
} // namespace

AppInfo::AppInfo(QJsonObject entries)
    : values(std::move(entries)) {}

QString AppInfo::programIdentifier() {
    return QStringLiteral(KELVARA_BUNDLE_ID);
}

AppInfo AppInfo::fromFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    return AppInfo(document.isObject() ? document.object() : QJsonObject());
}

QString AppInfo::filePathFor(const QString& executableDir) {
    return QDir::cleanPath(executableDir + QStringLiteral("/../share/kelvara/Info.json"));
}

const AppInfo& AppInfo::current() {
    std::lock_guard guard(currentLock);
    return currentStorage();
}

// Assigns into the same object current() refers to, so references handed out earlier show the new
// entries.
void AppInfo::install(const AppInfo& info) {
    std::lock_guard guard(currentLock);
    currentStorage() = info;
}

// A missing key gives an undefined value, which is no string, so it ends as none just like a
// number.
std::optional<QString> AppInfo::text(const QString& key) const {
    const QJsonValue v = values.value(key);
    if (!v.isString()) return std::nullopt;
    return v.toString();
}
