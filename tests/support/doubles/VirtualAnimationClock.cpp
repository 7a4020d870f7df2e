/*
 * Keeps one elapsed time for the users of AnimationClock and for Qt's animations, which read it
 * through Driver. advance() moves it, steps a running driver and then emits at most one frame.
 */
#include "VirtualAnimationClock.h"

#include <QAnimationDriver>

// Qt's animations read their time from the installed driver while it runs; like Qt's own driver,
// it counts from its start.
class VirtualAnimationClock::Driver final : public QAnimationDriver {
public:
    explicit Driver(const VirtualAnimationClock& clock)
        : clock(clock) {}
    qint64 elapsed() const override { return clock.elapsed.count() - startedAt; }

protected:
    void start() override {
        // Started at 500 ms, the driver reads 0 then and 100 after advance(100).
        startedAt = clock.elapsed.count();
        QAnimationDriver::start();
    }

private:
    const VirtualAnimationClock& clock;
    qint64 startedAt = 0;
};

VirtualAnimationClock::VirtualAnimationClock(double referenceStart)
    : referenceStart(referenceStart)
    , driver(std::make_unique<Driver>(*this)) {
    driver->install();
    AnimationClock::install(this);
}

VirtualAnimationClock::~VirtualAnimationClock() {
    // Another clock may have been installed since; that one stays.
    if (&AnimationClock::current() == this) AnimationClock::install(nullptr);
    driver->uninstall();
}

void VirtualAnimationClock::advance(std::chrono::milliseconds span) {
    elapsed += std::max(span, std::chrono::milliseconds(0));
    if (driver->isRunning()) driver->advance();
    if (!frameRequested) return;
    // Cleared before the signal, so a request made while handling the frame waits for the next
    // advance().
    frameRequested = false;
    Q_EMIT frame();
}
