#pragma once
// The window-system side of one floating panel: how high it sits among the other windows,
// whether it may take the keyboard, and where it takes pointer input. The panel itself is a
// frameless, translucent Qt window; what Qt cannot say about it goes through here.
//
// Every panel is on all desktops and stays out of the taskbar, the pager and the window
// switcher, and never takes the keyboard unless asked to.

#include <QRegion>

#include <functional>

#include <optional>

enum class PanelLevel {
    // Above ordinary windows.
    floating,
    // Below ordinary windows, just above the desktop and its icons.
    desktop,
    // Above everything, while the panel waits for a drop or a choice.
    raised,
};

class PanelWindow {
public:
    virtual ~PanelWindow() = default;

    virtual void setLevel(PanelLevel level) = 0;
    virtual PanelLevel level() const = 0;

    // Whether the window manager may give the panel keyboard focus.
    virtual void setAcceptsFocus(bool accepts) = 0;
    virtual bool acceptsFocus() const = 0;

    // Shows the panel if hidden and brings it to the front of its level, without activating it.
    virtual void orderFront() = 0;
    // Asks for keyboard focus; the window manager decides.
    virtual void activate() = 0;

    // Where the panel takes pointer input, in its own coordinates; none for the whole panel.
    // Elsewhere clicks go to the windows below.
    virtual void setInputRegion(const std::optional<QRegion>& region) = 0;
    virtual std::optional<QRegion> inputRegion() const = 0;

    // Where the window shows at all, in its own coordinates; none for all of it, an empty region
    // for nothing. Where no compositor blends translucent windows, the panel is shaped to what it
    // draws. Qt is not told: it would hold painting to the shape it knew before.
    virtual void setShape(const std::optional<QRegion>& region) = 0;
    virtual std::optional<QRegion> shape() const = 0;

    // Whether the window has on screen the size last given to the panel: a new size is asked of
    // the window manager, and what was drawn for it must not show before it is there.
    virtual bool hasSizeOnScreen() const = 0;
    // Told each time the window's size on screen has changed.
    virtual void setSizeOnScreenChanged(std::function<void()> changed) = 0;
};
