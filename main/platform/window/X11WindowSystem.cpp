/*
 * Keeps one Qt widget's native X11 window at the level, focus hint and shapes asked for, and
 * answers questions about screens, pointer and compositing. The panel class remembers each wish
 * first and writes it to the server once a native window exists. Everything is written again just
 * before a map, and the level and desktop states are then repeated as requests at the first
 * expose. Sizes travel the other way: configure events, or a timed query when they fail to come,
 * end in the size callback. Without an xcb connection the server calls are skipped and Qt's own
 * answers stand.
 */
#include "X11WindowSystem.h"

#include "OutsideClickWatch.h"

#include <QAbstractNativeEventFilter>
#include <QCursor>
#include <QGuiApplication>
#include <QHash>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QTimer>
#include <QWindow>

#include <xcb/shape.h>
#include <xcb/xcb.h>
#include <xcb/xcb_icccm.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// Atoms by name, asked of the server once; the program has one connection.
xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    static QHash<QByteArray, xcb_atom_t> known;
    const QByteArray key(name);
    if (const auto found = known.constFind(key); found != known.constEnd()) return *found;
    // The 0 asks the server to create the atom when it doesn't exist yet, so XCB_ATOM_NONE here
    // means a failed request and not an unknown name. The call waits for the server's answer.
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(key.size()), name), nullptr);
    xcb_atom_t value = XCB_ATOM_NONE;
    if (reply) value = reply->atom;
    std::free(reply);
    // A failure isn't remembered, so the next call with this name asks the server again.
    if (value != XCB_ATOM_NONE) known.insert(key, value);
    return value;
}

// Returns an empty list when the property is unset, holds another type or can't be read, so
// callers needn't tell these apart. At most 1024 atoms are read.
std::vector<xcb_atom_t> atomList(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property) {
    std::vector<xcb_atom_t> atoms;
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, XCB_ATOM_ATOM, 0, 1024), nullptr);
    if (reply && reply->type == XCB_ATOM_ATOM && reply->format == 32) {
        const auto* data = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        // The length is in bytes: three atoms come as 12 bytes, and 12 / 4 gives the end of the
        // range. The atoms are copied because the reply is freed next.
        atoms.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return atoms;
}

// The _NET_WM_STATE atoms of a level; the first is set, the second cleared.
std::pair<const char*, const char*> levelStates(PanelLevel level) {
    // Every level but desktop gets the same pair; setLevel tells raised from the rest by
    // restacking the window as well.
    if (level == PanelLevel::desktop) return {"_NET_WM_STATE_BELOW", "_NET_WM_STATE_ABOVE"};
    return {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_BELOW"};
}

// The panel doesn't own its widget, which may be deleted first. It is a QObject so that it can
// filter Qt events and be the context of the timer's connection, and a native filter so that it
// sees the server's configure events.
class X11PanelWindow final : public PanelWindow, public QObject, public QAbstractNativeEventFilter {
public:
    explicit X11PanelWindow(QWidget* window)
        : widget(window) {
        // Two filters are needed: Qt's resize and show events come through the widget, while the
        // size the server settled on comes only with the raw events of the whole application.
        widget->installEventFilter(this);
        qApp->installNativeEventFilter(this);
        // Should a word of the window manager be missed, the server is asked.
        sizeCheck.setSingleShot(true);
        // Each resize that isn't on screen yet restarts the timer, so the 400 ms count from the
        // last one.
        sizeCheck.setInterval(400);
        QObject::connect(&sizeCheck, &QTimer::timeout, this, [this] {
            askSizeOnScreen();
            // A window manager that keeps another size does not hold the panel's drawing back.
            if (!hasSizeOnScreen()) {
                // Set before the callback, so that a callback that asks hasSizeOnScreen() gets
                // true. The call is made here because arrivedOnScreen() reports only a size that
                // differs from the last one.
                waitedOut = true;
                if (sizeChanged) sizeChanged();
            }
        });
    }
    // Either object may already be gone: the application at shutdown, the widget when its owner
    // deleted it first.
    ~X11PanelWindow() override {
        if (qApp) qApp->removeNativeEventFilter(this);
        if (widget) widget->removeEventFilter(this);
    }

    // Before the window is shown the level is only remembered; prepareForMap() writes it when the
    // show event comes.
    void setLevel(PanelLevel value) override {
        wanted = value;
        xcb_connection_t* c = X11WindowSystem::connection();
        if (!c || !widget || !isMapped()) return;
        // A managed window's states belong to the window manager: ask it (EWMH client messages).
        const auto [set, clear] = levelStates(value);
        // The old state is removed before the new one is added, so the window isn't asked to be
        // above and below at once. For desktop this removes ABOVE, then adds BELOW.
        sendState(c, 0, atom(c, clear));
        sendState(c, 1, atom(c, set));
        xcb_flush(c);
        if (value == PanelLevel::raised) widget->raise();
    }
    PanelLevel level() const override { return wanted; }

    void setAcceptsFocus(bool accepts) override {
        focus = accepts;
        if (xcb_connection_t* c = X11WindowSystem::connection();
            c && widget && widget->testAttribute(Qt::WA_WState_Created)) {
            // The hint is a plain property that the client writes itself, so unlike a level it
            // needs no mapped window, only a created one. Without the test above, id() would
            // create the native window too early.
            writeHints(c);
            xcb_flush(c);
        }
    }
    bool acceptsFocus() const override { return focus; }

    void orderFront() override {
        if (!widget) return;
        widget->show();
        widget->raise();
    }

    void activate() override {
        if (!widget) return;
        widget->activateWindow();
    }

    // No region and an empty region are opposites: none lets the whole window take input, an empty
    // one lets no part of it do so.
    void setInputRegion(const std::optional<QRegion>& region) override {
        input = region;
        if (xcb_connection_t* c = X11WindowSystem::connection();
            c && widget && widget->testAttribute(Qt::WA_WState_Created)) {
            writeInputShape(c);
            xcb_flush(c);
        }
    }
    std::optional<QRegion> inputRegion() const override { return input; }

    // This is the bounding shape, which limits the window's visible area too, while
    // setInputRegion() leaves what is seen alone.
    void setShape(const std::optional<QRegion>& region) override {
        bounds = region;
        if (xcb_connection_t* c = X11WindowSystem::connection();
            c && widget && widget->testAttribute(Qt::WA_WState_Created)) {
            writeShape(c, XCB_SHAPE_SK_BOUNDING, bounds);
            xcb_flush(c);
        }
    }
    std::optional<QRegion> shape() const override { return bounds; }

    // True also when there is nothing to wait for: no size told yet, no native window, or the wait
    // given up. A 100 x 100 widget at a pixel ratio of 2 asks for 200 x 200, and the answer is
    // false while the server's last word is another size.
    bool hasSizeOnScreen() const override {
        const std::optional<QSize> asked = askedSize();
        return !onScreen || !asked || *onScreen == *asked || waitedOut;
    }
    void setSizeOnScreenChanged(std::function<void()> changed) override { sizeChanged = std::move(changed); }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t" || !widget || !widget->testAttribute(Qt::WA_WState_Created))
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The top bit marks an event sent by another client. Window managers send configure events
        // that way too, so the bit is masked off and both sorts count.
        if ((event->response_type & ~0x80) != XCB_CONFIGURE_NOTIFY) return false;
        const auto* configure = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
        // The filter sees events for the application's other windows as well. A match is only
        // noted; returning false leaves the event to Qt.
        if (configure->window == id()) arrivedOnScreen(QSize(configure->width, configure->height));
        return false;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == widget && event->type() == QEvent::Resize) {
            // A new size deserves a new wait, even if the last one was given up.
            waitedOut = false;
            if (!hasSizeOnScreen()) sizeCheck.start();
        }
        // Qt sends the show event before it maps the window: the last moment to set the states
        // that a window manager reads when it takes the window on.
        if (watched == widget && event->type() == QEvent::Show) {
            prepareForMap();
            // The native window's handle may not exist when the panel is constructed and may be
            // another one at a later show, so the filter is put on at each show.
            if (QWindow* window = widget->windowHandle()) {
                window->removeEventFilter(this);
                window->installEventFilter(this);
            }
            announced = false;
        }
        // Once it is managed, the same again as requests: a window manager that was still
        // letting go of the window hidden a moment before has dropped what was set before.
        if (widget && watched == widget->windowHandle() && event->type() == QEvent::Expose && !announced &&
            widget->windowHandle()->isExposed()) {
            // Expose events recur while the window is up. The flag lets one announcement through
            // for each show, and the show event clears it.
            announced = true;
            announce();
        }
        return false;
    }

private:
    bool isMapped() const { return widget->isVisible(); }

    // The size Qt last gave the native window, in the server's pixels.
    std::optional<QSize> askedSize() const {
        const QWindow* window = widget ? widget->windowHandle() : nullptr;
        if (!window) return std::nullopt;
        // Rounded to whole pixels as the server counts them: 101 x 51 at a ratio of 1.5 is 151.5 x
        // 76.5 and becomes 152 x 77. Comparing unrounded sizes would never match.
        return (QSizeF(widget->size()) * window->devicePixelRatio()).toSize();
    }
    void arrivedOnScreen(QSize size) {
        // Configure events also come for moves, and those must not reach the callback. An unknown
        // size equals none, so the first report gets through.
        if (onScreen == size) return;
        onScreen = size;
        if (sizeChanged) sizeChanged();
    }
    // Takes the same path as a configure event, so a size learned by asking is noted and reported
    // in the same way.
    void askSizeOnScreen() {
        xcb_connection_t* c = X11WindowSystem::connection();
        if (!c || !widget || !widget->testAttribute(Qt::WA_WState_Created)) return;
        xcb_get_geometry_reply_t* reply = xcb_get_geometry_reply(c, xcb_get_geometry(c, id()), nullptr);
        if (reply) arrivedOnScreen(QSize(reply->width, reply->height));
        std::free(reply);
    }
    // winId() creates the native window if there is none, which is why callers that run at any
    // time test WA_WState_Created first. The widget must still exist.
    xcb_window_t id() const { return static_cast<xcb_window_t>(widget->winId()); }

    // Writes properties directly instead of sending requests, since the window manager reads them
    // when it takes the window on. They go over the connection Qt uses for mapping, so the server
    // handles them before the map.
    void prepareForMap() {
        xcb_connection_t* c = X11WindowSystem::connection();
        if (!c || !widget) return;
        const xcb_window_t window = id();
        // The EWMH value for a window that is on all desktops.
        const uint32_t allDesktops = 0xFFFFFFFF;
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom(c, "_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL,
                            32, 1, &allDesktops);

        // Qt merges its own states into what it finds here when it maps the window.
        const xcb_atom_t netWmState = atom(c, "_NET_WM_STATE");
        const auto [set, clear] = levelStates(wanted);
        std::vector<xcb_atom_t> states;
        // Both level states are dropped, so a level from an earlier show can't linger, and other
        // states are kept. With ABOVE and STICKY found and desktop wanted, STICKY stays, and
        // SKIP_TASKBAR, SKIP_PAGER and BELOW are added after it.
        for (xcb_atom_t state : atomList(c, window, netWmState))
            if (state != atom(c, clear) && state != atom(c, set)) states.push_back(state);
        for (const char* name :
             {"_NET_WM_STATE_STICKY", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER", set})
            if (std::find(states.begin(), states.end(), atom(c, name)) == states.end())
                states.push_back(atom(c, name));
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, netWmState, XCB_ATOM_ATOM, 32,
                            static_cast<uint32_t>(states.size()), states.data());

        // A group of its own: some window managers hide the tool windows of an application whose
        // main window is not active, and the panel is the application's only window.
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom(c, "WM_CLIENT_LEADER"), XCB_ATOM_WINDOW,
                            32, 1, &window);
        writeHints(c);
        // Written even when no region is set, which gives the whole window its input back.
        writeInputShape(c);
        if (bounds) writeShape(c, XCB_SHAPE_SK_BOUNDING, bounds);
        xcb_flush(c);
    }

    // The properties set before mapping can't simply be written again: once the window is managed,
    // its states belong to the window manager and are changed by asking it.
    void announce() {
        xcb_connection_t* c = X11WindowSystem::connection();
        if (!c) return;
        // For this message the second value is the source of the request, 1 for an ordinary
        // application. State messages carry it in the fourth place, which sendMessage() fills.
        sendMessage(c, "_NET_WM_DESKTOP", 0xFFFFFFFF, 1);
        sendState(c, 1, atom(c, "_NET_WM_STATE_SKIP_TASKBAR"), atom(c, "_NET_WM_STATE_SKIP_PAGER"));
        sendState(c, 1, atom(c, "_NET_WM_STATE_STICKY"));
        const auto [set, clear] = levelStates(wanted);
        sendState(c, 0, atom(c, clear));
        sendState(c, 1, atom(c, set));
        xcb_flush(c);
    }

    void writeHints(xcb_connection_t* c) {
        const xcb_window_t window = id();
        xcb_icccm_wm_hints_t hints{};
        // The present hints are read first so that fields set by Qt survive; only the input flag
        // and the group are replaced. If they can't be read, the hints start out empty.
        if (!xcb_icccm_get_wm_hints_reply(c, xcb_icccm_get_wm_hints(c, window), &hints, nullptr)) hints = {};
        xcb_icccm_wm_hints_set_input(&hints, focus ? 1 : 0);
        xcb_icccm_wm_hints_set_window_group(&hints, window);
        xcb_icccm_set_wm_hints(c, window, &hints);
    }

    void writeInputShape(xcb_connection_t* c) { writeShape(c, XCB_SHAPE_SK_INPUT, input); }

    // One of the window's shapes: none for the whole window.
    void writeShape(xcb_connection_t* c, xcb_shape_kind_t kind, const std::optional<QRegion>& region) {
        // The reply belongs to xcb's own cache and must not be freed, unlike the other replies
        // here. On a server without the extension the window simply keeps its full shape.
        const xcb_query_extension_reply_t* shape = xcb_get_extension_data(c, &xcb_shape_id);
        if (!shape || !shape->present) return;
        const xcb_window_t window = id();
        if (!region) {
            // Setting a shape from no pixmap takes the shape away, so the window counts as whole
            // again.
            xcb_shape_mask(c, XCB_SHAPE_SO_SET, kind, window, 0, 0, XCB_PIXMAP_NONE);
            return;
        }
        // The server counts device pixels.
        const double scale = widget->windowHandle() ? widget->windowHandle()->devicePixelRatio() : 1.0;
        std::vector<xcb_rectangle_t> rectangles;
        for (const QRect& r : *region) {
            // Rounded outwards so that no asked pixel is lost at a fractional ratio. At 1.5, x 3
            // and width 5 span 4.5 to 12, which becomes 4 to 12, a width of 8.
            const QRect device =
                QRectF(r.x() * scale, r.y() * scale, r.width() * scale, r.height() * scale).toAlignedRect();
            rectangles.push_back({static_cast<int16_t>(device.x()), static_cast<int16_t>(device.y()),
                                  static_cast<uint16_t>(device.width()),
                                  static_cast<uint16_t>(device.height())});
        }
        // Outward rounding can make neighbours overlap, so no order is promised to the server,
        // which joins the rectangles. An empty region sends none and leaves an empty shape.
        xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, kind, XCB_CLIP_ORDERING_UNSORTED, window, 0, 0,
                             static_cast<uint32_t>(rectangles.size()), rectangles.data());
    }

    // An EWMH request about this window to the window manager, from an application.
    void sendMessage(xcb_connection_t* c, const char* type, uint32_t first, uint32_t second,
                     uint32_t third = 0) {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = id();
        message.type = atom(c, type);
        message.data.data32[0] = first;
        message.data.data32[1] = second;
        message.data.data32[2] = third;
        message.data.data32[3] = 1;
        // Sent to the root window with these masks because that is where a window manager listens;
        // the message's own window field says which window is meant.
        xcb_send_event(c, 0, X11WindowSystem::rootWindow(c),
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
    }

    // Adds (1) or removes (0) one or two states.
    void sendState(xcb_connection_t* c, uint32_t action, xcb_atom_t state, xcb_atom_t other = XCB_ATOM_NONE) {
        // One message can carry two states; XCB_ATOM_NONE as the second means there is just one.
        sendMessage(c, "_NET_WM_STATE", action, state, other);
    }

    // Turns null when the widget is deleted, which is why the methods test it before use.
    QPointer<QWidget> widget;
    PanelLevel wanted = PanelLevel::floating;
    bool focus = false;
    std::optional<QRegion> input;
    std::optional<QRegion> bounds;
    bool announced = false;
    // The window's size as the server last told it; unknown until it first does.
    std::optional<QSize> onScreen;
    // The size asked for was waited for long enough.
    bool waitedOut = false;
    // May be empty, so it is tested before each call. It runs from the native event filter or from
    // the timer.
    std::function<void()> sizeChanged;
    QTimer sizeCheck;
};

} // namespace

bool X11WindowSystem::isX11() {
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

xcb_connection_t* X11WindowSystem::connection() {
    if (!isX11()) return nullptr;
    // The connection belongs to Qt and must not be closed here.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

std::uint32_t X11WindowSystem::rootWindow(xcb_connection_t* c) {
    // Takes the first screen of the setup. The connection must not be null.
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

std::vector<ScreenArea> X11WindowSystem::screens() const {
    std::vector<ScreenArea> areas;
    for (const QScreen* screen : QGuiApplication::screens())
        areas.push_back({QRectF(screen->geometry()), QRectF(screen->availableGeometry())});
    return areas;
}

std::optional<ScreenArea> X11WindowSystem::mainScreen() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return std::nullopt;
    return ScreenArea{QRectF(screen->geometry()), QRectF(screen->availableGeometry())};
}

std::optional<PointerState> X11WindowSystem::pointer() const {
    // A Wayland client can't learn where the pointer is outside its own windows, so no answer is
    // given instead of a stale one.
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) return std::nullopt;
    PointerState state{QPointF(QCursor::pos()), QGuiApplication::mouseButtons() != Qt::NoButton};
    // Qt knows only the buttons of its own events; the server knows them all.
    if (xcb_connection_t* c = connection()) {
        xcb_query_pointer_reply_t* reply =
            xcb_query_pointer_reply(c, xcb_query_pointer(c, rootWindow(c)), nullptr);
        if (reply) {
            // The server's answer replaces Qt's even when it is false. If the query fails, Qt's
            // stays. The position is Qt's in both cases, in the same coordinates as the screens.
            state.anyButtonDown = (reply->mask & (XCB_BUTTON_MASK_1 | XCB_BUTTON_MASK_2 | XCB_BUTTON_MASK_3 |
                                                  XCB_BUTTON_MASK_4 | XCB_BUTTON_MASK_5)) != 0;
            std::free(reply);
        }
    }
    return state;
}

bool X11WindowSystem::isCompositing() const {
    xcb_connection_t* c = connection();
    // Qt composes translucent windows itself everywhere but on a bare X server.
    if (!c) return true;
    // A compositing manager announces itself by owning this selection, here the one for screen 0.
    // A selection without an owner means that none is running.
    const xcb_atom_t selection = atom(c, "_NET_WM_CM_S0");
    if (selection == XCB_ATOM_NONE) return false;
    xcb_get_selection_owner_reply_t* reply =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr);
    const bool owned = reply && reply->owner != XCB_WINDOW_NONE;
    std::free(reply);
    return owned;
}

// The caller owns the panel but not the widget, which the panel only watches.
std::unique_ptr<PanelWindow> X11WindowSystem::makePanel(QWidget* window) {
    return std::make_unique<X11PanelWindow>(window);
}

std::shared_ptr<void> X11WindowSystem::watchOutsideClicks(std::function<void()> onPress) {
    return OutsideClickWatch::start(std::move(onPress));
}
