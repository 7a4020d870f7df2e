/*
 * Draws each symbol from strokes laid out in fractions of a box whose sides are fixed multiples of
 * the point size. Painting asks the sizing function for that box, so the extent a caller lays out
 * with is the extent drawn. The weight affects line thickness but not the box, and the painter's
 * state is put back at the end.
 */
#include "SymbolImage.h"

#include <QPainter>
#include <QPainterPath>

namespace SymbolImage {

namespace {

// Stroke width as a share of the point size, heavier weights drawing thicker lines.
double strokeShare(QFont::Weight weight) {
    if (weight <= QFont::Light) return 0.068;
    if (weight <= QFont::Normal) return 0.085;
    if (weight <= QFont::Medium) return 0.1;
    return 0.115;
}

} // namespace

QSizeF size(Symbol symbol, double pointSize) {
    switch (symbol) {
    case Symbol::photo:
        return {1.3 * pointSize, 1.02 * pointSize};
    case Symbol::checkmark:
        return {0.86 * pointSize, 0.74 * pointSize};
    case Symbol::exclamationmarkTriangle:
        return {1.14 * pointSize, 1.0 * pointSize};
    }
    // Reached only by a value outside the enumeration; a default QSizeF is invalid, both sides
    // being -1.
    return {};
}

void paint(QPainter& painter, Symbol symbol, QPointF centre, double pointSize, QFont::Weight weight,
           const QColor& color) {
    const QSizeF box = size(symbol, pointSize);
    const double line = strokeShare(weight) * pointSize;
    // Strokes stay inside the box.
    const QRectF r = QRectF(centre - QPointF(box.width() / 2, box.height() / 2), box)
                         .adjusted(line / 2, line / 2, -line / 2, -line / 2);
    // Takes fractions of the inset rectangle from its top left. A photo at 100 points and normal
    // weight has a box of 130 by 102 and a line of 8.5, so at(1, 1) lies 121.5 right of and 93.5
    // below at(0, 0).
    auto at = [&r](double x, double y) {
        return QPointF(r.left() + x * r.width(), r.top() + y * r.height());
    };

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, line, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    switch (symbol) {
    case Symbol::photo: {
        const double corner = 0.17 * pointSize;
        painter.drawRoundedRect(r, corner, corner);
        QPainterPath hills;
        hills.moveTo(at(0.0, 0.86));
        hills.lineTo(at(0.33, 0.5));
        hills.lineTo(at(0.55, 0.74));
        hills.lineTo(at(0.7, 0.6));
        hills.lineTo(at(1.0, 0.9));
        painter.drawPath(hills);
        const double sun = 0.085 * pointSize;
        painter.drawEllipse(at(0.72, 0.3), sun, sun);
        break;
    }
    case Symbol::checkmark: {
        QPainterPath tick;
        tick.moveTo(at(0.0, 0.56));
        tick.lineTo(at(0.34, 0.98));
        tick.lineTo(at(1.0, 0.02));
        painter.drawPath(tick);
        break;
    }
    case Symbol::exclamationmarkTriangle: {
        QPainterPath triangle;
        triangle.moveTo(at(0.5, 0.0));
        triangle.lineTo(at(1.0, 1.0));
        triangle.lineTo(at(0.0, 1.0));
        triangle.closeSubpath();
        painter.drawPath(triangle);
        painter.drawLine(at(0.5, 0.36), at(0.5, 0.66));
        // Without a pen the dot's radius is exactly 0.7 of the line width; an outline would add
        // half a line.
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(at(0.5, 0.83), line * 0.7, line * 0.7);
        break;
    }
    }
    painter.restore();
}

} // namespace SymbolImage
