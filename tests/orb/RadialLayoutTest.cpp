/*
 * Checks how slots are shared out over rings of segments around a centre and which way the fan
 * opens when screen edges are close. Angles are counter-clockwise from the right with y up, and
 * segments run from the fan's highest angle down, ring by ring from the inside. Most tests lay out
 * a count at one of a few fixed centres, giving a full circle, a half fan or a quarter fan, and
 * compare with tables or with the layout of a single petal, which spans the whole fan. Others
 * compare layouts made from Qt's screen coordinates with their y-up equals, follow segments into
 * petals, and check that ring and sub-choices stay on the screen.
 */
#include "orb/RadialLayout.h"
#include "orb/OrbMetrics.h"
#include "orb/Petal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace {

constexpr double pi = std::numbers::pi;
// For angles in radians, which pick up rounding on the way from degrees. Radii, rows and insets
// are compared exactly.
constexpr double tolerance = 1e-12;

double degrees(double d) {
    return d * pi / 180;
}

// A 1920×1080 screen whose visible frame starts at the origin (y up).
const QRectF screen(0, 0, 1920, 1080);
// The middle is far from all edges and gives the full circle. The others lie 50 from one edge, for
// a half fan, or from two, for a quarter fan.
const QPointF middle(960, 540);
const QPointF nearLeft(50, 540);
const QPointF nearBottom(960, 50);
const QPointF bottomLeft(50, 50);
const QPointF topRight(1870, 1030);

// Counts the segments of each ring, innermost first; six slots near the left edge give {2, 4}. The
// vector grows to the highest row met, so a skipped row shows up as a 0 and an empty layout as an
// empty vector.
std::vector<int> ringsOf(const RadialLayout& layout) {
    std::vector<int> rings;
    for (const auto& s : layout.segments) {
        if (s.row >= static_cast<int>(rings.size())) rings.resize(s.row + 1, 0);
        ++rings[s.row];
    }
    return rings;
}

// One segment as the tables write it, with start below end. Angles are not wrapped, so a ring that
// begins at 120° may run down to −240°.
struct Expected {
    double startDegrees, endDegrees, inner, outer;
    int row;
    double startInset, endInset;
};

void expectSegments(const RadialLayout& layout, const std::vector<Expected>& expected) {
    // The loop below indexes both lists with one k, so unequal sizes must end the helper here.
    // ASSERT leaves just this function; the calling test goes on.
    ASSERT_EQ(layout.segments.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k) {
        SCOPED_TRACE("slot " + std::to_string(k));
        const auto& s = layout.segments[k];
        const auto& e = expected[k];
        EXPECT_NEAR(s.start, degrees(e.startDegrees), tolerance);
        EXPECT_NEAR(s.end, degrees(e.endDegrees), tolerance);
        EXPECT_EQ(s.inner, e.inner);
        EXPECT_EQ(s.outer, e.outer);
        EXPECT_EQ(s.row, e.row);
        EXPECT_EQ(s.startInset, e.startInset);
        EXPECT_EQ(s.endInset, e.endInset);
    }
}

} // namespace

// Each further ring adds 58 to the outer radius: 101, 159, 217, 275, 333. A new ring opens when
// petals would get too narrow. On the full circle at radius 74, ten have about 46.5 of arc each
// and eleven would have 42.3, so eleven becomes {4, 7}. A half fan reaches the same width at five,
// and a quarter fan goes from one ring to two between two petals and three.
TEST(RadialLayout, ringCountsForEveryFan) {
    struct Row {
        int count;
        std::vector<int> full;
        double fullOuter;
        std::vector<int> half;
        double halfOuter;
        std::vector<int> quarter;
        double quarterOuter;
    };
    const std::vector<Row> table = {
        {1, {1}, 101, {1}, 101, {1}, 101},
        {2, {2}, 101, {2}, 101, {2}, 101},
        {3, {3}, 101, {3}, 101, {1, 2}, 159},
        {4, {4}, 101, {4}, 101, {1, 3}, 159},
        {5, {5}, 101, {5}, 101, {1, 2, 2}, 217},
        {6, {6}, 101, {2, 4}, 159, {1, 2, 3}, 217},
        {7, {7}, 101, {2, 5}, 159, {1, 2, 4}, 217},
        {8, {8}, 101, {2, 6}, 159, {1, 2, 3, 2}, 275},
        {9, {9}, 101, {2, 4, 3}, 217, {1, 2, 3, 3}, 275},
        {10, {10}, 101, {2, 4, 4}, 217, {1, 2, 3, 4}, 275},
        {11, {4, 7}, 159, {2, 4, 5}, 217, {1, 2, 3, 3, 2}, 333},
        {12, {4, 8}, 159, {2, 4, 6}, 217, {1, 2, 3, 3, 3}, 333},
    };
    for (const Row& row : table) {
        SCOPED_TRACE("count " + std::to_string(row.count));
        const RadialLayout full = RadialLayout::make(row.count, middle, screen);
        const RadialLayout half = RadialLayout::make(row.count, nearLeft, screen);
        const RadialLayout quarter = RadialLayout::make(row.count, bottomLeft, screen);
        EXPECT_EQ(ringsOf(full), row.full);
        EXPECT_EQ(full.outerRadius, row.fullOuter);
        EXPECT_EQ(ringsOf(half), row.half);
        EXPECT_EQ(half.outerRadius, row.halfOuter);
        EXPECT_EQ(ringsOf(quarter), row.quarter);
        EXPECT_EQ(quarter.outerRadius, row.quarterOuter);
        // Rings are added outwards only, so the space left for the orb is the same for each fan
        // and count.
        for (const RadialLayout* layout : {&full, &half, &quarter})
            EXPECT_EQ(layout->innerRadius, 47);
    }
}

TEST(RadialLayout, largerCountsOnTheFullCircle) {
    // Rounded shares that fall short or run over are corrected on the outermost ring.
    const std::vector<std::pair<int, std::vector<int>>> table = {
        {28, {10, 18}}, {29, {5, 10, 14}}, {34, {6, 11, 17}}, {35, {7, 12, 16}}};
    // Shares follow the ring radii 74, 132 and 190, which add up to 396. For 34 they are 6.35,
    // 11.33 and 16.31, rounded to 6, 11 and 16: one short, so the last ring gets 17. For 35 they
    // round to 7, 12 and 17, one too many, and the last ring drops to 16.
    for (const auto& [count, rings] : table) {
        SCOPED_TRACE("count " + std::to_string(count));
        const RadialLayout layout = RadialLayout::make(count, middle, screen);
        EXPECT_EQ(ringsOf(layout), rings);
        // Ring middles are 58 apart from 74 on, and a petal reaches 27 past its middle: two rings
        // end at 74 + 58 + 27 = 159.
        EXPECT_EQ(layout.outerRadius, 74 + 58 * (rings.size() - 1) + 27.0);
    }
}

TEST(RadialLayout, sixSlotsInTheMiddle) {
    const RadialLayout layout = RadialLayout::make(6, middle, screen);
    // The first slot is centred on the top, 60° to 120°, and the rest follow clockwise. On a
    // closed ring each edge has a neighbour, so both insets are 2.
    expectSegments(layout, {
                               {60, 120, 47, 101, 0, 2, 2},
                               {0, 60, 47, 101, 0, 2, 2},
                               {-60, 0, 47, 101, 0, 2, 2},
                               {-120, -60, 47, 101, 0, 2, 2},
                               {-180, -120, 47, 101, 0, 2, 2},
                               {-240, -180, 47, 101, 0, 2, 2},
                           });
    EXPECT_EQ(layout.outerRadius, 101);
    // The window leaves 72 on each side of the ring: 2 × 101 + 144 = 346.
    EXPECT_EQ(layout.windowSide(), 346);
}

TEST(RadialLayout, sixSlotsNearAnEdgeOpenAHalfFanAwayFromIt) {
    // From the left edge the fan runs from 90° down to −90°, and both rings begin at its upper
    // end. The inset is 2 where two petals meet and 0 at the open ends of the fan: the first
    // petal's end and the last petal's start.
    expectSegments(RadialLayout::make(6, nearLeft, screen), {
                                                                {0, 90, 47, 101, 0, 2, 0},
                                                                {-90, 0, 47, 101, 0, 0, 2},
                                                                {45, 90, 105, 159, 1, 2, 0},
                                                                {0, 45, 105, 159, 1, 2, 2},
                                                                {-45, 0, 105, 159, 1, 2, 2},
                                                                {-90, -45, 105, 159, 1, 0, 2},
                                                            });
    EXPECT_EQ(RadialLayout::make(6, nearLeft, screen).windowSide(), 462);
    // The same fan turned by 90°: the bottom edge makes it open upward, so the first slot is on
    // the left, at 90° to 180°.
    expectSegments(RadialLayout::make(6, nearBottom, screen), {
                                                                  {90, 180, 47, 101, 0, 2, 0},
                                                                  {0, 90, 47, 101, 0, 0, 2},
                                                                  {135, 180, 105, 159, 1, 2, 0},
                                                                  {90, 135, 105, 159, 1, 2, 2},
                                                                  {45, 90, 105, 159, 1, 2, 2},
                                                                  {0, 45, 105, 159, 1, 0, 2},
                                                              });
}

TEST(RadialLayout, sixSlotsInACornerOpenAQuarterFan) {
    const RadialLayout corner = RadialLayout::make(6, bottomLeft, screen);
    // The innermost ring holds a single petal with no neighbour, so both its insets are 0. The
    // outer rings divide the same quarter into two and three, 45° and 30° each.
    expectSegments(corner, {
                               {0, 90, 47, 101, 0, 0, 0},
                               {45, 90, 105, 159, 1, 2, 0},
                               {0, 45, 105, 159, 1, 0, 2},
                               {60, 90, 163, 217, 2, 2, 0},
                               {30, 60, 163, 217, 2, 2, 2},
                               {0, 30, 163, 217, 2, 0, 2},
                           });
    EXPECT_EQ(corner.outerRadius, 217);
    EXPECT_EQ(corner.windowSide(), 578);
    // In the opposite corner the fan points down and to the left, −180° to −90°, with the same
    // rings and insets turned by half a circle.
    expectSegments(RadialLayout::make(6, topRight, screen), {
                                                                {-180, -90, 47, 101, 0, 0, 0},
                                                                {-135, -90, 105, 159, 1, 2, 0},
                                                                {-180, -135, 105, 159, 1, 0, 2},
                                                                {-120, -90, 163, 217, 2, 2, 0},
                                                                {-150, -120, 163, 217, 2, 2, 2},
                                                                {-180, -150, 163, 217, 2, 0, 2},
                                                            });
}

TEST(RadialLayout, fanDirectionAtTheEdgeThresholdAndInOddFrames) {
    struct Case {
        const char* name;
        QPointF centre;
        QRectF frame;
        double middleDegrees;
        double spanDegrees;
    };
    // One petal spans the whole fan, so its edges give the fan's middle and span.
    const std::vector<Case> cases = {
        {"exactly 117 from the left is not near", {117, 540}, screen, 90, 360},
        {"116.9 from the left is near", {116.9, 540}, screen, 0, 180},
        {"near the right", {1900, 540}, screen, 180, 180},
        {"near the top", {960, 1000}, screen, -90, 180},
        {"left and right near: opens up", {100, 540}, QRectF(0, 0, 200, 1080), 90, 180},
        {"all four near: quarter centred up", {100, 100}, QRectF(0, 0, 200, 200), 90, 90},
        {"bottom and top near, left near", {50, 100}, QRectF(0, 0, 1920, 200), 0, 90},
        {"outside the frame to the left", {-30, 540}, screen, 0, 180},
        {"frame given with a negative size", {50, 540}, QRectF(1920, 1080, -1920, -1080), 0, 180},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RadialLayout layout = RadialLayout::make(1, c.centre, c.frame);
        // front() needs a segment to exist, so an empty layout must stop the test here.
        ASSERT_EQ(layout.segments.size(), 1u);
        const auto& s = layout.segments.front();
        EXPECT_NEAR((s.start + s.end) / 2, degrees(c.middleDegrees), tolerance);
        EXPECT_NEAR(s.end - s.start, degrees(c.spanDegrees), tolerance);
        // A lone petal covers the fan: insets 2 on the full circle, open ends on a partial fan.
        const double inset = c.spanDegrees == 360 ? 2 : 0;
        // On the full circle a single petal meets itself at the seam and keeps its gap of 2; on a
        // partial fan both its edges are open.
        EXPECT_EQ(s.startInset, inset);
        EXPECT_EQ(s.endInset, inset);
    }
}

TEST(RadialLayout, segmentsCoverTheirFanExactly) {
    // Together these give the full circle, a half fan from each of the four sides and a quarter
    // fan from each of the four corners.
    const std::vector<QPointF> centres = {middle,      nearLeft,    nearBottom, bottomLeft, topRight,
                                          {1900, 540}, {960, 1060}, {30, 1050}, {1900, 40}};
    for (const QPointF& centre : centres) {
        for (int count = 1; count <= 60; ++count) {
            SCOPED_TRACE("centre " + std::to_string(centre.x()) + "," + std::to_string(centre.y()) +
                         " count " + std::to_string(count));
            const RadialLayout layout = RadialLayout::make(count, centre, screen);
            ASSERT_EQ(layout.segments.size(), static_cast<std::size_t>(count));
            const auto& first = layout.segments.front();
            // A single petal covers the whole fan, so its edges give the expected bounds without
            // repeating the rule for edges in the test.
            const RadialLayout single = RadialLayout::make(1, centre, screen);
            const double fanEnd = single.segments[0].end;
            const double fanStart = single.segments[0].start;
            const double span = fanEnd - fanStart;
            const bool full = std::abs(span - 2 * pi) < tolerance;
            EXPECT_EQ(first.row, 0);

            std::size_t k = 0;
            int row = 0;
            while (k < layout.segments.size()) {
                // Finds the last segment of this ring, relying on rings being stored one after
                // another from the inside. A ring missing or out of order fails the row check
                // below, and since last is never less than k, the outer loop still moves on.
                std::size_t last = k;
                while (last + 1 < layout.segments.size() && layout.segments[last + 1].row == row)
                    ++last;
                double widths = 0;
                for (std::size_t j = k; j <= last; ++j) {
                    const auto& s = layout.segments[j];
                    EXPECT_EQ(s.row, row);
                    EXPECT_EQ(s.inner, RadialLayout::rowMid(row) - 27);
                    EXPECT_EQ(s.outer, RadialLayout::rowMid(row) + 27);
                    EXPECT_LT(s.start, s.end);
                    widths += s.end - s.start;
                    // Segments go clockwise, so one starts where the next one ends. Together with
                    // the sum of widths below this rules out both gaps and overlaps.
                    if (j > k) {
                        EXPECT_NEAR(layout.segments[j - 1].start, s.end, 1e-9);
                    }
                    // The last petal has the lowest angles and so holds the fan's open start, and
                    // the first one the open end. A lone petal in a ring is both and loses both
                    // insets.
                    const bool openStart = !full && j == last;
                    const bool openEnd = !full && j == k;
                    EXPECT_EQ(s.startInset, openStart ? 0 : 2);
                    EXPECT_EQ(s.endInset, openEnd ? 0 : 2);
                }
                // A sum of up to dozens of widths gathers rounding, hence the looser 1e-9.
                EXPECT_NEAR(widths, span, 1e-9);
                // Full rings are left out because their seam depends on the count: the first petal
                // is centred on the top, so six begin at 120° while a single one begins at 270°.
                if (!full) {
                    EXPECT_NEAR(layout.segments[k].end, fanEnd, 1e-9);
                    EXPECT_NEAR(layout.segments[last].start, fanStart, 1e-9);
                }
                k = last + 1;
                ++row;
            }
            // row has already moved past the last ring, so row − 1 is the outermost.
            EXPECT_EQ(layout.outerRadius, RadialLayout::rowMid(row - 1) + 27);
        }
    }
}

TEST(RadialLayout, countsOutsideTheUsualRange) {
    // Zero or negative counts give no segments but keep the radii and window of one ring, so a
    // caller gets usable sizes even with nothing to draw.
    for (int count : {0, -3}) {
        const RadialLayout none = RadialLayout::make(count, middle, screen);
        EXPECT_TRUE(none.segments.empty());
        EXPECT_EQ(none.innerRadius, 47);
        EXPECT_EQ(none.outerRadius, 101);
        EXPECT_EQ(none.windowSide(), 346);
    }
    // A huge count is cut to maxCount instead of making a million segments, on the full circle and
    // on a quarter fan alike.
    EXPECT_EQ(RadialLayout::make(1'000'000, middle, screen).segments.size(),
              static_cast<std::size_t>(RadialLayout::maxCount));
    EXPECT_EQ(RadialLayout::make(1'000'000, bottomLeft, screen).segments.size(),
              static_cast<std::size_t>(RadialLayout::maxCount));
}

TEST(RadialLayout, notFiniteCentreGivesTheFullCircle) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Comparisons with NaN are false, so no distance to an edge can count as near, and the result
    // equals that of a centre far from all edges.
    EXPECT_EQ(RadialLayout::make(6, {nan, nan}, screen), RadialLayout::make(6, middle, screen));
}

TEST(RadialLayout, screenCoordinatesAreTurnedOver) {
    // In Qt's screen coordinates y grows downward: a centre 50 below the top of the screen has the
    // top edge near and must open downward, not off the screen.
    const QRectF available(0, 30, 1920, 1050); // a top panel of 30
    const RadialLayout nearTop = RadialLayout::makeOnScreen(1, {960, 80}, available);
    // The sum of start and end is twice the middle, so this asks for a fan centred on −90°,
    // straight down, without dividing.
    EXPECT_NEAR(nearTop.segments[0].start + nearTop.segments[0].end, 2 * degrees(-90), tolerance);
    const RadialLayout nearBottomOnScreen = RadialLayout::makeOnScreen(6, {960, 1030}, available);
    // Here the bottom edge is 1080 and the centre 50 above it, as with nearBottom. The frames
    // differ in height, yet the layouts are equal: a layout holds angles and radii, not the
    // position it was made for.
    EXPECT_EQ(nearBottomOnScreen, RadialLayout::make(6, nearBottom, screen));
    // The top-left corner of the screen turns the fan into the lower-right quadrant.
    const RadialLayout topLeft = RadialLayout::makeOnScreen(1, {40, 70}, available);
    // The centre is 40 from the left edge and 40 below the panel, so both are near and the quarter
    // runs from straight down to the right.
    EXPECT_NEAR(topLeft.segments[0].start, degrees(-90), tolerance);
    EXPECT_NEAR(topLeft.segments[0].end, degrees(0), tolerance);
}

TEST(Petal, builtFromSlotsAndSegmentsInLayoutOrder) {
    std::vector<Slot> slots(6);
    const ImageFormat formats[] = {ImageFormat::jpeg, ImageFormat::png, ImageFormat::heic,
                                   ImageFormat::tiff, ImageFormat::gif, ImageFormat::pdf};
    for (int k = 0; k < 6; ++k)
        slots[k].format = formats[k];
    slots[1].name = "Web";
    // A half fan is used because it has two rings and unequal insets; on a full ring of six,
    // swapped insets or a lost row would go unnoticed.
    const RadialLayout layout = RadialLayout::make(6, nearLeft, screen);
    const std::vector<Petal> petals = Petal::fromLayout(slots, layout);
    ASSERT_EQ(petals.size(), 6u);
    for (int k = 0; k < 6; ++k) {
        const Petal& p = petals[k];
        const auto& s = layout.segments[k];
        EXPECT_EQ(p.slot, k);
        // Slot number, id and order all equal the index here, since petals are made in the order
        // of the slots.
        EXPECT_EQ(p.id(), k);
        EXPECT_EQ(p.order, k);
        EXPECT_EQ(p.item, slots[k]);
        EXPECT_EQ(p.format(), formats[k]);
        EXPECT_EQ(p.startAngle, s.start);
        EXPECT_EQ(p.endAngle, s.end);
        EXPECT_EQ(p.inner, s.inner);
        EXPECT_EQ(p.outer, s.outer);
        EXPECT_EQ(p.row, s.row);
        EXPECT_EQ(p.startInset, s.startInset);
        EXPECT_EQ(p.endInset, s.endInset);
        // None of these slots has a limit set, and the name given to slot 1 does not bring a badge
        // by itself.
        EXPECT_EQ(p.badge(), std::nullopt);
    }
    // Petal 3 is the second of four in the outer ring, 0° to 45°, so its middle and its half width
    // are both 22.5°.
    EXPECT_NEAR(petals[3].midAngle(), degrees(22.5), tolerance);
    EXPECT_NEAR(petals[3].halfWidth(), degrees(22.5), tolerance);

    Petal renamed = petals[1];
    EXPECT_EQ(renamed, petals[1]);
    // Equality reaches into the slot and the insets, so a renamed slot or a changed edge makes a
    // different petal even when everything else is the same.
    renamed.item.name = "Print";
    EXPECT_NE(renamed, petals[1]);
    Petal moved = petals[1];
    moved.endInset = 0;
    EXPECT_NE(moved, petals[1]);

    // The layout decides how many petals there are: with four segments the last two of the six
    // slots get none.
    EXPECT_EQ(Petal::fromLayout(slots, RadialLayout::make(4, middle, screen)).size(), 4u);
}

namespace {

// Whether every segment, drawn out to beyond past the outer radius, lies inside the frame; each
// arc is walked in small steps.
bool inside(const RadialLayout& layout, QPointF centre, const QRectF& frame, double beyond) {
    // A hair of slack, so that a point exactly on the edge is not rejected for rounding in the
    // sine and cosine.
    const QRectF room = frame.adjusted(-1e-9, -1e-9, 1e-9, 1e-9);
    for (const auto& s : layout.segments)
        for (int i = 0; i <= 64; ++i) {
            // Running i to 64 inclusive takes in both edges of the segment, where a fan along a
            // screen edge comes closest to leaving it.
            const double a = s.start + (s.end - s.start) * i / 64;
            // The outer radius is the whole layout's, not the segment's own, because sub-choices
            // lie beyond the outermost ring whichever petal they belong to.
            for (const double r : {s.inner, layout.outerRadius + beyond})
                if (!room.contains(centre + QPointF(r * std::cos(a), r * std::sin(a)))) return false;
        }
    return true;
}

} // namespace

// Where the threshold alone would leave part of the ring or its sub-choices off the screen, the
// fan turns away from that edge too; where everything fits, the layout is the threshold's own.
TEST(RadialLayout, theRingAndItsSubChoicesStayInsideTheFrame) {
    const double sub = OrbMetrics::subGap + OrbMetrics::subThickness;
    // The home corner: 110 from the right, 130 from the top. The right edge alone gives a half
    // fan reaching 199 up; with the top it is a quarter fan into the screen.
    const QPointF home(1920 - 110, 1080 - 130);
    // The top edge is 130 away, more than the threshold of 117, so just the right edge counts as
    // near and the plain layout keeps a half fan that runs off the top.
    EXPECT_FALSE(inside(RadialLayout::make(6, home, screen), home, screen, sub));
    const RadialLayout quarter = RadialLayout::makeInside(6, home, screen, sub);
    EXPECT_EQ(ringsOf(quarter), (std::vector<int>{1, 2, 3}));
    EXPECT_NEAR(quarter.segments[0].start, degrees(-180), tolerance);
    EXPECT_NEAR(quarter.segments[0].end, degrees(-90), tolerance);
    // 170 from the top the half fan fits, but not its sub-choices.
    const QPointF lower(1920 - 110, 1080 - 170);
    // The half fan reaches 159 up, within the 170 there are; with the sub-choices it needs 199. So
    // the same place keeps the plain layout when nothing lies beyond the ring and turns to the
    // quarter when something does.
    EXPECT_EQ(RadialLayout::makeInside(6, lower, screen, 0), RadialLayout::make(6, lower, screen));
    EXPECT_EQ(RadialLayout::makeInside(6, lower, screen, sub), quarter);
    for (const QPointF centre : {middle, nearLeft, nearBottom, bottomLeft, topRight})
        EXPECT_EQ(RadialLayout::makeInside(6, centre, screen, sub), RadialLayout::make(6, centre, screen));

    // Every place the disc can stand whole on the screen, for one to six slots.
    for (int count = 1; count <= 6; ++count)
        for (double x = 30; x <= 1890; x += 24)
            for (double y = 30; y <= 1050; y += 24) {
                const RadialLayout layout = RadialLayout::makeInside(count, {x, y}, screen, sub);
                // ASSERT ends the test at the first bad place, which is then printed, instead of
                // reporting thousands of neighbouring ones.
                ASSERT_TRUE(inside(layout, {x, y}, screen, sub)) << count << " at " << x << ", " << y;
            }
}

TEST(RadialLayout, insideTheFrameFromScreenCoordinates) {
    const QRectF available(0, 30, 1920, 1050);
    const QPointF home(1920 - 110, 30 + 130);
    // Turned over about the bottom edge at 1080, y = 160 becomes 920. The top is 130 away in one
    // frame and 160 in the other, and the half fan with 40 beyond it needs 199, so both turn to
    // the same quarter.
    EXPECT_EQ(RadialLayout::makeInsideOnScreen(6, home, available, 40),
              RadialLayout::makeInside(6, {home.x(), 1080 - 160}, screen, 40));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A centre that is no number lies inside no frame, so the search for a fan that fits must
    // still end with the full circle.
    EXPECT_EQ(RadialLayout::makeInside(6, {nan, nan}, screen, 40), RadialLayout::make(6, middle, screen));
}
