#pragma once
// The desktop's file manager over the session bus (org.freedesktop.FileManager1.ShowItems,
// asked asynchronously: starting a file manager can take seconds), and links through the
// desktop's URL handlers. When the file manager does not answer, or answers with an error, each
// distinct folder holding the files is opened instead.
//
// The paths go into the call as typed file URIs, never through a shell or a command line.

#include "Workspace.h"

#include <QDBusConnection>

#include <functional>

class DesktopWorkspace final : public Workspace {
public:
    // openUrl opens a link or a folder; the desktop's handler by default.
    explicit DesktopWorkspace(QDBusConnection bus = QDBusConnection::sessionBus(),
                              std::function<void(const QUrl&)> openUrl = {});

    void reveal(const QStringList& paths) override;
    void open(const QUrl& url) override;

    // The folders opened when the file manager does not answer: the parent of each path, each
    // once, in the order first met.
    static QList<QUrl> fallbackFolders(const QStringList& paths);

private:
    QDBusConnection bus;
    std::function<void(const QUrl&)> openUrl;
};
