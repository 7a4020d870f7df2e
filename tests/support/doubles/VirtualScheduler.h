#pragma once
// A scheduler on virtual time for tests: nothing runs until advance() moves the clock, and then
// every due step runs in time order (steps scheduled for the same instant in the order they came).

#include "platform/Scheduler.h"

#include <map>
#include <utility>

class VirtualScheduler final : public Scheduler {
public:
    // Installs itself as the current scheduler for its lifetime.
    VirtualScheduler();
    ~VirtualScheduler() override;

    Id schedule(std::chrono::milliseconds delay, std::function<void()> step) override;
    void cancel(Id id) override;

    // Moves the clock forward by span, running every step that falls due on the way, also steps
    // scheduled meanwhile.
    void advance(std::chrono::milliseconds span);
    // Runs the steps due now (zero delays).
    void runDue() { advance(std::chrono::milliseconds(0)); }

    std::chrono::milliseconds now() const { return clock; }
    std::size_t pending() const { return steps.size(); }

private:
    std::chrono::milliseconds clock{0};
    Id next = 1;
    // (due time, id) → step; ids grow, so equal times keep their order.
    std::map<std::pair<std::chrono::milliseconds, Id>, std::function<void()>> steps;
};
