#include "OrderGap.h"

#include "orb/Theme.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace OrderGap {

QRectF bar(const QRectF& gap) {
    constexpr double width = 3;
    // From 30 above the cell's bottom (below which the name stands) to 6 below its top.
    const double height = std::max(gap.height() - 36, 0.0);
    return {gap.center().x() - width / 2, gap.bottom() - 30 - height, width, height};
}

void paint(QPainter& painter, const QRectF& gap) {
    QPainterPath shape;
    shape.addRoundedRect(bar(gap), 1.5, 1.5);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(shape, Sky::appleBottom);
    painter.restore();
}

} // namespace OrderGap
