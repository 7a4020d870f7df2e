#pragma once
// The window-system side of one floating panel: how high it sits among the other windows,
// whether it may take the keyboard, and where it takes pointer input. The panel itself is a
// frameless, translucent Qt window; what Qt cannot say about it goes through here.
//
// Every panel is on all desktops and stays out of the taskbar, the pager and the window
// switcher, and never takes the keyboard unless asked to.

#include <QRegion>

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
};
