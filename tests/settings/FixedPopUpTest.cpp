/*
 * Drives the pop-up from both sides: update() hands it the items and the model's value, and mouse,
 * key or wheel events act as the user. A spy or a connected function on picked hears what is
 * reported, and shownTag() tells what shows afterwards. The list of six rows, two of them
 * separators, is shared by the tests, and each test makes a pop-up of its own. Where the menu is
 * opened with the mouse, the pop-up is shown first.
 */
#include "SettingsTesting.h"

#include "settings/FixedPopUp.h"
#include "settings/SettingsStore.h"

#include "WheelTurn.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

namespace {

using Item = FixedPopUp::Item;

// Row 1 is a separator between two items that can be picked, so a step down from row 0 has to jump
// over it.
const std::vector<Item> items{{"Original size", 0},      Item::separator(),
                              {"Up to 2 MB", 2'000'000}, {"Up to 1 MB", 1'000'000},
                              Item::separator(),         {"Custom…", SettingsStore::custom}};

int indexOf(const FixedPopUp& popUp, qint64 tag) {
    return popUp.findData(QVariant::fromValue(tag));
}

} // namespace

TEST(FixedPopUp, showsTheModelsValueAndReportsOnlyPicks) {
    FixedPopUp popUp;
    QSignalSpy picks(&popUp, &FixedPopUp::picked);
    popUp.update(items, 1'000'000);
    EXPECT_EQ(popUp.width(), 140);
    EXPECT_EQ(popUp.count(), 6);
    EXPECT_EQ(popUp.shownTag(), 1'000'000);
    // A rebuild and a new value report nothing.
    popUp.update(items, 2'000'000);
    // Other items with tags of their own: the value 1 has to be looked up among the new ones.
    popUp.update({{"JPG", 0}, {"PNG", 1}}, 1);
    EXPECT_EQ(popUp.currentText(), QStringLiteral("PNG"));
    popUp.update(items, 2'000'000);
    EXPECT_EQ(picks.count(), 0);

    // Picking the item shown reports it again.
    popUp.show();
    // This item shows already, so a pop-up that reported changes alone would give one pick here
    // and not two.
    ASSERT_TRUE(SettingsTesting::pick(popUp, 2'000'000));
    ASSERT_TRUE(SettingsTesting::pick(popUp, 1'000'000));
    ASSERT_EQ(picks.count(), 2);
    EXPECT_EQ(picks[0][0].toLongLong(), 2'000'000);
    EXPECT_EQ(picks[1][0].toLongLong(), 1'000'000);
    // Until the model says otherwise, what the user picked shows.
    EXPECT_EQ(popUp.shownTag(), 1'000'000);
}

TEST(FixedPopUp, aPickOfCustomShowsTheModelsValueAgain) {
    FixedPopUp popUp;
    popUp.update(items, 2'000'000);
    // Empty until the signal comes, so a pick that is not reported fails the comparison below.
    std::optional<qint64> shownDuringPick;
    QObject::connect(&popUp, &FixedPopUp::picked, [&](qint64) { shownDuringPick = popUp.shownTag(); });
    popUp.show();
    ASSERT_TRUE(SettingsTesting::pick(popUp, SettingsStore::custom));
    EXPECT_EQ(shownDuringPick, SettingsStore::custom);
    // No update() came in between: the pop-up went back to the model's value by itself.
    EXPECT_EQ(popUp.shownTag(), 2'000'000);
}

TEST(FixedPopUp, separatorsCannotBePickedAndUnknownTagsShowNothing) {
    FixedPopUp popUp;
    QSignalSpy picks(&popUp, &FixedPopUp::picked);
    popUp.update(items, 0);
    auto* model = qobject_cast<QStandardItemModel*>(popUp.model());
    ASSERT_TRUE(model);
    EXPECT_FALSE(model->item(1)->flags() & Qt::ItemIsEnabled);
    EXPECT_EQ(indexOf(popUp, Item::separator().tag), -1);
    // The keyboard steps over the separator.
    popUp.setFocus();
    // From row 0 over the separator at row 1 to row 2, whose tag is 2'000'000.
    QTest::keyClick(&popUp, Qt::Key_Down);
    ASSERT_EQ(picks.count(), 1);
    EXPECT_EQ(picks[0][0].toLongLong(), 2'000'000);

    popUp.update(items, 123);
    EXPECT_EQ(popUp.currentIndex(), -1);
    EXPECT_EQ(popUp.shownTag(), std::nullopt);
    popUp.update(items, 0, false);
    EXPECT_FALSE(popUp.isEnabled());
}

// The wheel over the closed button picks nothing, however far it turns; it is left to the window.
TEST(FixedPopUp, theWheelOverTheClosedButtonPicksNothing) {
    QWidget window;
    auto* popUp = new FixedPopUp(&window);
    QSignalSpy picks(popUp, &FixedPopUp::picked);
    popUp->update(items, 0);
    window.show();
    // Single and larger turns in both directions. The spy catches a pick even if a later turn
    // brings the first value back.
    for (int notches : {-1, -1, -4, 2, 1})
        turnWheel(*popUp, notches);
    EXPECT_EQ(picks.count(), 0);
    EXPECT_EQ(popUp->shownTag(), 0);
}
