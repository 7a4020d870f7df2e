#pragma once
// The orb panel's content view: it hosts the orb's views, which take no input, and reports every
// file drag and mouse event over the panel as a signal, sorted by the orb's phase; the orb
// controller connects them. A press on the collapsed disc that moves 3 points or more moves the
// orb; a shorter one is a click.
//
// Pointer offsets are measured from the panel's centre with y growing downwards. While files are
// dragged over the panel the offset comes from the pointer's screen position (the drag event's
// own position only where the platform does not tell it). Only local files are taken from a drag,
// and a drag is only ever copied or linked, never moved.
//
// It also keeps the panel's input region (the disc and the shown labels, the whole panel while
// files are over it, wait for a choice or a refusal shows) and, where no compositor draws
// translucent windows, shapes the panel to what the orb paints, frame by frame.

#include "engine/SourceImage.h"
#include "orb/OrbModel.h"

#include <QImage>
#include <QPointF>
#include <QRegion>
#include <QSizeF>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <optional>
#include <vector>

class OrbRootView;
class QDragMoveEvent;
class QMimeData;

class OrbContainerView : public QWidget {
    Q_OBJECT
public:
    // A 112-point view hosting the orb's views drawn from model.
    explicit OrbContainerView(OrbModel& model, QWidget* parent = nullptr);

    // The pointer offset of a point in the view from the view's centre, y down.
    QSizeF offset(QPointF windowPoint) const;
    // The pointer offset during a drag, from the pointer's screen position and the panel's frame;
    // fallback is the drag event's own position in the view, for platforms that do not tell.
    QSizeF dragOffset(QPointF fallback) const;
    // The paths of the local files among the dragged URLs; empty when there are none.
    static QStringList filePaths(const QMimeData* data);

    // Where the panel takes pointer input; none for all of it.
    std::optional<QRegion> inputRegion() const;
    // Where the orb's drawing of this moment is opaque: the window's shape where no compositor
    // draws translucent windows (the drawing then leaves out what is less than half covered).
    QRegion paintedRegion();

    OrbRootView* hostingView() const { return hosting; }

    // The window's new size has arrived on screen: the orb is shaped and shown at it.
    void sizeArrivedOnScreen();

Q_SIGNALS:
    // Files dragged in, or a drag moving over the panel while not taken: the local paths as
    // dragged. A receiver that takes them sets *taken; then the drag is copied.
    void dragEntered(const QStringList& paths, bool* taken);
    // The drag left the panel; when it ended over the panel (released or cancelled there),
    // dragEnded follows.
    void dragExited();
    void dragEnded();
    // The drag was dropped; a receiver that starts something with it sets *taken. dragEnded
    // follows.
    void dropped(bool* taken);
    // The pointer moved while files are over the orb or wait for a choice.
    void pointerMoved(QSizeF offset);
    // The pointer moved over the panel otherwise: whether it is on the disc; false when it left.
    void discHovered(bool onDisc);
    // Any press of a mouse button on the panel, before what it does.
    void pressed();
    // A left click while files wait for a choice, and one on the collapsed disc.
    void clicked(QSizeF offset);
    void orbClicked();
    // The pointer over, and a click on, a refusal.
    void refusalHovered(QSizeF offset);
    void refusalClicked(QSizeF offset);
    // A press on the disc moved the orb: the panel's top-left corner it asks for; then where the
    // press ended.
    void orbMoved(QPointF origin);
    void orbMoveFinished();
    // A right-click while no files are over the orb: the orb's menu, at that screen point.
    void menuRequested(QPoint globalPosition);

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
    // Reads the drag's files and offers them; answers whether they were taken.
    bool offerDrag(QDropEvent* event);
    // After a drag left: its end when released over the panel, its exit once the pointer is out.
    void followLeftDrag();
    void updateWindowShape(bool reshapeNow);
    // Whether the panel is shown on screen, where its drawings shape it.
    bool isOnScreen() const;
    void applyMask(const std::optional<QRegion>& mask);
    // The opaque part of a picture of the orb, in points.
    QRegion shapeOf(const QImage& picture) const;

    OrbModel& model;
    OrbRootView* hosting = nullptr;
    // The press that may move the orb: where it happened on screen and where the panel was.
    std::optional<QPointF> mouseDownScreenPoint;
    std::optional<QPoint> windowOriginAtMouseDown;
    bool didDrag = false;
    // The answer the drag got when it entered, for the move that follows at once.
    std::optional<bool> enterAnswer;
    // The files of the drag over the panel, read once as it entered: the source sends the whole
    // list on every read, which for thousands of files holds the orb for much of a second.
    std::optional<QStringList> draggedPaths;
    // The panel has grown for the ring and waits for the window to have that size on screen.
    bool growing = false;
    QTimer leftDragWatch;
    // The drag left with its button held over the panel and has not come back yet.
    bool leftDragHeld = false;
    std::optional<std::optional<QRegion>> appliedInput;
    std::optional<QRegion> appliedMask;
};
