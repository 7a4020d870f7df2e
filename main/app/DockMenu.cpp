/*
 * Builds the menu from a snapshot of the updater's state; nothing here refreshes it afterwards.
 */
#include "DockMenu.h"

#include "engine/LS.h"

#include <QMenu>

namespace DockMenu {

QMenu* make(const QString& version, const Updates& updates, std::function<void()> findOrb,
            std::function<void()> checkForUpdates) {
    auto* menu = new QMenu;
    // Keep this item first: offerDockItemsInOrbMenu() starts at index 1 to leave it out of the
    // orb's menu.
    QAction* name = menu->addAction(QStringLiteral("Kelvara ") + version);
    name->setEnabled(false);
    QObject::connect(menu->addAction(L("Kelvara 찾기")), &QAction::triggered, menu,
                     [findOrb = std::move(findOrb)] { findOrb(); });
    if (updates.available) {
        // A ready version outweighs a running check: with both set, busy is false and the item
        // stays enabled.
        const bool busy = updates.checking && !updates.readyVersion;
        QAction* check = menu->addAction(busy ? L("업데이트 확인 중…") : L("업데이트 확인…"));
        check->setEnabled(!busy);
        QObject::connect(check, &QAction::triggered, menu,
                         [checkForUpdates = std::move(checkForUpdates)] { checkForUpdates(); });
    }
    return menu;
}

} // namespace DockMenu
