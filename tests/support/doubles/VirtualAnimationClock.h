#pragma once
// An animation clock on virtual time for tests: it stands still until advance() moves it, so
// animated values can be checked at exact times without waiting. Qt's own animations
// (QVariantAnimation and the like) follow it too while it is installed.

#include "orb/AnimationClock.h"

#include <chrono>
#include <memory>

class VirtualAnimationClock final : public AnimationClock {
    Q_OBJECT
public:
    // Installs itself as the current clock for its lifetime, starting at the given reference time.
    explicit VirtualAnimationClock(double referenceStart = 0);
    ~VirtualAnimationClock() override;

    double now() const override { return elapsed.count() / 1000.0; }
    double referenceTime() const override { return referenceStart + now(); }
    void requestFrame() override { frameRequested = true; }

    // Moves the clock forward, then delivers the frame asked for, if any.
    void advance(std::chrono::milliseconds span);
    bool isFrameRequested() const { return frameRequested; }

private:
    class Driver;
    std::chrono::milliseconds elapsed{0};
    double referenceStart;
    bool frameRequested = false;
    std::unique_ptr<Driver> driver;
};
