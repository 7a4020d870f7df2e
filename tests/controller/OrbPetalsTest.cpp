// The ring of petals: what a pointer offset hits at the edges of the petals, the rings, the
// sub-choices and the disc; hover, arming and the haptic ticks; the crop dwell; opening, folding
// and collapsing on virtual time.

#include "FlowTesting.h"

#include "QtPrinters.h"
#include "engine/Slots.h"
#include "orb/Motion.h"
#include "orb/OrbMetrics.h"
#include "orb/RadialLayout.h"
#include "platform/Haptics.h"

#include <cmath>
#include <numbers>

using namespace std::chrono_literals;
using Hit = OrbController::Hit;

namespace {

constexpr double pi = std::numbers::pi;

std::vector<Slot> slotsOf(const std::vector<ImageFormat>& formats) {
    std::vector<Slot> slots(formats.size());
    for (std::size_t k = 0; k < formats.size(); ++k)
        slots[k].format = formats[k];
    return slots;
}

const std::vector<ImageFormat> sixFormats = {ImageFormat::jpeg, ImageFormat::png, ImageFormat::webp,
                                             ImageFormat::tiff, ImageFormat::gif, ImageFormat::pdf};

// The pointer offset at an angle in radians.
QSizeF polarRadians(double angle, double radius) {
    return {radius * std::cos(angle), -radius * std::sin(angle)};
}

struct PetalTest : FlowTest {
    // Lays the petals out as the ring does around a point of a 1920 × 1080 screen (y up).
    void layOut(QPointF centre) {
        const RadialLayout layout = RadialLayout::make(6, centre, QRectF(0, 0, 1920, 1080));
        model().setPetals(Petal::fromLayout(slotsOf(sixFormats), layout));
        model().setInnerRadius(layout.innerRadius);
        model().setOuterRadius(layout.outerRadius);
    }
    QSet<int> all() const { return {0, 1, 2, 3, 4, 5}; }
    // Two images are over the orb, waiting for a choice.
    void pickTwoImages() {
        useSlots(sixFormats);
        orb.present({image(QStringLiteral("a.jpg")), image(QStringLiteral("b.png"))}, std::nullopt);
        settle();
        ASSERT_EQ(phase(), OrbPhase::Kind::picking);
    }
};

} // namespace

// One ring (petal k spans 60° from 120° − 60k, inner 47, outer 101): every petal reaches from
// just beyond 34 points to just short of outer + 28, and a little past its edges.
TEST_F(PetalTest, oneRingHitsFromTheDeadCentreToTheReach) {
    layOut({960, 540});
    struct Case {
        double degrees, radius;
        std::optional<int> slot;
    };
    const Case cases[] = {
        {90, 34, std::nullopt},
        {90, 34.001, 0},
        {90, 128.999, 0},
        {90, 129, std::nullopt},
        {30, 70, 1},
        {-30, 70, 2},
        {-90, 50, 3},
        {-150, 70, 4},
        // The sixth petal runs from −240° to −180°: the pointer's 150° lies in it.
        {150, 70, 5},
        {175, 120, 5},
        {0, 0, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(orb.petalHit(polar(c.degrees, c.radius), all()), c.slot)
            << c.degrees << "° at " << c.radius;

    // A petal reaches 0.01 beyond its half width, both ways.
    const Petal& second = model().petals()[1];
    const double reach = second.halfWidth() + 0.01;
    for (const double side : {1.0, -1.0}) {
        EXPECT_EQ(orb.petalHit(polarRadians(second.midAngle() + side * (reach - 1e-9), 70), {1}), 1);
        EXPECT_EQ(orb.petalHit(polarRadians(second.midAngle() + side * (reach + 1e-9), 70), {1}),
                  std::nullopt);
    }
    // Only the petals asked about; none at all, or an offset that is not a number, finds nothing.
    EXPECT_EQ(orb.petalHit(polar(30, 70), {0, 2}), std::nullopt);
    EXPECT_EQ(orb.petalHit(polar(30, 70), {}), std::nullopt);
    EXPECT_EQ(orb.petalHit(QSizeF(std::nan(""), 40), all()), std::nullopt);
}

// Two rings of a fan by the left edge: inner ring 47–101, outer ring 105–159. The 4-point gap is
// shared: the inner ring ends at outer + 2 = 103, where the outer ring begins (inner − 2).
TEST_F(PetalTest, twoRingsShareTheGapBetweenThem) {
    layOut({50, 540});
    ASSERT_EQ(model().outerRadius(), 159);
    struct Case {
        double degrees, radius;
        std::optional<int> slot;
    };
    const Case cases[] = {
        {60, 40, 0},
        {60, 102.999, 0},
        {60, 103, 2},
        {60, 186.999, 2},
        {60, 187, std::nullopt},
        {30, 103, 3},
        {-30, 102, 1},
        {-30, 140, 4},
        {-60, 150, 5},
        {135, 80, std::nullopt},
        {180, 130, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(orb.petalHit(polar(c.degrees, c.radius), all()), c.slot)
            << c.degrees << "° at " << c.radius;
}

// With the PDF petal (slot 5, 120°–180°) armed for two files: its sub-choices lie from outer + 3
// to outer + 64 (merge counter-clockwise of its middle, split clockwise), its own body from
// inner − 2 to outer + 6, both 0.02 beyond its half width; the sub-choices win over neighbours.
TEST_F(PetalTest, theArmedPetalsSubChoices) {
    layOut({960, 540});
    model().setFileCount(2);
    model().setArmed(5);
    const Petal& pdf = model().petals()[5];
    const double middle = pdf.midAngle();
    struct Case {
        double angle, radius;
        std::optional<Hit> hit;
    };
    const Hit merge{5, ImageFormat::pdf, PageMode::combined};
    const Hit split{5, ImageFormat::pdf, PageMode::separate};
    const Hit body{5, ImageFormat::pdf, std::nullopt};
    const Case cases[] = {
        {middle, 104, merge},
        {middle + 0.2, 140, merge},
        {middle - 0.2, 140, split},
        {middle, 164.999, merge},
        {middle, 165, std::nullopt},
        {middle, 103.9, body},
        {middle, 45, body},
        {middle, 44.9, body},
        // Past the petal's edge by less than 0.02: the armed petal's merge choice, not the
        // neighbouring petal (slot 4) that a plain test would find there.
        {pdf.endAngle + 0.015, 110, merge},
        {pdf.endAngle + 0.03, 110, Hit{4, ImageFormat::gif, std::nullopt}},
    };
    for (const Case& c : cases) {
        const std::optional<Hit> hit = orb.hitTest(polarRadians(c.angle, c.radius));
        EXPECT_EQ(hit, c.hit) << c.angle << " at " << c.radius;
    }
    // Disarmed, the same places are the petal itself or beyond the reach.
    model().setArmed(std::nullopt);
    EXPECT_EQ(orb.hitTest(polarRadians(middle, 104)), body);
    EXPECT_EQ(orb.hitTest(polarRadians(middle, 140)), std::nullopt);
}

TEST_F(PetalTest, aDisabledPetalIsNeverHit) {
    layOut({960, 540});
    model().setDisabled({1});
    EXPECT_EQ(orb.hitTest(polar(30, 70)), std::nullopt);
    EXPECT_EQ(orb.hitTest(polar(-30, 70)), (Hit{2, ImageFormat::webp, std::nullopt}));
}

// Moving within one petal ticks once; moving off every petal ticks not at all; arming the PDF
// petal opens its sub-choices with the opening spring, and leaving disarms with the closing curve.
TEST_F(PetalTest, hoverArmingAndTicks) {
    pickTwoImages();
    std::vector<std::pair<OrbModel::Property, Anim>> armings;
    QObject::connect(&model(), &OrbModel::changed, [&](OrbModel::Property property, const Anim& anim) {
        if (property == OrbModel::Property::armed) armings.emplace_back(property, anim);
    });

    orb.pointerMoved(polar(20, 60));
    orb.pointerMoved(polar(40, 80));
    EXPECT_EQ(model().hoveredSlot(), 1);
    EXPECT_EQ(Haptics::alignments(), 1);
    orb.pointerMoved(polar(20, 20));
    EXPECT_EQ(model().hoveredSlot(), std::nullopt);
    EXPECT_EQ(Haptics::alignments(), 1);

    orb.pointerMoved(polar(150, 70));
    EXPECT_EQ(model().hoveredSlot(), 5);
    EXPECT_EQ(model().armed(), 5);
    orb.pointerMoved(polar(160, 130));
    EXPECT_EQ(model().hoveredMode(), PageMode::combined);
    orb.pointerMoved(polar(140, 130));
    EXPECT_EQ(model().hoveredMode(), PageMode::separate);
    EXPECT_EQ(Haptics::alignments(), 4);
    orb.pointerMoved(polar(30, 70));
    EXPECT_EQ(model().armed(), std::nullopt);
    ASSERT_EQ(armings.size(), 2u);
    EXPECT_EQ(armings[0].second, Motion::open);
    EXPECT_EQ(armings[1].second, Motion::close);

    // Outside a gesture the pointer changes nothing.
    orb.collapseToIdle();
    orb.pointerMoved(polar(90, 70));
    EXPECT_EQ(model().hoveredSlot(), std::nullopt);
}

// A disabled petal under the pointer is only shown dimmed: no hover, no tick.
TEST_F(PetalTest, aDisabledPetalUnderThePointerIsDimmed) {
    useSlots(sixFormats);
    orb.present({image(QStringLiteral("a.jpg")), image(QStringLiteral("b.jpg"))}, std::nullopt);
    ASSERT_EQ(model().disabled(), QSet<int>{0});
    orb.pointerMoved(polar(90, 70));
    EXPECT_EQ(model().dimHoverSlot(), 0);
    EXPECT_EQ(model().hoveredSlot(), std::nullopt);
    orb.pointerMoved(polar(30, 70));
    EXPECT_EQ(model().dimHoverSlot(), std::nullopt);
    EXPECT_EQ(model().hoveredSlot(), 1);
    EXPECT_EQ(Haptics::alignments(), 1);
}

// Resting 0.35 s on the disc arms cropping with a tick; leaving earlier cancels the wait, leaving
// afterwards disarms; files that are all PDFs never arm it.
TEST_F(PetalTest, theCropDwell) {
    pickTwoImages();
    orb.pointerMoved(polar(0, 10));
    advance(300ms);
    orb.pointerMoved(polar(0, 50));
    advance(100ms);
    EXPECT_FALSE(model().cropHover());

    orb.pointerMoved(polar(45, 36));
    advance(349ms);
    EXPECT_FALSE(model().cropHover());
    orb.pointerMoved(polar(200, 20));
    advance(1ms);
    EXPECT_TRUE(model().cropHover());
    const int ticks = Haptics::alignments();
    orb.pointerMoved(polar(0, 37));
    EXPECT_FALSE(model().cropHover());
    EXPECT_EQ(Haptics::alignments(), ticks + 1); // the petal under 37 points, not the disc

    // A gesture that ends during the wait never arms it.
    orb.pointerMoved(polar(0, 0));
    orb.collapseToIdle();
    advance(400ms);
    EXPECT_FALSE(model().cropHover());

    orb.present({pdf(QStringLiteral("a.pdf"), 1), pdf(QStringLiteral("b.pdf"), 2)}, std::nullopt);
    orb.pointerMoved(polar(0, 0));
    advance(1000ms);
    EXPECT_FALSE(model().cropHover());
}

// The ring opens around the point on the next turn, in a panel of (outer + 72) × 2 centred on
// it, with the label below the ring (farther when a PDF petal offers sub-choices); the panel
// grows as far as the label and its shadow need.
TEST_F(PetalTest, theRingOpensOnTheNextTurn) {
    pickTwoImages();
    EXPECT_EQ(centre(), QPointF(960, 540));
    EXPECT_GT(panel().width(), 346);
    EXPECT_EQ(model().hintOffset(), QSizeF(0, 101 + 22 + 40));
    EXPECT_TRUE(shownWhole(hintFrame()));
    EXPECT_EQ(model().petals().size(), 6u);
    EXPECT_TRUE(model().expanded());
    EXPECT_EQ(screens.lastPanel->current, PanelLevel::raised);

    orb.collapseToIdle();
    advance(300ms);
    orb.present({image(QStringLiteral("one.jpg"))}, std::nullopt);
    EXPECT_FALSE(model().expanded());
    EXPECT_EQ(model().hintOffset(), QSizeF(0, 101 + 22));
    settle();
    EXPECT_TRUE(model().expanded());
}

// The open ring is drawn once off screen after the orb first shows, so that the first drag's
// ring does not wait for what a first drawing sets up (the labels' fonts, the artwork): the
// picture is the ring the drag will open around that point, every petal drawn with its label,
// and the orb itself stays as it was.
TEST_F(PetalTest, theRingIsDrawnOffScreenBeforeTheFirstDrag) {
    useSlots(sixFormats);
    const QRect frame = panel().geometry();
    const QImage ring = OrbController::warmUpRing(QPointF(960, 540), 2);
    EXPECT_EQ(phase(), OrbPhase::Kind::idle);
    EXPECT_FALSE(model().expanded());
    EXPECT_TRUE(model().petals().empty());
    EXPECT_EQ(panel().geometry(), frame);

    const RadialLayout layout = RadialLayout::make(6, {960, 540}, QRectF(0, 0, 1920, 1080));
    ASSERT_GE(ring.width(), int(2 * layout.windowSide()));
    ASSERT_EQ(ring.width(), ring.height());
    const QPointF middle(ring.width() / 4.0, ring.height() / 4.0);
    const double radius = (layout.innerRadius + layout.outerRadius) / 2;
    for (const Petal& petal : Petal::fromLayout(slotsOf(sixFormats), layout)) {
        // Around the petal's label, in pixels at twice the points: more than one colour.
        const QSizeF at = polarRadians(petal.midAngle(), radius);
        const QPoint label = ((middle + QPointF(at.width(), at.height())) * 2).toPoint();
        QSet<QRgb> colours;
        for (int dy = -12; dy <= 12; ++dy)
            for (int dx = -24; dx <= 24; ++dx)
                colours.insert(ring.pixel(label + QPoint(dx, dy)));
        EXPECT_GT(colours.size(), 8) << "the petal at " << petal.midAngle();
        EXPECT_GT(qAlpha(ring.pixel(label)), 200);
    }
}

// Mended: the opening waits for the next turn, and by then the files may have been refused; the
// refused orb stays closed.
TEST_F(PetalTest, aRefusalBeforeTheOpeningKeepsTheRingClosed) {
    orb.present({image(QStringLiteral("one.jpg"))}, std::nullopt);
    orb.refuse(QStringLiteral("no"), std::nullopt);
    settle();
    EXPECT_FALSE(model().expanded());
    EXPECT_TRUE(model().phase().isRefused());
}

// Near the screen's corner the ring opens as a fan held 60 points inside, with the label above
// it (the bottom is near) and 80 points inside the left edge.
TEST_F(PetalTest, nearACornerTheLabelMovesAboveAndInside) {
    useSlots(sixFormats);
    orb.present({image(QStringLiteral("a.jpg"))}, QPointF(10, 1075));
    settle();
    EXPECT_EQ(centre(), QPointF(60, 1020));
    const RadialLayout fan = RadialLayout::makeOnScreen(6, {60, 1020}, QRectF(0, 32, 1920, 1048));
    EXPECT_EQ(model().outerRadius(), fan.outerRadius);
    EXPECT_EQ(model().hintOffset(), QSizeF(20, -(fan.outerRadius + 22)));
}

// Collapsing: idle and folded at once, the panel shrinks around its centre 0.3 s later, then the
// orb goes home reset. A new gesture within the 0.3 s keeps the large panel.
TEST_F(PetalTest, collapsingAndANewGestureWithinIt) {
    pickTwoImages();
    orb.moveOrb(QPointF(500, 300));
    const QRect open = panel().geometry();
    orb.collapseToIdle();
    EXPECT_EQ(phase(), OrbPhase::Kind::idle);
    EXPECT_FALSE(model().expanded());
    advance(299ms);
    EXPECT_EQ(panel().geometry(), open);
    EXPECT_EQ(model().fileCount(), 2);
    advance(1ms);
    EXPECT_EQ(panel().geometry(), OrbController::collapsedFrame({960, 540}));
    EXPECT_EQ(model().fileCount(), 0);
    EXPECT_TRUE(orb.files.empty());
    EXPECT_EQ(screens.lastPanel->current, PanelLevel::floating);

    pickTwoImages();
    orb.collapseToIdle();
    advance(200ms);
    EXPECT_TRUE(dragOver({image(QStringLiteral("c.jpg"))}));
    advance(300ms);
    EXPECT_EQ(panel().geometry(), QRect(787, 367, 346, 346));
    EXPECT_EQ(phase(), OrbPhase::Kind::dragging);
}

// Resetting clears every state of the gesture, the shared format included (mended: it stayed).
TEST_F(PetalTest, resettingClearsTheGesture) {
    orb.present(
        {image(QStringLiteral("a.jpg")), pdf(QStringLiteral("b.pdf"), 3), corrupt(QStringLiteral("c.png"))},
        std::nullopt);
    orb.present({image(QStringLiteral("d.jpg"))}, std::nullopt);
    ASSERT_EQ(model().sourceFormat(), ImageFormat::jpeg);
    orb.resetToIdle();
    EXPECT_EQ(model().sourceFormat(), std::nullopt);
    EXPECT_EQ(model().fileCount(), 0);
    EXPECT_EQ(model().excluded(), 0);
    EXPECT_EQ(model().disabled(), QSet<int>{});
    EXPECT_EQ(model().thumbnail(), std::nullopt);
    EXPECT_TRUE(orb.files.empty() && orb.dragged.empty());
}

// Wherever the ring opens, at the home corner, in every corner and along every edge, its petals,
// the sub-choices of the PDF petal and the hint label lie on the screen's visible area, the label
// whole in the panel with its shadow.
TEST_F(PetalTest, theRingAndItsLabelStayOnTheScreen) {
    useSlots(sixFormats);
    const QRectF visible(0, 32, 1920, 1048);
    const QPointF places[] = {{1920 - 110, 32 + 130},
                              {0, 0},
                              {1920, 0},
                              {0, 1080},
                              {1920, 1080},
                              {960, 0},
                              {960, 1080},
                              {0, 540},
                              {1920, 540},
                              {960, 540},
                              {200, 150},
                              {1800, 900},
                              {130, 1000}};
    for (const QPointF place : places) {
        SCOPED_TRACE(::testing::PrintToString(place));
        orb.present({image(QStringLiteral("a.jpg")), image(QStringLiteral("b.png"))}, place);
        settle();
        ASSERT_TRUE(model().expanded());
        const QPointF c = centre();
        const double subOuter = model().outerRadius() + OrbMetrics::subGap + OrbMetrics::subThickness;
        for (const Petal& petal : model().petals())
            for (int i = 0; i <= 32; ++i) {
                const double a = petal.startAngle + (petal.endAngle - petal.startAngle) * i / 32;
                const double r = petal.format() == ImageFormat::pdf ? subOuter : petal.outer;
                const QPointF point = c + QPointF(r * std::cos(a), -r * std::sin(a));
                EXPECT_TRUE(visible.adjusted(-1e-6, -1e-6, 1e-6, 1e-6).contains(point))
                    << "slot " << petal.slot << " at " << ::testing::PrintToString(point);
            }
        EXPECT_TRUE(shownWhole(hintFrame()));
        // And while a petal is hovered, when the label says more.
        const Petal& pdf = model().petals().back();
        orb.pointerMoved(polarRadians(pdf.midAngle(), (pdf.inner + pdf.outer) / 2));
        ASSERT_EQ(model().hoveredSlot(), pdf.slot);
        EXPECT_TRUE(shownWhole(hintFrame()));
        orb.collapseToIdle();
        advance(300ms);
    }
}
