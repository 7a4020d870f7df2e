/*
 * Drives MainTask coroutines through sleeps, cancellation, outside wake-ups and the loss of their
 * owner or scheduler, then compares the lines their bodies logged. Except where the real Qt timer
 * is measured, a VirtualScheduler is set up before the first task, so time moves only when a test
 * calls advance, and runDue runs what is due at the present moment. The bodies hold the log by
 * reference, so it has to outlive the tasks.
 */
#include "platform/MainTask.h"
#include "doubles/VirtualScheduler.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

struct Log {
    std::vector<std::string> lines;
    void operator()(std::string line) { lines.push_back(std::move(line)); }
};

MainTask sleeper(Log& log, std::chrono::milliseconds span, std::string name) {
    // The span and the name are captured by value because the body first runs after this function
    // has returned, when its parameters are gone.
    return MainTask::start([&log, span, name]() -> MainTask::Body {
        log(name + " start");
        bool ok = co_await MainTask::sleep(span);
        log(name + (ok ? " woke" : " cancelled"));
    });
}

} // namespace

TEST(MainTask, neverRunsInsideStartAndWakesOnTime) {
    VirtualScheduler clock;
    Log log;
    MainTask task = sleeper(log, 300ms, "a");
    EXPECT_TRUE(log.lines.empty());
    clock.runDue();
    EXPECT_EQ(log.lines, (std::vector<std::string>{"a start"}));
    // One millisecond short of the 300 must not wake the sleeper; the next one must.
    clock.advance(299ms);
    EXPECT_EQ(log.lines.size(), 1u);
    clock.advance(1ms);
    EXPECT_EQ(log.lines.back(), "a woke");
    EXPECT_TRUE(task.isFinished());
}

TEST(MainTask, cancelWakesEarlyButNeverInsideTheCall) {
    VirtualScheduler clock;
    Log log;
    MainTask task = sleeper(log, 8000ms, "a");
    clock.runDue();
    // Cancelling only makes the wake-up due. The log still holds just the start line until runDue,
    // and the clock then still reads 0, not 8000.
    task.cancel();
    EXPECT_EQ(log.lines.size(), 1u);
    clock.runDue();
    EXPECT_EQ(log.lines.back(), "a cancelled");
    EXPECT_EQ(clock.now(), 0ms);
    task.cancel(); // finished: nothing happens
    // The cancelled sleep must not leave its 8000 ms entry behind in the scheduler.
    EXPECT_EQ(clock.pending(), 0u);
}

TEST(MainTask, cancelledBeforeItStartsStillRunsButEverySleepAnswersFalse) {
    VirtualScheduler clock;
    Log log;
    MainTask task = MainTask::start([&]() -> MainTask::Body {
        bool first = co_await MainTask::sleep(100ms);
        bool second = co_await MainTask::sleep(100ms);
        bool cancelled = co_await MainTask::cancelled();
        log(std::to_string(first) + std::to_string(second) + std::to_string(cancelled));
    });
    task.cancel();
    EXPECT_TRUE(task.isCancelled());
    clock.runDue();
    // Both sleeps answer false (0) and the cancelled query answers true (1). The clock was never
    // advanced, so neither sleep took its 100 ms.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"001"}));
}

TEST(MainTask, bodyThatIgnoresCancellationGoesOn) {
    // "Whether the wait ends normally or by cancellation, continue."
    VirtualScheduler clock;
    Log log;
    MainTask task = MainTask::start([&]() -> MainTask::Body {
        bool ok = co_await MainTask::sleep(450ms);
        log(ok ? "slept" : "woken");
        co_await MainTask::sleep(1000ms);
        log("after");
    });
    clock.advance(100ms);
    task.cancel();
    // The 1000 ms sleep starts after the cancel and therefore ends at once too, which is why one
    // runDue at 100 ms brings both lines.
    clock.runDue();
    EXPECT_EQ(log.lines, (std::vector<std::string>{"woken", "after"}));
}

TEST(MainTask, replacingTheHandleDoesNotCancel) {
    VirtualScheduler clock;
    Log log;
    MainTask field = sleeper(log, 100ms, "old");
    // Assigning over the handle lets go of the first task while it is still waiting. It must go
    // on, and wakes at 100 ms, after the newer one at 50 ms.
    field = sleeper(log, 50ms, "new");
    clock.advance(200ms);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"old start", "new start", "new woke", "old woke"}));
}

TEST(MainTask, aDroppedHandleLeavesTheTaskRunning) {
    VirtualScheduler clock;
    Log log;
    sleeper(log, 10ms, "fire and forget");
    // One advance both starts the body at 0 and carries it past its 10 ms sleep.
    clock.advance(10ms);
    EXPECT_EQ(log.lines.back(), "fire and forget woke");
}

TEST(MainTask, loopsOfSleepsKeepTheirOrder) {
    VirtualScheduler clock;
    Log log;
    MainTask::start([&]() -> MainTask::Body {
        for (int pulse = 0; pulse < 3; ++pulse) {
            bool ok = co_await MainTask::sleep(500ms);
            if (!ok) co_return;
            log("pulse " + std::to_string(pulse) + " at " + std::to_string(clock.now().count()));
        }
    });
    // A single advance has to stop at each wake-up: every sleep is counted from the end of the one
    // before, giving 500, 1000 and 1500. If the clock jumped straight to 2000, the logged times
    // would show it.
    clock.advance(2000ms);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"pulse 0 at 500", "pulse 1 at 1000", "pulse 2 at 1500"}));
}

TEST(MainTask, aTaskCancellingItselfFinishesItsStep) {
    VirtualScheduler clock;
    Log log;
    // Declared before it is assigned so that the body can refer to it. This works because start
    // never runs the body itself, so the handle is in place by the time the body calls cancel.
    MainTask task;
    task = MainTask::start([&]() -> MainTask::Body {
        task.cancel();
        log("still here");
        bool ok = co_await MainTask::sleep(10ms);
        log(ok ? "slept" : "cancelled");
    });
    clock.runDue();
    EXPECT_EQ(log.lines, (std::vector<std::string>{"still here", "cancelled"}));
}

TEST(MainTask, ownerGoneMeansTheBodyNeverRunsAgain) {
    VirtualScheduler clock;
    Log log;
    auto* owner = new QObject;
    MainTask task = MainTask::start(owner, [&]() -> MainTask::Body {
        log("start");
        co_await MainTask::sleep(100ms);
        log("after sleep");
    });
    clock.runDue();
    // The owner dies while the body is asleep. The sleep's end at 100 ms must not resume it, and
    // the handle must report the task as finished, not as waiting for good.
    delete owner;
    clock.advance(100ms);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"start"}));
    EXPECT_TRUE(task.isFinished());
}

TEST(MainTask, pendingTasksDieWithTheirScheduler) {
    Log log;
    {
        // The scheduler goes out of scope with the sleep still pending, while the log outlives it.
        // A body resumed during the teardown would add a second line.
        VirtualScheduler clock;
        sleeper(log, 100ms, "a");
        clock.runDue();
    }
    EXPECT_EQ(log.lines, (std::vector<std::string>{"a start"}));
}

TEST(MainTask, realTimerIsPrecise) {
    // The Qt timer behind the program's delays: the coarse kind may be 5% early.
    QElapsedTimer elapsed;
    QEventLoop loop;
    // -1 stays if the sleep never ends and -2 means it was cut short; both fail the lower bound of
    // 200.
    qint64 woke = -1;
    elapsed.start();
    MainTask::start([&]() -> MainTask::Body {
        bool ok = co_await MainTask::sleep(200ms);
        woke = ok ? elapsed.elapsed() : -2;
        loop.quit();
    });
    // Ends the loop after five seconds, so a lost wake-up fails the test and does not hang it.
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_GE(woke, 200);
    EXPECT_LT(woke, 2000);
}

// Waiting for work outside the task: the wake-up resumes it on a later turn, never inside the
// call; cancelling does not cut the wait short, only the sleeps after it. A wake-up that is
// never called keeps nothing alive once dropped.
TEST(MainTask, untilWaitsForTheWakeUpWhateverTheCancel) {
    VirtualScheduler clock;
    Log log;
    MainTask::Wake wake;
    MainTask task = MainTask::start([&]() -> MainTask::Body {
        // Hands the wake-up out to the test, which plays the outside work. As a named local, the
        // function stays in the coroutine's frame while the body is suspended.
        const std::function<void(MainTask::Wake)> arm = [&](MainTask::Wake w) { wake = std::move(w); };
        co_await MainTask::until(arm);
        log("woken");
        bool ok = co_await MainTask::sleep(100ms);
        log(ok ? "slept" : "cancelled");
    });
    clock.runDue();
    ASSERT_TRUE(wake);
    task.cancel();
    clock.advance(1000ms);
    EXPECT_TRUE(log.lines.empty());
    wake();
    EXPECT_TRUE(log.lines.empty());
    clock.runDue();
    // The cancel from before the wake-up is remembered, so the sleep that follows answers false
    // without any time passing.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"woken", "cancelled"}));
    EXPECT_TRUE(task.isFinished());

    MainTask waiting = MainTask::start([&]() -> MainTask::Body {
        const std::function<void(MainTask::Wake)> arm = [&](MainTask::Wake w) { wake = std::move(w); };
        co_await MainTask::until(arm);
        log("never");
    });
    clock.runDue();
    // With the wake-up and then the handle dropped, nothing in the test can resume this body, and
    // the log must stay at its two lines.
    wake = nullptr;
    waiting = MainTask();
    clock.advance(1000ms);
    EXPECT_EQ(log.lines.size(), 2u);
}
