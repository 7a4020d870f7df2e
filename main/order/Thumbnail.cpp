#include "Thumbnail.h"

#include "engine/ConversionError.h"
#include "engine/ImageEncoding.h"
#include "engine/InputDetection.h"
#include "engine/PdfPages.h"

#include <QFile>

#include <vips/vips8>

namespace {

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
    QImage image = ImageConverter::toQImage(small);
    if (image.isNull()) return std::nullopt;
    return image;
}

} // namespace

namespace Thumbnail {

std::optional<QImage> make(const QString& url, int maxPixel) {
    if (maxPixel < 1) return std::nullopt;
    if (ImageConverter::isPdf(url)) return ImageConverter::pdfThumbnail(url, maxPixel);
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
