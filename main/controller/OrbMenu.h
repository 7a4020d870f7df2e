#pragma once
// The orb's own menu, opened by a right-click outside the drag and pick phases: choosing files,
// the last result, cropping, keeping the orb on the desktop, opening at login, settings, feedback,
// the version and quitting. Not part of this build yet: there is no menu.

class QMenu;

class OrbMenu {
public:
    // A new menu, made afresh for each right-click so that it shows the state of that moment; the
    // caller owns it. None: no menu.
    QMenu* make();
};
