/*
 * Checks that typed settings read and write correctly through a Defaults store backed by a file.
 * It covers key spelling and scope, fallbacks for absent or mistyped values, the lower bound of
 * size limits, the test-run switch and the program-wide store. Fixture tests start from an empty
 * temporary folder; several write through one Defaults and read through a second one opened on the
 * same path, so the file is tested and not just memory. The switch and the program-wide store
 * outlive a single test, so the tests that change them reset them before they end.
 */
#include "platform/UserSettings.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSet>
#include <QTemporaryDir>

namespace {

class UserSettingsTest : public ::testing::Test {
protected:
    // Must be declared before the store, whose path is built from it; it is then also destroyed
    // after the store.
    QTemporaryDir folder;
    Defaults store{folder.path() + QStringLiteral("/defaults.json")};

    // A missing or unreadable file gives an empty array, so comparing two results means something
    // only after a write has succeeded.
    QByteArray fileBytes() const {
        QFile file(store.filePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

// Turns the test-run switch on for the lifetime of this object.
struct Ignoring {
    // The destructor sets the switch to false rather than to its earlier value, so an inner
    // Ignoring would also end the effect of an outer one.
    Ignoring() { UserSettings::setIgnored(true); }
    ~Ignoring() { UserSettings::setIgnored(false); }
};

} // namespace

// Files written by earlier runs must keep working: every key is spelled as they have it. Only the
// user's choices are hidden in a test run; the program's own state is not.
TEST(UserSettings, keysAreSpelledAsStoredFilesHaveThemAndAreUnique) {
    using namespace UserSettings;
    constexpr SettingScope state = SettingScope::programState, choice = SettingScope::userChoice;
    struct Case {
        // A pointer, because the lookup in all() below compares addresses, not keys.
        const SettingKey* setting;
        const char* key;
        SettingScope scope;
    };
    const Case cases[] = {
        {&orbCenter, "orb.center", state},
        {&orbHomeFraction, "orb.homeFraction", state},
        {&orbPinnedToDesktop, "orb.pinnedToDesktop", state},
        {&orbOnboarded, "orb.onboarded", state},
        {&orbLastBuild, "orb.lastBuild", state},
        {&slotList, "slots.v1", choice},
        {&slotListBackup, "slots.v1.bak", choice},
        {&formatMenu, "menu.formats", choice},
        {&saveFolder, "save.folder", choice},
        {&mergeAsksOrder, "merge.asksOrder", choice},
        {&moverDontAsk, "mover.dontAsk", choice},
        {&updateAutomaticChecks, "update.automaticChecks", choice},
        {&updateAutomaticDownloads, "update.automaticDownloads", choice},
        {&updateLastCheckTime, "update.lastCheckTime", state},
        {&updateCheckedAt, "update.checkedAt", state},
        {&usageEnabled, "usage.enabled", state},
        {&usageRunning, "usage.running", state},
        {&usageLastDay, "usage.lastDay", state},
        {&usageFirstSent, "usage.firstSent", state},
        {&usageSkipRelayOnce, "usage.skipRelayOnce", state},
        {&cropRatio, "crop.ratio", choice},
        {&cropSize, "crop.size", choice},
        {&cropFormat, "crop.format", choice},
        {&cropLimit, "crop.limit", choice},
    };
    // Equal sizes, each row found in all() and no repeated key together prove that both lists hold
    // the same settings. A setting added to all() without a row here fails at this line.
    ASSERT_EQ(all().size(), std::size(cases));
    QSet<QString> keys;
    for (const Case& c : cases) {
        EXPECT_EQ(c.setting->key(), QLatin1String(c.key));
        EXPECT_EQ(c.setting->scope(), c.scope) << c.key;
        EXPECT_NE(std::find(all().begin(), all().end(), c.setting), all().end()) << c.key;
        keys.insert(c.setting->key());
        // A fixed key never falls inside the size limits' family.
        EXPECT_FALSE(c.setting->key().startsWith(sizeLimitPrefix())) << c.key;
        // Several fixed keys share the start "usage." with the counters, for example
        // "usage.enabled", but none may go on into the counters' own prefix.
        EXPECT_FALSE(c.setting->key().startsWith(usageCountPrefix())) << c.key;
    }
    // The set drops duplicates, so a smaller size means two settings share one spelling.
    EXPECT_EQ(keys.size(), qsizetype(std::size(cases)));
    // Settings of a family are built on demand from a prefix and a name, "size." and "png" here,
    // and have no row in the table. The two families differ in scope: a limit is the user's
    // choice, a count is program state.
    EXPECT_EQ(sizeLimit(QStringLiteral("png")).key(), QStringLiteral("size.png"));
    EXPECT_EQ(sizeLimit(QStringLiteral("png")).scope(), choice);
    EXPECT_EQ(usageCount(QStringLiteral("e_read")).key(), QStringLiteral("usage.count.e_read"));
    EXPECT_EQ(usageCount(QStringLiteral("e_read")).scope(), state);
}

TEST_F(UserSettingsTest, anUnsetSettingReadsAsItsFallback) {
    using namespace UserSettings;
    EXPECT_EQ(orbPinnedToDesktop.value(store), false);
    EXPECT_EQ(orbOnboarded.value(store), false);
    EXPECT_EQ(orbLastBuild.value(store), 0);
    EXPECT_EQ(mergeAsksOrder.value(store), true);
    EXPECT_EQ(formatMenu.value(store), QStringList());
    // value() gives true above although nothing is stored; stored() is what tells an absent entry
    // from one that equals the fallback.
    EXPECT_EQ(mergeAsksOrder.stored(store), std::nullopt);
    EXPECT_EQ(orbCenter.stored(store), std::nullopt);
    EXPECT_EQ(saveFolder.stored(store), std::nullopt);
    EXPECT_EQ(slotListBackup.stored(store), std::nullopt);
    EXPECT_FALSE(orbCenter.isStored(store));
    EXPECT_FALSE(orbCenter.storedValue(store).isValid());
}

// A value of another type is kept on disk as it is but reads as unset, so the fallback applies.
TEST_F(UserSettingsTest, aValueOfAnotherTypeReadsAsUnset) {
    using namespace UserSettings;
    // Writes the garbage by its bare key, past the typed setter, then checks that the typed reads
    // refuse it while isStored() and storedValue() still report the raw entry.
    const auto expectUnset = [this](const auto& setting, const QVariant& garbage) {
        SCOPED_TRACE(qPrintable(setting.key() + QStringLiteral(" = ") + garbage.toString()));
        ASSERT_TRUE(store.set(setting.key(), garbage));
        EXPECT_EQ(setting.stored(store), std::nullopt);
        EXPECT_EQ(setting.value(store), setting.fallback());
        EXPECT_TRUE(setting.isStored(store));
        EXPECT_EQ(setting.storedValue(store), store.value(setting.key()));
    };
    // Numbers are not read as booleans, nor is the text "true" in the next line.
    expectUnset(orbPinnedToDesktop, 1);
    expectUnset(orbOnboarded, QStringLiteral("true"));
    expectUnset(mergeAsksOrder, 0);
    // A whole number is required: 2.5 has a fraction, true is a boolean and not 1, and 1e300 lies
    // far beyond the qint64 maximum of about 9.2e18.
    expectUnset(orbLastBuild, 2.5);
    expectUnset(orbLastBuild, true);
    expectUnset(orbLastBuild, 1e300);
    expectUnset(orbCenter, 12);
    expectUnset(orbHomeFraction, QStringList{"0.5", "0.5"});
    // The slot list and the save folder are byte arrays, so even plausible text counts as another
    // type.
    expectUnset(slotList, QStringLiteral("[]"));
    expectUnset(saveFolder, QStringLiteral("/tmp"));
    expectUnset(formatMenu, QStringLiteral("webp"));
    // One wrong element makes the whole list unset; "webp" is not kept on its own.
    expectUnset(formatMenu, QVariantList{QStringLiteral("webp"), 5});

    // The backup takes whatever it is given and gives it back with its type.
    ASSERT_TRUE(slotListBackup.set(QStringLiteral("[]"), store));
    // A second Defaults on the same path has to read the file, which shows that the text type
    // survives on disk.
    EXPECT_EQ(Defaults(store.filePath()).value(slotListBackup.key()), QVariant(QStringLiteral("[]")));
    EXPECT_EQ(slotListBackup.stored(store), QVariant(QStringLiteral("[]")));
}

TEST_F(UserSettingsTest, valuesGoThroughTheStoreAndBack) {
    using namespace UserSettings;
    // 2^40 is 1,099,511,627,776, too large for 32 bits, so a narrowing anywhere on the way would
    // show.
    EXPECT_TRUE(orbLastBuild.set(qint64(1) << 40, store));
    EXPECT_TRUE(orbCenter.set(QStringLiteral("{12, 34}"), store));
    // The explicit length keeps the zero byte from ending the data, and 0xff is never valid in
    // UTF-8, so this value survives only if bytes are not stored as plain text.
    EXPECT_TRUE(saveFolder.set(QByteArray("\x00\xff", 2), store));
    EXPECT_TRUE(mergeAsksOrder.set(false, store));
    const Defaults again(store.filePath());
    // Reading by the literal key ties the typed setter to the spelling in the file.
    EXPECT_EQ(again.integer(QStringLiteral("orb.lastBuild")), qint64(1) << 40);
    EXPECT_EQ(orbCenter.stored(again), QStringLiteral("{12, 34}"));
    EXPECT_EQ(saveFolder.stored(again), QByteArray("\x00\xff", 2));
    EXPECT_EQ(again.boolean(QStringLiteral("merge.asksOrder")), false);
    EXPECT_EQ(mergeAsksOrder.value(again), false);

    orbCenter.remove(store);
    EXPECT_FALSE(Defaults(store.filePath()).contains(QStringLiteral("orb.center")));
}

TEST_F(UserSettingsTest, aSizeLimitCountsFromOneByte) {
    const Setting<qint64> limit = UserSettings::sizeLimit(QStringLiteral("png"));
    // Each pair is a stored value and what must be read from it. The limit 1 is the smallest
    // accepted; 0 and -5 fall below it, 1.5 is not whole and "2000000" is text.
    const std::pair<QVariant, std::optional<qint64>> cases[] = {
        {qint64(1), 1},     {qint64(500'000), 500'000}, {qint64(0), std::nullopt},
        {-5, std::nullopt}, {1.5, std::nullopt},        {QStringLiteral("2000000"), std::nullopt},
    };
    for (const auto& [stored, read] : cases) {
        ASSERT_TRUE(store.set(QStringLiteral("size.png"), stored));
        EXPECT_EQ(limit.stored(store), read) << qPrintable(stored.toString());
    }
    // The check is for reads: whatever is set is kept as it is.
    EXPECT_TRUE(limit.set(0, store));
    // Read straight from the store, since limit.stored() would report the 0 as unset.
    EXPECT_EQ(store.integer(QStringLiteral("size.png")), 0);
}

// During a test run the user's choices read as unset and nothing of them is stored or removed;
// the program's own state reads and writes as usual. Afterwards everything is as it was.
TEST_F(UserSettingsTest, aTestRunHidesTheUsersChoicesOnly) {
    using namespace UserSettings;
    const Setting<qint64> limit = sizeLimit(QStringLiteral("webp"));
    ASSERT_TRUE(mergeAsksOrder.set(false, store));
    ASSERT_TRUE(saveFolder.set(QByteArray("folder"), store));
    ASSERT_TRUE(limit.set(300'000, store));
    ASSERT_TRUE(formatMenu.set(QStringList{"webp"}, store));
    ASSERT_TRUE(orbPinnedToDesktop.set(true, store));
    // Taken after the setup writes, as the reference for what the hidden writes and removals below
    // must leave untouched.
    const QByteArray before = fileBytes();
    {
        const Ignoring ignoring;
        EXPECT_TRUE(areIgnored());
        // The stored value is false, so true can only be the fallback.
        EXPECT_EQ(mergeAsksOrder.value(store), true);
        EXPECT_EQ(saveFolder.stored(store), std::nullopt);
        EXPECT_FALSE(saveFolder.isStored(store));
        EXPECT_FALSE(saveFolder.storedValue(store).isValid());
        EXPECT_EQ(limit.stored(store), std::nullopt);
        EXPECT_EQ(formatMenu.value(store), QStringList());

        // A hidden write still reports success, so calling code does not take a test run for a
        // failed save.
        EXPECT_TRUE(saveFolder.set(QByteArray("other"), store));
        saveFolder.remove(store);
        limit.remove(store);
        EXPECT_TRUE(slotList.set(QByteArray("[]"), store));
        // Has to come before orbCenter is set below: that is program state and does change the
        // file.
        EXPECT_EQ(fileBytes(), before);

        EXPECT_EQ(orbPinnedToDesktop.value(store), true);
        EXPECT_TRUE(orbCenter.set(QStringLiteral("{1, 2}"), store));
        EXPECT_EQ(orbCenter.stored(store), QStringLiteral("{1, 2}"));
    }
    EXPECT_FALSE(areIgnored());
    EXPECT_EQ(mergeAsksOrder.value(store), false);
    EXPECT_EQ(saveFolder.stored(store), QByteArray("folder"));
    EXPECT_EQ(limit.stored(store), 300'000);
    EXPECT_EQ(formatMenu.value(store), QStringList{"webp"});
    // The write made under the switch was dropped, not held back until the switch went off.
    EXPECT_FALSE(slotList.isStored(store));
}

// Without a store given, a setting uses the program-wide one as it is at the moment of the call.
TEST_F(UserSettingsTest, theProgramWideStoreIsTakenAtEachCall) {
    QTemporaryDir other;
    Defaults second(other.path() + QStringLiteral("/defaults.json"));
    Defaults::setStandard(&store);
    UserSettings::orbOnboarded.set(true);
    Defaults::setStandard(&second);
    // The second store is empty, so the fallback false shows that the setting did not hold on to
    // the first store.
    EXPECT_EQ(UserSettings::orbOnboarded.value(), false);
    Defaults::setStandard(&store);
    EXPECT_EQ(UserSettings::orbOnboarded.value(), true);
    // Both stores are about to be destroyed, so the program-wide pointer must not keep pointing at
    // one of them.
    Defaults::setStandard(nullptr);
    EXPECT_FALSE(second.contains(QStringLiteral("orb.onboarded")));
}
