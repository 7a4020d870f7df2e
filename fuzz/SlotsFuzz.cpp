// The slots JSON decoder. The input's first byte says how the rest is stored under "slots.v1"
// (as the bytes value the program writes, as text, or with an older format menu beside it); the
// rest is the stored value. Whatever is stored, reading the slots gives a full list of slots of
// writable formats with distinct ids, reading again gives the same list (nothing is migrated
// twice), every record the decoder takes reads back the same after it is written, a slot's limit
// is one the size window could take, and a slot's stored folder resolves to a folder or to
// nothing.

#include "FuzzSupport.h"

#include "engine/SaveLocation.h"
#include "engine/SizeLimit.h"
#include "engine/Slots.h"
#include "platform/Defaults.h"
#include "platform/UserSettings.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <set>

namespace {

Defaults* store = nullptr;

void checkList(const std::vector<Slot>& slots) {
    const auto& writable = ImageFormat::available();
    const size_t fewest = std::min<size_t>(Slots::count, writable.size());
    Fuzz::require(slots.size() >= fewest && slots.size() <= size_t(Slots::count), "a full list of slots");
    std::set<QUuid> ids;
    for (const Slot& slot : slots) {
        Fuzz::require(std::find(writable.begin(), writable.end(), slot.format) != writable.end(),
                      "every slot's format can be written");
        Fuzz::require(!slot.id.isNull() && ids.insert(slot.id).second, "slot ids are distinct");
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::start();
    store = new Defaults(Fuzz::scratch() + QStringLiteral("/defaults.json"));
    Defaults::setStandard(store);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    for (const QString& key :
         {UserSettings::slotList.key(), UserSettings::slotListBackup.key(), UserSettings::formatMenu.key()})
        store->remove(key);
    const QByteArray stored = Fuzz::bytesOf(data + 1, size - 1);
    switch (data[0] % 3) {
    case 0:
        store->set(UserSettings::slotList.key(), stored);
        break;
    case 1:
        store->set(UserSettings::slotList.key(), QString::fromUtf8(stored));
        break;
    case 2:
        store->set(UserSettings::slotList.key(), stored);
        store->set(UserSettings::formatMenu.key(), QStringList{"webp", "bmp", "avif", "png"});
        break;
    }

    // Each record the decoder takes is written back as it reads.
    const QJsonDocument document = QJsonDocument::fromJson(stored);
    for (const QJsonValue& record : document.array()) {
        const auto slot = Slot::fromJson(record);
        if (!slot) continue;
        Fuzz::require(Slot::fromJson(slot->toJson()) == slot, "a record reads back the same");
    }

    const std::vector<Slot> slots = Slots::current();
    checkList(slots);
    Fuzz::require(Slots::current() == slots, "reading again gives the same slots");
    Slots::save(slots);
    Fuzz::require(Slots::current() == slots, "a saved list reads back the same");

    // A slot's folder, whatever its stored bytes, is a folder that can be written or none.
    for (const Slot& slot : slots) {
        const DropTarget drop = Slots::target(slot);
        Fuzz::require(drop.format == slot.format && drop.limit == slot.limit,
                      "a drop keeps the slot's settings");
        Fuzz::require(!slot.limit ||
                          (*slot.limit >= SizeLimit::smallestTyped && *slot.limit <= SizeLimit::largestTyped),
                      "a stored limit is one the size window could take");
        Fuzz::require(!drop.destination || QFileInfo(*drop.destination).isDir(), "a drop's folder is a folder",
                      drop.destination.value_or(QString()));
        Fuzz::require(!(drop.destination && drop.missingFolder), "a folder found is not missing");
        (void)SaveLocation::name(slot.place.bookmark);
    }
    return 0;
}
