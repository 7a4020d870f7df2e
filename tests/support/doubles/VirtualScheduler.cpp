/*
 * Holds steps in a map sorted by due time and runs them inside the call to advance(), with no real
 * waiting.
 */
#include "VirtualScheduler.h"

VirtualScheduler::VirtualScheduler() {
    Scheduler::install(this);
}

VirtualScheduler::~VirtualScheduler() {
    if (&Scheduler::current() == this) Scheduler::install(nullptr);
}

Scheduler::Id VirtualScheduler::schedule(std::chrono::milliseconds delay, std::function<void()> step) {
    const Id id = next++;
    steps.emplace(std::make_pair(clock + std::max(delay, std::chrono::milliseconds(0)), id), std::move(step));
    return id;
}

void VirtualScheduler::cancel(Id id) {
    for (auto it = steps.begin(); it != steps.end(); ++it) {
        if (it->first.second == id) {
            steps.erase(it);
            return;
        }
    }
}

void VirtualScheduler::advance(std::chrono::milliseconds span) {
    const auto target = clock + span;
    while (!steps.empty() && steps.begin()->first.first <= target) {
        auto first = steps.begin();
        // The clock stands at the step's own due time while it runs: in advance(20) from 0, a step
        // due at 10 that schedules another 5 later makes one due at 15, which still runs.
        clock = first->first.first;
        auto step = std::move(first->second);
        // Taken out before the call, since the step may schedule or cancel others and change the
        // map.
        steps.erase(first);
        step();
    }
    clock = target;
}
