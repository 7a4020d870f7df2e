/*
 * Renders the SVG artwork once and paints it over the disc, with a blurred silhouette of itself
 * beneath as the glow. Each paint takes the artwork from image() and calls halo() only when a glow
 * would show, so the blur is not made before it is needed.
 */
#include "OrbGlyph.h"

#include "OrbMetrics.h"
#include "ShadowCache.h"
#include "Theme.h"

#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>

namespace {

constexpr double pixelsPerPoint = 4;
constexpr double haloBlur = 5;
constexpr double haloOpacity = 0.55;

std::optional<QImage> load() {
    QSvgRenderer artwork(QStringLiteral(":/OrbGlyph.svg"));
    if (!artwork.isValid()) return std::nullopt;
    const int side = static_cast<int>(OrbMetrics::orb * pixelsPerPoint);
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and the artwork need not cover them all.
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        artwork.render(&p, QRectF(0, 0, side, side));
    }
    // Set only after rendering: a painter on an image with this ratio would scale by 4 and push
    // the 240-pixel drawing past the edges.
    image.setDevicePixelRatio(pixelsPerPoint);
    return image;
}

// The glyph's shape, blurred, in one colour; made again only when the colour changes.
const QImage& halo(const QImage& glyph, const QColor& color) {
    static QImage shape;
    static QImage tinted;
    static QRgb tintedColor = 0;
    // Alpha8 keeps just the coverage. The blur is made from the first glyph passed and reused for
    // later calls, which suits the single image that image() returns.
    if (shape.isNull()) shape = ShadowCache::blurred(glyph.convertToFormat(QImage::Format_Alpha8), haloBlur);
    // The null check covers the first call, when tintedColor's 0 is not yet a colour that was
    // used.
    if (tinted.isNull() || tintedColor != color.rgba()) {
        tinted = ShadowCache::tinted(shape, color);
        tintedColor = color.rgba();
    }
    return tinted;
}

} // namespace

const std::optional<QImage>& OrbGlyph::image() {
    // A failed load is remembered too, so missing artwork is not looked for again.
    static const std::optional<QImage> artwork = load();
    return artwork;
}

void OrbGlyph::paint(QPainter& painter, QPointF centre, double litShare) const {
    const auto& glyph = image();
    if (!glyph) return;
    const double d = OrbMetrics::orb;
    const QRectF frame(centre.x() - d / 2, centre.y() - d / 2, d, d);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QColor haloColor = OrbTone::appleHalo.resolve();
    // A litShare of 0.5 gives 0.275, which is then multiplied by the painter's own opacity.
    const double glow = haloOpacity * std::clamp(litShare, 0.0, 1.0);
    if (glow > 0 && haloColor.alpha() > 0) {
        painter.save();
        painter.setOpacity(painter.opacity() * glow);
        painter.drawImage(frame, halo(*glyph, haloColor));
        painter.restore();
    }
    painter.drawImage(frame, *glyph);
    painter.restore();
}
