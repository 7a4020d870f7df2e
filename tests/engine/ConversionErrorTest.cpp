#include "engine/ConversionError.h"
#include "engine/ImprovementRequest.h"
#include "engine/Loc.h"
#include "engine/SourceImage.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <unordered_set>

TEST(ConversionError, descriptionsInEachLanguage) {
    LangScope scope(Lang::en);
    EXPECT_EQ(ConversionError::cannotFit("/x/scan.pdf", 1'500'000).description(),
              "Can't get under 1.5 MB: scan.pdf");
    EXPECT_EQ(ConversionError::cannotCreateDestination("/x/Photos (JPG)/").description(),
              "Can't create the save location: Photos (JPG)");
    EXPECT_STREQ(ConversionError::unreadable("/x/50%.png").what(), "Can't read: 50%.png");
    Loc::setLang(Lang::ko);
    EXPECT_EQ(ConversionError::cannotFit("/x/scan.pdf", 1'500'000).description(),
              "1.5MB 이하로 줄일 수 없음: scan.pdf");
    Loc::setLang(Lang::ja);
    EXPECT_EQ(ConversionError::locked("/x/a.pdf").description(), "パスワード付きPDF: a.pdf");
}

TEST(ConversionError, everyDescriptionMapsBackToItsKind) {
    LangScope scope(Lang::ko);
    const std::pair<ConversionError, const char*> errors[] = {
        {ConversionError::unreadable("/a.png"), "e_read"},
        {ConversionError::cannotCreateDestination("/d"), "e_dest"},
        {ConversionError::writeFailed("/a.png"), "e_write"},
        {ConversionError::tooLarge("/a.png"), "e_big"},
        {ConversionError::locked("/a.pdf"), "e_lock"},
        {ConversionError::cannotFit("/a.png", 2'000'000), "e_fit"},
    };
    for (Lang lang : {Lang::ko, Lang::en, Lang::ja}) {
        Loc::setLang(lang);
        for (const auto& [error, key] : errors)
            EXPECT_EQ(ConversionError::usageKey(error.description()), key)
                << error.description().toStdString();
        const QString warning = L(LS::format("%@ 이하로 줄일 수 없음 (%@): %@", "2 MB", "2.4MB", "a.pdf"));
        EXPECT_EQ(ConversionError::usageKey(warning), "e_fit") << warning.toStdString();
    }
}

TEST(ConversionError, usageKeyTable) {
    const std::pair<const char*, const char*> cases[] = {
        {"Can't read: a.png", "e_read"},
        {"Can't save: a.png", "e_write"},
        {"Can't create the save location: Photos (JPG)", "e_dest"},
        {"保存先を作成できません: x", "e_dest"},
        {"저장할 수 없음: 읽을 수 없는.png", "e_read"},
        {"Can't get under 2 MB (smallest 2.4MB): a.pdf", "e_fit"},
        {"Image too large (over 300 megapixels): big.tif", "e_big"},
        {"Oops. Can't read: a.png", "e_other"},
        {"", "e_other"},
    };
    for (const auto& [message, key] : cases)
        EXPECT_EQ(ConversionError::usageKey(message), key) << message;
}

TEST(SourceImage, equalityAndHashCoverTheFolder) {
    const SourceImage alone{"/x/a.png", std::nullopt};
    const SourceImage inFolder{"/x/a.png", QString("/x")};
    EXPECT_NE(alone, inFolder);
    EXPECT_EQ(alone, (SourceImage{"/x/a.png", std::nullopt}));
    std::unordered_set<SourceImage> set{alone, inFolder, SourceImage{"/x/a.png", std::nullopt}};
    EXPECT_EQ(set.size(), 2u);
}

TEST(ImprovementRequest, comparesFieldByField) {
    const ImprovementRequest a{"s", "t", {"PNG"}, 10, 1, {}};
    ImprovementRequest b = a;
    EXPECT_EQ(a, b);
    b.errors = {"Can't read: a.png"};
    EXPECT_NE(a, b);
}
