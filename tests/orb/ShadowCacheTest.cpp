#include "orb/ShadowCache.h"
#include "orb/CardStyle.h"
#include "orb/Theme.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <cmath>

namespace {

QPainterPath square(double x, double y, double side) {
    QPainterPath path;
    path.addRect(x, y, side, side);
    return path;
}

// The share of a unit step, blurred by a Gaussian of sigma, at x from the step.
double step(double x, double sigma) {
    return 0.5 * std::erfc(-x / (sigma * std::sqrt(2.0)));
}

int alphaAt(const ShadowCache::Shadow& s, QPointF logical) {
    const QPointF px = (logical - s.origin) * s.image.devicePixelRatio();
    return qAlpha(s.image.pixel(static_cast<int>(px.x()), static_cast<int>(px.y())));
}

} // namespace

TEST(ShadowCache, blurIsCloseToAGaussianOfHalfTheRadius) {
    // σ = 4 across a straight edge, sampled at pixel centres half a pixel either side of whole
    // points.
    const ShadowCache::Shadow s = ShadowCache::shadow(square(0, 0, 100), Qt::black, 8, 1);
    const double y = 50.5;
    for (double x : {-8.5, -3.5, -0.5, 0.5, 3.5, 8.5})
        EXPECT_NEAR(alphaAt(s, {x, y}), 255 * step(x, 4), 3) << x;
    EXPECT_EQ(alphaAt(s, {50.5, y}), 255);
    // Symmetric on the far edge, and nothing beyond its reach.
    EXPECT_NEAR(alphaAt(s, {99.5, y}), alphaAt(s, {0.5, y}), 2);
    EXPECT_EQ(s.origin, QPointF(-ShadowCache::extent(8), -ShadowCache::extent(8)));
    EXPECT_EQ(alphaAt(s, {s.origin.x() + 0.5, y}), 0);
    EXPECT_EQ(qRed(s.image.pixel(50, 50)), 0);
}

TEST(ShadowCache, tintedKeptAndMadeAtThePixelRatio) {
    ShadowCache::clear();
    const QPainterPath shape = square(10, 10, 30);
    const auto first = ShadowCache::shadow(shape, Shade::ink, 5, 1);
    const auto again = ShadowCache::shadow(shape, withOpacity(Shade::ink, 0.3), 5, 1);
    EXPECT_EQ(first.image.cacheKey(), again.image.cacheKey());
    EXPECT_EQ(first.image.pixel(first.image.width() / 2, first.image.height() / 2), Shade::ink.rgba());

    const auto other = ShadowCache::shadow(shape, Silver::alert, 5, 1);
    EXPECT_NE(other.image.cacheKey(), first.image.cacheKey());
    const auto sharp = ShadowCache::shadow(square(10, 10, 30), Shade::ink, 5, 2);
    EXPECT_EQ(sharp.image.devicePixelRatio(), 2);
    EXPECT_NEAR(sharp.image.width() / 2.0, first.image.width(), 1.5);
    EXPECT_NEAR(sharp.origin.x(), first.origin.x(), 1);
}

// Every mask value, through a colour with its own opacity: the mask scales the colour's alpha
// and the pixel comes out premultiplied.
TEST(ShadowCache, tintedScalesTheColourByEveryMaskValue) {
    QImage ramp(256, 1, QImage::Format_Alpha8);
    for (int x = 0; x < 256; ++x)
        ramp.scanLine(0)[x] = uchar(x);
    const QColor color(200, 120, 40, 180);
    const QImage filled = ShadowCache::tinted(ramp, color);
    ASSERT_EQ(filled.format(), QImage::Format_ARGB32_Premultiplied);
    const auto* pixels = reinterpret_cast<const QRgb*>(filled.constScanLine(0));
    for (int x = 0; x < 256; ++x)
        EXPECT_EQ(pixels[x], qPremultiply(qRgba(200, 120, 40, x * 180 / 255))) << x;
}

TEST(ShadowCache, paintedWithTheColoursOpacityAtTheOffset) {
    QImage image(120, 120, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        ShadowCache::paint(p, square(40, 40, 30), withOpacity(Qt::black, 0.5), 2, QPointF(0, 10));
    }
    EXPECT_NEAR(qAlpha(image.pixel(55, 70)), 128, 2);
    EXPECT_EQ(qAlpha(image.pixel(55, 38)), 0);
    EXPECT_NEAR(qAlpha(image.pixel(55, 80)), 128 * step(-0.5, 1), 3);
}

TEST(ShadowCache, elevationCastsContactAndAmbientShadows) {
    QImage image(120, 120, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        elevation(p, square(30, 30, 40), 0.1, 0.1, 7, 5);
    }
    // The contact shadow shows just under the bottom edge, the ambient one further down.
    EXPECT_GT(qAlpha(image.pixel(50, 70)), qAlpha(image.pixel(50, 29)));
    EXPECT_GT(qAlpha(image.pixel(50, 78)), 0);
    EXPECT_EQ(qAlpha(image.pixel(50, 110)), 0);
}

TEST(ShadowCache, blurredKeepsEveryChannelOfAColourImage) {
    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.fillRect(QRect(10, 10, 20, 20), QColor(200, 100, 0));
    }
    const QImage soft = ShadowCache::blurred(image, 4);
    EXPECT_EQ(soft.pixel(20, 20), qRgb(200, 100, 0));
    const QRgb edge = soft.pixel(10, 20);
    EXPECT_NEAR(qAlpha(edge), 255 * step(0.5, 2), 3);
    // Premultiplied channels blur alike, so the hue holds at the edge.
    const QColor unpremultiplied = QColor::fromRgba(qUnpremultiply(edge));
    EXPECT_NEAR(unpremultiplied.red(), 200, 4);
    EXPECT_NEAR(unpremultiplied.green(), 100, 4);
}
