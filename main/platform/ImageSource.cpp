#include "ImageSource.h"

#include "DecodeWatch.h"
#include "MetadataBounds.h"
#include "Vips.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>

namespace {

struct Loader {
    const char* file;
    const char* buffer;
    const char* mime;
};

// The trusted decoders, in the order they are asked.
const Loader loaders[] = {
    {"jpegload", "jpegload_buffer", "image/jpeg"}, {"pngload", "pngload_buffer", "image/png"},
    {"webpload", "webpload_buffer", "image/webp"}, {"tiffload", "tiffload_buffer", "image/tiff"},
    {"gifload", "gifload_buffer", "image/gif"},    {"heifload", "heifload_buffer", "image/heif"},
};

bool isRegularFile(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

// Deflate packs at most 1,032 bytes into one: a PNG file smaller than its rows at one bit a
// pixel allow cannot hold them, and decoding it would only make a huge blank picture.
bool pngCanHold(qint64 fileBytes, qint64 width, qint64 height) {
    const qint64 rows = height * (1 + (width + 7) / 8);
    return fileBytes >= rows / 1032;
}

qint64 sizeOf(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? qint64(info.st_size) : 0;
}

// Whether what the loader parses before the pixels stays within bounds.
bool metadataWithin(const Loader& loader, QIODevice& content) {
    if (!content.open(QIODevice::ReadOnly)) return false;
    if (QLatin1String(loader.mime) == QLatin1String("image/jpeg")) return MetadataBounds::jpegWithin(content);
    if (QLatin1String(loader.mime) == QLatin1String("image/png")) return MetadataBounds::pngWithin(content);
    if (QLatin1String(loader.mime) == QLatin1String("image/heif")) return MetadataBounds::heifWithin(content);
    return true;
}

bool looksLikeBmp(QIODevice& device) {
    return device.peek(2) == "BM" && QImageReader(&device, "bmp").canRead();
}

// HEIF files hold HEVC (HEIC) or AV1 (AVIF) pictures.
QString heifKind(const vips::VImage& image) {
    if (image.get_typeof("heif-compression") &&
        QString::fromUtf8(image.get_string("heif-compression")) == QLatin1String("av1"))
        return QStringLiteral("image/avif");
    return QStringLiteral("image/heif");
}

// Runs one named loader; the generic lookup could pick a loader we do not trust.
vips::VImage load(const QString& loader, const QString& path, const std::shared_ptr<const QByteArray>& bytes,
                  VipsAccess access) {
    vips::VImage out;
    // A decoder's error fails the load: a damaged file must not come out half grey or black.
    // libjpeg reports damaged compressed data ("Corrupt JPEG data") only as warnings.
    const bool jpeg = loader.startsWith(QLatin1String("jpegload"));
    vips::VOption* options = vips::VImage::option()
                                 ->set("access", access)
                                 ->set("fail_on", jpeg ? VIPS_FAIL_ON_WARNING : VIPS_FAIL_ON_ERROR)
                                 ->set("out", &out);
    VipsBlob* blob = nullptr;
    const QByteArray name = QFile::encodeName(path);
    if (bytes) {
        blob = vips_blob_new(nullptr, bytes->constData(), size_t(bytes->size()));
        options->set("buffer", blob);
    } else {
        options->set("filename", name.constData());
    }
    try {
        vips::VImage::call(loader.toLatin1().constData(), options);
    } catch (...) {
        if (blob) vips_area_unref(VIPS_AREA(blob));
        throw;
    }
    if (blob) vips_area_unref(VIPS_AREA(blob));
    return out;
}

vips::VImage fromQImage(QImage image) {
    image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    const int bands = image.hasAlphaChannel() ? 4 : 3;
    // new_from_memory_copy keeps its own pixels; rows of a QImage may be padded.
    std::vector<unsigned char> packed(size_t(image.width()) * size_t(image.height()) * size_t(bands));
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(packed.data() + size_t(y) * size_t(image.width()) * size_t(bands), image.constScanLine(y),
                    size_t(image.width()) * size_t(bands));
    VipsImage* copy = vips_image_new_from_memory_copy(packed.data(), packed.size(), image.width(),
                                                      image.height(), bands, VIPS_FORMAT_UCHAR);
    if (!copy) throw vips::VError();
    return vips::VImage(copy).copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

} // namespace

const QStringList& ImageSource::contentTypes() {
    static const QStringList types = [] {
        QStringList all;
        for (const Loader& loader : loaders)
            all.append(QString::fromLatin1(loader.mime));
        // HEIF files holding AV1 pictures, and BMP read through Qt.
        all.insert(all.indexOf(QStringLiteral("image/heif")) + 1, QStringLiteral("image/avif"));
        all.append(QStringLiteral("image/bmp"));
        return all;
    }();
    return types;
}

std::optional<QString> ImageSource::contentTypeOf(const QString& path) {
    Vips::start();
    const QByteArray name = QFile::encodeName(path);
    for (const Loader& loader : loaders) {
        if (!vips_foreign_is_a(loader.file, name.constData())) continue;
        if (QLatin1String(loader.file) != QLatin1String("heifload")) return QString::fromLatin1(loader.mime);
        // Telling HEIC from AVIF takes libheif's reading of the whole item table: one beyond
        // bounds is left unread here, and refused as unreadable when it is opened.
        QFile content(path);
        if (!metadataWithin(loader, content)) return QString::fromLatin1(loader.mime);
        try {
            return heifKind(load(QString::fromLatin1(loader.file), path, nullptr, VIPS_ACCESS_SEQUENTIAL));
        } catch (const vips::VError&) {
            vips_error_clear();
            return std::nullopt;
        }
    }
    QFile device(path);
    if (device.open(QIODevice::ReadOnly) && looksLikeBmp(device)) return QStringLiteral("image/bmp");
    return std::nullopt;
}

bool ImageSource::readHeader(const QString& loaderName, const QString& mime) {
    try {
        const vips::VImage image = load(loaderName, file, bytes, VIPS_ACCESS_SEQUENTIAL);
        loader = loaderName;
        type = mime == QLatin1String("image/heif") ? heifKind(image) : mime;
        images = image.get_typeof("n-pages") ? std::max(1, image.get_int("n-pages")) : 1;
        header.width = image.width();
        header.height = image.height();
        header.orientation =
            image.get_typeof(VIPS_META_ORIENTATION) ? image.get_int(VIPS_META_ORIENTATION) : 1;
        if (header.orientation < 1 || header.orientation > 8) header.orientation = 1;
        header.hasAlpha = image.has_alpha();
        return true;
    } catch (const vips::VError&) {
        vips_error_clear();
        return false;
    }
}

std::optional<ImageSource> ImageSource::open(const QString& path) {
    // A FIFO or a device named like an image would block or never end.
    if (!isRegularFile(path)) return std::nullopt;
    Vips::start();
    const QByteArray name = QFile::encodeName(path);
    ImageSource source;
    source.file = path;
    for (const Loader& loader : loaders) {
        if (!vips_foreign_is_a(loader.file, name.constData())) continue;
        QFile content(path);
        if (!metadataWithin(loader, content)) return std::nullopt;
        if (!source.readHeader(QString::fromLatin1(loader.file), QString::fromLatin1(loader.mime)))
            return std::nullopt;
        return source;
    }
    QFile device(path);
    if (!device.open(QIODevice::ReadOnly) || !looksLikeBmp(device)) return std::nullopt;
    QImageReader reader(&device, "bmp");
    // A negative height is a picture stored top row first, as valid as the usual order.
    const QSize size = reader.size();
    if (size.width() <= 0 || size.height() == 0) return std::nullopt;
    source.loader = QStringLiteral("bmp");
    source.type = QStringLiteral("image/bmp");
    source.header.width = size.width();
    source.header.height = std::abs(qint64(size.height()));
    source.header.hasAlpha =
        QImage::toPixelFormat(reader.imageFormat()).alphaUsage() == QPixelFormat::UsesAlpha;
    return source;
}

std::optional<ImageSource> ImageSource::openData(QByteArray data) {
    Vips::start();
    ImageSource source;
    source.bytes = std::make_shared<const QByteArray>(std::move(data));
    for (const Loader& loader : loaders) {
        if (!vips_foreign_is_a_buffer(loader.buffer, source.bytes->constData(), size_t(source.bytes->size())))
            continue;
        QBuffer content;
        content.setData(*source.bytes);
        if (!metadataWithin(loader, content)) return std::nullopt;
        if (!source.readHeader(QString::fromLatin1(loader.buffer), QString::fromLatin1(loader.mime)))
            return std::nullopt;
        return source;
    }
    return std::nullopt;
}

vips::VImage ImageSource::image(VipsAccess access) const {
    if (loader == QLatin1String("bmp")) {
        QImageReader reader(file, "bmp");
        reader.setAllocationLimit(0);
        const QImage decoded = reader.read();
        if (decoded.isNull()) throw vips::VError("bmp: cannot decode " + file.toStdString());
        return fromQImage(decoded);
    }
    const qint64 held = bytes ? bytes->size() : sizeOf(file);
    if (type == QLatin1String("image/png") && !pngCanHold(held, header.width, header.height))
        throw vips::VError("png: the file is too short to hold its pixels: " + file.toStdString());
    return DecodeWatch::watched(load(loader, file, bytes, access), file);
}
