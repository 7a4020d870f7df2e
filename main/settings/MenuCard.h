#pragma once
// The "Menu" card of the Settings window: its title over the list of the six slots in ring order,
// one block per slot. The blocks are kept across every change of the store and only reordered and
// refreshed, never made anew. Draws the open row's and the editors' grounds and the hairlines
// inside the list's rounded shape; the card behind the list is drawn by the view that holds it.

#include <QHash>
#include <QUuid>
#include <QWidget>

#include <vector>

class SettingsStore;
class SlotBlock;

class MenuCard : public QWidget {
    Q_OBJECT
public:
    static constexpr double listRadius = 10;

    explicit MenuCard(SettingsStore& store, QWidget* parent = nullptr);

    // The list of blocks: the body of the card.
    QWidget* list() const { return blockList; }
    // The blocks in the order shown.
    std::vector<SlotBlock*> blocks() const;
    SlotBlock* block(const QUuid& id) const { return byId.value(id); }

    // Brings the blocks in line with the store.
    void sync();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SettingsStore& store;
    QWidget* blockList;
    QHash<QUuid, SlotBlock*> byId;
};
