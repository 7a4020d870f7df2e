#pragma once
// Where every delayed step of the interface is timed: a single-shot, precise timer on the main
// thread. Tests install one of their own so delays run on virtual time.

#include <chrono>
#include <cstdint>
#include <functional>

class Scheduler {
public:
    using Id = std::uint64_t;
    virtual ~Scheduler() = default;

    // Runs step once, after delay, on the main thread; never inside this call, even for a zero delay.
    virtual Id schedule(std::chrono::milliseconds delay, std::function<void()> step) = 0;
    // A cancelled step never runs; cancelling a step that ran or an unknown id does nothing.
    virtual void cancel(Id id) = 0;

    // The installed scheduler, or the timer-based one.
    static Scheduler& current();
    // Not owned; nullptr goes back to the timer-based scheduler.
    static void install(Scheduler* scheduler);
};

// Qt's single-shot timers of the precise kind: the default coarse kind may fire 5% late or early.
class TimerScheduler final : public Scheduler {
public:
    TimerScheduler();
    ~TimerScheduler() override;
    Id schedule(std::chrono::milliseconds delay, std::function<void()> step) override;
    void cancel(Id id) override;

private:
    struct Timers;
    Timers* timers;
};
