#include "HangWatchdog.h"

HangWatchdog::HangWatchdog(QObject* parent)
    : HangWatchdog(Timing(), {}, parent) {}

HangWatchdog::HangWatchdog(Timing timing, Clock clock, QObject* parent)
    : QObject(parent)
    , timing(timing)
    , clock(std::move(clock)) {
    beater.setInterval(timing.beat);
    beater.setTimerType(Qt::CoarseTimer);
    connect(&beater, &QTimer::timeout, this, [this] { lastBeat.store(now().count()); });
}

HangWatchdog::~HangWatchdog() {
    stop();
}

HangWatchdog::Duration HangWatchdog::now() const {
    if (clock) return clock();
    return std::chrono::steady_clock::now().time_since_epoch();
}

void HangWatchdog::start() {
    if (isRunning()) return;
    lastBeat.store(now().count());
    stopping = false;
    beater.start();
    watcher = std::thread([this] { watch(); });
}

void HangWatchdog::stop() {
    beater.stop();
    if (!isRunning()) return;
    {
        std::lock_guard<std::mutex> hold(mutex);
        stopping = true;
    }
    wake.notify_all();
    watcher.join();
}

void HangWatchdog::watch() {
    Duration lastCheck = now();
    // Time the watcher lost standing still counts as if the main thread had beaten then.
    Duration resumed{0};
    bool inEpisode = false;
    for (;;) {
        {
            std::unique_lock<std::mutex> hold(mutex);
            if (wake.wait_for(hold, timing.watch, [this] { return stopping; })) return;
        }
        const Duration time = now();
        if (time - lastCheck >= timing.threshold) resumed = time;
        lastCheck = time;
        const Duration beat = std::max(Duration(lastBeat.load()), resumed);
        if (time - beat < timing.threshold) {
            inEpisode = false;
        } else if (!inEpisode) {
            inEpisode = true;
            ++episodeCount;
            // Queued to this object's thread: it runs once that thread answers again.
            QMetaObject::invokeMethod(
                this, [this] { Q_EMIT hung(); }, Qt::QueuedConnection);
        }
        ++checkCount;
    }
}
