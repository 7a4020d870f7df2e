#pragma once
// The orb panel's content view: it hosts the orb's views, which take no input, and turns every
// file drag and mouse event over the panel into a call on the orb controller. A press on the
// collapsed disc that moves 3 points or more moves the orb; a shorter one is a click.
//
// Pointer offsets are measured from the panel's centre with y growing downwards. While files are
// dragged over the panel the offset comes from the pointer's screen position (the drag event's
// own position only where the platform does not tell it). Only local files are taken from a drag,
// and a drag is only ever copied or linked, never moved.
//
// It also keeps the panel's input region (the disc and the shown labels, the whole panel while
// files are over it, wait for a choice or a refusal shows) and, where no compositor draws
// translucent windows, shapes the panel to what the orb paints, frame by frame.

#include "orb/OrbModel.h"

#include <QPointF>
#include <QPointer>
#include <QRegion>
#include <QSizeF>
#include <QStringList>
#include <QWidget>

#include <optional>

class OrbController;
class OrbRootView;
class QDragMoveEvent;
class QMimeData;

class OrbContainerView : public QWidget {
    Q_OBJECT
public:
    // A 112-point view hosting the orb's views drawn from model.
    explicit OrbContainerView(OrbModel& model, QWidget* parent = nullptr);

    // Where events go; held weakly: while it is gone every handler does nothing.
    void setController(OrbController* controller);
    OrbController* currentController() const;

    // The pointer offset of a point in the view from the view's centre, y down.
    QSizeF offset(QPointF windowPoint) const;
    // The pointer offset during a drag, from the pointer's screen position and the panel's frame;
    // fallback is the drag event's own position in the view, for platforms that do not tell.
    QSizeF dragOffset(QPointF fallback) const;
    // The paths of the local files among the dragged URLs; empty when there are none.
    static QStringList fileURLs(const QMimeData* data);

    // Where the panel takes pointer input; none for all of it.
    std::optional<QRegion> inputRegion() const;
    // Where the orb's drawing of this moment is at least half opaque: the window's shape where no
    // compositor draws translucent windows.
    QRegion paintedRegion();

    OrbRootView* hostingView() const { return hosting; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Answers a drag with copy (or link, when the source offers no copy); never move.
    static void acceptCopy(QDropEvent* event);
    // Reads the drag's files and offers them to the controller; answers whether it took them.
    bool offerDrag(QDropEvent* event);
    void updateWindowShape(bool askCompositor);
    void applyMask(const std::optional<QRegion>& mask);

    OrbModel& model;
    QPointer<OrbController> controller;
    OrbRootView* hosting = nullptr;
    // The press that may move the orb: where it happened on screen and where the panel was.
    std::optional<QPointF> mouseDownScreenPoint;
    std::optional<QPoint> windowOriginAtMouseDown;
    bool didDrag = false;
    // The answer the controller gave when the drag entered, for the move that follows at once.
    std::optional<bool> enterAnswer;
    std::optional<std::optional<QRegion>> appliedInput;
    std::optional<QRegion> appliedMask;
    std::optional<bool> compositing;
};
