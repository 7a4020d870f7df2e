/*
 * Measures the number when it is set and keeps the resulting width and line height, so painting
 * only places the text in a gradient capsule. Measuring and painting take the same font, which
 * keeps the text centred and within the width.
 */
#include "OrderBadge.h"

#include "orb/Theme.h"
#include "orb/UiFont.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

OrderBadge::OrderBadge() {
    setText(QString());
}

QFont OrderBadge::font() {
    return uiFont(11, QFont::Bold);
}

void OrderBadge::setText(const QString& text) {
    label = text;
    const QFontMetricsF metrics(font());
    // Leaves 5 on either side of the text: an advance of 7 gives 17, raised to 20, while 21 gives
    // 31.
    width = std::max(metrics.horizontalAdvance(text) + 10, height);
    labelHeight = metrics.height();
}

void OrderBadge::paint(QPainter& painter) const {
    const QRectF bounds = frame();
    QPainterPath capsule;
    capsule.addRoundedRect(bounds, height / 2, height / 2);
    QLinearGradient fill(bounds.topLeft(), bounds.bottomLeft());
    fill.setColorAt(0, Sky::appleTop);
    fill.setColorAt(1, Sky::appleBottom);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(capsule, fill);
    painter.setFont(font());
    painter.setPen(Sky::text);
    const QRectF line(bounds.left(), bounds.top() + (height - labelHeight) / 2, width, labelHeight);
    painter.drawText(line, Qt::AlignCenter | Qt::TextSingleLine, label);
    painter.restore();
}
