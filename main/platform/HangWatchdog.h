#pragma once
// Notices when the main thread stops answering: a timer on the main thread beats a few times a
// second, and a watcher thread of its own checks how old the last beat is. A beat at least a
// second old opens a hang episode, which is reported once, however long it lasts. Nested event
// loops (modal dialogs, menus, drags) keep beating, so they are not hangs. When the watcher itself
// stood still as long (the machine slept, the process was stopped), the time lost is no hang.

#include <QObject>
#include <QTimer>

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

    struct Timing {
        std::chrono::milliseconds beat{100};
        std::chrono::milliseconds watch{250};
        std::chrono::milliseconds threshold{1000};
    };

    // Made on the thread it watches, with the timing above and the steady clock.
    explicit HangWatchdog(QObject* parent = nullptr);
    // With a timing and a clock of its own; clock none is the steady clock.
    HangWatchdog(Timing timing, Clock clock, QObject* parent = nullptr);
    // Stops and joins the watcher.
    ~HangWatchdog() override;

    void start();
    // Stops beating and joins the watcher thread; a stopped watchdog can start again.
    void stop();
    bool isRunning() const { return watcher.joinable(); }

    // How many times the watcher has looked, and how many episodes it has opened.
    qint64 checks() const { return checkCount.load(); }
    qint64 episodes() const { return episodeCount.load(); }

Q_SIGNALS:
    // One hang episode, reported on the watched thread once it answers again.
    void hung();

private:
    Duration now() const;
    void watch();

    Timing timing;
    Clock clock;
    QTimer beater;
    std::atomic<Duration::rep> lastBeat{0};
    std::atomic<qint64> checkCount{0};
    std::atomic<qint64> episodeCount{0};
    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    std::thread watcher;
};
