#include "Anim.h"

#include <QPointF>

#include <algorithm>
#include <cmath>

namespace {

thread_local Anim innermost;

// One coordinate of the cubic Bézier from 0 through p1, p2 to 1, and its derivative, at u.
double bezierAt(double p1, double p2, double u) {
    const double v = 1 - u;
    return 3 * v * v * u * p1 + 3 * v * u * u * p2 + u * u * u;
}
double bezierSlopeAt(double p1, double p2, double u) {
    const double v = 1 - u;
    return 3 * v * v * p1 + 6 * v * u * (p2 - p1) + 3 * u * u * (1 - p2);
}
double bezierBendAt(double p1, double p2, double u) {
    return -6 * (1 - u) * p1 + 6 * (1 - 2 * u) * (p2 - p1) + 6 * u * (1 - p2);
}

// The curve parameter whose x is the given time fraction: Newton's method, with bisection where
// the slope is too flat for it (x is monotonic for control points within 0…1).
double parameterFor(double x, double x1, double x2) {
    double u = x;
    for (int i = 0; i < 8; ++i) {
        const double error = bezierAt(x1, x2, u) - x;
        if (std::abs(error) < 1e-12) return u;
        const double d = bezierSlopeAt(x1, x2, u);
        if (std::abs(d) < 1e-6) break;
        u -= error / d;
    }
    double low = 0, high = 1;
    u = x;
    for (int i = 0; i < 60; ++i) {
        const double value = bezierAt(x1, x2, u);
        if (std::abs(value - x) < 1e-12) break;
        (value < x ? low : high) = u;
        u = (low + high) / 2;
    }
    return u;
}

double finiteOr(double value, double fallback) {
    return std::isfinite(value) ? value : fallback;
}

} // namespace

Anim Anim::bezier(double x1, double y1, double x2, double y2, double seconds) {
    Anim a;
    a.type = Kind::curve;
    // x must stay within 0…1 for time to run forward.
    a.x1 = std::clamp(finiteOr(x1, 0), 0.0, 1.0);
    a.y1 = finiteOr(y1, 0);
    a.x2 = std::clamp(finiteOr(x2, 1), 0.0, 1.0);
    a.y2 = finiteOr(y2, 1);
    a.seconds = std::max(finiteOr(seconds, 0), 0.0);
    return a;
}

Anim Anim::spring(double response, double dampingFraction) {
    Anim a;
    a.type = Kind::spring;
    // A spring with no period would never move, one without damping would never settle.
    a.springResponse = std::max(finiteOr(response, 0), 1e-3);
    a.damping = std::max(finiteOr(dampingFraction, 0), 0.01);
    return a;
}

Anim Anim::delayed(double seconds) const {
    Anim a = *this;
    a.wait = std::max(finiteOr(seconds, 0), 0.0);
    return a;
}

Anim Anim::repeated(int count) const {
    Anim a = *this;
    a.repeats = std::max(count, 1);
    return a;
}

double Anim::progress(double timeFraction) const {
    if (type != Kind::curve || !(timeFraction < 1)) return 1;
    if (!(timeFraction > 0)) return 0;
    return bezierAt(y1, y2, parameterFor(timeFraction, x1, x2));
}

double Anim::slope(double timeFraction) const {
    if (type != Kind::curve || !(timeFraction >= 0 && timeFraction <= 1)) return 0;
    const double u = parameterFor(timeFraction, x1, x2);
    const double dx = bezierSlopeAt(x1, x2, u);
    if (std::abs(dx) > 1e-9) return bezierSlopeAt(y1, y2, u) / dx;
    // Where x stands still (at an end whose control point lies on it), the slope is the ratio of
    // the second derivatives.
    const double bend = bezierBendAt(x1, x2, u);
    return std::abs(bend) < 1e-9 ? 0 : bezierBendAt(y1, y2, u) / bend;
}

QEasingCurve Anim::easingCurve() const {
    if (type != Kind::curve) return QEasingCurve(QEasingCurve::Linear);
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(x1, y1), QPointF(x2, y2), QPointF(1, 1));
    return curve;
}

Anim Anim::current() {
    return innermost;
}

AnimScope::AnimScope(const Anim& anim)
    : outer(innermost) {
    innermost = anim;
}

AnimScope::~AnimScope() {
    innermost = outer;
}
