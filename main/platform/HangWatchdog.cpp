#include "HangWatchdog.h"

#include <QAbstractEventDispatcher>

HangWatchdog::HangWatchdog(Clock clock, QObject* parent)
    : QObject(parent)
    , clock(std::move(clock)) {}

HangWatchdog::~HangWatchdog() {
    stop();
}

HangWatchdog::Duration HangWatchdog::now() const {
    if (clock) return clock();
    return std::chrono::steady_clock::now().time_since_epoch();
}

void HangWatchdog::start() {
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(thread());
    if (isRunning() || !dispatcher) return;
    lastBeat.store(now().count());
    waiting.store(false);
    stopping = false;
    // Both come on the watched thread, between its events, and cost a clock read.
    awake = connect(
        dispatcher, &QAbstractEventDispatcher::awake, this, [this] { beat(); }, Qt::DirectConnection);
    aboutToBlock = connect(
        dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] { waiting.store(true); },
        Qt::DirectConnection);
    watcher = std::thread([this] { watch(); });
}

void HangWatchdog::stop() {
    disconnect(awake);
    disconnect(aboutToBlock);
    if (!isRunning()) return;
    {
        std::lock_guard<std::mutex> hold(mutex);
        stopping = true;
    }
    wake.notify_all();
    watcher.join();
}

void HangWatchdog::beat() {
    lastBeat.store(now().count());
    waiting.store(false);
    ++beats;
    // Only a parked watcher needs waking; taking the lock first means it cannot miss the beat.
    if (parked.load()) {
        { std::lock_guard<std::mutex> hold(mutex); }
        wake.notify_one();
    }
}

void HangWatchdog::park(std::unique_lock<std::mutex>& hold, quint64 generation) {
    parked.store(true);
    wake.wait(hold, [&] { return stopping || beats.load() != generation; });
    parked.store(false);
}

void HangWatchdog::watch() {
    std::unique_lock<std::mutex> hold(mutex);
    // Time the watcher lost standing still counts as if the loop had beaten then.
    Duration resumed{0};
    Duration counted{-1};
    for (;;) {
        if (stopping) return;
        const quint64 generation = beats.load();
        ++checkCount;
        // A loop waiting for events is idle, not hung: nothing to watch until it beats again.
        if (waiting.load()) {
            park(hold, generation);
            continue;
        }
        const Duration time = now();
        const Duration since = std::max(Duration(lastBeat.load()), resumed);
        if (time - since >= threshold) {
            if (since != counted) {
                counted = since;
                ++episodeCount;
                // Queued to this object's thread: it runs once that thread answers again.
                QMetaObject::invokeMethod(
                    this, [this] { Q_EMIT hung(); }, Qt::QueuedConnection);
            }
            park(hold, generation);
            continue;
        }
        // Look again when this beat turns old enough, unless the watchdog stops.
        const Duration deadline = since + threshold;
        wake.wait_for(hold, deadline - time + std::chrono::milliseconds(5), [this] { return stopping; });
        const Duration woke = now();
        if (woke - deadline >= threshold) resumed = woke;
    }
}
