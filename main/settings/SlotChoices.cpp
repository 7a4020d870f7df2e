/*
 * Translates between a slot and the three pop-ups of its editor: the menu functions turn the slot
 * into tagged items and a selected tag, and the pick functions turn a tag back into a store call.
 * The tag is the link between the two: a position in the format rows, a byte limit with 0 for
 * none, or a place constant, with SettingsStore::custom for the entry that asks the user. Folder
 * names are looked up on disk at each call, so a menu or subtitle shows the state at the time it
 * was built.
 */
#include "SlotChoices.h"

#include "SettingsStore.h"
#include "engine/LS.h"
#include "engine/SaveLocation.h"
#include "engine/SizeLimit.h"

#include <QFileInfo>

#include <algorithm>

namespace {

// These share the place menu and the switch in pickPlace() with SettingsStore::custom, so they
// must differ from it.
constexpr qint64 placeShared = 0;
constexpr qint64 placeBeside = 1;
constexpr qint64 placeOwnFolder = 2;

// The folder's name while it is there; a folder deleted or moved away no longer counts.
std::optional<QString> presentName(const std::optional<QByteArray>& bookmark) {
    // No bookmark, one that resolves to no path, and a path that is not a folder give the same
    // empty result; the callers choose the words for it.
    if (!bookmark) return std::nullopt;
    const auto path = SaveLocation::path(*bookmark);
    if (!path || !QFileInfo(*path).isDir()) return std::nullopt;
    return SaveLocation::name(bookmark);
}

QString upTo(qint64 bytes) {
    return L(LS::format("%@ 이하", SizeLimit::label(bytes)));
}

} // namespace

namespace SlotChoices {

QString folderName(const QByteArray& bookmark) {
    return presentName(bookmark).value_or(L("찾을 수 없는 폴더"));
}

FixedPopUp::Item folderItem(const QByteArray& bookmark, qint64 tag) {
    // Looked up once, so the shown text and the flag at the end of the item agree even if the
    // folder vanishes meanwhile.
    const std::optional<QString> name = presentName(bookmark);
    return {name.value_or(L("찾을 수 없는 폴더")), tag, false, name.has_value()};
}

QString placeName(const Slot& slot, const std::optional<QByteArray>& saveFolder) {
    switch (slot.place.kind) {
    case SlotPlace::Kind::shared:
        // With no default folder set, or one that is gone, the shared place reads as next to the
        // original. A slot's own missing folder is named as not found instead.
        return presentName(saveFolder).value_or(L("원본 옆"));
    case SlotPlace::Kind::beside:
        return L("원본 옆");
    case SlotPlace::Kind::folder:
        return folderName(slot.place.bookmark);
    }
    return {};
}

QString subtitle(const Slot& slot, const std::optional<QByteArray>& saveFolder) {
    const QString size = slot.limit ? SizeLimit::label(*slot.limit) : L("원본 용량");
    return slot.format.label() + QStringLiteral(" · ") + size + QStringLiteral(" · ") +
           placeName(slot, saveFolder);
}

Menu formats(const Slot& slot, const std::vector<ImageFormat>& rows) {
    Menu menu;
    // Stays custom unless a row equals the slot's format; if several rows do, the last one is
    // selected.
    menu.selected = SettingsStore::custom;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        menu.items.push_back({rows[k].label(), qint64(k)});
        if (rows[k] == slot.format) menu.selected = qint64(k);
    }
    return menu;
}

Menu sizes(const Slot& slot) {
    Menu menu;
    menu.items.push_back({L("원본 용량"), 0});
    menu.items.push_back(FixedPopUp::Item::separator());
    const std::vector<qint64> presets = SizeLimit::presets(slot.format);
    for (qint64 bytes : presets)
        menu.items.push_back({upTo(bytes), bytes});
    menu.items.push_back(FixedPopUp::Item::separator());
    // Gives a limit outside the presets an item to be selected. With presets of 500000 and
    // 1000000, a limit of 700000 adds an item tagged 700000; a limit of 500000 adds none.
    if (slot.limit && std::find(presets.begin(), presets.end(), *slot.limit) == presets.end())
        menu.items.push_back({upTo(*slot.limit), *slot.limit});
    menu.items.push_back({L("직접 입력…"), SettingsStore::custom});
    // No limit maps to 0, the tag of the first item, and pickSize() maps 0 back to no limit.
    menu.selected = slot.limit.value_or(0);
    return menu;
}

Menu places(const Slot& slot) {
    Menu menu;
    menu.items.push_back({L("기본 저장 위치"), placeShared});
    menu.items.push_back({L("원본 옆"), placeBeside});
    // Present exactly when the switch below selects placeOwnFolder, so that selection has its
    // item.
    if (slot.place.kind == SlotPlace::Kind::folder)
        menu.items.push_back(folderItem(slot.place.bookmark, placeOwnFolder));
    menu.items.push_back(FixedPopUp::Item::separator());
    menu.items.push_back({L("폴더 고르기…"), SettingsStore::custom});
    switch (slot.place.kind) {
    case SlotPlace::Kind::shared:
        menu.selected = placeShared;
        break;
    case SlotPlace::Kind::beside:
        menu.selected = placeBeside;
        break;
    case SlotPlace::Kind::folder:
        menu.selected = placeOwnFolder;
        break;
    }
    return menu;
}

void pickFormat(SettingsStore& store, const Slot& slot, qint64 tag) {
    const std::vector<ImageFormat>& rows = store.rows();
    // The tag becomes an index, so one outside the current rows is dropped: with 5 rows, 0 to 4
    // pass.
    if (tag < 0 || tag >= qint64(rows.size())) return;
    store.setFormat(slot.id, rows[std::size_t(tag)]);
}

void pickSize(SettingsStore& store, const Slot& slot, qint64 tag) {
    // Tested before the sign, so custom is never taken for a limit or for none, whatever its
    // value.
    if (tag == SettingsStore::custom)
        store.askLimit(slot.id);
    else if (tag <= 0)
        store.setLimit(slot.id, std::nullopt);
    else
        store.setLimit(slot.id, tag);
}

void pickPlace(SettingsStore& store, const Slot& slot, qint64 tag) {
    const QUuid id = slot.id;
    switch (tag) {
    case placeShared:
        store.setPlace(id, SlotPlace::shared());
        return;
    case placeBeside:
        store.setPlace(id, SlotPlace::beside());
        return;
    case SettingsStore::custom:
        store.askFolder(id);
        return;
    // Picking placeOwnFolder ends here: the slot already has that folder, so nothing changes.
    default:
        return;
    }
}

} // namespace SlotChoices
