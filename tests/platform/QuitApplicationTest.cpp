// A signal ends the program even while an alert waits for one of its buttons: such an alert
// refuses to be closed, which would keep an ordinary quit from ending anything.

#include "platform/QuitSignals.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <csignal>

TEST(QuitSignals, aSignalEndsTheProgramUnderAnOpenAlert) {
    QuitSignals::install(&QuitSignals::quitApplication);
    QMessageBox alert;
    alert.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    alert.addButton(QStringLiteral("Report…"), QMessageBox::ActionRole);
    bool alertEnded = false;
    QTimer::singleShot(0, &alert, [&] {
        QTimer::singleShot(0, [] { std::raise(SIGTERM); });
        alert.exec();
        alertEnded = true;
    });
    // Should the program stay, the test ends it and fails rather than hang.
    bool stayed = false;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        stayed = true;
        alert.done(0);
        QCoreApplication::exit(1);
    });
    guard.start(20000);
    const int status = QApplication::exec();
    QuitSignals::uninstall();
    EXPECT_FALSE(stayed);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(alertEnded);
}
