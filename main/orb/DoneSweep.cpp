/*
 * Works out how much of the finishing ring shows at a given age and strokes that much of it. trim
 * sets the arc's length and opacity its fade; paint combines the two and hands the arc to
 * paintArc, which needs no age and expects the painter to stand at the centre already.
 */
#include "DoneSweep.h"

#include "Anim.h"
#include "OrbDrawing.h"
#include "OrbMetrics.h"
#include "ThemeColor.h"

#include <QPainter>

namespace {
constexpr double drawTime = 0.45;
constexpr double fadeDelay = 0.5;
constexpr double fadeTime = 0.35;
} // namespace

double DoneSweep::trim(double age) {
    return 0.012 + (1 - 0.012) * Anim::easeOut(drawTime).progress(age / drawTime);
}

double DoneSweep::opacity(double age) {
    return 1 - Anim::easeInOut(fadeTime).progress((age - fadeDelay) / fadeTime);
}

void DoneSweep::paint(QPainter& painter, QPointF centre, double age) const {
    const double shown = opacity(age);
    if (shown <= 0) return;
    painter.save();
    painter.translate(centre);
    // Multiplied into the painter's own opacity, so a fade the caller has set still applies.
    painter.setOpacity(painter.opacity() * shown);
    paintArc(painter, color, trim(age));
    painter.restore();
}

void DoneSweep::paintArc(QPainter& painter, const QColor& color, double share) {
    const double r = OrbMetrics::orb / 2;
    painter.save();
    // Turned back a quarter, so the arc starts at 12 o'clock.
    painter.rotate(-90);
    painter.strokePath(OrbDrawing::trimmedCircle(QRectF(-r, -r, 2 * r, 2 * r), 0, share),
                       QPen(withOpacity(color, 0.85), 1.6, Qt::SolidLine, Qt::RoundCap));
    painter.restore();
}
