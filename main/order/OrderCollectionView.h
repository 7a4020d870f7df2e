#pragma once
// The grid's view: the session's files as cards, four a row, in a fixed layout that does not
// depend on the view's width. Cards are selected by click, modifier click, keyboard or a rubber
// band, reordered by dragging them inside the grid only, and previewed with Space or a double
// click.

#include "PreviewPanel.h"

#include <QAbstractItemView>
#include <QHash>
#include <QPointer>

#include <functional>
#include <optional>
#include <vector>

class OrderSession;
class QDrag;
class QScrollBar;
class QVariantAnimation;

namespace OrderGrid {
class Coordinator;
}

class OrderCollectionView : public QAbstractItemView, public PreviewController {
    Q_OBJECT
public:
    explicit OrderCollectionView(QWidget* parent = nullptr);
    ~OrderCollectionView() override;

    OrderSession* order() const { return m_order; }
    void setOrder(OrderSession* session) { m_order = session; }
    OrderGrid::Coordinator* coordinator() const;
    // The position the preview opens at.
    int previewStart() const { return m_previewStart; }

    // Where a card stands in the grid's content, y down from its top.
    static QRect itemRect(int position);
    static int contentHeight(int count);

    // The positions whose cards are at least partly in view.
    std::vector<int> visibleRows() const;
    // Redraws one card.
    void refreshItem(int position);
    // The session's order changes by change(): one card slides from one position to another
    // (at once when the desktop asks for less motion), then finished() runs; or everything is
    // shown anew.
    void moveItem(int from, int to, const std::function<void()>& change, std::function<void()> finished);
    void reloadData(const std::function<void()>& change);
    bool isAnimating() const;
    // Shows every visible card's badge with its current position.
    void renumber();
    // The number a card's badge shows: its position + 1, except on cards that slid and have not
    // been renumbered yet.
    int badgeNumber(int position) const { return m_staleNumbers.value(position, position + 1); }
    // Selects exactly the positions first up to, not including, end.
    void selectItems(int first, int end);

    // Opens the preview on the grid's files, or moves an open preview to the first selected card.
    void showPreview();

    // The position in front of which cards dropped at a point of the viewport land.
    int dropPosition(QPoint point) const;
    // The drop position the bar shows while a drag of this grid is over it.
    std::optional<int> dropIndicator() const { return m_dropSlot; }

    // How a started drag runs until it ends: by default the platform's drag loop. Tests set
    // their own, delivering the drag's events themselves.
    using DragLoop = std::function<Qt::DropAction(QDrag&)>;
    static void setDragLoop(DragLoop loop);

    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;

    // Taking over the preview panel.
    bool acceptsPreviewPanelControl(PreviewPanel& panel) override;
    void beginPreviewPanelControl(PreviewPanel& panel) override;
    void endPreviewPanelControl(PreviewPanel& panel) override;
    int numberOfPreviewItems(PreviewPanel& panel) override;
    std::optional<QString> previewItemAt(PreviewPanel& panel, int index) override;
    bool handlePreviewEvent(PreviewPanel& panel, QKeyEvent& event) override;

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
    bool isOwnDrag(const QDropEvent* event) const;
    void trackDrag(QDropEvent* event);
    void clearDropIndicator();
    QRectF gapFrame() const;
    QPixmap dragPicture(const std::vector<int>& positions) const;
    QItemSelection selectionOf(const std::vector<int>& positions) const;
    void placeScroller();

    QPointer<OrderSession> m_order;
    int m_previewStart = 0;

    // The drag of this grid in progress: its data, which an in-process drop hands back as is.
    QPointer<QMimeData> m_dragData;
    std::optional<int> m_dropSlot;
    // The drop lands after the last card of this row rather than before the next row's first.
    bool m_dropEndsRow = false;

    // The rubber band, in content coordinates, while the mouse selects by dragging over space.
    std::optional<QPoint> m_bandStart;
    QPoint m_bandEnd;

    // A card slide: where each moved card starts from (relative to its place) and the number its
    // badge keeps until the slide has finished.
    QVariantAnimation* m_slide = nullptr;
    QHash<int, QPointF> m_slideFrom;
    int m_slideLead = -1;
    QHash<int, int> m_staleNumbers;

    QScrollBar* m_scroller = nullptr;
};
