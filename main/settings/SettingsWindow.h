#pragma once
// The one Settings window: made the first time it is shown, over one SettingsStore and one
// SettingsView, and kept for the life of the process; closing only hides it, so the store, the
// open editor and the slots as loaded then serve every later opening. As wide as the view, its
// height follows what the content reports, keeping its top edge in place as long as the window
// stays inside the visible area of its screen; else it moves up, and where even the screen's whole
// height is too little, its content scrolls.

#include <QtGlobal>

class QWidget;
class SettingsStore;
class SettingsUpdater;
class SettingsView;

class SettingsWindow {
public:
    // Makes the window the first time, then brings it to the front.
    static void show();
    // The updater the window's Updates card shows, now and in every window made later (not owned);
    // none leaves the window without the card.
    static void setUpdater(SettingsUpdater* updater);
    // The window while it exists and shows; else none. Parent of the sheets the settings open.
    static QWidget* current();
    // Sizes the window's content to height, rounded up to a whole pixel and within the screen: at
    // once while the window is hidden or not sized yet, else animated; changes under half a pixel
    // are left alone.
    // Heights of 0 or less are ignored; before the window exists, a positive one is kept for
    // its first showing.
    static void fit(qreal height);

    // The window, its content host, store and view; none before the first show().
    static QWidget* window();
    static QWidget* host();
    static SettingsStore* store();
    static SettingsView* view();
    // The last positive height given to fit().
    static qreal latest();
    // Whether fit() has given the window its first size.
    static bool sized();
    // Deletes the window and forgets it, so the next show() makes a new one (tests).
    static void discard();
};
