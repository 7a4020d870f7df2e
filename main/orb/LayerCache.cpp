#include "LayerCache.h"

#include <QPainter>

#include <cmath>

namespace {

// The painter maps its coordinates onto the device at the device's own scale, by a whole number
// of device pixels, and paints opaque over what is there: a kept image copies the layer exactly.
bool copies(const QPainter& painter, const QRectF& area, double ratio) {
    const QTransform t = painter.deviceTransform();
    if (t.type() > QTransform::TxScale || t.m11() != ratio || t.m22() != ratio) return false;
    if (painter.opacity() != 1 || painter.compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    const QPointF corner = t.map(area.topLeft());
    return corner.x() == std::round(corner.x()) && corner.y() == std::round(corner.y());
}

} // namespace

void LayerCache::paint(QPainter& painter, const QRectF& area, const std::function<void(QPainter&)>& draw) {
    const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1;
    if (area.isEmpty() || !copies(painter, area, ratio)) {
        kept = false;
        painter.save();
        draw(painter);
        painter.restore();
        return;
    }
    const QSize pixels(static_cast<int>(std::ceil(area.width() * ratio)),
                       static_cast<int>(std::ceil(area.height() * ratio)));
    if (!kept || keptArea != area || image.size() != pixels || image.devicePixelRatio() != ratio) {
        if (image.size() != pixels) image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        {
            QPainter layer(&image);
            layer.translate(-area.topLeft());
            draw(layer);
        }
        keptArea = area;
        kept = true;
        ++made;
    }
    // One image pixel to each device pixel: unsmoothed, Qt copies it without its thread pool.
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(area.topLeft(), image);
    painter.restore();
}
