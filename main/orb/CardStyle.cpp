/*
 * Paints cards as two ink shadows, a fill and a thin edge, all from one outline so that they line
 * up, and a separate hairline strip. GroupCard wraps this in a widget whose margins leave room for
 * the shadows, and paints the card in the contents that remain. Fill and edge colours are resolved
 * at each paint, so a change of appearance needs only a repaint.
 */
#include "CardStyle.h"

#include "ShadowCache.h"
#include "Theme.h"

#include <QPainter>

#include <cmath>

namespace {

constexpr double contactRadius = 0.6;
constexpr double contactY = 0.5;
constexpr double cardContact = 0.08;
constexpr double cardAmbient = 0.04;
constexpr double cardRadius = 5;
constexpr double cardY = 4;

QPainterPath roundedRect(const QRectF& rect, double cornerRadius) {
    QPainterPath path;
    if (cornerRadius > 0)
        path.addRoundedRect(rect, cornerRadius, cornerRadius);
    else
        path.addRect(rect);
    return path;
}

} // namespace

// Call this before filling the shape, which then covers the shadows' inner part. The wide ambient
// shadow goes down first, the tight contact shadow over it.
void elevation(QPainter& painter, const QPainterPath& shape, double contact, double ambient, double radius,
               double y) {
    ShadowCache::paint(painter, shape, withOpacity(Shade::ink, ambient), radius, QPointF(0, y));
    ShadowCache::paint(painter, shape, withOpacity(Shade::ink, contact), contactRadius, QPointF(0, contactY));
}

void paintGroupCard(QPainter& painter, const QRectF& rect, double cornerRadius) {
    const QPainterPath card = roundedRect(rect, cornerRadius);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    elevation(painter, card, cardContact, cardAmbient, cardRadius, cardY);
    painter.fillPath(card, Win::card.resolve());
    QPen edge(Win::line.withOpacity(0.07).resolve(), 0.5, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    edge.setMiterLimit(10);
    // The stroke is centred on the outline, so 0.25 of its width lies outside the card, over the
    // shadow.
    painter.strokePath(card, edge);
    painter.restore();
}

void paintTitlebarHairline(QPainter& painter, const QRectF& rect) {
    painter.save();
    // Half a pixel only comes out as such with antialiasing; without, it rounds to 1 or 0.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(QRectF(rect.left(), rect.top(), rect.width(), 0.5),
                     Win::line.withOpacity(0.08).resolve());
    painter.restore();
}

GroupCard::GroupCard(QWidget* parent, double cornerRadius)
    : QWidget(parent)
    , radius(cornerRadius) {
    const double reach = ShadowCache::extent(cardRadius);
    const int side = static_cast<int>(std::ceil(reach));
    // The ambient shadow is shifted down by cardY, so it needs less room above and more below: a
    // reach of 10 would give 6 and 14. The contact radius is the least the top may get.
    const int top = static_cast<int>(std::ceil(std::max(reach - cardY, contactRadius)));
    const int bottom = static_cast<int>(std::ceil(reach + cardY));
    setContentsMargins(side, top, side, bottom);
    connect(&Appearance::instance(), &Appearance::changed, this, qOverload<>(&QWidget::update));
}

void GroupCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintGroupCard(painter, contentsRect(), radius);
}
