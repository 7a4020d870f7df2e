/*
 * Checks the step between a slot and its editor's menus: slots become labels and menu entries, and
 * a picked entry's tag becomes a change in the store. Most tests build a Slot in memory, pass it
 * to SlotChoices and compare titles and the selected tag, with no store involved. The test of
 * picks saves slots first, then sends tags through a SettingsStore and reads the slot back.
 * Translated texts depend on the current language, so a LangScope has to be alive before they are
 * asked for.
 */
#include "SettingsTesting.h"

#include "settings/SettingsStore.h"
#include "settings/SlotChoices.h"

#include "engine/SaveLocation.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

namespace {

class ChoicesTest : public ::testing::Test {
protected:
    // Declared first, so it is set up before the other members and outlives them and everything a
    // test body creates.
    ScopedDefaults defaults;
    QTemporaryDir root;

    QString folder(const QString& name) {
        const QString path = root.path() + QLatin1Char('/') + name;
        QDir().mkpath(path);
        return path;
    }
    // Flattens a menu so that one comparison covers wording, order and grouping. Tags and the
    // selection are lost here, so tests check those separately.
    static QStringList titles(const SlotChoices::Menu& menu) {
        QStringList shown;
        for (const FixedPopUp::Item& item : menu.items)
            shown.append(item.isSeparator ? QStringLiteral("—") : item.title);
        return shown;
    }
};

// With the defaults, a slot has no limit and no place of its own. The name stays unset, so title()
// falls back to the format, such as PNG.
Slot slotOf(ImageFormat format, std::optional<qint64> limit = std::nullopt, SlotPlace place = {}) {
    Slot slot;
    slot.format = format;
    slot.limit = limit;
    slot.place = std::move(place);
    return slot;
}

} // namespace

TEST_F(ChoicesTest, subtitlesNameFormatSizeAndPlace) {
    Slot web = slotOf(ImageFormat::jpeg, 500'000, SlotPlace::beside());
    web.name = QStringLiteral("Web");
    const Slot plain = slotOf(ImageFormat::png);
    {
        LangScope english(Lang::en);
        EXPECT_EQ(web.title(), QStringLiteral("Web"));
        EXPECT_EQ(SlotChoices::subtitle(web, std::nullopt),
                  QStringLiteral("JPG · 500 KB · Next to original"));
        EXPECT_EQ(plain.title(), QStringLiteral("PNG"));
        EXPECT_EQ(SlotChoices::subtitle(plain, std::nullopt),
                  QStringLiteral("PNG · Original size · Next to original"));
        // This slot follows the default folder, so the second argument alone turns "Next to
        // original" into "Exports".
        const auto exports = SaveLocation::makeBookmark(folder("Exports"));
        EXPECT_EQ(SlotChoices::subtitle(plain, exports), QStringLiteral("PNG · Original size · Exports"));
    }
    // The English scope has ended, and the same slot now reads differently, down to the missing
    // blank in 500KB.
    LangScope korean(Lang::ko);
    EXPECT_EQ(SlotChoices::subtitle(web, std::nullopt), QStringLiteral("JPG · 500KB · 원본 옆"));
}

// A folder that is gone shows as such; a default folder that is gone means next to the original,
// where the outputs then go. Names from outside stay as they are.
TEST_F(ChoicesTest, foldersThatAreGoneSayso) {
    LangScope english(Lang::en);
    // The name looks like markup, so escaping or interpreting it anywhere would alter the compared
    // text.
    const QString own = folder("<b>Own &amp; co");
    const QString shared = folder("Shared");
    const Slot mine =
        slotOf(ImageFormat::png, std::nullopt, SlotPlace::folder(*SaveLocation::makeBookmark(own)));
    const Slot common = slotOf(ImageFormat::png);
    const auto sharedBookmark = SaveLocation::makeBookmark(shared);
    EXPECT_EQ(SlotChoices::placeName(mine, std::nullopt), QStringLiteral("<b>Own &amp; co"));
    EXPECT_EQ(SlotChoices::placeName(common, sharedBookmark), QStringLiteral("Shared"));
    EXPECT_EQ(titles(SlotChoices::places(mine)), (QStringList{"Default location", "Next to original",
                                                              "<b>Own &amp; co", "—", "Choose Folder…"}));

    // Both bookmarks were made while the folders existed and stay unchanged; only the disk
    // differs, so the names must be looked up again at each call.
    QDir(own).removeRecursively();
    QDir(shared).removeRecursively();
    EXPECT_EQ(SlotChoices::placeName(mine, std::nullopt), QStringLiteral("Folder not found"));
    EXPECT_EQ(SlotChoices::placeName(common, sharedBookmark), QStringLiteral("Next to original"));
    const SlotChoices::Menu places = SlotChoices::places(mine);
    EXPECT_EQ(titles(places), (QStringList{"Default location", "Next to original", "Folder not found", "—",
                                           "Choose Folder…"}));
    // The missing folder stays selected under its tag 2, after 0 for the default location and 1
    // for next to the original.
    EXPECT_EQ(places.selected, 2);
    EXPECT_EQ(places.items.back().tag, SettingsStore::custom);
}

TEST_F(ChoicesTest, sizeMenusOfferThePresetsAndTheSlotsOwnLimit) {
    LangScope english(Lang::en);
    // A size's tag is its limit in bytes. 3'000'000 is no preset for PDF, so it gets a group of
    // its own before Custom…
    const SlotChoices::Menu pdf = SlotChoices::sizes(slotOf(ImageFormat::pdf, 3'000'000));
    EXPECT_EQ(titles(pdf), (QStringList{"Original size", "—", "Up to 10 MB", "Up to 5 MB", "Up to 2 MB", "—",
                                        "Up to 3 MB", "Custom…"}));
    EXPECT_EQ(pdf.selected, 3'000'000);
    const SlotChoices::Menu jpeg = SlotChoices::sizes(slotOf(ImageFormat::jpeg, 3'000'000));
    EXPECT_EQ(titles(jpeg), (QStringList{"Original size", "—", "Up to 2 MB", "Up to 1 MB", "Up to 500 KB",
                                         "—", "Up to 3 MB", "Custom…"}));
    // This limit equals the 1 MB preset, so no extra entry appears and the preset itself is
    // selected.
    const SlotChoices::Menu preset = SlotChoices::sizes(slotOf(ImageFormat::jpeg, 1'000'000));
    EXPECT_EQ(titles(preset), (QStringList{"Original size", "—", "Up to 2 MB", "Up to 1 MB", "Up to 500 KB",
                                           "—", "Custom…"}));
    EXPECT_EQ(preset.selected, 1'000'000);
    // No limit is tag 0, the same tag that clears the limit when picked.
    EXPECT_EQ(SlotChoices::sizes(slotOf(ImageFormat::jpeg)).selected, 0);
    EXPECT_EQ(pdf.items.back().tag, SettingsStore::custom);
}

TEST_F(ChoicesTest, picksChangeTheStore) {
    SettingsTesting::storeSixSlots();
    SettingsStore store;
    // Returns a fresh copy on each call, so every check sees the store's present state. It indexes
    // without a check, hence the slots saved beforehand.
    const auto slot = [&] { return store.slots()[0]; };
    SlotChoices::pickSize(store, slot(), 500'000);
    EXPECT_EQ(slot().limit, 500'000);
    SlotChoices::pickSize(store, slot(), 0);
    EXPECT_EQ(slot().limit, std::nullopt);

    const std::vector<ImageFormat>& rows = store.rows();
    // A format's tag is its index in rows(), so it is worked out here and not fixed.
    const auto pdfRow = std::find(rows.begin(), rows.end(), ImageFormat::pdf) - rows.begin();
    // 500 KB is a preset for JPG but not for PDF, so its survival below shows that a format change
    // does not trim the limit to the new presets.
    SlotChoices::pickSize(store, slot(), 500'000);
    SlotChoices::pickFormat(store, slot(), pdfRow);
    EXPECT_EQ(slot().format, ImageFormat::pdf);
    // The name, limit and place stay with a new format.
    EXPECT_EQ(slot().limit, 500'000);
    EXPECT_EQ(SlotChoices::formats(slot(), rows).selected, pdfRow);
    // One below the first index and one past the last: both are ignored and PDF stays.
    SlotChoices::pickFormat(store, slot(), -1);
    SlotChoices::pickFormat(store, slot(), qint64(rows.size()));
    EXPECT_EQ(slot().format, ImageFormat::pdf);

    SlotChoices::pickPlace(store, slot(), 1);
    EXPECT_EQ(slot().place, SlotPlace::beside());
    // Tag 2 means the slot's own folder, but this slot has none, so the pick leaves the place as
    // it was.
    SlotChoices::pickPlace(store, slot(), 2);
    EXPECT_EQ(slot().place, SlotPlace::beside());
    SlotChoices::pickPlace(store, slot(), 0);
    EXPECT_EQ(slot().place, SlotPlace::shared());
}

TEST_F(ChoicesTest, aFormatNotOfferedShowsNoChoice) {
    const std::vector<ImageFormat> rows{ImageFormat::jpeg, ImageFormat::png, ImageFormat::pdf};
    const SlotChoices::Menu menu = SlotChoices::formats(slotOf(ImageFormat::heic), rows);
    EXPECT_EQ(titles(menu), (QStringList{"JPG", "PNG", "PDF"}));
    // With HEIC absent from the rows there is no index to select, so the custom tag stands in;
    // PDF, which is present, gives its index 2.
    EXPECT_EQ(menu.selected, SettingsStore::custom);
    EXPECT_EQ(SlotChoices::formats(slotOf(ImageFormat::pdf), rows).selected, 2);
}
