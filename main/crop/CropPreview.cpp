#include "CropPreview.h"

#include "engine/ConversionError.h"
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

std::optional<QImage> picture(const QString& path, int maxPixel) {
    const ImageSource source = ImageConverter::validatedSource(path);
    vips::VOption* options = vips::VImage::option()->set("height", maxPixel)->set("size", VIPS_SIZE_DOWN);
    vips::VImage small =
        shrinksOnLoad(source)
            ? vips::VImage::thumbnail(QFile::encodeName(source.path()).constData(), maxPixel, options)
            : source.image(VIPS_ACCESS_RANDOM).autorot().thumbnail_image(maxPixel, options);
    small = ImageConverter::eightBit(small);
    if (small.bands() < 3) small = small.colourspace(VIPS_INTERPRETATION_sRGB);
    if (small.bands() != 3 && small.bands() != 4) return std::nullopt;
    QImage image = ImageConverter::toQImage(small);
    if (image.isNull()) return std::nullopt;
    return image;
}

} // namespace

std::optional<QImage> make(const QString& path, int maxPixel) {
    if (maxPixel < 1) return std::nullopt;
    try {
        return picture(path, maxPixel);
    } catch (const ConversionError&) {
        return std::nullopt;
    } catch (const vips::VError&) {
        vips_error_clear();
        return std::nullopt;
    }
}

} // namespace CropPreview
