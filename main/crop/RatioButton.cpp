/*
 * Draws one cell of a choice and keeps whether it is the chosen one. A click does not change that
 * state: the owner listens for the click and calls setSelected, which switches the label's weight
 * and repaints. Painting then picks the raised or the flat look from the same flag.
 */
#include "RatioButton.h"

#include "orb/ShadowCache.h"
#include "orb/Theme.h"
#include "orb/UiFont.h"
#include "platform/desktop/Appearance.h"

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr double radius = 7;

QPainterPath cell(const QRectF& rect) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}
} // namespace

RatioButton::RatioButton(const QString& label, QWidget* parent)
    : QAbstractButton(parent) {
    setText(label);
    setFocusPolicy(Qt::NoFocus);
    setMinimumHeight(26);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFont(uiFont(11.5));
    connect(&Appearance::instance(), &Appearance::changed, this, qOverload<>(&QWidget::update));
}

void RatioButton::setSelected(bool selected) {
    // Repeated calls with the same state cost neither a font change nor a repaint.
    if (selected == chosen) return;
    chosen = selected;
    setFont(uiFont(11.5, selected ? QFont::DemiBold : QFont::Normal));
    update();
}

QSize RatioButton::sizeHint() const {
    // The hint ignores the label, so a long or bold text never asks the layout for more width; the
    // expanding policy does the widening.
    return {10, 26};
}

bool RatioButton::hitButton(const QPoint& point) const {
    // This takes the whole widget, not the inset face: at height 26 the face ends at y 24.5, yet a
    // press at y 25 between the corners still counts.
    return cell(rect()).contains(point);
}

void RatioButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF face = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -1.5);
    const QPainterPath shape = cell(face);
    if (chosen) {
        // Both shadows go down before the fill, which covers the part under the cell.
        ShadowCache::paint(painter, shape, withOpacity(Shade::ink, 0.06), 2.5, QPointF(0, 2));
        ShadowCache::paint(painter, shape, withOpacity(Shade::ink, 0.12), 0.6, QPointF(0, 0.5));
        painter.fillPath(shape, Win::chip.resolve());
        painter.setPen(QPen(Win::line.withOpacity(0.07).resolve(), 0.5));
        painter.drawPath(shape);
    } else {
        painter.fillPath(shape, Win::well.resolve());
    }
    // Set after the cell is painted, so a press dims the label alone.
    painter.setOpacity(isDown() ? 0.6 : 1);
    painter.setFont(font());
    painter.setPen((chosen ? Win::accent : Win::text).resolve());
    painter.drawText(face, Qt::AlignCenter | Qt::TextSingleLine, text());
}
