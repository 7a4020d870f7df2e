/*
 * Checks the names and places chosen for converted files and folders: numbering on collision, the
 * bracketed tags for format, size and limit, and the base name of a combined PDF. The tests set up
 * real files in a temporary folder, call the naming functions and compare mostly the last path
 * component. Tags and "and more" texts depend on the language, so those tests put a LangScope in
 * place before the call.
 */
#include "engine/ImageConverter.h"
#include "engine/Loc.h"

#include "Fixtures.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace ImageConverter;

namespace {

class OutputNames : public ::testing::Test {
protected:
    // The framework builds a new fixture object for each test, so names taken in one test do not
    // affect the numbering in another.
    QTemporaryDir dir;
    QString at(const QString& name) const { return dir.path() + "/" + name; }
    void touch(const QString& name) { Fixtures::bytes(at(name), "x"); }
    QString nameOf(const QString& path) { return QFileInfo(path).fileName(); }
};

} // namespace

TEST_F(OutputNames, collisionNumbers) {
    touch("photo.png");
    touch("photo 2.png");
    // The plain name counts as the first, so numbering starts at 2. With "photo.png" and "photo
    // 2.png" taken, 3 is the first free number.
    EXPECT_EQ(nameOf(uniquePath(dir.path(), baseName("/src/photo.jpg"), ImageFormat::png)), "photo 3.png");
    QDir(dir.path()).mkdir("photo.jpg");
    // A folder takes a name just as a file does, even though it could not be mistaken for a
    // picture.
    EXPECT_EQ(nameOf(uniquePath(dir.path(), "photo", ImageFormat::jpeg)), "photo 2.jpg");
    // Only the last suffix is cut, so "a.b.png" keeps "a.b" as its base.
    EXPECT_EQ(nameOf(uniquePath(dir.path(), baseName("/x/a.b.png"), ImageFormat::webp)), "a.b.webp");
    EXPECT_EQ(nameOf(uniquePath(dir.path(), baseName("/x/picture.jpeg"), ImageFormat::jpeg)), "picture.jpg");
    touch("a.jpg");
    // Together with "a.jpg" this takes 99 names, showing that the search goes on past two digits.
    for (int n = 2; n <= 99; ++n)
        touch(QString("a %1.jpg").arg(n));
    EXPECT_EQ(nameOf(uniquePath(dir.path(), "a", ImageFormat::jpeg)), "a 100.jpg");
}

TEST_F(OutputNames, aDanglingLinkHoldsItsName) {
    ::symlink(at("elsewhere/target.png").toUtf8(), at("photo.png").toUtf8());
    // An ordinary existence check follows the link, finds no target and would call the name free.
    // The link itself has to count as the holder of the name.
    EXPECT_EQ(nameOf(uniquePath(dir.path(), "photo", ImageFormat::png)), "photo 2.png");
}

TEST_F(OutputNames, tagSuffixes) {
    EXPECT_EQ(tagSuffix({}), "");
    const LangScope english(Lang::en);
    // Units are decimal: 1,500,000 bytes read as 1.5 MB, and an even 2,000,000 as "2 MB" without a
    // fraction.
    EXPECT_EQ(tagSuffix(tags(ImageFormat::jpeg, 1200, 1'500'000)), " (JPG·1200px·1.5 MB)");
    EXPECT_EQ(tagSuffix(tags(std::nullopt, std::nullopt, 2'000'000)), " (2 MB)");
    EXPECT_EQ(tagSuffix(tags(ImageFormat::webp, std::nullopt, std::nullopt)), " (WebP)");
}

TEST_F(OutputNames, outputFolders) {
    QDir(dir.path()).mkdir("Photos");
    QDir(dir.path()).mkdir("Photos (JPG)");
    {
        const LangScope english(Lang::en);
        // The number follows the closing bracket, because the tagged name as a whole is what is
        // already taken.
        EXPECT_EQ(nameOf(makeOutputFolder(at("Photos"), ImageFormat::jpeg, std::nullopt, std::nullopt,
                                          std::nullopt)),
                  "Photos (JPG) 2");
        // The limit comes before the pixel size in this call, while tags() takes the pixel size
        // first. Both are plain numbers, so check the order when editing. The trailing slash must
        // not leave the folder's name empty.
        EXPECT_EQ(
            nameOf(makeOutputFolder(at("Photos/"), ImageFormat::jpeg, std::nullopt, 1'500'000, std::nullopt)),
            "Photos (JPG·1.5 MB)");
        EXPECT_EQ(nameOf(makeOutputFolder(at("Photos"), ImageFormat::jpeg, std::nullopt, std::nullopt, 1200)),
                  "Photos (JPG·1200px)");
    }
    {
        const LangScope korean(Lang::ko);
        EXPECT_EQ(
            nameOf(makeOutputFolder(at("Photos"), ImageFormat::pdf, std::nullopt, 2'000'000, std::nullopt)),
            "Photos (PDF·2MB)");
    }
    QDir(dir.path()).mkdir("save");
    const QString made =
        makeOutputFolder(at("Photos"), ImageFormat::png, at("save"), std::nullopt, std::nullopt);
    // With a save folder given, the new folder goes there and not beside the source.
    EXPECT_EQ(made, at("save/Photos (PNG)"));
    EXPECT_TRUE(QFileInfo(made).isDir());
    try {
        makeOutputFolder(at("Photos"), ImageFormat::png, at("gone"), std::nullopt, std::nullopt);
        FAIL() << "made a folder in a missing save folder";
    } catch (const ConversionError& error) {
        EXPECT_EQ(error.kind(), ConversionError::Kind::cannotCreateDestination);
        // The error names the folder that was to be made, not the missing one above it.
        EXPECT_EQ(ConversionError::fileName(error.path()), "Photos (PNG)");
    }
    // A missing save folder must stay missing, so parents may not be created along the way.
    EXPECT_FALSE(QFileInfo::exists(at("gone")));
}

TEST_F(OutputNames, combinedPlaces) {
    QDir(dir.path()).mkpath("A/Trip");
    for (const char* name :
         {"A/Trip/1.png", "A/Trip/2.png", "A/Trip/3.png", "A/x.png", "A/y.png", "A/사진 1.png"})
        Fixtures::image(at(name), 8, 8);
    Fixtures::pdf(at("A/r.pdf"), 1);
    const QString a = at("A"), trip = at("A/Trip");
    const std::vector<SourceImage> fromTrip{
        {at("A/Trip/1.png"), trip}, {at("A/Trip/2.png"), trip}, {at("A/Trip/3.png"), trip}};
    const std::vector<SourceImage> loose{{at("A/x.png"), {}}, {at("A/y.png"), {}}};
    const std::vector<SourceImage> korean{{at("A/사진 1.png"), {}}, {at("A/x.png"), {}}, {at("A/y.png"), {}}};
    const std::vector<SourceImage> mixed{
        {at("A/Trip/1.png"), trip}, {at("A/x.png"), {}}, {at("A/r.pdf"), {}}};

    EXPECT_EQ(combinedPlace({}), std::nullopt);
    // Images that all came through one folder take its name, and the PDF goes beside that folder,
    // not into it.
    EXPECT_EQ(combinedPlace(fromTrip), (CombinedPlace{a, "Trip"}));
    EXPECT_EQ(combinedPlace({{at("A/r.pdf"), {}}}), (CombinedPlace{a, "r"}));
    // The count leaves out the first file, so three sources read "외 2장". A PDF among them changes
    // the counter from 장 to 개, or from 枚 to 個. In the mixed list only the first file came through
    // a folder, so its own base "1" is used.
    const std::tuple<Lang, std::vector<SourceImage>, const char*> cases[] = {
        {Lang::ko, loose, "x 외 1장"},
        {Lang::en, loose, "x and 1 more"},
        {Lang::ja, loose, "x 他1枚"},
        {Lang::ko, korean, "사진 1 외 2장"},
        {Lang::en, korean, "사진 1 and 2 more"},
        {Lang::ko, mixed, "1 외 2개"},
        {Lang::ja, mixed, "1 他2個"},
    };
    for (const auto& [lang, sources, base] : cases) {
        const LangScope scope(lang);
        EXPECT_EQ(combinedPlace(sources), (CombinedPlace{a, QString::fromUtf8(base)})) << base;
    }
}
