#pragma once
// The merge-order grid: a view of the order model's rows as cards, four a row, in a fixed layout
// that does not depend on the view's width, drawn by the order delegate. Cards are selected by
// click, modifier click, keyboard or a rubber band, dragged inside the grid only (the view
// reports where they were dropped; whoever owns the model moves them; a drag held near the top or
// bottom edge scrolls the grid), slide to their new place when a row moves, and are previewed
// with Space or a double click.

#include <QAbstractItemView>
#include <QHash>
#include <QPointer>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class OrderDelegate;
class QDrag;
class QScrollBar;
class QTimer;
class QVariantAnimation;

class OrderGridView : public QAbstractItemView {
    Q_OBJECT
public:
    explicit OrderGridView(QWidget* parent = nullptr);
    ~OrderGridView() override;

    void setModel(QAbstractItemModel* model) override;

    // Where a card stands in the grid's content, y down from its top.
    static QRect itemRect(int position);
    static int contentHeight(int count);

    // The rows whose cards are at least partly in view.
    std::vector<int> visibleRows() const;
    // Whether moved cards are still sliding to their places.
    bool isAnimating() const;
    // The number a card's badge shows: its row + 1, except on cards that slid and have not
    // been renumbered yet.
    int badgeNumber(int row) const { return staleNumbers.value(row, row + 1); }

    // Opens the preview on the grid's files, or moves an open preview to the first selected card.
    void showPreview();

    // The row in front of which cards dropped at a point of the viewport land.
    int dropPosition(QPoint point) const;
    // The drop position the bar shows while a drag of this grid is over it.
    std::optional<int> dropIndicator() const { return dropSlot; }
    // The rows of the drag of this grid in progress, ascending; empty when none runs.
    const std::vector<int>& draggedRows() const { return dragged; }
    // Whether a drag of this grid held near the top or bottom edge is scrolling it.
    bool isScrollingAtEdge() const;

    // How a started drag runs until it ends: by default the platform's drag loop. Tests set
    // their own, delivering the drag's events themselves.
    using DragLoop = std::function<Qt::DropAction(QDrag&)>;
    void setDragLoop(DragLoop loop) { dragLoop = std::move(loop); }

    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;

public Q_SLOTS:
    // Selects exactly count rows from first on, the first of them current.
    void selectRows(int first, int count);
    void reset() override;

Q_SIGNALS:
    // The dragged rows (ascending) were dropped in front of row to.
    void rowsDropped(const std::vector<int>& rows, int to);

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex& index) const override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void updateGeometries() override;

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // A row of the model has moved: the cards between its old and new place slide there.
    void slide(int from, int to);
    // Shows every visible card's badge with its current position.
    void renumber();
    void stopSliding();
    bool isOwnDrag(const QDropEvent* event) const;
    void trackDrag(QDropEvent* event);
    void showDropAt(QPoint point);
    // Pixels a tick of the edge scroll moves the grid for a drag at the point: negative up,
    // positive down, zero outside the edge bands or where the grid cannot scroll further.
    int edgeScrollStep(QPoint point) const;
    void scrollAtEdge();
    void stopEdgeScroll();
    void clearDropIndicator();
    QRectF gapFrame() const;
    QPixmap dragPicture(const std::vector<int>& rows) const;
    QItemSelection selectionOf(const std::vector<int>& rows) const;
    void placeScroller();

    OrderDelegate* delegate = nullptr;
    QMetaObject::Connection rowsMovedConnection;

    // The drag of this grid in progress: its rows, and its data, which an in-process drop hands
    // back as is.
    std::vector<int> dragged;
    QPointer<QMimeData> dragData;
    std::optional<int> dropSlot;
    // The drop lands after the last card of this row rather than before the next row's first.
    bool dropEndsRow = false;
    // Where the drag was last over the viewport, and the timer that scrolls while it is held near
    // an edge: a drag that stays still sends no further events.
    QPoint dragPoint;
    QTimer* edgeScroller = nullptr;

    // The rubber band, in content coordinates, while the mouse selects by dragging over space.
    std::optional<QPoint> bandStart;
    QPoint bandEnd;

    // A card slide: where each moved card starts from (relative to its place) and the number its
    // badge keeps until the slide has finished.
    QVariantAnimation* sliding = nullptr;
    QHash<int, QPointF> slideFrom;
    int slideLead = -1;
    QHash<int, int> staleNumbers;

    QScrollBar* scroller = nullptr;
    DragLoop dragLoop;
};
