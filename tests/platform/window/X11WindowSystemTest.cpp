// The X11 window system on a real X server with a window manager (see with-desktop.sh): what the
// window manager ends up saying about a panel after each request, read back from the server.

#include "platform/window/X11WindowSystem.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>
#include <QWidget>

#include <xcb/shape.h>
#include <xcb/xcb.h>
#include <xcb/xcb_icccm.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

// Puts a small real window under X11WindowSystem and asks the X server, over Qt's own xcb
// connection, which properties, hints, map state and input shape it ended up with. The panel tests
// build a Panel, make any request that must hold before mapping, show it and compare. Where the
// window manager answers in its own time the checks poll with eventually; the others read once and
// expect the call to have taken effect already.
xcb_connection_t* connection() {
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

// The 0 lets the server create a name it does not know yet, so XCB_ATOM_NONE comes back only when
// the request itself failed.
xcb_atom_t atom(const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection(), xcb_intern_atom(connection(), 0, static_cast<uint16_t>(strlen(name)), name), nullptr);
    xcb_atom_t value = XCB_ATOM_NONE;
    if (reply) value = reply->atom;
    std::free(reply);
    return value;
}

// Empty when the property is absent, has another type or is not made of 32-bit items. The 1024
// counts 32-bit units, so longer values are cut there.
std::vector<uint32_t> property(xcb_window_t window, const char* name, xcb_atom_t type) {
    std::vector<uint32_t> values;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection(), xcb_get_property(connection(), 0, window, atom(name), type, 0, 1024), nullptr);
    if (reply && reply->format == 32) {
        const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply));
        // The length is in bytes: two atoms are 8 bytes, which gives 2 values.
        values.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return values;
}

// A window without the property has no states, so a check for an absent state passes then too.
bool hasState(xcb_window_t window, const char* state) {
    const std::vector<uint32_t> states = property(window, "_NET_WM_STATE", XCB_ATOM_ATOM);
    return std::find(states.begin(), states.end(), atom(state)) != states.end();
}

struct Panel {
    Panel() {
        widget.setAttribute(Qt::WA_TranslucentBackground);
        widget.setAttribute(Qt::WA_ShowWithoutActivating);
        widget.setWindowTitle(QStringLiteral("panel under test"));
        widget.setGeometry(200, 150, 112, 112);
        side = system.makePanel(&widget);
    }
    xcb_window_t id() { return static_cast<xcb_window_t>(widget.winId()); }
    // Viewable also requires every ancestor to be mapped, so a window inside an unmapped frame
    // does not count yet.
    bool mapped() {
        xcb_get_window_attributes_reply_t* reply = xcb_get_window_attributes_reply(
            connection(), xcb_get_window_attributes(connection(), id()), nullptr);
        const bool viewable = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(reply);
        return viewable;
    }
    // A timeout leaves only this function: the failure is recorded, but the calling test goes on.
    void show() {
        side->orderFront();
        ASSERT_TRUE(eventually([this] { return mapped(); }));
    }

    // Members are destroyed in reverse order, so side goes first, while the widget it was made for
    // and the system still exist.
    X11WindowSystem system;
    QWidget widget{nullptr, Qt::Tool | Qt::FramelessWindowHint};
    std::unique_ptr<PanelWindow> side;
};

// A missing hint, or one without the input flag, counts as accepting. False therefore means the
// window explicitly refuses the keyboard.
bool acceptsInput(xcb_window_t window) {
    xcb_icccm_wm_hints_t hints{};
    if (!xcb_icccm_get_wm_hints_reply(connection(), xcb_icccm_get_wm_hints(connection(), window), &hints,
                                      nullptr))
        return true;
    return !(hints.flags & XCB_ICCCM_WM_HINT_INPUT) || hints.input;
}

// A window with no input shape of its own is reported as one rectangle covering it all; an empty
// list means an empty shape or a failed request.
std::vector<QRect> inputShape(xcb_window_t window) {
    std::vector<QRect> rects;
    xcb_shape_get_rectangles_reply_t* reply = xcb_shape_get_rectangles_reply(
        connection(), xcb_shape_get_rectangles(connection(), window, XCB_SHAPE_SK_INPUT), nullptr);
    if (reply) {
        const xcb_rectangle_t* r = xcb_shape_get_rectangles_rectangles(reply);
        for (int i = 0; i < xcb_shape_get_rectangles_rectangles_length(reply); ++i)
            rects.emplace_back(r[i].x, r[i].y, r[i].width, r[i].height);
    }
    std::free(reply);
    return rects;
}

} // namespace

// On every desktop, out of the taskbar and pager, above other windows, not taking the keyboard,
// in a group of its own.
TEST(X11WindowSystem, aShownPanelStaysOnEveryDesktopAboveTheWindowsAndOutOfTheTaskbar) {
    ASSERT_TRUE(X11WindowSystem::isX11());
    Panel panel;
    panel.show();
    const xcb_window_t id = panel.id();
    // 0xFFFFFFFF is the window manager convention for all desktops.
    EXPECT_EQ(property(id, "_NET_WM_DESKTOP", XCB_ATOM_CARDINAL), std::vector<uint32_t>{0xFFFFFFFF});
    EXPECT_TRUE(eventually([&] { return hasState(id, "_NET_WM_STATE_ABOVE"); }));
    EXPECT_TRUE(hasState(id, "_NET_WM_STATE_SKIP_TASKBAR"));
    EXPECT_TRUE(hasState(id, "_NET_WM_STATE_SKIP_PAGER"));
    EXPECT_FALSE(hasState(id, "_NET_WM_STATE_BELOW"));
    EXPECT_FALSE(acceptsInput(id));
    EXPECT_EQ(property(id, "WM_CLIENT_LEADER", XCB_ATOM_WINDOW), std::vector<uint32_t>{id});
}

// Each level the window manager is asked for, after the panel is shown, and after it was hidden
// and shown again (the window manager forgets a withdrawn window's states).
TEST(X11WindowSystem, levelsGoThroughTheWindowManager) {
    Panel panel;
    panel.side->setLevel(PanelLevel::desktop);
    panel.show();
    const xcb_window_t id = panel.id();
    // Both states are read in the same attempt, so a change of level passes only once the old
    // state is gone as well as the new one set.
    const auto level = [&](bool above, bool below) {
        return eventually([&] {
            return hasState(id, "_NET_WM_STATE_ABOVE") == above &&
                   hasState(id, "_NET_WM_STATE_BELOW") == below;
        });
    };
    EXPECT_TRUE(level(false, true));
    panel.side->setLevel(PanelLevel::raised);
    EXPECT_TRUE(level(true, false));
    // Raised and floating both read as above and not below. Going down in between keeps the
    // floating check from passing on what raised left behind.
    panel.side->setLevel(PanelLevel::desktop);
    EXPECT_TRUE(level(false, true));
    panel.side->setLevel(PanelLevel::floating);
    EXPECT_TRUE(level(true, false));

    panel.side->setLevel(PanelLevel::desktop);
    panel.widget.hide();
    // Without this wait, show() could see the old mapping still in place and return before the
    // panel was mapped again.
    ASSERT_TRUE(eventually([&] { return !panel.mapped(); }));
    panel.show();
    EXPECT_TRUE(level(false, true));
    EXPECT_TRUE(eventually([&] {
        return property(id, "_NET_WM_DESKTOP", XCB_ATOM_CARDINAL) == std::vector<uint32_t>{0xFFFFFFFF};
    }));
    EXPECT_TRUE(eventually([&] { return hasState(id, "_NET_WM_STATE_SKIP_TASKBAR"); }));
}

TEST(X11WindowSystem, focusIsAllowedOnlyWhenAsked) {
    Panel panel;
    panel.show();
    EXPECT_FALSE(acceptsInput(panel.id()));
    panel.side->setAcceptsFocus(true);
    EXPECT_TRUE(acceptsInput(panel.id()));
    panel.side->setAcceptsFocus(false);
    EXPECT_FALSE(acceptsInput(panel.id()));
}

// The input region reaches the server before the panel is mapped and whenever it changes; none
// gives the whole panel back.
TEST(X11WindowSystem, theInputRegionIsTheShapeOfTheWindowsInput) {
    Panel panel;
    panel.side->setInputRegion(QRegion(20, 20, 72, 72));
    panel.show();
    EXPECT_EQ(inputShape(panel.id()), std::vector<QRect>{QRect(20, 20, 72, 72)});
    // The second region replaces the first: nothing of the 72 by 72 square may remain. The lists
    // compare in order, upper rectangle first.
    panel.side->setInputRegion(QRegion(0, 0, 10, 10) + QRegion(50, 50, 10, 10));
    EXPECT_EQ(inputShape(panel.id()), (std::vector<QRect>{QRect(0, 0, 10, 10), QRect(50, 50, 10, 10)}));
    panel.side->setInputRegion(std::nullopt);
    // 112 by 112 is the size Panel gives its widget.
    EXPECT_EQ(inputShape(panel.id()), std::vector<QRect>{QRect(0, 0, 112, 112)});
}

// Holds only on a desktop with a single screen of 1280 by 800. The assertions stop the test before
// an absent main screen is dereferenced.
TEST(X11WindowSystem, screensPointerAndCompositor) {
    X11WindowSystem system;
    ASSERT_EQ(system.screens().size(), 1u);
    ASSERT_TRUE(system.mainScreen());
    EXPECT_EQ(system.mainScreen()->frame, QRectF(0, 0, 1280, 800));
    // No compositing manager runs on this desktop.
    EXPECT_FALSE(system.isCompositing());

    QCursor::setPos(321, 234);
    // The pointer moves through the server, so its position is polled, and an absent answer counts
    // as not there yet.
    ASSERT_TRUE(
        eventually([&] { return system.pointer() && system.pointer()->position == QPointF(321, 234); }));
    EXPECT_FALSE(system.pointer()->anyButtonDown);
}
