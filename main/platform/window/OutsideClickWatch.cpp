#include "OutsideClickWatch.h"

#include "X11WindowSystem.h"

#include <QCursor>
#include <QGuiApplication>
#include <QWindow>

#include <xcb/xcb.h>
#include <xcb/xinput.h>

namespace {

// The raw-press selection on the root window is the program's, shared by every watch alive.
int rawWatches = 0;

void selectRawPresses(xcb_connection_t* c, bool on) {
    struct {
        xcb_input_event_mask_t head;
        uint32_t bits;
    } mask{};
    // Master devices only: Qt keeps its own selection for all devices on the root window, and a
    // selection replaces only the one for the same device.
    mask.head.deviceid = XCB_INPUT_DEVICE_ALL_MASTER;
    mask.head.mask_len = 1;
    mask.bits = on ? XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS : 0;
    xcb_input_xi_select_events(c, X11WindowSystem::rootWindow(c), 1, &mask.head);
    xcb_flush(c);
}

} // namespace

OutsideClickWatch::OutsideClickWatch(std::function<void()> onPress)
    : onPress(std::move(onPress)) {
    if (xcb_connection_t* c = X11WindowSystem::connection()) {
        const xcb_query_extension_reply_t* input = xcb_get_extension_data(c, &xcb_input_id);
        if (input && input->present) {
            rawOpcode = input->major_opcode;
            if (rawWatches++ == 0) selectRawPresses(c, true);
            QCoreApplication::instance()->installNativeEventFilter(this);
            return;
        }
    }
    activation = QObject::connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
                                  [this](Qt::ApplicationState state) {
                                      if (state != Qt::ApplicationActive) pressed();
                                  });
}

std::shared_ptr<void> OutsideClickWatch::start(std::function<void()> onPress) {
    // Stopped at once but deleted later: the token may be dropped inside onPress, that is inside
    // this object's own event or signal.
    return std::shared_ptr<OutsideClickWatch>(new OutsideClickWatch(std::move(onPress)),
                                              [](OutsideClickWatch* watch) {
                                                  watch->stop();
                                                  watch->deleteLater();
                                              });
}

OutsideClickWatch::~OutsideClickWatch() {
    stop();
}

void OutsideClickWatch::stop() {
    onPress = nullptr;
    QObject::disconnect(activation);
    if (!rawOpcode) return;
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeNativeEventFilter(this);
    rawOpcode = 0;
    if (--rawWatches == 0)
        if (xcb_connection_t* c = X11WindowSystem::connection()) selectRawPresses(c, false);
}

bool OutsideClickWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_GE_GENERIC) return false;
    const auto* generic = static_cast<const xcb_ge_generic_event_t*>(message);
    if (generic->extension != rawOpcode || generic->event_type != XCB_INPUT_RAW_BUTTON_PRESS) return false;
    const auto* press = static_cast<const xcb_input_raw_button_press_event_t*>(message);
    // Left and right only; 4 to 7 are wheel steps.
    if (press->detail != 1 && press->detail != 3) return false;
    // After this event: the press may be on one of the program's own windows, which then get it.
    QMetaObject::invokeMethod(this, &OutsideClickWatch::pressed, Qt::QueuedConnection);
    return false;
}

void OutsideClickWatch::pressed() {
    // Raw presses carry no window: the program's own windows under the pointer take theirs.
    if (!onPress) return;
    if (rawOpcode && QGuiApplication::topLevelAt(QCursor::pos())) return;
    // A copy: the handler may stop this watch, which drops the original.
    const std::function<void()> handler = onPress;
    handler();
}
