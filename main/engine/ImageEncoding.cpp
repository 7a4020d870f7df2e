#include "ImageEncoding.h"

#include "ConversionError.h"
#include "InputDetection.h"
#include "JobStop.h"
#include "OutputNames.h"
#include "platform/BmpEncoder.h"
#include "platform/DecodeWatch.h"
#include "platform/HeifEncoder.h"
#include "platform/TemporaryFile.h"
#include "platform/TemporaryFileTarget.h"
#include "platform/Vips.h"
#include "platform/WebpExif.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ImageConverter {

namespace {

using vips::VImage;

int qualityNumber(double quality) {
    return std::clamp(int(std::lround(quality * 100)), 1, 100);
}

bool isEightBit(const VImage& image) {
    return image.format() == VIPS_FORMAT_UCHAR;
}

bool isRgb(VipsInterpretation interpretation) {
    return interpretation == VIPS_INTERPRETATION_sRGB || interpretation == VIPS_INTERPRETATION_RGB ||
           interpretation == VIPS_INTERPRETATION_RGB16;
}

bool isGrey(VipsInterpretation interpretation) {
    return interpretation == VIPS_INTERPRETATION_B_W || interpretation == VIPS_INTERPRETATION_GREY16;
}

bool hasProfile(const VImage& image) {
    return image.get_typeof(VIPS_META_ICC_NAME) != 0;
}

// Down to 8 bits by value, every band alike: colour conversions would clip a 16-bit alpha.
VImage toEightBit(const VImage& image) {
    if (isEightBit(image)) return image;
    const bool sixteen = image.format() == VIPS_FORMAT_USHORT || image.format() == VIPS_FORMAT_SHORT;
    VImage scaled = sixteen ? (image / 257.0) : image;
    VipsInterpretation interpretation = image.interpretation();
    if (interpretation == VIPS_INTERPRETATION_RGB16) interpretation = VIPS_INTERPRETATION_sRGB;
    if (interpretation == VIPS_INTERPRETATION_GREY16) interpretation = VIPS_INTERPRETATION_B_W;
    return scaled.cast(VIPS_FORMAT_UCHAR).copy(VImage::option()->set("interpretation", interpretation));
}

// Converted to sRGB by libvips' own formulas, without a profile: the old space's profile (its
// own, or the CMYK one libvips falls back on) no longer describes the pixels.
VImage plainSrgb(const VImage& image) {
    VImage converted = image.colourspace(VIPS_INTERPRETATION_sRGB).copy();
    vips_image_remove(converted.get_image(), VIPS_META_ICC_NAME);
    return converted;
}

// Into an RGB space the savers take: an RGB image keeps its own space and profile; CMYK, Lab
// and the like go to sRGB, through their profile where they carry one.
VImage toRgbSpace(const VImage& image) {
    const VipsInterpretation interpretation = image.interpretation();
    if (isRgb(interpretation) || isGrey(interpretation)) return image;
    if (hasProfile(image)) {
        try {
            // Leaves the sRGB profile on the result.
            return image.icc_transform("srgb", VImage::option()->set("embedded", true));
        } catch (const vips::VError&) {
            vips_error_clear();
        }
    }
    return plainSrgb(image);
}

// 8 bits per component, RGB (grey becomes RGB), alpha kept: what a drawing bitmap holds.
VImage bitmapPixels(const VImage& image) {
    VImage rgb = toEightBit(toRgbSpace(image));
    if (isGrey(rgb.interpretation())) rgb = plainSrgb(rgb);
    if (rgb.interpretation() == VIPS_INTERPRETATION_RGB) return rgb;
    return rgb.copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

VImage onWhite(const VImage& rgb) {
    if (!rgb.has_alpha()) return rgb;
    return rgb.flatten(VImage::option()->set("background", std::vector<double>{255, 255, 255}))
        .cast(VIPS_FORMAT_UCHAR)
        .copy(VImage::option()->set("interpretation", rgb.interpretation()));
}

// The image drawn into a bitmap of width × height: on white when opaque, else with its alpha.
VImage drawn(const VImage& image, int width, int height, bool opaque) {
    VImage pixels = bitmapPixels(image);
    if (opaque) pixels = onWhite(pixels);
    const double horizontal = double(width) / pixels.width();
    const double vertical = double(height) / pixels.height();
    VImage scaled;
    if (pixels.has_alpha()) {
        // Scaled premultiplied, so transparent pixels bleed no colour into their neighbours.
        scaled = pixels.premultiply()
                     .resize(horizontal, VImage::option()->set("vscale", vertical))
                     .unpremultiply()
                     .cast(VIPS_FORMAT_UCHAR);
    } else {
        scaled = pixels.resize(horizontal, VImage::option()->set("vscale", vertical));
    }
    return scaled.copy(VImage::option()->set("interpretation", pixels.interpretation())).copy_memory();
}

// No metadata but the colour profile: outputs of drawn images carry no properties. A caller's
// worker count for libvips and the watch on the decoder stay: they are no properties of the
// file and are never written.
VImage withoutMetadata(const VImage& image) {
    VImage bare = image.copy();
    gchar** fields = vips_image_get_fields(bare.get_image());
    for (gchar** field = fields; field && *field; ++field)
        if (std::strcmp(*field, VIPS_META_ICC_NAME) != 0 && std::strcmp(*field, VIPS_META_CONCURRENCY) != 0 &&
            std::strcmp(*field, DecodeWatch::field) != 0)
            vips_image_remove(bare.get_image(), *field);
    g_strfreev(fields);
    return bare;
}

// BMP holds 8-bit RGB on white.
VImage bmpPixels(const VImage& image) {
    return onWhite(bitmapPixels(image));
}

const char* suffixOf(ImageFormat format) {
    switch (format) {
    case ImageFormat::jpeg:
        return ".jpg";
    case ImageFormat::png:
        return ".png";
    case ImageFormat::webp:
        return ".webp";
    case ImageFormat::tiff:
        return ".tif";
    case ImageFormat::gif:
        return ".gif";
    default:
        return nullptr;
    }
}

vips::VOption* saveOptions(ImageFormat format, std::optional<double> quality) {
    vips::VOption* options = VImage::option();
    if (quality && format.lossyQuality()) options->set("Q", qualityNumber(*quality));
    if (format == ImageFormat::jpeg) options->set("optimize_coding", true);
    // On photos and rendered pages the "up" row filter is as small as adaptive filtering, in
    // two thirds of the time.
    if (format == ImageFormat::png) options->set("filter", VIPS_FOREIGN_PNG_FILTER_UP)->set("compression", 6);
    // The quickest palette search: on photos it looks the same as the slowest, at two thirds of
    // the time.
    if (format == ImageFormat::gif) options->set("effort", 1);
    return options;
}

// libvips' HEIF saver uses this quality when given none.
constexpr int heicQualityUnset = 50;

QByteArray heicBytes(const VImage& image, std::optional<double> quality) {
    return HeifEncoder::encode(image, quality ? qualityNumber(*quality) : heicQualityUnset);
}

QByteArray saveToMemory(const VImage& image, ImageFormat format, std::optional<double> quality) {
    if (format == ImageFormat::bmp) return BmpEncoder::encode(bmpPixels(image));
    if (format == ImageFormat::heic) return heicBytes(image, quality);
    void* buffer = nullptr;
    size_t length = 0;
    image.write_to_buffer(suffixOf(format), &buffer, &length, saveOptions(format, quality));
    QByteArray bytes(static_cast<const char*>(buffer), qsizetype(length));
    g_free(buffer);
    return format == ImageFormat::webp ? WebpExif::withTiffHeader(bytes) : bytes;
}

// Streams the encoding into the file, so a large image never sits in memory as bytes.
void saveToFile(const VImage& image, ImageFormat format, std::optional<double> quality, TemporaryFile& file) {
    if (format == ImageFormat::bmp) {
        const bool written = BmpEncoder::write(
            bmpPixels(image), [&file](const char* data, qint64 length) { return file.write(data, length); });
        if (!written) throw vips::VError("bmp: cannot write");
        return;
    }
    if (format == ImageFormat::heic || format == ImageFormat::webp) {
        // The encoder hands over the whole file at the end (WebP's EXIF chunk is mended first).
        if (!file.write(saveToMemory(image, format, quality))) throw vips::VError("cannot write");
        return;
    }
    image.write_to_target(suffixOf(format), TemporaryFileTarget::over(file), saveOptions(format, quality));
}

// Whether libvips found a saver, by its type name, that it would also run: one blocked here
// refuses to start.
bool usable(const char* saver) {
    if (!saver) {
        vips_error_clear();
        return false;
    }
    const GType type = g_type_from_name(saver);
    if (!type) return false;
    auto* operation = static_cast<VipsOperationClass*>(g_type_class_ref(type));
    const bool blocked = operation->flags & VIPS_OPERATION_BLOCKED;
    g_type_class_unref(operation);
    return !blocked;
}

// Formats that carry 16 bits a component.
bool keepsSixteenBits(ImageFormat format) {
    return format == ImageFormat::png || format == ImageFormat::tiff;
}

// An image as the encoders take it: 8-bit RGB, on white for formats without alpha, no metadata
// but the colour profile. A 16-bit image written as PNG or TIFF keeps its depth (and grey stays
// grey): nothing asked to lose it.
VImage forEncoding(const VImage& image, ImageFormat format) {
    if (keepsSixteenBits(format) && image.format() == VIPS_FORMAT_USHORT) {
        const VImage deep = toRgbSpace(image);
        if (deep.format() == VIPS_FORMAT_USHORT) return withoutMetadata(deep);
    }
    VImage pixels = bitmapPixels(image);
    if (!format.supportsAlpha()) pixels = onWhite(pixels);
    return withoutMetadata(pixels);
}

// Formats whose orientation tag is lost (HEIC, GIF, BMP as written here) or that common viewers
// ignore (PNG, WebP): their pixels are turned upright instead of keeping the tag.
bool turnsPixels(ImageFormat format) {
    return format != ImageFormat::jpeg && format != ImageFormat::tiff;
}

// A source image as the encoders take it, keeping its properties (orientation tag, colour
// profile, EXIF). Formats that cannot be trusted with the orientation tag get the pixels turned
// upright instead, so nothing comes out sideways.
VImage keepingProperties(const VImage& image, ImageFormat format) {
    VImage kept = toRgbSpace(image);
    if (turnsPixels(format)) kept = kept.autorot();
    if (!keepsSixteenBits(format)) kept = toEightBit(kept);
    if (!format.supportsAlpha() && kept.has_alpha()) kept = onWhite(bitmapPixels(kept));
    return kept;
}

// What the size search holds in memory: a float or 32-bit image comes down to 8 bits first, as
// no format here keeps more than 16 bits and a full-depth copy would take four times the memory.
VImage searchPixels(const VImage& image) {
    const VipsBandFormat depth = image.format();
    const bool deep = depth != VIPS_FORMAT_UCHAR && depth != VIPS_FORMAT_CHAR &&
                      depth != VIPS_FORMAT_USHORT && depth != VIPS_FORMAT_SHORT;
    return deep ? toEightBit(toRgbSpace(image)) : image;
}

// Whether every pixel of the file decodes; read once from top to bottom.
bool decodes(const QString& path) {
    try {
        const VImage image = validatedSource(path).image(VIPS_ACCESS_SEQUENTIAL);
        (void)image.min();
        return !DecodeWatch::damagedSource(image);
    } catch (const ConversionError&) {
        return false;
    } catch (const vips::VError&) {
        vips_error_clear();
        return false;
    }
}

VImage upright(const ImageSource& source, const QString& path) {
    try {
        return source.properties().orientation == 1 ? source.image(VIPS_ACCESS_SEQUENTIAL)
                                                    : source.image(VIPS_ACCESS_RANDOM).autorot();
    } catch (const vips::VError&) {
        vips_error_clear();
        throw ConversionError::unreadable(path);
    }
}

// Publishes the bytes encoded from picture, unless its source turned out damaged.
QString publishBytes(const QByteArray& data, const OutputFile::Name& destination, const QString& planned,
                     const VImage& picture) {
    throwIfDamaged(picture);
    JobStop::check();
    auto file = TemporaryFile::create(destination.folder, destination.extension);
    if (!file) throw ConversionError::writeFailed(planned);
    file->write(data);
    const auto published = file->publish(destination);
    if (!published) throw ConversionError::writeFailed(planned);
    return *published;
}

// Streams picture's encoding into a hidden file, published unless its source turned out damaged.
template <class Save>
QString streamToFile(const OutputFile::Name& destination, const QString& planned, const VImage& picture,
                     Save save) {
    auto file = TemporaryFile::create(destination.folder, destination.extension);
    if (!file) throw ConversionError::cannotCreateDestination(planned);
    try {
        save(*file, picture);
    } catch (const vips::VError&) {
        vips_error_clear();
        JobStop::check();
        throwIfDamaged(picture);
        throw ConversionError::writeFailed(planned);
    }
    throwIfDamaged(picture);
    // Quitting: the finished encoding goes with its temporary file.
    JobStop::check();
    const auto published = file->publish(destination);
    if (!published) throw ConversionError::writeFailed(planned);
    return *published;
}

} // namespace

void throwIfDamaged(const vips::VImage& image) {
    if (const auto source = DecodeWatch::damagedSource(image)) throw ConversionError::unreadable(*source);
}

void checkDecodes(const QString& path) {
    if (!decodes(path)) throw ConversionError::unreadable(path);
}

std::optional<QByteArray> encode(const vips::VImage& image, ImageFormat format,
                                 std::optional<double> quality) {
    if (format == ImageFormat::pdf) return std::nullopt;
    try {
        QByteArray bytes = saveToMemory(forEncoding(image, format), format, quality);
        if (bytes.isEmpty()) return std::nullopt;
        return bytes;
    } catch (const vips::VError&) {
        vips_error_clear();
        return std::nullopt;
    }
}

bool writes(ImageFormat format) {
    if (format == ImageFormat::pdf) return false;
    if (format == ImageFormat::bmp) return true;
    if (format == ImageFormat::heic) return HeifEncoder::available();
    Vips::start();
    const char* suffix = suffixOf(format);
    return usable(vips_foreign_find_save_buffer(suffix)) && usable(vips_foreign_find_save_target(suffix));
}

std::optional<vips::VImage> flatten(const vips::VImage& image) {
    try {
        return onWhite(bitmapPixels(image)).copy_memory();
    } catch (const vips::VError&) {
        vips_error_clear();
        return std::nullopt;
    }
}

std::optional<vips::VImage> narrowed(const vips::VImage& image, std::optional<int> width, bool opaque) {
    if (!width || *width <= 0 || *width >= image.width()) return std::nullopt;
    const int height = std::max(1, int(std::round(double(image.height()) * *width / image.width())));
    try {
        return drawn(image, *width, height, opaque);
    } catch (const vips::VError&) {
        vips_error_clear();
        return std::nullopt;
    }
}

std::optional<vips::VImage> resized(const vips::VImage& image, int width, int height, bool opaque) {
    if (width <= 0 || height <= 0) return std::nullopt;
    try {
        return drawn(image, width, height, opaque);
    } catch (const vips::VError&) {
        vips_error_clear();
        return std::nullopt;
    }
}

QImage toQImage(const vips::VImage& image) {
    const VImage pixels = image.copy_memory();
    const int bands = pixels.bands();
    QImage picture(pixels.width(), pixels.height(),
                   bands == 4 ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    if (picture.isNull()) return picture;
    const auto* data = static_cast<const uchar*>(pixels.data());
    const size_t row = size_t(pixels.width()) * size_t(bands);
    for (int y = 0; y < pixels.height(); ++y)
        std::memcpy(picture.scanLine(y), data + row * size_t(y), row);
    return picture;
}

std::optional<QImage> screenPicture(const std::function<vips::VImage()>& decode) {
    try {
        VImage small = eightBit(decode());
        if (small.bands() < 3) small = small.colourspace(VIPS_INTERPRETATION_sRGB);
        if (small.bands() != 3 && small.bands() != 4) return std::nullopt;
        QImage image = toQImage(small);
        if (image.isNull()) return std::nullopt;
        return image;
    } catch (const ConversionError&) {
        return std::nullopt;
    } catch (const vips::VError&) {
        vips_error_clear();
        return std::nullopt;
    }
}

vips::VImage eightBit(const vips::VImage& image) {
    return toEightBit(toRgbSpace(image));
}

std::optional<QImage> whiteCanvas(int width, int height) {
    if (width <= 0 || height <= 0) return std::nullopt;
    QImage canvas(width, height, QImage::Format_RGB32);
    if (canvas.isNull()) return std::nullopt;
    canvas.fill(Qt::white);
    return canvas;
}

vips::VImage orientedImage(const QString& path) {
    const ImageSource source = validatedSource(path);
    try {
        return source.image(VIPS_ACCESS_RANDOM).autorot();
    } catch (const vips::VError&) {
        vips_error_clear();
        throw ConversionError::unreadable(path);
    }
}

StoredImage storedForOnePass(const QString& path) {
    const ImageSource source = validatedSource(path);
    try {
        return {source.image(VIPS_ACCESS_SEQUENTIAL), source.properties().orientation};
    } catch (const vips::VError&) {
        vips_error_clear();
        throw ConversionError::unreadable(path);
    }
}

vips::VImage flattenedAsRead(const vips::VImage& image) {
    return onWhite(bitmapPixels(image));
}

QByteArray fit(qint64 limit, ImageFormat format, const QString& destination, const FullEncoding& encodeFull,
               const std::function<vips::VImage()>& image, int* encodes) {
    const auto fits = [limit](const QByteArray& data) { return data.size() <= limit; };
    const std::optional<double> defaultQuality = format.lossyQuality();
    int counted = 0;
    const auto full = [&](std::optional<double> q) {
        JobStop::check();
        ++counted;
        if (encodes) *encodes = counted;
        return encodeFull(q);
    };

    const auto first = full(defaultQuality);
    if (!first) throw ConversionError::writeFailed(destination);
    if (fits(*first)) return *first;

    std::optional<double> quality;
    if (defaultQuality) {
        const auto low = full(0.5);
        if (low && fits(*low)) {
            QByteArray best = *low;
            double lo = 0.5, hi = *defaultQuality;
            for (int step = 0; step < 5; ++step) {
                const double q = (lo + hi) / 2;
                const auto trial = full(q);
                if (!trial) break;
                if (fits(*trial)) {
                    best = *trial;
                    lo = q;
                } else {
                    hi = q;
                }
            }
            return best;
        }
        quality = std::min(*defaultQuality, 0.8);
    }

    // Decoded once: every scaled attempt draws from it.
    const VImage whole = image().copy_memory();
    qint64 base = first->size();
    if (quality) {
        if (const auto atQuality = full(quality)) base = atQuality->size();
    }
    double scale = 1.0;
    for (int attempt = 0; attempt < 8; ++attempt) {
        double factor = std::sqrt(double(limit) / double(std::max<qint64>(base, 1))) * 0.97;
        if (factor < 0.3) factor = 0.3;
        if (factor >= 0.95) factor = 0.95;
        scale *= factor;
        const int width = int(whole.width() * scale);
        const int height = int(whole.height() * scale);
        if (std::min(width, height) < 16) break;
        JobStop::check();
        std::optional<QByteArray> data;
        try {
            ++counted;
            if (encodes) *encodes = counted;
            data = encode(drawn(whole, width, height, !format.supportsAlpha()), format, quality);
        } catch (const vips::VError&) {
            vips_error_clear();
        }
        if (!data) break;
        if (fits(*data)) return *data;
        base = data->size();
    }
    throw ConversionError::cannotFit(destination, limit);
}

QString write(const vips::VImage& image, const OutputFile::Name& destination, ImageFormat format,
              std::optional<qint64> limit, std::optional<int> width) {
    const QString planned = OutputFile::firstFree(destination);
    const VImage picture = narrowed(image, width, !format.supportsAlpha()).value_or(image);
    if (!limit) {
        return streamToFile(destination, planned, picture, [&](TemporaryFile& file, const VImage& pixels) {
            saveToFile(forEncoding(pixels, format), format, format.lossyQuality(), file);
        });
    }
    QByteArray data;
    try {
        data = fit(
            *limit, format, planned, [&](std::optional<double> q) { return encode(picture, format, q); },
            [&] { return picture; });
    } catch (const ConversionError&) {
        throwIfDamaged(picture);
        throw;
    }
    return publishBytes(data, destination, planned, picture);
}

static QString convertDecoded(const QString& sourcePath, ImageFormat format, const ConvertOptions& options);

QString convert(const QString& sourcePath, ImageFormat format, const ConvertOptions& options) {
    try {
        return convertDecoded(sourcePath, format, options);
    } catch (const ConversionError& error) {
        // The encoders fail alike on a source whose pixels run out and on a disk that refuses
        // them: a damaged source is that file's failure, not the output's.
        const bool encoding = error.kind() == ConversionError::Kind::writeFailed ||
                              error.kind() == ConversionError::Kind::cannotFit;
        if (encoding && !decodes(sourcePath)) throw ConversionError::unreadable(sourcePath);
        throw;
    }
}

static QString convertDecoded(const QString& sourcePath, ImageFormat format, const ConvertOptions& options) {
    const std::optional<qint64>& limit = options.limit;
    const std::optional<int>& width = options.width;
    const ImageSource source = validatedSource(sourcePath);
    const OutputFile::Name destination =
        outputName(options.destination.value_or(parentFolder(sourcePath)),
                   options.base.value_or(baseName(sourcePath)), format, options.suffix);
    const QString out = OutputFile::firstFree(destination);

    if (width && *width < orientedWidth(sourcePath)) {
        // Narrowing reads the pixels once: a source that needs no turning is read from top to
        // bottom, which for a large image is many times faster than reading it in any order.
        const auto small = narrowed(upright(source, sourcePath), width, !format.supportsAlpha());
        if (!small) throw ConversionError::unreadable(sourcePath);
        QByteArray data;
        if (limit) {
            data = fit(
                *limit, format, out, [&](std::optional<double> q) { return encode(*small, format, q); },
                [&] { return *small; });
        } else {
            const auto encoded = encode(*small, format, format.lossyQuality());
            if (!encoded) throw ConversionError::writeFailed(out);
            data = *encoded;
        }
        return publishBytes(data, destination, out, *small);
    }

    // Formats without alpha get the image on white, keeping the source's properties (narrowing puts
    // its own smaller picture on white).
    std::optional<VImage> flattened;
    if (!format.supportsAlpha() && source.properties().hasAlpha) {
        try {
            flattened = flatten(source.image(VIPS_ACCESS_RANDOM));
        } catch (const vips::VError&) {
            vips_error_clear();
        }
        if (!flattened) throw ConversionError::unreadable(sourcePath);
    }

    if (limit) {
        // The quality trials re-encode the same pixels: decode them once.
        std::optional<VImage> decoded;
        const auto keeping = [&](std::optional<double> q) -> std::optional<QByteArray> {
            try {
                if (!decoded)
                    decoded =
                        flattened ? *flattened : searchPixels(source.image(VIPS_ACCESS_RANDOM)).copy_memory();
                return saveToMemory(keepingProperties(*decoded, format), format, q);
            } catch (const vips::VError&) {
                vips_error_clear();
                return std::nullopt;
            }
        };
        std::optional<VImage> scaled;
        const QByteArray data = fit(*limit, format, out, keeping, [&] {
            scaled = searchPixels(orientedImage(sourcePath));
            return *scaled;
        });
        if (scaled) throwIfDamaged(*scaled);
        return publishBytes(data, destination, out, decoded.value_or(VImage()));
    }

    const bool turns = turnsPixels(format) && source.properties().orientation != 1;
    std::optional<VImage> picture = flattened;
    try {
        if (!picture) picture = source.image(turns ? VIPS_ACCESS_RANDOM : VIPS_ACCESS_SEQUENTIAL);
    } catch (const vips::VError&) {
        vips_error_clear();
        throw ConversionError::unreadable(sourcePath);
    }
    return streamToFile(destination, out, *picture, [&](TemporaryFile& file, const VImage& pixels) {
        saveToFile(keepingProperties(pixels, format), format, format.lossyQuality(), file);
    });
}

ImageFormat cropFormat(const QString& source, std::optional<ImageFormat> target) {
    if (target) return *target;
    const auto own = ImageFormat::fromFile(source);
    const auto& writable = ImageFormat::available();
    if (own && *own != ImageFormat::pdf &&
        std::find(writable.begin(), writable.end(), *own) != writable.end())
        return *own;
    return ImageFormat::jpeg;
}

} // namespace ImageConverter
