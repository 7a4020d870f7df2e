/*
 * Paints in layers from the back: shadow, card fill, then the edge if selected. The fill must
 * follow the shadow to cover the part under the card.
 */
#include "OrderCard.h"

#include "orb/ShadowCache.h"
#include "orb/Theme.h"

#include <QPainter>
#include <QPainterPath>

void OrderCard::paint(QPainter& painter, const QRectF& frame) const {
    QPainterPath shape;
    shape.addRoundedRect(frame, cornerRadius, cornerRadius);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    ShadowCache::paint(painter, shape, withOpacity(Shade::ink, 0.12), 3, QPointF(0, 1));
    painter.fillPath(shape, Win::card.resolve());
    if (selected) {
        // The edge lies inside the card, as a layer's border does.
        const double inset = borderWidth / 2;
        QPainterPath edge;
        edge.addRoundedRect(frame.adjusted(inset, inset, -inset, -inset), cornerRadius - inset,
                            cornerRadius - inset);
        painter.strokePath(edge, QPen(Win::selectionEdge.resolve(), borderWidth));
    }
    painter.restore();
}
