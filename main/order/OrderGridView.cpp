/*
 * Lays the model's rows out as a grid of cards with a fixed number of columns, and handles their
 * scrolling, selection, preview and dragging. Layout is computed in content coordinates, which
 * differ from the viewport's by verticalOffset. A drag starts in startDrag, the drag events keep
 * dropSlot up to date for painting, and dropEvent emits rowsDropped without reordering anything
 * itself. When the model then reports a moved row, slide records how far cards are from their new
 * places, and paintEvent shrinks those distances to zero as the animation runs.
 */
#include "OrderGridView.h"

#include "OrderBadge.h"
#include "OrderCell.h"
#include "OrderDelegate.h"
#include "OrderModel.h"
#include "PreviewPanel.h"
#include "orb/Motion.h"
#include "orb/Theme.h"
#include "platform/desktop/Accessibility.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTimer>
#include <QVariantAnimation>

#include <algorithm>
#include <utility>

namespace {

// Distance from one card's left edge to the next one's, and below it from one row's top to the
// next one's; layout and hit tests both divide and multiply by these.
constexpr int pitchX = OrderCell::size.width() + OrderCell::gap;
constexpr int pitchY = OrderCell::size.height() + OrderCell::lineGap;
// Share of a card's width, from its left edge, over which a drop still lands in front of it.
constexpr double frontShare = 0.75;
// How close to the top or bottom edge a drag scrolls the grid, how often, and by how much a tick:
// faster the closer the pointer is to the edge.
constexpr int scrollMargin = 24;
constexpr int edgeScrollInterval = 20;
constexpr int slowestEdgeStep = 2;
constexpr int fastestEdgeStep = 14;
constexpr int scrollerWidth = 10;
// Where the card stands in a drag's picture: room around it for its shadow, and above and to its
// right for the count badge.
constexpr int dragMargin = 4;
constexpr int dragBadgeRoom = int(OrderBadge::height / 2);
constexpr QPoint dragCardOrigin(dragMargin, dragMargin + dragBadgeRoom);

// Rounds up, so a partly filled last row counts as a row: with four columns, 5 cards take (5 + 3)
// / 4 = 2 rows, and no cards take 0.
int rowsFor(int count) {
    return (count + OrderCell::columns - 1) / OrderCell::columns;
}

// A slim scroll bar laid over the grid's right margin, so that the four columns keep their width
// when the list scrolls: only its knob is drawn.
class OverlayScroller : public QScrollBar {
public:
    explicit OverlayScroller(QWidget* parent)
        : QScrollBar(Qt::Vertical, parent) {
        // Makes the bar repaint when the pointer enters or leaves, which the thicker, darker knob
        // under the mouse needs.
        setAttribute(Qt::WA_Hover);
        setCursor(Qt::ArrowCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QStyleOptionSlider option;
        initStyleOption(&option);
        const QRect knob =
            style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
        if (knob.isEmpty()) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A knob being dragged stays thick even when the pointer slips off the narrow bar.
        const double thickness = underMouse() || isSliderDown() ? 7 : 5;
        const QRectF bar(width() / 2.0 - thickness / 2, knob.top() + 1, thickness, knob.height() - 2);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Win::text.withOpacity(underMouse() || isSliderDown() ? 0.45 : 0.3).resolve());
        painter.drawRoundedRect(bar, thickness / 2, thickness / 2);
    }
};

} // namespace

OrderGridView::OrderGridView(QWidget* parent)
    : QAbstractItemView(parent) {
    // First: the base class asks for the scroll ranges as soon as it is set up.
    scroller = new OverlayScroller(this);
    // Hidden until the range handler below finds something to scroll.
    scroller->hide();
    setFrameShape(QFrame::NoFrame);
    viewport()->setAutoFillBackground(false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDefaultDropAction(Qt::MoveAction);
    // The view paints its own bar in the gap between cards instead of Qt's indicator.
    setDropIndicatorShown(false);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The built-in vertical bar is never shown but still holds the scroll position and range; the
    // overlay mirrors it.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAutoScrollMargin(scrollMargin);
    edgeScroller = new QTimer(this);
    edgeScroller->setInterval(edgeScrollInterval);
    connect(edgeScroller, &QTimer::timeout, this, &OrderGridView::scrollAtEdge);
    delegate = new OrderDelegate(this);
    setItemDelegate(delegate);

    // updateGeometries sets the range of the hidden bar, and the overlay follows from here,
    // visible only when the content is higher than the viewport.
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this](int minimum, int maximum) {
        scroller->setRange(minimum, maximum);
        scroller->setPageStep(verticalScrollBar()->pageStep());
        scroller->setVisible(maximum > minimum);
    });
    // The two bars drive each other. This does not loop, because setValue emits nothing when the
    // value stays the same.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, scroller, &QScrollBar::setValue);
    connect(scroller, &QScrollBar::valueChanged, verticalScrollBar(), &QScrollBar::setValue);

    sliding = new QVariantAnimation(this);
    // The animated value is the share of the way still to go, by which paintEvent multiplies a
    // card's offset: 1 at the old place, 0 at the new one.
    sliding->setStartValue(1.0);
    sliding->setEndValue(0.0);
    sliding->setDuration(int(Motion::layoutDuration * 1000));
    sliding->setEasingCurve(Motion::layout.easingCurve());
    connect(sliding, &QVariantAnimation::valueChanged, viewport(), qOverload<>(&QWidget::update));
    connect(sliding, &QVariantAnimation::finished, this, [this] {
        slideFrom.clear();
        renumber();
    });
    connect(&Appearance::instance(), &Appearance::changed, viewport(), qOverload<>(&QWidget::update));
}

// The preview panel is reached through a static accessor and can outlive this view, so it is
// closed here if this view is its owner.
OrderGridView::~OrderGridView() {
    if (PreviewPanel* panel = PreviewPanel::existing(); panel && panel->owner() == this) panel->close();
}

void OrderGridView::setModel(QAbstractItemModel* model) {
    // A model that is replaced must no longer start slides in this view.
    disconnect(rowsMovedConnection);
    QAbstractItemView::setModel(model);
    if (!model) return;
    rowsMovedConnection = connect(model, &QAbstractItemModel::rowsMoved, this,
                                  [this](const QModelIndex&, int start, int, const QModelIndex&, int row) {
                                      // Qt gives the destination as counted before the move, so a
                                      // move down is one too high: row 1 moved to 3 arrives as
                                      // start 1, row 4, and one moved from 3 to 1 as start 3, row
                                      // 1. The end of the moved range is ignored, so a move must
                                      // carry a single row.
                                      slide(start, row > start ? row - 1 : row);
                                  });
}

// Layout

QRect OrderGridView::itemRect(int position) {
    // The result is in content coordinates, not shifted by scrolling. With four columns, position
    // 5 is in column 1 of row 1. The position is not checked against the model.
    const int column = position % OrderCell::columns;
    const int row = position / OrderCell::columns;
    return {OrderCell::inset + column * pitchX, OrderCell::topInset + row * pitchY, OrderCell::size.width(),
            OrderCell::size.height()};
}

int OrderGridView::contentHeight(int count) {
    const int rows = rowsFor(count);
    if (rows == 0) return 0;
    // The last row has no line gap below it but the bottom inset instead: two rows give the top
    // inset, two card heights, one line gap and the inset.
    return OrderCell::topInset + rows * pitchY - OrderCell::lineGap + OrderCell::inset;
}

QRect OrderGridView::visualRect(const QModelIndex& index) const {
    if (!index.isValid()) return {};
    return itemRect(index.row()).translated(0, -verticalOffset());
}

QModelIndex OrderGridView::indexAt(const QPoint& point) const {
    if (!model()) return {};
    const QPoint at = point + QPoint(0, verticalOffset());
    // Integer division rounds towards zero, so a point just left of or above the first card would
    // still count as column or row 0; the test against the insets below rejects it.
    const int column = (at.x() - OrderCell::inset) / pitchX;
    const int row = (at.y() - OrderCell::topInset) / pitchY;
    if (at.x() < OrderCell::inset || at.y() < OrderCell::topInset || column >= OrderCell::columns) return {};
    const int position = row * OrderCell::columns + column;
    // The division also assigns the gaps to a card, so the card's own rectangle has the last word
    // and a point in a gap yields no index.
    if (position >= model()->rowCount() || !itemRect(position).contains(at)) return {};
    return model()->index(position, 0);
}

void OrderGridView::scrollTo(const QModelIndex& index, ScrollHint hint) {
    if (!index.isValid()) return;
    const QRect item = itemRect(index.row());
    const int height = viewport()->height();
    // Keeps the top inset above the card, so that the first row scrolls to exactly 0. The bottom
    // variant keeps a line gap below the card; its + 1 is there because QRect::bottom is the last
    // row of pixels inside. Values outside the range are clamped by the scroll bar.
    const int top = item.top() - OrderCell::topInset;
    const int bottom = item.bottom() + 1 + OrderCell::lineGap - height;
    QScrollBar* bar = verticalScrollBar();
    switch (hint) {
    case PositionAtTop:
        bar->setValue(top);
        break;
    case PositionAtBottom:
        bar->setValue(bottom);
        break;
    case PositionAtCenter:
        bar->setValue(item.center().y() - height / 2);
        break;
    case EnsureVisible:
        if (item.top() < verticalOffset())
            bar->setValue(top);
        else if (item.bottom() + 1 > verticalOffset() + height)
            bar->setValue(bottom);
        break;
    }
}

QModelIndex OrderGridView::moveCursor(CursorAction action, Qt::KeyboardModifiers) {
    const int count = model() ? model()->rowCount() : 0;
    if (count == 0) return {};
    const QModelIndex current = currentIndex();
    // Without a current card, whatever key was pressed leads to the first one.
    if (!current.isValid()) return model()->index(0, 0);
    // At least one row, so that paging still moves in a viewport lower than a card.
    const int perPage = std::max(1, viewport()->height() / pitchY) * OrderCell::columns;
    int position = current.row();
    switch (action) {
    case MoveLeft:
    case MovePrevious:
        // Left and right run on across row ends: with four columns, left from position 4 goes to
        // 3, the last card of the row above.
        --position;
        break;
    case MoveRight:
    case MoveNext:
        ++position;
        break;
    case MoveUp:
        position -= OrderCell::columns;
        break;
    case MoveDown:
        position += OrderCell::columns;
        break;
    case MoveHome:
        position = 0;
        break;
    case MoveEnd:
        position = count - 1;
        break;
    case MovePageUp:
        position -= perPage;
        break;
    case MovePageDown:
        position += perPage;
        break;
    }
    if (position < 0 || position >= count) {
        // Up from the first row or down from the last stays put; paging stops at the ends.
        if (action == MovePageUp)
            position = 0;
        else if (action == MovePageDown)
            position = count - 1;
        else
            position = current.row();
    }
    return model()->index(position, 0);
}

int OrderGridView::horizontalOffset() const {
    return 0;
}

int OrderGridView::verticalOffset() const {
    return verticalScrollBar()->value();
}

bool OrderGridView::isIndexHidden(const QModelIndex&) const {
    return false;
}

// Joins neighbouring positions into one range each, so {0, 1, 2, 5} becomes 0 to 2 and 5 alone.
// The positions must be in ascending order without duplicates, or runs are missed.
QItemSelection OrderGridView::selectionOf(const std::vector<int>& positions) const {
    QItemSelection selection;
    if (!model()) return selection;
    for (size_t i = 0; i < positions.size();) {
        size_t j = i;
        while (j + 1 < positions.size() && positions[j + 1] == positions[j] + 1)
            ++j;
        selection.select(model()->index(positions[i], 0), model()->index(positions[j], 0));
        i = j + 1;
    }
    return selection;
}

void OrderGridView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) {
    if (!model() || !selectionModel()) return;
    // The rectangle comes in viewport coordinates and may have a negative size when the band is
    // dragged up or left, hence normalized before it is compared with the cards.
    const QRect area = rect.normalized().translated(0, verticalOffset());
    std::vector<int> positions;
    for (int position = 0, count = model()->rowCount(); position < count; ++position)
        if (itemRect(position).intersects(area)) positions.push_back(position);
    // An empty selection is passed on as well, since the command may ask for the old selection to
    // be cleared, as when empty space is clicked.
    selectionModel()->select(selectionOf(positions), command);
}

QRegion OrderGridView::visualRegionForSelection(const QItemSelection& selection) const {
    QRegion region;
    for (const QModelIndex& index : selection.indexes())
        region += visualRect(index);
    return region;
}

void OrderGridView::updateGeometries() {
    const int count = model() ? model()->rowCount() : 0;
    QScrollBar* bar = verticalScrollBar();
    bar->setSingleStep(20);
    // The page steps come before the range, because the rangeChanged handler copies the page step.
    // The overlay's is also set directly, since that signal is not sent when only the viewport's
    // height changed and the range did not.
    bar->setPageStep(viewport()->height());
    scroller->setPageStep(viewport()->height());
    bar->setRange(0, std::max(0, contentHeight(count) - viewport()->height()));
    horizontalScrollBar()->setRange(0, 0);
    QAbstractItemView::updateGeometries();
}

void OrderGridView::placeScroller() {
    scroller->setGeometry(width() - scrollerWidth - 3, 4, scrollerWidth, std::max(0, height() - 8));
}

void OrderGridView::resizeEvent(QResizeEvent* event) {
    QAbstractItemView::resizeEvent(event);
    placeScroller();
}

std::vector<int> OrderGridView::visibleRows() const {
    std::vector<int> rows;
    const int count = model() ? model()->rowCount() : 0;
    const QRect shown(0, verticalOffset(), viewport()->width(), viewport()->height());
    // Skips straight to the first grid row that can be in view. That row may show nothing but the
    // gap below its cards, which the intersection test sorts out. Rows come out in ascending
    // order, and the loop can stop at the first card below the viewport because tops never
    // decrease.
    const int first = std::max(0, (shown.top() - OrderCell::topInset) / pitchY) * OrderCell::columns;
    for (int position = first; position < count; ++position) {
        const QRect item = itemRect(position);
        if (item.top() > shown.bottom()) break;
        if (item.intersects(shown)) rows.push_back(position);
    }
    return rows;
}

// Changes of the order

void OrderGridView::stopSliding() {
    // An animation stopped before its end does not emit finished, so the offsets and old numbers
    // are cleared here as well.
    sliding->stop();
    slideFrom.clear();
    staleNumbers.clear();
}

void OrderGridView::slide(int from, int to) {
    // A slide still running is cut short and its cards jump to their places, because its offsets
    // belong to rows as they were before this move. With reduced motion or a hidden view, the
    // cards simply appear in their new places.
    stopSliding();
    if (Accessibility::instance().reduceMotion() || !isVisible()) {
        viewport()->update();
        return;
    }
    // Every card from the old place to the new one changes place: the moved one, and those
    // between that make room by one.
    slideLead = to;
    for (int row = std::min(from, to); row <= std::max(from, to); ++row) {
        // The model has already moved the row, so this finds where the card now at row came from.
        // From 1 to 3, row 1 was at 2, row 2 at 3 and row 3 at 1. From 3 to 1, row 1 was at 3, row
        // 2 at 1 and row 3 at 2.
        const int old = row == to ? from : (from < to ? row + 1 : row - 1);
        slideFrom.insert(row, QPointF(itemRect(old).topLeft() - itemRect(row).topLeft()));
        // The number the card had before the move, kept until renumber clears it at the end of the
        // slide.
        staleNumbers.insert(row, old + 1);
    }
    sliding->start();
}

void OrderGridView::reset() {
    // Before the base class resets, since the recorded offsets refer to rows of the old list.
    stopSliding();
    QAbstractItemView::reset();
    viewport()->update();
}

bool OrderGridView::isAnimating() const {
    return sliding->state() == QAbstractAnimation::Running;
}

void OrderGridView::renumber() {
    staleNumbers.clear();
    viewport()->update();
}

// Rows outside the model are dropped: first -1 and count 3 select rows 0 and 1. If none remain,
// the selection is cleared and the current card stays.
void OrderGridView::selectRows(int first, int count) {
    if (!model() || !selectionModel()) return;
    std::vector<int> rows;
    for (int row = std::max(first, 0); row < std::min(first + count, model()->rowCount()); ++row)
        rows.push_back(row);
    selectionModel()->select(selectionOf(rows), QItemSelectionModel::ClearAndSelect);
    // NoUpdate moves the keyboard position to the first row without touching the selection just
    // made.
    if (!rows.empty())
        selectionModel()->setCurrentIndex(model()->index(rows.front(), 0), QItemSelectionModel::NoUpdate);
}

// Drawing

void OrderGridView::paintEvent(QPaintEvent*) {
    if (!model()) return;
    QPainter painter(viewport());
    const int count = model()->rowCount();
    const double remaining = isAnimating() ? sliding->currentValue().toDouble() : 0;

    // Cards that slide are drawn above those that stay, the moved one above all.
    std::vector<int> rows = visibleRows();
    // visibleRows goes by the final places. A card whose final place is out of view may still
    // cross the viewport on its way, so sliding cards are added.
    for (auto it = slideFrom.cbegin(); it != slideFrom.cend(); ++it)
        if (std::find(rows.begin(), rows.end(), it.key()) == rows.end()) rows.push_back(it.key());
    const auto layer = [this](int row) { return row == slideLead ? 2 : slideFrom.contains(row) ? 1 : 0; };
    // A stable sort keeps the ascending order of rows within a layer.
    std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) { return layer(a) < layer(b); });

    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QStyle::State plain = option.state & ~QStyle::State_Selected;
    for (int row : rows) {
        // Rows taken from slideFrom may lie past the end if the list got shorter during the slide.
        if (row >= count) continue;
        const QModelIndex index = model()->index(row, 0);
        option.rect = visualRect(index);
        option.state = plain;
        if (selectionModel() && selectionModel()->isSelected(index)) option.state |= QStyle::State_Selected;
        // A row without an entry yields a null offset, so cards that stay put are painted without
        // changing the painter.
        const QPointF from = slideFrom.value(row) * remaining;
        if (from.isNull()) {
            delegate->paintCard(&painter, option, index, badgeNumber(row));
            continue;
        }
        painter.save();
        painter.translate(from);
        delegate->paintCard(&painter, option, index, badgeNumber(row));
        painter.restore();
    }

    if (dropSlot) delegate->paintDropBar(&painter, gapFrame().translated(0, -verticalOffset()));

    if (bandStart) {
        // The band is kept in content coordinates, so it stays with the cards while the grid
        // scrolls. The half pixel puts the one-pixel outline in the middle of a pixel row, where
        // it is drawn sharp.
        const QRectF band =
            QRectF(QRectF(*bandStart, bandEnd).normalized()).translated(0.5, 0.5 - verticalOffset());
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(withOpacity(Sky::appleBottom, 0.9), 1));
        painter.setBrush(withOpacity(Sky::appleBottom, 0.2));
        painter.drawRoundedRect(band, 2, 2);
    }
}

QRectF OrderGridView::gapFrame() const {
    // The frame is in content coordinates; paintEvent shifts it by the scroll position.
    if (!dropSlot || !model() || model()->rowCount() == 0) return {};
    const int slot = *dropSlot;
    const int count = model()->rowCount();
    // In front of a card, or behind the card before it when the drop ends that card's row.
    if (slot < count && !dropEndsRow) {
        const QRect card = itemRect(slot);
        return {double(card.left() - OrderCell::gap), double(card.top()), double(OrderCell::gap),
                double(card.height())};
    }
    // With four columns, slot 4 with dropEndsRow gives the gap to the right of card 3, and without
    // it the gap to the left of card 4. A slot equal to the count always lands here, behind the
    // last card.
    const QRect card = itemRect(std::min(slot, count) - 1);
    return {double(card.right() + 1), double(card.top()), double(OrderCell::gap), double(card.height())};
}

// Keys and mouse

void OrderGridView::keyPressEvent(QKeyEvent* event) {
    // Before the base class, which would toggle the selection and search by the typed space.
    if (event->key() == Qt::Key_Space) {
        PreviewPanel* panel = PreviewPanel::existing();
        if (panel && panel->isShown())
            panel->close();
        else
            showPreview();
        event->accept();
        return;
    }
    QAbstractItemView::keyPressEvent(event);
}

void OrderGridView::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    // The band starts on empty space only, since a press on a card may become a drag. These fields
    // serve the drawing; the base class does the selecting through setSelection.
    if (event->button() == Qt::LeftButton && !indexAt(at).isValid()) {
        bandStart = at + QPoint(0, verticalOffset());
        bandEnd = *bandStart;
    }
    QAbstractItemView::mousePressEvent(event);
}

void OrderGridView::mouseMoveEvent(QMouseEvent* event) {
    if (bandStart) {
        bandEnd = event->position().toPoint() + QPoint(0, verticalOffset());
        viewport()->update();
    }
    QAbstractItemView::mouseMoveEvent(event);
}

void OrderGridView::mouseReleaseEvent(QMouseEvent* event) {
    if (bandStart) {
        bandStart.reset();
        viewport()->update();
    }
    QAbstractItemView::mouseReleaseEvent(event);
}

void OrderGridView::mouseDoubleClickEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() != Qt::LeftButton || !index.isValid() || !selectionModel()) {
        QAbstractItemView::mouseDoubleClickEvent(event);
        return;
    }
    // The selection is set before showPreview, which starts from the lowest selected row. The base
    // class is not called on this path, so its double-click and activation signals are not sent.
    selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    showPreview();
    event->accept();
}

void OrderGridView::hideEvent(QHideEvent* event) {
    // A preview of a closed window's files would show files that are no longer anyone's.
    if (PreviewPanel* panel = PreviewPanel::existing(); panel && panel->owner() == this) panel->close();
    QAbstractItemView::hideEvent(event);
}

// Preview

void OrderGridView::showPreview() {
    if (!model() || model()->rowCount() == 0) return;
    int start = 0;
    if (selectionModel() && selectionModel()->hasSelection()) {
        // Selected indexes come in no guaranteed order, so the smallest row is searched for,
        // starting above every valid one: with 5 and 2 selected, the preview opens at 2. Without a
        // selection it opens at the first card.
        start = model()->rowCount();
        for (const QModelIndex& index : selectionModel()->selectedIndexes())
            start = std::min(start, index.row());
    }
    setFocus(Qt::OtherFocusReason);
    PreviewPanel::shared().open(this, model(), start);
}

// Dragging

void OrderGridView::startDrag(Qt::DropActions) {
    if (!model() || !selectionModel()) return;
    QModelIndexList indexes = selectionModel()->selectedIndexes();
    // Puts the rows in ascending order, which makes the front one the card in the drag's picture
    // and gives the receivers of rowsDropped a sorted list.
    std::sort(indexes.begin(), indexes.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    std::vector<int> rows;
    for (const QModelIndex& index : indexes)
        rows.push_back(index.row());
    if (rows.empty()) return;

    // Must be set before the drag runs, because the drag events are handled inside that loop and
    // refuse a drag while this is empty.
    dragged = rows;
    // Qt may delete the drag object once the drag is over, so a guarded pointer tells afterwards
    // whether it is still there.
    QPointer<QDrag> drag = new QDrag(this);
    QMimeData* data = model()->mimeData(indexes);
    // Remembered so that isOwnDrag can recognise this very object; the drag takes ownership of the
    // data.
    dragData = data;
    drag->setMimeData(data);
    drag->setPixmap(dragPicture(rows));
    // The pointer holds the card at the middle of its width, 20 below its top.
    drag->setHotSpot(dragCardOrigin + QPoint(OrderCell::size.width() / 2, 20));

    // The base class would remove the dragged rows after a move; a drop here has already
    // reordered them, and a drop anywhere else must change nothing.
    if (dragLoop)
        dragLoop(*drag);
    else
        drag->exec(Qt::MoveAction, Qt::MoveAction);

    if (drag) drag->deleteLater();
    // Reached after a drop, a cancel or a drop elsewhere alike, so no state of the drag outlasts
    // it.
    dragData = nullptr;
    dragged.clear();
    clearDropIndicator();
}

QPixmap OrderGridView::dragPicture(const std::vector<int>& rows) const {
    // The first card alone, with the number of cards dragged on a badge at its top-right corner
    // when there are several: the names of cards stacked behind it would run into its own.
    const double ratio = devicePixelRatioF();
    // The pixmap is sized in device pixels, and with its ratio set the painting below can use the
    // same logical units as the grid.
    QPixmap picture(
        (OrderCell::size + QSize(2 * dragMargin + dragBadgeRoom, 2 * dragMargin + dragBadgeRoom)) * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    if (!model() || rows.empty() || rows.front() >= model()->rowCount()) return picture;
    QPainter painter(&picture);
    painter.setOpacity(0.9);
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.state |= QStyle::State_Selected;
    option.rect = QRect(dragCardOrigin, OrderCell::size);
    delegate->paintCard(&painter, option, model()->index(rows.front(), 0), rows.front() + 1);
    if (rows.size() > 1) {
        OrderBadge count;
        count.setText(QString::number(rows.size()));
        const QRectF card = OrderCell::cardFrame().translated(dragCardOrigin);
        // The badge's right edge stands dragBadgeRoom beyond the card's, so a wider number grows
        // to the left and stays inside the picture.
        count.setOrigin(
            QPointF(card.right() + dragBadgeRoom - count.size().width(), card.top() - dragBadgeRoom));
        painter.setOpacity(1);
        count.paint(painter);
    }
    return picture;
}

bool OrderGridView::isOwnDrag(const QDropEvent* event) const {
    // A drag inside this process hands its own data object to the drop target; one from anywhere
    // else (another grid, another program, even with the same type) arrives as other data.
    return dragData && event->mimeData() == dragData.data();
}

int OrderGridView::dropPosition(QPoint point) const {
    // The result is the position in front of which the cards land, from 0 to count, counted with
    // the dragged cards still in their places.
    const int count = model() ? model()->rowCount() : 0;
    if (count == 0) return 0;
    const QPoint at = point + QPoint(0, verticalOffset());
    const int rows = rowsFor(count);
    // Below the middle of the line gap under the last row, a drop goes to the end whatever its
    // column.
    if (at.y() >= itemRect(count - 1).bottom() + 1 + OrderCell::lineGap / 2) return count;
    const int row = std::clamp((at.y() - OrderCell::topInset + OrderCell::lineGap / 2) / pitchY, 0, rows - 1);
    const double x = at.x() - OrderCell::inset;
    int column = 0;
    if (x > 0) {
        column = int(x / pitchX);
        // In the gap after a card the share exceeds 1, so the drop goes in front of the next card.
        // At 80% of the card in column 1 of row 1, the column becomes 2 and, with four columns,
        // the slot 4 + 2 = 6.
        if ((x - column * pitchX) / OrderCell::size.width() > frontShare) ++column;
    }
    column = std::clamp(column, 0, OrderCell::columns);
    // Right of a short last row, the computed slot would lie past the end.
    return std::min(row * OrderCell::columns + column, count);
}

void OrderGridView::trackDrag(QDropEvent* event) {
    // Kept for the timer: the grid goes on scrolling while the pointer rests and no events bring
    // its place.
    dragPoint = event->position().toPoint();
    showDropAt(dragPoint);
    if (edgeScrollStep(dragPoint) == 0)
        stopEdgeScroll();
    else if (!edgeScroller->isActive())
        edgeScroller->start();
}

void OrderGridView::showDropAt(QPoint at) {
    const int slot = dropPosition(at);
    const int pointerRow =
        std::max(0, (at.y() + verticalOffset() - OrderCell::topInset + OrderCell::lineGap / 2) / pitchY);
    // The end of one row and the start of the next share a slot. With four columns, slot 4 with
    // the pointer in row 0 ends that row, so the bar stands behind card 3; with the pointer in row
    // 1 it stands in front of card 4.
    const bool endsRow = slot > 0 && slot % OrderCell::columns == 0 && pointerRow < slot / OrderCell::columns;
    if (dropSlot != slot || dropEndsRow != endsRow) {
        dropSlot = slot;
        dropEndsRow = endsRow;
        viewport()->update();
    }
}

int OrderGridView::edgeScrollStep(QPoint at) const {
    const QScrollBar* bar = verticalScrollBar();
    // distance: how far inside the band the pointer is from the edge.
    const auto step = [](int distance) {
        return slowestEdgeStep +
               (fastestEdgeStep - slowestEdgeStep) * (scrollMargin - std::max(distance, 0)) / scrollMargin;
    };
    const int fromTop = at.y();
    const int fromBottom = viewport()->height() - 1 - at.y();
    // Negative scrolls up. At the end of the range the result is 0, which callers take as the sign
    // to stop the timer.
    if (fromTop < scrollMargin && bar->value() > bar->minimum()) return -step(fromTop);
    if (fromBottom < scrollMargin && bar->value() < bar->maximum()) return step(fromBottom);
    return 0;
}

void OrderGridView::scrollAtEdge() {
    const int step = dragged.empty() ? 0 : edgeScrollStep(dragPoint);
    if (step == 0) {
        stopEdgeScroll();
        return;
    }
    verticalScrollBar()->setValue(verticalScrollBar()->value() + step);
    // The pointer now stands over other cards.
    showDropAt(dragPoint);
    // Stops at once when this step reached the end of the range, rather than one tick later.
    if (edgeScrollStep(dragPoint) == 0) stopEdgeScroll();
}

void OrderGridView::stopEdgeScroll() {
    edgeScroller->stop();
}

bool OrderGridView::isScrollingAtEdge() const {
    return edgeScroller->isActive();
}

void OrderGridView::clearDropIndicator() {
    // Before the early return, so the timer stops even when no bar is shown.
    stopEdgeScroll();
    if (!dropSlot) return;
    dropSlot.reset();
    dropEndsRow = false;
    viewport()->update();
}

void OrderGridView::dragEnterEvent(QDragEnterEvent* event) {
    // Qt sends move events only after the enter event was accepted, so entering is judged by the
    // same rules.
    dragMoveEvent(event);
}

void OrderGridView::dragMoveEvent(QDragMoveEvent* event) {
    if (dragged.empty() || !isOwnDrag(event)) {
        clearDropIndicator();
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
    trackDrag(event);
}

void OrderGridView::dragLeaveEvent(QDragLeaveEvent* event) {
    // The dragged rows are kept, so the pointer can come back and drop them here.
    clearDropIndicator();
    event->accept();
}

void OrderGridView::dropEvent(QDropEvent* event) {
    const int slot = dropPosition(event->position().toPoint());
    clearDropIndicator();
    if (dragged.empty() || !isOwnDrag(event)) {
        event->ignore();
        return;
    }
    // The rows are taken out before the signal goes out, so its receivers run with no drag
    // pending. Reordering is left to them, and the slot they get is counted before the dragged
    // cards are moved.
    Q_EMIT rowsDropped(std::exchange(dragged, {}), slot);
    event->setDropAction(Qt::MoveAction);
    event->accept();
}
