/*
 * Builds four labelled controls and joins them to the store in a loop: an edit or pick goes to the
 * store under the slot's id, and refresh() writes the stored slot back into the controls. The
 * editor keeps no copy of the slot, so what it shows is as recent as the last refresh().
 */
#include "SlotEditor.h"

#include "FixedPopUp.h"
#include "SettingsStore.h"
#include "SlotChoices.h"
#include "ThemedLabel.h"
#include "engine/LS.h"
#include "orb/Theme.h"
#include "orb/UiFont.h"

#include <QBoxLayout>
#include <QLineEdit>

namespace {

constexpr int controlWidth = 140;

} // namespace

SlotEditor::SlotEditor(QUuid id, SettingsStore& store, QWidget* parent)
    : QWidget(parent)
    , id(id)
    , store(store) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(inset, 0, 0, 0);
    column->setSpacing(0);

    name = new QLineEdit(this);
    name->setObjectName(QStringLiteral("name"));
    name->setFixedWidth(controlWidth);
    format = new FixedPopUp(this, controlWidth);
    size = new FixedPopUp(this, controlWidth);
    place = new FixedPopUp(this, controlWidth);
    // The order here is the order of the rows on screen and of rowLabels. The number of entries
    // has to match rowCount; four rows of 38 make the editor 152 high.
    const std::pair<const char*, QWidget*> rows[] = {
        {"이름", name}, {"포맷", format}, {"용량", size}, {"저장 위치", place}};
    for (const auto& [text, control] : rows) {
        auto* row = new QWidget(this);
        row->setFixedHeight(rowHeight);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(12, 0, 12, 0);
        line->setSpacing(12);
        auto* label = new ThemedLabel(L(text), 13, QFont::Normal, Win::ink, row);
        control->setParent(row);
        control->setFont(uiFont(13));
        line->addWidget(label);
        line->addStretch(1);
        line->addWidget(control);
        // Ties the label to its control for keyboard mnemonics and for assistive technology.
        label->setBuddy(control);
        column->addWidget(row);
        rowLabels.push_back(label);
    }

    // textEdited reports typing but not setText(), so a name written by refresh() is not sent back
    // to the store as an edit.
    connect(name, &QLineEdit::textEdited, this,
            [this](const QString& text) { this->store.setName(this->id, text); });
    // The slot is looked up at the time of the pick, not captured; if the store no longer has it,
    // the pick is dropped. The other two pop-ups do the same.
    connect(format, &FixedPopUp::picked, this, [this](qint64 tag) {
        if (const Slot* slot = current()) SlotChoices::pickFormat(this->store, *slot, tag);
    });
    connect(size, &FixedPopUp::picked, this, [this](qint64 tag) {
        if (const Slot* slot = current()) SlotChoices::pickSize(this->store, *slot, tag);
    });
    connect(place, &FixedPopUp::picked, this, [this](qint64 tag) {
        if (const Slot* slot = current()) SlotChoices::pickPlace(this->store, *slot, tag);
    });
}

const Slot* SlotEditor::current() const {
    return store.slot(id);
}

void SlotEditor::refresh(const Slot& slot) {
    // While the name is empty, the field shows the format's label in its place.
    name->setPlaceholderText(slot.format.label());
    if (name->text() != slot.name) {
        // setText() puts the cursor at the end, so its old position is restored, limited to the
        // new length: position 8 in a name cut to 5 characters becomes 5.
        const int cursor = name->cursorPosition();
        name->setText(slot.name);
        name->setCursorPosition(std::min<int>(cursor, int(slot.name.size())));
    }
    const SlotChoices::Menu formats = SlotChoices::formats(slot, store.rows());
    format->update(formats.items, formats.selected);
    const SlotChoices::Menu sizes = SlotChoices::sizes(slot);
    size->update(sizes.items, sizes.selected);
    const SlotChoices::Menu places = SlotChoices::places(slot);
    place->update(places.items, places.selected);
}
