#include "CropCanvas.h"

#include "CropSession.h"
#include "orb/CardStyle.h"
#include "orb/Motion.h"
#include "orb/ShadowCache.h"
#include "orb/Theme.h"
#include "platform/desktop/Accessibility.h"
#include "platform/desktop/Appearance.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QVariantAnimation>

#include <cmath>

CropCanvas::CropCanvas(CropSession* session, QWidget* parent)
    : QWidget(parent)
    , session(session)
    , displayed(session->rect())
    , shownIndex(session->index())
    , glide(new QVariantAnimation(this)) {
    setFixedSize(box, box);
    glide->setDuration(int(std::lround(Motion::hover.duration() * 1000)));
    glide->setEasingCurve(QEasingCurve::InOutQuad);
    connect(glide, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        displayed = value.toRectF();
        update();
    });
    connect(session, &CropSession::changed, this, &CropCanvas::follow);
    connect(&Appearance::instance(), &Appearance::changed, this, qOverload<>(&QWidget::update));
}

QSizeF CropCanvas::shownSize(QSizeF size) {
    if (!(size.width() > 0 && size.height() > 0)) return {box, box};
    const double scale = std::min(box / size.width(), box / size.height());
    // A sliver of an image still gets a point to draw and drag on.
    return {std::max(1.0, std::round(size.width() * scale)),
            std::max(1.0, std::round(size.height() * scale))};
}

double CropCanvas::armLength(QSizeF frame) {
    return std::min({frame.width() / 3, frame.height() / 3, 14.0});
}

QRectF CropCanvas::pictureRect() const {
    const QSizeF shown = shownSize(session->current().size);
    return {(box - shown.width()) / 2, (box - shown.height()) / 2, shown.width(), shown.height()};
}

void CropCanvas::follow() {
    const QRectF target = session->rect();
    const bool stepped = session->index() != shownIndex;
    shownIndex = session->index();
    if (target == displayed && glide->state() != QAbstractAnimation::Running) return update();
    if (glide->state() == QAbstractAnimation::Running && glide->endValue().toRectF() == target) return;
    glide->stop();
    // Drags and another image jump; a new fit glides.
    if (stepped || session->dragMode() || Accessibility::instance().reduceMotion()) {
        displayed = target;
        return update();
    }
    glide->setStartValue(displayed);
    glide->setEndValue(target);
    glide->start();
}

void CropCanvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF picture = pictureRect();
    painter.translate(picture.topLeft());
    const double dw = picture.width(), dh = picture.height();

    QPainterPath shape;
    shape.addRoundedRect(QRectF(0, 0, dw, dh), 6, 6);
    elevation(painter, shape, 0.12, 0.1, 8, 6);
    const QRectF frame(displayed.x() * dw, displayed.y() * dh, displayed.width() * dw,
                       displayed.height() * dh);
    painter.save();
    painter.setClipPath(shape);
    if (session->preview().isNull()) {
        painter.fillRect(QRectF(0, 0, dw, dh), Win::veil.resolve());
    } else {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(0, 0, dw, dh), session->preview());
    }
    QPainterPath mask;
    mask.setFillRule(Qt::OddEvenFill);
    mask.addRect(QRectF(0, 0, dw, dh));
    mask.addRect(frame);
    painter.fillPath(mask, QColor::fromRgbF(0, 0, 0, 0.42));
    painter.restore();

    painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.45), 0.5));
    for (double third : {1.0 / 3, 2.0 / 3}) {
        const double x = frame.left() + frame.width() * third;
        const double y = frame.top() + frame.height() * third;
        painter.drawLine(QPointF(x, frame.top()), QPointF(x, frame.bottom()));
        painter.drawLine(QPointF(frame.left(), y), QPointF(frame.right(), y));
    }
    painter.setPen(QPen(Qt::white, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(frame);

    const double arm = armLength(frame.size());
    QPainterPath brackets;
    const auto corner = [&](QPointF a, QPointF b, QPointF c) {
        brackets.moveTo(a);
        brackets.lineTo(b);
        brackets.lineTo(c);
    };
    const double l = frame.left(), r = frame.right(), t = frame.top(), b = frame.bottom();
    corner({l + arm, t}, {l, t}, {l, t + arm});
    corner({r - arm, t}, {r, t}, {r, t + arm});
    corner({l + arm, b}, {l, b}, {l, b - arm});
    corner({r - arm, b}, {r, b}, {r, b - arm});
    QPainterPathStroker stroker;
    stroker.setWidth(3);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    const QPainterPath stroke = stroker.createStroke(brackets).simplified();
    ShadowCache::paint(painter, stroke, QColor::fromRgbF(0, 0, 0, 0.25), 1.5, QPointF(0, 0.5));
    painter.fillPath(stroke, Qt::white);
}

void CropCanvas::mousePressEvent(QMouseEvent* event) {
    const QRectF picture = pictureRect();
    // The empty margin of the box takes no drags.
    if (event->button() != Qt::LeftButton || !picture.contains(event->position())) return event->ignore();
    dragging = true;
    dragStart = event->position() - picture.topLeft();
}

void CropCanvas::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging) return;
    const QRectF picture = pictureRect();
    session->dragChanged(dragStart, event->position() - picture.topLeft(), picture.size());
}

void CropCanvas::mouseReleaseEvent(QMouseEvent* event) {
    if (!dragging || event->button() != Qt::LeftButton) return;
    dragging = false;
    session->dragEnded();
}
