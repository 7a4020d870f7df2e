#include "engine/ImageConverter.h"
#include "platform/PdfRenderer.h"

#include "Fixtures.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <vips/vips8>

using namespace ImageConverter;

namespace {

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
        documents.push_back(std::make_unique<QPDF>());
        QPDF& pdf = *documents.back();
        pdf.processFile(QFile::encodeName(path).constData());
        std::vector<Page> all;
        for (auto& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
            const auto box = page.getMediaBox().getArrayAsRectangle();
            Page p{box.urx - box.llx, box.ury - box.lly, page.getObjectHandle().hasKey("/Rotate"), {}};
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
    std::vector<std::unique_ptr<QPDF>> documents;
};

std::string bytesOf(const QByteArray& data) {
    return data.toStdString();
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
    const std::pair<double, double> expected[] = {{595, 842}, {842, 632}, {421, 842}, {842, 1}, {842, 595}};
    for (size_t i = 0; i < all.size(); ++i) {
        EXPECT_NEAR(all[i].width, expected[i].first, 0.01) << i;
        EXPECT_NEAR(all[i].height, expected[i].second, 0.01) << i;
        EXPECT_FALSE(all[i].rotated) << i;
    }
    // PDF pages stay vector content: their text can still be read.
    const QStringList text = texts(*result.path);
    EXPECT_EQ(text[0], "Page 1");
    EXPECT_EQ(text[4], "Page 1");
}

TEST_F(PdfAssembly, imagesAreEmbeddedAsTheEngineEncodedThem) {
    for (const char* name : {"photo.jpg", "photo.heic", "photo.webp"})
        Fixtures::image(at(name), 300, 200);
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
        const auto own = encode(*flatten(orientedImage(source)), ImageFormat::jpeg, 0.92);
        ASSERT_TRUE(own);
        EXPECT_EQ(image.getRawStreamData()->getSize(), size_t(own->size())) << i;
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
    ASSERT_EQ(samples->getSize(), size_t(64 * 48 * 3));
    const vips::VImage original = vips::VImage::new_from_file(QFile::encodeName(at("clear.png")).constData());
    const unsigned char* pixel = samples->getBuffer() + (10 * 64 + 40) * 3;
    const auto expected = original.getpoint(40, 10);
    EXPECT_EQ(pixel[0], expected[0]);
    EXPECT_EQ(pixel[1], expected[1]);
    EXPECT_EQ(pixel[2], expected[2]);
    const auto mask = png.getDict().getKey("/SMask").getStreamData(qpdf_dl_all);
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
    EXPECT_EQ(pages(*result.path).size(), 3u);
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
    EXPECT_EQ(texts(empty.messages), QStringList{"Can't save: empty.pdf"});
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Hidden | QDir::Files).filter(".kelvara").size(), 0);
}

TEST_F(PdfAssembly, budgetsUnderALimit) {
    Fixtures::image(at("a.png"), 100, 100);
    Fixtures::image(at("b.png"), 100, 100);
    Fixtures::pdf(at("big.pdf"), 1);
    EXPECT_EQ(budgets({at("a.png"), at("b.png")}, 1'000'000),
              (std::vector<std::optional<qint64>>{477'000, 477'000}));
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
    const auto result = imagesToPdf({at("strip.png"), at("a.png")}, merged(), 40'000);
    ASSERT_TRUE(result.path);
    EXPECT_EQ(texts(result.messages).first(), "Can't get under 40 KB: strip.png");
    EXPECT_EQ(result.messages[0].kind, ConversionError::Kind::cannotFit);
    EXPECT_EQ(result.messages[0].path, at("strip.png"));
    EXPECT_EQ(result.messages[0].limit, 40'000);
    // Every image under a limit is a JPEG.
    auto all = pages(*result.path);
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
    const auto first = combineIntoPdf(trip, {.progress = [&](int n) { steps.push_back(n); }});
    EXPECT_EQ(first.outputs, std::vector<QString>{at("Trip.pdf")});
    EXPECT_EQ(first.reveal, first.outputs);
    EXPECT_EQ(steps, (std::vector<int>{1, 2, 3}));

    const auto named =
        combineIntoPdf(trip, {.limit = 2'000'000, .name = QString("Album"), .destination = at("out")});
    EXPECT_EQ(named.outputs, std::vector<QString>{at("out/Album (2 MB).pdf")});
    const auto again =
        combineIntoPdf(trip, {.limit = 2'000'000, .name = QString("Album"), .destination = at("out")});
    EXPECT_EQ(again.outputs, std::vector<QString>{at("out/Album (2 MB) 2.pdf")});

    steps.clear();
    const auto failed =
        combineIntoPdf(trip, {.destination = at("gone"), .progress = [&](int n) { steps.push_back(n); }});
    EXPECT_TRUE(failed.outputs.empty());
    EXPECT_EQ(texts(failed.messages), QStringList{"Can't create the save location: Trip.pdf"});
    EXPECT_EQ(steps, std::vector<int>{3});

    int calls = 0;
    const auto nothing = combineIntoPdf({}, {.progress = [&](int) { ++calls; }});
    EXPECT_TRUE(nothing.outputs.empty() && nothing.messages.empty() && nothing.reveal.empty());
    EXPECT_EQ(calls, 0);
}
