/*
 * Checks the PDFs that imagesToPdf() and combineIntoPdf() write from images and other PDFs. A
 * typical test makes its inputs in a temporary folder, merges them, then opens the result again
 * with qpdf to look at page boxes, image streams and colour spaces. Where looks matter, poppler
 * draws the pages and the drawings are compared pixel by pixel or sampled. Other tests follow the
 * messages for inputs left out, the size budgets, output names, progress calls and the cost of
 * reading a damaged file.
 */
#include "engine/ImageConverter.h"
#include "platform/PdfRenderer.h"

#include "ColourFixtures.h"
#include "Fixtures.h"
#include "OutsideTools.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <vips/vips8>

using namespace ImageConverter;

namespace {

// What the tests read back from one written page, with sizes in points. The image handles still
// belong to the QPDF they came from and are usable only while it lives.
struct Page {
    double width = 0;
    double height = 0;
    bool rotated = false;
    std::vector<QPDFObjectHandle> images;
};

class PdfAssembly : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString at(const QString& name) const { return dir.path() + "/" + name; }
    OutputFile::Name merged(const QString& base = "merged") const { return {dir.path(), base, {}, "pdf"}; }

    // The pages of a written PDF; the document stays open for the images.
    std::vector<Page> pages(const QString& path) {
        // Kept in the fixture because qpdf loads objects on demand: the handles returned in Page
        // would fail once their document was destroyed.
        documents.push_back(std::make_unique<QPDF>());
        QPDF& pdf = *documents.back();
        pdf.processFile(QFile::encodeName(path).constData());
        std::vector<Page> all;
        for (auto& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
            // The size is the difference of the corners, so a box that does not start at 0, 0 is
            // measured correctly too.
            const auto box = page.getMediaBox().getArrayAsRectangle();
            // The flag tells whether the key is present at all, so even a /Rotate of 0 would set
            // it.
            Page p{box.urx - box.llx, box.ury - box.lly, page.getObjectHandle().hasKey("/Rotate"), {}};
            // The first argument makes the search recursive, so an image wrapped in a form object
            // is found as well as one placed directly on the page.
            page.forEachImage(true, [&](QPDFObjectHandle& image, QPDFObjectHandle&, const std::string&) {
                p.images.push_back(image);
            });
            all.push_back(p);
        }
        return all;
    }
    static QStringList texts(const QString& path) {
        QStringList all;
        auto renderer = PdfRenderer::open(path);
        // The renderer is tested before each use, so a PDF that cannot be opened gives an empty
        // list and the caller's comparison fails instead of crashing.
        for (int i = 0; renderer && i < renderer->pageCount(); ++i)
            all.append(renderer->text(i)->trimmed());
        return all;
    }
    static QStringList texts(const std::vector<JobMessage>& messages) {
        QStringList all;
        for (const auto& m : messages)
            all.append(m.text);
        return all;
    }
    // Held by pointer so that each QPDF keeps its address when the vector grows.
    std::vector<std::unique_ptr<QPDF>> documents;
};

std::string bytesOf(const QByteArray& data) {
    return data.toStdString();
}

// A 300 × 400 point page with a black block in its lower left and a red band along its top, so
// any turn shows; rotate is written as it is.
void blockPdf(const QString& path, int rotate) {
    QPDF document;
    document.emptyPDF();
    // Built by hand so that unusual turns such as -90 or 45 reach the file unchanged.
    QPDFObjectHandle page =
        document.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 300 400] >>"));
    page.replaceKey("/Resources", QPDFObjectHandle::newDictionary());
    // PDF coordinates start at the lower left: the red band runs from y = 340 to 400, the top edge
    // of the page.
    page.replaceKey("/Contents", QPDFObjectHandle::newStream(
                                     &document, "0 g 0 0 150 200 re f 1 0 0 rg 0 340 300 60 re f\n"));
    page.replaceKey("/Rotate", QPDFObjectHandle::newInteger(rotate));
    QPDFPageDocumentHelper(document).addPage(page, false);
    const QByteArray name = QFile::encodeName(path); // the writer keeps the pointer
    QPDFWriter writer(document, name.constData());
    writer.write();
}

// The share of pixels whose colour differs clearly between two drawings of one size.
double differing(const QImage& a, const QImage& b) {
    // One common pixel format without alpha, so that only colour is compared. The loops run over
    // the first image's size, so callers bring both to the same size beforehand.
    const QImage first = a.convertToFormat(QImage::Format_RGB32),
                 second = b.convertToFormat(QImage::Format_RGB32);
    qint64 count = 0;
    for (int y = 0; y < first.height(); ++y)
        for (int x = 0; x < first.width(); ++x) {
            const QRgb p = first.pixel(x, y), q = second.pixel(x, y);
            // A pixel counts when any one channel is more than 60 apart: 200 against 150 passes as
            // smoothing or JPEG loss, 200 against 130 counts.
            if (std::abs(qRed(p) - qRed(q)) > 60 || std::abs(qGreen(p) - qGreen(q)) > 60 ||
                std::abs(qBlue(p) - qBlue(q)) > 60)
                ++count;
        }
    // The minimum of 1 avoids dividing zero by zero for null images. They would then count as
    // equal, so callers rule them out first.
    return double(count) / std::max<qint64>(1, qint64(first.width()) * first.height());
}

// The components an image's colour space stands for, and the colour space its ICC profile (if
// any) describes.
std::pair<int, QByteArray> colourSpaceOf(QPDFObjectHandle image) {
    QPDFObjectHandle space = image.getDict().getKey("/ColorSpace");
    if (space.isNameAndEquals("/DeviceRGB")) return {3, {}};
    if (space.isNameAndEquals("/DeviceGray")) return {1, {}};
    // An ICC-based space is an array whose second item is the profile stream, and /N in that
    // stream's dictionary gives the number of components.
    if (space.isArray() && space.getArrayItem(0).isNameAndEquals("/ICCBased")) {
        QPDFObjectHandle profile = space.getArrayItem(1);
        const auto data = profile.getStreamData(qpdf_dl_all);
        const QByteArray bytes(reinterpret_cast<const char*>(data->getBuffer()), qsizetype(data->getSize()));
        return {int(profile.getDict().getKey("/N").getIntValue()), OutsideTools::profileSpace(bytes)};
    }
    // Zero components stand for any other space, /DeviceCMYK for example, so a check for 3 fails
    // on it.
    return {0, {}};
}

} // namespace

TEST_F(PdfAssembly, pageGeometry) {
    Fixtures::pdf(at("a4.pdf"), 1);
    Fixtures::image(at("photo.jpg"), 4000, 3000);
    Fixtures::image(at("tall.png"), 300, 600);
    Fixtures::image(at("strip.png"), 20000, 10);
    // A page shown turned by a quarter: the merge makes it upright, without /Rotate.
    Fixtures::pdf(at("turned90.pdf"), 1, 595, 842, {}, {}, 90);
    const auto result =
        imagesToPdf({at("a4.pdf"), at("photo.jpg"), at("tall.png"), at("strip.png"), at("turned90.pdf")},
                    merged(), std::nullopt);
    ASSERT_TRUE(result.path) << texts(result.messages).join("; ").toStdString();
    EXPECT_TRUE(result.messages.empty());
    auto all = pages(*result.path);
    ASSERT_EQ(all.size(), 5u);
    // An image's longer side becomes 842 points and the other follows, rounded: 842 × 3000 / 4000
    // = 631.5 gives 632, and 842 × 300 / 600 gives 421. The strip would come to 842 × 10 / 20000 =
    // 0.42, so it is held at 1 point. PDF pages keep their own size, with the sides swapped for
    // the turned one.
    const std::pair<double, double> expected[] = {{595, 842}, {842, 632}, {421, 842}, {842, 1}, {842, 595}};
    for (size_t i = 0; i < all.size(); ++i) {
        EXPECT_NEAR(all[i].width, expected[i].first, 0.01) << i;
        EXPECT_NEAR(all[i].height, expected[i].second, 0.01) << i;
        EXPECT_FALSE(all[i].rotated) << i;
    }
    // PDF pages stay vector content: their text can still be read.
    const QStringList text = texts(*result.path);
    // Both PDFs number their own single page, so "Page 1" is expected twice, at the first and last
    // position.
    EXPECT_EQ(text[0], "Page 1");
    EXPECT_EQ(text[4], "Page 1");
}

TEST_F(PdfAssembly, imagesAreEmbeddedAsTheEngineEncodedThem) {
    for (const char* name : {"photo.jpg", "photo.heic", "photo.webp"})
        Fixtures::image(at(name), 300, 200);
    // Red is x × 4, green y × 5 and blue 90, at most 252 and 235 for the first two, so they fit a
    // byte and a shifted pixel shows. Alpha is 0 up to x = 31 and 255 from 32 on.
    vips::VImage::bandjoin({vips::VImage::xyz(64, 48)[0] * 4, vips::VImage::xyz(64, 48)[1] * 5,
                            vips::VImage::black(64, 48) + 90, (vips::VImage::xyz(64, 48)[0] > 31) * 255})
        .cast(VIPS_FORMAT_UCHAR)
        .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB))
        .pngsave(QFile::encodeName(at("clear.png")).constData());

    const auto result = imagesToPdf({at("photo.jpg"), at("photo.heic"), at("photo.webp"), at("clear.png")},
                                    merged(), std::nullopt);
    ASSERT_TRUE(result.path);
    auto all = pages(*result.path);
    ASSERT_EQ(all.size(), 4u);
    for (size_t i = 0; i < 3; ++i) {
        ASSERT_EQ(all[i].images.size(), 1u);
        QPDFObjectHandle image = all[i].images[0];
        EXPECT_TRUE(image.getDict().getKey("/Filter").isNameAndEquals("/DCTDecode"));
        const QString source = at(QStringList{"photo.jpg", "photo.heic", "photo.webp"}[int(i)]);
        // The expected bytes come from the engine's own steps: turn upright, flatten, encode at
        // 0.92. A second encoding or another quality inside the merge would change the stream.
        const auto own = encode(*flatten(orientedImage(source)), ImageFormat::jpeg, 0.92);
        ASSERT_TRUE(own);
        EXPECT_EQ(image.getRawStreamData()->getSize(), size_t(own->size())) << i;
        // Compared inside EXPECT_TRUE so that a failure does not print two whole JPEGs. The size
        // check before it gives the readable hint.
        EXPECT_TRUE(bytesOf(*own) ==
                    std::string(reinterpret_cast<const char*>(image.getRawStreamData()->getBuffer()),
                                image.getRawStreamData()->getSize()))
            << i;
    }
    // A PNG without a limit: lossless, its alpha a soft mask.
    ASSERT_EQ(all[3].images.size(), 1u);
    QPDFObjectHandle png = all[3].images[0];
    EXPECT_FALSE(png.getDict().getKey("/Filter").isNameAndEquals("/DCTDecode"));
    ASSERT_TRUE(png.getDict().getKey("/SMask").isStream());
    const auto samples = png.getStreamData(qpdf_dl_all);
    // Three bytes per pixel, 9,216 in all: the alpha is not mixed in with the colours.
    ASSERT_EQ(samples->getSize(), size_t(64 * 48 * 3));
    const vips::VImage original = vips::VImage::new_from_file(QFile::encodeName(at("clear.png")).constData());
    // Rows follow each other without padding, so the pixel at x = 40, y = 10 is number 680 and
    // starts at byte 2,040. By the formulas above it holds 160, 50 and 90.
    const unsigned char* pixel = samples->getBuffer() + (10 * 64 + 40) * 3;
    const auto expected = original.getpoint(40, 10);
    EXPECT_EQ(pixel[0], expected[0]);
    EXPECT_EQ(pixel[1], expected[1]);
    EXPECT_EQ(pixel[2], expected[2]);
    const auto mask = png.getDict().getKey("/SMask").getStreamData(qpdf_dl_all);
    // The mask has one byte per pixel. Column 40 lies in the opaque half and column 5 in the clear
    // one.
    EXPECT_EQ(mask->getBuffer()[10 * 64 + 40], 255);
    EXPECT_EQ(mask->getBuffer()[10 * 64 + 5], 0);
}

TEST_F(PdfAssembly, badInputsAreLeftOutAndNamed) {
    Fixtures::pdf(at("one.pdf"), 2);
    Fixtures::pdf(at("locked.pdf"), 1, 595, 842, "secret", "owner");
    Fixtures::image(at("three.png"), 40, 30);
    Fixtures::bytes(at("broken.jpg"), "no picture here");
    const LangScope english(Lang::en);
    const auto result = imagesToPdf({at("one.pdf"), at("locked.pdf"), at("three.png"), at("broken.jpg")},
                                    merged(), std::nullopt);
    ASSERT_TRUE(result.path);
    // Two pages from the first PDF and one from the image. The two bad inputs leave no blank page
    // behind.
    EXPECT_EQ(pages(*result.path).size(), 3u);
    // Messages come in the order of the inputs. The text shows only the file name, while the path
    // field keeps the full path.
    EXPECT_EQ(texts(result.messages),
              (QStringList{"Password-protected PDF: locked.pdf", "Can't read: broken.jpg"}));
    EXPECT_EQ(result.messages[0].kind, ConversionError::Kind::locked);
    EXPECT_EQ(result.messages[0].path, at("locked.pdf"));
    EXPECT_EQ(result.messages[1].kind, ConversionError::Kind::unreadable);
    EXPECT_EQ(result.messages[1].path, at("broken.jpg"));

    // When nothing can be used, every input's own reason is told, and no file stays.
    const auto none = imagesToPdf({at("locked.pdf"), at("broken.jpg")}, merged("nothing"), std::nullopt);
    EXPECT_FALSE(none.path);
    EXPECT_EQ(texts(none.messages),
              (QStringList{"Password-protected PDF: locked.pdf", "Can't read: broken.jpg"}));
    EXPECT_FALSE(QFileInfo::exists(at("nothing.pdf")));
    const auto empty = imagesToPdf({}, merged("empty"), std::nullopt);
    // With no input there is no file to blame, so the document itself is named as the one that
    // could not be saved.
    EXPECT_EQ(texts(empty.messages), QStringList{"Can't save: empty.pdf"});
    // Dot files are listed only with the Hidden flag, and without it a leftover working file would
    // go unnoticed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Hidden | QDir::Files).filter(".kelvara").size(), 0);
}

// A damaged image is left out and named whatever the timing between libvips' workers: the
// merge keeps every good page, never a damaged one, and a single damaged image is that file's
// "Can't read", not the document's "Can't save".
TEST_F(PdfAssembly, damagedImagesAreLeftOutOnEveryRun) {
    Fixtures::image(at("good.png"), 64, 48);
    Fixtures::image(at("whole.jpg"), 1200, 900);
    const QByteArray jpeg = Fixtures::read(at("whole.jpg"));
    // Half of the bytes keep the JPEG's header readable, so the damage shows only while the pixels
    // are being decoded.
    Fixtures::bytes(at("trunc.jpg"), jpeg.left(jpeg.size() / 2));
    QFile::remove(at("whole.jpg"));
    Fixtures::damagedPng(at("corrupt.png"), 1200, 900);
    const LangScope english(Lang::en);
    // The worker count is a setting of the whole process. It is noted here so that it can be put
    // back after the loops.
    const int workers = vips_concurrency_get();
    for (int threads : {1, 3, 8}) {
        vips_concurrency_set(threads);
        for (int run = 0; run < 3; ++run) {
            // Every run gets a name of its own, 10 to 12, 30 to 32 and 80 to 82, so earlier
            // results are not in the way.
            const auto result = imagesToPdf({at("good.png"), at("trunc.jpg"), at("corrupt.png")},
                                            merged("merged" + QString::number(threads * 10 + run)), std::nullopt);
            ASSERT_TRUE(result.path) << threads << " workers, run " << run;
            EXPECT_EQ(pages(*result.path).size(), 1u) << threads << " workers, run " << run;
            EXPECT_EQ(texts(result.messages), (QStringList{"Can't read: trunc.jpg", "Can't read: corrupt.png"}))
                << threads << " workers, run " << run;
            for (const char* name : {"trunc.jpg", "corrupt.png"}) {
                // The same name can serve for each attempt because none may leave a file, which is
                // checked after the loops.
                const auto alone = imagesToPdf({at(name)}, merged("alone"), std::nullopt);
                EXPECT_FALSE(alone.path) << name << ", " << threads << " workers";
                EXPECT_EQ(texts(alone.messages), QStringList{QString("Can't read: ") + name})
                    << threads << " workers";
            }
        }
    }
    vips_concurrency_set(workers);
    EXPECT_FALSE(QFileInfo::exists(at("alone.pdf")));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Hidden | QDir::Files).filter(".kelvara").size(), 0);
}

TEST_F(PdfAssembly, budgetsUnderALimit) {
    Fixtures::image(at("a.png"), 100, 100);
    Fixtures::image(at("b.png"), 100, 100);
    Fixtures::pdf(at("big.pdf"), 1);
    // Two shares of 477,000 make 954,000, so 46,000 bytes of the limit are held back from the
    // images.
    EXPECT_EQ(budgets({at("a.png"), at("b.png")}, 1'000'000),
              (std::vector<std::optional<qint64>>{477'000, 477'000}));
    // The list runs parallel to the inputs, with an empty entry where no budget applies.
    EXPECT_EQ(budgets({at("a.png"), at("b.png")}, std::nullopt),
              (std::vector<std::optional<qint64>>{std::nullopt, std::nullopt}));
    // A PDF takes its own size off the pool; here it leaves nothing, so each image gets 20,000.
    EXPECT_EQ(budgets({at("a.png"), at("big.pdf"), at("b.png")}, 16'000 + fileSize(at("big.pdf"))),
              (std::vector<std::optional<qint64>>{20'000, std::nullopt, 20'000}));

    // An image that cannot get under its share is named, with the limit the user set.
    vips::VImage::gaussnoise(20000, 10)
        .cast(VIPS_FORMAT_UCHAR)
        .pngsave(QFile::encodeName(at("strip.png")).constData());
    const LangScope english(Lang::en);
    // An even half of the limit is 20,000 bytes for 200,000 pixels of noise, less than one bit per
    // pixel, and noise hardly compresses.
    const auto result = imagesToPdf({at("strip.png"), at("a.png")}, merged(), 40'000);
    ASSERT_TRUE(result.path);
    // The message gives the whole document's limit of 40 KB, the number the user knows, and not
    // the image's share.
    EXPECT_EQ(texts(result.messages).first(), "Can't get under 40 KB: strip.png");
    EXPECT_EQ(result.messages[0].kind, ConversionError::Kind::cannotFit);
    EXPECT_EQ(result.messages[0].path, at("strip.png"));
    EXPECT_EQ(result.messages[0].limit, 40'000);
    // Every image under a limit is a JPEG.
    auto all = pages(*result.path);
    // Only a.png is left. Without a limit it would have been stored lossless, as the embedding
    // test shows.
    ASSERT_EQ(all.size(), 1u);
    EXPECT_TRUE(all[0].images.at(0).getDict().getKey("/Filter").isNameAndEquals("/DCTDecode"));
}

TEST_F(PdfAssembly, combineNamesAndProgress) {
    QDir(dir.path()).mkpath("Trip");
    QDir(dir.path()).mkpath("out");
    for (const char* name : {"Trip/1.png", "Trip/2.png", "Trip/3.png"})
        Fixtures::image(at(name), 40, 30);
    const std::vector<SourceImage> trip{
        {at("Trip/1.png"), at("Trip")}, {at("Trip/2.png"), at("Trip")}, {at("Trip/3.png"), at("Trip")}};
    const LangScope english(Lang::en);
    std::vector<int> steps;
    // Progress reports the running count of finished sources, not a step of one each time.
    const auto first = combineIntoPdf(trip, {.progress = [&](int n) { steps.push_back(n); }});
    EXPECT_EQ(first.outputs, std::vector<QString>{at("Trip.pdf")});
    EXPECT_EQ(first.reveal, first.outputs);
    EXPECT_EQ(steps, (std::vector<int>{1, 2, 3}));

    const auto named =
        combineIntoPdf(trip, {.limit = 2'000'000, .name = QString("Album"), .destination = at("out")});
    // The limit's tag is added to a given name too. On the second run that tagged name is taken,
    // so the number comes after the bracket.
    EXPECT_EQ(named.outputs, std::vector<QString>{at("out/Album (2 MB).pdf")});
    const auto again =
        combineIntoPdf(trip, {.limit = 2'000'000, .name = QString("Album"), .destination = at("out")});
    EXPECT_EQ(again.outputs, std::vector<QString>{at("out/Album (2 MB) 2.pdf")});

    steps.clear();
    const auto failed =
        combineIntoPdf(trip, {.destination = at("gone"), .progress = [&](int n) { steps.push_back(n); }});
    EXPECT_TRUE(failed.outputs.empty());
    EXPECT_EQ(texts(failed.messages), QStringList{"Can't create the save location: Trip.pdf"});
    // When the save folder is missing, progress jumps straight to the total in one call, so a
    // caller waiting for 3 still sees the end.
    EXPECT_EQ(steps, std::vector<int>{3});

    int calls = 0;
    const auto nothing = combineIntoPdf({}, {.progress = [&](int) { ++calls; }});
    // An empty list is a silent no-op here, unlike imagesToPdf(), which answers it with a "Can't
    // save" message.
    EXPECT_TRUE(nothing.outputs.empty() && nothing.messages.empty() && nothing.reveal.empty());
    EXPECT_EQ(calls, 0);
}

TEST_F(PdfAssembly, pagesTurnedByAnyMultipleOfNinetyLookAsTheSourceDoes) {
    if (!OutsideTools::available("pdftoppm")) GTEST_SKIP() << "pdftoppm is not installed";
    // Valid turns beyond 0…270, the plain ones beside them, and one that viewers take as none.
    const int turns[] = {-90, 450, -180, 540, 360, -270, 630, 90, 270, 45};
    QStringList sources;
    for (int turn : turns) {
        sources.append(at(QString("turned %1.pdf").arg(turn)));
        blockPdf(sources.back(), turn);
    }
    const auto result = imagesToPdf(sources, merged(), std::nullopt);
    ASSERT_TRUE(result.path);
    const auto all = pages(*result.path);
    ASSERT_EQ(all.size(), std::size(turns));
    for (size_t i = 0; i < all.size(); ++i) {
        // In C++ the remainder keeps the sign, hence the second step: -90 becomes -90, then 270,
        // and 450 becomes 90. 45 stays 45, which is no quarter turn, so the page is expected
        // upright.
        const int quarter = ((turns[i] % 360) + 360) % 360;
        const bool sideways = quarter == 90 || quarter == 270;
        EXPECT_NEAR(all[i].width, sideways ? 400 : 300, 0.01) << turns[i];
        EXPECT_NEAR(all[i].height, sideways ? 300 : 400, 0.01) << turns[i];
        EXPECT_FALSE(all[i].rotated) << turns[i];
        // Drawn by poppler, the merged page shows what the source page shows.
        const QImage expected = OutsideTools::renderedPage(sources[int(i)], 1, 36);
        const QImage drawn = OutsideTools::renderedPage(*result.path, int(i) + 1, 36);
        ASSERT_FALSE(expected.isNull() || drawn.isNull()) << turns[i];
        ASSERT_EQ(drawn.size(), expected.size()) << turns[i];
        // Two percent of those 30,000 pixels are 600, room for edges that are smoothed differently
        // but far less than a misplaced block covers.
        EXPECT_LT(differing(drawn, expected), 0.02) << turns[i];
    }
}

TEST_F(PdfAssembly, photosWithAnOrientationTagShowUprightAndAreStoredAsTaken) {
    if (!OutsideTools::available("pdftoppm")) GTEST_SKIP() << "pdftoppm is not installed";
    // Red grows to the right and green downwards as stored: every turn and mirror shows.
    QStringList photos;
    // These are the eight EXIF orientation values: four turns, each with and without a mirror.
    for (int orientation = 1; orientation <= 8; ++orientation) {
        photos.append(at(QString("tag %1.jpg").arg(orientation)));
        Fixtures::image(photos.back(), 90, 60, false, orientation);
    }
    // Without a limit the photo streams from the file into its page; under one it is searched.
    for (const std::optional<qint64> limit : {std::optional<qint64>(), std::optional<qint64>(10'000'000)}) {
        const auto result = imagesToPdf(photos, merged(limit ? "limited" : "plain"), limit);
        ASSERT_TRUE(result.path) << texts(result.messages).join("; ").toStdString();
        const auto all = pages(*result.path);
        ASSERT_EQ(all.size(), 8u);
        for (int i = 0; i < 8; ++i) {
            // Tags 5 to 8 include a quarter turn, so width and height change places. The short
            // side is 842 × 60 / 90 = 561.3, rounded to 561.
            const bool sideways = i + 1 >= 5;
            EXPECT_NEAR(all[size_t(i)].width, sideways ? 561 : 842, 0.01) << i + 1;
            EXPECT_NEAR(all[size_t(i)].height, sideways ? 842 : 561, 0.01) << i + 1;
            EXPECT_FALSE(all[size_t(i)].rotated) << i + 1;
            // The pixels are kept as the camera stored them; the page turns them.
            ASSERT_EQ(all[size_t(i)].images.size(), 1u);
            QPDFObjectHandle image = all[size_t(i)].images[0];
            EXPECT_EQ(image.getDict().getKey("/Width").getIntValue(), 90) << i + 1;
            EXPECT_EQ(image.getDict().getKey("/Height").getIntValue(), 60) << i + 1;
            // Drawn, the page shows the photo as a viewer turns it by its tag.
            const QString upright = at(QString("upright %1.png").arg(i + 1));
            // libvips applies the tag to the pixels and a PNG is written, so the reference does
            // not depend on how Qt treats orientation.
            vips::VImage::new_from_file(QFile::encodeName(photos[i]).constData())
                .autorot()
                .pngsave(QFile::encodeName(upright).constData());
            const QImage drawn = OutsideTools::renderedPage(*result.path, i + 1, 36);
            ASSERT_FALSE(drawn.isNull()) << i + 1;
            // The reference is only 90 × 60 pixels, and differing() needs equal sizes. The aspect
            // ratio is ignored because the page side was rounded from 561.3 to 561.
            const QImage expected =
                QImage(upright).scaled(drawn.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            EXPECT_LT(differing(drawn, expected), 0.02) << i + 1;
        }
    }
}

TEST_F(PdfAssembly, imagesFromOtherColourSpacesBecomeRGBPages) {
    if (!OutsideTools::available("pdftoppm")) GTEST_SKIP() << "pdftoppm is not installed";
    // Both drawn onto white as RGB JPEGs: neither may keep the profile of its old colour space.
    ColourFixtures::cmykJpeg(at("cmyk.jpg"), 200, 40, 40);
    ColourFixtures::greyJpeg(at("grey.jpg"), 100);
    for (const std::optional<qint64> limit : {std::optional<qint64>(), std::optional<qint64>(2'000'000)}) {
        const auto result =
            imagesToPdf({at("cmyk.jpg"), at("grey.jpg")}, merged(limit ? "limit" : "plain"), limit);
        ASSERT_TRUE(result.path);
        const auto all = pages(*result.path);
        ASSERT_EQ(all.size(), 2u);
        for (const Page& page : all) {
            ASSERT_EQ(page.images.size(), 1u);
            const auto [components, profile] = colourSpaceOf(page.images[0]);
            // The sources have four components and one. A leftover CMYK or grey profile on
            // three-component pixels would make viewers misread them.
            EXPECT_EQ(components, 3);
            // The blank belongs to the name, since the profile header stores it in four bytes.
            EXPECT_TRUE(profile.isEmpty() || profile == "RGB ") << profile.toStdString();
        }
        const QImage red = OutsideTools::renderedPage(*result.path, 1, 20);
        const QImage grey = OutsideTools::renderedPage(*result.path, 2, 20);
        ASSERT_FALSE(red.isNull() || grey.isNull());
        // The middle of the page stays clear of edges, where smoothing mixes in other colours.
        const QRgb r = red.pixel(red.width() / 2, red.height() / 2),
                   g = grey.pixel(grey.width() / 2, grey.height() / 2);
        // The tolerance of 25 leaves room for the way through CMYK and for JPEG loss, yet still
        // tells this red from a wrongly converted colour.
        EXPECT_NEAR(qRed(r), 200, 25);
        EXPECT_NEAR(qGreen(r), 40, 25);
        EXPECT_NEAR(qBlue(r), 40, 25);
        // Each channel is checked on its own, so a tint in the grey would show as well.
        for (int channel : {qRed(g), qGreen(g), qBlue(g)})
            EXPECT_NEAR(channel, 100, 25);
    }
}

TEST_F(PdfAssembly, aGivenNameMustStayInTheSaveFolder) {
    // The folder "a" really exists in the save folder, so "a/b" would be a writable place. Its
    // refusal must come from the name, not from a missing folder.
    QDir(dir.path()).mkpath("in/out/a");
    for (const char* name : {"in/1.png", "in/2.png"})
        Fixtures::image(at(name), 40, 30);
    const std::vector<SourceImage> sources{{at("in/1.png"), std::nullopt}, {at("in/2.png"), std::nullopt}};
    const LangScope english(Lang::en);
    // The message shows what follows the last slash with ".pdf" added, so "." reads "..pdf" and an
    // empty name ".pdf". The length 3 is needed for the name with a zero character, as the
    // conversion would otherwise stop after "x".
    const std::pair<QString, QString> refused[] = {
        {"../escape", "Can't save: escape.pdf"},
        {"a/b", "Can't save: b.pdf"},
        {"", "Can't save: .pdf"},
        {".", "Can't save: ..pdf"},
        {"..", "Can't save: ...pdf"},
        {QString::fromUtf8("x\0y", 3), "Can't save: " + QString::fromUtf8("x\0y", 3) + ".pdf"},
    };
    for (const auto& [name, message] : refused) {
        std::vector<int> steps;
        const auto outcome =
            combineIntoPdf(sources, {.name = name,
                                     .destination = at("in/out"),
                                     .progress = [&](int n) { steps.push_back(n); }});
        EXPECT_TRUE(outcome.outputs.empty() && outcome.reveal.empty()) << name.toStdString();
        ASSERT_EQ(outcome.messages.size(), 1u) << name.toStdString();
        EXPECT_EQ(outcome.messages[0].text, message) << name.toStdString();
        EXPECT_EQ(outcome.messages[0].kind, ConversionError::Kind::writeFailed) << name.toStdString();
        // A refused name ends the job at once, with progress going to the total of 2 in a single
        // call.
        EXPECT_EQ(steps, std::vector<int>{2}) << name.toStdString();
    }
    QStringList written;
    // The search starts at the top of the temporary folder and goes through all levels, so a file
    // that landed outside the save folder is found too.
    for (QDirIterator it(dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();)
        written.append(it.next());
    EXPECT_EQ(written.filter(".pdf"), QStringList()) << written.join(", ").toStdString();
    // Dots and backslashes inside a name are ordinary characters.
    const auto odd = combineIntoPdf(sources, {.name = QString("..a\\b."), .destination = at("in/out")});
    // Only a name that is "." or ".." as a whole is refused. Here the name's own last dot is
    // followed by the one of ".pdf", which gives two in a row.
    EXPECT_EQ(odd.outputs, std::vector<QString>{at("in/out/..a\\b..pdf")});
}

namespace {

// The read calls this thread has made so far.
qint64 readCalls() {
    // Linux keeps these counters per thread, so reads made by worker threads are not included.
    // Reading the file adds a few calls of its own to the next difference.
    QFile io("/proc/thread-self/io");
    if (!io.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("syscr:")) return line.mid(6).trimmed().toLongLong();
    // A result of -1 means the counter could not be had, and the test stops on it before comparing
    // anything.
    return -1;
}

// A one-page PDF of a few megabytes of noise whose cross-reference table points nowhere: the
// library has to find every object by reading the whole file, line by line.
void damagedPdf(const QString& path) {
    QByteArray noise(1600 * 1000 * 3, '\0');
    // The fixed start value makes the same noise, and so the same file, on each run. The unsigned
    // arithmetic wraps by definition, and the top byte of the state is used.
    quint32 state = 12345;
    for (char& byte : noise) {
        state = state * 1103515245u + 12345u;
        byte = char(state >> 24);
    }
    // The objects themselves are well formed, so a rebuilt table gives a usable page. The three
    // blanks after Q pad the content stream, with its line end, to the declared 32 bytes.
    QByteArray out = "%PDF-1.4\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"
                     "2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n"
                     "3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 800 500] /Contents 4 0 R "
                     "/Resources << /XObject << /I 5 0 R >> >> >>\nendobj\n"
                     "4 0 obj\n<< /Length 32 >>\nstream\nq 800 0 0 500 0 0 cm /I Do Q   \nendstream\nendobj\n";
    out += "5 0 obj\n<< /Type /XObject /Subtype /Image /Width 1600 /Height 1000 /ColorSpace /DeviceRGB "
           "/BitsPerComponent 8 /Length " +
           QByteArray::number(noise.size()) + " >>\nstream\n" + noise + "\nendstream\nendobj\n";
    out += "xref\n0 6\n0000000000 65535 f \n";
    // All five objects are said to start at byte 1, inside the header line, where none does. The
    // startxref value of 3 likewise points into the header instead of at the table.
    for (int i = 0; i < 5; ++i)
        out += "0000000001 00000 n \n";
    out += "trailer\n<< /Size 6 /Root 1 0 R >>\nstartxref\n3\n%%EOF\n";
    Fixtures::bytes(path, out);
}

} // namespace

// Merging keeps many documents open without holding their files, which must not make a damaged
// one cost more reading than splitting it does.
TEST_F(PdfAssembly, aDamagedPdfIsReadNoMoreThanWhenSplit) {
    damagedPdf(at("damaged.pdf"));
    QDir(dir.path()).mkdir("pages");
    qint64 before = readCalls();
    // A counter that could not be read fails here, as two values of -1 would otherwise make a
    // difference of 0.
    ASSERT_GE(before, 0);
    // Splitting goes first and sets the yardstick, and its output goes to a folder of its own.
    ASSERT_EQ(splitPdf(at("damaged.pdf"), {.destination = at("pages")}).files.size(), 1u);
    const qint64 split = readCalls() - before;

    before = readCalls();
    const MergeResult result = imagesToPdf({at("damaged.pdf")}, merged(), std::nullopt, {});
    const qint64 merge = readCalls() - before;
    ASSERT_TRUE(result.path);
    EXPECT_EQ(pages(*result.path).size(), 1u);
    // The bound is relative because the number of reads depends on the library's buffering: 1,000
    // calls for the split would allow 2,200 for the merge. The fixed 200 covers small costs such
    // as writing the result and reading the counter.
    EXPECT_LE(merge, 2 * split + 200) << "split " << split << ", merge " << merge;
}
