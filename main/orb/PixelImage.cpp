/*
 * Draws images, leaving smoothing out for the one call when the painter's device transform puts
 * them exactly on the pixel grid.
 */
#include "PixelImage.h"

#include <QPainter>
#include <QTransform>

#include <cmath>

namespace PixelImage {

bool isAligned(const QPainter& painter, QPointF topLeft, const QImage& image) {
    const QTransform t = painter.deviceTransform();
    const double ratio = image.devicePixelRatio();
    // Rotation, shear and projection rank above TxScale; a ratio of 2 needs a scale of exactly 2
    // on both axes.
    if (t.type() > QTransform::TxScale || t.m11() != ratio || t.m22() != ratio) return false;
    const QPointF corner = t.map(topLeft);
    return corner.x() == std::round(corner.x()) && corner.y() == std::round(corner.y());
}

void draw(QPainter& painter, QPointF topLeft, const QImage& image) {
    if (!(painter.renderHints() & QPainter::SmoothPixmapTransform) || !isAligned(painter, topLeft, image)) {
        painter.drawImage(topLeft, image);
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(topLeft, image);
    // Reached only when the hint was on at entry, so this restores the caller's state.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
}

} // namespace PixelImage
