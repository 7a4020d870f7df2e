#pragma once
// The drop rules of one slot block: while a slot row of the same window is dragged, entering the
// block moves the dragged slot to the block's place, so the list reorders live; the drop ends the
// drag. Drags from anywhere else, another program included, are refused, and no drag's payload is
// ever read.

#include <QUuid>

class QDropEvent;
class QMimeData;
class QWidget;
class SettingsStore;

class SlotDrop {
public:
    SlotDrop(QUuid target, SettingsStore& store)
        : target(target)
        , store(store) {}

    // The slot drag under way in this program: the data it carries and the window it started in.
    // A drag is ours when it carries that very data, which no other program's drag can.
    static void began(const QMimeData* data, const QWidget* window);
    static void ended();
    // Whether the drag is a slot drag started in the block's window.
    static bool isOwn(const QDropEvent& event, const QWidget& block);

    // For a drag entering block: moves the dragged slot and takes the drag, or refuses it.
    void dropEntered(QDropEvent& event, const QWidget& block);
    // For a drag moving over block: takes it as a move while it is a slot drag.
    void dropUpdated(QDropEvent& event, const QWidget& block);
    // For a drop on block: ends the drag; the list already shows the new order.
    void performDrop(QDropEvent& event, const QWidget& block);

private:
    bool accepts(const QDropEvent& event, const QWidget& block) const;

    QUuid target;
    SettingsStore& store;
};
