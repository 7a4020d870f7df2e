#pragma once
// The editor under an open slot row: the slot's name, format, file size and save place, one row
// each. Every change goes straight to the store; the editor then shows what the store kept.

#include "engine/Slot.h"

#include <QUuid>
#include <QWidget>

#include <vector>

class FixedPopUp;
class QLabel;
class QLineEdit;
class SettingsStore;

class SlotEditor : public QWidget {
    Q_OBJECT
public:
    static constexpr int rowHeight = 38;
    static constexpr int rowCount = 4;
    // How far the rows stand in from the block's leading edge.
    static constexpr int inset = 12;

    SlotEditor(QUuid id, SettingsStore& store, QWidget* parent = nullptr);

    // Shows the slot as stored. The name field is written only when its text differs, so the
    // cursor, the selection and a composition under way stay as they are.
    void refresh(const Slot& slot);

    QLineEdit* nameField() const { return name; }
    FixedPopUp* formatPopUp() const { return format; }
    FixedPopUp* sizePopUp() const { return size; }
    FixedPopUp* placePopUp() const { return place; }
    // The labels of the four rows, top to bottom.
    std::vector<QLabel*> labels() const { return rowLabels; }

private:
    const Slot* current() const;

    QUuid id;
    SettingsStore& store;
    QLineEdit* name;
    FixedPopUp* format;
    FixedPopUp* size;
    FixedPopUp* place;
    std::vector<QLabel*> rowLabels;
};
