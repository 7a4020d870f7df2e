#include "CanberraSounds.h"

#include <QApplication>

#include <canberra.h>

#include <algorithm>
#include <cmath>

namespace {

// Each sound plays under its own identifier, so that a new play can stop the previous one.
uint32_t soundId(SystemSound sound) {
    return static_cast<uint32_t>(sound) + 1;
}

} // namespace

CanberraSounds::~CanberraSounds() {
    if (context) ca_context_destroy(context);
}

ca_context* CanberraSounds::ready() {
    if (unavailable) return nullptr;
    if (!context) {
        if (ca_context_create(&context) != CA_SUCCESS) {
            context = nullptr;
            unavailable = true;
            return nullptr;
        }
        ca_context_change_props(context, CA_PROP_APPLICATION_NAME, "Kelvara", nullptr);
    }
    return context;
}

void CanberraSounds::play(SystemSound sound) {
    ca_context* c = ready();
    if (!c) return;
    const QByteArray event = Sounds::eventName(sound).toLatin1();
    // Playing is asynchronous; a missing server or sound only gives an error code, which changes
    // nothing for the user.
    ca_context_play(c, 0, CA_PROP_EVENT_ID, event.constData(), nullptr);
}

bool CanberraSounds::playFromStart(SystemSound sound, double volume) {
    ca_context* c = ready();
    if (!c) return false;
    const uint32_t id = soundId(sound);
    ca_context_cancel(c, id);
    // The sound theme takes the volume as a gain in decibels.
    const double gain = 20 * std::log10(std::clamp(volume, 0.001, 1.0));
    const QByteArray decibels = QByteArray::number(gain, 'f', 2);
    const QByteArray event = Sounds::eventName(sound).toLatin1();
    // No sound server, no such sound in the theme, or event sounds switched off: nothing plays.
    return ca_context_play(c, id, CA_PROP_EVENT_ID, event.constData(), CA_PROP_CANBERRA_VOLUME,
                           decibels.constData(), nullptr) == CA_SUCCESS;
}

void CanberraSounds::beep() {
    QApplication::beep();
}
