/*
 * Derives scale and opacity from one eased share of the age, so the ring swells and fades in step
 * and keeps no clock of its own.
 */
#include "BurstRing.h"

#include "Anim.h"
#include "OrbMetrics.h"

#include <QPainter>

namespace {

double progress(double age) {
    return Anim::easeOut(BurstRing::duration).progress(age / BurstRing::duration);
}

} // namespace

double BurstRing::scale(double age) {
    return 1 + 0.4 * progress(age);
}

double BurstRing::opacity(double age) {
    return 0.8 * (1 - progress(age));
}

void BurstRing::paint(QPainter& painter, QPointF centre, double age) const {
    const double shown = opacity(age);
    // From 0.9 s on the share is 1 and the opacity 0.
    if (shown <= 0) return;
    const double r = OrbMetrics::orb / 2;
    painter.save();
    painter.translate(centre);
    painter.scale(scale(age), scale(age));
    painter.setOpacity(painter.opacity() * shown);
    // The pen scales with the painter, so the line widens from 1 to 1.4.
    painter.setPen(QPen(color, 1, Qt::SolidLine, Qt::FlatCap));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QPointF(0, 0), r, r);
    painter.restore();
}
