#include "RadialLayout.h"

#include "OrbMetrics.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

using OrbMetrics::fanCellArc;
using OrbMetrics::fullRingRadius;
using OrbMetrics::minSegmentArc;
using OrbMetrics::segmentGap;
constexpr double pi = std::numbers::pi;
constexpr double halfThickness = OrbMetrics::ringThickness / 2;
constexpr double innerMost = fullRingRadius - halfThickness;

// How many petals fit a ring of centre radius r over span at the least arc.
int capacity(double r, double span) {
    return std::max(static_cast<int>(std::trunc(span * r / minSegmentArc)), 1);
}

// How many petals a ring of a partial fan would like to hold; halves round away from zero.
int preferred(double r, double span) {
    return std::max(static_cast<int>(std::lround(r * span / fanCellArc)), 1);
}

// Petals per ring, innermost first, on a half or quarter fan holding more than one ring's worth.
std::vector<int> fanRings(int count, double span) {
    std::vector<int> rings;
    int remaining = count;
    for (int k = 0; remaining > 0; ++k) {
        const double r = RadialLayout::rowMid(k);
        int take = std::min(preferred(r, span), remaining);
        const int left = remaining - take;
        // A few stragglers would make a sparse ring of their own: squeeze them in here if they fit.
        if (left > 0 && left < preferred(RadialLayout::rowMid(k + 1), span) / 2.0 &&
            remaining <= capacity(r, span))
            take = remaining;
        rings.push_back(take);
        remaining -= take;
    }
    return rings;
}

// Petals per ring on the full circle holding more than one ring's worth: the fewest rings that
// hold them, shared out in proportion to each ring's radius.
std::vector<int> circleRings(int count) {
    std::vector<double> radii;
    std::vector<int> capacities;
    int held = 0;
    for (int k = 0; held < count; ++k) {
        radii.push_back(RadialLayout::rowMid(k));
        capacities.push_back(capacity(radii.back(), 2 * pi));
        held += capacities.back();
    }
    double radiusSum = 0;
    for (double r : radii)
        radiusSum += r;
    std::vector<int> shares;
    int sum = 0;
    for (std::size_t k = 0; k < radii.size(); ++k) {
        shares.push_back(
            std::min(capacities[k], static_cast<int>(std::lround(count * radii[k] / radiusSum))));
        sum += shares.back();
    }
    // One petal at a time, the outermost ring first: it has the most room to give or take.
    while (sum != count) {
        bool moved = false;
        for (std::size_t k = shares.size(); k-- > 0;) {
            if (sum < count && shares[k] < capacities[k]) {
                ++shares[k];
                ++sum;
                moved = true;
                break;
            }
            if (sum > count && shares[k] >= 2) {
                --shares[k];
                --sum;
                moved = true;
                break;
            }
        }
        if (!moved) break;
    }
    return shares;
}

} // namespace

double RadialLayout::windowSide() const {
    return (outerRadius + OrbMetrics::outerPadding) * 2;
}

double RadialLayout::rowMid(int k) {
    return fullRingRadius + (OrbMetrics::ringThickness + segmentGap) * k;
}

RadialLayout RadialLayout::make(int count, QPointF center, QRectF visible) {
    RadialLayout layout{innerMost, fullRingRadius + halfThickness, {}};
    if (count < 1) return layout;
    count = std::min(count, maxCount);

    // A centre outside the frame gives a negative distance on that side, which counts as near.
    visible = visible.normalized();
    const bool nearLeft = center.x() - visible.x() < edgeThreshold;
    const bool nearRight = visible.x() + visible.width() - center.x() < edgeThreshold;
    const bool nearBottom = center.y() - visible.y() < edgeThreshold;
    const bool nearTop = visible.y() + visible.height() - center.y() < edgeThreshold;

    double span = 2 * pi;
    double middle = pi / 2;
    if (nearLeft || nearRight || nearBottom || nearTop) {
        double x = nearLeft && !nearRight ? 1 : nearRight && !nearLeft ? -1 : 0;
        double y = nearBottom && !nearTop ? 1 : nearTop && !nearBottom ? -1 : 0;
        if (x == 0 && y == 0) y = 1;
        middle = std::atan2(y, x);
        span = (nearBottom || nearTop) && (nearLeft || nearRight) ? pi / 2 : pi;
    }
    const bool fullCircle = span == 2 * pi;

    std::vector<int> rings;
    if (count <= capacity(fullRingRadius, span))
        rings = {count};
    else if (fullCircle)
        rings = circleRings(count);
    else
        rings = fanRings(count, span);

    const double gap = segmentGap / 2;
    int k = 0;
    for (int n : rings) {
        if (n <= 0) continue;
        const double r = rowMid(k);
        const double width = span / n;
        const double first = fullCircle ? pi / 2 : middle + span / 2 - width / 2;
        for (int j = 0; j < n; ++j) {
            const double centre = first - j * width;
            Segment s{
                centre - width / 2, centre + width / 2, r - halfThickness, r + halfThickness, k, gap, gap};
            if (!fullCircle) {
                if (j == 0) s.endInset = 0;
                if (j == n - 1) s.startInset = 0;
            }
            layout.segments.push_back(s);
        }
        ++k;
    }
    layout.outerRadius = rowMid(k - 1) + halfThickness;
    return layout;
}

RadialLayout RadialLayout::makeOnScreen(int count, QPointF center, QRectF available) {
    // Turning y over keeps every distance the layout measures; only top and bottom trade names.
    available = available.normalized();
    return make(
        count, QPointF(center.x(), -center.y()),
        QRectF(available.x(), -(available.y() + available.height()), available.width(), available.height()));
}
