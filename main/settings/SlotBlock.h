#pragma once
// One slot in the slot list: its row and, while the slot is selected, its editor under it. A
// click on the row opens or closes the editor; dragging the row reorders the slots live, and
// slot drags of the same window that enter the block move the dragged slot here. A block lives as
// long as its slot, whatever the store does, so a drag, the focus and a composition survive every
// change.

#include "SlotDrop.h"
#include "engine/Slot.h"

#include <QByteArray>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class QDrag;
class SettingsStore;
class SlotEditor;
class SlotRow;

class SlotBlock : public QWidget {
    Q_OBJECT
public:
    SlotBlock(QUuid id, SettingsStore& store, QWidget* parent = nullptr);

    QUuid id() const { return slotId; }
    // Shows the slot as stored, its editor only while open.
    void refresh(const Slot& slot, bool open, const std::optional<QByteArray>& saveFolder);

    SlotRow* row() const { return slotRow; }
    // None until the editor was first opened.
    SlotEditor* editor() const { return slotEditor; }
    bool isOpen() const;

    // Runs this block's row drag in place of the platform's drag loop (tests). Empty: the
    // platform's.
    using DragLoop = std::function<Qt::DropAction(QDrag&)>;
    void setDragLoop(DragLoop loop) { dragLoop = std::move(loop); }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void toggle();
    void startDrag();
    void fadeIn();

    QUuid slotId;
    SettingsStore& store;
    SlotDrop drop;
    SlotRow* slotRow;
    SlotEditor* slotEditor = nullptr;
    DragLoop dragLoop;
};
