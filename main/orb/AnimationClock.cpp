/*
 * Hands out the installed clock, or a shared fallback built on first use, which counts seconds
 * from its own creation and merges frame requests made while one is pending into a single frame().
 */
#include "AnimationClock.h"

#include "platform/Scheduler.h"

#include <QDateTime>

#include <atomic>
#include <chrono>

namespace {
std::atomic<AnimationClock*> installed{nullptr};
// Seconds from the Unix epoch to 1 January 2001, 00:00 UTC.
constexpr double referenceEpoch = 978307200;
} // namespace

AnimationClock& AnimationClock::current() {
    if (AnimationClock* c = installed.load()) return *c;
    static SystemAnimationClock system;
    return system;
}

void AnimationClock::install(AnimationClock* clock) {
    installed.store(clock);
}

SystemAnimationClock::SystemAnimationClock() {
    steady.start();
}

double SystemAnimationClock::now() const {
    return steady.nsecsElapsed() / 1e9;
}

double SystemAnimationClock::referenceTime() const {
    return QDateTime::currentMSecsSinceEpoch() / 1000.0 - referenceEpoch;
}

void SystemAnimationClock::requestFrame() {
    if (framePending) return;
    framePending = true;
    Scheduler::current().schedule(std::chrono::milliseconds(16), [this] {
        // Cleared before the signal, so a view that asks again while handling frame() gets another
        // one.
        framePending = false;
        Q_EMIT frame();
    });
}
