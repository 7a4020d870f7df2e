#include "orb/AnnularSector.h"
#include "orb/OrbAngle.h"
#include "orb/RadialLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace {

constexpr double pi = std::numbers::pi;

double degrees(double d) {
    return d * pi / 180;
}

std::vector<QPointF> pointsOf(const QPainterPath& path) {
    std::vector<QPointF> points;
    for (int i = 0; i < path.elementCount(); ++i)
        points.emplace_back(path.elementAt(i).x, path.elementAt(i).y);
    return points;
}

// The distance of p from the line through the centre at angle a (y down drawing).
double distanceFromRadial(QPointF p, QPointF c, double a) {
    const QPointF d = p - c;
    return std::abs(d.x() * -std::sin(a) - d.y() * std::cos(a));
}

void expectPoint(QPointF actual, QPointF expected) {
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9);
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9);
}

} // namespace

TEST(AnnularSector, outlineOfASixtyDegreePetal) {
    const QRectF frame(0, 0, 346, 346);
    const QPointF c(173, 173);
    const AnnularSector sector{degrees(60), degrees(120), 47, 101, 2, 2};
    ASSERT_EQ(sector.steps(), 50); // trunc(π/3 · 48)
    const std::vector<QPointF> points = pointsOf(sector.path(frame));
    // 2N + 2 points, then the line that closes the outline back to the first.
    ASSERT_EQ(points.size(), 2u * 50 + 3);
    expectPoint(points.back(), points.front());

    const double a0 = degrees(60) + std::asin(2.0 / 101), a1 = degrees(120) - std::asin(2.0 / 101);
    const double b0 = degrees(60) + std::asin(2.0 / 47), b1 = degrees(120) - std::asin(2.0 / 47);
    auto at = [c](double angle, double r) {
        return QPointF(c.x() + r * std::cos(angle), c.y() - r * std::sin(angle));
    };
    expectPoint(points[0], at(a0, 101));
    expectPoint(points[25], at((a0 + a1) / 2, 101));
    expectPoint(points[50], at(a1, 101));
    expectPoint(points[51], at(b1, 47));
    expectPoint(points[101], at(b0, 47));
    // The top petal lies above the centre in y-down drawing.
    EXPECT_LT(points[25].y(), c.y());

    // Each side edge runs parallel to its radial line, 2 points away from it.
    EXPECT_NEAR(distanceFromRadial(points[0], c, degrees(60)), 2, 1e-9);
    EXPECT_NEAR(distanceFromRadial(points[101], c, degrees(60)), 2, 1e-9);
    EXPECT_NEAR(distanceFromRadial(points[50], c, degrees(120)), 2, 1e-9);
    EXPECT_NEAR(distanceFromRadial(points[51], c, degrees(120)), 2, 1e-9);
}

TEST(AnnularSector, withoutInsetsTheSidesLieOnTheRadialLines) {
    const QRectF frame(10, 20, 200, 200);
    const AnnularSector sector{degrees(-240), degrees(-180), 47, 101};
    const std::vector<QPointF> points = pointsOf(sector.path(frame));
    const QPointF c = frame.center();
    EXPECT_NEAR(distanceFromRadial(points[0], c, degrees(-240)), 0, 1e-9);
    EXPECT_NEAR(distanceFromRadial(points[2 * sector.steps() + 1], c, degrees(-240)), 0, 1e-9);
    EXPECT_NEAR(distanceFromRadial(points[sector.steps()], c, degrees(-180)), 0, 1e-9);
}

TEST(AnnularSector, stepsFollowTheFullWidth) {
    const std::vector<std::pair<double, int>> table = {{degrees(60), 50}, {0.1875, 9},  {0.18, 8}, {0, 8},
                                                       {-1, 8},           {2 * pi, 301}};
    for (const auto& [width, steps] : table) {
        SCOPED_TRACE(width);
        const AnnularSector sector{1, 1 + width, 47, 101};
        EXPECT_EQ(sector.steps(), steps);
        if (width > 0) {
            EXPECT_EQ(sector.path(QRectF(0, 0, 100, 100)).elementCount(), 2 * steps + 3);
        }
    }
    const AnnularSector wild{0, std::numeric_limits<double>::infinity(), 47, 101};
    EXPECT_EQ(wild.steps(), 8);
}

TEST(AnnularSector, edgesOnlyIsTheOpenOuterArc) {
    const AnnularSector sector{0, degrees(90), 47, 101, 0, 0, true};
    const QPainterPath path = sector.path(QRectF(0, 0, 300, 300));
    ASSERT_EQ(path.elementCount(), sector.steps() + 1);
    const std::vector<QPointF> points = pointsOf(path);
    expectPoint(points.front(), QPointF(251, 150));
    expectPoint(points.back(), QPointF(150, 49));
}

TEST(AnnularSector, insetsWiderThanThePetalNeverCrossOver) {
    // At the inner radius these insets take more than the whole width: both ends meet in the
    // middle instead of swapping.
    const AnnularSector narrow{degrees(10), degrees(12), 10, 101, 2, 2};
    const std::vector<QPointF> points = pointsOf(narrow.path(QRectF(-200, -200, 400, 400)));
    // The outer arc shrank to its middle too; a path keeps no repeated points, so what is left is
    // the outer middle, the inner middle and the closing line.
    const QPointF outerMiddle(101 * std::cos(degrees(11)), -101 * std::sin(degrees(11)));
    const QPointF innerMiddle(10 * std::cos(degrees(11)), -10 * std::sin(degrees(11)));
    ASSERT_EQ(points.size(), 3u);
    expectPoint(points[0], outerMiddle);
    expectPoint(points[1], innerMiddle);
    expectPoint(points[2], outerMiddle);

    // A sector reaching the centre has no width to set back there.
    const AnnularSector toCentre{0, degrees(90), 0, 50, 2, 2};
    for (const QPointF& p : pointsOf(toCentre.path(QRectF(-100, -100, 200, 200)))) {
        EXPECT_TRUE(std::isfinite(p.x()));
        EXPECT_TRUE(std::isfinite(p.y()));
    }
}

TEST(OrbAngle, everyPetalOfTheFullCircleCanBeHit) {
    // The pointer straight over each petal's middle, measured y down as a widget does; each must
    // land in its own petal and in no other, also the one spanning −240° to −180°.
    const RadialLayout layout = RadialLayout::make(6, {960, 540}, QRectF(0, 0, 1920, 1080));
    for (std::size_t k = 0; k < layout.segments.size(); ++k) {
        const auto& s = layout.segments[k];
        const double m = (s.start + s.end) / 2;
        const QPointF pointer(74 * std::cos(m), -74 * std::sin(m));
        const double angle = OrbAngle::ofPointer(pointer);
        for (std::size_t j = 0; j < layout.segments.size(); ++j)
            EXPECT_EQ(OrbAngle::inSpan(angle, layout.segments[j].start, layout.segments[j].end), j == k)
                << "pointer over " << k << ", petal " << j;
    }
}

TEST(OrbAngle, normalisedIntoTheTurnOfTheSpan) {
    struct Case {
        double angle, from, expected;
    };
    const std::vector<Case> cases = {
        {degrees(170), degrees(-240), degrees(-190)},
        {degrees(-180), degrees(-240), degrees(-180)},
        {degrees(-240), degrees(-240), degrees(-240)},
        {degrees(130), degrees(-240), degrees(-230)},
        {degrees(725), 0, degrees(5)},
        {degrees(-5), 0, degrees(355)},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(OrbAngle::normalized(c.angle, c.from), c.expected, 1e-12)
            << c.angle << " from " << c.from;

    EXPECT_TRUE(OrbAngle::inSpan(degrees(179), degrees(-190), degrees(-170)));
    EXPECT_FALSE(OrbAngle::inSpan(degrees(160), degrees(-190), degrees(-170)));
    EXPECT_TRUE(OrbAngle::inSpan(degrees(-100), degrees(-90), degrees(270)));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(OrbAngle::inSpan(nan, 0, 1));
    EXPECT_FALSE(OrbAngle::inSpan(0.5, nan, 1));
}

// How far a pointer lies from a petal's middle, whichever turn the layout gave the petal: signed
// counter-clockwise, never more than half a turn either way.
TEST(OrbAngle, distanceFromAMiddleInTheMiddlesOwnTurn) {
    struct Case {
        double angle, middle, expected;
    };
    const std::vector<Case> cases = {
        {degrees(150), degrees(-210), 0},
        {degrees(170), degrees(-210), degrees(20)},
        {degrees(-170), degrees(-210), degrees(40)},
        {degrees(10), degrees(-10), degrees(20)},
        {degrees(-10), degrees(350), 0},
        {degrees(100), degrees(-90), degrees(-170)},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(OrbAngle::fromMiddle(c.angle, c.middle), c.expected, 1e-12)
            << c.angle << " from " << c.middle;
    // Straight up from the centre, measured y down as widgets measure it.
    EXPECT_NEAR(OrbAngle::ofPointer(QSizeF(0, -30)), degrees(90), 1e-12);
    EXPECT_TRUE(std::isnan(OrbAngle::fromMiddle(std::numeric_limits<double>::quiet_NaN(), 0)));
}
