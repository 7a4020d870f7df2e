#include "HudBackdrop.h"

#include "OrbMetrics.h"
#include "Theme.h"

#include <QPainter>
#include <QRadialGradient>

void HudBackdrop::paint(QPainter& painter) const {
    const QColor glow = OrbTone::glow.resolve();
    const double rim = OrbMetrics::orb / 2;
    const double reach = outer + 30;
    if (glow.alpha() == 0 || !(reach > rim)) return;
    // Three evenly spaced stops from the disc's rim to 30 points past the ring; inside the rim the
    // first stop's colour fills, hidden under the disc.
    QRadialGradient gradient(QPointF(0, 0), reach);
    const double first = rim / reach;
    gradient.setColorAt(first, withOpacity(glow, 0.1));
    gradient.setColorAt((first + 1) / 2, withOpacity(glow, 0.06));
    gradient.setColorAt(1, withOpacity(glow, 0));
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawEllipse(QPointF(0, 0), reach, reach);
    painter.restore();
}
