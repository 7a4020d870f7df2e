/*
 * Follows the list of slots from its stored JSON to the targets that files are dropped on.
 * Slots::current() reads the list, and where there is none, or it is damaged, it builds or repairs
 * one and stores the result, with the replaced value kept under a backup key. Slots::save() writes
 * an edited list back. The tests put raw JSON into the settings by hand and compare both the slots
 * that come out and the bytes left behind. The set of writable formats is shared by the whole
 * process and shapes nearly every result.
 */
#include "engine/Slots.h"
#include "engine/SaveLocation.h"
#include "engine/SizeLimit.h"
#include "platform/UserSettings.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <set>

namespace {

using F = ImageFormat;

// Reduces slots to their formats, because the ids of newly made slots differ from run to run and
// cannot be written into an expected list.
std::vector<ImageFormat> formatsOf(const std::vector<Slot>& slots) {
    std::vector<ImageFormat> formats;
    for (const Slot& slot : slots)
        formats.push_back(slot.format);
    return formats;
}

// Lets a braced list be used inside EXPECT_EQ, whose macro would otherwise split it at the commas.
std::vector<ImageFormat> formats(std::initializer_list<ImageFormat> list) {
    return list;
}

// Sets just what a drop target depends on. The id and name keep their defaults, as these slots are
// not stored.
Slot slotOf(ImageFormat format, std::optional<qint64> limit = std::nullopt, SlotPlace place = {}) {
    Slot slot;
    slot.format = format;
    slot.limit = limit;
    slot.place = std::move(place);
    return slot;
}

// Stands in for the formats this system can write, for the lifetime of the object.
struct WritableFormats {
    explicit WritableFormats(std::vector<ImageFormat> formats) {
        ImageFormat::setAvailable(std::move(formats));
    }
    // This goes back to the system's own formats, not to an earlier override, so two of these
    // objects must not overlap in time.
    ~WritableFormats() { ImageFormat::setAvailable(std::nullopt); }
};

// Upper case with hyphens and no braces, as the stored form has it. The position in this table is
// the n that record() takes.
const char* const ids[] = {
    "6F1C2A3B-0000-4000-8000-000000000001", "6F1C2A3B-0000-4000-8000-000000000002",
    "6F1C2A3B-0000-4000-8000-000000000003", "6F1C2A3B-0000-4000-8000-000000000004",
    "6F1C2A3B-0000-4000-8000-000000000005", "6F1C2A3B-0000-4000-8000-000000000006",
};

// One stored record as text; extra holds any further keys, or replaces the place.
QByteArray record(int n, const char* format, const char* extra = "") {
    // The id and the name both come from n, so a record that was moved or repeated still shows
    // where it came from. extra has to start with a comma. The shared place is left out when extra
    // brings its own, as the object would otherwise hold that key twice.
    return QByteArray("{\"id\":\"") + ids[n] + "\",\"format\":\"" + format + "\",\"name\":\"slot " +
           QByteArray::number(n) + "\"" + extra +
           (QByteArray(extra).contains("\"place\"") ? "" : ",\"place\":{\"shared\":{}}") + "}";
}

// Six stored records in the default formats, with the one at position `at` replaced.
QByteArray listWith(int at, const QByteArray& replaced) {
    const char* words[] = {"jpeg", "png", "heic", "tiff", "gif", "pdf"};
    QByteArrayList records;
    // A position of -1 matches no record, so listWith(-1, "") gives the six untouched.
    for (int n = 0; n < Slots::count; ++n)
        records.append(n == at ? replaced : record(n, words[n]));
    return "[" + records.join(',') + "]";
}

class SlotsTest : public ::testing::Test {
protected:
    ScopedDefaults defaults;
    // Reads the raw bytes past Slots, to show what is really stored and not what the reader makes
    // of it.
    std::optional<QByteArray> stored() { return defaults->data(UserSettings::slotList.key()); }
    std::optional<QByteArray> backup() { return defaults->data(UserSettings::slotListBackup.key()); }
};

} // namespace

TEST_F(SlotsTest, firstLaunchStoresSixDefaultSlotsThatKeepTheirIds) {
    const std::vector<Slot> first = Slots::current();
    EXPECT_EQ(formatsOf(first), formats({F::jpeg, F::png, F::heic, F::tiff, F::gif, F::pdf}));
    std::set<QUuid> distinct;
    for (const Slot& slot : first) {
        EXPECT_FALSE(slot.isPreset());
        distinct.insert(slot.id);
    }
    EXPECT_EQ(distinct.size(), 6u);
    ASSERT_TRUE(stored().has_value());
    // New ids are made for new slots, so the two lists can be equal only if the first call stored
    // its result.
    EXPECT_EQ(Slots::current(), first);
    // Nothing was there to be replaced, so there is nothing to back up.
    EXPECT_FALSE(defaults->contains(UserSettings::slotListBackup.key()));
}

TEST_F(SlotsTest, storedListIsCompactJsonThatReadsBackTheSame) {
    const QUuid id = QUuid::fromString(QStringLiteral("{0f1e2d3c-4b5a-4978-8695-a4b3c2d1e0f9}"));
    std::vector<Slot> slots = Slots::defaults();
    // The three bytes include a zero and one that is not valid UTF-8, so they can only survive as
    // base64: 00 01 fe becomes AAH+.
    slots[0] = Slot{id, F::webp, "웹 올리기", 300'000, SlotPlace::folder(QByteArray("\x00\x01\xfe", 3))};
    slots[1].place = SlotPlace::beside();
    slots[2].limit = SizeLimit::smallestTyped;
    slots[3].limit = SizeLimit::largestTyped;
    // Saving does not shorten a name: 10,000 characters, joined emoji and a line break all come
    // back as they were.
    slots[4].name = QString(10'000, QChar(u'가'));
    slots[5].name = QString::fromUtf8("👨‍👩‍👧 line\nbreak");
    Slots::save(slots);

    const QByteArray bytes = *stored();
    // QJsonObject keeps its keys sorted, which gives the fixed order format, id, limit, name,
    // place. The id was given in lower case with braces and is written in upper case without them.
    EXPECT_TRUE(bytes.startsWith(QString::fromUtf8("[{\"format\":\"webp\",\"id\":\"0F1E2D3C-4B5A-4978-8695-"
                                                   "A4B3C2D1E0F9\",\"limit\":300000,\"name\":\"웹 올리기\","
                                                   "\"place\":{\"folder\":{\"_0\":\"AAH+\"}}},{")
                                     .toUtf8()))
        << bytes.left(200).toStdString();
    EXPECT_TRUE(bytes.contains("\"place\":{\"beside\":{}}"));
    // Parsing and writing again changes nothing, so the stored text holds no extra blanks and has
    // its keys in order.
    EXPECT_EQ(bytes, QJsonDocument::fromJson(bytes).toJson(QJsonDocument::Compact));
    // A slot without a limit leaves the key out instead of writing null, though null is accepted
    // when reading.
    EXPECT_EQ(QJsonDocument::fromJson(bytes).array().at(1).toObject().contains("limit"), false);
    EXPECT_EQ(Slots::current(), slots);
    EXPECT_TRUE(slots[0].isPreset());
    EXPECT_EQ(slots[0].title(), "웹 올리기");
    // This slot has a limit but no name, so the format's label is its title.
    EXPECT_EQ(slots[2].title(), "HEIC");
}

TEST(SlotJson, recordsReadAsTheStoredFormatSays) {
    struct Case {
        // Appended to an otherwise valid record, so each case differs from a good one in this part
        // alone.
        const char* extra;
        std::optional<qint64> limit; // read when ok
        bool ok;
    };
    // A limit that is a whole number but out of range costs only the limit: 9,999 or
    // 9223372036854775808, one more than a qint64 holds, leaves a valid slot without one. A
    // fraction or a text refuses the whole record. Unknown keys are skipped, in the record and in
    // the place alike, but the place must name exactly one known kind, so shared together with
    // beside is refused.
    const Case cases[] = {
        {"", std::nullopt, true},
        {",\"limit\":null", std::nullopt, true},
        {",\"limit\":300000", 300'000, true},
        {",\"limit\":10000.0", 10'000, true},
        {",\"limit\":200000000", 200'000'000, true},
        // Whole numbers out of the range a limit can be typed in read as no limit.
        {",\"limit\":9999", std::nullopt, true},
        {",\"limit\":200000001", std::nullopt, true},
        {",\"limit\":1", std::nullopt, true},
        {",\"limit\":0", std::nullopt, true},
        {",\"limit\":-5", std::nullopt, true},
        {",\"limit\":-9223372036854775808", std::nullopt, true},
        {",\"limit\":9223372036854775807", std::nullopt, true},
        {",\"limit\":9223372036854775808", std::nullopt, true},
        {",\"limit\":1e300", std::nullopt, true},
        {",\"limit\":1.5", std::nullopt, false},
        {",\"limit\":10000.5", std::nullopt, false},
        {",\"limit\":\"300000\"", std::nullopt, false},
        {",\"newer\":[1,2],\"limit\":50000", 50'000, true},
        {",\"place\":{\"beside\":{\"x\":1},\"other\":true}", std::nullopt, true},
        {",\"place\":{\"shared\":{},\"beside\":{}}", std::nullopt, false},
        {",\"place\":{}", std::nullopt, false},
        {",\"place\":{\"shared\":true}", std::nullopt, false},
        {",\"place\":{\"folder\":{\"_0\":\"@@not base64@@\"}}", std::nullopt, false},
        {",\"place\":{\"folder\":{}}", std::nullopt, false},
        {",\"place\":[]", std::nullopt, false},
    };
    for (const Case& c : cases) {
        const auto slot = Slot::fromJson(QJsonDocument::fromJson(record(0, "png", c.extra)).object());
        EXPECT_EQ(slot.has_value(), c.ok) << c.extra;
        if (slot) {
            EXPECT_EQ(slot->limit, c.limit) << c.extra;
        }
    }
    const QJsonObject good = QJsonDocument::fromJson(record(0, "png")).object();
    EXPECT_EQ(Slot::fromJson(good)->id, QUuid::fromString(QString(ids[0])));
    // QUuid::fromString also takes an id in braces, so the reader has to be stricter than Qt and
    // check the form of the text itself.
    for (const char* badId : {"{6F1C2A3B-0000-4000-8000-000000000001}", "6F1C2A3B000040008000000000000001",
                              "6F1C2A3B-0000-4000-8000-00000000000G", "", "slot"}) {
        QJsonObject object = good;
        object.insert("id", badId);
        EXPECT_EQ(Slot::fromJson(object), std::nullopt) << badId;
    }
    // These four keys are required; the limit is the one that may be absent.
    for (const char* key : {"id", "format", "name", "place"}) {
        QJsonObject object = good;
        object.remove(key);
        EXPECT_EQ(Slot::fromJson(object), std::nullopt) << key;
    }
    const SlotPlace folder = SlotPlace::folder("bookmark");
    EXPECT_EQ(SlotPlace::fromJson(folder.toJson()), folder);
    // Two folder places are equal only if their bookmark bytes are, not merely because both are
    // folders.
    EXPECT_NE(SlotPlace::folder("a"), SlotPlace::folder("b"));
}

TEST(SlotJson, upperAndLowerCaseIdsReadTheSame) {
    QJsonObject object = QJsonDocument::fromJson(record(0, "png")).object();
    const auto upper = Slot::fromJson(object);
    object.insert("id", QString(ids[0]).toLower());
    const auto lower = Slot::fromJson(object);
    ASSERT_TRUE(upper && lower);
    EXPECT_EQ(upper->id, lower->id);
    // Whatever case was read, upper case is written, so the stored form stays uniform.
    EXPECT_EQ(upper->toJson().value("id").toString(), ids[0]);
}

TEST(SlotsFill, fillsUpFromTheDefaultMenuThenEveryFormat) {
    // Each pair holds the formats given and the list they are filled up to. The given ones stay in
    // front with their repeats, then come those of the default menu not yet used, until there are
    // six. From webp and bmp the menu adds jpeg, png, heic and tiff, and gif and pdf no longer
    // fit. Of seven given formats the last is cut.
    const std::pair<std::vector<ImageFormat>, std::vector<ImageFormat>> cases[] = {
        {{}, {F::jpeg, F::png, F::heic, F::tiff, F::gif, F::pdf}},
        {{F::png}, {F::png, F::jpeg, F::heic, F::tiff, F::gif, F::pdf}},
        {{F::webp, F::bmp}, {F::webp, F::bmp, F::jpeg, F::png, F::heic, F::tiff}},
        {{F::png, F::png}, {F::png, F::png, F::jpeg, F::heic, F::tiff, F::gif}},
        {{F::bmp, F::bmp, F::bmp, F::bmp, F::bmp, F::bmp, F::pdf},
         {F::bmp, F::bmp, F::bmp, F::bmp, F::bmp, F::bmp}},
    };
    for (const auto& [given, filled] : cases)
        EXPECT_EQ(Slots::fill(given), filled);

    // With three writable formats the default menu yields png and pdf, and webp follows from the
    // full set. Filling adds no repeats, so the list ends at three.
    const WritableFormats fewer({F::png, F::webp, F::pdf});
    EXPECT_EQ(Slots::fill({}), formats({F::png, F::pdf, F::webp}));
    EXPECT_EQ(formatsOf(Slots::defaults()), formats({F::png, F::pdf, F::webp}));
}

TEST_F(SlotsTest, olderSettingsAreMigrated) {
    // The menu names one format and the rest are filled in, so the limits stored per format have
    // to find their slots by format and not by position: webp comes first and takes the 300,000.
    defaults->set(UserSettings::formatMenu.key(), QStringList{"webp"});
    defaults->set(SizeLimit::setting(F::webp).key(), qint64(300'000));
    defaults->set(SizeLimit::setting(F::jpeg).key(), qint64(0));
    defaults->set(SizeLimit::setting(F::png).key(), qint64(-5));
    defaults->set(SizeLimit::setting(F::heic).key(), qint64(10'000));
    defaults->set(SizeLimit::setting(F::tiff).key(), qint64(200'000'001));
    defaults->set(SizeLimit::setting(F::gif).key(), qint64(1));
    const std::vector<Slot> slots = Slots::current();
    EXPECT_EQ(formatsOf(slots), formats({F::webp, F::jpeg, F::png, F::heic, F::tiff, F::gif}));
    EXPECT_EQ(slots[0].limit, 300'000);
    EXPECT_EQ(slots[1].limit, std::nullopt);
    EXPECT_EQ(slots[2].limit, std::nullopt);
    // Only limits the size window could have taken are carried over.
    EXPECT_EQ(slots[3].limit, 10'000);
    EXPECT_EQ(slots[4].limit, std::nullopt);
    EXPECT_EQ(slots[5].limit, std::nullopt);
    // The first call stored the migrated list, so this one reads it back with the same ids.
    EXPECT_EQ(Slots::current(), slots);
    // The older keys are read, never written or removed.
    EXPECT_EQ(defaults->stringList(UserSettings::formatMenu.key()), QStringList{"webp"});

    // Unknown words are dropped and repeats are kept: bogus, tiff, tiff leaves two tiff slots,
    // followed by jpeg, png, heic and gif. A value that is a plain string instead of a list counts
    // as no menu.
    const std::pair<QVariant, std::vector<ImageFormat>> menus[] = {
        {QStringList{"bogus", "tiff", "tiff"}, {F::tiff, F::tiff, F::jpeg, F::png, F::heic, F::gif}},
        {QStringList{"bogus"}, {F::jpeg, F::png, F::heic, F::tiff, F::gif, F::pdf}},
        {QString("webp"), {F::jpeg, F::png, F::heic, F::tiff, F::gif, F::pdf}},
    };
    for (const auto& [menu, expected] : menus) {
        defaults->set(UserSettings::formatMenu.key(), menu);
        // The migration is called directly, because current() would by now return the list it
        // stored above.
        EXPECT_EQ(formatsOf(Slots::migrated(*defaults)), expected);
    }
    // Neither webp nor heic can be written here, so the menu ends up empty. The default menu gives
    // five formats and bmp fills the sixth place.
    const WritableFormats noWebp({F::jpeg, F::png, F::tiff, F::gif, F::bmp, F::pdf});
    defaults->set(UserSettings::formatMenu.key(), QStringList{"webp", "heic"});
    EXPECT_EQ(formatsOf(Slots::migrated(*defaults)),
              formats({F::jpeg, F::png, F::tiff, F::gif, F::pdf, F::bmp}));
}

TEST_F(SlotsTest, anUnusableListIsReplacedByTheMigratedOneAndKeptAside) {
    // mid(1) drops the opening bracket of the full list, so that one more record can be put in
    // front.
    const QByteArray sevenSlots = "[" + record(0, "png") + "," + listWith(-1, "").mid(1);
    // Skips the bracket, the first record and the comma after it, then opens the list again.
    const QByteArray fiveSlots = "[" + listWith(-1, "").mid(1 + record(0, "jpeg").size() + 1);
    // Lists of the wrong length, broken JSON and a value of the wrong type are all given up as a
    // whole. So are six entries of which none is a record, whereas a single bad entry is repaired
    // in its place.
    const QVariant cases[] = {
        QByteArray("not json at all"),
        QByteArray("{\"slots\":[]}"),
        QByteArray("[]"),
        sevenSlots,
        fiveSlots,
        QByteArray("[1,2,3,4,5,6]"),
        QByteArray(listWith(-1, "").chopped(1)),
        QString("[]"),
    };
    // With gif in the old menu, a migrated list starts with gif and can be told from the plain
    // defaults, which start with jpeg.
    defaults->set(UserSettings::formatMenu.key(), QStringList{"gif"});
    for (const QVariant& value : cases) {
        defaults->set(UserSettings::slotList.key(), value);
        const std::vector<Slot> slots = Slots::current();
        EXPECT_EQ(formatsOf(slots), formats({F::gif, F::jpeg, F::png, F::heic, F::tiff, F::pdf}))
            << value.toString().toStdString();
        // The backup keeps the type as well as the content, so the string case is still a string
        // there. Each round overwrites the backup of the one before.
        EXPECT_EQ(defaults->value(UserSettings::slotListBackup.key()), value);
        EXPECT_EQ(Slots::current(), slots);
    }
    // Checks the table's own lists: they really are seven and five long.
    EXPECT_EQ(QJsonDocument::fromJson(sevenSlots).array().size(), 7);
    EXPECT_EQ(QJsonDocument::fromJson(fiveSlots).array().size(), 5);
}

TEST_F(SlotsTest, aSlotOfAFormatThisSystemCannotWriteStaysStored) {
    const QByteArray bytes = listWith(2, record(2, "avif", ",\"limit\":500000"));
    defaults->set(UserSettings::slotList.key(), bytes);
    std::vector<Slot> slots = Slots::current();
    // The avif slot appears as jpeg although jpeg is already in the list; its id, limit and name
    // are unaffected.
    EXPECT_EQ(formatsOf(slots), formats({F::jpeg, F::png, F::jpeg, F::tiff, F::gif, F::pdf}));
    EXPECT_EQ(slots[2].id, QUuid::fromString(QString(ids[2])));
    EXPECT_EQ(slots[2].limit, 500'000);
    EXPECT_EQ(slots[2].name, "slot 2");
    // Reading alone must not rewrite the list, or the avif would be lost before anyone edits
    // anything.
    EXPECT_EQ(*stored(), bytes);
    EXPECT_FALSE(defaults->contains(UserSettings::slotListBackup.key()));

    // Another slot edited in the settings: the stored word survives the save.
    slots[0].name = "edited";
    // The slots passed in say jpeg where the stored list says avif. Saving therefore has to
    // consult the stored record to tell an unchanged substitute from a format the user picked.
    Slots::save(slots);
    EXPECT_EQ(QJsonDocument::fromJson(*stored()).array().at(2).toObject().value("format"), "avif");
    EXPECT_EQ(Slots::current(), slots);
    // That slot given a format of its own: now that one is stored.
    slots[2].format = F::png;
    Slots::save(slots);
    EXPECT_EQ(QJsonDocument::fromJson(*stored()).array().at(2).toObject().value("format"), "png");

    // A known format the system cannot write right now is kept the same way.
    defaults->set(UserSettings::slotList.key(), listWith(1, record(1, "webp")));
    const WritableFormats noWebp({F::jpeg, F::png, F::heic, F::tiff, F::gif, F::bmp, F::pdf});
    // The known but unwritable format goes the same way: shown as jpeg, while the word webp stays
    // in the settings.
    EXPECT_EQ(Slots::current()[1].format, F::jpeg);
    EXPECT_TRUE(stored()->contains("\"webp\""));
}

TEST_F(SlotsTest, aDamagedRecordIsReplacedAloneAfterABackup) {
    // Each of these makes Slot::fromJson refuse the record, while the list around it is still
    // valid JSON with six entries.
    const char* damaged[] = {
        ",\"limit\":1.5",
        ",\"place\":{\"shared\":{},\"beside\":{}}",
        ",\"limit\":\"big\"",
    };
    for (const char* extra : damaged) {
        const QByteArray bytes = listWith(3, record(3, "tiff", extra));
        defaults->set(UserSettings::slotList.key(), bytes);
        const std::vector<Slot> slots = Slots::current();
        ASSERT_EQ(slots.size(), 6u);
        // The neighbours must keep their ids and names, which shows that the list was repaired and
        // not migrated anew.
        for (int n : {0, 1, 2, 4, 5}) {
            EXPECT_EQ(slots[n].id, QUuid::fromString(QString(ids[n]))) << extra;
            EXPECT_EQ(slots[n].name, QString("slot %1").arg(n)) << extra;
        }
        // A plain slot of the first format the other five lack.
        EXPECT_EQ(slots[3].format, F::tiff);
        // The other five hold jpeg, png, heic, gif and pdf, so tiff is the first of the default
        // menu that is missing. The new slot carries over nothing from the damaged record.
        EXPECT_FALSE(slots[3].isPreset());
        // The backup is the whole list byte for byte, so the damaged record can still be recovered
        // from it.
        EXPECT_EQ(*backup(), bytes);
        EXPECT_EQ(Slots::current(), slots);
    }
    // A damaged record next to one of an unknown format: the unknown one is written back as it was.
    const QByteArray both = listWith(0, "{\"id\":\"nope\"}").replace("\"gif\"", "\"avif\"");
    defaults->set(UserSettings::slotList.key(), both);
    const std::vector<Slot> slots = Slots::current();
    // The avif record in position 4 is shown as jpeg and so counts as jpeg when the gap is filled.
    // With png, heic, tiff and pdf also taken, the first missing format is gif, which goes into
    // position 0.
    EXPECT_EQ(formatsOf(slots), formats({F::gif, F::png, F::heic, F::tiff, F::jpeg, F::pdf}));
    // The repair writes the whole list back, so this record has to go out with its stored word and
    // not with the jpeg it is shown as.
    EXPECT_EQ(QJsonDocument::fromJson(*stored()).array().at(4),
              QJsonDocument::fromJson(record(4, "avif")).object());
    EXPECT_EQ(*backup(), both);
}

TEST_F(SlotsTest, aRepeatedIdIsRenewed) {
    // Puts a record with the id and name of slot 1 into position 4, as if it had been copied
    // there.
    const QByteArray bytes = listWith(4, record(1, "gif"));
    defaults->set(UserSettings::slotList.key(), bytes);
    const std::vector<Slot> slots = Slots::current();
    EXPECT_EQ(formatsOf(slots), formats({F::jpeg, F::png, F::heic, F::tiff, F::gif, F::pdf}));
    EXPECT_EQ(slots[1].id, QUuid::fromString(QString(ids[1])));
    // The first holder keeps the id and the later one gets a new one, so ids stay unique within
    // the list.
    EXPECT_NE(slots[4].id, slots[1].id);
    // Only the id changes; the name, like the format, stays as it was stored.
    EXPECT_EQ(slots[4].name, "slot 1");
    EXPECT_EQ(*backup(), bytes);
    // The new id has been stored; if it were made afresh on each read, the lists would differ.
    EXPECT_EQ(Slots::current(), slots);
}

TEST_F(SlotsTest, fewerWritableFormatsKeepAShorterList) {
    // Three writable formats make three the full length, so a list of three is valid here and gets
    // neither filled up nor backed up.
    const WritableFormats fewer({F::jpeg, F::png, F::pdf});
    std::vector<Slot> slots = Slots::current();
    EXPECT_EQ(formatsOf(slots), formats({F::jpeg, F::png, F::pdf}));
    slots[1].name = "kept";
    Slots::save(slots);
    EXPECT_EQ(Slots::current(), slots);
    EXPECT_FALSE(defaults->contains(UserSettings::slotListBackup.key()));

    // A full list from a system that writes more is still read.
    defaults->set(UserSettings::slotList.key(), listWith(-1, ""));
    // All six slots stay. Those for heic, tiff and gif cannot be written here and show as jpeg.
    EXPECT_EQ(formatsOf(Slots::current()), formats({F::jpeg, F::png, F::jpeg, F::jpeg, F::jpeg, F::pdf}));
    defaults->set(UserSettings::slotList.key(), "[" + record(0, "png") + "," + record(1, "pdf") + "]");
    // Two records are too few even for this system, so the list is replaced as a whole. Keeping
    // and filling it would have put png first.
    EXPECT_EQ(formatsOf(Slots::current()), formats({F::jpeg, F::png, F::pdf}));
}

TEST_F(SlotsTest, aTestRunUsesDefaultsAndStoresNothing) {
    // The stored list starts with webp, so the result would show it if the settings were read
    // after all.
    defaults->set(UserSettings::slotList.key(), listWith(0, record(0, "webp")));
    const QByteArray before = *stored();
    const IgnoringUserSettings ignoring;
    const std::vector<Slot> slots = Slots::current();
    EXPECT_EQ(formatsOf(slots), formats({F::jpeg, F::png, F::heic, F::tiff, F::gif, F::pdf}));
    Slots::save(slots);
    EXPECT_EQ(*stored(), before);
    // With no list stored, current() would normally create one and write it, so this is the case
    // in which an unwanted write would show.
    defaults->remove(UserSettings::slotList.key());
    Slots::current();
    EXPECT_FALSE(defaults->contains(UserSettings::slotList.key()));
}

// The cases fit a shared width of thirty units, with five for a wide character and three for a
// narrow one. Two narrow and four wide characters take 26, and a further wide one would make 31,
// so ab사진정리폴더 ends after 정리. A letter with a combining accent counts once, which is why ten of the
// eleven are kept.
TEST(SlotsClampName, keepsSixWideOrTenNarrowCharacters) {
    // Line breaks and emoji are taken out before the width is counted: Line, break and here join
    // up, and the h is the tenth character. An emoji goes as a whole sequence, with its joiners,
    // skin tone or variation mark, so no fragments stay behind. Plain signs such as © and ↔ and
    // the keycap # remain.
    const std::pair<const char*, const char*> cases[] = {
        {"사진 정리 폴더", "사진 정리 "},
        {"Hello World!", "Hello Worl"},
        {"사진정리폴더", "사진정리폴더"},
        {"사진정리폴더함", "사진정리폴더"},
        {"ab사진정리폴더", "ab사진정리"},
        {"写真フォルダです", "写真フォルダ"},
        {"", ""},
        // Nothing but blanks is no name: the format's label shows instead.
        {"      ", ""},
        {"\u3000\u00a0 ", ""},
        {"😀 \n", ""},
        {"Line\nbreak\r\nhere", "Linebreakh"},
        {"a\u2028b\u2029c\u0085d\u000be\u000cf", "abcdef"},
        {"😀photo🎉", "photo"},
        {"👨‍👩‍👧가족🇰🇷", "가족"},
        {"👍🏽ok", "ok"},
        {"❤️☀ love", " love"},
        {"⌚time", "time"},
        {"#1 ©™↔", "#1 ©™↔"},
        {"#️⃣", "#️⃣"},
        {"e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301",
         "e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301"},
    };
    for (const auto& [typed, kept] : cases)
        EXPECT_EQ(Slots::clampName(QString::fromUtf8(typed)), QString::fromUtf8(kept)) << typed;
    // Long input is cut, not scanned into trouble.
    EXPECT_EQ(Slots::clampName(QString(100'000, QChar(u'가'))), QString(6, QChar(u'가')));
}

TEST_F(SlotsTest, dropTargetsFollowThePlaceAndTheFolderAsItIsNow) {
    QTemporaryDir root;
    const QString shared = root.path() + "/Shared";
    const QString own = root.path() + "/Own";
    QDir().mkpath(shared);
    QDir().mkpath(own);
    // One slot for each kind of place: beside the original, the shared default folder, and a
    // folder of its own.
    const Slot beside = slotOf(F::png, 500'000, SlotPlace::beside());
    const Slot plain = slotOf(F::pdf);
    // The bookmark has to be made while the folder exists, since makeBookmark() gives nothing for
    // an absent one.
    const Slot folder = slotOf(F::webp, std::nullopt, SlotPlace::folder(*SaveLocation::makeBookmark(own)));

    // The last two parts are the folder and the missing flag. With no default folder set, a shared
    // slot has neither a folder nor anything missing, just like one that saves beside the
    // original.
    EXPECT_EQ(Slots::target(plain), (DropTarget{F::pdf, std::nullopt, std::nullopt, false}));
    EXPECT_EQ(Slots::target(beside), (DropTarget{F::png, 500'000, std::nullopt, false}));
    EXPECT_EQ(Slots::target(folder), (DropTarget{F::webp, std::nullopt, own, false}));

    ASSERT_TRUE(SaveLocation::set(shared));
    // Choosing a default folder changes the shared slot alone; the other two give the same targets
    // as before.
    EXPECT_EQ(Slots::target(plain), (DropTarget{F::pdf, std::nullopt, shared, false}));
    EXPECT_EQ(Slots::target(beside), (DropTarget{F::png, 500'000, std::nullopt, false}));
    EXPECT_EQ(Slots::target(folder), (DropTarget{F::webp, std::nullopt, own, false}));

    QDir(shared).removeRecursively();
    QDir(own).removeRecursively();
    // The slots themselves were not touched, so the folder is looked up anew for each target. A
    // folder that is gone is reported as missing, to keep it apart from a slot that is meant to
    // save beside the original.
    EXPECT_EQ(Slots::target(plain), (DropTarget{F::pdf, std::nullopt, std::nullopt, true}));
    EXPECT_EQ(Slots::target(beside), (DropTarget{F::png, 500'000, std::nullopt, false}));
    EXPECT_EQ(Slots::target(folder), (DropTarget{F::webp, std::nullopt, std::nullopt, true}));
    const Slot garbage = slotOf(F::jpeg, std::nullopt, SlotPlace::folder("not a bookmark"));
    // A bookmark that cannot be read counts as a missing folder, not as no folder at all.
    EXPECT_TRUE(Slots::target(garbage).missingFolder);
}
