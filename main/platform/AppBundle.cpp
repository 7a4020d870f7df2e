/*
 * Works out from an executable's real location whether it sits in a self-contained folder; the
 * first test that fails ends the search with none.
 */
#include "AppBundle.h"

#include "AppInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

std::optional<AppBundle> AppBundle::locate(const QString& executablePath) {
    const QFileInfo executable(QFileInfo(executablePath).canonicalFilePath());
    if (!executable.exists()) return std::nullopt;
    const QDir bin = executable.absoluteDir();
    if (bin.dirName() != QLatin1String("bin")) return std::nullopt;
    // For /opt/app/bin/prog this is /opt/app; /usr/bin/prog gives /usr, which the list below turns
    // away.
    const QString folder = QFileInfo(bin.absolutePath()).absolutePath();
    for (const char* system : {"/", "/usr", "/usr/local"})
        if (folder == QLatin1String(system)) return std::nullopt;
    if (QFileInfo::exists(folder + QStringLiteral("/CMakeCache.txt"))) return std::nullopt;
    if (!QFileInfo(AppInfo::filePathFor(bin.absolutePath())).isFile()) return std::nullopt;
    return AppBundle(folder, QStringLiteral("bin/") + executable.fileName());
}

std::optional<AppBundle> AppBundle::current() {
    return locate(QCoreApplication::applicationFilePath());
}
