#pragma once
// Helpers of the Settings tests: the slot list as stored, counting writes of it, and six known
// slots to start from.

#include "engine/Slot.h"
#include "platform/Defaults.h"

#include <QJsonArray>
#include <QObject>
#include <QString>

#include <vector>

class FixedPopUp;

namespace SettingsTesting {

// Picks the item with the tag from the pop-up's menu with the mouse, as the user does; false when
// the menu did not show or the item is not there.
bool pick(FixedPopUp& popUp, qint64 tag);

// The "slots.v1" records as stored; empty when there is no readable list.
QJsonArray storedRecords();
// The stored records read back as slots.
std::vector<Slot> storedSlots();
// Six plain slots of the default menu's formats (JPG first), stored.
std::vector<Slot> storeSixSlots();
// The ids of slots in order.
std::vector<QUuid> idsOf(const std::vector<Slot>& slots);

// How often a key was written to the store since this was made.
class WriteCount : public QObject {
public:
    WriteCount(Defaults& store, QString key);
    int count = 0;
};

} // namespace SettingsTesting
