// The hang watchdog: a stalled main thread is one episode, however long; time the whole process
// stood still, event loops nested in the main thread and an idle loop are no hang.

#include "platform/HangWatchdog.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <QWindow>

#include <qpa/qwindowsysteminterface.h>

#include <thread>

using namespace std::chrono_literals;

namespace {

class HangWatchdogTest : public ::testing::Test {
protected:
    // The steady clock, which a test can move on at once as a suspend or a stopped process does.
    std::atomic<std::int64_t> skipped{0};
    HangWatchdog watchdog{[this] {
        return std::chrono::steady_clock::now().time_since_epoch() + HangWatchdog::Duration(skipped.load());
    }};
    int reports = 0;

    void SetUp() override {
        QObject::connect(&watchdog, &HangWatchdog::hung, [this] { ++reports; });
        watchdog.start();
    }

    // Keeps the loop busy with small events until the watcher has looked a few more times.
    void settle(int looks = 2) {
        QTimer activity;
        activity.start(30);
        const qint64 until = watchdog.checks() + looks;
        ASSERT_TRUE(eventually([&] { return watchdog.checks() >= until; }, 30000));
    }
};

} // namespace

TEST_F(HangWatchdogTest, aStallIsCountedOnceAfterTheMainThreadAnswersAgain) {
    EXPECT_EQ(watchdog.episodes(), 0);
    std::this_thread::sleep_for(1200ms);
    // Reported on this thread, so not before it runs its events again.
    EXPECT_EQ(reports, 0);
    settle();
    EXPECT_EQ(watchdog.episodes(), 1);
    EXPECT_EQ(reports, 1);

    // A second stall is a second episode.
    std::this_thread::sleep_for(1200ms);
    settle();
    EXPECT_EQ(reports, 2);
}

// A suspend or a stopped process as a clock that counts it sees it: every thread stood still
// while the time went on, and the watcher looks before the loop beats again.
TEST_F(HangWatchdogTest, timeTheWholeProcessLostIsNoHang) {
    for (const auto lost : {30s, 2s}) {
        settle();
        skipped += std::chrono::nanoseconds(lost).count();
        const qint64 until = watchdog.checks() + 1;
        for (int waited = 0; watchdog.checks() < until && waited < 5000; waited += 5)
            std::this_thread::sleep_for(5ms);
        settle();
    }
    EXPECT_EQ(watchdog.episodes(), 0);
    EXPECT_EQ(reports, 0);
}

// A modal dialog's loop, run from inside an event for longer than the threshold.
TEST_F(HangWatchdogTest, aNestedEventLoopKeepsBeating) {
    QEventLoop modal;
    QTimer activity;
    activity.start(30);
    QTimer::singleShot(1500ms, &modal, &QEventLoop::quit);
    QTimer::singleShot(0, [&modal] { modal.exec(); });
    QEventLoop outer;
    QTimer::singleShot(0, &outer, &QEventLoop::quit);
    outer.exec();
    settle();
    EXPECT_EQ(watchdog.episodes(), 0);
}

TEST_F(HangWatchdogTest, anIdleLoopIsNeitherWatchedNorHung) {
    // Waiting for events far longer than the threshold.
    QEventLoop idle;
    QTimer::singleShot(1500ms, &idle, &QEventLoop::quit);
    idle.exec();
    settle();
    EXPECT_EQ(watchdog.episodes(), 0);
}

TEST_F(HangWatchdogTest, stopsJoinsAndStartsAgain) {
    watchdog.stop();
    EXPECT_FALSE(watchdog.isRunning());
    const qint64 checks = watchdog.checks();
    std::this_thread::sleep_for(1200ms);
    QCoreApplication::processEvents();
    EXPECT_EQ(watchdog.checks(), checks);
    EXPECT_EQ(reports, 0);
    EXPECT_EQ(watchdog.episodes(), 0);

    watchdog.start();
    EXPECT_TRUE(watchdog.isRunning());
    settle();
    EXPECT_EQ(watchdog.episodes(), 0);
}

namespace {

// Stalls of a fifth of a second inside the handlers an event loop runs, as the running program's
// loop runs them: waiting for events in between.
class HangWatchdogStalls : public ::testing::Test {
protected:
    static constexpr auto threshold = 100ms;
    static constexpr auto stall = 250ms;
    HangWatchdog watchdog{{}, threshold};

    void SetUp() override { watchdog.start(); }

    // Runs a waiting loop until the stall has happened and the watcher has looked after it.
    void runUntilStalled(const bool& stalled) {
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (stalled && watchdog.episodes() > 0) loop.quit();
        });
        poll.start(20);
        QTimer::singleShot(10s, &loop, &QEventLoop::quit);
        loop.exec();
    }
};

class StallingWindow : public QWindow {
public:
    bool stalled = false;

protected:
    void keyPressEvent(QKeyEvent*) override {
        std::this_thread::sleep_for(stall);
        stalled = true;
    }

private:
    static constexpr auto stall = 250ms;
};

} // namespace

// The program runs on Qt's GLib dispatcher wherever GLib is there: the stall must be seen on it.
TEST_F(HangWatchdogStalls, theLoopIsGLibsHere) {
    EXPECT_TRUE(QAbstractEventDispatcher::instance()->inherits("QEventDispatcherGlib"));
}

TEST_F(HangWatchdogStalls, inATimerHandler) {
    bool stalled = false;
    QTimer::singleShot(30ms, [&] {
        std::this_thread::sleep_for(stall);
        stalled = true;
    });
    runUntilStalled(stalled);
    EXPECT_TRUE(stalled);
    EXPECT_EQ(watchdog.episodes(), 1);
}

TEST_F(HangWatchdogStalls, inAPostedCall) {
    bool stalled = false;
    QObject receiver;
    QMetaObject::invokeMethod(
        &receiver,
        [&] {
            std::this_thread::sleep_for(stall);
            stalled = true;
        },
        Qt::QueuedConnection);
    runUntilStalled(stalled);
    EXPECT_TRUE(stalled);
    EXPECT_EQ(watchdog.episodes(), 1);
}

// A key press comes as the window system delivers it, through the loop's own event source.
TEST_F(HangWatchdogStalls, inAKeyHandler) {
    StallingWindow window;
    window.resize(100, 100);
    window.show();
    QTimer::singleShot(30ms, [&window] {
        QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
            &window, QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    });
    runUntilStalled(window.stalled);
    EXPECT_TRUE(window.stalled);
    EXPECT_EQ(watchdog.episodes(), 1);
}

// Waiting far longer than the threshold, with timers firing now and then, is no hang.
TEST_F(HangWatchdogStalls, waitingBetweenShortHandlersIsNoHang) {
    QEventLoop loop;
    QTimer tick;
    tick.start(250ms);
    QTimer::singleShot(1s, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(watchdog.episodes(), 0);
}
