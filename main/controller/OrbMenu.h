#pragma once
// The orb's own menu, opened by a right-click outside the drag and pick phases: choosing files,
// the last result, cropping, keeping the orb on the desktop, opening at login, settings, feedback,
// the version and quitting. It is made afresh for each right-click from the state of that moment,
// which its caller already knows: making it reads no files.
//
// Each item's object name is the name of the operation it calls.

#include <QString>

#include <functional>

class QMenu;

namespace OrbMenu {

// What the items show at the moment the menu is made.
struct State {
    bool hasLastResult = false;
    bool hasCroppableResult = false;
    bool pinnedToDesktop = false;
    bool launchesAtLogin = false;
    QString version;
};

// What the items call.
struct Actions {
    std::function<void()> menuChooseFiles;
    std::function<void()> revealLastOutputs;
    std::function<void()> cropLastOutputs;
    std::function<void()> chooseAndCrop;
    std::function<void()> togglePinned;
    std::function<void()> toggleLaunchAtLogin;
    std::function<void()> openSettings;
    std::function<void()> openFeedbackMail;
    std::function<void()> terminate;
};

// A new menu; the caller owns it.
QMenu* make(const State& state, const Actions& actions);

} // namespace OrbMenu
