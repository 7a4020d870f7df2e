/*
 * Compares BmpEncoder byte for byte with Qt's own BMP writer over generated pictures, then checks
 * how it ends early or refuses input. The same VImage goes through both encoders, so a difference
 * in header, row order, padding or resolution shows as unequal bytes.
 */
#include "platform/BmpEncoder.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

namespace {

using vips::VImage;

// Widths whose rows need every amount of padding, and a height over one written piece.
VImage picture(int width, int height) {
    const VImage x = VImage::xyz(width, height)[0], y = VImage::xyz(width, height)[1];
    return VImage::bandjoin({x % 256, y % 256, (x * 7 + y * 3) % 256})
        .cast(VIPS_FORMAT_UCHAR)
        .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

QByteArray byQt(const VImage& image) {
    // The QImage below borrows this memory instead of copying it, so pixels has to live until the
    // picture is written.
    const VImage pixels = image.copy_memory();
    QImage picture(static_cast<const uchar*>(pixels.data()), pixels.width(), pixels.height(),
                   pixels.width() * 3, QImage::Format_RGB888);
    // 96 dots per inch, as on a common screen; Qt takes its default from the screen.
    picture.setDotsPerMeterX(3780);
    picture.setDotsPerMeterY(3780);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(QImageWriter(&buffer, "bmp").write(picture));
    return bytes;
}

} // namespace

TEST(BmpEncoder, writesTheFileQtWouldWrite) {
    // Rows of 3 bytes a pixel are padded to a multiple of 4: widths 1, 2, 3 and 4 need 1, 2, 3 and
    // 0 bytes.
    for (const int width : {1, 2, 3, 4, 97})
        for (const int height : {1, 5, 4000}) {
            const VImage image = picture(width, height);
            EXPECT_EQ(BmpEncoder::encode(image), byQt(image)) << width << " × " << height;
        }
}

TEST(BmpEncoder, stopsWhenTheSinkRefusesAndRefusesOtherPixels) {
    // The sink accepts pieces 1 and 2 and refuses the third; a count still at 3 shows that nothing
    // was offered after the refusal.
    int pieces = 0;
    EXPECT_FALSE(
        BmpEncoder::write(picture(3000, 2000), [&pieces](const char*, qint64) { return ++pieces < 3; }));
    EXPECT_EQ(pieces, 3);
    EXPECT_THROW(BmpEncoder::encode(picture(8, 8).cast(VIPS_FORMAT_USHORT)), vips::VError);
    EXPECT_THROW(BmpEncoder::encode(picture(8, 8)[0]), vips::VError);
}
