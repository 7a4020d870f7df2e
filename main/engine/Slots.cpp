#include "Slots.h"

#include "SaveLocation.h"
#include "SizeLimit.h"
#include "platform/UserSettings.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTextBoundaryFinder>

#include <unicode/uchar.h>

#include <algorithm>
#include <iterator>
#include <set>

namespace {

const QString formatKey = QStringLiteral("format");
const QString idKey = QStringLiteral("id");

template <typename List, typename Item> bool holds(const List& list, const Item& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

bool writable(ImageFormat format) {
    return holds(ImageFormat::available(), format);
}

std::vector<ImageFormat> writableOnly(const std::vector<ImageFormat>& formats) {
    std::vector<ImageFormat> kept;
    std::copy_if(formats.begin(), formats.end(), std::back_inserter(kept), writable);
    return kept;
}

// A slot of the format with a new id, no name, no limit, saving where the others do.
Slot plainSlot(ImageFormat format) {
    Slot slot;
    slot.format = format;
    return slot;
}

std::vector<Slot> plainSlots(const std::vector<ImageFormat>& formats) {
    std::vector<Slot> slots;
    for (ImageFormat format : formats)
        slots.push_back(plainSlot(format));
    return slots;
}

std::optional<QJsonArray> storedArray(const QByteArray& bytes) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray()) return std::nullopt;
    return document.array();
}

// Six, or fewer when this system writes fewer different formats than that: a list shorter than
// six is all that migration can make then, and refusing it would migrate again at every read,
// with new ids, throwing away every edit.
bool acceptedLength(qsizetype length) {
    const qsizetype fewest = std::min<qsizetype>(Slots::count, qsizetype(ImageFormat::available().size()));
    return length >= fewest && length <= Slots::count;
}

// The stored format word of a record when it names no format this system can write.
std::optional<QString> unwritableWord(const QJsonValue& record) {
    const QJsonValue word = record.toObject().value(formatKey);
    if (!word.isString()) return std::nullopt;
    const auto format = ImageFormat::fromString(word.toString());
    if (format && writable(*format)) return std::nullopt;
    return word.toString();
}

void store(const QJsonArray& records) {
    UserSettings::slotList.set(QJsonDocument(records).toJson(QJsonDocument::Compact));
}

// The stored list read record by record; none when it must be replaced as a whole. Damaged
// records get plain slots of formats the list lacks, repeated ids get new ones; the list is then
// written back with every other record as it was, after the old bytes are kept aside.
std::optional<std::vector<Slot>> readStored(const QByteArray& bytes) {
    auto records = storedArray(bytes);
    if (!records || !acceptedLength(records->size())) return std::nullopt;

    std::vector<std::optional<Slot>> read;
    std::set<QUuid> ids;
    bool repaired = false;
    for (qsizetype i = 0; i < records->size(); ++i) {
        auto slot = Slot::fromJson(records->at(i));
        if (slot && !ids.insert(slot->id).second) {
            // Two slots with one id would be one slot to everything that finds slots by id.
            slot->id = QUuid::createUuid();
            QJsonObject record = records->at(i).toObject();
            record.insert(idKey, slot->toJson().value(idKey));
            records->replace(i, record);
            repaired = true;
        }
        if (slot && !writable(slot->format)) slot->format = ImageFormat::jpeg;
        read.push_back(slot);
    }
    if (std::none_of(read.begin(), read.end(), [](const auto& slot) { return slot.has_value(); }))
        return std::nullopt;

    std::vector<ImageFormat> kept;
    for (const auto& slot : read)
        if (slot) kept.push_back(slot->format);
    const std::vector<ImageFormat> filled = Slots::fill(kept);
    size_t next = kept.size();
    for (size_t i = 0; i < read.size(); ++i) {
        if (read[i]) continue;
        const ImageFormat format = next < filled.size() ? filled[next++] : ImageFormat::available().front();
        read[i] = plainSlot(format);
        records->replace(qsizetype(i), read[i]->toJson());
        repaired = true;
    }
    if (repaired) {
        UserSettings::slotListBackup.set(bytes);
        store(*records);
    }

    std::vector<Slot> slots;
    for (const auto& slot : read)
        slots.push_back(*slot);
    return slots;
}

bool isLineBreak(char32_t scalar) {
    return scalar == 0x0A || scalar == 0x0B || scalar == 0x0C || scalar == 0x0D || scalar == 0x85 ||
           scalar == 0x2028 || scalar == 0x2029;
}

bool isEmoji(char32_t scalar) {
    // Below U+238C the Emoji property marks digits, "#", "*", "©" and the like, which stay text
    // unless they are drawn as emoji by default.
    return u_hasBinaryProperty(UChar32(scalar), UCHAR_EMOJI_PRESENTATION) ||
           (u_hasBinaryProperty(UChar32(scalar), UCHAR_EMOJI) && scalar > 0x238C);
}

} // namespace

namespace Slots {

std::vector<Slot> current() {
    if (const auto bytes = UserSettings::slotList.stored())
        if (auto slots = readStored(*bytes)) return *slots;
    if (const QVariant unreadable = UserSettings::slotList.storedValue(); unreadable.isValid())
        UserSettings::slotListBackup.set(unreadable);
    std::vector<Slot> slots = migrated(Defaults::standard());
    save(slots);
    return slots;
}

void save(const std::vector<Slot>& slots) {
    QHash<QUuid, QString> keptWords;
    if (const auto bytes = UserSettings::slotList.stored())
        if (const auto records = storedArray(*bytes))
            for (const QJsonValue& record : *records)
                if (const auto word = unwritableWord(record))
                    if (const auto slot = Slot::fromJson(record)) keptWords.insert(slot->id, *word);
    QJsonArray records;
    for (const Slot& slot : slots) {
        QJsonObject record = slot.toJson();
        if (slot.format == ImageFormat::jpeg && keptWords.contains(slot.id))
            record.insert(formatKey, keptWords.value(slot.id));
        records.append(record);
    }
    store(records);
}

std::vector<Slot> defaults() {
    return plainSlots(fill(writableOnly(ImageFormat::defaultMenu())));
}

std::vector<Slot> migrated(const Defaults& store) {
    std::vector<ImageFormat> formats = ImageFormat::menu(store);
    // A stored menu of formats this system cannot write leaves the default ones.
    if (formats.empty()) formats = writableOnly(ImageFormat::defaultMenu());
    std::vector<Slot> slots = plainSlots(fill(formats));
    for (Slot& slot : slots)
        slot.limit = SizeLimit::bytes(slot.format, store);
    return slots;
}

std::vector<ImageFormat> fill(std::vector<ImageFormat> formats) {
    if (formats.size() > size_t(count)) formats.erase(formats.begin() + count, formats.end());
    for (ImageFormat candidate : ImageFormat::writableInMenuOrder()) {
        if (formats.size() >= size_t(count)) break;
        if (!holds(formats, candidate)) formats.push_back(candidate);
    }
    return formats;
}

QString clampName(const QString& text) {
    constexpr double budget = 6.0001;
    QString kept;
    double total = 0;
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    for (qsizetype end = characters.toNextBoundary(); end != -1;
         start = end, end = characters.toNextBoundary()) {
        const QStringView character = QStringView(text).mid(start, end - start);
        const QList<uint> scalars = character.toUcs4();
        if (scalars.isEmpty() || isLineBreak(scalars.front())) continue;
        if (std::any_of(scalars.begin(), scalars.end(), isEmoji)) continue;
        const bool wide = std::any_of(scalars.begin(), scalars.end(), [](uint s) { return s >= 0x1100; });
        const double weight = wide ? 1.0 : 0.6;
        if (total + weight > budget) break;
        total += weight;
        kept += character;
    }
    // A name of blanks alone would show as an empty title.
    return kept.trimmed().isEmpty() ? QString() : kept;
}

DropTarget target(const Slot& slot) {
    DropTarget drop{slot.format, slot.limit, std::nullopt, false};
    switch (slot.place.kind) {
    case SlotPlace::Kind::beside:
        break;
    case SlotPlace::Kind::folder:
        drop.destination = SaveLocation::usable(slot.place.bookmark);
        drop.missingFolder = !drop.destination;
        break;
    case SlotPlace::Kind::shared: {
        const SaveLocation::Resolved shared = SaveLocation::resolved();
        drop.destination = shared.destination;
        drop.missingFolder = shared.missing;
        break;
    }
    }
    return drop;
}

} // namespace Slots
