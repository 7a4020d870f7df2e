#pragma once
// Small sources in colour spaces other than RGB: what a conversion to sRGB has to deal with.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <vips/vips8>

#include <vector>

namespace ColourFixtures {

// A CMYK JPEG of one flat colour, given in sRGB, carrying no profile of its own (about 2 KB).
inline void cmykJpeg(const QString& path, double red, double green, double blue) {
    using vips::VImage;
    VImage rgb =
        (VImage::black(64, 48, VImage::option()->set("bands", 3)) + std::vector<double>{red, green, blue})
            .cast(VIPS_FORMAT_UCHAR)
            .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
    rgb.colourspace(VIPS_INTERPRETATION_CMYK)
        .jpegsave(QFile::encodeName(path).constData(), VImage::option()->set("strip", true));
}

// A minimal ICC profile for grey: white point D50 and a gamma curve of 2.2.
inline QByteArray greyProfile() {
    QByteArray icc(192, '\0');
    auto put32 = [&](int at, quint32 value) {
        for (int i = 0; i < 4; ++i)
            icc[at + i] = char(value >> (24 - 8 * i));
    };
    auto putText = [&](int at, const char* text) { icc.replace(at, 4, text, 4); };
    put32(0, 192);
    put32(8, 0x02100000);
    putText(12, "mntr");
    putText(16, "GRAY");
    putText(20, "XYZ ");
    putText(36, "acsp");
    put32(68, 0x0000F6D6);
    put32(72, 0x00010000);
    put32(76, 0x0000D32D);
    put32(128, 2);
    putText(132, "wtpt");
    put32(136, 156);
    put32(140, 20);
    putText(144, "kTRC");
    put32(148, 176);
    put32(152, 14);
    putText(156, "XYZ ");
    put32(164, 0x0000F6D6);
    put32(168, 0x00010000);
    put32(172, 0x0000D32D);
    putText(176, "curv");
    put32(184, 1);
    icc[188] = char(2);
    icc[189] = char(0x33);
    return icc;
}

// A grey JPEG of one flat level carrying the grey profile above.
inline void greyJpeg(const QString& path, double level) {
    using vips::VImage;
    VImage grey = (VImage::black(64, 48) + level)
                      .cast(VIPS_FORMAT_UCHAR)
                      .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_B_W));
    const QByteArray profile = greyProfile();
    vips_image_set_blob_copy(grey.get_image(), VIPS_META_ICC_NAME, profile.constData(),
                             size_t(profile.size()));
    grey.jpegsave(QFile::encodeName(path).constData());
}

} // namespace ColourFixtures
