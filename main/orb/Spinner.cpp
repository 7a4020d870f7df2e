/*
 * Strokes an arc around a given centre, its rotation worked out afresh from the time at each call.
 */
#include "Spinner.h"

#include "OrbDrawing.h"

#include <QPainter>

#include <cmath>

double Spinner::angle(double referenceTime) {
    // 1.5 seconds gives 480, which wraps to 120.
    return std::fmod(referenceTime * 320, 360);
}

void Spinner::paint(QPainter& painter, QPointF centre, double referenceTime) const {
    painter.save();
    painter.translate(centre);
    painter.rotate(angle(referenceTime));
    painter.strokePath(OrbDrawing::trimmedCircle(QRectF(-side / 2, -side / 2, side, side), 0, 0.68),
                       QPen(color, 1.6, Qt::SolidLine, Qt::RoundCap));
    painter.restore();
}
