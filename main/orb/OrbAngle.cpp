/*
 * Converts pointer offsets to angles in radians, counter-clockwise from the right, and compares
 * angles across the wrap at a full turn.
 */
#include "OrbAngle.h"

#include <cmath>
#include <numbers>

namespace {
constexpr double turn = 2 * std::numbers::pi;
}

double OrbAngle::ofPointer(QPointF offset) {
    return std::atan2(-offset.y(), offset.x());
}

double OrbAngle::ofPointer(QSizeF offset) {
    return ofPointer(QPointF(offset.width(), offset.height()));
}

double OrbAngle::normalized(double angle, double from) {
    double within = std::fmod(angle - from, turn);
    if (within < 0) within += turn;
    // fmod of a tiny negative can round up to a whole turn.
    if (within >= turn) within = 0;
    return from + within;
}

double OrbAngle::fromMiddle(double angle, double middle) {
    return std::remainder(angle - middle, turn);
}

bool OrbAngle::inSpan(double angle, double start, double end) {
    if (!std::isfinite(angle) || !std::isfinite(start) || !std::isfinite(end)) return false;
    if (end - start >= turn) return true;
    // Measured from the middle, a span crossing the wrap needs no special case. Both ends count as
    // inside, and a span whose end precedes its start contains nothing.
    return std::abs(fromMiddle(angle, (start + end) / 2)) <= (end - start) / 2;
}
