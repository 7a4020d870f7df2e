#pragma once
// The tray icon's own items: the program's name and version, "Find Kelvara", and the update check
// while the updater is available. Made afresh each time, so it shows the updater's present state.

#include <QString>

#include <functional>
#include <optional>

class QMenu;

namespace DockMenu {

// What the menu shows of the updater.
struct Updates {
    bool available = false;
    bool checking = false;
    std::optional<QString> readyVersion;
};

// A new menu (the caller owns it); the items call findOrb and checkForUpdates.
QMenu* make(const QString& version, const Updates& updates, std::function<void()> findOrb,
            std::function<void()> checkForUpdates);

} // namespace DockMenu
