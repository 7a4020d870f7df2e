/*
 * Fills a shape with the wash colour into an image and draws that image until the shape, size or
 * pixel ratio changes. update has to run before paint, which draws nothing while there is no key;
 * the key is set only after the image is filled.
 */
#include "FrostedGlass.h"

#include "PixelImage.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

QColor FrostedGlass::wash() {
    return QColor::fromRgbF(0.96, 0.96, 0.965, 0.78);
}

bool FrostedGlass::update(const QPainterPath& path, QSizeF size, double pixelRatio) {
    // Written as a negation so that NaN falls back to 1 as well.
    if (!(pixelRatio > 0)) pixelRatio = 1;
    if (!std::isfinite(size.width()) || !std::isfinite(size.height())) size = QSizeF();
    // A width of 56.7 is kept as 56, so resizing within the same whole point reuses the image.
    Key wanted{static_cast<int>(std::clamp(size.width(), 0.0, 4096.0)),
               static_cast<int>(std::clamp(size.height(), 0.0, 4096.0)),
               static_cast<int>(std::lround(pixelRatio * 100)), path};
    if (key == wanted) return false;

    const int width = static_cast<int>(std::ceil(wanted.width * pixelRatio));
    const int height = static_cast<int>(std::ceil(wanted.height * pixelRatio));
    glass = QImage(std::max(width, 1), std::max(height, 1), QImage::Format_ARGB32_Premultiplied);
    glass.fill(Qt::transparent);
    glass.setDevicePixelRatio(pixelRatio);
    {
        QPainter p(&glass);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(wash());
        QPainterPath filled = path;
        filled.setFillRule(Qt::WindingFill);
        p.drawPath(filled);
    }
    key = std::move(wanted);
    ++builds;
    return true;
}

void FrostedGlass::paint(QPainter& painter, QPointF topLeft) const {
    if (!key) return;
    PixelImage::draw(painter, topLeft, glass);
}
