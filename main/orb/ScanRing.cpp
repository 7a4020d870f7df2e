/*
 * Strokes a round-capped arc turned by an angle taken from the time passed in, keeping nothing
 * between frames.
 */
#include "ScanRing.h"

#include "OrbDrawing.h"

#include <QPainter>

#include <cmath>

double ScanRing::angle(bool spinning, double referenceTime) {
    // At 5 seconds the product is 450, which wraps to 90.
    return spinning ? std::fmod(referenceTime * 90, 360) : 0;
}

void ScanRing::paint(QPainter& painter, const QRectF& frame, double referenceTime) const {
    painter.save();
    painter.translate(frame.center());
    painter.rotate(angle(spinning, referenceTime));
    painter.strokePath(OrbDrawing::trimmedCircle(frame.translated(-frame.center()), 0, 0.18),
                       QPen(color, 1.2, Qt::SolidLine, Qt::RoundCap));
    painter.restore();
}
