#pragma once
// A short arc circling the disc at 90° a second while the orb is busy or open. Its angle comes
// from the clock alone, so any two scan rings turn in step and a rebuilt one keeps its phase; when
// it does not spin it is invisible and needs no frames at all.

#include <QColor>
#include <QRectF>

class QPainter;

struct ScanRing {
    bool spinning = false;
    QColor color;

    // Degrees (clockwise) at referenceTime, seconds since 1 January 2001: 0 when not spinning.
    static double angle(bool spinning, double referenceTime);
    // The opacity it shows at once its change has settled.
    double opacity() const { return spinning ? 1 : 0; }

    // Draws the arc in the circle filling frame, at the painter's opacity.
    void paint(QPainter& painter, const QRectF& frame, double referenceTime) const;
};
