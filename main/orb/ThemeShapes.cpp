/*
 * Builds both outlines from constants in a shared unit that is scaled and centred to the rectangle
 * asked for.
 */
#include "ThemeShapes.h"

#include <algorithm>

namespace {

// Maps points given in units of s from the rectangle's centre, y down.
struct Unit {
    QPointF centre;
    double s;
    // The shorter side decides: a rectangle of 110 by 220 gives s = 100, centred along the longer
    // side.
    explicit Unit(const QRectF& rect)
        : centre(rect.center())
        , s(std::min(rect.width(), rect.height()) / 1.1) {}
    QPointF operator()(double dx, double dy) const { return centre + QPointF(dx * s, dy * s); }
};

} // namespace

QPainterPath AppleShape::path(const QRectF& rect) const {
    const Unit p(rect);
    QPainterPath path;
    path.moveTo(p(0, -0.30));
    path.cubicTo(p(0.12, -0.42), p(0.42, -0.40), p(0.46, -0.12));
    path.cubicTo(p(0.50, 0.12), p(0.40, 0.38), p(0.22, 0.44));
    path.cubicTo(p(0.12, 0.48), p(0.06, 0.42), p(0, 0.42));
    // From here the first three curves return in reverse with x negated, so a change to one half
    // needs its mirror in the other.
    path.cubicTo(p(-0.06, 0.42), p(-0.12, 0.48), p(-0.22, 0.44));
    path.cubicTo(p(-0.40, 0.38), p(-0.50, 0.12), p(-0.46, -0.12));
    path.cubicTo(p(-0.42, -0.40), p(-0.12, -0.42), p(0, -0.30));
    path.closeSubpath();
    return path;
}

QPainterPath DropArrow::path(const QRectF& rect) const {
    const Unit p(rect);
    QPainterPath path;
    path.moveTo(p(-0.15, -0.4625));
    path.cubicTo(p(-0.05, -0.5825), p(0.02, -0.4825), p(0, 0.1575));
    // A second subpath, so the head's two arms meet at the shaft's end without a line joining them
    // to it.
    path.moveTo(p(-0.063, 0.0945));
    path.lineTo(p(0, 0.1575));
    path.lineTo(p(0.063, 0.0945));
    return path;
}
