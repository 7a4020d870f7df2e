/*
 * Checks the plain values the engine hands round: errors, the job messages built from them, source
 * images and improvement requests. An error's wording depends on the current language, which is
 * shared state, so the tests set it before they read any text. The usage key must not depend on
 * it, and a message made from an error has to carry the same kind, path, limit and text. The last
 * two tests cover equality and hashing.
 */
#include "engine/ConversionError.h"
#include "engine/ImprovementRequest.h"
#include "engine/JobMessage.h"
#include "engine/Loc.h"
#include "engine/SourceImage.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <unordered_set>

TEST(ConversionError, descriptionsInEachLanguage) {
    LangScope scope(Lang::en);
    // The limit counts decimal megabytes, so 1'500'000 bytes reads as 1.5 MB, and only the last
    // part of the path is shown.
    EXPECT_EQ(ConversionError::cannotFit("/x/scan.pdf", 1'500'000).description(),
              "Can't get under 1.5 MB: scan.pdf");
    // A trailing slash must not leave the name empty.
    EXPECT_EQ(ConversionError::cannotCreateDestination("/x/Photos (JPG)/").description(),
              "Can't create the save location: Photos (JPG)");
    // The percent sign in the name has to come through unchanged. what() returns a C string, hence
    // the comparison by content instead of by pointer.
    EXPECT_STREQ(ConversionError::unreadable("/x/50%.png").what(), "Can't read: 50%.png");
    Loc::setLang(Lang::ko);
    EXPECT_EQ(ConversionError::cannotFit("/x/scan.pdf", 1'500'000).description(),
              "1.5MB 이하로 줄일 수 없음: scan.pdf");
    Loc::setLang(Lang::ja);
    EXPECT_EQ(ConversionError::locked("/x/a.pdf").description(), "パスワード付きPDF: a.pdf");
}

// The key follows the kind whatever the language, and a job's message keeps the error's kind,
// file and limit beside its text.
TEST(ConversionError, everyKindHasItsUsageKey) {
    // Built once, before the language loop, so the same error objects are asked again under each
    // language.
    const std::pair<ConversionError, const char*> errors[] = {
        {ConversionError::unreadable("/a.png"), "e_read"},
        {ConversionError::cannotCreateDestination("/d"), "e_dest"},
        {ConversionError::writeFailed("/a.png"), "e_write"},
        {ConversionError::tooLarge("/a.png"), "e_big"},
        {ConversionError::locked("/a.pdf"), "e_lock"},
        {ConversionError::cannotFit("/a.png", 2'000'000), "e_fit"},
    };
    for (Lang lang : {Lang::ko, Lang::en, Lang::ja}) {
        LangScope scope(lang);
        for (const auto& [error, key] : errors) {
            SCOPED_TRACE(error.description().toStdString());
            EXPECT_EQ(error.usageKey(), key);
            const JobMessage message = JobMessage::failure(error);
            EXPECT_FALSE(message.isWarning());
            EXPECT_EQ(message.kind, error.kind());
            EXPECT_EQ(message.path, error.path());
            EXPECT_EQ(message.limit, error.limit());
            EXPECT_EQ(message.text, error.description());
            EXPECT_EQ(message.usageKey(), key);
        }
        // A warning has its own text, here "w", yet its key still comes from the error's kind.
        const auto warning = JobMessage::warning(ConversionError::cannotFit("/a.pdf", 2'000'000), "w");
        EXPECT_TRUE(warning.isWarning());
        EXPECT_EQ(warning.usageKey(), "e_fit");
    }
    // A value outside the listed kinds falls back to a general key.
    EXPECT_EQ(ConversionError::usageKey(ConversionError::Kind(99)), "e_other");
}

TEST(SourceImage, equalityAndHashCoverTheFolder) {
    const SourceImage alone{"/x/a.png", std::nullopt};
    const SourceImage inFolder{"/x/a.png", QString("/x")};
    EXPECT_NE(alone, inFolder);
    EXPECT_EQ(alone, (SourceImage{"/x/a.png", std::nullopt}));
    // The third entry repeats the first and must hash alike to be dropped: three go in, two stay.
    std::unordered_set<SourceImage> set{alone, inFolder, SourceImage{"/x/a.png", std::nullopt}};
    EXPECT_EQ(set.size(), 2u);
}

TEST(ImprovementRequest, comparesFieldByField) {
    const ImprovementRequest a{"s", "t", {"PNG"}, 10, 1, {}};
    ImprovementRequest b = a;
    EXPECT_EQ(a, b);
    // Only this field differs from the copy now, so the inequality shows that it is compared.
    b.errors = {"Can't read: a.png"};
    EXPECT_NE(a, b);
}
