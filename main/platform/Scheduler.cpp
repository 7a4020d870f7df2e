/*
 * Runs steps after a delay through whichever scheduler is installed, or a shared TimerScheduler
 * made on first use. That one keeps a single-shot timer per step in a map until it fires or is
 * cancelled, and needs a running event loop.
 */
#include "Scheduler.h"

#include <QObject>
#include <QTimer>

#include <atomic>
#include <map>

namespace {
std::atomic<Scheduler*> installed{nullptr};
}

Scheduler& Scheduler::current() {
    if (Scheduler* s = installed.load()) return *s;
    static TimerScheduler timers;
    return timers;
}

void Scheduler::install(Scheduler* scheduler) {
    // Ownership stays with the caller; null brings the timer scheduler back.
    installed.store(scheduler);
}

struct TimerScheduler::Timers {
    Id next = 1;
    std::map<Id, QTimer*> running;
};

TimerScheduler::TimerScheduler()
    : timers(new Timers) {}

TimerScheduler::~TimerScheduler() {
    for (auto& [id, timer] : timers->running)
        delete timer;
    delete timers;
}

Scheduler::Id TimerScheduler::schedule(std::chrono::milliseconds delay, std::function<void()> step) {
    const Id id = timers->next++;
    auto* timer = new QTimer;
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer, &QTimer::timeout, timer, [this, id, step = std::move(step)]() mutable {
        auto found = timers->running.find(id);
        if (found == timers->running.end()) return;
        // The timer is still emitting its signal, so its deletion waits. Its entry goes before the
        // step runs: cancelling the same id from inside the step finds nothing.
        found->second->deleteLater();
        timers->running.erase(found);
        auto run = std::move(step);
        run();
    });
    timers->running.emplace(id, timer);
    // A negative delay counts as 0: -5 ms fires on the next pass of the event loop.
    timer->start(std::max<std::chrono::milliseconds>(delay, std::chrono::milliseconds(0)));
    return id;
}

void TimerScheduler::cancel(Id id) {
    auto found = timers->running.find(id);
    if (found == timers->running.end()) return;
    found->second->stop();
    found->second->deleteLater();
    timers->running.erase(found);
}
