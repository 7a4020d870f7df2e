// Presses in other programs where the X input extension does not tell of them (here Qt's
// offscreen platform): the program losing activation stands for such a press, for as long as
// the token is held.

#include "platform/window/WindowSystem.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <qpa/qwindowsysteminterface.h>

namespace {

void becomes(Qt::ApplicationState state) {
    QWindowSystemInterface::handleApplicationStateChanged(state);
    QWindowSystemInterface::flushWindowSystemEvents();
    QCoreApplication::processEvents();
}

} // namespace

TEST(OutsideClickWatch, losingActivationStandsForAPressElsewhere) {
    int presses = 0;
    becomes(Qt::ApplicationActive);
    std::shared_ptr<void> token = WindowSystem::current().watchOutsideClicks([&] { ++presses; });
    becomes(Qt::ApplicationInactive);
    EXPECT_EQ(presses, 1);
    becomes(Qt::ApplicationActive);
    EXPECT_EQ(presses, 1);

    // Dropping the token from inside its own call is allowed; nothing is heard after it.
    token = WindowSystem::current().watchOutsideClicks([&] {
        ++presses;
        token.reset();
    });
    becomes(Qt::ApplicationInactive);
    becomes(Qt::ApplicationActive);
    becomes(Qt::ApplicationInactive);
    EXPECT_EQ(presses, 2);
}
