#pragma once
// Notices when the main thread stops answering. Each turn of its event loop is a beat; a watcher
// thread of its own checks how old the last beat is while the loop is busy. A beat at least a
// second old, with the loop never waiting for events meanwhile, opens a hang episode, reported
// once however long it lasts. Nested event loops (modal dialogs, menus, drags) keep beating, so
// they are not hangs, and an idle loop is not watched at all: the watchdog adds no wake-ups of its
// own to an idle program. When the watcher itself stood still as long (the machine slept, the
// process was stopped), the time lost is no hang.
//
// The loop waits only inside its poll. Qt's GLib dispatcher announces the wait before a whole
// GLib iteration, whose handlers run after the poll; there the watchdog listens to the GLib
// context itself, just before and just after each poll.

#include <QObject>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class HangWatchdog : public QObject {
    Q_OBJECT
public:
    using Duration = std::chrono::nanoseconds;
    // A monotonic time, read from both threads.
    using Clock = std::function<Duration()>;

    // How old a beat is when the loop counts as hung.
    static constexpr std::chrono::milliseconds standardThreshold{1000};

    // Made on the thread it watches, which runs an event loop; clock none is the steady clock.
    explicit HangWatchdog(Clock clock = {}, std::chrono::milliseconds threshold = standardThreshold,
                          QObject* parent = nullptr);
    // Stops and joins the watcher.
    ~HangWatchdog() override;

    void start();
    // Stops listening and joins the watcher thread; a stopped watchdog can start again.
    void stop();
    bool isRunning() const { return watcher.joinable(); }

    // How many times the watcher has looked, and how many episodes it has opened.
    qint64 checks() const { return checkCount.load(); }
    qint64 episodes() const { return episodeCount.load(); }

Q_SIGNALS:
    // One hang episode, reported on the watched thread once it answers again.
    void hung();

private:
    struct PollWatch;

    Duration now() const;
    void beat();
    void block();
    void watch();
    // Waits, holding the lock, until the loop has beaten since generation or the watchdog stops.
    void park(std::unique_lock<std::mutex>& hold, quint64 generation);

    Clock clock;
    Duration threshold;
    QMetaObject::Connection awake, aboutToBlock;
    // The GLib source that marks the polls, while started on a GLib loop.
    PollWatch* pollWatch = nullptr;
    std::atomic<Duration::rep> lastBeat{0};
    std::atomic<quint64> beats{0};
    std::atomic<bool> waiting{false};
    std::atomic<bool> parked{false};
    std::atomic<qint64> checkCount{0};
    std::atomic<qint64> episodeCount{0};
    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    std::thread watcher;
};
