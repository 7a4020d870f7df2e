/*
 * Fills a single context menu from the delegate and refills it on demand. The constructor connects
 * the menu's opening and the updater's change signal to rebuild(), fills the menu once, then gives
 * it to the icon. rebuild() only borrows the dock menu's actions, so dockMenu keeps their owner
 * alive until the next refill.
 */
#include "TrayIcon.h"

#include "AppDelegate.h"
#include "controller/services/AppUpdater.h"
#include "orb/OrbGlyph.h"

#include <QPixmap>

TrayIcon::TrayIcon(AppDelegate& delegate, QObject* parent)
    : QObject(parent)
    , delegate(delegate) {
    connect(&contextMenu, &QMenu::aboutToShow, this, &TrayIcon::rebuild);
    connect(&AppUpdater::shared(), &AppUpdater::changed, this, &TrayIcon::rebuild);
    connect(&icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Trigger is a plain click; other activations, such as the one for the context menu, are
        // left alone here.
        if (reason == QSystemTrayIcon::Trigger) this->delegate.applicationShouldHandleReopen(true);
    });
    rebuild();
    icon.setIcon(appIcon());
    icon.setToolTip(QStringLiteral("Kelvara"));
    icon.setContextMenu(&contextMenu);
    if (isAvailable()) icon.show();
}

TrayIcon::~TrayIcon() {
    // The "Kelvara" menu belongs to the delegate.
    contextMenu.clear();
}

bool TrayIcon::isAvailable() {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

QIcon TrayIcon::appIcon() {
    const std::optional<QImage>& glyph = OrbGlyph::image();
    return glyph ? QIcon(QPixmap::fromImage(*glyph)) : QIcon();
}

void TrayIcon::rebuild() {
    contextMenu.clear();
    // Later: one of its items may be the one whose click led here.
    if (dockMenu) dockMenu.release()->deleteLater();
    dockMenu.reset(delegate.applicationDockMenu());
    contextMenu.addActions(dockMenu->actions());
    if (QMenu* main = delegate.mainMenu()) {
        contextMenu.addSeparator();
        contextMenu.addMenu(main);
    }
}
