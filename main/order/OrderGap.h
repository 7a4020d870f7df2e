#pragma once
// The bar that shows where dragged cards will land: a thin blue rounded bar standing in the gap
// in front of the card the drop goes before.

#include <QRectF>

class QPainter;

namespace OrderGap {

// The bar inside a gap of the given frame (as wide as the gap between cards, as high as a cell).
QRectF bar(const QRectF& gap);
void paint(QPainter& painter, const QRectF& gap);

} // namespace OrderGap
