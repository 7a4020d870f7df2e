/*
 * Tells the program's own slot drags from others and applies them to the store. A drag counts when
 * the store has a dragged slot and the event carries the data registered by began(), from the same
 * window as the block. That record is one for the whole program, so began() and ended() must
 * enclose the drag loop.
 */
#include "SlotDrop.h"

#include "SettingsStore.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QPointer>
#include <QThread>
#include <QWidget>

namespace {

struct Running {
    // Compared by address and never read. ended() must clear it, since a later drag's data could
    // be allocated at the same address.
    const QMimeData* data = nullptr;
    // Turns null when the window is destroyed, and isOwn() then refuses the drag.
    QPointer<const QWidget> window;
};

Running& running() {
    static Running drag;
    return drag;
}

} // namespace

void SlotDrop::began(const QMimeData* data, const QWidget* window) {
    running() = {data, window};
}

void SlotDrop::ended() {
    running() = {};
}

bool SlotDrop::isOwn(const QDropEvent& event, const QWidget& block) {
    const Running& drag = running();
    return drag.data && event.mimeData() == drag.data && drag.window && drag.window == block.window();
}

bool SlotDrop::accepts(const QDropEvent& event, const QWidget& block) const {
    return store.dragging().has_value() && isOwn(event, block);
}

void SlotDrop::dropEntered(QDropEvent& event, const QWidget& block) {
    Q_ASSERT(QThread::currentThread() == QCoreApplication::instance()->thread());
    if (!accepts(event, block)) {
        event.ignore();
        return;
    }
    // accepts() has made sure that a dragged slot is set. The move is made here, once per entry,
    // and not repeated while the pointer moves within the block.
    store.move(*store.dragging(), target);
    event.setDropAction(Qt::MoveAction);
    event.accept();
}

void SlotDrop::dropUpdated(QDropEvent& event, const QWidget& block) {
    if (!accepts(event, block)) {
        event.ignore();
        return;
    }
    event.setDropAction(Qt::MoveAction);
    event.accept();
}

void SlotDrop::performDrop(QDropEvent& event, const QWidget& block) {
    Q_ASSERT(QThread::currentThread() == QCoreApplication::instance()->thread());
    if (!accepts(event, block)) {
        event.ignore();
        return;
    }
    // From here on accepts() is false, even before the drag loop returns and ended() runs.
    store.setDragging(std::nullopt);
    event.setDropAction(Qt::MoveAction);
    event.accept();
}
