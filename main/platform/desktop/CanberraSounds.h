#pragma once
// Sounds through libcanberra and the freedesktop sound theme, which follows the desktop's own
// switch for event sounds. The context is made at the first sound; without a sound server the
// sounds are silent and nothing is reported. The bell is the window system's.

#include "Sounds.h"

struct ca_context;

class CanberraSounds final : public Sounds {
public:
    CanberraSounds() = default;
    ~CanberraSounds() override;
    CanberraSounds(const CanberraSounds&) = delete;
    CanberraSounds& operator=(const CanberraSounds&) = delete;

    void play(SystemSound sound) override;
    void beep() override;
    bool playFromStart(SystemSound sound, double volume) override;

private:
    // The context, made at the first sound; none without a sound server.
    ca_context* ready();

    ca_context* context = nullptr;
    bool unavailable = false;
};
