#include "Thumbnail.h"

#include "engine/ImageEncoding.h"
#include "engine/InputDetection.h"
#include "engine/PdfPages.h"

#include <QFile>

#include <vips/vips8>

namespace {

vips::VImage imageThumbnail(const QString& url, int maxPixel) {
    const ImageSource source = ImageConverter::validatedSource(url);
    vips::VOption* options = vips::VImage::option()->set("height", maxPixel)->set("size", VIPS_SIZE_DOWN);
    // From the file, vips shrinks while it decodes (a large JPEG is never decoded whole); BMP and
    // drawn SVG come as decoded pixels.
    const bool fromFile = !source.path().isEmpty() && source.contentType() != QLatin1String("image/bmp");
    return fromFile ? vips::VImage::thumbnail(QFile::encodeName(source.path()).constData(), maxPixel, options)
                    : source.image().thumbnail_image(maxPixel, options);
}

} // namespace

namespace Thumbnail {

std::optional<QImage> make(const QString& url, int maxPixel) {
    if (maxPixel < 1) return std::nullopt;
    if (ImageConverter::isPdf(url)) return ImageConverter::pdfThumbnail(url, maxPixel);
    return ImageConverter::screenPicture([&] { return imageThumbnail(url, maxPixel); });
}

} // namespace Thumbnail
