/*
 * Checks cropping in two layers: the arithmetic that turns a rectangle in fractions of the image
 * into pixels and typed sides into an output size, and then real crops read back from disk. The
 * crop tests write a source into the fixture's temporary folder, call crop and compare the name,
 * pixels, metadata or error that comes out. Outputs stay in the folder for the length of a test,
 * so an expected number such as "2" depends on the crops made before it. Failure tests also list
 * the folder or the destination, to show that nothing was left there.
 */
#include "engine/ImageConverter.h"
#include "engine/Loc.h"

#include "Fixtures.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <vips/vips8>

using namespace ImageConverter;

namespace {

class ImageCrop : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // File names and warnings are compared as text and change with the language, so it is fixed
    // for each test.
    LangScope english{Lang::en};
    QString at(const QString& name) const { return dir.path() + "/" + name; }
    static QString nameOf(const QString& path) { return QFileInfo(path).fileName(); }
    // Gives the size as stored, with no orientation tag applied, so a picture that is merely
    // tagged as turned shows its unturned sides here.
    static QSize sizeOf(const QString& path) {
        const vips::VImage image = vips::VImage::new_from_file(QFile::encodeName(path).constData());
        return {image.width(), image.height()};
    }
    // Only the finished outputs and the sources: no hidden temporary file stays behind.
    QStringList files() const {
        // Hidden brings leftover temporary files into the list, and System brings in symbolic
        // links whose target is missing. Sorting by name gives comparisons a fixed order.
        return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }
};

} // namespace

TEST(CropPixels, theSmallestWholePixelRectangleInsideTheImage) {
    struct Case {
        QRectF unit;
        QSize image;
        QRect expected;
    };
    // The left and top edges go down to a whole pixel, the right and bottom edges up: 0.1005 ×
    // 1000 = 100.5 starts at 100 and 600.5 ends at 601, so 501 wide. An edge that misses a whole
    // pixel by rounding error alone must not widen: the 4:5 frame works out at 0.75 × 4000 = 3000,
    // not 3001.
    const Case cases[] = {
        {{0.25, 0, 0.5, 1}, {2000, 1000}, {500, 0, 1000, 1000}},
        // Edges between pixels widen to the pixels they touch.
        {{0.1005, 0.2, 0.5, 0.5}, {1000, 10}, {100, 2, 501, 5}},
        // Just inside the left edge: still the whole width.
        {{0.0007, 0, 0.9993, 1}, {1000, 500}, {0, 0, 1000, 500}},
        // A fitted 4:5 frame whose edges come out a hair off whole pixels.
        {{0.125, 0, 0.8 * 3000.0 / 4000.0 * 4000.0 / 3000.0 * 0.9375, 1}, {4000, 3000}, {500, 0, 3000, 3000}},
        // Beyond the image: cut to it.
        {{0.9, 0.9, 0.5, 0.5}, {100, 100}, {90, 90, 10, 10}},
        // A sliver inside the image widens to a whole pixel; one beyond its edge is nothing.
        {{0.5, 0.5, 0.0001, 0.5}, {1000, 1000}, {500, 500, 1, 500}},
        {{1.0, 0, 0.001, 1}, {100, 100}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cropPixels(c.unit, c.image), c.expected) << c.unit.x() << "," << c.unit.width();
}

TEST(CropOutputSize, typedSidesAndTheCropsProportion) {
    // With no side typed, the cut's own sides are rounded.
    EXPECT_EQ(cropOutputSize({1000.4, 500.5}, {}, {}), QSize(1000, 501));
    EXPECT_EQ(cropOutputSize({1000, 500}, 300, {}), QSize(300, 150));
    // 1 × 400 / 1000 = 0.4 would round to nothing, so a side is held at one pixel or more.
    EXPECT_EQ(cropOutputSize({1000, 400}, 1, {}), QSize(1, 1));
    EXPECT_EQ(cropOutputSize({1000, 400}, {}, 200), QSize(500, 200));
    // Two typed sides are taken as they are, even where they change the crop's proportion.
    EXPECT_EQ(cropOutputSize({1000, 400}, 1080, 1350), QSize(1080, 1350));
    // Halves away from zero: 3 × 500 / 2 = 750.5 → 751.
    EXPECT_EQ(cropOutputSize({2, 3}, 501, {}), QSize(501, 752));
    // 3 × 3 / 2 = 4.5 gives 5; rounding halves to even would give 4.
    EXPECT_EQ(cropOutputSize({3, 2}, {}, 3), QSize(5, 3));
}

TEST_F(ImageCrop, namesCarryTheTagTheLimitAndTheNextFreeNumber) {
    Fixtures::image(at("photo.jpg"), 400, 300);
    // The left half of 400 × 300, a cut of 200 × 300.
    const QRectF half(0, 0, 0.5, 1);
    EXPECT_EQ(nameOf(crop(at("photo.jpg"), half).path), "photo (cropped).jpg");
    EXPECT_EQ(nameOf(crop(at("photo.jpg"), half).path), "photo (cropped) 2.jpg");
    EXPECT_EQ(nameOf(crop(at("photo.jpg"), half, {.limit = 1'500'000}).path), "photo (cropped·1.5 MB).jpg");
    // The whole image in another format: no tag.
    EXPECT_EQ(nameOf(crop(at("photo.jpg"), {0, 0, 1, 1}, {.format = ImageFormat::png}).path), "photo.png");
    // Within a pixel of the edge is the whole image: the plain name, numbered beside its source.
    EXPECT_EQ(nameOf(crop(at("photo.jpg"), {0.0007, 0, 0.9993, 1}).path), "photo 2.jpg");

    // One typed side scales the cut in proportion, 300 × 300 / 200 = 450, and the size takes the
    // place of the word "cropped" in the name.
    const QString wide = crop(at("photo.jpg"), half, {.width = 300}).path;
    EXPECT_EQ(nameOf(wide), "photo (300×450).jpg");
    EXPECT_EQ(sizeOf(wide), QSize(300, 450));
    // Typed numbers equal to the cut: nothing redrawn, the numbers still named.
    const QString same = crop(at("photo.jpg"), half, {.width = 200, .height = 300}).path;
    EXPECT_EQ(nameOf(same), "photo (200×300).jpg");
    EXPECT_EQ(sizeOf(same), QSize(200, 300));
    {
        LangScope korean(Lang::ko);
        EXPECT_EQ(nameOf(crop(at("photo.jpg"), half, {.limit = 1'500'000}).path), "photo (자름·1.5MB).jpg");
    }
}

TEST_F(ImageCrop, cutsTheUprightPixelsAndDropsTheMetadataButTheProfile) {
    // Stored 60 × 20 with a description, XMP and a profile, turned a quarter (orientation 6):
    // upright it is 20 × 60.
    vips::VImage source = vips::VImage::black(60, 20, vips::VImage::option()->set("bands", 3)) + 120;
    // Adding 120 made the pixels float, so they go back to 8 bits; the copy then labels them sRGB
    // without converting them.
    source = source.cast(VIPS_FORMAT_UCHAR)
                 .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
    source.set("orientation", 6);
    source.set("exif-ifd0-ImageDescription", "secret place");
    const QByteArray xmp = "<x:xmpmeta xmlns:x='adobe:ns:meta/'>secret place</x:xmpmeta>";
    // With no free function libvips does not take ownership of these bytes, so xmp must stay alive
    // until the save below.
    source.set("xmp-data", nullptr, const_cast<char*>(xmp.constData()), size_t(xmp.size()));
    source.jpegsave(QFile::encodeName(at("turned.jpg")).constData(),
                    vips::VImage::option()->set("profile", "srgb"));

    // Without this, a source that had lost its metadata on saving would let the later check pass
    // for nothing.
    ASSERT_TRUE(Fixtures::read(at("turned.jpg")).contains("secret place"));
    const QString top = crop(at("turned.jpg"), {0, 0, 1, 0.5}).path;
    // Cutting the stored 60 × 20 pixels before turning them would not give this size.
    EXPECT_EQ(sizeOf(top), QSize(20, 30));
    const QByteArray bytes = Fixtures::read(top);
    EXPECT_FALSE(bytes.contains("secret place"));
    const vips::VImage written = vips::VImage::new_from_file(QFile::encodeName(top).constData());
    EXPECT_EQ(written.get_typeof("xmp-data"), 0u);
    EXPECT_EQ(written.get_typeof("iptc-data"), 0u);
    // A 6 left over here would make viewers turn the upright pixels a second time.
    EXPECT_EQ(written.get_int("orientation"), 1);
    EXPECT_NE(written.get_typeof("icc-profile-data"), 0u);
}

// A 16-bit source cropped into a format that carries 16 bits keeps them, grey or colour, with
// alpha or without; asked for JPEG it comes down to 8.
TEST_F(ImageCrop, sixteenBitSourcesKeepTheirDepthWhereTheFormatCarriesIt) {
    // Each column holds its number times 1000; the last, 63,000, still fits in 16 bits.
    const vips::VImage ramp = (vips::VImage::xyz(64, 32)[0] * 1000).cast(VIPS_FORMAT_USHORT);
    const vips::VImage grey = ramp.copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_GREY16));
    // The fourth band is a fully opaque alpha. The arithmetic and the join leave 16 bits, hence
    // the cast back.
    const vips::VImage rgba = vips::VImage::bandjoin({ramp, ramp, ramp, ramp * 0 + 65535})
                                  .cast(VIPS_FORMAT_USHORT)
                                  .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_RGB16));
    grey.write_to_file(QFile::encodeName(at("grey.png")).constData());
    rgba.write_to_file(QFile::encodeName(at("colour.tif")).constData());
    rgba.extract_band(0, vips::VImage::option()->set("n", 3))
        .write_to_file(QFile::encodeName(at("colour.png")).constData());
    struct Case {
        const char* source;
        std::optional<ImageFormat> format;
        VipsBandFormat depth;
        int bands;
    };
    const Case cases[] = {
        {"grey.png", std::nullopt, VIPS_FORMAT_USHORT, 1},
        {"colour.tif", std::nullopt, VIPS_FORMAT_USHORT, 4},
        {"colour.png", std::nullopt, VIPS_FORMAT_USHORT, 3},
        {"colour.png", ImageFormat::tiff, VIPS_FORMAT_USHORT, 3},
        {"colour.tif", ImageFormat::jpeg, VIPS_FORMAT_UCHAR, 3},
    };
    for (const Case& c : cases) {
        const QString written = crop(at(c.source), {0.25, 0, 0.5, 1}, {.format = c.format}).path;
        const vips::VImage image = vips::VImage::new_from_file(QFile::encodeName(written).constData());
        EXPECT_EQ(image.format(), c.depth) << c.source << " → " << nameOf(written).toStdString();
        EXPECT_EQ(image.bands(), c.bands) << c.source;
        EXPECT_EQ(QSize(image.width(), image.height()), QSize(32, 32)) << c.source;
        // The values come through, not only the depth: 1000 per column from column 16.
        const bool deep = c.depth == VIPS_FORMAT_USHORT;
        // Column 1 of the crop is column 17 of the source, so 17,000. In 8 bits that is 17,000 /
        // 257, about 66, with some room for JPEG's loss.
        EXPECT_NEAR(image.getpoint(1, 0)[0], deep ? 17000 : 17000 / 257.0, deep ? 0 : 3) << c.source;
    }
}

TEST_F(ImageCrop, formatsWithoutAlphaGetTheCropOnWhite) {
    QImage clear(40, 40, QImage::Format_ARGB32);
    // These pixels are black beneath their zero alpha, so merely dropping the alpha would give
    // black instead of white.
    clear.fill(Qt::transparent);
    ASSERT_TRUE(clear.save(at("clear.png")));
    const QString flat =
        crop(at("clear.png"), {0, 0, 0.5, 0.5}, {.width = 30, .format = ImageFormat::jpeg}).path;
    EXPECT_EQ(nameOf(flat), "clear (30×30).jpg");
    const QImage back(flat);
    EXPECT_GT(qGray(back.pixel(15, 15)), 245);
}

TEST_F(ImageCrop, nothingIsWrittenOverALinkAFileOrAnOutputTooLarge) {
    Fixtures::image(at("photo.png"), 100, 100);
    // The link points at a file that does not exist. A check that follows links would call the
    // name free, and writing through it would create elsewhere.png.
    ASSERT_TRUE(QFile::link(at("elsewhere.png"), at("photo (cropped).png")));
    EXPECT_EQ(nameOf(crop(at("photo.png"), {0, 0, 0.5, 0.5}).path), "photo (cropped) 2.png");
    EXPECT_FALSE(QFileInfo::exists(at("elsewhere.png")));

    const QStringList before = files();
    try {
        crop(at("photo.png"), {0, 0, 1, 1}, {.width = 20000, .height = 20000});
        ADD_FAILURE() << "an output over the pixel limit was drawn";
    } catch (const ConversionError& error) {
        EXPECT_EQ(error.kind(), ConversionError::Kind::tooLarge);
    }
    EXPECT_EQ(files(), before);
}

TEST_F(ImageCrop, unreadableSourcesAndUnwritableFoldersFailWithoutAFile) {
    Fixtures::pdf(at("doc.pdf"), 1);
    Fixtures::bytes(at("broken.jpg"), "not an image");
    for (const QString& name : {QString("doc.pdf"), QString("broken.jpg"), QString("gone.png")}) {
        try {
            crop(at(name), {0, 0, 0.5, 0.5});
            ADD_FAILURE() << name.toStdString();
        } catch (const ConversionError& error) {
            EXPECT_EQ(error.kind(), ConversionError::Kind::unreadable) << name.toStdString();
        }
    }
    Fixtures::image(at("photo.png"), 50, 50);
    // The rectangle starts on the right edge and covers no pixel, which is an error and not an
    // empty picture.
    EXPECT_THROW(crop(at("photo.png"), {1.0, 0.5, 0.001, 0.5}), ConversionError);

    QDir(dir.path()).mkdir("locked");
    ReadOnlyFolder readOnly(at("locked"));
    // An account such as root can write despite the permissions, and the checks below would then
    // say nothing about the engine.
    if (!readOnly.holds()) GTEST_SKIP() << "cannot take write access away here";
    try {
        crop(at("photo.png"), {0, 0, 0.5, 0.5}, {.destination = at("locked")});
        ADD_FAILURE() << "wrote into a read-only folder";
    } catch (const ConversionError& error) {
        EXPECT_TRUE(error.kind() == ConversionError::Kind::cannotCreateDestination ||
                    error.kind() == ConversionError::Kind::writeFailed);
    }
    EXPECT_TRUE(
        QDir(at("locked")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden).isEmpty());
}

TEST_F(ImageCrop, aLimitOutOfReachKeepsTheFileAndWarnsByKind) {
    Fixtures::image(at("big.png"), 300, 300);
    // No PNG fits in 10 bytes, as its signature and header chunk take 33. Where convert throws
    // cannotFit, crop keeps the file and returns a warning. The height of 0.9 makes this a real
    // cut, so the name carries the tag.
    const Cropped result = crop(at("big.png"), {0, 0, 1, 0.9}, {.limit = 10});
    ASSERT_TRUE(result.warning);
    EXPECT_TRUE(result.warning->isWarning());
    EXPECT_EQ(result.warning->kind, ConversionError::Kind::cannotFit);
    EXPECT_EQ(nameOf(result.path), "big (cropped·0 KB).png");
    EXPECT_TRUE(QFileInfo(result.path).size() > 10);
    // The smallest size reached depends on the encoder, so the text is compared on both sides of
    // it.
    EXPECT_TRUE(result.warning->text.startsWith("Can't get under 0 KB (smallest "))
        << result.warning->text.toStdString();
    EXPECT_TRUE(result.warning->text.endsWith(": big (cropped·0 KB).png"));
    EXPECT_EQ(files(), QStringList({"big (cropped·0 KB).png", "big.png"}));
}
