#include "HangWatchdog.h"

#include <QAbstractEventDispatcher>

#include <glib.h>

#include <utility>

// A source that never dispatches: GLib calls its prepare just before each poll and its check just
// after, in every iteration of the context, nested ones included.
struct HangWatchdog::PollWatch {
    GSource source;
    HangWatchdog* watchdog;

    static PollWatch* attach(HangWatchdog* watchdog) {
        static GSourceFuncs functions = {&prepare, &check, &dispatch, nullptr, nullptr, nullptr};
        auto* watch = reinterpret_cast<PollWatch*>(g_source_new(&functions, sizeof(PollWatch)));
        watch->watchdog = watchdog;
        // Ahead of every other source: GLib stops preparing and checking below a ready one.
        g_source_set_priority(&watch->source, G_PRIORITY_HIGH * 10);
        GMainContext* context = g_main_context_ref_thread_default();
        g_source_attach(&watch->source, context);
        g_main_context_unref(context);
        return watch;
    }
    static void detach(PollWatch* watch) {
        g_source_destroy(&watch->source);
        g_source_unref(&watch->source);
    }
    static gboolean prepare(GSource* source, gint* timeout) {
        *timeout = -1;
        reinterpret_cast<PollWatch*>(source)->watchdog->block();
        return FALSE;
    }
    static gboolean check(GSource* source) {
        reinterpret_cast<PollWatch*>(source)->watchdog->beat();
        return FALSE;
    }
    static gboolean dispatch(GSource*, GSourceFunc, gpointer) { return G_SOURCE_CONTINUE; }
};

HangWatchdog::HangWatchdog(Clock clock, std::chrono::milliseconds threshold, QObject* parent)
    : QObject(parent)
    , clock(std::move(clock))
    , threshold(threshold) {}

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
    if (dispatcher->inherits("QEventDispatcherGlib")) {
        pollWatch = PollWatch::attach(this);
    } else {
        // Both come on the watched thread, between its events, and cost a clock read.
        awake = connect(
            dispatcher, &QAbstractEventDispatcher::awake, this, [this] { beat(); }, Qt::DirectConnection);
        aboutToBlock = connect(
            dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] { block(); },
            Qt::DirectConnection);
    }
    watcher = std::thread([this] { watch(); });
}

void HangWatchdog::stop() {
    disconnect(awake);
    disconnect(aboutToBlock);
    if (pollWatch) PollWatch::detach(std::exchange(pollWatch, nullptr));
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

void HangWatchdog::block() {
    waiting.store(true);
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
