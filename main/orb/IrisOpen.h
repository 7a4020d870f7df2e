#pragma once
// How a petal folds into its closed pose and unfolds: closed, it is shrunk to 0.86 about its own
// middle, turned counter-clockwise about the orb centre (8° on the innermost ring, less on outer
// ones) and moved 14 points towards the centre; open, it is where it belongs.
//
// The fold is taken about the petal's middle in absolute terms (from the orb centre), so a petal
// folds the same way whatever the size of the panel it is drawn in.

#include "OrbMetrics.h"
#include "Petal.h"

#include <QTransform>

struct IrisOpen {
    Petal petal;
    bool expanded = false;

    // The centre-line radius of the innermost ring: the ring that turns the full 8°.
    static constexpr double reference = OrbMetrics::fullRingRadius;

    // The transform of the petal's drawing around the orb centre at (0, 0).
    QTransform transform() const { return transform(petal, expanded ? 1 : 0); }
    // The same part of the way open: 0 closed, 1 open; values beyond (a spring's overshoot) carry
    // on past the ends.
    static QTransform transform(const Petal& petal, double openness);
};
