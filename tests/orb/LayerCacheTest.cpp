// The kept layer and the one-for-one image drawing: what they draw is, pixel for pixel, what
// painting the layer or drawing the image with smoothing gives; they step aside wherever the
// painter would not land an image on whole device pixels.

#include "orb/LayerCache.h"
#include "orb/PixelImage.h"

#include <gtest/gtest.h>

#include <QLinearGradient>
#include <QPainter>

#include <functional>
#include <string>

namespace {

// In logical units; at ratio 2 the canvas holds 128 × 128 device pixels.
constexpr QSize side(64, 64);

// The size is scaled up and the ratio recorded on the image, so painters keep working in logical
// coordinates at either ratio. Clearing is required: a new QImage has undefined contents, and the
// tests compare whole images.
QImage canvas(double ratio) {
    QImage image(qRound(side.width() * ratio), qRound(side.height() * ratio),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    return image;
}

// Soft edges, a gradient, a translucent stroke and text: what the ring is made of.
void layer(QPainter& painter) {
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 8, 0, 44);
    fill.setColorAt(0, QColor(120, 170, 240, 230));
    fill.setColorAt(1, QColor(40, 90, 60, 160));
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    // Fractional centre and radii leave partly covered pixels all along the edge, where a wrong
    // offset or blending twice would show.
    painter.drawEllipse(QPointF(30.3, 25.7), 21.4, 17.9);
    painter.setPen(QPen(QColor(250, 250, 250, 120), 1.3));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QPointF(33, 31), 25.2, 24.6);
    painter.setPen(QColor(20, 30, 200, 180));
    painter.drawText(QPointF(8, 56), QStringLiteral("Ab 가"));
}

// The painter's state before the layer: none, or one of the cases below.
using Prepare = std::function<void(QPainter&)>;

// The setup runs on the same painter just before the drawing, so its transform, opacity and
// composition mode are in force for whatever is drawn.
QImage painted(double ratio, const Prepare& setup, const std::function<void(QPainter&)>& draw) {
    QImage image = canvas(ratio);
    QPainter painter(&image);
    setup(painter);
    draw(painter);
    return image;
}

// The ratio is set after painting, so the ellipse is measured in device pixels. At ratio 2 the
// image is 40 × 28 pixels with a 37 × 25 ellipse, and it then draws as 20 × 14 logical units.
QImage shadow(double ratio) {
    QImage image(qRound(20 * ratio), qRound(14 * ratio), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 90));
    painter.drawEllipse(QRectF(1.5, 1.5, image.width() - 3, image.height() - 3));
    painter.end();
    image.setDevicePixelRatio(ratio);
    return image;
}

} // namespace

TEST(LayerCache, aKeptLayerIsPaintedOnceAndCopiedAsPaintingItGives) {
    for (double ratio : {1.0, 2.0}) {
        SCOPED_TRACE(ratio);
        // The reference is painted straight onto the canvas, without a cache.
        const QImage whole = painted(
            ratio, [](QPainter&) {}, layer);
        LayerCache cache;
        int draws = 0;
        // Counts how often the cache asks for the layer to be painted, which the pixels alone
        // could not tell.
        const auto counted = [&](QPainter& painter) {
            ++draws;
            layer(painter);
        };
        // Every frame gets an empty canvas but shares the cache. The first one builds the layer
        // and the next two have to copy it.
        for (int frame = 0; frame < 3; ++frame)
            EXPECT_EQ(
                painted(
                    ratio, [](QPainter&) {},
                    [&](QPainter& painter) { cache.paint(painter, QRectF(QPointF(0, 0), side), counted); }),
                whole);
        EXPECT_EQ(draws, 1);
        EXPECT_EQ(cache.builds(), 1);

        cache.clear();
        // The picture is dropped here; what matters is that clearing makes the next paint call the
        // layer again, taking the count from 1 to 2.
        painted(
            ratio, [](QPainter&) {},
            [&](QPainter& painter) { cache.paint(painter, QRectF(QPointF(0, 0), side), counted); });
        EXPECT_EQ(draws, 2);
    }
}

TEST(LayerCache, aLayerThatWouldNotLandOnWholePixelsIsPaintedEveryTime) {
    // These run at ratio 2, so moving by 0.25 is half a device pixel. The last two cases leave the
    // geometry alone: opacity and composition mode are enough to rule out a kept copy.
    const struct {
        std::string name;
        Prepare setup;
    } cases[] = {
        {"scaled", [](QPainter& p) { p.scale(0.98, 0.98); }},
        {"half a pixel across", [](QPainter& p) { p.translate(0.25, 0); }},
        {"turned", [](QPainter& p) { p.rotate(3); }},
        {"translucent", [](QPainter& p) { p.setOpacity(0.5); }},
        {"another composition", [](QPainter& p) { p.setCompositionMode(QPainter::CompositionMode_Plus); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LayerCache cache;
        int draws = 0;
        for (int frame = 0; frame < 2; ++frame)
            EXPECT_EQ(painted(2, c.setup,
                              [&](QPainter& painter) {
                                  cache.paint(painter, QRectF(QPointF(0, 0), side), [&](QPainter& inner) {
                                      ++draws;
                                      layer(inner);
                                  });
                              }),
                      painted(2, c.setup, layer));
        // One painting for each of the two frames, and no layer built that would go unused.
        EXPECT_EQ(draws, 2);
        EXPECT_EQ(cache.builds(), 0);
    }
}

TEST(PixelImage, alignedImagesAreDrawnUnsmoothedToTheSamePixels) {
    // Whether an image is aligned depends on the device position, not the logical one: at ratio 2
    // the point (3, 4.5) lands on (6, 9), whereas 3.25 lands on 6.5. The quarter turn takes (3,
    // -40) to (40, 3), which keeps the image on the canvas and on whole pixels, yet it must still
    // count as not aligned.
    const struct {
        std::string name;
        double ratio;
        double imageRatio;
        Prepare setup;
        QPointF topLeft;
        bool aligned;
    } cases[] = {
        {"whole device pixels at ratio 2", 2, 2, [](QPainter&) {}, {3, 4.5}, true},
        {"moved by whole pixels at ratio 1", 1, 1, [](QPainter& p) { p.translate(2, 3); }, {1, 1}, true},
        {"half a device pixel off", 2, 2, [](QPainter&) {}, {3.25, 4}, false},
        {"an image of another ratio", 2, 1, [](QPainter&) {}, {3, 4}, false},
        {"scaled", 2, 2, [](QPainter& p) { p.scale(0.98, 0.98); }, {3, 4}, false},
        {"turned", 2, 2, [](QPainter& p) { p.rotate(90); }, {3, -40}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage image = shadow(c.imageRatio);
        const auto with = [&](const std::function<void(QPainter&)>& draw) {
            return painted(
                c.ratio,
                [&](QPainter& p) {
                    // The backdrop goes down before the transform and the opacity, so it is
                    // identical in every case. Being translucent, it also makes the image blend
                    // with something.
                    p.fillRect(QRectF(0, 0, 30, 30), QColor(200, 220, 240, 200));
                    c.setup(p);
                    p.setRenderHint(QPainter::SmoothPixmapTransform);
                    p.setOpacity(0.6);
                },
                draw);
        };
        bool aligned = false;
        const QImage drawn = with([&](QPainter& p) {
            // Asked before drawing, on the painter state that the drawing will meet.
            aligned = PixelImage::isAligned(p, c.topLeft, image);
            PixelImage::draw(p, c.topLeft, image);
            // The smoothing hint belongs to the caller and must still be set after the image is
            // drawn.
            EXPECT_TRUE(p.renderHints() & QPainter::SmoothPixmapTransform);
        });
        EXPECT_EQ(aligned, c.aligned);
        // The pixels must agree in the cases that are not aligned as well, where smoothing does
        // change the result.
        EXPECT_EQ(drawn, with([&](QPainter& p) { p.drawImage(c.topLeft, image); }));
    }
}
