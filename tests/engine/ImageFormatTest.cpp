/*
 * Pins down the facts and parsing rules of ImageFormat: names, labels, extensions, alpha support,
 * quality, and which formats are offered. The lists are compared in order, so a reordering of
 * allCases fails here as well. Expected lists go through the formats helper, whose parentheses
 * stop the preprocessor from splitting a braced list at its commas.
 */
#include "engine/ImageFormat.h"
#include "engine/Loc.h"
#include "platform/UserSettings.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {
std::vector<ImageFormat> formats(std::initializer_list<ImageFormat> list) {
    return list;
}
} // namespace

TEST(ImageFormat, factsOfEachFormat) {
    EXPECT_EQ(ImageFormat::allCases(),
              formats({ImageFormat::jpeg, ImageFormat::png, ImageFormat::heic, ImageFormat::webp,
                       ImageFormat::tiff, ImageFormat::gif, ImageFormat::bmp, ImageFormat::pdf}));
    const ImageFormat jpeg = ImageFormat::jpeg;
    EXPECT_EQ(jpeg.toString(), "jpeg");
    EXPECT_EQ(jpeg.label(), "JPG");
    EXPECT_EQ(jpeg.fileExtension(), "jpg");
    EXPECT_EQ(ImageFormat(ImageFormat::webp).label(), "WebP");
    EXPECT_EQ(ImageFormat(ImageFormat::tiff).fileExtension(), "tiff");
    EXPECT_EQ(ImageFormat(ImageFormat::heic).utType(), "public.heic");
    EXPECT_FALSE(jpeg.supportsAlpha());
    EXPECT_FALSE(ImageFormat(ImageFormat::bmp).supportsAlpha());
    EXPECT_TRUE(ImageFormat(ImageFormat::gif).supportsAlpha());
    EXPECT_EQ(jpeg.lossyQuality(), 0.92);
    EXPECT_EQ(ImageFormat(ImageFormat::heic).lossyQuality(), 0.85);
    EXPECT_EQ(ImageFormat(ImageFormat::webp).lossyQuality(), 0.90);
    EXPECT_EQ(ImageFormat(ImageFormat::png).lossyQuality(), std::nullopt);
    EXPECT_EQ(Loc::text(LS("웹·단순"), Lang::en), "Web · Simple");
}

TEST(ImageFormat, rawValuesAreExact) {
    EXPECT_EQ(ImageFormat::fromString("jpeg"), ImageFormat::jpeg);
    // These near misses include the file extension and other spellings of the case, so neither
    // substitutes for the raw value.
    for (const char* text : {"jpg", "JPEG", "Jpeg", "", "heif"})
        EXPECT_EQ(ImageFormat::fromString(text), std::nullopt);
    for (ImageFormat f : ImageFormat::allCases())
        EXPECT_EQ(ImageFormat::fromString(f.toString()), f);
}

TEST(ImageFormat, availableFollowsWhatTheWriterOffers) {
    // PDF is offered even when the writer lists nothing.
    EXPECT_EQ(ImageFormat::availableFrom({}), formats({ImageFormat::pdf}));
    // The result follows the order of allCases, not of the input: PNG is named first but JPEG
    // comes out first, and "other" is dropped.
    EXPECT_EQ(ImageFormat::availableFrom({"public.png", "public.jpeg", "other"}),
              formats({ImageFormat::jpeg, ImageFormat::png, ImageFormat::pdf}));
}

TEST(ImageFormat, thisSystemWritesAllEight) {
    // The set-up installs every encoder; a missing one would silently take formats away.
    EXPECT_EQ(ImageFormat::available(), ImageFormat::allCases());
}

TEST(ImageFormat, menuReadsTheOlderKey) {
    ScopedDefaults defaults;
    EXPECT_EQ(ImageFormat::menu(), ImageFormat::defaultMenu());
    // Unknown names are dropped, while order and duplicates are kept.
    defaults->set(UserSettings::formatMenu.key(), QStringList{"webp", "bogus", "png", "png"});
    EXPECT_EQ(ImageFormat::menu(), formats({ImageFormat::webp, ImageFormat::png, ImageFormat::png}));
    // A list with no known name falls back to the default menu, as does a plain string below.
    defaults->set(UserSettings::formatMenu.key(), QStringList{"bogus"});
    EXPECT_EQ(ImageFormat::menu(), ImageFormat::defaultMenu());
    defaults->set(UserSettings::formatMenu.key(), QString("webp"));
    EXPECT_EQ(ImageFormat::menu(), ImageFormat::defaultMenu());

    defaults->set(UserSettings::formatMenu.key(), QStringList{"webp"});
    // The switch is static, so it is turned back before the test ends.
    UserSettings::setIgnored(true);
    EXPECT_EQ(ImageFormat::menu(), ImageFormat::defaultMenu());
    UserSettings::setIgnored(false);
}
