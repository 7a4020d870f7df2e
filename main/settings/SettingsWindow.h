#pragma once
// A Settings window: made the first time it is shown, over one SettingsStore and one SettingsView,
// and kept while this object lives; closing only hides it, so the store, the open editor and the
// slots as loaded then serve every later opening. As wide as the view, its height follows what the
// content reports, keeping its top edge in place as long as the window stays inside the visible
// area of its screen; else it moves up, and where even the screen's whole height is too little,
// its content scrolls. The program has one, shared(), kept for the life of the process.

#include <QtGlobal>

#include <memory>

class QWidget;
class SettingsStore;
class SettingsUpdater;
class SettingsView;

class SettingsWindow {
public:
    SettingsWindow();
    // Deletes the window with its store and view; the updater is not the window's.
    ~SettingsWindow();
    SettingsWindow(const SettingsWindow&) = delete;
    SettingsWindow& operator=(const SettingsWindow&) = delete;

    // The program's own, made on first use.
    static SettingsWindow& shared();

    // Makes the window the first time, then brings it to the front.
    void show();
    // The updater the window's Updates card shows, now and once the window is made (not owned);
    // none leaves the window without the card.
    void setUpdater(SettingsUpdater* updater);
    // The window while it exists and shows; else none. Parent of the sheets the settings open.
    QWidget* current() const;
    // Sizes the window's content to height, rounded up to a whole pixel and within the screen: at
    // once while the window is hidden or not sized yet, else animated; changes under half a pixel
    // are left alone.
    // Heights of 0 or less are ignored; before the window exists, a positive one is kept for
    // its first showing.
    void fit(qreal height);

    // The window, its content host, store and view; none before the first show().
    QWidget* window() const;
    QWidget* host() const;
    SettingsStore* store() const;
    SettingsView* view() const;
    // The last positive height given to fit().
    qreal latest() const;
    // Whether fit() has given the window its first size.
    bool sized() const;

private:
    struct State;
    std::unique_ptr<State> state;

    void make();
};
