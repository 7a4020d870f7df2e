/*
 * Checks the settings store against what it keeps in the program's defaults. The slot tests edit
 * through the store, then compare its own slots with those parsed back from the stored bytes, so a
 * change that reaches one side alone fails. Signal spies and write counters are made after the
 * store, so loading is not counted. Questions that need a dialog leave the store as signals, and
 * the tests answer them in the window's place.
 */
#include "SettingsTesting.h"

#include "settings/SettingsStore.h"

#include "engine/SaveLocation.h"
#include "engine/Slots.h"
#include "platform/UserSettings.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace SettingsTesting;

namespace {

// The order of the members matters: defaults is made first, so the six slots are written while it
// is in force, and it is the last of them to go.
class StoreTest : public ::testing::Test {
protected:
    ScopedDefaults defaults;
    std::vector<Slot> six = storeSixSlots();
    QTemporaryDir root;

    // The folder exists when its path is returned, so a test that wants a missing one builds the
    // path itself.
    QString folder(const QString& name) {
        const QString path = root.path() + QLatin1Char('/') + name;
        QDir().mkpath(path);
        return path;
    }
};

} // namespace

TEST(SettingsStore, typedSizes) {
    // A number without a unit counts as megabytes, and units are decimal: "2" is 2'000'000 and
    // "300 KB" is 300 times 1'000. Results are whole bytes: "200.0000001" is 200'000'000.1 and
    // loses the tenth, while "0.0000005" is half a byte and gives 1. A comma followed by exactly
    // three digits is refused as grouping, so "1,500" has no value, but "1,5000" is 1.5 megabytes.
    const std::pair<const char*, std::optional<qint64>> cases[] = {
        {"1.5MB", 1'500'000},
        {"300 KB", 300'000},
        {"2", 2'000'000},
        {"1,5 m", 1'500'000},
        {"0.5", 500'000},
        {"1e3k", 1'000'000},
        {"10kb", 10'000},
        {"9.9kb", 9'900},
        {"200", 200'000'000},
        {"200.0000001", 200'000'000},
        {"1 . 5 M B", 1'500'000},
        {"1.", 1'000'000},
        {".5m", 500'000},
        {"2.5K", 2'500},
        {"1,5000", 1'500'000},
        {"0.0000005", 1},
        // No value.
        {"1.5 GB", std::nullopt},
        {"k", std::nullopt},
        {"", std::nullopt},
        {"-1", std::nullopt},
        {"+1", std::nullopt},
        {"0", std::nullopt},
        {"1e30", std::nullopt},
        {"1e400", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {"0x10", std::nullopt},
        {"1.5.5", std::nullopt},
        {"abc", std::nullopt},
        // A grouping comma is never read as a decimal one.
        {"10,000 KB", std::nullopt},
        {"15,000kb", std::nullopt},
        {"1,500,000", std::nullopt},
        {"1,500", std::nullopt},
    };
    for (const auto& [typed, bytes] : cases)
        EXPECT_EQ(SettingsStore::bytes(typed), bytes) << typed;
}

TEST_F(StoreTest, loadsWhatIsStored) {
    // Stored before the store is made, and unlike the state without a stored value, which is on:
    // the store can report false here by loading it.
    UserSettings::mergeAsksOrder.set(false);
    ASSERT_TRUE(SaveLocation::set(folder("Exports")));
    SettingsStore store;
    EXPECT_EQ(store.slots(), six);
    EXPECT_FALSE(store.asksOrder());
    EXPECT_EQ(store.saveFolder(), SaveLocation::bookmark());
    EXPECT_EQ(store.selected(), std::nullopt);
    EXPECT_EQ(store.dragging(), std::nullopt);
}

// Each edit is one change and one write of the six slots, in the store's order, with the edited
// field changed and every other slot as it was.
TEST_F(StoreTest, eachEditStoresTheSixSlotsOnce) {
    // Made once and held here, because the two functions of the last case refer to it.
    const QByteArray ownFolder = *SaveLocation::makeBookmark(folder("Own"));
    // The same edit twice: edit goes through the store, expected makes the change by hand on a
    // plain slot. The two must agree.
    struct Case {
        const char* what;
        std::function<void(SettingsStore&, const QUuid&)> edit;
        std::function<void(Slot&)> expected;
    };
    const Case cases[] = {
        {"format", [](SettingsStore& s, const QUuid& id) { s.setFormat(id, ImageFormat::webp); },
         [](Slot& slot) { slot.format = ImageFormat::webp; }},
        {"name", [](SettingsStore& s, const QUuid& id) { s.setName(id, QStringLiteral("Web")); },
         [](Slot& slot) { slot.name = QStringLiteral("Web"); }},
        {"limit", [](SettingsStore& s, const QUuid& id) { s.setLimit(id, 500'000); },
         [](Slot& slot) { slot.limit = 500'000; }},
        {"place beside", [](SettingsStore& s, const QUuid& id) { s.setPlace(id, SlotPlace::beside()); },
         [](Slot& slot) { slot.place = SlotPlace::beside(); }},
        {"own folder",
         [&](SettingsStore& s, const QUuid& id) { s.setPlace(id, SlotPlace::folder(ownFolder)); },
         [&](Slot& slot) { slot.place = SlotPlace::folder(ownFolder); }},
    };
    for (const Case& c : cases) {
        // Plain slots are stored again for each case, so the edit of the case before does not show
        // in this one.
        storeSixSlots();
        SettingsStore store;
        std::vector<Slot> expected = store.slots();
        // The third slot has neighbours on both sides, so an edit that hits the wrong place shows
        // in the comparison of the whole list.
        c.expected(expected[2]);
        QSignalSpy changes(&store, &SettingsStore::changed);
        // Made after the slots were stored and loaded, so the one write counted is the edit's.
        WriteCount writes(*defaults, UserSettings::slotList.key());
        c.edit(store, store.slots()[2].id);
        EXPECT_EQ(changes.count(), 1) << c.what;
        EXPECT_EQ(writes.count, 1) << c.what;
        EXPECT_EQ(store.slots(), expected) << c.what;
        EXPECT_EQ(storedSlots(), expected) << c.what;
    }
}

TEST_F(StoreTest, noLimitIsStoredWithoutALimitKey) {
    SettingsStore store;
    const QUuid id = store.slots()[1].id;
    store.setLimit(id, 2'000'000);
    // A missing key would read as 0 here, so this also proves that the key was there before it is
    // taken away below.
    EXPECT_EQ(storedRecords()[1].toObject().value("limit").toInteger(), 2'000'000);
    store.setLimit(id, std::nullopt);
    // The key itself has to be gone; a stored null or 0 would still count as contained.
    EXPECT_FALSE(storedRecords()[1].toObject().contains("limit"));
    EXPECT_EQ(store.slots()[1].limit, std::nullopt);
}

TEST_F(StoreTest, namesAreStoredCleaned) {
    SettingsStore store;
    const QUuid id = store.slots()[0].id;
    // Line breaks and emoji are dropped, 300 letters are cut to 10, and a name of spaces alone
    // becomes empty. The empty one comes last because the title is checked after the loop.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("Web\nshare"), QStringLiteral("Webshare")},
        {QStringLiteral("😀사진"), QStringLiteral("사진")},
        {QString(300, QLatin1Char('x')), QString(10, QLatin1Char('x'))},
        {QStringLiteral("   "), QString()},
    };
    for (const auto& [typed, kept] : cases) {
        store.setName(id, typed);
        EXPECT_EQ(store.slots()[0].name, kept) << typed.toStdString();
        EXPECT_EQ(storedSlots()[0].name, kept) << typed.toStdString();
    }
    // Without a name the slot goes by its format.
    EXPECT_EQ(store.slots()[0].title(), QStringLiteral("JPG"));
}

// The moved slot ends where the target stood; the slots between shift toward its old place.
TEST_F(StoreTest, movesPutTheDraggedSlotAtTheTargetsPlace) {
    // Writes a list as letters by each slot's place in six, so the starting order is ABCDEF. A
    // slot with a foreign id adds no letter, which makes the string too short to match.
    const auto order = [&](const std::vector<Slot>& slots) {
        QString letters;
        for (const Slot& slot : slots)
            for (int k = 0; k < 6; ++k)
                if (slot.id == six[k].id) letters += QChar('A' + k);
        return letters;
    };
    // With {0, 3}, A goes to the fourth place, where D stood, and B, C and D move up: BCDAEF. With
    // {3, 1}, D goes to the second place, and B and C move down: ADBCEF.
    const struct {
        int dragged, target;
        const char* result;
    } cases[] = {
        {0, 3, "BCDAEF"}, {3, 1, "ADBCEF"}, {0, 5, "BCDEFA"}, {5, 0, "FABCDE"}, {2, 3, "ABDCEF"},
    };
    for (const auto& c : cases) {
        // The very slots of six, since the letters are found by their ids.
        Slots::save(six);
        SettingsStore store;
        store.move(six[c.dragged].id, six[c.target].id);
        EXPECT_EQ(order(store.slots()), QString::fromLatin1(c.result)) << c.dragged << c.target;
        EXPECT_EQ(order(storedSlots()), QString::fromLatin1(c.result)) << c.dragged << c.target;
    }
}

// An unknown id, or a slot moved onto itself, changes nothing and writes nothing.
TEST_F(StoreTest, unknownIdsChangeNothing) {
    SettingsStore store;
    const QUuid unknown = QUuid::createUuid();
    const QUuid known = store.slots()[0].id;
    QSignalSpy changes(&store, &SettingsStore::changed);
    WriteCount writes(*defaults, UserSettings::slotList.key());
    store.setFormat(unknown, ImageFormat::png);
    store.setName(unknown, QStringLiteral("x"));
    store.setLimit(unknown, 500'000);
    store.setPlace(unknown, SlotPlace::beside());
    // The unknown id is tried on either side of a move, then a known slot is moved onto itself.
    store.move(unknown, known);
    store.move(known, unknown);
    store.move(known, known);
    store.askLimit(unknown);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(writes.count, 0);
    EXPECT_EQ(store.slots(), six);
}

TEST_F(StoreTest, theSaveFolderIsWhatIsStored) {
    SettingsStore store;
    store.setSaveFolder(folder("Exports"));
    ASSERT_TRUE(store.saveFolder());
    EXPECT_EQ(SaveLocation::name(store.saveFolder()), QStringLiteral("Exports"));

    // A folder that cannot be stored keeps the one before.
    QSignalSpy changes(&store, &SettingsStore::changed);
    // This folder was not made. The attempt is still announced once, though the value stays, so a
    // view can go back to the stored folder.
    store.setSaveFolder(root.path() + QStringLiteral("/gone"));
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(SaveLocation::name(store.saveFolder()), QStringLiteral("Exports"));
    EXPECT_EQ(SaveLocation::name(SaveLocation::bookmark()), QStringLiteral("Exports"));

    store.setSaveFolder(std::nullopt);
    EXPECT_EQ(store.saveFolder(), std::nullopt);
    // No folder means no stored key, not an empty value.
    EXPECT_FALSE(UserSettings::saveFolder.isStored());
}

TEST_F(StoreTest, theMergeOrderSwitchIsStoredAsABool) {
    SettingsStore store;
    // Nothing was stored by this test, so on is what a missing value means.
    EXPECT_TRUE(store.asksOrder());
    store.setAsksOrder(false);
    EXPECT_FALSE(store.asksOrder());
    EXPECT_EQ(defaults->value(UserSettings::mergeAsksOrder.key()), QVariant(false));
    store.setAsksOrder(true);
    EXPECT_EQ(defaults->value(UserSettings::mergeAsksOrder.key()), QVariant(true));
}

TEST_F(StoreTest, formatRowsAreTheWritableFormatsInMenuOrder) {
    using F = ImageFormat;
    ImageFormat::setAvailable(std::vector<ImageFormat>(ImageFormat::allCases()));
    EXPECT_EQ(SettingsStore::formatRows(),
              (std::vector<ImageFormat>{F::jpeg, F::png, F::heic, F::tiff, F::gif, F::pdf, F::webp, F::bmp}));
    // Without HEIC and in another order than the menu's: the rows keep the menu's order and close
    // the gap.
    ImageFormat::setAvailable(
        std::vector<ImageFormat>{F::jpeg, F::png, F::webp, F::tiff, F::gif, F::bmp, F::pdf});
    EXPECT_EQ(SettingsStore::formatRows(),
              (std::vector<ImageFormat>{F::jpeg, F::png, F::tiff, F::gif, F::pdf, F::webp, F::bmp}));
    // The available formats are set for the whole process, so the list is taken back for the tests
    // that follow. The checks above are EXPECTs, which go on after a failure, so this line is
    // reached.
    ImageFormat::setAvailable(std::nullopt);
}

// Another program damages the stored list while the window is open: the next edit stores the six
// slots the window shows.
TEST_F(StoreTest, anEditAfterTheStoredListWasDamagedStoresTheShownSlots) {
    SettingsStore store;
    // A list cut off in the middle, which does not parse. The edit below has to start from the
    // slots the store holds, not from these bytes.
    defaults->set(UserSettings::slotList.key(), QByteArray("[{\"id\": 4"));
    store.setName(store.slots()[0].id, QStringLiteral("Web"));
    std::vector<Slot> expected = six;
    expected[0].name = QStringLiteral("Web");
    EXPECT_EQ(storedSlots(), expected);
    EXPECT_EQ(Slots::current(), expected);
}

// The store opens no dialog: it asks with a signal and takes the answer. A cancelled answer
// changes nothing but is heard, so the pop-up shows the stored choice again.
TEST_F(StoreTest, limitsAndFoldersAreAskedForAndAnswered) {
    SettingsStore store;
    const QUuid id = store.slots()[1].id;
    store.setLimit(id, 700'000);
    // The arguments of one request, kept so that they can be compared after the signal has
    // returned.
    struct LimitAsked {
        QUuid slot;
        ImageFormat format;
        std::optional<qint64> limit;
    };
    std::vector<LimitAsked> limits;
    std::vector<std::optional<QUuid>> folders;
    QObject::connect(&store, &SettingsStore::limitRequested,
                     [&](const QUuid& slot, ImageFormat format, std::optional<qint64> limit) {
                         limits.push_back({slot, format, limit});
                     });
    QObject::connect(&store, &SettingsStore::folderRequested,
                     [&](const std::optional<QUuid>& slot) { folders.push_back(slot); });
    QSignalSpy changes(&store, &SettingsStore::changed);
    store.askLimit(id);
    ASSERT_EQ(limits.size(), 1u);
    EXPECT_EQ(limits[0].slot, id);
    EXPECT_EQ(limits[0].format, store.slots()[1].format);
    EXPECT_EQ(limits[0].limit, 700'000);
    // Asking alone announces no change; that comes with the answer.
    EXPECT_EQ(changes.count(), 0);
    // An empty answer means cancelled, not "no limit": 700'000 stays. Taking a limit away goes
    // through setLimit, as tested above.
    store.answerLimit(id, std::nullopt);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(store.slots()[1].limit, 700'000);
    store.answerLimit(id, 2'000'000);
    EXPECT_EQ(storedSlots()[1].limit, 2'000'000);

    store.askFolder(id);
    // Without a slot, the question is about the save folder that the store keeps beside the slots.
    store.askFolder(std::nullopt);
    EXPECT_EQ(folders, (std::vector<std::optional<QUuid>>{id, std::nullopt}));
    // The answers given so far were counted too, so the count starts again for the two cancelled
    // ones.
    changes.clear();
    store.answerFolder(id, std::nullopt);
    // The first empty value names the save folder, the second says that the chooser was cancelled.
    store.answerFolder(std::nullopt, std::nullopt);
    EXPECT_EQ(changes.count(), 2);
    EXPECT_EQ(storedSlots()[1].place, six[1].place);
    EXPECT_FALSE(UserSettings::saveFolder.isStored());
    // The answer is a path; what the slot keeps is a bookmark made from it, so the folder is
    // compared by name.
    store.answerFolder(id, folder("Mine"));
    ASSERT_EQ(storedSlots()[1].place.kind, SlotPlace::Kind::folder);
    EXPECT_EQ(SaveLocation::name(storedSlots()[1].place.bookmark), QStringLiteral("Mine"));
    store.answerFolder(std::nullopt, folder("Exports"));
    EXPECT_EQ(SaveLocation::name(store.saveFolder()), QStringLiteral("Exports"));
}
