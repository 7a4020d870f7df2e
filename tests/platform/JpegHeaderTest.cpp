/*
 * Has libvips write real JPEGs of known size, band count and coding, and expects JpegHeader::read
 * to give back the same width, height and component count. One such file is then cut short,
 * shifted or prefixed, and each result must be refused.
 */
#include "platform/JpegHeader.h"

#include <gtest/gtest.h>

#include <vips/vips8>

namespace {

QByteArray jpeg(int width, int height, int bands, bool progressive) {
    vips::VImage image =
        vips::VImage::black(width, height, vips::VImage::option()->set("bands", bands)) + 128;
    image = image.cast(VIPS_FORMAT_UCHAR)
                .copy(vips::VImage::option()->set("interpretation", bands == 1 ? VIPS_INTERPRETATION_B_W
                                                                               : VIPS_INTERPRETATION_sRGB));
    void* buffer = nullptr;
    size_t length = 0;
    image.write_to_buffer(".jpg", &buffer, &length,
                          vips::VImage::option()->set("interlace", progressive)->set("Q", 90));
    QByteArray bytes(static_cast<const char*>(buffer), qsizetype(length));
    // The buffer came from GLib's allocator and QByteArray has copied it, so it is freed here with
    // g_free.
    g_free(buffer);
    return bytes;
}

} // namespace

TEST(JpegHeader, readsTheFrameOfEveryCoding) {
    struct Case {
        int width, height, bands;
        bool progressive;
    };
    for (const Case c : {Case{4000, 3000, 3, false}, Case{301, 17, 1, false}, Case{640, 480, 3, true}}) {
        const auto header = JpegHeader::read(jpeg(c.width, c.height, c.bands, c.progressive));
        ASSERT_TRUE(header) << c.width;
        EXPECT_EQ(header->width, c.width);
        EXPECT_EQ(header->height, c.height);
        EXPECT_EQ(header->components, c.bands);
    }
}

TEST(JpegHeader, refusesWhatHoldsNoCompleteFrame) {
    const QByteArray whole = jpeg(64, 48, 3, false);
    // FF C0 marks a baseline frame. Two length bytes and one precision byte follow it, so the cut
    // at frame + 6 below keeps only the first byte of the height.
    const qsizetype frame = whole.indexOf(QByteArray("\xFF\xC0", 2));
    ASSERT_GT(frame, 0);
    for (const QByteArray& bytes : {QByteArray(), QByteArray("\xFF\xD8", 2), whole.left(frame + 6),
                                    QByteArray("GIF89a") + whole, whole.mid(2)})
        EXPECT_FALSE(JpegHeader::read(bytes)) << bytes.size();
}
