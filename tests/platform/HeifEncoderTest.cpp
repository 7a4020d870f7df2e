#include "platform/HeifEncoder.h"

#include <gtest/gtest.h>

#include <QProcess>

#include <cmath>

namespace {

using vips::VImage;

VImage load(const QByteArray& bytes) {
    return VImage::new_from_buffer(bytes.constData(), size_t(bytes.size()), "").copy_memory();
}

// Smooth colour with some texture: what an encoder meets in a photo.
VImage picture(int bands) {
    const VImage x = VImage::xyz(96, 64)[0], y = VImage::xyz(96, 64)[1];
    std::vector<VImage> planes{x * 2 + 20, y * 3 + 10, (x + y) + 40, x * 0 + 180};
    planes.resize(size_t(bands));
    return VImage::bandjoin(planes)
        .cast(VIPS_FORMAT_UCHAR)
        .copy(VImage::option()->set("interpretation",
                                    bands < 3 ? VIPS_INTERPRETATION_B_W : VIPS_INTERPRETATION_sRGB));
}

double psnr(const VImage& a, const VImage& b) {
    const VImage difference = a.cast(VIPS_FORMAT_FLOAT) - b.cast(VIPS_FORMAT_FLOAT);
    return 10 * std::log10(255.0 * 255.0 / std::max(1e-9, (difference * difference).avg()));
}

} // namespace

TEST(HeifEncoder, keepsPixelsAlphaProfileAndMetadata) {
    VImage source = picture(3).icc_transform("srgb", VImage::option()->set("input_profile", "srgb")).copy();
    source = VImage::bandjoin({source, picture(4)[3]})
                 .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
    source.set("exif-ifd0-Artist", "Kelvara test");
    const VImage written = load(HeifEncoder::encode(source, 85));
    EXPECT_EQ(written.width(), 96);
    EXPECT_EQ(written.height(), 64);
    ASSERT_EQ(written.bands(), 4);
    EXPECT_NEAR(written.extract_band(3).avg(), 180, 2);
    EXPECT_GT(psnr(written.extract_band(0, VImage::option()->set("n", 3)),
                   source.extract_band(0, VImage::option()->set("n", 3))),
              35);
    EXPECT_TRUE(written.get_typeof(VIPS_META_ICC_NAME));
    ASSERT_TRUE(written.get_typeof("exif-ifd0-Artist"));
    EXPECT_NE(std::string(written.get_string("exif-ifd0-Artist")).find("Kelvara test"), std::string::npos);
}

TEST(HeifEncoder, greyBecomesRgbAndHigherQualityKeepsMore) {
    const VImage grey = picture(1);
    const VImage low = load(HeifEncoder::encode(grey, 30));
    const VImage high = load(HeifEncoder::encode(grey, 95));
    ASSERT_EQ(high.bands(), 3);
    EXPECT_GT(psnr(high[0], grey), psnr(low[0], grey));
    // A 16-bit image is not what it takes: the caller brings the pixels to 8 bits first.
    EXPECT_THROW(HeifEncoder::encode(grey.cast(VIPS_FORMAT_USHORT), 85), vips::VError);
    EXPECT_THROW(HeifEncoder::encode(VImage::bandjoin({picture(4), grey}), 85), vips::VError);
}

// x265 goes on after an allocation it did not get and crashes or stops for good. Where the
// memory it needs is not there (here an address-space limit), the encoder fails the picture with
// an error and the process lives on; where it is, the picture is encoded as before.
TEST(HeifEncoder, withoutTheMemoryItNeedsTheEncoderFailsInsteadOfCrashing) {
    struct Case {
        int side, quality, megabytes;
        const char* expected;
    };
    for (const Case& c : {Case{4000, 90, 700, "failed heic: not enough memory for the encoder"},
                          Case{4000, 50, 500, "failed heic: not enough memory for the encoder"},
                          Case{1500, 90, 3000, "encoded"}}) {
        SCOPED_TRACE(c.side);
        QProcess helper;
        helper.start(QStringLiteral(KELVARA_HEIC_UNDER_LIMIT),
                     {QString::number(c.side), QString::number(c.side), QString::number(c.quality),
                      QString::number(c.megabytes)});
        const bool ended = helper.waitForFinished(120'000);
        if (!ended) helper.kill();
        EXPECT_TRUE(ended) << "still encoding";
        EXPECT_EQ(helper.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(helper.exitCode(), 0);
        EXPECT_TRUE(helper.readAllStandardOutput().startsWith(c.expected))
            << helper.readAllStandardError().right(2000).toStdString();
    }
}
