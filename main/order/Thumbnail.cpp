#include "Thumbnail.h"

#include "engine/ConversionError.h"
#include "engine/ImageEncoding.h"
#include "engine/InputDetection.h"
#include "engine/PdfPages.h"

#include <QFile>

#include <vips/vips8>

#include <cstring>

namespace {

// An 8-bit sRGB image with or without alpha, copied out of vips.
QImage toQImage(const vips::VImage& rgb) {
    const vips::VImage pixels = rgb.copy_memory();
    const int bands = pixels.bands();
    QImage image(pixels.width(), pixels.height(),
                 bands == 4 ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    if (image.isNull()) return image;
    const auto* data = static_cast<const uchar*>(pixels.data());
    const size_t row = size_t(pixels.width()) * size_t(bands);
    for (int y = 0; y < pixels.height(); ++y)
        std::memcpy(image.scanLine(y), data + row * size_t(y), row);
    return image;
}

std::optional<QImage> imageThumbnail(const QString& url, int maxPixel) {
    const ImageSource source = ImageConverter::validatedSource(url);
    vips::VOption* options = vips::VImage::option()->set("height", maxPixel)->set("size", VIPS_SIZE_DOWN);
    // From the file, vips shrinks while it decodes (a large JPEG is never decoded whole); BMP and
    // drawn SVG come as decoded pixels.
    const bool fromFile = !source.path().isEmpty() && source.contentType() != QLatin1String("image/bmp");
    vips::VImage small =
        fromFile ? vips::VImage::thumbnail(QFile::encodeName(source.path()).constData(), maxPixel, options)
                 : source.image().thumbnail_image(maxPixel, options);
    small = ImageConverter::eightBit(small);
    if (small.bands() < 3) small = small.colourspace(VIPS_INTERPRETATION_sRGB);
    if (small.bands() != 3 && small.bands() != 4) return std::nullopt;
    QImage image = toQImage(small);
    if (image.isNull()) return std::nullopt;
    return image;
}

} // namespace

namespace Thumbnail {

std::optional<QImage> make(const QString& url, int maxPixel) {
    if (maxPixel < 1) return std::nullopt;
    if (ImageConverter::isPDF(url)) return ImageConverter::pdfThumbnail(url, maxPixel);
    try {
        return imageThumbnail(url, maxPixel);
    } catch (const ConversionError&) {
        return std::nullopt;
    } catch (const vips::VError&) {
        vips_error_clear();
        return std::nullopt;
    }
}

} // namespace Thumbnail
