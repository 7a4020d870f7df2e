#include "AnnularSector.h"

#include <algorithm>
#include <cmath>

namespace {

// The angle by which a side edge moves along an arc of radius r so that it runs parallel to the
// radial line, inset away from it. At the centre itself (r ≤ 0) every angle is the same point.
double insetAngle(double inset, double r) {
    if (!(r > 0)) return 0;
    return std::asin(std::min(inset / r, 1.0));
}

// An arc's two ends; where the insets eat the whole arc, both ends meet in its middle instead of
// crossing over, which would tie the outline in a knot.
std::pair<double, double> arcEnds(double start, double end, double startInset, double endInset, double r) {
    double from = start + insetAngle(startInset, r);
    double to = end - insetAngle(endInset, r);
    if (to < from) from = to = (from + to) / 2;
    return {from, to};
}

} // namespace

int AnnularSector::steps() const {
    // Bounded, so that an absurd or non-finite width cannot ask for billions of points.
    const double width = (end - start) * 48;
    if (!std::isfinite(width) || width <= 8) return 8;
    return static_cast<int>(std::trunc(std::min(width, 100000.0)));
}

QPainterPath AnnularSector::path(const QRectF& rect) const {
    const QPointF c = rect.center();
    auto at = [c](double angle, double r) {
        return QPointF(c.x() + r * std::cos(angle), c.y() - r * std::sin(angle));
    };
    const int n = steps();
    const auto [a0, a1] = arcEnds(start, end, startInset, endInset, outer);

    QPainterPath path;
    path.moveTo(at(a0, outer));
    for (int i = 1; i <= n; ++i)
        path.lineTo(at(a0 + (a1 - a0) * i / n, outer));
    if (edgesOnly) return path;

    const auto [b0, b1] = arcEnds(start, end, startInset, endInset, inner);
    for (int i = n; i >= 0; --i)
        path.lineTo(at(b0 + (b1 - b0) * i / n, inner));
    path.closeSubpath();
    return path;
}
