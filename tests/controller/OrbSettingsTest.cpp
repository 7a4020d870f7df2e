// Edits made in the Settings window reach the orb's open ring at once.

#include "FlowTesting.h"

#include "engine/Slots.h"
#include "settings/SettingsStore.h"

TEST_F(FlowTest, theOpenRingFollowsEditsOfTheSlots) {
    useSlots({ImageFormat::jpeg, ImageFormat::png, ImageFormat::webp, ImageFormat::tiff, ImageFormat::gif,
              ImageFormat::pdf});
    orb.present({image(QStringLiteral("a.jpg")), image(QStringLiteral("b.png"))}, std::nullopt);
    settle();
    ASSERT_EQ(phase(), OrbPhase::Kind::picking);
    // A copy taken before any edit, so that the angles and slots can be compared with it
    // afterwards.
    const std::vector<Petal> opened = model().petals();
    // An ASSERT, because the lines below index single petals and compare all six with the ring as
    // it is then.
    ASSERT_EQ(opened.size(), 6u);

    SettingsStore store;
    const std::vector<Slot> slots = store.slots();
    // Reads the ring anew at each call, so a comparison sees it after the edits made so far.
    const auto items = [&] {
        std::vector<Slot> shown;
        for (const Petal& petal : model().petals())
            shown.push_back(petal.item);
        return shown;
    };
    store.setName(slots[1].id, QStringLiteral("Web"));
    EXPECT_EQ(model().petals()[1].item.title(), QStringLiteral("Web"));
    store.setFormat(slots[2].id, ImageFormat::bmp);
    EXPECT_EQ(model().petals()[2].format(), ImageFormat::bmp);
    // The list `slots` dates from before the edits, but only its ids are used. Comparing whole
    // lists covers the new order together with the earlier name and format.
    store.move(slots[5].id, slots[0].id);
    EXPECT_EQ(items(), store.slots());
    // The ring keeps its layout; only what the petals stand for changes.
    for (std::size_t k = 0; k < opened.size(); ++k) {
        EXPECT_EQ(model().petals()[k].startAngle, opened[k].startAngle);
        EXPECT_EQ(model().petals()[k].slot, opened[k].slot);
    }
}
