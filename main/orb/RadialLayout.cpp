#include "RadialLayout.h"

#include "OrbMetrics.h"

#include <algorithm>
#include <cmath>
#include <limits>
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

// The screen edges a fan is turned away from.
struct Near {
    bool left = false;
    bool right = false;
    bool bottom = false;
    bool top = false;

    bool any() const { return left || right || bottom || top; }
    friend bool operator==(const Near&, const Near&) = default;
};

RadialLayout layOut(int count, const Near& near) {
    RadialLayout layout{innerMost, fullRingRadius + halfThickness, {}};
    if (count < 1) return layout;
    count = std::min(count, RadialLayout::maxCount);

    double span = 2 * pi;
    double middle = pi / 2;
    if (near.any()) {
        double x = near.left && !near.right ? 1 : near.right && !near.left ? -1 : 0;
        double y = near.bottom && !near.top ? 1 : near.top && !near.bottom ? -1 : 0;
        if (x == 0 && y == 0) y = 1;
        middle = std::atan2(y, x);
        span = (near.bottom || near.top) && (near.left || near.right) ? pi / 2 : pi;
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
        const double r = RadialLayout::rowMid(k);
        const double width = span / n;
        const double first = fullCircle ? pi / 2 : middle + span / 2 - width / 2;
        for (int j = 0; j < n; ++j) {
            const double centre = first - j * width;
            RadialLayout::Segment s{
                centre - width / 2, centre + width / 2, r - halfThickness, r + halfThickness, k, gap, gap};
            if (!fullCircle) {
                if (j == 0) s.endInset = 0;
                if (j == n - 1) s.startInset = 0;
            }
            layout.segments.push_back(s);
        }
        ++k;
    }
    layout.outerRadius = RadialLayout::rowMid(k - 1) + halfThickness;
    return layout;
}

// The edges closer to the centre than the layout's threshold. A centre outside the frame gives a
// negative distance on that side, which counts as near.
Near nearEdges(QPointF center, const QRectF& visible) {
    const double t = RadialLayout::edgeThreshold;
    return {center.x() - visible.x() < t, visible.x() + visible.width() - center.x() < t,
            center.y() - visible.y() < t, visible.y() + visible.height() - center.y() < t};
}

// How far the segments reach from the centre towards direction (an angle), out to reach.
double extentTowards(const RadialLayout& layout, double direction, double reach) {
    double most = -std::numeric_limits<double>::infinity();
    for (const RadialLayout::Segment& s : layout.segments) {
        // The largest cosine of an angle of the segment against the direction.
        double turned = std::fmod(direction - s.start, 2 * pi);
        if (turned < 0) turned += 2 * pi;
        const double c = turned <= s.end - s.start
                             ? 1.0
                             : std::max(std::cos(s.start - direction), std::cos(s.end - direction));
        most = std::max(most, c > 0 ? reach * c : s.inner * c);
    }
    return most;
}

// Qt's screen coordinates (y down) turned over into the layout's (y up). Turning y over keeps
// every distance the layout measures; only top and bottom trade names.
QPointF turnedOver(QPointF point) {
    return {point.x(), -point.y()};
}

QRectF turnedOver(QRectF rect) {
    rect = rect.normalized();
    return {rect.x(), -(rect.y() + rect.height()), rect.width(), rect.height()};
}

} // namespace

double RadialLayout::windowSide() const {
    return (outerRadius + OrbMetrics::outerPadding) * 2;
}

double RadialLayout::rowMid(int k) {
    return fullRingRadius + (OrbMetrics::ringThickness + segmentGap) * k;
}

RadialLayout RadialLayout::make(int count, QPointF center, QRectF visible) {
    return layOut(count, nearEdges(center, visible.normalized()));
}

RadialLayout RadialLayout::makeInside(int count, QPointF center, QRectF visible, double beyond) {
    visible = visible.normalized();
    Near near = nearEdges(center, visible);
    RadialLayout layout = layOut(count, near);
    // Each round only adds edges, so this ends after at most four more layouts.
    for (;;) {
        const double reach = layout.outerRadius + std::max(beyond, 0.0);
        Near crossed = near;
        crossed.left |= center.x() - extentTowards(layout, pi, reach) < visible.left();
        crossed.right |= center.x() + extentTowards(layout, 0, reach) > visible.x() + visible.width();
        crossed.bottom |= center.y() - extentTowards(layout, -pi / 2, reach) < visible.y();
        crossed.top |= center.y() + extentTowards(layout, pi / 2, reach) > visible.y() + visible.height();
        if (crossed == near) return layout;
        near = crossed;
        layout = layOut(count, near);
    }
}

RadialLayout RadialLayout::makeOnScreen(int count, QPointF center, QRectF available) {
    return make(count, turnedOver(center), turnedOver(available));
}

RadialLayout RadialLayout::makeInsideOnScreen(int count, QPointF center, QRectF available, double beyond) {
    return makeInside(count, turnedOver(center), turnedOver(available), beyond);
}
