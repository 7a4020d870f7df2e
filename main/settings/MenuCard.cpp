/*
 * Keeps one block widget per slot and paints the grounds and hairlines that lie behind them. A
 * change in the store leads to sync(), which drops blocks whose slot is gone, creates missing
 * ones, puts them in the store's order and refreshes each. The layout holds the visible order,
 * while the hash finds a block by its slot's id. Painting reads the blocks' current geometry, so
 * an event filter on the list and on each block asks for a repaint when they move, resize or need
 * a new layout.
 */
#include "MenuCard.h"

#include "CardMetrics.h"
#include "SettingsStore.h"
#include "SlotBlock.h"
#include "SlotEditor.h"
#include "SlotRow.h"
#include "ThemedLabel.h"
#include "engine/LS.h"
#include "orb/Theme.h"

#include <QBoxLayout>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSet>

namespace {

// Half a unit thick, extending downwards from y.
void paintHairline(QPainter& painter, double left, double right, double y) {
    painter.fillRect(QRectF(left, y, right - left, 0.5), Win::line.withOpacity(0.07).resolve());
}

} // namespace

MenuCard::MenuCard(SettingsStore& store, QWidget* parent)
    : QWidget(parent)
    , store(store) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(new ThemedLabel(L("메뉴"), 13, QFont::DemiBold, Win::ink, this));
    blockList = new QWidget(this);
    blockList->setObjectName(QStringLiteral("slotList"));
    auto* blocksColumn = new QVBoxLayout(blockList);
    blocksColumn->setContentsMargins(0, 0, 0, 0);
    blocksColumn->setSpacing(0);
    column->addWidget(blockList);
    // The grounds behind the blocks move with them.
    blockList->installEventFilter(this);

    connect(&store, &SettingsStore::changed, this, &MenuCard::sync);
    // The empty qOverload picks the update() without arguments among QWidget's overloads.
    connect(&Appearance::instance(), &Appearance::changed, this, qOverload<>(&QWidget::update));
    sync();
}

// Walks the layout and not the hash, whose order is arbitrary.
std::vector<SlotBlock*> MenuCard::blocks() const {
    std::vector<SlotBlock*> shown;
    QLayout* column = blockList->layout();
    for (int k = 0; k < column->count(); ++k)
        if (auto* block = qobject_cast<SlotBlock*>(column->itemAt(k)->widget())) shown.push_back(block);
    return shown;
}

void MenuCard::sync() {
    auto* column = static_cast<QVBoxLayout*>(blockList->layout());
    const std::vector<Slot>& slots = store.slots();

    QSet<QUuid> kept;
    for (const Slot& slot : slots)
        kept.insert(slot.id);
    // erase() returns the next entry, so the iterator is advanced by hand only when a block stays.
    for (auto it = byId.begin(); it != byId.end();) {
        if (kept.contains(it.key())) {
            ++it;
            continue;
        }
        // Deletion waits for the event loop, so the block leaves the layout and is hidden now;
        // otherwise blocks() would still list it and it would stay on screen. The delay also keeps
        // it alive should one of its own handlers have led here.
        column->removeWidget(it.value());
        it.value()->hide();
        it.value()->deleteLater();
        it = byId.erase(it);
    }

    // After step k the first k + 1 places match the store. Going from A B C to C A B, C moves from
    // place 2 to 0, and A and B are then already right.
    for (int k = 0; k < int(slots.size()); ++k) {
        SlotBlock* block = byId.value(slots[k].id);
        if (!block) {
            block = new SlotBlock(slots[k].id, store, blockList);
            block->installEventFilter(this);
            byId.insert(slots[k].id, block);
        }
        // A new block has index -1, so it is inserted by the same path; removing a widget the
        // layout does not hold does nothing.
        if (column->indexOf(block) != k) {
            column->removeWidget(block);
            column->insertWidget(k, block);
        }
        // Every block is refreshed, moved or not, since the selection or the save folder may have
        // changed without the slots.
        block->refresh(slots[k], store.selected() == slots[k].id, store.saveFolder());
    }
    update();
}

// Only watches: the event is passed on to the base class and still reaches the block or list.
bool MenuCard::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize ||
        event->type() == QEvent::LayoutRequest)
        update();
    return QWidget::eventFilter(watched, event);
}

void MenuCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF listRect = blockList->geometry();
    // Fills are cut to this shape, so the first and last rows follow the rounded corners.
    QPainterPath shape;
    shape.addRoundedRect(listRect, listRadius, listRadius);
    const double left = listRect.left();
    const double right = listRect.right() + 1;

    const std::vector<SlotBlock*> shown = blocks();
    for (std::size_t k = 0; k < shown.size(); ++k) {
        const SlotBlock* block = shown[k];
        // A block's geometry is relative to the list, so it is shifted into the card's
        // coordinates, in which the painter draws.
        const QRectF blockRect = QRectF(block->geometry()).translated(listRect.topLeft());
        // Lines go between blocks only, so the first has none above it.
        if (k > 0) paintHairline(painter, left + CardMetrics::inset, right, blockRect.top());
        if (block->row()->isOpen()) {
            QPainterPath row;
            row.addRect(QRectF(left, blockRect.top(), listRect.width(), SlotRow::height));
            painter.fillPath(shape.intersected(row), Win::chip.resolve());
        }
        if (!block->isOpen()) continue;
        const QRectF editorRect = QRectF(block->editor()->geometry()).translated(blockRect.topLeft());
        QPainterPath well;
        well.addRect(QRectF(left, editorRect.top(), listRect.width(), editorRect.height()));
        painter.fillPath(shape.intersected(well), Win::well.resolve());
        // Drawn after the well's fill, which would otherwise cover it; unlike the lines between
        // the editor's rows it spans the full width.
        paintHairline(painter, left, right, editorRect.top());
        // Starts at 1 because the top edge already has its line, leaving one line fewer than there
        // are rows.
        for (int line = 1; line < SlotEditor::rowCount; ++line)
            paintHairline(painter, left + SlotEditor::inset + CardMetrics::inset, right,
                          editorRect.top() + line * SlotEditor::rowHeight);
    }
}
