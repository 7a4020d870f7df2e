// Refusals and notices: where the label goes on the screen, the panel's size, the fix-request
// action and its time-out, clicks and hovering on the label, and the notices' sizes, durations
// and the moments they are not shown.

#include "FlowTesting.h"

#include "QtPrinters.h"

using namespace std::chrono_literals;
using Kind = OrbPhase::Kind;

namespace {

struct LabelTest : FlowTest {
    ImprovementRequest request() const {
        ImprovementRequest r;
        r.subject = QStringLiteral("Can't convert MP4");
        r.count = 1;
        return r;
    }
    // The collapsed orb with its centre at the point.
    void placeOrb(QPointF point) { orb.resize(OrbController::collapsedFrame(point)); }
    // A click on the refusal label's frame, a little inside its right edge.
    QSizeF onTheLabel() const {
        const QRectF label = orb.model().requestRect();
        return {label.right() + 3, label.center().y()};
    }
};

} // namespace

// Below the orb (58 points), or above it when less than 70 points remain below its centre; held
// 80 points inside the sides of the visible area; the panel a 300-point square around the centre.
TEST_F(LabelTest, whereTheRefusalGoes) {
    struct Case {
        QPointF centre;
        QSizeF hint;
    };
    // The visible area ends at the screen's bottom, 1080.
    const Case cases[] = {
        {{960, 540}, {0, 58}}, {{960, 1010}, {0, 58}},   {{960, 1011}, {0, -58}},  {{20, 400}, {60, 58}},
        {{80, 400}, {0, 58}},  {{1900, 400}, {-60, 58}}, {{1850, 400}, {-10, 58}},
    };
    for (const Case& c : cases) {
        placeOrb(c.centre);
        orb.refuse(QStringLiteral("That file can't be used"), std::nullopt);
        EXPECT_EQ(model().hintOffset(), c.hint) << c.centre.x() << ", " << c.centre.y();
        EXPECT_EQ(panel().geometry(), OrbController::squareFrame(c.centre, 300));
        EXPECT_EQ(model().phase(), OrbPhase::refused(QStringLiteral("That file can't be used")));
    }
    // A centre on no screen is bounded by the main screen's visible area.
    placeOrb({3000, 540});
    orb.refuse(QStringLiteral("no"), std::nullopt);
    EXPECT_EQ(model().hintOffset(), QSizeF(1840 - 3000, 58));
}

// A refusal closes the open ring at once and stops what the gesture was doing.
TEST_F(LabelTest, aRefusalClosesTheRing) {
    orb.present({image(QStringLiteral("a.jpg"))}, std::nullopt);
    settle();
    orb.pointerMoved(polar(30, 70));
    orb.pointerMoved(polar(0, 0));
    orb.refuse(QStringLiteral("no"), request());
    EXPECT_FALSE(model().expanded());
    EXPECT_EQ(model().hoveredSlot(), std::nullopt);
    EXPECT_EQ(screens.outsideClickWatchers(), 0);
    EXPECT_EQ(model().sourceFormat(), std::nullopt);
    EXPECT_EQ(model().request(), request());
    EXPECT_FALSE(model().requestShown());
    advance(1000ms);
    EXPECT_FALSE(model().cropHover());
}

// The action shows only for a refusal with a request, once. Then 8 s, and half-second looks
// while the pointer rests on the panel; a pointer whose place is unknown counts as gone.
TEST_F(LabelTest, theRequestActionAndItsTimeOut) {
    orb.refuse(QStringLiteral("no"), std::nullopt);
    orb.showRequest();
    EXPECT_FALSE(model().requestShown());

    orb.refuse(QStringLiteral("no"), request());
    orb.showRequest();
    EXPECT_TRUE(model().requestShown());
    screens.setPointer(centre() + QPointF(100, 100));
    advance(8000ms);
    advance(1000ms);
    EXPECT_TRUE(model().phase().isRefused());
    screens.setPointer(centre() + QPointF(151, 0));
    advance(499ms);
    EXPECT_TRUE(model().phase().isRefused());
    advance(1ms);
    EXPECT_EQ(phase(), Kind::idle);
    advance(300ms);
    EXPECT_EQ(model().request(), std::nullopt);
    EXPECT_FALSE(model().requestShown());

    orb.refuse(QStringLiteral("no"), request());
    orb.showRequest();
    screens.pointerState.reset();
    advance(8000ms);
    EXPECT_EQ(phase(), Kind::idle);
}

// Any click dismisses a refusal; on the label (or within 4 points of it) with the action shown,
// the fix-request mail opens first.
TEST_F(LabelTest, clicksOnARefusal) {
    orb.refuse(QStringLiteral("That file can't be used"), request());
    ASSERT_FALSE(model().requestRect().isEmpty());
    clickAt(onTheLabel());
    EXPECT_TRUE(workspace.opened.empty());
    EXPECT_EQ(phase(), Kind::idle);

    orb.refuse(QStringLiteral("That file can't be used"), request());
    orb.showRequest();
    clickAt({140, 140});
    EXPECT_TRUE(workspace.opened.empty());
    EXPECT_EQ(phase(), Kind::idle);

    orb.refuse(QStringLiteral("That file can't be used"), request());
    orb.showRequest();
    clickAt(onTheLabel());
    ASSERT_EQ(workspace.opened.size(), 1u);
    EXPECT_EQ(workspace.opened[0], *orb.mailLink);
    EXPECT_EQ(orb.mailed, std::vector<ImprovementRequest>{request()});
    EXPECT_EQ(phase(), Kind::idle);

    // A label that does not show has no frame and takes no click (mended: an empty frame grown
    // by 4 points took clicks on the disc).
    orb.refuse(QStringLiteral("no"), request());
    orb.showRequest();
    model().setRequestRect(QRectF());
    clickAt({0, 0});
    EXPECT_EQ(workspace.opened.size(), 1u);
}

TEST_F(LabelTest, hoveringTheAction) {
    orb.refuse(QStringLiteral("That file can't be used"), request());
    orb.refusalHover(onTheLabel());
    EXPECT_FALSE(model().requestHover());
    orb.showRequest();
    orb.refusalHover(onTheLabel());
    EXPECT_TRUE(model().requestHover());
    orb.refusalHover({0, -100});
    EXPECT_FALSE(model().requestHover());
}

// Up to 18 characters: a 300-point panel, 80 points inside the screen, hidden after 2.6 s; from
// 19 on: 440 points, 170 inside, 4.2 s. The panel grows where the label needs more room. 0.4 s
// after hiding, the panel is collapsed again.
TEST_F(LabelTest, noticeSizesAndDurations) {
    struct Case {
        QString text;
        double side, margin;
        std::chrono::milliseconds shown;
    };
    const Case cases[] = {
        {QStringLiteral("Email address copy"), 300, 80, 2600ms},
        {QStringLiteral("Email address copied"), 440, 170, 4200ms},
        {QString(18, QChar(0xAC00)), 300, 80, 2600ms},
        {QString(19, QChar(0xAC00)), 440, 170, 4200ms},
        // Characters as a reader counts them: 18 flags of two code points each.
        {QString::fromUtf8("🇰🇷").repeated(18), 300, 80, 2600ms},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        placeOrb({10, 300});
        orb.showNotice(c.text);
        EXPECT_EQ(model().notice(), c.text);
        EXPECT_EQ(centre(), QPointF(10, 300));
        EXPECT_GE(panel().width(), c.side);
        const QSize shown = panel().geometry().size();
        EXPECT_EQ(model().hintOffset(), QSizeF(c.margin - 10, 58));
        EXPECT_TRUE(shownWhole(model().noticeRect()));
        advance(c.shown - 1ms);
        EXPECT_EQ(model().notice(), c.text);
        advance(1ms);
        EXPECT_EQ(model().notice(), std::nullopt);
        advance(399ms);
        EXPECT_EQ(panel().geometry().size(), shown);
        advance(1ms);
        EXPECT_EQ(panel().geometry(), OrbController::collapsedFrame({10, 300}));
    }
}

// Notices never interrupt a gesture, a refusal or a job; a newer one replaces text and timer.
TEST_F(LabelTest, whenNoticesAreNotShown) {
    orb.present({image(QStringLiteral("a.jpg"))}, std::nullopt);
    orb.showNotice(QStringLiteral("Saved"));
    EXPECT_EQ(model().notice(), std::nullopt);
    orb.refuse(QStringLiteral("no"), std::nullopt);
    orb.showNotice(QStringLiteral("Saved"));
    EXPECT_EQ(model().notice(), std::nullopt);
    model().setPhase(OrbPhase::working(ImageFormat::png));
    orb.showNotice(QStringLiteral("Saved"));
    EXPECT_EQ(model().notice(), std::nullopt);
    model().setPhase(OrbPhase::idle());
    orb.collapseToIdle();
    advance(300ms);

    orb.showNotice(QStringLiteral("First"));
    advance(2000ms);
    orb.showNotice(QStringLiteral("Second"));
    advance(2000ms);
    EXPECT_EQ(model().notice(), QStringLiteral("Second"));
    advance(600ms);
    EXPECT_EQ(model().notice(), std::nullopt);

    // A gesture begun in the 0.4 s after the hide keeps its panel.
    advance(200ms);
    orb.present({image(QStringLiteral("b.jpg"))}, std::nullopt);
    advance(200ms);
    EXPECT_EQ(panel().geometry().size(), QSize(346, 346));
}

// Mended: a gesture, a refusal or a job clears a notice at once, and it does not come back when
// the orb is idle again before the notice's time would have ended.
TEST_F(LabelTest, aNewGestureClearsTheNotice) {
    orb.showNotice(QStringLiteral("Saved next to the original"));
    orb.present({image(QStringLiteral("a.jpg"))}, std::nullopt);
    EXPECT_EQ(model().notice(), std::nullopt);
    orb.collapseToIdle();
    advance(5000ms);
    EXPECT_EQ(model().notice(), std::nullopt);
    EXPECT_EQ(panel().geometry().size(), QSize(112, 112));

    orb.showNotice(QStringLiteral("Saved"));
    orb.refuse(QStringLiteral("no"), std::nullopt);
    EXPECT_EQ(model().notice(), std::nullopt);
}

// A refusal at any edge of the screen keeps its label, with the fix-request action, whole on the
// screen and in the panel.
TEST_F(LabelTest, aRefusalLabelStaysWholeAtEveryEdge) {
    const QString message = QStringLiteral("These files can't be used here, not one of them");
    for (const QPointF place : {QPointF(1890, 540), QPointF(30, 540), QPointF(960, 1050), QPointF(960, 62),
                                QPointF(1890, 1050), QPointF(30, 62), QPointF(960, 540)}) {
        SCOPED_TRACE(::testing::PrintToString(place));
        placeOrb(place);
        orb.refuse(message, request());
        orb.showRequest();
        settle();
        ASSERT_TRUE(model().requestShown());
        EXPECT_EQ(centre(), place);
        EXPECT_TRUE(shownWhole(model().requestRect()));
        orb.collapseToIdle();
        advance(300ms);
    }
}
