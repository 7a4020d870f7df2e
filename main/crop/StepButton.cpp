/*
 * Paints a circle with a chevron whose side depends on the stored direction. It does no stepping
 * itself: the owner connects to the click and can read the direction back.
 */
#include "StepButton.h"

#include "CropMetrics.h"
#include "orb/ShadowCache.h"
#include "orb/Theme.h"
#include "platform/desktop/Appearance.h"

#include <QPainter>
#include <QPainterPath>

StepButton::StepButton(Direction direction, QWidget* parent)
    : QAbstractButton(parent)
    , way(direction) {
    // Room for the circle's shadow below it.
    setFixedSize(CropMetrics::stepWidth, CropMetrics::stepHeight);
    setFocusPolicy(Qt::NoFocus);
    connect(&Appearance::instance(), &Appearance::changed, this, qOverload<>(&QWidget::update));
}

void StepButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Fixed coordinates, not derived from the widget's size: the circle reaches 23 on both axes,
    // so smaller step metrics would clip it.
    const QRectF circle(1, 1, 22, 22);
    QPainterPath shape;
    shape.addEllipse(circle);
    ShadowCache::paint(painter, shape, withOpacity(Shade::ink, 0.1), 0.6, QPointF(0, 0.5));
    painter.fillPath(shape, Win::chip.resolve());
    painter.setPen(QPen(Win::line.withOpacity(0.1).resolve(), 0.5));
    painter.drawPath(shape);

    // Pressed wins over disabled, and only the chevron fades because the circle is already drawn.
    painter.setOpacity(isDown() ? 0.55 : isEnabled() ? 1 : 0.35);
    QPen pen(Win::accent.resolve(), 1.7);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    const QPointF c = circle.center();
    // The sign mirrors the chevron about the centre (12, 12): back puts its tip at x 10, forward
    // at x 14.
    const double s = way == Direction::back ? 1 : -1;
    QPainterPath chevron;
    chevron.moveTo(c + QPointF(1.5 * s, -3.5));
    chevron.lineTo(c + QPointF(-2 * s, 0));
    chevron.lineTo(c + QPointF(1.5 * s, 3.5));
    painter.drawPath(chevron);
}
