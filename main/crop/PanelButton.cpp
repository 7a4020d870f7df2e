/*
 * Draws a push button whose look follows its kind, while clicking and the pressed state come from
 * QAbstractButton. Painting and hit testing both take their shape from one inset face rectangle,
 * so what is seen and what can be clicked stay the same. Theme colours are resolved during
 * painting, so an appearance change needs only a repaint.
 */
#include "PanelButton.h"

#include "orb/CardStyle.h"
#include "orb/ShadowCache.h"
#include "orb/Theme.h"
#include "orb/UiFont.h"
#include "platform/desktop/Appearance.h"

#include <QEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr double radius = 7;
constexpr double disabledOpacity = 0.45;
// The face leaves room for its shadow inside the widget.
QRectF faceOf(const QRect& rect) {
    // At 100 by 31 the face runs from x 1 to 99 and from y 0.5 to 28.5, most of the spare room
    // lying below it.
    return QRectF(rect).adjusted(1, 0.5, -1, -2.5);
}
} // namespace

PanelButton::PanelButton(Kind kind, QWidget* parent)
    : QAbstractButton(parent)
    , kind(kind) {
    setFocusPolicy(Qt::NoFocus);
    setFont(uiFont(12.5, kind == Kind::save ? QFont::DemiBold : QFont::Normal));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMinimumHeight(31);
    connect(&Appearance::instance(), &Appearance::changed, this, qOverload<>(&QWidget::update));
}

QSize PanelButton::sizeHint() const {
    return {100, 31};
}

bool PanelButton::hitButton(const QPoint& point) const {
    // A press on the shadow margin or outside a rounded corner does not count.
    QPainterPath face;
    face.addRoundedRect(faceOf(rect()), radius, radius);
    return face.contains(point);
}

void PanelButton::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange) update();
    QAbstractButton::changeEvent(event);
}

void PanelButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF face = faceOf(rect());
    // A button that cannot be clicked fades as a whole, its face as much as its label.
    painter.setOpacity(isEnabled() ? 1 : disabledOpacity);
    if (kind == Kind::save) {
        QPainterPath shape;
        shape.addRoundedRect(face, radius, radius);
        ShadowCache::paint(painter, shape, withOpacity(Shade::ink, 0.1), 0.6, QPointF(0, 0.5));
        QLinearGradient fill(face.topLeft(), face.bottomLeft());
        fill.setColorAt(0, Sky::appleTop);
        fill.setColorAt(1, Sky::appleBottom);
        painter.fillPath(shape, fill);
    } else {
        paintGroupCard(painter, face, radius);
    }
    // setOpacity replaces the earlier value instead of multiplying it. The face is already
    // painted, so only the label dims, and the enabled check keeps a disabled button at 0.45.
    if (isEnabled() && isDown()) painter.setOpacity(0.6);
    painter.setFont(font());
    painter.setPen(kind == Kind::save ? Sky::text : Win::text.resolve());
    painter.drawText(face, Qt::AlignCenter | Qt::TextSingleLine, text());
}
