/*
 * Draws the current image with the crop frame over it and turns mouse drags into calls on the
 * session. The session owns the crop rectangle, in fractions of the picture; the canvas keeps
 * displayed, the rectangle as drawn at the moment. A drag goes to the session, whose changed
 * signal leads to follow(), which either jumps displayed to the new rectangle or glides it there.
 * Painting and mouse handling both take their geometry from pictureRect(), so the pointer and the
 * drawing agree.
 */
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

// Fits size into the box with its proportions kept, enlarging small images too; an image twice as
// wide as high fills the width and half the height. Sizes that are empty, negative or not numbers
// get the whole box.
QSizeF CropCanvas::shownSize(QSizeF size) {
    if (!(size.width() > 0 && size.height() > 0)) return {box, box};
    const double scale = std::min(box / size.width(), box / size.height());
    // A sliver of an image still gets a point to draw and drag on.
    return {std::max(1.0, std::round(size.width() * scale)),
            std::max(1.0, std::round(size.height() * scale))};
}

// A third of the shorter side at most, so the two arms along a side never meet: a frame of 30 by
// 90 gets arms of 10, a large one 14.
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
    // The rectangle is already in place, but something else, such as the preview, may have
    // changed, so a repaint is still due.
    if (target == displayed && glide->state() != QAbstractAnimation::Running) return update();
    // A glide to this target is under way; restarting it at each signal would begin its easing
    // again and delay the arrival.
    if (glide->state() == QAbstractAnimation::Running && glide->endValue().toRectF() == target) return;
    // A glide left running would overwrite displayed at its next step.
    glide->stop();
    // Drags and another image jump; a new fit glides.
    if (stepped || session->dragMode() || Accessibility::instance().reduceMotion()) {
        displayed = target;
        return update();
    }
    // Starts from what is drawn now, so a target that changes in mid-glide causes no jump.
    glide->setStartValue(displayed);
    glide->setEndValue(target);
    glide->start();
}

const QImage& CropCanvas::fitted(QSize pixels) {
    // The cache key tells images of equal size apart. Ignoring the aspect ratio yields exactly the
    // requested pixels, which the size comparison needs; the proportions already come from
    // shownSize().
    const QImage& preview = session->preview();
    // Scaled once with high quality, then only copied while the frame moves.
    if (scaled.size() != pixels || scaledFrom != preview.cacheKey()) {
        scaled = preview.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        scaledFrom = preview.cacheKey();
    }
    return scaled;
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
    // From here on coordinates are relative to the picture's corner. Fractions become points: x =
    // 0.25 on a picture 400 wide puts the frame's left edge at 100.
    const QRectF frame(displayed.x() * dw, displayed.y() * dh, displayed.width() * dw,
                       displayed.height() * dh);
    painter.save();
    painter.setClipPath(shape);
    if (session->preview().isNull()) {
        painter.fillRect(QRectF(0, 0, dw, dh), Win::veil.resolve());
    } else {
        // Asks for device pixels, so at a pixel ratio of 2 a width of 300 points is drawn from 600
        // pixels.
        painter.drawImage(QRectF(0, 0, dw, dh), fitted(QSize(int(std::lround(dw * devicePixelRatioF())),
                                                             int(std::lround(dh * devicePixelRatioF())))));
    }
    // Under the odd-even rule the area inside both rectangles counts twice and stays unfilled, so
    // the dimming covers the picture outside the frame.
    QPainterPath mask;
    mask.setFillRule(Qt::OddEvenFill);
    mask.addRect(QRectF(0, 0, dw, dh));
    mask.addRect(frame);
    painter.fillPath(mask, QColor::fromRgbF(0, 0, 0, 0.42));
    // Ends the clip to the picture's shape, so that brackets and their shadows may reach past its
    // edge.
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

    // Each bracket is drawn about its own corner, so its blurred shadow is made once per arm length
    // and then only drawn while the frame moves.
    const double arm = armLength(frame.size());
    QPainterPathStroker stroker;
    stroker.setWidth(3);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    // The signs point the arms into the frame: at the top right corner, -1 and 1 draw them to the
    // left and downwards.
    const auto bracket = [&](QPointF corner, double across, double down) {
        QPainterPath arms;
        arms.moveTo(across * arm, 0);
        arms.lineTo(0, 0);
        arms.lineTo(0, down * arm);
        const QPainterPath stroke = stroker.createStroke(arms).simplified();
        painter.save();
        painter.translate(corner);
        ShadowCache::paint(painter, stroke, QColor::fromRgbF(0, 0, 0, 0.25), 1.5, QPointF(0, 0.5));
        painter.fillPath(stroke, Qt::white);
        painter.restore();
    };
    bracket(frame.topLeft(), 1, 1);
    bracket(frame.topRight(), -1, 1);
    bracket(frame.bottomLeft(), 1, -1);
    bracket(frame.bottomRight(), -1, -1);
}

void CropCanvas::mousePressEvent(QMouseEvent* event) {
    const QRectF picture = pictureRect();
    // The empty margin of the box takes no drags.
    if (event->button() != Qt::LeftButton || !picture.contains(event->position())) return event->ignore();
    dragging = true;
    // Kept relative to the picture, like the position passed on in mouseMoveEvent(), so the two
    // can be compared directly.
    dragStart = event->position() - picture.topLeft();
}

void CropCanvas::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging) return;
    const QRectF picture = pictureRect();
    // Passes the fixed start and the current position, not a step since the last move. The
    // position is not clamped here and can lie outside the picture.
    session->dragChanged(dragStart, event->position() - picture.topLeft(), picture.size());
}

void CropCanvas::mouseReleaseEvent(QMouseEvent* event) {
    // Releasing another button during a drag does not end it, and dragEnded() is called only after
    // a press that began a drag.
    if (!dragging || event->button() != Qt::LeftButton) return;
    dragging = false;
    session->dragEnded();
}
