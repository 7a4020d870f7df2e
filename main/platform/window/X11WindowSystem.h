#pragma once
// The window system of an X11 desktop (also XWayland), spoken to through Qt's own connection:
// window manager states for the level (_NET_WM_STATE_ABOVE / _BELOW), all desktops
// (_NET_WM_DESKTOP, _NET_WM_STATE_STICKY), no taskbar or pager entry, the ICCCM input hint for
// focus, the SHAPE extension for the input region, and the compositing manager's selection.
//
// Qt window flags are never changed on a shown panel (that would hide it and undo these states),
// so everything here works on the native window directly. On other platforms (offscreen, native
// Wayland) it does what Qt alone can: screens, the pointer where known, showing and raising.
//
// Presses in other programs are seen through the X input extension's raw button events on the
// root window, which every client may select; where there are none, the program losing
// activation stands for such a press.

#include "WindowSystem.h"

#include <cstdint>

struct xcb_connection_t;

class X11WindowSystem final : public WindowSystem {
public:
    std::vector<ScreenArea> screens() const override;
    std::optional<ScreenArea> mainScreen() const override;
    std::optional<PointerState> pointer() const override;
    bool isCompositing() const override;
    std::unique_ptr<PanelWindow> makePanel(QWidget* window) override;
    std::shared_ptr<void> watchOutsideClicks(std::function<void()> onPress) override;

    // Whether the program talks to an X server.
    static bool isX11();
    // Qt's connection to the X server; none off X11.
    static xcb_connection_t* connection();
    // The root window of the connection's screen.
    static std::uint32_t rootWindow(xcb_connection_t* c);
};
