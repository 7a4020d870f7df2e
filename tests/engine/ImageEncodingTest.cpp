#include "engine/ImageConverter.h"

#include "ColourFixtures.h"
#include "Fixtures.h"
#include "OutsideTools.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtEndian>

#include <vips/vips8>

using namespace ImageConverter;
using vips::VImage;

namespace {

class ImageEncoding : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString at(const QString& name) const { return dir.path() + "/" + name; }
    // Through the engine's own reader: it also reads BMP.
    static VImage load(const QString& path) {
        return ImageSource::open(path).value().image(VIPS_ACCESS_RANDOM);
    }
    static VImage upright(const QString& path) { return load(path).autorot(); }
    QStringList files() const {
        return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }
    // Noise does not compress: sizes react to quality and scale as real photos do.
    static VImage noise(int width, int height) {
        return VImage::bandjoin({VImage::gaussnoise(width, height, VImage::option()->set("sigma", 40.0)),
                                 VImage::gaussnoise(width, height), VImage::gaussnoise(width, height)})
            .cast(VIPS_FORMAT_UCHAR)
            .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
    }
    // Opaque red on the left half, fully transparent on the right.
    static VImage halfTransparent(int width, int height, VipsBandFormat depth = VIPS_FORMAT_UCHAR) {
        const double full = depth == VIPS_FORMAT_USHORT ? 65535 : 255;
        VImage x = VImage::xyz(width, height)[0];
        VImage alpha = (x < width / 2) / 255.0 * full;
        VImage red = VImage::black(width, height) + full;
        VImage rgba =
            VImage::bandjoin({red, VImage::black(width, height), VImage::black(width, height), alpha})
                .cast(depth);
        return rgba.copy(VImage::option()->set("interpretation", depth == VIPS_FORMAT_USHORT
                                                                     ? VIPS_INTERPRETATION_RGB16
                                                                     : VIPS_INTERPRETATION_sRGB));
    }
};

template <class F> ConversionError failure(F&& call) {
    try {
        call();
    } catch (const ConversionError& error) {
        return error;
    }
    ADD_FAILURE() << "no ConversionError";
    return ConversionError::unreadable({});
}

// A stand-in encoder whose output is 1,000 bytes per unit of quality; records what it was asked.
struct Recorder {
    std::vector<std::optional<double>> asked;
    std::optional<QByteArray> operator()(std::optional<double> q) {
        asked.push_back(q);
        return QByteArray(int(std::round(q.value_or(1.0) * 1000)), 'x');
    }
};

} // namespace

TEST_F(ImageEncoding, sizeSearchQualitySteps) {
    const auto noImage = []() -> VImage { throw std::logic_error("must not decode"); };
    {
        Recorder full;
        EXPECT_EQ(fit(1000, ImageFormat::jpeg, "out.jpg", std::ref(full), noImage).size(), 920);
        EXPECT_EQ(full.asked, (std::vector<std::optional<double>>{0.92}));
    }
    {
        // Fits at 0.5, not at 0.92: five bisection steps, the best fitting one wins.
        Recorder full;
        EXPECT_EQ(fit(800, ImageFormat::jpeg, "out.jpg", std::ref(full), noImage).size(), 789);
        const std::vector<double> expected{0.92, 0.5, 0.71, 0.815, 0.7625, 0.78875, 0.801875};
        ASSERT_EQ(full.asked.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_NEAR(*full.asked[i], expected[i], 1e-9) << i;
    }
    for (const auto& [format, step] :
         {std::pair{ImageFormat::heic, 0.675}, std::pair{ImageFormat::webp, 0.70}}) {
        Recorder full;
        fit(600, format, "out", std::ref(full), noImage);
        EXPECT_NEAR(*full.asked.at(2), step, 1e-9) << ImageFormat(format).label().toStdString();
    }
    {
        const auto none = [](std::optional<double>) -> std::optional<QByteArray> { return std::nullopt; };
        EXPECT_EQ(failure([&] { fit(100, ImageFormat::jpeg, "/x/out.jpg", none, noImage); }).kind(),
                  ConversionError::Kind::writeFailed);
    }
}

TEST_F(ImageEncoding, sizeSearchScalesWhenQualityIsNotEnough) {
    const VImage photo = noise(400, 300).copy_memory();
    {
        // A lossy format that misses at 0.5 is scaled at 0.8.
        std::vector<std::optional<double>> asked;
        const auto full = [&](std::optional<double> q) {
            asked.push_back(q);
            return encode(photo, ImageFormat::jpeg, q);
        };
        const QByteArray data = fit(15'000, ImageFormat::jpeg, "out.jpg", full, [&] { return photo; });
        EXPECT_LE(data.size(), 15'000);
        EXPECT_EQ(asked, (std::vector<std::optional<double>>{0.92, 0.5, 0.8}));
        const VImage result = VImage::new_from_buffer(data.constData(), size_t(data.size()), "");
        EXPECT_LT(result.width(), 400);
        EXPECT_NEAR(double(result.width()) / result.height(), 4.0 / 3.0, 0.02);
    }
    {
        // A lossless format is never tried at another quality: straight to the scaled attempts.
        std::vector<std::optional<double>> asked;
        std::optional<QByteArray> first;
        const auto full = [&](std::optional<double> q) {
            asked.push_back(q);
            first = encode(photo, ImageFormat::png, q);
            return first;
        };
        const qint64 limit = 150'000;
        const QByteArray data = fit(limit, ImageFormat::png, "out.png", full, [&] { return photo; });
        EXPECT_EQ(asked, (std::vector<std::optional<double>>{std::nullopt}));
        EXPECT_LE(data.size(), limit);
        const VImage result = VImage::new_from_buffer(data.constData(), size_t(data.size()), "");
        const double factor = std::clamp(std::sqrt(double(limit) / double(first->size())) * 0.97, 0.3, 0.95);
        // The first attempt's size, or a later, smaller one.
        EXPECT_LE(result.width(), int(400 * factor));
    }
}

TEST_F(ImageEncoding, sizeSearchStopsAtSixteenPixels) {
    Fixtures::image(at("photo.png"), 300, 200);
    const ConversionError error =
        failure([&] { convert(at("photo.png"), ImageFormat::png, {.limit = 100}); });
    EXPECT_EQ(error.kind(), ConversionError::Kind::cannotFit);
    EXPECT_EQ(error.limit(), 100);
    EXPECT_EQ(QFileInfo(error.path()).fileName(), "photo 2.png");
    EXPECT_EQ(files(), QStringList{"photo.png"});
}

TEST_F(ImageEncoding, narrowing) {
    const auto small = narrowed(noise(1000, 667), 800, true);
    ASSERT_TRUE(small);
    EXPECT_EQ(small->width(), 800);
    EXPECT_EQ(small->height(), 534);
    EXPECT_FALSE(narrowed(noise(100, 50), 100, true));
    EXPECT_FALSE(narrowed(noise(100, 50), std::nullopt, true));

    // Stored 1000 × 750 but shown 750 wide: a width of 800 leaves it as it is.
    Fixtures::image(at("turned.jpg"), 1000, 750, false, 6);
    Fixtures::image(at("wide.jpg"), 1000, 667);
    const QString turned = convert(at("turned.jpg"), ImageFormat::jpeg,
                                   {.destination = at("."), .width = 800, .base = QString("t")});
    EXPECT_EQ(upright(turned).width(), 750);
    EXPECT_EQ(upright(turned).height(), 1000);
    const QString wide = convert(at("wide.jpg"), ImageFormat::png, {.width = 800});
    EXPECT_EQ(load(wide).width(), 800);
    EXPECT_EQ(load(wide).height(), 534);
}

TEST_F(ImageEncoding, transparencyOnFormatsWithoutAlphaComesOutWhite) {
    for (VipsBandFormat depth : {VIPS_FORMAT_UCHAR, VIPS_FORMAT_USHORT}) {
        const QString name = depth == VIPS_FORMAT_UCHAR ? "clear8.png" : "clear16.png";
        halfTransparent(64, 32, depth).write_to_file(QFile::encodeName(at(name)).constData());
        for (ImageFormat format : {ImageFormat::jpeg, ImageFormat::bmp}) {
            const QString out = convert(at(name), format);
            const VImage result = load(out);
            EXPECT_FALSE(result.has_alpha());
            const std::vector<double> right = result.getpoint(56, 16);
            const std::vector<double> left = result.getpoint(8, 16);
            EXPECT_GT(right[0], 240) << out.toStdString();
            EXPECT_GT(right[1], 240) << out.toStdString();
            EXPECT_GT(left[0], 200) << out.toStdString();
            EXPECT_LT(left[1], 40) << out.toStdString();
        }
    }
    // A format with alpha keeps it.
    const QString webp = convert(at("clear8.png"), ImageFormat::webp);
    EXPECT_TRUE(load(webp).has_alpha());
    EXPECT_LT(load(webp).getpoint(56, 16)[3], 10);
}

TEST_F(ImageEncoding, everyFormatComesOutUpright) {
    // Stored 40 × 30 with orientation 6: shown 30 wide and 40 high.
    Fixtures::image(at("phone.jpg"), 40, 30, false, 6);
    for (ImageFormat format : {ImageFormat::jpeg, ImageFormat::png, ImageFormat::heic, ImageFormat::webp,
                               ImageFormat::tiff, ImageFormat::gif, ImageFormat::bmp}) {
        const QString out =
            convert(at("phone.jpg"), format, {.destination = at("."), .base = QString("out")});
        EXPECT_EQ(ImageFormat::fromFile(out), format);
        const VImage shown = upright(out);
        EXPECT_EQ(shown.width(), 30) << format.label().toStdString();
        EXPECT_EQ(shown.height(), 40) << format.label().toStdString();
        // And again through a limit, which writes from memory.
        const QString limited = convert(at("phone.jpg"), format,
                                        {.destination = at("."), .limit = 500'000, .base = QString("lim")});
        EXPECT_EQ(upright(limited).width(), 30) << format.label().toStdString();
    }
}

TEST_F(ImageEncoding, pngAndWebpTurnThePixelsJpegAndTiffKeepTheTag) {
    if (!OutsideTools::available("identify")) GTEST_SKIP() << "ImageMagick is not installed";
    // Stored 40 × 30 with orientation 6 (a portrait phone photo): shown 30 wide and 40 high.
    Fixtures::image(at("phone.jpg"), 40, 30, false, 6);
    const VImage shown = upright(at("phone.jpg"));
    struct Case {
        ImageFormat format;
        bool turned;
    };
    for (const Case c : {Case{ImageFormat::png, true}, Case{ImageFormat::webp, true},
                         Case{ImageFormat::jpeg, false}, Case{ImageFormat::tiff, false}}) {
        const std::string label = c.format.label().toStdString();
        for (const std::optional<qint64> limit : {std::optional<qint64>(), std::optional<qint64>(500'000)}) {
            const QString out = convert(at("phone.jpg"), c.format,
                                        {.limit = limit, .base = QString("out") + (limit ? "-limit" : "")});
            // What a reader that ignores the tag shows, and whether a tag is there at all.
            QImageReader reader(out);
            reader.setAutoTransform(false);
            const QImage stored = reader.read();
            ASSERT_FALSE(stored.isNull()) << label;
            const QString outside = OutsideTools::identified(out);
            if (c.turned) {
                EXPECT_EQ(stored.size(), QSize(30, 40)) << label;
                EXPECT_EQ(QImageReader(out).transformation(), QImageIOHandler::TransformationNone) << label;
                EXPECT_TRUE(outside == "30 40 Undefined" || outside == "30 40 TopLeft")
                    << label << ": " << outside.toStdString();
                // Turned the right way: the same pixels a viewer shows for the source.
                const VImage pixels = load(out);
                EXPECT_LT((pixels - shown).abs().avg(), 4) << label;
            } else {
                EXPECT_EQ(stored.size(), QSize(40, 30)) << label;
                EXPECT_EQ(outside, "40 30 RightTop") << label;
            }
        }
    }
}

TEST_F(ImageEncoding, conversionsToSRGBLeaveTheOldProfileBehind) {
    if (!OutsideTools::available("convert")) GTEST_SKIP() << "ImageMagick is not installed";
    // libvips converts a CMYK source without a profile through a CMYK profile of its own.
    ColourFixtures::cmykJpeg(at("cmyk.jpg"), 200, 40, 40);
    ColourFixtures::greyJpeg(at("grey.jpg"), 100);
    ASSERT_TRUE(OutsideTools::profile(at("cmyk.jpg")).isEmpty());
    ASSERT_EQ(OutsideTools::profileSpace(OutsideTools::profile(at("grey.jpg"))), "GRAY");

    struct Way {
        const char* name;
        std::optional<qint64> limit;
        std::optional<int> width;
    };
    const Way ways[] = {{"as is", std::nullopt, std::nullopt},
                        {"limit", 500'000, std::nullopt},
                        {"narrowed", std::nullopt, 32}};
    int n = 0;
    for (ImageFormat format : {ImageFormat::jpeg, ImageFormat::png, ImageFormat::heic, ImageFormat::webp,
                               ImageFormat::tiff, ImageFormat::gif, ImageFormat::bmp}) {
        for (const Way& way : ways) {
            const std::string what = format.label().toStdString() + " " + way.name;
            const QString out =
                convert(at("cmyk.jpg"), format,
                        {.limit = way.limit, .width = way.width, .base = QString("cmyk %1").arg(++n)});
            const QByteArray space = OutsideTools::profileSpace(OutsideTools::profile(out));
            EXPECT_TRUE(space.isEmpty() || space == "RGB ") << what << ": " << space.toStdString();
            // Without a megabyte of CMYK profile, a 64 × 48 picture is small in every format.
            EXPECT_LT(QFileInfo(out).size(), 50'000) << what;
            const std::vector<double> centre =
                load(out).getpoint(load(out).width() / 2, load(out).height() / 2);
            EXPECT_NEAR(centre[0], 200, 25) << what;
            EXPECT_NEAR(centre[1], 40, 25) << what;
            EXPECT_NEAR(centre[2], 40, 25) << what;
        }
        // A grey source drawn smaller becomes RGB: its grey profile no longer fits.
        const QString narrowed =
            convert(at("grey.jpg"), format, {.width = 32, .base = QString("grey %1").arg(++n)});
        const QByteArray space = OutsideTools::profileSpace(OutsideTools::profile(narrowed));
        EXPECT_TRUE(space.isEmpty() || space == "RGB ")
            << format.label().toStdString() << ": " << space.toStdString();
    }
}

TEST_F(ImageEncoding, unscaledOutputsKeepMetadataDrawnOnesDoNot) {
    VImage photo =
        noise(200, 150).icc_transform("srgb", VImage::option()->set("input_profile", "srgb")).copy();
    photo.set("exif-ifd0-Artist", "Kelvara test");
    photo.set(VIPS_META_ORIENTATION, 1);
    photo.write_to_file(QFile::encodeName(at("tagged.jpg")).constData());
    const VImage kept = load(convert(at("tagged.jpg"), ImageFormat::webp));
    EXPECT_TRUE(kept.get_typeof(VIPS_META_ICC_NAME));
    EXPECT_TRUE(kept.get_typeof("exif-ifd0-Artist"));
    // The encoder still writes a bare EXIF block (resolution only); what matters is that none
    // of the photo's own properties travel.
    const VImage drawn = load(convert(at("tagged.jpg"), ImageFormat::webp, {.width = 100}));
    EXPECT_TRUE(drawn.get_typeof(VIPS_META_ICC_NAME));
    EXPECT_FALSE(drawn.get_typeof("exif-ifd0-Artist"));
}

// A worker count asked of libvips shapes how the pixels are worked, never the bytes written.
TEST_F(ImageEncoding, aWorkerHintIsNeverWritten) {
    const VImage photo = noise(120, 90);
    VImage hinted = photo.copy();
    hinted.set(VIPS_META_CONCURRENCY, 1);
    for (ImageFormat format : ImageFormat::available()) {
        if (format == ImageFormat::pdf) continue;
        const auto plain = encode(photo, format, format.lossyQuality());
        const auto withHint = encode(hinted, format, format.lossyQuality());
        ASSERT_TRUE(plain && withHint) << format.label().toStdString();
        EXPECT_EQ(*withHint, *plain) << format.label().toStdString();
    }
}

TEST_F(ImageEncoding, namesAndCollisions) {
    Fixtures::image(at("photo.jpg"), 20, 20);
    Fixtures::image(at("photo.png"), 20, 20);
    Fixtures::image(at("photo 2.png"), 20, 20);
    EXPECT_EQ(QFileInfo(convert(at("photo.jpg"), ImageFormat::png)).fileName(), "photo 3.png");
    EXPECT_EQ(QFileInfo(convert(at("photo.jpg"), ImageFormat::png, {.base = QString("scan")})).fileName(),
              "scan.png");
    // Nothing existing changed, and no temporary file stayed.
    EXPECT_EQ(files(), (QStringList{"photo 2.png", "photo 3.png", "photo.jpg", "photo.png", "scan.png"}));
}

TEST_F(ImageEncoding, oddSources) {
    Fixtures::image(at("rgb.jpg"), 64, 48);
    load(at("rgb.jpg"))
        .colourspace(VIPS_INTERPRETATION_CMYK)
        .write_to_file(QFile::encodeName(at("cmyk.jpg")).constData());
    load(at("rgb.jpg"))
        .colourspace(VIPS_INTERPRETATION_B_W)
        .write_to_file(QFile::encodeName(at("grey.png")).constData());
    // Two frames, the second black: only the first is converted.
    const VImage first =
        VImage::bandjoin({noise(32, 32), VImage::black(32, 32) + 255}).cast(VIPS_FORMAT_UCHAR);
    VImage frames = VImage::arrayjoin({first, VImage::black(32, 32, VImage::option()->set("bands", 4))},
                                      VImage::option()->set("across", 1));
    frames = frames.copy();
    frames.set("page-height", 32);
    frames.write_to_file(QFile::encodeName(at("anim.gif")).constData());
    frames.write_to_file(QFile::encodeName(at("pages.tif")).constData());
    Fixtures::image(at("dot.png"), 1, 1);
    Fixtures::image(at("strip.png"), 20000, 10);

    for (const char* name : {"cmyk.jpg", "grey.png", "anim.gif", "pages.tif", "dot.png", "strip.png"}) {
        for (ImageFormat format : {ImageFormat::jpeg, ImageFormat::png, ImageFormat::gif, ImageFormat::bmp}) {
            const QString out = convert(at(name), format);
            const VImage result = load(out);
            const VImage source = load(at(name));
            EXPECT_EQ(result.width(), source.width()) << name;
            EXPECT_EQ(result.height(), source.height()) << name;
        }
    }
    EXPECT_GT(load(at("anim.jpg")).avg(), 40);
    EXPECT_GT(load(at("pages.png")).avg(), 40);
    // A CMYK source comes out in RGB.
    EXPECT_EQ(load(at("cmyk.png")).bands(), 3);
    // WebP cannot hold more than 16,383 pixels a side: the engine says it could not save.
    EXPECT_EQ(failure([&] { convert(at("strip.png"), ImageFormat::webp); }).kind(),
              ConversionError::Kind::writeFailed);
}

TEST_F(ImageEncoding, aFailedWriteLeavesNothingBehind) {
    Fixtures::image(at("photo.png"), 20, 20);
    const ConversionError error =
        failure([&] { convert(at("photo.png"), ImageFormat::jpeg, {.destination = at("gone")}); });
    EXPECT_EQ(error.kind(), ConversionError::Kind::cannotCreateDestination);
    EXPECT_EQ(failure([&] {
                  convert(at("photo.png"), ImageFormat::jpeg, {.destination = at("gone"), .limit = 100'000});
              }).kind(),
              ConversionError::Kind::writeFailed);
    Fixtures::bytes(at("text.png"), "not a picture");
    EXPECT_EQ(failure([&] { convert(at("text.png"), ImageFormat::jpeg); }).kind(),
              ConversionError::Kind::unreadable);
    EXPECT_EQ(files(), (QStringList{"photo.png", "text.png"}));
}

// A source its decoder reports damaged is that file's failure, whichever way the pixels are
// read, and never the output's "Can't save".
TEST_F(ImageEncoding, damagedSourcesAreUnreadable) {
    VImage::bandjoin({noise(256, 256), VImage::black(256, 256) + 255})
        .cast(VIPS_FORMAT_UCHAR)
        .write_to_file(QFile::encodeName(at("whole.png")).constData());
    noise(256, 256).write_to_file(QFile::encodeName(at("whole.jpg")).constData());
    const QByteArray jpeg = Fixtures::read(at("whole.jpg"));
    Fixtures::bytes(at("cut.jpg"), jpeg.left(jpeg.size() / 2));
    QByteArray png = Fixtures::read(at("whole.png"));
    const qsizetype data = png.indexOf("IDAT") + 4;
    for (qsizetype i = data + 40; i < data + 200; ++i)
        png[i] = char(png[i] ^ 0x5a);
    Fixtures::bytes(at("corrupt.png"), png);
    // 17,000 × 17,000 declared in a file of a few dozen bytes.
    Fixtures::pngHeaderOnly(at("empty.png"), 17000, 17000);
    QFile::remove(at("whole.png"));
    QFile::remove(at("whole.jpg"));

    for (const char* name : {"cut.jpg", "corrupt.png", "empty.png"}) {
        for (const ConvertOptions& options :
             {ConvertOptions{}, ConvertOptions{.limit = 20'000}, ConvertOptions{.width = 100}}) {
            for (ImageFormat format : {ImageFormat::png, ImageFormat::webp, ImageFormat::bmp}) {
                if (ImageFormat::fromFile(at(name)) == format) continue;
                const ConversionError error = failure([&] { convert(at(name), format, options); });
                EXPECT_EQ(error.kind(), ConversionError::Kind::unreadable)
                    << name << " → " << format.label().toStdString() << " limit " << options.limit.value_or(0)
                    << " width " << options.width.value_or(0);
            }
        }
    }
    EXPECT_EQ(files(), (QStringList{"corrupt.png", "cut.jpg", "empty.png"}));
}

// libvips hands a decoder's failure to one worker and a black strip to the others waiting for
// it: whatever the number of workers and the target, a PNG damaged in its last rows is the
// source's failure on every run, and nothing is written.
TEST_F(ImageEncoding, aSourceDamagedInItsLastRowsIsUnreadableOnEveryRun) {
    Fixtures::damagedPng(at("corrupt.png"), 1200, 900);
    const int workers = vips_concurrency_get();
    for (int threads : {1, 3, 8}) {
        vips_concurrency_set(threads);
        for (int run = 0; run < 3; ++run) {
            for (ImageFormat format : {ImageFormat::jpeg, ImageFormat::webp, ImageFormat::bmp, ImageFormat::tiff}) {
                const ConversionError error = failure([&] { convert(at("corrupt.png"), format); });
                EXPECT_EQ(error.kind(), ConversionError::Kind::unreadable)
                    << format.label().toStdString() << ", " << threads << " workers, run " << run;
                EXPECT_EQ(error.path(), at("corrupt.png"));
            }
        }
    }
    vips_concurrency_set(workers);
    EXPECT_EQ(files(), QStringList{"corrupt.png"});
}

// Flipped bytes that a decoder notices in the compressed data (libjpeg only warns of them) make
// the source unreadable, never a picture with damaged blocks written without a word.
TEST_F(ImageEncoding, flippedCompressedBytesAreUnreadable) {
    for (const char* name : {"flipped.jpg", "flipped.webp"}) {
        Fixtures::image(at(name), 600, 400);
        Fixtures::flipBytes(at(name), 0.6, 16);
        for (ImageFormat format : {ImageFormat::png, ImageFormat::jpeg}) {
            if (ImageFormat::fromFile(at(name)) == format) continue;
            EXPECT_EQ(failure([&] { convert(at(name), format); }).kind(), ConversionError::Kind::unreadable)
                << name << " → " << format.label().toStdString();
        }
    }
    EXPECT_EQ(files(), (QStringList{"flipped.jpg", "flipped.webp"}));
}

// A WebP file's EXIF chunk holds the TIFF header itself, without JPEG's "Exif\0\0" prefix, in
// files streamed to disk and in those fitted in memory; the chunk sizes stay right, so the
// file still reads back with its orientation.
TEST_F(ImageEncoding, webpOutputsCarryTheirExifFromTheTiffHeader) {
    Fixtures::image(at("photo.jpg"), 300, 200, false, 3);
    for (const ConvertOptions& options : {ConvertOptions{}, ConvertOptions{.limit = 1'000'000, .suffix = " fit"}}) {
        const QByteArray webp = Fixtures::read(convert(at("photo.jpg"), ImageFormat::webp, options));
        ASSERT_TRUE(webp.startsWith("RIFF"));
        EXPECT_EQ(qFromLittleEndian<quint32>(webp.constData() + 4), quint32(webp.size() - 8));
        QByteArray exif;
        for (qsizetype at = 12; at + 8 <= webp.size();) {
            const quint32 size = qFromLittleEndian<quint32>(webp.constData() + at + 4);
            if (webp.mid(at, 4) == "EXIF") exif = webp.mid(at + 8, size);
            at += 8 + size + (size & 1);
        }
        ASSERT_FALSE(exif.isEmpty());
        EXPECT_TRUE(exif.startsWith(QByteArray("II*\0", 4)) || exif.startsWith(QByteArray("MM\0*", 4)))
            << exif.left(8).toHex().toStdString();
    }
}

// Fitted under a limit, a float image is searched in 8 bits and keeps its colours.
TEST_F(ImageEncoding, aFloatImageIsFittedInEightBits) {
    const VImage rgb =
        VImage::black(300, 200, VImage::option()->set("bands", 3)) + std::vector<double>{0.9, 0.2, 0.1};
    rgb.cast(VIPS_FORMAT_FLOAT)
        .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_scRGB))
        .write_to_file(QFile::encodeName(at("float.tif")).constData());
    for (ImageFormat format : {ImageFormat::jpeg, ImageFormat::png}) {
        const VImage out = load(convert(at("float.tif"), format, {.limit = 200'000}));
        EXPECT_EQ(out.format(), VIPS_FORMAT_UCHAR);
        EXPECT_GT(out[0].avg(), 200) << format.label().toStdString();
        EXPECT_LT(out[2].avg(), 120) << format.label().toStdString();
    }
}

// A file the encoder writes straight to disk holds the bytes of the same encoding made in memory,
// also when the file grows past the steps at which its write-out starts and when the encoder goes
// back in it (TIFF).
TEST_F(ImageEncoding, aStreamedFileHoldsTheSameBytesAsAnEncodingInMemory) {
    const VImage picture = noise(1200, 900);
    picture.write_to_file(QFile::encodeName(at("photo.png")).constData());
    picture.write_to_file(QFile::encodeName(at("photo.jpg")).constData());
    ASSERT_TRUE(QDir(dir.path()).mkpath("streamed") && QDir(dir.path()).mkpath("held"));
    for (const char* source : {"photo.png", "photo.jpg"}) {
        for (ImageFormat format :
             {ImageFormat::png, ImageFormat::jpeg, ImageFormat::webp, ImageFormat::tiff, ImageFormat::gif}) {
            const QString streamed = convert(at(source), format, {.destination = at("streamed")});
            const QString held =
                convert(at(source), format, {.destination = at("held"), .limit = 1'000'000'000});
            const QByteArray written = Fixtures::read(streamed);
            EXPECT_GT(written.size(), 1000) << source << " → " << format.label().toStdString();
            EXPECT_TRUE(written == Fixtures::read(held)) << source << " → " << format.label().toStdString();
            QFile::remove(streamed);
            QFile::remove(held);
        }
    }
    EXPECT_GT(QFileInfo(convert(at("photo.png"), ImageFormat::png, {.destination = at("streamed")})).size(),
              2 << 20);
}

TEST_F(ImageEncoding, writeNarrowsAndFits) {
    const QString folder = dir.path();
    const QString path =
        write(noise(600, 400), {folder, "page 1", {}, "png"}, ImageFormat::png, std::nullopt, 300);
    EXPECT_EQ(load(path).width(), 300);
    EXPECT_EQ(load(path).height(), 200);
    const QString fitted =
        write(noise(600, 400), {folder, "page 1", {}, "jpg"}, ImageFormat::jpeg, 40'000, {});
    EXPECT_LE(QFileInfo(fitted).size(), 40'000);
    EXPECT_EQ(failure([&] {
                  write(noise(600, 400), {folder, "p", {}, "jpg"}, ImageFormat::jpeg, 50, {});
              }).kind(),
              ConversionError::Kind::cannotFit);
    const auto canvas = whiteCanvas(3, 2);
    ASSERT_TRUE(canvas);
    EXPECT_EQ(canvas->pixel(2, 1), 0xffffffffu);
}

TEST_F(ImageEncoding, cropFormats) {
    Fixtures::image(at("a.png"), 8, 8);
    Fixtures::image(at("a.webp"), 8, 8);
    Fixtures::pdf(at("a.pdf"), 1);
    Fixtures::bytes(at("a.dat"), "nothing");
    EXPECT_EQ(cropFormat(at("a.png"), ImageFormat::gif), ImageFormat::gif);
    EXPECT_EQ(cropFormat(at("a.png"), std::nullopt), ImageFormat::png);
    EXPECT_EQ(cropFormat(at("a.pdf"), std::nullopt), ImageFormat::jpeg);
    EXPECT_EQ(cropFormat(at("a.dat"), std::nullopt), ImageFormat::jpeg);
    EXPECT_EQ(cropFormat(at("a.webp"), std::nullopt), ImageFormat::webp);
    ImageFormat::setAvailable(
        std::vector<ImageFormat>{ImageFormat::jpeg, ImageFormat::png, ImageFormat::pdf});
    EXPECT_EQ(cropFormat(at("a.webp"), std::nullopt), ImageFormat::jpeg);
    ImageFormat::setAvailable(std::nullopt);
}

// What writes() says without encoding must be what encoding gives: a format offered in the menus
// that then fails at every drop, or one withheld that works, is the fault to catch.
TEST_F(ImageEncoding, writesAgreesWithARealEncoding) {
    const VImage image = noise(16, 12);
    for (ImageFormat format : ImageFormat::allCases()) {
        if (format == ImageFormat::pdf) {
            EXPECT_FALSE(writes(format));
            continue;
        }
        EXPECT_EQ(writes(format), encode(image, format, format.lossyQuality()).has_value())
            << qPrintable(format.toString());
    }
}

// A saver that libvips has but refuses to run here counts as missing, as encoding finds it.
TEST_F(ImageEncoding, aBlockedSaverIsNotWritable) {
    const VImage image = noise(16, 12);
    ASSERT_TRUE(writes(ImageFormat::gif));
    vips_operation_block_set("VipsForeignSaveCgif", TRUE);
    const bool offered = writes(ImageFormat::gif);
    const bool encoded = encode(image, ImageFormat::gif, std::nullopt).has_value();
    vips_operation_block_set("VipsForeignSaveCgif", FALSE);
    EXPECT_FALSE(offered);
    EXPECT_FALSE(encoded);
    EXPECT_TRUE(writes(ImageFormat::gif));
}
