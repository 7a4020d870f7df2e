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

    std::vector<SystemSound> played;
    int beeps = 0;
};
