// The hang watchdog: a stalled main thread is one episode, however long; time the whole process
// stood still, event loops nested in the main thread and an idle loop are no hang.

#include "platform/HangWatchdog.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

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
