/*
 * Builds blurred shadows of paths and keeps them in one static cache. paint() asks shadow() for
 * the image; on a miss that rasterises the path into an 8-bit mask with a margin, runs blurred()
 * over it, colours the result with tinted() and stores it. The mask is worked out in device
 * pixels, and its position is turned back into logical units at the end. The cache has no lock.
 */
#include "ShadowCache.h"

#include "PixelImage.h"

#include <QCache>
#include <QHash>
#include <QPainter>

#include <array>
#include <cmath>
#include <vector>

namespace {

// Widths of three boxes whose succession approximates a Gaussian of sigma (in pixels).
std::array<int, 3> boxWidths(double sigma) {
    constexpr int n = 3;
    // Written as a negation so that a NaN sigma also ends here; boxes of width 1 change nothing.
    if (!(sigma > 0)) return {1, 1, 1};
    const double ideal = std::sqrt(12 * sigma * sigma / n + 1);
    int lower = static_cast<int>(std::floor(ideal));
    // Widths stay odd so that each box has a centre pixel and the blur does not shift the image.
    if (lower % 2 == 0) --lower;
    const int upper = lower + 2;
    // The number of boxes that take the lower width, the rest taking the upper. For sigma 2, ideal
    // is about 4.12, lower 3 and upper 5; mIdeal is 1.5, rounded to 2, giving 3, 3, 5.
    const double mIdeal =
        (12 * sigma * sigma - n * lower * lower - 4 * n * lower - 3 * n) / (-4.0 * lower - 4);
    const long m = std::lround(mIdeal);
    std::array<int, 3> widths{};
    for (int i = 0; i < n; ++i)
        widths[i] = i < m ? lower : upper;
    return widths;
}

double sigmaFor(double radius, double pixelRatio) {
    return std::max(radius, 0.0) / 2 * pixelRatio;
}

// Adds up the radii of the three boxes and one spare pixel: radius 4 at ratio 1 has widths 3, 3,
// 5, so 1 + 1 + 2 + 1 = 5.
int reachInPixels(double radius, double pixelRatio) {
    int reach = 0;
    for (int width : boxWidths(sigmaFor(radius, pixelRatio)))
        reach += (width - 1) / 2;
    return reach + 1;
}

// One box pass over count samples spaced step bytes apart; outside counts as 0.
void boxPass(uchar* line, int count, int step, int radius, std::vector<int>& scratch) {
    if (radius <= 0) return;
    // The samples are copied first because the results overwrite them in place while later windows
    // still need the old values.
    scratch.resize(count);
    for (int i = 0; i < count; ++i)
        scratch[i] = line[i * step];
    const int width = 2 * radius + 1;
    int sum = 0;
    for (int i = 0; i <= radius && i < count; ++i)
        sum += scratch[i];
    for (int i = 0; i < count; ++i) {
        // Divides by the full width even at the ends, where part of the window lies outside, so
        // edges fade. Adding half the width rounds to nearest.
        line[i * step] = static_cast<uchar>((sum + width / 2) / width);
        const int enter = i + radius + 1;
        const int leave = i - radius;
        if (enter < count) sum += scratch[enter];
        if (leave >= 0) sum -= scratch[leave];
    }
}

struct Key {
    QPainterPath shape;
    double radius;
    double pixelRatio;
    QRgb color;
    friend bool operator==(const Key&, const Key&) = default;
};

// Paths have equality but no hash of their own; equal paths have equal elements.
size_t qHash(const Key& key, size_t seed = 0) {
    seed = qHashMulti(seed, key.radius, key.pixelRatio, key.color, key.shape.elementCount());
    for (int i = 0; i < key.shape.elementCount(); ++i) {
        const QPainterPath::Element e = key.shape.elementAt(i);
        seed = qHashMulti(seed, e.x, e.y, int(e.type));
    }
    return seed;
}

// About 32 MB of shadows, costed in kilobytes. Painting happens on the main thread only.
QCache<Key, ShadowCache::Shadow>& cache() {
    static QCache<Key, ShadowCache::Shadow> shadows(32 * 1024);
    return shadows;
}

} // namespace

QImage ShadowCache::tinted(const QImage& alpha, const QColor& color) {
    // A mask has 256 values: each pixel is looked up instead of converting the colour for each,
    // which made tinting the larger part of a window's first painting of its card shadows.
    std::array<QRgb, 256> pixelFor{};
    const int red = color.red(), green = color.green(), blue = color.blue(), opacity = color.alpha();
    // Both factors run to 255, so their product is scaled back: mask 128 at opacity 128 gives 64.
    for (int mask = 0; mask < 256; ++mask)
        pixelFor[mask] = qPremultiply(qRgba(red, green, blue, mask * opacity / 255));
    QImage filled(alpha.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < alpha.height(); ++y) {
        const uchar* in = alpha.constScanLine(y);
        auto* out = reinterpret_cast<QRgb*>(filled.scanLine(y));
        for (int x = 0; x < alpha.width(); ++x)
            out[x] = pixelFor[in[x]];
    }
    filled.setDevicePixelRatio(alpha.devicePixelRatio());
    return filled;
}

double ShadowCache::extent(double radius, double pixelRatio) {
    return reachInPixels(radius, pixelRatio) / pixelRatio;
}

QImage ShadowCache::blurred(const QImage& source, double radius) {
    QImage image = source;
    int channels = 1;
    switch (image.format()) {
    case QImage::Format_Alpha8:
    case QImage::Format_Grayscale8:
        break;
    case QImage::Format_ARGB32_Premultiplied:
        channels = 4;
        break;
    default:
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        channels = 4;
    }
    // The copy shares its pixels with source, and the passes below write in place.
    image.detach();
    std::vector<int> scratch;
    // Each width is applied along the rows and then down the columns, which together make a square
    // box.
    for (int width : boxWidths(sigmaFor(radius, image.devicePixelRatio()))) {
        const int r = (width - 1) / 2;
        for (int y = 0; y < image.height(); ++y)
            for (int c = 0; c < channels; ++c)
                boxPass(image.scanLine(y) + c, image.width(), channels, r, scratch);
        for (int x = 0; x < image.width(); ++x)
            for (int c = 0; c < channels; ++c)
                boxPass(image.bits() + x * channels + c, image.height(),
                        static_cast<int>(image.bytesPerLine()), r, scratch);
    }
    return image;
}

ShadowCache::Shadow ShadowCache::shadow(const QPainterPath& shape, const QColor& color, double radius,
                                        double pixelRatio) {
    // Zero, negative or NaN ratios become 1, as the origin is divided by the ratio below.
    if (!(pixelRatio > 0)) pixelRatio = 1;
    // Alpha is left out of the key, so one kept image serves every opacity of a colour; paint()
    // applies the alpha.
    const QColor opaque = QColor(color.red(), color.green(), color.blue());
    Key key{shape, radius, pixelRatio, opaque.rgb()};
    if (const Shadow* kept = cache().object(key)) return *kept;

    const QRectF bounds = shape.boundingRect();
    const int margin = reachInPixels(radius, pixelRatio);
    // Rounds outwards to whole pixels before adding the margin: a left edge of 10.3 at ratio 2
    // with margin 5 gives 20 - 5 = 15, hence an origin of 7.5.
    const int left = static_cast<int>(std::floor(bounds.left() * pixelRatio)) - margin;
    const int top = static_cast<int>(std::floor(bounds.top() * pixelRatio)) - margin;
    const int right = static_cast<int>(std::ceil(bounds.right() * pixelRatio)) + margin;
    const int bottom = static_cast<int>(std::ceil(bounds.bottom() * pixelRatio)) + margin;
    QImage alpha(std::max(right - left, 1), std::max(bottom - top, 1), QImage::Format_Alpha8);
    alpha.fill(0);
    {
        // The block ends the painter before the mask is blurred. Translating before scaling keeps
        // the shift in whole device pixels.
        QPainter p(&alpha);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(-left, -top);
        p.scale(pixelRatio, pixelRatio);
        p.fillPath(shape, Qt::black);
    }
    // Set only after drawing, since a painter opened on an image with a ratio would scale by it on
    // top of scale(). blurred() reads it to turn the radius into pixels.
    alpha.setDevicePixelRatio(pixelRatio);
    alpha = blurred(alpha, radius);

    QImage filled = tinted(alpha, opaque);
    filled.setDevicePixelRatio(pixelRatio);
    Shadow made{filled, QPointF(left / pixelRatio, top / pixelRatio)};
    // The cache owns the new object and may delete it at once if it costs too much, so the local
    // copy is returned. Small images still cost 1.
    cache().insert(key, new Shadow(made), std::max<qsizetype>(filled.sizeInBytes() / 1024, 1));
    return made;
}

void ShadowCache::paint(QPainter& painter, const QPainterPath& shape, const QColor& color, double radius,
                        QPointF offset) {
    if (color.alpha() == 0 || shape.isEmpty()) return;
    const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1;
    const Shadow s = shadow(shape, color, radius, ratio);
    painter.save();
    painter.setOpacity(painter.opacity() * color.alphaF());
    PixelImage::draw(painter, s.origin + offset, s.image);
    painter.restore();
}

void ShadowCache::clear() {
    cache().clear();
}
