/*
 * Holds the settings in memory and writes changes through to storage before telling observers, so
 * a receiver of changed() reads what was saved. The slot setters share one path that finds the
 * slot, alters it, saves the whole list and signals. Questions for the user leave as signals and
 * come back through the two answer methods, which signal first and store after. The open and the
 * dragged slot are state of the window only and are not saved.
 */
#include "SettingsStore.h"

#include "engine/SaveLocation.h"
#include "engine/SizeLimit.h"
#include "engine/Slots.h"
#include "platform/UserSettings.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>

namespace {

void assertMainThread() {
    Q_ASSERT(QThread::currentThread() == QCoreApplication::instance()->thread());
}

} // namespace

SettingsStore::SettingsStore(QObject* parent)
    : QObject(parent)
    , list(Slots::current())
    , folder(SaveLocation::bookmark())
    , asks(UserSettings::mergeAsksOrder.value())
    , formats(formatRows()) {}

std::vector<ImageFormat> SettingsStore::formatRows() {
    return ImageFormat::writableInMenuOrder();
}

std::size_t SettingsStore::indexOf(const QUuid& id) const {
    return std::size_t(std::find_if(list.begin(), list.end(), [&](const Slot& s) { return s.id == id; }) -
                       list.begin());
}

// The pointer leads into the list itself, so after move() it may show a different slot.
const Slot* SettingsStore::slot(const QUuid& id) const {
    const std::size_t k = indexOf(id);
    return k == list.size() ? nullptr : &list[k];
}

void SettingsStore::setSelected(const std::optional<QUuid>& id) {
    // Setting the same slot again stays silent, unlike edit(), which saves and signals even if the
    // value is unchanged.
    if (open == id) return;
    open = id;
    Q_EMIT changed();
}

void SettingsStore::setDragging(const std::optional<QUuid>& id) {
    if (dragged == id) return;
    dragged = id;
    Q_EMIT changed();
}

void SettingsStore::edit(const QUuid& id, const std::function<void(Slot&)>& change) {
    assertMainThread();
    const std::size_t k = indexOf(id);
    // An unknown id ends here, before anything is saved or signalled.
    if (k == list.size()) return;
    change(list[k]);
    save();
    Q_EMIT changed();
}

void SettingsStore::save() {
    Slots::save(list);
}

void SettingsStore::setFormat(const QUuid& id, ImageFormat format) {
    edit(id, [&](Slot& slot) { slot.format = format; });
}

void SettingsStore::setName(const QUuid& id, const QString& name) {
    edit(id, [&](Slot& slot) { slot.name = Slots::clampName(name); });
}

void SettingsStore::setLimit(const QUuid& id, std::optional<qint64> limit) {
    edit(id, [&](Slot& slot) { slot.limit = limit; });
}

void SettingsStore::setPlace(const QUuid& id, const SlotPlace& place) {
    edit(id, [&](Slot& slot) { slot.place = place; });
}

// Both positions are found before anything shifts. From A B C D, moving A onto C rotates the first
// three to give B C A D; moving D onto B rotates the last three to give A D B C.
void SettingsStore::move(const QUuid& draggedId, const QUuid& target) {
    assertMainThread();
    if (draggedId == target) return;
    const std::size_t from = indexOf(draggedId);
    if (from == list.size()) return;
    const std::size_t to = indexOf(target);
    if (to == list.size()) return;
    // The moved slot ends where the target was.
    if (from < to)
        std::rotate(list.begin() + from, list.begin() + from + 1, list.begin() + to + 1);
    else
        std::rotate(list.begin() + to, list.begin() + from, list.begin() + from + 1);
    save();
    Q_EMIT changed();
}

void SettingsStore::setAsksOrder(bool value) {
    assertMainThread();
    asks = value;
    UserSettings::mergeAsksOrder.set(value);
    Q_EMIT changed();
}

void SettingsStore::setSaveFolder(const std::optional<QString>& path) {
    assertMainThread();
    SaveLocation::set(path);
    // Read back, so what shows is always what is stored.
    folder = SaveLocation::bookmark();
    Q_EMIT changed();
}

void SettingsStore::askLimit(const QUuid& id) {
    // The dialog starts from the format and limit the slot has at this moment.
    if (const Slot* found = slot(id)) Q_EMIT limitRequested(id, found->format, found->limit);
}

// None means Cancel here, while setLimit() takes none as a value to store. The early signal lets
// observers drop an unconfirmed choice; a given limit then signals again through edit().
void SettingsStore::answerLimit(const QUuid& id, std::optional<qint64> limit) {
    Q_EMIT changed();
    if (limit) setLimit(id, *limit);
}

void SettingsStore::askFolder(const std::optional<QUuid>& slotId) {
    Q_EMIT folderRequested(slotId);
}

void SettingsStore::answerFolder(const std::optional<QUuid>& slotId, const std::optional<QString>& path) {
    Q_EMIT changed();
    if (!path) return;
    // Without a slot id the path goes to the default folder, which makes its own bookmark when
    // stored; a slot's place needs the bookmark made first.
    if (!slotId) return setSaveFolder(path);
    // A folder whose bookmark cannot be made is not stored; the place stays.
    if (const auto bookmark = SaveLocation::makeBookmark(*path))
        setPlace(*slotId, SlotPlace::folder(*bookmark));
}

std::optional<qint64> SettingsStore::bytes(const QString& text) {
    return SizeLimit::parse(text);
}
