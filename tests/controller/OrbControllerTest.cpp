// The controller's own part: where the orb stands, showing the panel with the first-run and
// after-update introductions, pinning and window levels, moving the orb and keeping it on screen.

#include "RecordingController.h"

#include "TestSupport.h"
#include "controller/OrbPanel.h"
#include "doubles/FakeWindowSystem.h"
#include "doubles/VirtualScheduler.h"
#include "platform/AppInfo.h"
#include "platform/UserSettings.h"

#include <gtest/gtest.h>

#include <QJsonObject>

#include <cmath>
#include <limits>

using namespace std::chrono_literals;

namespace {

// The main screen with a 32-point panel along its top, and a second screen to its right.
const QRectF mainFrame(0, 0, 1920, 1080);
const QRectF mainVisible(0, 32, 1920, 1048);
const QRectF secondFrame(1920, 0, 1280, 1024);

struct ControllerTest : ::testing::Test {
    ControllerTest() {
        screens.screenList = {{mainFrame, mainVisible}, {secondFrame, secondFrame}};
        screens.mainIndex = 0;
        install({});
        orb.arguments = {QStringLiteral("kelvara")};
    }
    ~ControllerTest() override { AppInfo::install(AppInfo()); }

    static void install(QJsonObject entries) { AppInfo::install(AppInfo(entries)); }
    FakePanelWindow& panelSide() { return static_cast<FakePanelWindow&>(orb.qaPanel()->windowSide()); }
    void store(const QString& key, const QVariant& value) { defaults->set(key, value); }

    ScopedDefaults defaults;
    FakeWindowSystem screens;
    VirtualScheduler clock;
    RecordingController orb;
};

} // namespace

// The saved centre while it lies on a screen's visible area, moved so that the whole disc lies
// on that screen, else the saved fraction of the main screen's visible area held 60 points
// inside, else near its top-right corner; whatever is stored, the orb stands on a screen.
TEST_F(ControllerTest, homeCenterRules) {
    struct Case {
        std::optional<QString> center;
        std::optional<QString> fraction;
        QPointF home;
    };
    const QPointF corner(1920 - 110, 32 + 130);
    const Case cases[] = {
        {std::nullopt, std::nullopt, corner},
        {QStringLiteral("{100, 100}"), std::nullopt, QPointF(100, 100)},
        {QStringLiteral("{2500.5, 900}"), std::nullopt, QPointF(2500.5, 900)},
        // On the main screen's top panel, not its visible area.
        {QStringLiteral("{100, 10}"), std::nullopt, corner},
        // A display that is gone.
        {QStringLiteral("{5000, 500}"), std::nullopt, corner},
        // The right and top edges of a visible area are outside it, the left and bottom inside.
        // There the disc would be three-quarters off its screen: it is held 30 points inside.
        {QStringLiteral("{1920, 500}"), std::nullopt, QPointF(1950, 500)},
        {QStringLiteral("{0, 1080}"), std::nullopt, QPointF(30, 1050)},
        // Half on each screen: whole on the one that holds its centre.
        {QStringLiteral("{1910, 500}"), std::nullopt, QPointF(1890, 500)},
        {QStringLiteral("{1919, 40}"), std::nullopt, QPointF(1890, 62)},
        {QStringLiteral("{3200, 500}"), std::nullopt, corner},
        {QStringLiteral("{500, 32}"), std::nullopt, corner},
        {QStringLiteral("{nan, 100}"), std::nullopt, corner},
        {QStringLiteral("{inf, 100}"), std::nullopt, corner},
        {QStringLiteral("{1e999, 100}"), std::nullopt, corner},
        {QStringLiteral("garbage"), std::nullopt, corner},
        {QStringLiteral("{100, 100, 100}"), std::nullopt, corner},
        {QStringLiteral("{100 100}"), std::nullopt, corner},
        {QString(), std::nullopt, corner},
        {QStringLiteral("{ 100 ,100 }"), std::nullopt, QPointF(100, 100)},
        {std::nullopt, QStringLiteral("{0, 0}"), QPointF(60, 1080 - 60)},
        {std::nullopt, QStringLiteral("{1, 1}"), QPointF(1920 - 60, 32 + 60)},
        {std::nullopt, QStringLiteral("{0.5, 0.5}"), QPointF(960, 32 + 524)},
        {std::nullopt, QStringLiteral("{1e300, -1e300}"), QPointF(1920 - 60, 1080 - 60)},
        {std::nullopt, QStringLiteral("{nan, 0.5}"), corner},
        {QStringLiteral("{5000, 5000}"), QStringLiteral("{0, 0}"), QPointF(60, 1020)},
        {QStringLiteral("{100, 100}"), QStringLiteral("{0, 0}"), QPointF(100, 100)},
    };
    for (const Case& c : cases) {
        defaults->remove(UserSettings::orbCenter.key());
        defaults->remove(UserSettings::orbHomeFraction.key());
        if (c.center) store(UserSettings::orbCenter.key(), *c.center);
        if (c.fraction) store(UserSettings::orbHomeFraction.key(), *c.fraction);
        EXPECT_EQ(orb.homeCenter(), c.home)
            << qPrintable(c.center.value_or("-")) << " " << qPrintable(c.fraction.value_or("-"));
    }
    // A centre stored as something other than text is no centre.
    defaults->remove(UserSettings::orbHomeFraction.key());
    store(UserSettings::orbCenter.key(), 12);
    EXPECT_EQ(orb.homeCenter(), corner);
}

TEST_F(ControllerTest, withoutAnyScreenTheHomeIsOnTheStandardFrame) {
    screens.screenList.clear();
    screens.mainIndex.reset();
    EXPECT_EQ(orb.homeCenter(), QPointF(1440 - 110, 130));
    store(UserSettings::orbHomeFraction.key(), QStringLiteral("{0, 0}"));
    EXPECT_EQ(orb.homeCenter(), QPointF(60, 900 - 60));
}

TEST_F(ControllerTest, pointsAreStoredAsTextAndReadStrictly) {
    for (const QPointF point : {QPointF(0, 0), QPointF(1810, 162), QPointF(-1280.5, 3.25), QPointF(1e6, -7)})
        EXPECT_EQ(OrbController::pointFromText(OrbController::pointText(point)), point);
    EXPECT_EQ(OrbController::pointText(QPointF(1810, 162)), QStringLiteral("{1810, 162}"));
    for (const char* bad : {"", "{}", "{1}", "{1,}", "{,1}", "{a, 1}", "(1, 2)", "{1, 2}x", "{nan, nan}",
                            "{-inf, 0}", "{0x10, 1}", "{1, 2, 3}"})
        EXPECT_EQ(OrbController::pointFromText(QString::fromLatin1(bad)), std::nullopt) << bad;
}

TEST_F(ControllerTest, buildNumbers) {
    const std::pair<std::optional<QString>, qint64> cases[] = {
        {QStringLiteral("27"), 27},
        {QStringLiteral("+42"), 42},
        {QStringLiteral("-3"), -3},
        {QStringLiteral("42abc"), 0},
        {QStringLiteral("abc"), 0},
        {QStringLiteral("1.5"), 0},
        {QStringLiteral(""), 0},
        {std::nullopt, 0},
        {QStringLiteral("99999999999999999999"), 0},
        {QStringLiteral(" 7"), 0},
    };
    for (const auto& [entry, number] : cases)
        EXPECT_EQ(OrbController::buildNumber(entry), number) << qPrintable(entry.value_or("-"));
}

// Nothing exists before show(); then the collapsed panel stands around the home, floating, in
// front, not taking the keyboard.
TEST_F(ControllerTest, showMakesTheCollapsedPanelAtHome) {
    EXPECT_EQ(orb.qaPanel(), nullptr);
    store(UserSettings::orbCenter.key(), QStringLiteral("{500.5, 400}"));
    store(UserSettings::orbOnboarded.key(), true);
    orb.show();
    ASSERT_NE(orb.qaPanel(), nullptr);
    EXPECT_EQ(orb.qaPanel()->geometry(), QRect(445, 344, 112, 112));
    EXPECT_TRUE(orb.qaPanel()->isVisible());
    EXPECT_EQ(panelSide().levels, std::vector<PanelLevel>{PanelLevel::floating});
    EXPECT_EQ(panelSide().frontings, 1);
    EXPECT_FALSE(panelSide().focus);
    EXPECT_FALSE(orb.qaPanel()->isActiveWindow());

    OrbPanel* first = orb.qaPanel();
    orb.show();
    EXPECT_EQ(orb.qaPanel(), first);
    EXPECT_EQ(panelSide().frontings, 1);
}

TEST_F(ControllerTest, collapsedFramesRoundHalvesAwayFromZero) {
    EXPECT_EQ(OrbController::collapsedFrame(QPointF(1810, 162)), QRect(1754, 106, 112, 112));
    EXPECT_EQ(OrbController::collapsedFrame(QPointF(100.5, 100.5)), QRect(45, 45, 112, 112));
    EXPECT_EQ(OrbController::collapsedFrame(QPointF(-100.5, 0)), QRect(-157, -56, 112, 112));
}

// The build number is kept when there is one; the first launch marks itself, and only a first
// launch with the pointer on another screen than the main one moves the home there.
TEST_F(ControllerTest, firstLaunchFollowsThePointersScreen) {
    struct Case {
        std::optional<QPointF> pointer;
        bool fractionStored;
        std::optional<QString> center;
    };
    const Case cases[] = {
        {QPointF(2500, 500), false, QStringLiteral("{3090, 130}")},
        {QPointF(500, 500), false, std::nullopt},
        {std::nullopt, false, std::nullopt},
        {QPointF(2500, 500), true, std::nullopt},
    };
    for (const Case& c : cases) {
        ScopedDefaults fresh;
        screens.pointerState.reset();
        if (c.pointer) screens.setPointer(*c.pointer);
        if (c.fractionStored) fresh->set(UserSettings::orbHomeFraction.key(), QStringLiteral("{0.5, 0.5}"));
        RecordingController controller;
        controller.show();
        EXPECT_EQ(fresh->boolean(UserSettings::orbOnboarded.key()), true);
        EXPECT_EQ(fresh->string(UserSettings::orbCenter.key()), c.center);
        EXPECT_EQ(controller.qaPanel()->geometry(), OrbController::collapsedFrame(controller.homeCenter()));
    }
}

TEST_F(ControllerTest, theBuildNumberIsKeptOnlyWhenThereIsOne) {
    const std::pair<const char*, std::optional<qint64>> cases[] = {
        {"27", 27}, {"+42", 42}, {"0", std::nullopt}, {"-3", std::nullopt}, {"abc", std::nullopt}};
    for (const auto& [build, kept] : cases) {
        ScopedDefaults fresh;
        install({{"CFBundleVersion", build}});
        RecordingController controller;
        controller.show();
        EXPECT_EQ(fresh->integer(UserSettings::orbLastBuild.key()), kept) << build;
    }
}

// The first launch shows the introduction 0.6 s after the orb; without it the tip follows with
// sound, after it the locate pulses. A test run shows the silent tip instead.
TEST_F(ControllerTest, firstLaunchIntroduction) {
    orb.show();
    clock.advance(599ms);
    EXPECT_TRUE(orb.intros.empty());
    clock.advance(1ms);
    ASSERT_EQ(orb.intros.size(), 1u);
    EXPECT_EQ(orb.intros[0]->shownFor, std::nullopt);
    EXPECT_EQ(orb.intro, orb.intros[0]);
    orb.calls.clear();
    orb.intros[0]->done(false);
    EXPECT_EQ(orb.intro, nullptr);
    EXPECT_EQ(orb.calls, std::vector<std::string>{"showOnboarding - sound"});

    ScopedDefaults fresh;
    RecordingController second;
    second.show();
    clock.advance(600ms);
    ASSERT_EQ(second.intros.size(), 1u);
    second.intros[0]->done(true);
    EXPECT_EQ(second.calls.back(), "locate 3 sound");
}

TEST_F(ControllerTest, aTestRunShowsTheSilentTipInsteadOfTheIntroduction) {
    orb.arguments << QStringLiteral("--qa");
    orb.show();
    clock.advance(600ms);
    EXPECT_TRUE(orb.intros.empty());
    EXPECT_EQ(orb.calls.back(), "showOnboarding - silent");
}

TEST_F(ControllerTest, aTipAlreadyShownTakesThePlaceOfTheIntroduction) {
    orb.show();
    orb.onboarding.showTip(std::nullopt, false);
    ASSERT_TRUE(orb.onboarding.isTipOpen());
    clock.advance(600ms);
    EXPECT_TRUE(orb.intros.empty());
    EXPECT_EQ(orb.calls, std::vector<std::string>{"show"});
}

// After an update (the kept build is lower) the introduction names the new version, then the orb
// pulses, whatever the introduction reports; never in a test run, never without a build number.
TEST_F(ControllerTest, afterAnUpdate) {
    struct Case {
        const char* build;
        qint64 previous;
        bool testRun;
        bool shown;
    };
    const Case cases[] = {
        {"27", 26, false, true}, {"27", 27, false, false}, {"27", 30, false, false},
        {"27", 26, true, false}, {"x", -5, false, false},  {"0", -5, false, false},
    };
    for (const Case& c : cases) {
        ScopedDefaults fresh;
        fresh->set(UserSettings::orbOnboarded.key(), true);
        fresh->set(UserSettings::orbLastBuild.key(), c.previous);
        install({{"CFBundleVersion", c.build}, {"CFBundleShortVersionString", "2.3"}});
        RecordingController controller;
        if (c.testRun) controller.arguments << QStringLiteral("--qa");
        controller.show();
        clock.advance(600ms);
        ASSERT_EQ(controller.intros.size(), c.shown ? 1u : 0u) << c.build << " " << c.previous;
        EXPECT_EQ(controller.calls, std::vector<std::string>{"show"});
        if (!c.shown) continue;
        EXPECT_EQ(controller.intros[0]->shownFor, QStringLiteral("2.3"));
        controller.intros[0]->done(false);
        EXPECT_EQ(controller.calls.back(), "locate 3 sound");
        EXPECT_EQ(controller.intro, nullptr);
    }
}

TEST_F(ControllerTest, pinningStoresTheSettingAndSetsTheLevelAtOnce) {
    orb.show();
    EXPECT_FALSE(orb.pinnedToDesktop());
    orb.applyLevel(true);
    EXPECT_EQ(panelSide().current, PanelLevel::raised);
    orb.setPinnedToDesktop(true);
    EXPECT_EQ(defaults->boolean(UserSettings::orbPinnedToDesktop.key()), true);
    EXPECT_EQ(panelSide().current, PanelLevel::desktop);
    orb.applyLevel(true);
    orb.applyLevel();
    EXPECT_EQ(panelSide().current, PanelLevel::desktop);
    orb.setPinnedToDesktop(false);
    EXPECT_EQ(defaults->boolean(UserSettings::orbPinnedToDesktop.key()), false);
    EXPECT_EQ(panelSide().current, PanelLevel::floating);

    // A stored pin holds from the first showing; anything but a Bool is no pin.
    ScopedDefaults fresh;
    fresh->set(UserSettings::orbPinnedToDesktop.key(), true);
    RecordingController pinned;
    pinned.show();
    EXPECT_EQ(static_cast<FakePanelWindow&>(pinned.qaPanel()->windowSide()).current, PanelLevel::desktop);
    fresh->set(UserSettings::orbPinnedToDesktop.key(), 1);
    EXPECT_FALSE(pinned.pinnedToDesktop());
}

TEST_F(ControllerTest, theKeyboardIsTakenOnlyWhileFilesWaitForAChoice) {
    orb.show();
    orb.model().setPhase(OrbPhase::dragging());
    EXPECT_FALSE(panelSide().focus);
    orb.model().setPhase(OrbPhase::picking());
    EXPECT_TRUE(panelSide().focus);
    orb.model().setPhase(OrbPhase::idle());
    EXPECT_FALSE(panelSide().focus);
}

// Where the user leaves the orb is its new home; a centre left off every visible area is brought
// back 30 points inside the nearest one, so the saved home always holds.
TEST_F(ControllerTest, movingTheOrbSavesWhereItWasLeft) {
    struct Case {
        QPointF origin;
        QPointF centre;
    };
    const Case cases[] = {
        {QPointF(944, 444), QPointF(1000, 500)},
        {QPointF(2444.4, 444.6), QPointF(2500, 501)},
        // Its centre on the main screen's top panel.
        {QPointF(444, -46), QPointF(500, 62)},
        // Beyond the right edge of the second screen and below it.
        {QPointF(4944, 4944), QPointF(3170, 994)},
        // Between the screens' lower edges, under the second screen.
        {QPointF(1944, 1000), QPointF(2000, 994)},
        // Three-quarters off the main screen's corner, its centre still on it.
        {QPointF(-51, 1019), QPointF(30, 1050)},
        // Across the line between the screens: whole on the one its centre is on.
        {QPointF(1850, 444), QPointF(1890, 500)},
        {QPointF(1870, 444), QPointF(1950, 500)},
    };
    orb.show();
    for (const Case& c : cases) {
        orb.moveOrb(c.origin);
        orb.didFinishMovingOrb();
        EXPECT_EQ(QRectF(orb.qaPanel()->geometry()).center(), c.centre)
            << c.origin.x() << "," << c.origin.y();
        EXPECT_EQ(defaults->string(UserSettings::orbCenter.key()), OrbController::pointText(c.centre));
        EXPECT_EQ(orb.homeCenter(), c.centre);
    }
}

// A screen removed with the orb on it: the orb at rest goes home onto a screen that is there; the
// saved centre stays for when the screen comes back. A gesture keeps its place meanwhile.
TEST_F(ControllerTest, aRemovedScreenTakesTheOrbHome) {
    store(UserSettings::orbCenter.key(), QStringLiteral("{2500, 500}"));
    orb.show();
    EXPECT_EQ(QRectF(orb.qaPanel()->geometry()).center(), QPointF(2500, 500));
    screens.screenList.pop_back();
    orb.screensChanged();
    EXPECT_EQ(orb.qaPanel()->geometry(), OrbController::collapsedFrame({1920 - 110, 32 + 130}));
    EXPECT_EQ(defaults->string(UserSettings::orbCenter.key()), QStringLiteral("{2500, 500}"));

    screens.screenList.push_back({secondFrame, secondFrame});
    orb.model().setPhase(OrbPhase::picking());
    orb.screensChanged();
    EXPECT_EQ(orb.qaPanel()->geometry(), OrbController::collapsedFrame({1920 - 110, 32 + 130}));
    orb.model().setPhase(OrbPhase::idle());
    orb.screensChanged();
    EXPECT_EQ(QRectF(orb.qaPanel()->geometry()).center(), QPointF(2500, 500));
}

TEST_F(ControllerTest, theDiscTakesClicksWithin36Points) {
    EXPECT_TRUE(orb.isInsideOrb(QSizeF(0, 0)));
    EXPECT_TRUE(orb.isInsideOrb(QSizeF(36, 0)));
    EXPECT_TRUE(orb.isInsideOrb(QSizeF(-20, 29)));
    EXPECT_FALSE(orb.isInsideOrb(QSizeF(36.01, 0)));
    EXPECT_FALSE(orb.isInsideOrb(QSizeF(26, 26)));
    EXPECT_FALSE(orb.isInsideOrb(QSizeF(std::numeric_limits<double>::quiet_NaN(), 0)));
}

TEST_F(ControllerTest, theDiscLightsOnlyWhenIdle) {
    orb.setOrbHover(true);
    EXPECT_TRUE(orb.model().orbHover());
    orb.setOrbHover(false);
    EXPECT_FALSE(orb.model().orbHover());
    for (const OrbPhase& busy : {OrbPhase::working(ImageFormat::png), OrbPhase::done(ImageFormat::png, 1)}) {
        orb.model().setPhase(busy);
        orb.setOrbHover(true);
        EXPECT_FALSE(orb.model().orbHover()) << int(busy.kind());
    }
}

TEST_F(ControllerTest, versionAndFeedbackAddressComeFromTheInformationFile) {
    EXPECT_EQ(OrbController::version(), QStringLiteral("–"));
    EXPECT_EQ(OrbController::feedbackAddress(), QString());
    install({{"CFBundleShortVersionString", "2.3"}, {"KelvaraFeedbackAddress", "team@example.com"}});
    EXPECT_EQ(OrbController::version(), QStringLiteral("2.3"));
    EXPECT_EQ(OrbController::feedbackAddress(), QStringLiteral("team@example.com"));
}
