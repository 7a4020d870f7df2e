#include "EngineWarmUp.h"

#include "ImageEncoding.h"
#include "platform/AllocatorThresholds.h"
#include "platform/FileType.h"
#include "platform/Vips.h"

#include <vips/vips8>

namespace EngineWarmUp {

namespace {

// Writes a small noisy image in the format and reads it back: the first encoding and decoding
// are the ones that load a codec and build its tables, and a single flat pixel leaves some of
// an encoder's paths untouched.
void roundTrip(ImageFormat format) {
    try {
        const vips::VImage noise =
            vips::VImage::gaussnoise(64, 64)
                .bandjoin({vips::VImage::gaussnoise(64, 64), vips::VImage::gaussnoise(64, 64)})
                .cast(VIPS_FORMAT_UCHAR)
                .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
        const std::optional<QByteArray> bytes = ImageConverter::encode(noise, format, format.lossyQuality());
        if (!bytes) return;
        const vips::VImage back =
            vips::VImage::new_from_buffer(bytes->constData(), size_t(bytes->size()), "");
        back.avg();
    } catch (const vips::VError&) {
        // A format the loaders refuse (BMP is read another way) has nothing to warm here.
        vips_error_clear();
    }
}

} // namespace

std::vector<ImageFormat> run() {
    AllocatorThresholds::settle();
    Vips::start();
    const std::vector<ImageFormat> writable = ImageFormat::available();
    for (ImageFormat format : writable)
        if (format != ImageFormat::pdf) roundTrip(format);
    for (const char* name : {"image/jpeg", "application/pdf"})
        if (const auto type = FileType::named(QString::fromLatin1(name))) type->conformsToImage();
    FileType::declared(QStringLiteral("jpg"));
    return writable;
}

} // namespace EngineWarmUp
