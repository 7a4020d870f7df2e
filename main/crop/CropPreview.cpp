#include "CropPreview.h"

#include "engine/ImageEncoding.h"
#include "engine/InputDetection.h"

#include <QFile>

#include <vips/vips8>

namespace CropPreview {

namespace {

// Decoders that take a shrink while decoding the whole image: a large photo is never decoded at
// full size. HEIF files may carry a small picture of their own, which the file path of libvips
// could pick, so they are decoded whole and shrunk after.
bool shrinksOnLoad(const ImageSource& source) {
    const QString& type = source.contentType();
    return !source.path().isEmpty() && type != QLatin1String("image/bmp") &&
           type != QLatin1String("image/heif") && type != QLatin1String("image/avif");
}

vips::VImage picture(const QString& path, int maxPixel) {
    const ImageSource source = ImageConverter::validatedSource(path);
    vips::VOption* options = vips::VImage::option()->set("height", maxPixel)->set("size", VIPS_SIZE_DOWN);
    return shrinksOnLoad(source)
               ? vips::VImage::thumbnail(QFile::encodeName(source.path()).constData(), maxPixel, options)
               : source.image(VIPS_ACCESS_RANDOM).autorot().thumbnail_image(maxPixel, options);
}

} // namespace

std::optional<QImage> make(const QString& path, int maxPixel) {
    if (maxPixel < 1) return std::nullopt;
    return ImageConverter::screenPicture([&] { return picture(path, maxPixel); });
}

} // namespace CropPreview
