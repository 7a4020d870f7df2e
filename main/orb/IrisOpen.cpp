/*
 * Builds a petal's fold from three transforms, each weighted by how far the petal is from open. Qt
 * applies the left factor first: shrink, then turn, then move.
 */
#include "IrisOpen.h"

#include <cmath>

QTransform IrisOpen::transform(const Petal& petal, double openness) {
    const double folded = 1 - openness;
    const double m = petal.midAngle();
    const double r = (petal.inner + petal.outer) / 2;
    const QPointF middle(r * std::cos(m), -r * std::sin(m));

    QTransform scale;
    const double k = 1 - 0.14 * folded;
    scale.translate(middle.x(), middle.y());
    scale.scale(k, k);
    scale.translate(-middle.x(), -middle.y());

    // Qt turns clockwise for positive angles; the fold turns counter-clockwise.
    QTransform turn;
    // A ring at twice the reference radius turns 4° instead of 8°. A zero radius is skipped to
    // avoid dividing by it.
    if (r > 0) turn.rotate(-folded * 8 * reference / r);

    QTransform move;
    move.translate(-14 * folded * std::cos(m), 14 * folded * std::sin(m));
    return scale * turn * move;
}
