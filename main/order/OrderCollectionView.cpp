/*
 * Draws a session's files as a grid of cards and turns mouse, keyboard and drag input into
 * selection, reordering and preview. The layout is arithmetic on positions: itemRect() gives
 * content coordinates, and subtracting verticalOffset() gives viewport coordinates, which hit
 * testing, painting and scrolling share. A drag runs inside startDrag(), whose events come back
 * through dragMoveEvent() and dropEvent(), where the coordinator, which is also the model, is
 * asked to accept the drop. moveItem() has the coordinator change the order first and then
 * animates the cards from their old places. The preview panel reads its items from the same
 * session.
 */
#include "OrderCollectionView.h"

#include "OrderCell.h"
#include "OrderGap.h"
#include "OrderGrid.h"
#include "OrderSession.h"
#include "engine/LS.h"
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
#include <QVariantAnimation>

#include <algorithm>

namespace {

// Distance between the left edges of neighbouring cards: 104 + 14 = 118.
constexpr int pitchX = OrderCell::size.width() + OrderCell::gap;
// Distance between the tops of neighbouring rows: 166 + 14 = 180.
constexpr int pitchY = OrderCell::size.height() + OrderCell::lineGap;
// Share of a card's width, from its left edge, over which a drop still lands in front of it.
constexpr double frontShare = 0.75;
// How close to the top or bottom edge a drag scrolls the grid.
constexpr int scrollMargin = 24;
// Width of the area that takes the mouse; the knob painted inside it is thinner.
constexpr int scrollerWidth = 10;

// One loop shared by all views of the process. It starts out empty, and startDrag() takes an empty
// function to mean the platform's own loop.
OrderCollectionView::DragLoop& dragLoop() {
    static OrderCollectionView::DragLoop loop;
    return loop;
}

// Rounds up, so a partly filled row counts in full: 4 cards give 1 row, 5 give 2, and 0 give 0.
int rowsFor(int count) {
    return (count + OrderCell::columns - 1) / OrderCell::columns;
}

// A slim scroll bar laid over the grid's right margin, so that the four columns keep their width
// when the list scrolls: only its knob is drawn.
class OverlayScroller : public QScrollBar {
public:
    explicit OverlayScroller(QWidget* parent)
        : QScrollBar(Qt::Vertical, parent) {
        // Hover events repaint the bar when the pointer enters or leaves, which paintEvent() needs
        // to switch between the thin and the thick knob.
        setAttribute(Qt::WA_Hover);
        setCursor(Qt::ArrowCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QStyleOptionSlider option;
        initStyleOption(&option);
        // The style computes the knob's place from range, value and page step, so the painted knob
        // matches the area the base class lets the user drag.
        const QRect knob =
            style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
        if (knob.isEmpty()) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double thickness = underMouse() || isSliderDown() ? 7 : 5;
        // Centred across the bar and cut by one pixel at each end: with a width of 10 and a
        // thickness of 5 it covers 2.5 to 7.5.
        const QRectF bar(width() / 2.0 - thickness / 2, knob.top() + 1, thickness, knob.height() - 2);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Win::text.withOpacity(underMouse() || isSliderDown() ? 0.45 : 0.3).resolve());
        painter.drawRoundedRect(bar, thickness / 2, thickness / 2);
    }
};

} // namespace

OrderCollectionView::OrderCollectionView(QWidget* parent)
    : QAbstractItemView(parent) {
    // First: the base class asks for the scroll ranges as soon as it is set up.
    m_scroller = new OverlayScroller(this);
    m_scroller->hide();
    setFrameShape(QFrame::NoFrame);
    viewport()->setAutoFillBackground(false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDefaultDropAction(Qt::MoveAction);
    // The view paints its own mark for the drop position in paintEvent().
    setDropIndicatorShown(false);
    // Makes the scroll bar's value a pixel count, which verticalOffset() relies on.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The built-in bar stays out of sight but still holds the range and value the view scrolls by;
    // m_scroller mirrors it.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAutoScrollMargin(scrollMargin);

    // The overlay copies range and page step and shows itself only when there is something to
    // scroll.
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this](int minimum, int maximum) {
        m_scroller->setRange(minimum, maximum);
        m_scroller->setPageStep(verticalScrollBar()->pageStep());
        m_scroller->setVisible(maximum > minimum);
    });
    // The two bars drive each other. This does not loop, because setValue() emits valueChanged
    // only when the value really changes.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, m_scroller, &QScrollBar::setValue);
    connect(m_scroller, &QScrollBar::valueChanged, verticalScrollBar(), &QScrollBar::setValue);

    m_slide = new QVariantAnimation(this);
    // The value is the share of the way a card still has to go: 1 at its old place, 0 at its new
    // one.
    m_slide->setStartValue(1.0);
    m_slide->setEndValue(0.0);
    // The duration is kept in seconds, while the animation takes milliseconds.
    m_slide->setDuration(int(Motion::layoutDuration * 1000));
    m_slide->setEasingCurve(Motion::layout.easingCurve());
    connect(m_slide, &QVariantAnimation::valueChanged, viewport(), qOverload<>(&QWidget::update));
    connect(&Appearance::instance(), &Appearance::changed, viewport(), qOverload<>(&QWidget::update));
}

OrderCollectionView::~OrderCollectionView() {
    // The panel must not keep a destroyed view as its controller. A panel that another view
    // controls is left open.
    if (PreviewPanel* panel = PreviewPanel::existing(); panel && panel->controller() == this)
        panel->orderOut();
}

// Null when no model is set or the model is of another class, so callers check the result.
OrderGrid::Coordinator* OrderCollectionView::coordinator() const {
    return qobject_cast<OrderGrid::Coordinator*>(model());
}

void OrderCollectionView::setDragLoop(DragLoop loop) {
    dragLoop() = std::move(loop);
}

// Layout

QRect OrderCollectionView::itemRect(int position) {
    // Position 5 is column 1 of row 1, so its card stands at x = 18 + 118 = 136 and y = 4 + 180 =
    // 184.
    const int column = position % OrderCell::columns;
    const int row = position / OrderCell::columns;
    return {OrderCell::inset + column * pitchX, OrderCell::topInset + row * pitchY, OrderCell::size.width(),
            OrderCell::size.height()};
}

int OrderCollectionView::contentHeight(int count) {
    const int rows = rowsFor(count);
    if (rows == 0) return 0;
    // Each row brings a line gap with it, so the one after the last row is taken off before the
    // bottom margin is added: 5 cards give 4 + 360 - 14 + 18 = 368.
    return OrderCell::topInset + rows * pitchY - OrderCell::lineGap + OrderCell::inset;
}

QRect OrderCollectionView::visualRect(const QModelIndex& index) const {
    if (!index.isValid()) return {};
    return itemRect(index.row()).translated(0, -verticalOffset());
}

QModelIndex OrderCollectionView::indexAt(const QPoint& point) const {
    if (!model()) return {};
    const QPoint at = point + QPoint(0, verticalOffset());
    const int column = (at.x() - OrderCell::inset) / pitchX;
    const int row = (at.y() - OrderCell::topInset) / pitchY;
    // Division rounds toward zero, so a point in the left or top margin would come out as column
    // or row 0; the margins are therefore ruled out by the coordinates themselves.
    if (at.x() < OrderCell::inset || at.y() < OrderCell::topInset || column >= OrderCell::columns) return {};
    const int position = row * OrderCell::columns + column;
    // The division counts the gaps as part of the card before them, so the card's own rectangle
    // decides. A point between cards gives an invalid index, which mousePressEvent() takes as the
    // start of a rubber band.
    if (position >= model()->rowCount() || !itemRect(position).contains(at)) return {};
    return model()->index(position, 0);
}

void OrderCollectionView::scrollTo(const QModelIndex& index, ScrollHint hint) {
    if (!index.isValid()) return;
    const QRect item = itemRect(index.row());
    const int height = viewport()->height();
    // Scrolling to a card keeps the top inset above it, or the line gap below it. The scroll bar
    // limits values outside its range, so the first and last rows need no special case.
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

QModelIndex OrderCollectionView::moveCursor(CursorAction action, Qt::KeyboardModifiers) {
    const int count = model() ? model()->rowCount() : 0;
    if (count == 0) return {};
    const QModelIndex current = currentIndex();
    if (!current.isValid()) return model()->index(0, 0);
    // Paging moves by whole rows, at least one: a viewport 400 high holds 400 / 180 = 2 rows, so a
    // page is 8 cards.
    const int perPage = std::max(1, viewport()->height() / pitchY) * OrderCell::columns;
    int position = current.row();
    switch (action) {
    case MoveLeft:
    case MovePrevious:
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

int OrderCollectionView::horizontalOffset() const {
    return 0;
}

int OrderCollectionView::verticalOffset() const {
    return verticalScrollBar()->value();
}

bool OrderCollectionView::isIndexHidden(const QModelIndex&) const {
    return false;
}

// Joins neighbouring positions into ranges, so a long run becomes one range instead of one per
// card: 2, 3, 4, 7 give 2 to 4 and 7 alone. The positions must be in ascending order.
QItemSelection OrderCollectionView::selectionOf(const std::vector<int>& positions) const {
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

void OrderCollectionView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) {
    if (!model() || !selectionModel()) return;
    // The rectangle comes in viewport coordinates and may have been drawn in any direction. It is
    // turned into content coordinates, and each card it touches, even in part, is selected.
    const QRect area = rect.normalized().translated(0, verticalOffset());
    std::vector<int> positions;
    for (int position = 0, count = model()->rowCount(); position < count; ++position)
        if (itemRect(position).intersects(area)) positions.push_back(position);
    selectionModel()->select(selectionOf(positions), command);
}

QRegion OrderCollectionView::visualRegionForSelection(const QItemSelection& selection) const {
    QRegion region;
    for (const QModelIndex& index : selection.indexes())
        region += visualRect(index);
    return region;
}

void OrderCollectionView::updateGeometries() {
    const int count = model() ? model()->rowCount() : 0;
    QScrollBar* bar = verticalScrollBar();
    bar->setSingleStep(20);
    // Set before the range, because the rangeChanged handler copies the page step to the overlay.
    // The overlay also gets it directly below, since a resize can leave the range unchanged and
    // then no signal comes.
    bar->setPageStep(viewport()->height());
    m_scroller->setPageStep(viewport()->height());
    bar->setRange(0, std::max(0, contentHeight(count) - viewport()->height()));
    horizontalScrollBar()->setRange(0, 0);
    QAbstractItemView::updateGeometries();
}

void OrderCollectionView::placeScroller() {
    // In a view of the grid's width, 494, the bar covers x = 481 to 491, to the right of the last
    // column, which ends at 476.
    m_scroller->setGeometry(width() - scrollerWidth - 3, 4, scrollerWidth, std::max(0, height() - 8));
}

void OrderCollectionView::resizeEvent(QResizeEvent* event) {
    QAbstractItemView::resizeEvent(event);
    placeScroller();
}

std::vector<int> OrderCollectionView::visibleRows() const {
    std::vector<int> rows;
    const int count = model() ? model()->rowCount() : 0;
    const QRect shown(0, verticalOffset(), viewport()->width(), viewport()->height());
    // Skips straight to the first card of the row at the top edge: at offset 500 that is row (500
    // - 4) / 180 = 2, position 8.
    const int first = std::max(0, (shown.top() - OrderCell::topInset) / pitchY) * OrderCell::columns;
    for (int position = first; position < count; ++position) {
        const QRect item = itemRect(position);
        // Tops never decrease with the position, so the cards after this one are out of view as
        // well.
        if (item.top() > shown.bottom()) break;
        // The first row can lie wholly above the view when the top edge falls into the gap below
        // it.
        if (item.intersects(shown)) rows.push_back(position);
    }
    return rows;
}

void OrderCollectionView::refreshItem(int position) {
    if (model()) update(model()->index(position, 0));
}

// Changes of the order

void OrderCollectionView::moveItem(int from, int to, const std::function<void()>& change,
                                   std::function<void()> finished) {
    // Stopping a slide midway does not emit finished, so the callback of the move it interrupts is
    // not called. Old offsets and numbers go too, since they refer to positions of the previous
    // order.
    m_slide->stop();
    m_slideFrom.clear();
    m_staleNumbers.clear();
    if (OrderGrid::Coordinator* source = coordinator()) source->moveRow(from, to, change);

    if (Accessibility::instance().reduceMotion() || !isVisible()) {
        viewport()->update();
        if (finished) finished();
        return;
    }
    // Every card from the old place to the new one changes place: the moved one, and those
    // between that make room by one.
    m_slideLead = to;
    for (int position = std::min(from, to); position <= std::max(from, to); ++position) {
        // The order has already changed, so position is the new place and old the one before.
        // Moving 1 to 4, the card now at 4 came from 1, and those at 1, 2 and 3 came from 2, 3 and
        // 4.
        const int old = position == to ? from : (from < to ? position + 1 : position - 1);
        // Offset from the new place back to the old one. For the card moved from 1 to 4 it is
        // (118, -180), which paintEvent() scales down to nothing.
        m_slideFrom.insert(position, QPointF(itemRect(old).topLeft() - itemRect(position).topLeft()));
        // Badges keep their old numbers while the cards slide: after moving 1 to 4, the moved card
        // still shows 2.
        m_staleNumbers.insert(position, old + 1);
    }
    // Removes the previous move's handler; otherwise it would run again at the end of this slide,
    // with its own callback.
    disconnect(m_slide, &QVariantAnimation::finished, this, nullptr);
    connect(m_slide, &QVariantAnimation::finished, this, [this, finished = std::move(finished)] {
        // m_staleNumbers is kept here, so the badges change only with renumber() or with the next
        // move or reload.
        m_slideFrom.clear();
        viewport()->update();
        if (finished) finished();
    });
    m_slide->start();
}

void OrderCollectionView::reloadData(const std::function<void()>& change) {
    m_slide->stop();
    m_slideFrom.clear();
    m_staleNumbers.clear();
    if (OrderGrid::Coordinator* source = coordinator()) source->reload(change);
    viewport()->update();
}

bool OrderCollectionView::isAnimating() const {
    return m_slide->state() == QAbstractAnimation::Running;
}

void OrderCollectionView::renumber() {
    m_staleNumbers.clear();
    viewport()->update();
}

void OrderCollectionView::selectItems(int first, int end) {
    if (!model() || !selectionModel()) return;
    std::vector<int> positions;
    // Positions outside the model are cut off. If nothing remains, the selection is cleared and
    // the current item stays as it is.
    for (int position = std::max(first, 0); position < std::min(end, model()->rowCount()); ++position)
        positions.push_back(position);
    selectionModel()->select(selectionOf(positions), QItemSelectionModel::ClearAndSelect);
    // NoUpdate makes the first card current for the keyboard without touching the selection just
    // made.
    if (!positions.empty())
        selectionModel()->setCurrentIndex(model()->index(positions.front(), 0),
                                          QItemSelectionModel::NoUpdate);
}

// Drawing

void OrderCollectionView::paintEvent(QPaintEvent*) {
    if (!m_order || !model()) return;
    QPainter painter(viewport());
    const auto& entries = m_order->entries();
    // Model and session are read separately, so only positions that both have are drawn.
    const int count = std::min<int>(model()->rowCount(), int(entries.size()));
    const double remaining = isAnimating() ? m_slide->currentValue().toDouble() : 0;

    // Cards that slide are drawn above those that stay, the moved one above all.
    std::vector<int> order = visibleRows();
    // A card whose new place is out of view may still cross it on its way, so the sliding cards
    // are added.
    for (auto it = m_slideFrom.cbegin(); it != m_slideFrom.cend(); ++it)
        if (std::find(order.begin(), order.end(), it.key()) == order.end()) order.push_back(it.key());
    const auto layer = [this](int position) {
        return position == m_slideLead ? 2 : m_slideFrom.contains(position) ? 1 : 0;
    };
    // A stable sort keeps cards of the same layer in their existing order, so overlaps do not
    // flicker between frames.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return layer(a) < layer(b); });

    for (int position : order) {
        if (position >= count) continue;
        const OrderSession::Entry& entry = entries[size_t(position)];
        OrderCell cell;
        cell.show(entry, badgeNumber(position), *m_order);
        cell.setSelected(selectionModel() && selectionModel()->isSelected(model()->index(position, 0)));
        // Cards that do not slide have no entry and get a zero offset. Halfway through, an offset
        // of (118, -180) has become (59, -90).
        const QPointF from = m_slideFrom.value(position) * remaining;
        cell.paint(painter, QPointF(itemRect(position).topLeft()) + from - QPointF(0, verticalOffset()));
        // Reached on each repaint for the cards drawn, so files are asked for as they scroll into
        // view.
        m_order->load(entry.source.path);
    }

    if (m_dropSlot) OrderGap::paint(painter, gapFrame().translated(0, -verticalOffset()));

    if (m_bandStart) {
        // The band is kept in content coordinates so that its start stays with the cards when the
        // grid scrolls. The half pixel puts the one pixel outline on pixel centres, where it is
        // drawn sharp.
        const QRectF band =
            QRectF(QRectF(*m_bandStart, m_bandEnd).normalized()).translated(0.5, 0.5 - verticalOffset());
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(withOpacity(Sky::appleBottom, 0.9), 1));
        painter.setBrush(withOpacity(Sky::appleBottom, 0.2));
        painter.drawRoundedRect(band, 2, 2);
    }
}

QRectF OrderCollectionView::gapFrame() const {
    if (!m_dropSlot || !model() || model()->rowCount() == 0) return {};
    const int slot = *m_dropSlot;
    const int count = model()->rowCount();
    // In front of a card, or behind the card before it when the drop ends that card's row.
    if (slot < count && !m_dropEndsRow) {
        const QRect card = itemRect(slot);
        return {double(card.left() - OrderCell::gap), double(card.top()), double(OrderCell::gap),
                double(card.height())};
    }
    // Slot is at least 1 here: it is either the card count, which is not 0, or a row end, which
    // trackDrag() sets only for slots above 0. For slot 4 at the end of row 0, the gap is drawn to
    // the right of card 3, at x = 476.
    const QRect card = itemRect(std::min(slot, count) - 1);
    return {double(card.right() + 1), double(card.top()), double(OrderCell::gap), double(card.height())};
}

// Keys and mouse

void OrderCollectionView::keyPressEvent(QKeyEvent* event) {
    // Before the base class, which would toggle the selection and search by the typed space.
    if (event->key() == Qt::Key_Space) {
        PreviewPanel* panel = PreviewPanel::existing();
        if (panel && panel->isShown())
            panel->orderOut();
        else
            showPreview();
        event->accept();
        return;
    }
    QAbstractItemView::keyPressEvent(event);
}

void OrderCollectionView::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    // Only a left press on empty space starts a band; a press on a card is left to the base class
    // for selecting or dragging. The base class also does the band's selecting, through
    // setSelection(), while the fields here serve its drawing.
    if (event->button() == Qt::LeftButton && !indexAt(at).isValid()) {
        m_bandStart = at + QPoint(0, verticalOffset());
        m_bandEnd = *m_bandStart;
    }
    QAbstractItemView::mousePressEvent(event);
}

void OrderCollectionView::mouseMoveEvent(QMouseEvent* event) {
    if (m_bandStart) {
        m_bandEnd = event->position().toPoint() + QPoint(0, verticalOffset());
        viewport()->update();
    }
    QAbstractItemView::mouseMoveEvent(event);
}

void OrderCollectionView::mouseReleaseEvent(QMouseEvent* event) {
    if (m_bandStart) {
        m_bandStart.reset();
        viewport()->update();
    }
    QAbstractItemView::mouseReleaseEvent(event);
}

void OrderCollectionView::mouseDoubleClickEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() != Qt::LeftButton || !index.isValid() || !selectionModel()) {
        QAbstractItemView::mouseDoubleClickEvent(event);
        return;
    }
    // With this card as the whole selection, showPreview() opens at it. The base class is not
    // called, so doubleClicked is not emitted.
    selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    showPreview();
    event->accept();
}

void OrderCollectionView::hideEvent(QHideEvent* event) {
    // A preview of a closed window's files would show files that are no longer anyone's.
    if (PreviewPanel* panel = PreviewPanel::existing(); panel && panel->controller() == this)
        panel->orderOut();
    QAbstractItemView::hideEvent(event);
}

// Preview

void OrderCollectionView::showPreview() {
    if (!m_order || m_order->entries().empty()) return;
    PreviewPanel& panel = PreviewPanel::shared();
    int start = 0;
    if (selectionModel() && selectionModel()->hasSelection()) {
        // Starts one past the last position and takes the smallest selected row, because
        // selectedIndexes() comes in no promised order.
        start = int(m_order->entries().size());
        for (const QModelIndex& index : selectionModel()->selectedIndexes())
            start = std::min(start, index.row());
    }
    // Must be set before the panel is brought up, since beginPreviewPanelControl() reads it.
    m_previewStart = start;
    setFocus(Qt::OtherFocusReason);
    if (panel.isShown()) {
        panel.reloadData();
        panel.setCurrentIndex(m_previewStart);
    } else {
        panel.makeKeyAndOrderFront(this);
    }
}

bool OrderCollectionView::acceptsPreviewPanelControl(PreviewPanel&) {
    return true;
}

void OrderCollectionView::beginPreviewPanelControl(PreviewPanel& panel) {
    panel.setDataSource(this);
    panel.reloadData();
    // Comes last, because the index counts in the list the panel has just loaded.
    panel.setCurrentIndex(m_previewStart);
}

void OrderCollectionView::endPreviewPanelControl(PreviewPanel& panel) {
    // A data source set by someone else in the meantime is left in place.
    if (panel.dataSource() == this) panel.setDataSource(nullptr);
}

int OrderCollectionView::numberOfPreviewItems(PreviewPanel&) {
    // The session is held by a QPointer, so one that has been deleted reads as null and gives an
    // empty preview.
    return m_order ? int(m_order->entries().size()) : 0;
}

std::optional<QString> OrderCollectionView::previewItemAt(PreviewPanel&, int index) {
    if (!m_order || index < 0 || index >= int(m_order->entries().size())) return std::nullopt;
    return m_order->entries()[size_t(index)].source.path;
}

bool OrderCollectionView::handlePreviewEvent(PreviewPanel& panel, QKeyEvent& event) {
    if (event.type() != QEvent::KeyPress || event.key() != Qt::Key_Space) return false;
    panel.orderOut();
    return true;
}

// Dragging

void OrderCollectionView::startDrag(Qt::DropActions) {
    OrderGrid::Coordinator* source = coordinator();
    if (!source || !selectionModel()) return;
    QModelIndexList indexes = selectionModel()->selectedIndexes();
    // The selection need not be in grid order, but the coordinator and the drag picture are given
    // the cards from first to last.
    std::sort(indexes.begin(), indexes.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    std::vector<int> positions;
    for (const QModelIndex& index : indexes)
        positions.push_back(index.row());
    if (positions.empty()) return;

    source->dragBegins(positions);
    // The loop may delete the drag, in which case this pointer reads as null and is skipped
    // afterwards.
    QPointer<QDrag> drag = new QDrag(this);
    QMimeData* data = source->mimeData(indexes);
    // Set before the loop runs, because the drag events arrive during it and isOwnDrag() compares
    // against this object. The drag owns the data.
    m_dragData = data;
    drag->setMimeData(data);
    const QPixmap picture = dragPicture(positions);
    drag->setPixmap(picture);
    // The pixmap's width is in device pixels and the hot spot in logical ones: one card at ratio 2
    // is 224 wide, which gives x = 56, its middle.
    drag->setHotSpot(QPoint(int(picture.width() / picture.devicePixelRatio() / 2), 24));

    // The base class would remove the dragged rows after a move; a drop here has already
    // reordered them, and a drop anywhere else must change nothing.
    if (const DragLoop& loop = dragLoop())
        loop(*drag);
    else
        drag->exec(Qt::MoveAction, Qt::MoveAction);

    if (drag) drag->deleteLater();
    m_dragData = nullptr;
    source->dragEnds();
    // Also covers a drag that was cancelled over the grid.
    clearDropIndicator();
}

QPixmap OrderCollectionView::dragPicture(const std::vector<int>& positions) const {
    const double ratio = devicePixelRatioF();
    // Up to three cards fanned out behind the one under the pointer.
    const int shown = int(std::min<size_t>(positions.size(), 3));
    // Each further card adds 4 pixels, and a margin of 4 runs around the whole: one card makes 112
    // x 174, three make 120 x 182. Positions must not be empty, which startDrag() ensures.
    const QSize size = OrderCell::size + QSize(4 * (shown - 1), 4 * (shown - 1)) + QSize(8, 8);
    QPixmap picture(size * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    if (!m_order) return picture;
    QPainter painter(&picture);
    painter.setOpacity(0.9);
    // Drawn from the back to the front, so the first dragged card ends up on top.
    for (int i = shown - 1; i >= 0; --i) {
        const int position = positions[size_t(i)];
        if (position >= int(m_order->entries().size())) continue;
        OrderCell cell;
        cell.show(m_order->entries()[size_t(position)], position + 1, *m_order);
        cell.setSelected(true);
        cell.paint(painter, QPointF(4 + 4 * i, 4 + 4 * i));
    }
    return picture;
}

bool OrderCollectionView::isOwnDrag(const QDropEvent* event) const {
    // A drag inside this process hands its own data object to the drop target; one from anywhere
    // else (another grid, another program, even with the same type) arrives as other data.
    return m_dragData && event->mimeData() == m_dragData.data();
}

// Result runs from 0 to the card count, where the count means behind the last card.
int OrderCollectionView::dropPosition(QPoint point) const {
    const int count = model() ? model()->rowCount() : 0;
    if (count == 0) return 0;
    const QPoint at = point + QPoint(0, verticalOffset());
    const int rows = rowsFor(count);
    if (at.y() >= itemRect(count - 1).bottom() + 1 + OrderCell::lineGap / 2) return count;
    // Half the line gap is added so that rows meet in the middle of the gap: row 0 ends at y =
    // 170, row 1 begins at 184, and from y = 177 on the point belongs to row 1.
    const int row = std::clamp((at.y() - OrderCell::topInset + OrderCell::lineGap / 2) / pitchY, 0, rows - 1);
    const double x = at.x() - OrderCell::inset;
    int column = 0;
    if (x > 0) {
        column = int(x / pitchX);
        // Beyond 78 of a card's 104 pixels, the drop goes behind it. With x = 200, column 1 begins
        // at 118, and 82 / 104 is about 0.79, so the result is column 2.
        if ((x - column * pitchX) / OrderCell::size.width() > frontShare) ++column;
    }
    // Column 4 is allowed: it means behind the row's last card, which is the same slot as in front
    // of the next row's first.
    column = std::clamp(column, 0, OrderCell::columns);
    return std::min(row * OrderCell::columns + column, count);
}

void OrderCollectionView::trackDrag(QDropEvent* event) {
    const QPoint at = event->position().toPoint();
    const int slot = dropPosition(at);
    const int pointerRow =
        std::max(0, (at.y() + verticalOffset() - OrderCell::topInset + OrderCell::lineGap / 2) / pitchY);
    // Slot 4 can mean the end of row 0 or the start of row 1. The pointer's row tells them apart,
    // so that gapFrame() marks the place next to the pointer.
    const bool endsRow = slot > 0 && slot % OrderCell::columns == 0 && pointerRow < slot / OrderCell::columns;
    // Move events come in quick succession, so the grid is repainted only when the mark changes.
    if (m_dropSlot != slot || m_dropEndsRow != endsRow) {
        m_dropSlot = slot;
        m_dropEndsRow = endsRow;
        viewport()->update();
    }
    if (at.y() < scrollMargin || at.y() > viewport()->height() - scrollMargin) startAutoScroll();
}

void OrderCollectionView::clearDropIndicator() {
    // Comes before the early return, so that scrolling stops even when no mark is shown.
    stopAutoScroll();
    if (!m_dropSlot) return;
    m_dropSlot.reset();
    m_dropEndsRow = false;
    viewport()->update();
}

void OrderCollectionView::dragEnterEvent(QDragEnterEvent* event) {
    // Entering is judged by the same rules as moving, so the mark appears at once.
    dragMoveEvent(event);
}

void OrderCollectionView::dragMoveEvent(QDragMoveEvent* event) {
    const OrderGrid::Coordinator* source = coordinator();
    // Drags from elsewhere are refused, and a mark left from before is removed.
    if (!source || !source->canDrop() || !isOwnDrag(event)) {
        clearDropIndicator();
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
    trackDrag(event);
}

void OrderCollectionView::dragLeaveEvent(QDragLeaveEvent* event) {
    clearDropIndicator();
    event->accept();
}

void OrderCollectionView::dropEvent(QDropEvent* event) {
    OrderGrid::Coordinator* source = coordinator();
    const int slot = dropPosition(event->position().toPoint());
    // The mark goes before acceptDrop() is called, so it is not painted over the new order.
    clearDropIndicator();
    // The base class is not called, so acceptDrop() alone decides whether the drop counts.
    if (!source || !isOwnDrag(event) || !source->acceptDrop(slot)) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
}
