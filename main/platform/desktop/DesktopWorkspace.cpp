/*
 * Asks the file manager to show files and falls back to opening their folders. The fallback is
 * prepared before the call, then run at once without a bus or later from the reply handler if the
 * call fails. Folders and links go through the same openUrl function.
 */
#include "DesktopWorkspace.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QFileInfo>
#include <QSet>

DesktopWorkspace::DesktopWorkspace(QDBusConnection bus, std::function<void(const QUrl&)> openUrl)
    : bus(std::move(bus))
    , openUrl(openUrl ? std::move(openUrl) : [](const QUrl& url) { QDesktopServices::openUrl(url); }) {}

QList<QUrl> DesktopWorkspace::fallbackFolders(const QStringList& paths) {
    QList<QUrl> folders;
    QSet<QString> seen;
    for (const QString& path : paths) {
        // For /a/x, /a/y and /b/z this gives /a, /a and /b; the second /a is skipped.
        const QString folder = QFileInfo(path).absolutePath();
        if (seen.contains(folder)) continue;
        seen.insert(folder);
        folders.append(QUrl::fromLocalFile(folder));
    }
    return folders;
}

void DesktopWorkspace::reveal(const QStringList& paths) {
    if (paths.isEmpty()) return;
    QStringList uris;
    for (const QString& path : paths)
        uris.append(QString::fromUtf8(QUrl::fromLocalFile(path).toEncoded()));
    // Holds copies of the function and the folders, not this object, because the reply may come
    // after the workspace is gone.
    const auto openFolders = [open = openUrl, folders = fallbackFolders(paths)] {
        for (const QUrl& folder : folders)
            open(folder);
    };
    if (!bus.isConnected()) return openFolders();

    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << uris << QString();
    // Has no parent, so the handler below must delete it, on success as on error.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [openFolders](QDBusPendingCallWatcher* done) {
                         if (done->isError()) openFolders();
                         done->deleteLater();
                     });
}

void DesktopWorkspace::open(const QUrl& url) {
    openUrl(url);
}
