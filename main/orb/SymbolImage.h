#pragma once
// The few pictograms the disc shows, as our own line drawings: a picture (a frame with hills and a
// sun), a check mark and a warning triangle. Each is drawn at a point size and weight like text:
// the size sets its extent, the weight its stroke.

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QSizeF>

class QPainter;

namespace SymbolImage {

enum class Symbol { photo, checkmark, exclamationmarkTriangle };

// The box the symbol fills at the point size.
QSizeF size(Symbol symbol, double pointSize);
// Draws the symbol centred on centre.
void paint(QPainter& painter, Symbol symbol, QPointF centre, double pointSize, QFont::Weight weight,
           const QColor& color);

} // namespace SymbolImage
