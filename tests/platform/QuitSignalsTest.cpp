// The session's signals end the program through the event loop, not inside the signal handler.

#include "platform/QuitSignals.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <csignal>

TEST(QuitSignals, eachSignalArrivesOnTheEventLoop) {
    int calls = 0;
    QuitSignals::install([&calls] { ++calls; });
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        const int before = calls;
        ASSERT_EQ(std::raise(signal), 0);
        // Nothing runs inside the handler itself.
        EXPECT_EQ(calls, before);
        QElapsedTimer clock;
        clock.start();
        while (calls == before && clock.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        EXPECT_EQ(calls, before + 1) << "signal " << signal;
    }
    QuitSignals::uninstall();

    // Afterwards the previous handlers are back.
    struct sigaction now {};
    sigaction(SIGTERM, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
}
