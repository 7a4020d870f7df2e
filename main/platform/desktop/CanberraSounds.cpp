#include "CanberraSounds.h"

#include <QApplication>

#include <canberra.h>

CanberraSounds::~CanberraSounds() {
    if (context) ca_context_destroy(context);
}

void CanberraSounds::play(SystemSound sound) {
    if (unavailable) return;
    if (!context) {
        if (ca_context_create(&context) != CA_SUCCESS) {
            context = nullptr;
            unavailable = true;
            return;
        }
        ca_context_change_props(context, CA_PROP_APPLICATION_NAME, "Kelvara", nullptr);
    }
    const QByteArray event = Sounds::eventName(sound).toLatin1();
    // Playing is asynchronous; a missing server or sound only gives an error code, which changes
    // nothing for the user.
    ca_context_play(context, 0, CA_PROP_EVENT_ID, event.constData(), nullptr);
}

void CanberraSounds::beep() {
    QApplication::beep();
}
