#include "OrbContainerView.h"

#include "OrbPanel.h"
#include "orb/OrbMetrics.h"
#include "orb/OrbRootView.h"
#include "platform/FileUrl.h"
#include "platform/window/WindowSystem.h"

#include <QBitmap>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWindow>

#include <cmath>

namespace {

using Kind = OrbPhase::Kind;

QRegion circle(QPointF centre, double radius) {
    const QRectF square(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    return QRegion(square.toAlignedRect(), QRegion::Ellipse);
}

} // namespace

OrbContainerView::OrbContainerView(OrbModel& model, QWidget* parent)
    : QWidget(parent)
    , model(model) {
    const int side = static_cast<int>(OrbMetrics::collapsedSide);
    setGeometry(0, 0, side, side);
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(true);
    setAcceptDrops(true);
    hosting = new OrbRootView(model, this);
    hosting->setGeometry(rect());
    hosting->installEventFilter(this);
    // A drag that left while its button is held is looked at again until it ends or comes back.
    leftDragWatch.setInterval(50);
    connect(&leftDragWatch, &QTimer::timeout, this, [this] {
        leftDragHeld = true;
        followLeftDrag();
    });
    // Connected after the hosted views, so the label frames they report are current here.
    connect(&model, &OrbModel::changed, this, [this](OrbModel::Property property) {
        updateWindowShape(property == OrbModel::Property::phase);
    });
}

QSizeF OrbContainerView::offset(QPointF windowPoint) const {
    return {windowPoint.x() - width() / 2.0, windowPoint.y() - height() / 2.0};
}

QSizeF OrbContainerView::dragOffset(QPointF fallback) const {
    const QWidget* panel = window();
    if (!panel) return {0, 0};
    const std::optional<PointerState> pointer = WindowSystem::current().pointer();
    if (!pointer) return offset(fallback);
    const QPointF centre = QRectF(panel->geometry()).center();
    return {pointer->position.x() - centre.x(), pointer->position.y() - centre.y()};
}

QStringList OrbContainerView::filePaths(const QMimeData* data) {
    QStringList paths;
    if (!data || !data->hasUrls()) return paths;
    for (const QUrl& url : data->urls())
        if (const std::optional<QString> path = FileUrl::localPath(url)) paths.append(*path);
    return paths;
}

void OrbContainerView::acceptCopy(QDropEvent* event) {
    if (event->possibleActions() & Qt::CopyAction)
        event->setDropAction(Qt::CopyAction);
    else if (event->possibleActions() & Qt::LinkAction)
        event->setDropAction(Qt::LinkAction);
    else
        return event->ignore();
    event->accept();
}

bool OrbContainerView::offerDrag(QDropEvent* event) {
    if (!draggedPaths) draggedPaths = filePaths(event->mimeData());
    bool taken = false;
    Q_EMIT dragEntered(*draggedPaths, &taken);
    return taken;
}

void OrbContainerView::dragEnterEvent(QDragEnterEvent* event) {
    // Accepted whatever the answer: an ignored entry would hear nothing more of this drag, and
    // the drag is offered again on every move while it is refused.
    event->accept();
    leftDragWatch.stop();
    leftDragHeld = false;
    draggedPaths.reset();
    const bool taken = offerDrag(event);
    if (taken) Q_EMIT pointerMoved(dragOffset(event->position()));
    enterAnswer = taken;
}

void OrbContainerView::dragMoveEvent(QDragMoveEvent* event) {
    // Qt follows an entry with a move at once; that move carries the entry's answer.
    if (const std::optional<bool> entered = std::exchange(enterAnswer, std::nullopt)) {
        if (*entered)
            acceptCopy(event);
        else
            event->ignore();
        return;
    }
    if (model.phase().kind() != Kind::dragging && !offerDrag(event)) return event->ignore();
    Q_EMIT pointerMoved(dragOffset(event->position()));
    acceptCopy(event);
}

void OrbContainerView::dragLeaveEvent(QDragLeaveEvent*) {
    enterAnswer.reset();
    draggedPaths.reset();
    Q_EMIT dragExited();
    followLeftDrag();
}

void OrbContainerView::followLeftDrag() {
    // Qt tells no end of a drag that is not dropped here: a leave with the pointer still over the
    // panel and the button let go is a release over it. With the button still held it is a pass
    // over a place the window did not take at that moment (while it grows, or an Escape): the
    // drag goes on until the button is let go, and an entry again takes it up where it was.
    const std::optional<PointerState> pointer = WindowSystem::current().pointer();
    const bool over = pointer && QRectF(window()->geometry()).contains(pointer->position);
    if (over && pointer->anyButtonDown) return leftDragWatch.start();
    leftDragWatch.stop();
    if (over)
        Q_EMIT dragEnded();
    else if (leftDragHeld)
        Q_EMIT dragExited();
    leftDragHeld = false;
}

void OrbContainerView::dropEvent(QDropEvent* event) {
    enterAnswer.reset();
    draggedPaths.reset();
    Q_EMIT pointerMoved(dragOffset(event->position()));
    bool taken = false;
    Q_EMIT dropped(&taken);
    if (taken)
        acceptCopy(event);
    else
        event->ignore();
    Q_EMIT dragEnded();
}

void OrbContainerView::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton) {
        // Moving the orb, once a press on the disc has travelled 3 points.
        if (!mouseDownScreenPoint || !windowOriginAtMouseDown) return;
        const QPointF delta = event->globalPosition() - *mouseDownScreenPoint;
        if (!didDrag && std::hypot(delta.x(), delta.y()) < 3) return;
        didDrag = true;
        Q_EMIT orbMoved(QPointF(*windowOriginAtMouseDown) + delta);
        return;
    }
    if (event->buttons() != Qt::NoButton) return;
    const QSizeF at = offset(event->position());
    switch (model.phase().kind()) {
    case Kind::picking:
        Q_EMIT pointerMoved(at);
        break;
    case Kind::refused:
        Q_EMIT refusalHovered(at);
        break;
    default:
        Q_EMIT discHovered(OrbMetrics::onDisc(at));
    }
}

void OrbContainerView::leaveEvent(QEvent*) {
    Q_EMIT discHovered(false);
}

void OrbContainerView::mousePressEvent(QMouseEvent* event) {
    if (!window()->windowHandle()) return;
    const QSizeF at = offset(event->position());
    if (event->button() == Qt::RightButton) {
        Q_EMIT pressed();
        if (!model.isInteractive()) Q_EMIT menuRequested(event->globalPosition().toPoint());
        return;
    }
    if (event->button() != Qt::LeftButton) return;
    Q_EMIT pressed();
    const Kind phase = model.phase().kind();
    if (phase == Kind::picking) {
        Q_EMIT clicked(at);
    } else if (phase == Kind::refused) {
        Q_EMIT refusalClicked(at);
    } else if (!model.expanded() && OrbMetrics::onDisc(at)) {
        mouseDownScreenPoint = event->globalPosition();
        windowOriginAtMouseDown = window()->geometry().topLeft();
        didDrag = false;
    }
}

void OrbContainerView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    if (mouseDownScreenPoint) {
        if (didDrag)
            Q_EMIT orbMoveFinished();
        else
            Q_EMIT orbClicked();
    }
    mouseDownScreenPoint.reset();
    windowOriginAtMouseDown.reset();
}

void OrbContainerView::resizeEvent(QResizeEvent* event) {
    // The panel growing for files over the orb draws nothing before the window has the larger
    // size on screen: drawn into the window at its old size, the picture would show off its
    // centre, and what lies outside it black.
    auto* panel = qobject_cast<OrbPanel*>(window());
    const bool grew = event->size().expandedTo(event->oldSize()) != event->oldSize();
    if (grew && model.isInteractive() && panel && panel->contentView() == this &&
        !panel->windowSide().hasSizeOnScreen()) {
        growing = true;
        panel->setUpdatesEnabled(false);
    }
    QWidget::resizeEvent(event);
    hosting->setGeometry(rect());
    updateWindowShape(true);
}

std::optional<QRegion> OrbContainerView::inputRegion() const {
    const Kind phase = model.phase().kind();
    if (phase == Kind::dragging || phase == Kind::picking || phase == Kind::refused) return std::nullopt;
    const QPointF centre(width() / 2.0, height() / 2.0);
    QRegion region = circle(centre, OrbMetrics::discReach);
    for (const QRectF& label : {model.requestRect(), model.noticeRect()})
        if (!label.isEmpty()) region += label.translated(centre).toAlignedRect();
    return region & rect();
}

QRegion OrbContainerView::paintedRegion() {
    return shapeOf(hosting->picture(devicePixelRatioF()));
}

QRegion OrbContainerView::shapeOf(const QImage& picture) const {
    // In points: one bit per point, whatever the picture's pixel ratio.
    QImage points = picture.size() == size() ? picture : picture.scaled(size(), Qt::IgnoreAspectRatio);
    points.setDevicePixelRatio(1);
    return QRegion(QBitmap::fromImage(points.createAlphaMask(Qt::ThresholdAlphaDither)));
}

bool OrbContainerView::eventFilter(QObject* watched, QEvent* event) {
    // Just before the orb is drawn: the picture that shapes the panel is the one it shows.
    if (watched == hosting && event->type() == QEvent::Paint && !hosting->isCompositing()) {
        QImage picture = hosting->picture(devicePixelRatioF());
        applyMask(shapeOf(picture));
        hosting->showAtNextPaint(std::move(picture));
    }
    return false;
}




void OrbContainerView::sizeArrivedOnScreen() {
    auto* panel = qobject_cast<OrbPanel*>(window());
    if (!growing || !panel || !panel->windowSide().hasSizeOnScreen()) return;
    growing = false;
    panel->setUpdatesEnabled(true);
    // Drawn again at the size now on screen, shaped just before it shows; once the event that
    // told of the size is handled, since what was asked while the panel was not drawn is lost.
    QMetaObject::invokeMethod(this, [this] { hosting->repaint(); }, Qt::QueuedConnection);
}

void OrbContainerView::applyMask(const std::optional<QRegion>& mask) {
    auto* panel = qobject_cast<OrbPanel*>(window());
    if (!panel || appliedMask == mask) return;
    panel->windowSide().setShape(mask);
    appliedMask = mask;
}

void OrbContainerView::updateWindowShape(bool reshapeNow) {
    auto* panel = qobject_cast<OrbPanel*>(window());
    if (!panel || panel->contentView() != this) return;
    const std::optional<QRegion> input = inputRegion();
    if (appliedInput != input) {
        panel->windowSide().setInputRegion(input);
        appliedInput = input;
    }
    // Without a compositor each drawing of the orb shapes the panel just before it shows, so the
    // shape never holds what is not drawn yet (that shows black). The panel is not drawn while a
    // larger size for the ring is on its way to the screen: the disc growing into the ring shows
    // nothing meanwhile, since the window manager moves what was drawn away from the new centre;
    // an open ring under a drag keeps its shape, so the pointer stays on the orb while the ring
    // shifts for that moment. A panel not on screen is shaped at once. Whether a compositor runs
    // the hosted views have asked the window system (a round trip) on that new size or phase,
    // before this runs.
    if (hosting->isCompositing())
        applyMask(std::nullopt);
    else if (growing) {
        if (!(model.isInteractive() && model.expanded())) applyMask(QRegion());
    } else if (reshapeNow && isOnScreen())
        hosting->update();
    else if (reshapeNow)
        applyMask(paintedRegion());
}

bool OrbContainerView::isOnScreen() const {
    const QWindow* shown = window()->windowHandle();
    return shown && shown->isExposed();
}
