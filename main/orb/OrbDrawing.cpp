/*
 * Paints petals and ring text in coordinates whose origin is the orb centre, and supplies the
 * colour, path and image helpers this needs. A sector is built up from the back: petalShadows
 * first, then a body whose colours come from mix, then the edge. Ring text goes from paintRingText
 * through paintCentred to paint, which relies on the size and metrics the TextBlock constructor
 * took. Font, pen, opacity and transform changes made here sit between save and restore, so the
 * caller's painter keeps its own.
 */
#include "OrbDrawing.h"

#include "ShadowCache.h"
#include "Theme.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace OrbDrawing {

QColor mix(const QColor& a, const QColor& b, double t) {
    // std::clamp lets NaN through, so a t that is not finite counts as 0 and yields a.
    t = std::clamp(std::isfinite(t) ? t : 0.0, 0.0, 1.0);
    const QColor from = a.toRgb(), to = b.toRgb();
    const double alpha = lerp(from.alphaF(), to.alphaF(), t);
    // Two clear ends would otherwise divide by zero below.
    if (alpha <= 0) return QColor::fromRgbF(0, 0, 0, 0);
    // Weights each channel by its own alpha, then divides the mixed alpha out again. Halfway from
    // opaque red to clear, red is 0.5 / 0.5 = 1 at alpha 0.5: still pure red, only fainter.
    auto channel = [&](double x, double y) {
        return std::clamp(lerp(x * from.alphaF(), y * to.alphaF(), t) / alpha, 0.0, 1.0);
    };
    return QColor::fromRgbF(channel(from.redF(), to.redF()), channel(from.greenF(), to.greenF()),
                            channel(from.blueF(), to.blueF()), alpha);
}

QPainterPath trimmedCircle(const QRectF& rect, double from, double to) {
    from = std::clamp(from, 0.0, 1.0);
    // Using from as the lower bound turns a reversed range into an empty arc instead of one
    // running backwards.
    to = std::clamp(to, from, 1.0);
    QPainterPath path;
    // Qt counts angles counter-clockwise; the trim runs clockwise on screen.
    path.arcMoveTo(rect, -from * 360);
    // From 0.25 to 0.75 the arc starts at −90°, the bottom, and sweeps −180° by way of the left
    // side to the top.
    path.arcTo(rect, -from * 360, -(to - from) * 360);
    return path;
}

TextBlock::TextBlock(const QString& text, const QFont& font, double extraLineSpacing)
    : typeface(font)
    , metrics(font)
    , lines(text.split(QLatin1Char('\n')))
    , gap(extraLineSpacing) {
    double width = 0;
    for (const QString& line : lines)
        width = std::max(width, metrics.horizontalAdvance(line));
    const double lineHeight = metrics.ascent() + metrics.descent();
    const auto count = static_cast<double>(lines.size());
    // Leading and gap count only between lines. Three lines with ascent 10, descent 3, leading 1
    // and gap 2 take 39 + 6 = 45; keep this in step with the line step in paint, or centring
    // drifts.
    extent = QSizeF(width, lineHeight * count + (metrics.leading() + gap) * (count - 1));
}

void TextBlock::paint(QPainter& painter, QPointF topLeft, const QColor& color) const {
    if (color.alpha() == 0) return;
    painter.save();
    painter.setFont(typeface);
    painter.setPen(color);
    // drawText takes the baseline, not the top, hence the ascent.
    double baseline = topLeft.y() + metrics.ascent();
    const double step = metrics.ascent() + metrics.descent() + metrics.leading() + gap;
    for (const QString& line : lines) {
        painter.drawText(QPointF(topLeft.x(), baseline), line);
        baseline += step;
    }
    painter.restore();
}

void TextBlock::paintCentred(QPainter& painter, QPointF centre, const QColor& color) const {
    paint(painter, centre - QPointF(extent.width() / 2, extent.height() / 2), color);
}

double ringTextRotation(double midAngle) {
    // The top of the ring (90°) gives 0 and the right side (0°) gives 90° clockwise. At the bottom
    // (270°) the half turn brings −180° back to 0, so the text is upright.
    double turn = std::numbers::pi / 2 - midAngle;
    // The margin below zero keeps rounding from flipping text on the horizontal, where the sine
    // may come out slightly negative.
    if (std::sin(midAngle) < -0.05) turn += std::numbers::pi;
    return turn * 180 / std::numbers::pi;
}

void paintRingText(QPainter& painter, const TextBlock& text, double midAngle, double radius,
                   const QColor& color) {
    painter.save();
    // The sine is negated because the painter's y runs down. Moving before rotating makes the text
    // turn about its own centre rather than the orb's.
    painter.translate(radius * std::cos(midAngle), -radius * std::sin(midAngle));
    painter.rotate(ringTextRotation(midAngle));
    text.paintCentred(painter, QPointF(0, 0), color);
    painter.restore();
}

void petalShadows(QPainter& painter, const QPainterPath& shape, double raised, double opacity) {
    raised = std::clamp(raised, 0.0, 1.0);
    // The ambient shadow cross-fades between two fixed blurs instead of changing its radius: at
    // raised 0.5 both are drawn, at 0.03 and 0.05. At either end only one is.
    if (raised < 1)
        ShadowCache::paint(painter, shape, withOpacity(Shade::ink, 0.06 * (1 - raised) * opacity), 5.5,
                           QPointF(0, 4));
    if (raised > 0)
        ShadowCache::paint(painter, shape, withOpacity(Shade::ink, 0.1 * raised * opacity), 7, QPointF(0, 5));
    ShadowCache::paint(painter, shape, withOpacity(Shade::ink, 0.1 * opacity), 0.6, QPointF(0, 0.5));
}

void paintSector(QPainter& painter, const QRectF& frame, const QPainterPath& sector, double hover,
                 double opacity, bool edged, const std::optional<QColor>& opaqueOver) {
    petalShadows(painter, sector, hover, opacity);

    QColor top = mix(OrbTone::petalTop.resolve(), Sky::appleTop, hover);
    QColor low = mix(OrbTone::petalLow.resolve(), Sky::appleBottom, hover);
    // The fade moves from the painter into the colours: at opacity 0.4 the body is 40% petal and
    // 60% ground. The shadows must be drawn before opacity becomes 1, since they still fade with
    // it.
    if (opaqueOver) {
        top = mix(*opaqueOver, top, opacity);
        low = mix(*opaqueOver, low, opacity);
        opacity = 1;
    }
    // Spanning the frame rather than the sector's bounds gives petals with the same frame one
    // continuous shading.
    QLinearGradient body(frame.center().x(), frame.top(), frame.center().x(), frame.bottom());
    body.setColorAt(0, top);
    body.setColorAt(1, low);
    painter.save();
    painter.setOpacity(painter.opacity() * opacity);
    painter.fillPath(sector, body);
    painter.restore();

    const QColor edgeColor = OrbTone::edge.resolve();
    if (edged && edgeColor.alpha() > 0) {
        QPen edge(edgeColor, 0.5, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        edge.setMiterLimit(10);
        painter.strokePath(sector, edge);
    }
}

QImage flattened(const QImage& image, const QColor& ground) {
    // The result may share its pixels with image until scanLine detaches it, so the caller's image
    // stays unchanged.
    QImage flat = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QRgb under = ground.rgb();
    for (int y = 0; y < flat.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(flat.scanLine(y));
        for (int x = 0; x < flat.width(); ++x) {
            const QRgb p = line[x];
            const int alpha = qAlpha(p);
            if (alpha < 128) {
                line[x] = 0;
                continue;
            }
            // The pixel's own channels are already premultiplied, so only the ground is weighted.
            // With alpha 128, own 64 and ground 200 the sum is 64 + 100 = 164; adding 127 rounds
            // to nearest.
            const int rest = 255 - alpha;
            auto channel = [rest](int own, int back) {
                return std::min(255, own + (back * rest + 127) / 255);
            };
            line[x] = qRgb(channel(qRed(p), qRed(under)), channel(qGreen(p), qGreen(under)),
                           channel(qBlue(p), qBlue(under)));
        }
    }
    return flat;
}

} // namespace OrbDrawing
