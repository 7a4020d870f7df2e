#pragma once
// The program's icon in the desktop's tray, standing in for a dock icon: a click brings the orb
// forward; its menu holds the delegate's own items, then the "Kelvara" menu once a normal launch
// has built it. The menu is rebuilt whenever it opens and whenever the updater's state changes
// (some trays never say that they open a menu).

#include <QIcon>
#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>

#include <memory>

class AppDelegate;

class TrayIcon : public QObject {
    Q_OBJECT
public:
    explicit TrayIcon(AppDelegate& delegate, QObject* parent = nullptr);
    ~TrayIcon() override;

    // Whether the desktop has a tray at all.
    static bool isAvailable();
    // The program's icon: the orb's glyph.
    static QIcon appIcon();

    QMenu& menu() { return contextMenu; }
    void rebuild();

private:
    AppDelegate& delegate;
    QMenu contextMenu;
    std::unique_ptr<QMenu> dockMenu;
    QSystemTrayIcon icon;
};
