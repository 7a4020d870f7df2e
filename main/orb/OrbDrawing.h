#pragma once
// Small drawing helpers the orb's views share: colours between two others, trimmed circles, plain
// text laid out at its natural size, and the two shadows a raised petal casts.
//
// Every text here is drawn as plain text: slot names, file names and messages are shown as they
// are, never read as markup.

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <optional>

class QPainter;

namespace OrbDrawing {

// The colour t of the way from a to b (0…1), mixed premultiplied so that a fade towards a clear
// colour does not pass through grey.
QColor mix(const QColor& a, const QColor& b, double t);

// A number t of the way from a to b.
inline double lerp(double a, double b, double t) {
    return a + (b - a) * t;
}

// The outline of the circle filling rect, from fraction from to fraction to of its length,
// starting at the rightmost point and running clockwise on screen.
QPainterPath trimmedCircle(const QRectF& rect, double from, double to);

// Text at its natural size, never wrapped or cut: one line per line break it holds, each line's
// top gap extra points below the one before.
class TextBlock {
public:
    TextBlock() = default;
    TextBlock(const QString& text, const QFont& font, double extraLineSpacing = 0);

    QSizeF size() const { return extent; }
    double ascent() const { return metrics.ascent(); }
    // The first line's baseline below the block's top.
    double firstBaseline() const { return metrics.ascent(); }
    const QFont& font() const { return typeface; }

    // Draws the lines with their left edges at topLeft.x().
    void paint(QPainter& painter, QPointF topLeft, const QColor& color) const;
    // Draws the block with its centre at centre.
    void paintCentred(QPainter& painter, QPointF centre, const QColor& color) const;

private:
    QFont typeface;
    QFontMetricsF metrics{QFont()};
    QStringList lines;
    double gap = 0;
    QSizeF extent;
};

// The angle (degrees, clockwise on screen) that text in the middle of a ring sector at angle
// midAngle (radians, counter-clockwise, y up) turns by to run along the ring: clockwise around it
// on the upper part, and a half turn more where the middle lies more than about 2.9° below the
// horizontal, so that it never stands upside down.
double ringTextRotation(double midAngle);

// Draws text centred on the middle of a ring sector (angle midAngle, radius radius from the orb
// centre at (0, 0)), turned to run along the ring.
void paintRingText(QPainter& painter, const TextBlock& text, double midAngle, double radius,
                   const QColor& color);

// The two shadows of a raised shape (a petal, a sub-choice): a contact shadow of Shade::ink at 0.1,
// radius 0.6, 0.5 down, and an ambient one that goes from the resting look
// (0.06, radius 5.5, 4 down) to the raised look (0.1, radius 7, 5 down) as raised goes from 0 to 1.
// Everything is multiplied by opacity, the alpha of what casts the shadows.
void petalShadows(QPainter& painter, const QPainterPath& shape, double raised, double opacity);

// A petal's or sub-choice's sector around the orb centre at (0, 0), raised by hover (0…1): its
// shadows, its body filled top to bottom across frame (the panel square) with the resting or the
// hovered gradient at opacity, and, when edged, its hairline edge. With opaqueOver the body is
// drawn opaque, in the colours it would show at opacity over that colour.
void paintSector(QPainter& painter, const QRectF& frame, const QPainterPath& sector, double hover,
                 double opacity, bool edged, const std::optional<QColor>& opaqueOver = std::nullopt);

// The image as it shows where nothing blends it with what lies behind: each pixel at least half
// covered made opaque over ground, every other pixel cleared. Premultiplied ARGB32 in and out.
QImage flattened(const QImage& image, const QColor& ground);

} // namespace OrbDrawing
