/*
 * Stacks a row over an editor that is built on first need, and turns clicks and drags of the row
 * into changes of the store's selected and dragged slot. A click never shows the editor by itself:
 * toggle() writes the selection, and the editor appears or hides when refresh() is called with the
 * new open state. Drag events over the block go to its SlotDrop, which recognises them by what
 * startDrag() registered before the drag loop began.
 */
#include "SlotBlock.h"

#include "SettingsStore.h"
#include "SlotChoices.h"
#include "SlotEditor.h"
#include "SlotRow.h"
#include "orb/Motion.h"
#include "platform/desktop/Accessibility.h"

#include <QBoxLayout>
#include <QDrag>
#include <QDragEnterEvent>
#include <QGraphicsOpacityEffect>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QPropertyAnimation>

SlotBlock::SlotBlock(QUuid id, SettingsStore& store, QWidget* parent)
    : QWidget(parent)
    , slotId(id)
    , store(store)
    , drop(id, store) {
    setAcceptDrops(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    slotRow = new SlotRow(this);
    column->addWidget(slotRow);
    connect(slotRow, &SlotRow::clicked, this, &SlotBlock::toggle);
    connect(slotRow, &SlotRow::dragStarted, this, &SlotBlock::startDrag);
}

bool SlotBlock::isOpen() const {
    return slotEditor && !slotEditor->isHidden();
}

void SlotBlock::refresh(const Slot& slot, bool open, const std::optional<QByteArray>& saveFolder) {
    slotRow->setContents(slot.title(), SlotChoices::subtitle(slot, saveFolder), open);
    // The new editor starts hidden so that isOpen() is still false below, and the first opening
    // takes the same show and fade path as later ones.
    if (open && !slotEditor) {
        slotEditor = new SlotEditor(slotId, store, this);
        slotEditor->hide();
        layout()->addWidget(slotEditor);
    }
    if (!slotEditor) return;
    slotEditor->refresh(slot);
    if (open == isOpen()) return;
    if (open) {
        slotEditor->show();
        fadeIn();
    } else {
        slotEditor->hide();
    }
}

void SlotBlock::fadeIn() {
    if (Accessibility::instance().reduceMotion()) {
        slotEditor->setGraphicsEffect(nullptr);
        return;
    }
    auto* effect = new QGraphicsOpacityEffect(slotEditor);
    effect->setOpacity(0);
    slotEditor->setGraphicsEffect(effect);
    // The effect owns its animation, so replacing or clearing the effect, as a reopening during
    // the fade does, ends the old fade too.
    auto* fade = new QPropertyAnimation(effect, "opacity", effect);
    fade->setDuration(int(Motion::layout.duration() * 1000));
    fade->setEasingCurve(Motion::layout.easingCurve());
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    // Without the effect once opaque: text and controls draw directly again.
    QPointer<SlotEditor> editor(slotEditor);
    connect(fade, &QPropertyAnimation::finished, this, [editor] {
        if (editor) editor->setGraphicsEffect(nullptr);
    });
    fade->start();
}

void SlotBlock::toggle() {
    // The store's selection decides, not the editor's visibility: the selected slot is deselected,
    // another one takes the selection over.
    const bool open = store.selected() == slotId;
    store.setSelected(open ? std::nullopt : std::optional<QUuid>(slotId));
}

void SlotBlock::startDrag() {
    if (store.selected()) store.setSelected(std::nullopt);
    // Set before the loop runs, since SlotDrop refuses drags while the store has no dragged slot.
    store.setDragging(slotId);

    QPointer<QDrag> drag = new QDrag(slotRow);
    auto* data = new QMimeData;
    data->setText(slotId.toString(QUuid::WithoutBraces).toUpper());
    drag->setMimeData(data);
    drag->setPixmap(slotRow->picture());
    drag->setHotSpot(slotRow->mapFromGlobal(QCursor::pos()));
    // SlotDrop compares this data by address, so the very object the drag carries must be
    // registered, and before the loop delivers its first event.
    SlotDrop::began(data, window());
    if (dragLoop)
        dragLoop(*drag);
    else
        drag->exec(Qt::MoveAction, Qt::MoveAction);
    SlotDrop::ended();
    // The drag may already be gone when the loop returns; the QPointer is then null and nothing is
    // left to delete.
    if (drag) drag->deleteLater();
    // However the drag ended, on a row or anywhere else, it is over.
    store.setDragging(std::nullopt);
}

void SlotBlock::dragEnterEvent(QDragEnterEvent* event) {
    drop.dropEntered(*event, *this);
}

void SlotBlock::dragMoveEvent(QDragMoveEvent* event) {
    drop.dropUpdated(*event, *this);
}

void SlotBlock::dropEvent(QDropEvent* event) {
    drop.performDrop(*event, *this);
}
