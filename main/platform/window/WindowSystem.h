#pragma once
// What the window system tells about the desktop and does for floating panels: the connected
// screens and the part of each that windows may use, the pointer, whether a compositor draws
// translucent windows, and the panels' own window states (PanelWindow).
//
// Coordinates are Qt's global ones: y grows downwards. The program uses the one for the running
// platform; tests install one of their own.

#include "PanelWindow.h"

#include <QPointF>
#include <QRectF>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

struct ScreenArea {
    // The whole screen.
    QRectF frame;
    // The screen less the panels and docks of the desktop.
    QRectF visible;

    friend bool operator==(const ScreenArea&, const ScreenArea&) = default;
};

struct PointerState {
    QPointF position;
    bool anyButtonDown = false;
};

class WindowSystem {
public:
    virtual ~WindowSystem() = default;

    // The installed one, or the one for the platform the program runs on.
    static WindowSystem& current();
    // Not owned; nullptr goes back to the platform's.
    static void install(WindowSystem* system);

    // The connected screens, in the order the platform lists them.
    virtual std::vector<ScreenArea> screens() const = 0;
    // The main screen; none when no screen is connected.
    virtual std::optional<ScreenArea> mainScreen() const = 0;
    // Where the pointer is and whether a button is held; none where the platform does not tell.
    virtual std::optional<PointerState> pointer() const = 0;
    // Whether translucent windows are drawn over what lies below; without a compositor the
    // transparent parts of a window show garbage and must be masked away.
    virtual bool isCompositing() const = 0;

    // The window-system side of a top-level panel widget, made before the panel is first shown;
    // it lives as long as the widget.
    virtual std::unique_ptr<PanelWindow> makePanel(QWidget* window) = 0;

    // Calls onPress, on the main thread, for each left or right button press that goes to another
    // program's window, until the returned token is dropped.
    virtual std::shared_ptr<void> watchOutsideClicks(std::function<void()> onPress) = 0;
};
