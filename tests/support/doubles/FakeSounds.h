#pragma once
// Sounds for tests: nothing is heard, every sound and bell is written down in order. Installs
// itself for its lifetime.

#include "platform/desktop/Sounds.h"

#include <vector>

class FakeSounds final : public Sounds {
public:
    FakeSounds() { Sounds::install(this); }
    ~FakeSounds() override { Sounds::install(nullptr); }

    void play(SystemSound sound) override { played.push_back(sound); }
    void beep() override { ++beeps; }
    bool playFromStart(SystemSound sound, double volume) override {
        if (missing) return false;
        played.push_back(sound);
        volumes.push_back(volume);
        return true;
    }

    std::vector<SystemSound> played;
    // The volume of each sound played from the start, in order.
    std::vector<double> volumes;
    int beeps = 0;
    // The desktop has no sound to play from the start.
    bool missing = false;
};
