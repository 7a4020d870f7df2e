// Drawing the eye to the orb on virtual time: the locate runs with their sounds and ends, the bump
// of attention, and the first-run tip: where it shows, what closes it, and its own timer.

#include "FlowTesting.h"

#include "controller/OnboardingPopover.h"
#include "controller/OrbContainerView.h"

#include <QApplication>

using namespace std::chrono_literals;

namespace {

struct OnboardingTest : FlowTest {
    // Glass plays so far, each at half volume.
    std::size_t glasses() const {
        std::size_t count = 0;
        for (std::size_t k = 0; k < sounds.played.size(); ++k)
            if (sounds.played[k] == SystemSound::glass) {
                EXPECT_DOUBLE_EQ(sounds.volumes.at(k), 0.5);
                ++count;
            }
        return count;
    }
    OnboardingPopover* tip() { return qobject_cast<OnboardingPopover*>(orb.onboardingTip()); }
    // Puts the orb's centre at a point of the screen.
    void moveTo(QPointF centre) {
        const QRectF frame(panel().geometry());
        orb.moveOrb(centre - QPointF(frame.width() / 2, frame.height() / 2));
    }
    // The disc's square, 24 points in from the panel's edges, on the screen.
    QRectF disc() { return QRectF(panel().geometry()).adjusted(24, 24, -24, -24); }
};

} // namespace

// Three pulses with sound: "Glass" at 0 s, 1.4 s and 2.8 s at half volume; the glow ends at 4.4 s.
TEST_F(OnboardingTest, aLocateRun) {
    const int fronted = screens.lastPanel->frontings;
    orb.locate(3, true);
    EXPECT_GT(screens.lastPanel->frontings, fronted);
    EXPECT_TRUE(model().locating());
    EXPECT_EQ(model().locatePulses(), 3);
    EXPECT_EQ(model().locateRun(), 1);
    settle();
    EXPECT_EQ(glasses(), 1u);
    advance(1399ms);
    EXPECT_EQ(glasses(), 1u);
    advance(1ms);
    EXPECT_EQ(glasses(), 2u);
    advance(1400ms);
    EXPECT_EQ(glasses(), 3u);
    advance(1599ms);
    EXPECT_TRUE(model().locating());
    advance(1ms);
    EXPECT_FALSE(model().locating());
    advance(10s);
    EXPECT_EQ(glasses(), 3u);
}

// A second run 1 s after the first takes over: the first's remaining sounds and its end at 4.4 s
// do not happen; the second ends on its own schedule.
TEST_F(OnboardingTest, aNewerRunTakesOver) {
    orb.locate(3, true);
    settle();
    advance(1000ms);
    orb.locate(3, true);
    settle();
    EXPECT_EQ(model().locateRun(), 2);
    EXPECT_EQ(glasses(), 2u);
    advance(400ms); // 1.4 s: the first run's second pulse would sound here
    EXPECT_EQ(glasses(), 2u);
    advance(1000ms); // 2.4 s: the second run's second pulse
    EXPECT_EQ(glasses(), 3u);
    advance(2000ms); // 4.4 s: the first run's end
    EXPECT_TRUE(model().locating());
    EXPECT_EQ(glasses(), 4u);
    advance(1000ms); // 5.4 s: the second run's end
    EXPECT_FALSE(model().locating());
    EXPECT_EQ(glasses(), 4u);
}

// Edge cases of a run: no pulses (one sound, the glow ends after 0.2 s); no sound where the theme
// has none (the glow still runs); none without being asked, in a test run, or while the user's
// settings are ignored; a run stopped by a dismissal plays no more.
TEST_F(OnboardingTest, runsWithoutPulsesOrSound) {
    orb.locate(0, true);
    settle();
    EXPECT_EQ(glasses(), 1u);
    advance(199ms);
    EXPECT_TRUE(model().locating());
    advance(1ms);
    EXPECT_FALSE(model().locating());

    sounds.missing = true;
    orb.locate(3, true);
    settle();
    advance(5s);
    EXPECT_EQ(glasses(), 1u);
    sounds.missing = false;

    orb.locate(3, false);
    settle();
    advance(5s);
    orb.arguments << QStringLiteral("--qa");
    orb.locate(3, true);
    settle();
    advance(5s);
    orb.arguments.removeAll(QStringLiteral("--qa"));
    {
        IgnoringUserSettings selfTest;
        orb.locate(3, true);
        settle();
        advance(5s);
    }
    EXPECT_EQ(glasses(), 1u);

    orb.locate(3, true);
    settle();
    orb.dismissOnboarding();
    EXPECT_FALSE(model().locating());
    advance(5s);
    EXPECT_EQ(glasses(), 2u);
}

// Attention brings the panel forward and bumps the disc for 0.18 s; a second call 0.1 s later
// keeps the bump until 0.18 s after itself.
TEST_F(OnboardingTest, attention) {
    const int fronted = screens.lastPanel->frontings;
    orb.attention();
    EXPECT_GT(screens.lastPanel->frontings, fronted);
    EXPECT_EQ(screens.lastPanel->activations, 0);
    EXPECT_TRUE(model().bump());
    advance(179ms);
    EXPECT_TRUE(model().bump());
    advance(1ms);
    EXPECT_FALSE(model().bump());

    orb.attention();
    advance(100ms);
    orb.attention();
    advance(80ms);
    EXPECT_TRUE(model().bump());
    advance(100ms);
    EXPECT_FALSE(model().bump());
}

// The tip shows below the orb without taking the keyboard, with three pulses; it closes after
// 12 s, and a click on the orb closes it sooner and stops the glow.
TEST_F(OnboardingTest, theTip) {
    LangScope english(Lang::en);
    orb.showOnboarding(std::nullopt, true);
    ASSERT_TRUE(tip());
    EXPECT_TRUE(tip()->isVisible());
    EXPECT_EQ(tip()->tip().title, QStringLiteral("Drag images, PDFs or folders here"));
    EXPECT_TRUE(tip()->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(tip()->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_FALSE(tip()->placement().above);
    EXPECT_EQ(tip()->geometry().top(), qRound(disc().bottom()));
    EXPECT_NEAR(tip()->geometry().left() + tip()->placement().arrowX, disc().center().x(), 1);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_TRUE(model().locating());
    EXPECT_EQ(model().locatePulses(), 3);
    settle();
    EXPECT_EQ(glasses(), 1u);

    advance(11999ms);
    EXPECT_TRUE(tip());
    advance(1ms);
    EXPECT_FALSE(orb.onboardingTip());

    orb.showOnboarding(OnboardingTip(QStringLiteral("Title"), QStringLiteral("Detail")), false);
    ASSERT_TRUE(tip());
    EXPECT_EQ(tip()->tip().title, QStringLiteral("Title"));
    const QPointer<QWidget> shown = orb.onboardingTip();
    clickAt({0, 0});
    EXPECT_FALSE(orb.onboardingTip());
    EXPECT_FALSE(model().locating());
    EXPECT_TRUE(eventually([&] { return shown.isNull(); }));
}

// A newer tip replaces an open one at once, and the older one's timer never closes it.
TEST_F(OnboardingTest, aNewerTipOutlivesTheOldTimer) {
    orb.showOnboarding(std::nullopt, false);
    const QPointer<QWidget> first = orb.onboardingTip();
    advance(5s);
    orb.showOnboarding(std::nullopt, false);
    const QPointer<QWidget> second = orb.onboardingTip();
    EXPECT_NE(first, second);
    EXPECT_TRUE(eventually([&] { return first.isNull(); }));
    advance(7s);
    EXPECT_EQ(orb.onboardingTip(), second);
    advance(5s);
    EXPECT_EQ(orb.onboardingTip(), nullptr);
}

// Near the screen's bottom edge the tip flips above the orb; at the top edge it stays below; at
// the sides it stays on the screen with its arrow still at the disc.
TEST_F(OnboardingTest, theTipAtTheScreensEdges) {
    struct Case {
        const char* where;
        QPointF centre;
        bool above;
    };
    const Case cases[] = {
        {"top edge", {960, 32 + 56}, false},
        {"bottom edge", {960, 1080 - 56}, true},
        {"left edge", {40, 540}, false},
        {"right edge", {1900, 540}, false},
    };
    const QRectF visible(0, 32, 1920, 1048);
    for (const Case& c : cases) {
        moveTo(c.centre);
        orb.showOnboarding(std::nullopt, false);
        ASSERT_TRUE(tip()) << c.where;
        const QRectF frame(tip()->geometry());
        EXPECT_EQ(tip()->placement().above, c.above) << c.where;
        EXPECT_TRUE(visible.contains(frame)) << c.where;
        EXPECT_FALSE(frame.intersects(disc())) << c.where;
        EXPECT_NEAR(frame.left() + tip()->placement().arrowX,
                    std::clamp(disc().center().x(), frame.left() + 19, frame.right() - 19), 1)
            << c.where;
        orb.dismissOnboarding();
    }
}

// Without a panel there is no tip and no pulses.
TEST(OnboardingWithoutPanel, nothingShows) {
    ScopedDefaults defaults;
    FakeWindowSystem screens;
    VirtualScheduler clock;
    FakeSounds sounds;
    OrbController orb;
    orb.showOnboarding(std::nullopt, true);
    EXPECT_EQ(orb.onboardingTip(), nullptr);
    EXPECT_EQ(orb.model().locateRun(), 0);
    EXPECT_TRUE(sounds.played.empty());
}
