// Crash and hang counting as a real process lives it: ended by the session, killed, or stalled.

#include "controller/services/UsageDiagnostics.h"
#include "controller/services/Usage.h"

#include "TestSupport.h"
#include "platform/AppInfo.h"

#include <gtest/gtest.h>

#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <thread>

namespace {

// One run of the tool on a defaults file, up to the moment it says it runs.
class ToolRun {
public:
    // A run counts as ready once the process has started and its output contains "running". Each
    // poll waits at most 50 ms and appends what has arrived, so the word is found even when it
    // comes in pieces.
    explicit ToolRun(const QString& defaultsFile) {
        process.start(QStringLiteral(USAGE_RUN_TOOL), {defaultsFile});
        ready = process.waitForStarted() && eventually([this] {
                    process.waitForReadyRead(50);
                    output += process.readAllStandardOutput();
                    return output.contains("running");
                });
    }
    // A failed ASSERT leaves the test early with the tool still running. It is killed and waited
    // for here, so no process outlives its test.
    ~ToolRun() {
        if (process.state() != QProcess::NotRunning) process.kill();
        process.waitForFinished();
    }
    // Sends signal and answers whether the run ended by itself with status 0, its watchdog
    // stopped.
    bool endsCleanlyOn(int signal) {
        ::kill(process.processId(), signal);
        if (!process.waitForFinished(30000)) return false;
        // "watchdog stopped" is printed after the event loop has ended, so it has to be collected
        // here. A process that dies of the signal itself would report CrashExit instead of
        // NormalExit.
        output += process.readAllStandardOutput();
        return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0 &&
               output.contains("watchdog stopped");
    }
    // A forced kill gives the tool no chance to run its aboutToQuit handler, so the running mark
    // stays in the defaults file.
    void kill() {
        process.kill();
        process.waitForFinished();
    }

    QProcess process;
    QByteArray output;
    bool ready = false;
};

// Opens the file anew on each call, so the count is the one the tool's process wrote.
qint64 crashes(const QString& file) {
    return UserSettings::usageCount(QStringLiteral("crash")).value(Defaults(file));
}

} // namespace

TEST(UsageRuns, aKilledRunIsACrashAndTheSessionsSignalsAreNot) {
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("defaults.json"));

    // The runs share one file, so a mark left by one signal would be counted as a crash by the
    // next run. The mark itself is checked after the loop to cover SIGHUP, which has no run after
    // it.
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        ToolRun run(file);
        ASSERT_TRUE(run.ready) << run.output.toStdString();
        // The watchdog runs in a normal run.
        EXPECT_TRUE(run.output.contains("running 1"));
        EXPECT_TRUE(run.endsCleanlyOn(signal)) << "signal " << signal << ": " << run.output.toStdString();
    }
    EXPECT_EQ(crashes(file), 0);
    EXPECT_EQ(UserSettings::usageRunning.value(Defaults(file)), false);

    {
        ToolRun run(file);
        ASSERT_TRUE(run.ready);
        run.kill();
    }
    EXPECT_EQ(UserSettings::usageRunning.value(Defaults(file)), true);
    {
        // This run finds the mark of the killed one and raises the count from 0 to 1. Its own
        // clean end then clears the mark.
        ToolRun next(file);
        ASSERT_TRUE(next.ready);
        EXPECT_TRUE(next.endsCleanlyOn(SIGTERM));
    }
    EXPECT_EQ(crashes(file), 1);
    EXPECT_EQ(UserSettings::usageRunning.value(Defaults(file)), false);
}

TEST(UsageDiagnostics, aStallOfTheMainThreadCountsOneHang) {
    ScopedDefaults defaults;
    AppInfo::install(AppInfo(QJsonObject{{"KelvaraPublicEDKey", "a-key-for-tests"}}));
    UsageDiagnostics::start();
    ASSERT_TRUE(UsageDiagnostics::isRunning());

    // Sleeping keeps the main thread from handling events, which is the stall the watchdog has to
    // notice.
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    EXPECT_TRUE(eventually([] { return UserSettings::usageCount(QStringLiteral("hang")).value() >= 1; }));
    // The wait above would also accept 2, so this line is what proves that one stall is counted
    // once.
    EXPECT_EQ(UserSettings::usageCount(QStringLiteral("hang")).value(), 1);

    UsageDiagnostics::stop();
    EXPECT_FALSE(UsageDiagnostics::isRunning());
    AppInfo::install(AppInfo());
}

TEST(UsageDiagnostics, neverStartsInATestRun) {
    // No key to check updates with: a build that neither counts nor sends.
    AppInfo::install(AppInfo());
    UsageDiagnostics::start();
    EXPECT_FALSE(UsageDiagnostics::isRunning());

    AppInfo::install(AppInfo(QJsonObject{{"KelvaraPublicEDKey", "a-key-for-tests"}}));
    {
        // The key is installed now, so the ignored settings alone must keep the watchdog from
        // starting.
        IgnoringUserSettings selfTest;
        UsageDiagnostics::start();
        EXPECT_FALSE(UsageDiagnostics::isRunning());
    }
    AppInfo::install(AppInfo());
}

TEST(UsageDiagnostics, hangReportsAreCountedByTheCountersRules) {
    ScopedDefaults defaults;
    AppInfo::install(AppInfo(QJsonObject{{"KelvaraPublicEDKey", "a-key-for-tests"}}));
    UsageDiagnostics::didReceive(2);
    UsageDiagnostics::didReceive(3);
    UsageDiagnostics::didReceive(0);
    EXPECT_EQ(UserSettings::usageCount(QStringLiteral("hang")).value(), 5);
    // The switch lives in the stored settings, so a temporary Usage is enough. It deletes the 5
    // counted so far (2 + 3 + 0), and the report of 1 that follows adds nothing.
    Usage().setEnabled(false);
    UsageDiagnostics::didReceive(1);
    EXPECT_EQ(UserSettings::usageCount(QStringLiteral("hang")).value(), 0);
    AppInfo::install(AppInfo());
}
