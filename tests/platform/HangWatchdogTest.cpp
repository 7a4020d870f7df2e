// The hang watchdog: a stalled main thread is one episode, however long; time the whole process
// stood still, and event loops nested in the main thread, are no hang.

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
    HangWatchdog watchdog{HangWatchdog::Timing(), [this] {
                              return std::chrono::steady_clock::now().time_since_epoch() +
                                     HangWatchdog::Duration(skipped.load());
                          }};
    int reports = 0;

    void SetUp() override {
        QObject::connect(&watchdog, &HangWatchdog::hung, [this] { ++reports; });
        watchdog.start();
        settle();
    }

    // Lets events through until the watcher has looked a few more times.
    void settle(int looks = 4) {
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

TEST_F(HangWatchdogTest, timeTheWholeProcessLostIsNoHang) {
    skipped += std::chrono::nanoseconds(30s).count();
    settle();
    skipped += std::chrono::nanoseconds(5s).count();
    settle();
    EXPECT_EQ(watchdog.episodes(), 0);
    EXPECT_EQ(reports, 0);
}

TEST_F(HangWatchdogTest, aNestedEventLoopKeepsBeating) {
    QEventLoop modal;
    const qint64 until = watchdog.checks() + 8;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (watchdog.checks() >= until) modal.quit();
    });
    poll.start(20);
    modal.exec();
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

    watchdog.start();
    EXPECT_TRUE(watchdog.isRunning());
    settle();
    EXPECT_EQ(watchdog.episodes(), 0);
}
