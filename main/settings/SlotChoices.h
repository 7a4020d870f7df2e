#pragma once
// What the slot list shows of a slot and offers for it: the row's subtitle, the items of the
// editor's format, size and place pop-ups with the chosen tag of each, and what a pick of each
// does to the store.

#include "FixedPopUp.h"
#include "engine/Slot.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

class SettingsStore;

namespace SlotChoices {

struct Menu {
    std::vector<FixedPopUp::Item> items;
    qint64 selected = 0;
};

// "format · size · place", e.g. "JPG · 500 KB · Next to original".
QString subtitle(const Slot& slot, const std::optional<QByteArray>& saveFolder);
// Where the slot's outputs go, as its subtitle names it.
QString placeName(const Slot& slot, const std::optional<QByteArray>& saveFolder);

// The name of the folder a bookmark points to while it is there as a folder, else "Folder not
// found": a folder renamed, moved or deleted no longer counts.
QString folderName(const QByteArray& bookmark);
// The pop-up item of a folder: its name, a name of the user's own while the folder is there.
FixedPopUp::Item folderItem(const QByteArray& bookmark, qint64 tag);

// One item per format of rows, tagged with its position; none chosen for a format not there.
Menu formats(const Slot& slot, const std::vector<ImageFormat>& rows);
// Original size, the format's presets, the slot's own limit when it is no preset, and Custom….
Menu sizes(const Slot& slot);
// The default location, next to the original, the slot's own folder when it has one, and
// Choose Folder….
Menu places(const Slot& slot);

void pickFormat(SettingsStore& store, const Slot& slot, qint64 tag);
void pickSize(SettingsStore& store, const Slot& slot, qint64 tag);
void pickPlace(SettingsStore& store, const Slot& slot, qint64 tag);

} // namespace SlotChoices
