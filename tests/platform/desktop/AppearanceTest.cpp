/*
 * Checks how the light or dark scheme and reduced motion follow the desktop portal, the palette
 * and forced values. Portal tests start a PrivateBus, fill a FakePortal and only then connect the
 * object under test: the first value is fetched with Read, later ones arrive as SettingChanged.
 * These arrive asynchronously, so a QSignalSpy waits for each expected change before the state is
 * checked.
 */
#include "PrivateBus.h"

#include "platform/desktop/Accessibility.h"
#include "platform/desktop/Appearance.h"
#include "platform/desktop/PortalSettings.h"

#include <gtest/gtest.h>

#include <QDBusConnectionInterface>
#include <QGuiApplication>
#include <QPalette>
#include <QSignalSpy>

namespace {

const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString colorScheme = QStringLiteral("color-scheme");

// No bus at all: the palette alone decides.
QDBusConnection noBus() {
    // This constructor only looks up a connection already opened under the name; none was, so the
    // result is disconnected.
    return QDBusConnection(QStringLiteral("kelvara-no-bus"));
}

// Waits until the bus has handled everything this connection sent before.
void roundTrip(QDBusConnection bus) {
    // The answer is ignored. The call blocks, and the daemon handles one connection's messages in
    // order, so a reply means the earlier ones were routed.
    bus.interface()->isServiceRegistered(QStringLiteral("org.example.none"));
}

} // namespace

TEST(Appearance, portalValues) {
    EXPECT_EQ(Appearance::fromPortalValue(QVariant::fromValue(1u)), ColorScheme::dark);
    EXPECT_EQ(Appearance::fromPortalValue(QVariant::fromValue(2u)), ColorScheme::light);
    // The type counts as well as the number: a signed 1 is refused although an unsigned 1 means
    // dark.
    for (const QVariant& other : {QVariant::fromValue(0u), QVariant::fromValue(7u), QVariant(1),
                                  QVariant("1"), QVariant(true), QVariant()})
        EXPECT_EQ(Appearance::fromPortalValue(other), std::nullopt) << other.typeName();
}

TEST(Appearance, followsThePaletteWithoutAPortal) {
    const QPalette original = QGuiApplication::palette();
    Appearance appearance(noBus());
    // Needs a light palette at the start, otherwise the switch to dark below would change nothing.
    EXPECT_EQ(appearance.scheme(), ColorScheme::light);
    QSignalSpy changed(&appearance, &Appearance::changed);

    QPalette dark = original;
    dark.setColor(QPalette::Window, QColor(40, 40, 44));
    QGuiApplication::setPalette(dark);
    EXPECT_EQ(appearance.scheme(), ColorScheme::dark);
    EXPECT_EQ(changed.count(), 1);

    appearance.force(ColorScheme::light);
    EXPECT_FALSE(appearance.isDark());
    EXPECT_EQ(changed.count(), 2);
    appearance.force(std::nullopt);
    EXPECT_TRUE(appearance.isDark());

    // The palette belongs to the whole application, so later tests need it put back.
    QGuiApplication::setPalette(original);
    EXPECT_EQ(appearance.scheme(), ColorScheme::light);
    // The four changes are the dark palette, the forced light, the return to dark when the force
    // is lifted, and the restored palette.
    EXPECT_EQ(changed.count(), 4);
}

TEST(Appearance, followsThePortalAndOnlyThePortal) {
    PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    FakePortal portal(bus.connect("portal"));
    // Set before the client connects, so that its first Read finds it.
    portal.values[appearanceGroup + "/" + colorScheme] = QVariant::fromValue(1u);

    Appearance appearance(bus.connect("client"));
    QSignalSpy changed(&appearance, &Appearance::changed);
    ASSERT_TRUE(changed.wait(5000));
    EXPECT_EQ(appearance.scheme(), ColorScheme::dark);

    portal.announce(appearanceGroup, colorScheme, QVariant::fromValue(2u));
    ASSERT_TRUE(changed.wait(5000));
    EXPECT_EQ(appearance.scheme(), ColorScheme::light);

    // Another peer sends the portal's signal: it must not be taken for the desktop's. The real
    // portal speaks after it, so its signal arrives second if the impostor's arrives at all.
    QDBusConnection impostor = bus.connect("impostor");
    // A separate listener is needed because the scheme staying light would not show whether the
    // impostor's signal was dropped or merely late.
    PortalSettings settings(bus.connect("listener"));
    QSignalSpy heard(&settings, &PortalSettings::valueChanged);
    FakePortal::announceFrom(impostor, appearanceGroup, colorScheme, QVariant::fromValue(1u));
    // Makes sure the impostor's signal has passed through the daemon before the portal sends its
    // own.
    roundTrip(impostor);
    portal.announce(appearanceGroup, QStringLiteral("contrast"), QVariant::fromValue(1u));
    ASSERT_TRUE(heard.wait(5000));
    ASSERT_EQ(heard.count(), 1);
    EXPECT_EQ(heard.at(0).at(1).toString(), "contrast");
    EXPECT_EQ(appearance.scheme(), ColorScheme::light);

    // "No preference" goes back to the palette.
    portal.announce(appearanceGroup, colorScheme, QVariant::fromValue(1u));
    // Going dark first makes the return to the light palette a real change; from light to light
    // there would be no signal to wait for.
    ASSERT_TRUE(changed.wait(5000));
    portal.announce(appearanceGroup, colorScheme, QVariant::fromValue(0u));
    ASSERT_TRUE(changed.wait(5000));
    EXPECT_EQ(appearance.scheme(), ColorScheme::light);
}

TEST(Accessibility, reduceMotionFromGnomeOrKde) {
    PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    FakePortal portal(bus.connect("portal"));
    portal.values["org.gnome.desktop.interface/enable-animations"] = false;

    Accessibility accessibility(bus.connect("client"));
    // The portal's answer has not been processed yet, and until then motion counts as not reduced.
    EXPECT_FALSE(accessibility.reduceMotion());
    QSignalSpy changed(&accessibility, &Accessibility::reduceMotionChanged);
    ASSERT_TRUE(changed.wait(5000));
    EXPECT_TRUE(accessibility.reduceMotion());

    portal.announce("org.gnome.desktop.interface", "enable-animations", true);
    ASSERT_TRUE(changed.wait(5000));
    EXPECT_FALSE(accessibility.reduceMotion());

    // GNOME's setting still allows animations here, so KDE's zero factor is enough by itself. The
    // factor is accepted as text and, below, as a number.
    portal.announce("org.kde.kdeglobals.KDE", "AnimationDurationFactor", QString("0"));
    ASSERT_TRUE(changed.wait(5000));
    EXPECT_TRUE(accessibility.reduceMotion());
    portal.announce("org.kde.kdeglobals.KDE", "AnimationDurationFactor", 0.5);
    ASSERT_TRUE(changed.wait(5000));
    EXPECT_FALSE(accessibility.reduceMotion());

    accessibility.forceReduceMotion(true);
    EXPECT_TRUE(accessibility.reduceMotion());
    // One change from the first read, three from announcements and one from forcing.
    EXPECT_EQ(changed.count(), 5);
    accessibility.forceReduceMotion(std::nullopt);
    EXPECT_FALSE(accessibility.reduceMotion());
}

TEST(Accessibility, motionIsNotReducedWithoutADesktopThatSaysSo) {
    Accessibility accessibility(noBus());
    EXPECT_FALSE(accessibility.reduceMotion());
}
