#pragma once
// The six slots of the orb: loaded from the user defaults at every use (made from older settings
// or from defaults when there are none), stored after every edit, their typed names cleaned, and
// each turned into the drop target of a drop at this moment.

#include "DropTarget.h"
#include "ImageFormat.h"
#include "Slot.h"

#include <QString>

#include <vector>

class Defaults;

namespace Slots {

// The number of slots and petals, and the length of a stored list.
constexpr int count = 6;

// The slots as stored, normally six. A record whose format this program cannot write stays in
// the store as it is and is used as JPEG. Damaged records are replaced one by one; a list that
// cannot be read at all is replaced by the one made from older settings. Defaults, never
// stored, while user settings are ignored.
std::vector<Slot> current();
// Stores the list, unless user settings are ignored. A slot shown as JPEG because its stored
// format cannot be written here keeps that stored format.
void save(const std::vector<Slot>& slots);
// Six plain slots of the default menu's writable formats.
std::vector<Slot> defaults();
// Slots made from the older format menu and per-format limits in store.
std::vector<Slot> migrated(const Defaults& store);
// The list filled up to six with writable formats it does not hold yet, default menu first.
// Repetitions stay; the list stays shorter when fewer different formats can be written.
std::vector<ImageFormat> fill(std::vector<ImageFormat> formats);
// A typed name cleaned: line breaks and emoji dropped, then cut where six wide or ten narrow
// characters are exceeded; what holds nothing but blanks is no name.
QString clampName(const QString& text);
// What a drop on the slot converts to, and where the outputs go right now.
DropTarget target(const Slot& slot);

} // namespace Slots
