/*
 * Offers the default save folder in a pop-up that mirrors the store. A pick goes to the store, and
 * the store's change signal rebuilds the menu through sync(). The static choices() and pick() hold
 * the rules and need no card.
 */
#include "SaveCard.h"

#include "FixedPopUp.h"
#include "SettingsStore.h"
#include "ThemedLabel.h"
#include "engine/LS.h"
#include "orb/Theme.h"

#include <QBoxLayout>
#include <QSpacerItem>

SaveCard::SaveCard(SettingsStore& store, QWidget* parent)
    : SettingsCard(L("저장"), parent)
    , store(store) {
    auto* row = new QWidget(body());
    row->setFixedHeight(rowHeight);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(12, 0, 12, 0);
    line->setSpacing(12);
    auto* label = new ThemedLabel(L("저장 위치"), 13, QFont::Normal, Win::ink, row);
    line->addWidget(label);
    line->addSpacerItem(new QSpacerItem(8, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    choice = new FixedPopUp(row, 140);
    choice->setAccessibleName(label->text());
    line->addWidget(choice);
    rows()->addWidget(row);

    // Written as this->store because the bare name would mean the constructor's parameter, which
    // the lambda does not capture.
    connect(choice, &FixedPopUp::picked, this, [this](qint64 tag) { pick(this->store, tag); });
    connect(&store, &SettingsStore::changed, this, &SaveCard::sync);
    sync();
}

void SaveCard::sync() {
    const SlotChoices::Menu menu = choices(store.saveFolder());
    choice->update(menu.items, menu.selected);
}

SlotChoices::Menu SaveCard::choices(const std::optional<QByteArray>& saveFolder) {
    SlotChoices::Menu menu;
    menu.items.push_back({L("원본 옆"), nextToOriginal});
    // The stored folder's item exists only while a folder is stored, matching the tag selected
    // below, so the pop-up has an item to show.
    if (saveFolder) menu.items.push_back(SlotChoices::folderItem(*saveFolder, storedFolder));
    menu.items.push_back(FixedPopUp::Item::separator());
    menu.items.push_back({L("폴더 고르기…"), SettingsStore::custom});
    // A folder that is gone stays chosen, named as not found, until another choice replaces it.
    menu.selected = saveFolder ? storedFolder : nextToOriginal;
    return menu;
}

void SaveCard::pick(SettingsStore& store, qint64 tag) {
    if (tag == nextToOriginal) {
        store.setSaveFolder(std::nullopt);
        return;
    }
    // The stored folder's own tag ends here, so picking it again leaves the store alone.
    if (tag != SettingsStore::custom) return;
    store.askFolder(std::nullopt);
}
