/*
 * Tests bringing a PDF under a size limit, and the step that turns scanned pages into JPEG
 * pictures at a chosen resolution. An empty result from reducePdf means the limit was met;
 * otherwise the message is either a warning, with a readable file still in place, or an error,
 * with nothing delivered. Many tests pass the same path as source and destination, which is how a
 * file is reduced in place. Folder listings afterwards show whether temporary files were left
 * behind.
 */
#include "engine/ImageConverter.h"
#include "engine/SizeLimit.h"
#include "platform/PdfRenderer.h"

#include "Fixtures.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

using namespace ImageConverter;

namespace {

class PdfReduction : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString at(const QString& name) const { return dir.path() + "/" + name; }
    QStringList entries() const {
        // Hidden and system entries are included so that leftover temporary files show up. QDir
        // sorts by name by default, so expected lists are alphabetical.
        return QDir(dir.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
    static QStringList texts(const QString& path) {
        QStringList all;
        auto renderer = PdfRenderer::open(path);
        // A file that can't be opened gives an empty list rather than a crash, and a page whose
        // text can't be read gives "?", so the list's size still equals the page count.
        for (int i = 0; renderer && i < renderer->pageCount(); ++i)
            all.append(renderer->text(i).value_or("?").trimmed());
        return all;
    }
    static bool encrypted(const QString& path) {
        QPDF pdf;
        // No password is given, so this works only for files that open without one; qpdf throws
        // for the others.
        pdf.processFile(QFile::encodeName(path).constData());
        return pdf.isEncrypted();
    }
};

} // namespace

TEST_F(PdfReduction, aSmallPdfIsPlacedUnchanged) {
    Fixtures::pdf(at("small.pdf"), 2);
    const QByteArray bytes = Fixtures::read(at("small.pdf"));
    EXPECT_EQ(reducePdf(at("small.pdf"), at("small.pdf"), 1'000'000), std::nullopt);
    EXPECT_EQ(Fixtures::read(at("small.pdf")), bytes);
    // With another destination the source is copied byte for byte, and both files remain.
    EXPECT_EQ(reducePdf(at("small.pdf"), at("copy.pdf"), 1'000'000), std::nullopt);
    EXPECT_EQ(Fixtures::read(at("copy.pdf")), bytes);
    EXPECT_EQ(entries(), (QStringList{"copy.pdf", "small.pdf"}));
}

TEST_F(PdfReduction, losslessPhotosShrinkAndTextStaysText) {
    Fixtures::photoPdf(at("photos.pdf"),
                       {.pages = 3, .imageWidth = 1200, .imageHeight = 900, .caption = "Holiday"});
    const qint64 before = fileSize(at("photos.pdf"));
    const qint64 limit = before / 4;
    EXPECT_EQ(reducePdf(at("photos.pdf"), at("photos.pdf"), limit), std::nullopt);
    EXPECT_LE(fileSize(at("photos.pdf")), limit);
    // A page turned into a picture would lose its text, so finding the captions shows that the
    // photos shrank and the pages were not flattened.
    EXPECT_EQ(texts(at("photos.pdf")), (QStringList{"Holiday 1", "Holiday 2", "Holiday 3"}));
    EXPECT_EQ(entries(), QStringList{"photos.pdf"});
}

TEST_F(PdfReduction, aTextPdfThatCannotShrinkGivesTheWarning) {
    Fixtures::pdf(at("text.pdf"), 40);
    const QByteArray bytes = Fixtures::read(at("text.pdf"));
    const struct {
        Lang lang;
        const char* expected;
    } cases[] = {
        {Lang::en, "Can't get under 1 KB (smallest %1): text.pdf"},
        {Lang::ko, "1KB 이하로 줄일 수 없음 (%1): text.pdf"},
        {Lang::ja, "1 KB以下には縮小できません(最小 %1): text.pdf"},
    };
    // Each pass reduces the file the previous pass left. The size in the message is therefore
    // compared with the file as it stands after that call, not with the original.
    for (const auto& c : cases) {
        const LangScope scope(c.lang);
        const auto message = reducePdf(at("text.pdf"), at("text.pdf"), 1'000);
        ASSERT_TRUE(message);
        EXPECT_TRUE(message->isWarning());
        EXPECT_EQ(message->text,
                  QString::fromUtf8(c.expected).arg(SizeLimit::measured(fileSize(at("text.pdf")))));
        EXPECT_EQ(message->kind, ConversionError::Kind::cannotFit);
        EXPECT_EQ(message->path, at("text.pdf"));
        EXPECT_EQ(message->limit, 1'000);
        EXPECT_EQ(message->usageKey(), "e_fit");
    }
    // Missing the limit must not cost any pages: the file still opens with all 40.
    EXPECT_EQ(texts(at("text.pdf")).size(), 40);
    EXPECT_EQ(entries(), QStringList{"text.pdf"});
}

TEST_F(PdfReduction, scannedPagesBecomePicturesTheRightWayUp) {
    // A page stored landscape-up and shown turned by 90°: its left stored half is dark.
    Fixtures::photoPdf(at("scan.pdf"), {.pages = 1, .imageWidth = 1000, .imageHeight = 1400, .rotate = 90});
    Fixtures::photoPdf(at("mixed.pdf"),
                       {.pages = 2, .imageWidth = 600, .imageHeight = 800, .caption = "Text"});
    auto file = TemporaryFile::create(dir.path(), "pdf");
    ASSERT_EQ(rasterizeScannedPages(at("scan.pdf"), *file, 150), Rasterized::some);
    auto before = PdfRenderer::open(at("scan.pdf"));
    auto after = PdfRenderer::open(file->path());
    ASSERT_TRUE(before && after);
    // pageSize must match even though the stored page is turned, so the new page has to keep the
    // size as shown.
    EXPECT_EQ(after->pageSize(0), before->pageSize(0));
    // Both are rendered to the same small size, so pictures of different resolution can be
    // compared pixel by pixel. The sample points lie 4 pixels in from the edges: 83 - 4 = 79 and
    // 59 - 4 = 55. A half turn would swap the dark and light halves and differ by far more than
    // 24.
    const auto a = before->render(0, 84, 60);
    const auto b = after->render(0, 84, 60);
    ASSERT_TRUE(a && b);
    // The same picture the same way up: corners match, within JPEG's rounding.
    for (const auto& [x, y] : {std::pair{4, 4}, std::pair{79, 4}, std::pair{4, 55}, std::pair{79, 55}})
        for (int band = 0; band < 3; ++band)
            EXPECT_NEAR(a->getpoint(x, y)[band], b->getpoint(x, y)[band], 24) << x << "," << y;

    // Pages with text stay as they are; without any picture page, the answer is false.
    auto second = TemporaryFile::create(dir.path(), "pdf");
    EXPECT_EQ(rasterizeScannedPages(at("mixed.pdf"), *second, 150), Rasterized::none);
}

TEST_F(PdfReduction, scannedPageSizesFollowTheResolution) {
    Fixtures::photoPdf(at("scan.pdf"), {.pages = 1, .imageWidth = 1600, .imageHeight = 2200, .jpeg = true});
    // Sides are points × dpi / 72: at 110 dpi, 595 gives 909.03 and 842 gives 1286.4, so 909 ×
    // 1286. The 1600 × 2200 source is larger than both targets, so each case scales it down.
    for (const auto& [dpi, w, h] : {std::tuple{150.0, 1240, 1754}, std::tuple{110.0, 909, 1286}}) {
        auto file = TemporaryFile::create(dir.path(), "pdf");
        ASSERT_EQ(rasterizeScannedPages(at("scan.pdf"), *file, dpi), Rasterized::some);
        QPDF pdf;
        pdf.processFile(QFile::encodeName(file->path()).constData());
        int images = 0;
        for (auto& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
            for (auto& [name, image] : page.getImages()) {
                EXPECT_EQ(image.getDict().getKey("/Width").getIntValue(), w);
                EXPECT_EQ(image.getDict().getKey("/Height").getIntValue(), h);
                // DCTDecode is PDF's name for JPEG data.
                EXPECT_TRUE(image.getDict().getKey("/Filter").isNameAndEquals("/DCTDecode"));
                ++images;
            }
        }
        // Without this count a page with no pictures would pass, since the checks inside the loop
        // would never run.
        EXPECT_EQ(images, 1) << dpi;
    }
}

TEST_F(PdfReduction, outputsAreUnencryptedAndTheSourceIsKeptOnFailure) {
    Fixtures::photoPdf(at("photos.pdf"), {.pages = 2, .imageWidth = 1000, .imageHeight = 800});
    const QByteArray original = Fixtures::read(at("photos.pdf"));
    // A destination whose folder is gone: nothing can be put there, the source stays.
    const auto failed = reducePdf(at("photos.pdf"), at("gone/out.pdf"), 50'000);
    ASSERT_TRUE(failed);
    // Not a warning: warnings come with a delivered file, and here there is none.
    EXPECT_FALSE(failed->isWarning());
    EXPECT_EQ(failed->text, ConversionError::writeFailed(at("gone/out.pdf")).description());
    EXPECT_EQ(Fixtures::read(at("photos.pdf")), original);
    // Someone else's file at the destination is never replaced.
    Fixtures::bytes(at("taken.pdf"), "someone else's");
    // Only the source itself may be replaced, when both paths are equal; any other file already at
    // the destination makes the call fail.
    const auto clash = reducePdf(at("photos.pdf"), at("taken.pdf"), 50'000);
    ASSERT_TRUE(clash);
    EXPECT_FALSE(clash->isWarning());
    EXPECT_EQ(Fixtures::read(at("taken.pdf")), "someone else's");
    EXPECT_EQ(entries(), (QStringList{"photos.pdf", "taken.pdf"}));

    // The user password is empty, so the file opens without one and yet counts as encrypted. This
    // shows that encrypted() can return true, which gives the check on the reduced file its
    // meaning.
    Fixtures::pdf(at("locked.pdf"), 1, 595, 842, "", "owner");
    ASSERT_TRUE(encrypted(at("locked.pdf")));
    Fixtures::photoPdf(at("big.pdf"), {.pages = 1, .imageWidth = 1000, .imageHeight = 800});
    // A third of the present size rules out placing the file unchanged, so the output has to be
    // written anew.
    EXPECT_EQ(reducePdf(at("big.pdf"), at("big.pdf"), fileSize(at("big.pdf")) / 3), std::nullopt);
    EXPECT_FALSE(encrypted(at("big.pdf")));
}

TEST_F(PdfReduction, badSourcesEndCleanly) {
    Fixtures::bytes(at("empty.pdf"), "");
    Fixtures::bytes(at("junk.pdf"), "%PDF-1.4\nthis is not really a pdf\n");
    for (const char* name : {"empty.pdf", "junk.pdf"}) {
        const QByteArray bytes = Fixtures::read(at(name));
        const auto message = reducePdf(at(name), at(name), 1);
        // The empty file is already within the 1 byte limit, so no message is required for it. The
        // junk file is larger and can't be reduced, so it must bring a warning.
        if (bytes.size() > 1) {
            ASSERT_TRUE(message) << name;
            EXPECT_TRUE(message->isWarning()) << name;
        }
        EXPECT_EQ(Fixtures::read(at(name)), bytes) << name;
    }
    EXPECT_EQ(entries(), (QStringList{"empty.pdf", "junk.pdf"}));

    Fixtures::pdf(at("long.pdf"), 500);
    // 1,000 bytes for 500 pages is two bytes a page, out of reach for any reduction, so the
    // warning is certain and the pages must all survive.
    const auto message = reducePdf(at("long.pdf"), at("long.pdf"), 1'000);
    ASSERT_TRUE(message);
    EXPECT_TRUE(message->isWarning());
    EXPECT_EQ(texts(at("long.pdf")).size(), 500);
}
