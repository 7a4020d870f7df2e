#include "InputDetection.h"

#include "TypeCache.h"
#include "platform/BoundedDrawing.h"
#include "platform/NaturalOrder.h"
#include "platform/Vips.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <cmath>
#include <mutex>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Stamp = TypeCache::Stamp;

// Enough for a folder of many thousands of files to be read once when it is dragged again; a few
// megabytes at most.
TypeCache& sniffCache() {
    // Left to the end of the process: a check still running in the background may use it.
    static TypeCache* cache = new TypeCache(ImageConverter::sniffCacheCapacity);
    return *cache;
}

std::mutex svgLock;
struct SvgEntry {
    QString key;
    QByteArray data;
};
SvgEntry& svgCache() {
    static SvgEntry entry;
    return entry;
}

QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

// stat() follows symbolic links, as the detection reads the file they point to.
std::optional<struct stat> statOf(const QString& path) {
    struct stat info {};
    if (::stat(native(path).constData(), &info) != 0) return std::nullopt;
    return info;
}

Stamp stampOf(const struct stat& info) {
    return {info.st_mtim.tv_sec, info.st_mtim.tv_nsec, info.st_size};
}

const QByteArray pdfHeader("%PDF-");

std::optional<FileType> pdfType() {
    return FileType::named(QStringLiteral("application/pdf"));
}

} // namespace

namespace ImageConverter {

QString extensionOf(const QString& path) {
    const QString name = ConversionError::fileName(path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A name that starts with its only dot ("·png") has no extension.
    if (dot <= 0 || dot == name.size() - 1) return {};
    return name.mid(dot + 1);
}

std::optional<FileType> fileType(const QString& path) {
    const auto declared = FileType::declared(extensionOf(path));
    if (!declared) return sniffedType(path, false);
    if (declared->isIllustrator()) {
        const auto content = sniffedType(path, true);
        if (content && content->conformsToPdf()) return content;
        return std::nullopt;
    }
    if (declared->conformsToImage() || declared->conformsToPdf()) return declared;
    return sniffedType(path, true);
}

bool isImage(const QString& path) {
    const auto type = fileType(path);
    return type && type->conformsToImage();
}

bool isPdf(const QString& path) {
    const auto type = fileType(path);
    return type && type->conformsToPdf();
}

bool isSupported(const QString& path) {
    const auto type = fileType(path);
    if (!type) return false;
    if (type->conformsToSvg()) return svgRenderable();
    return type->conformsToImage() || type->conformsToPdf();
}

std::optional<FileType> sniffedType(const QString& path, bool strictPdf) {
    const auto info = statOf(path);
    if (!info || !S_ISREG(info->st_mode)) return std::nullopt;
    const Stamp stamp = stampOf(*info);
    if (const auto known = sniffCache().find(path, stamp)) return *known;
    const auto type = readType(path, strictPdf);
    sniffCache().insert(path, stamp, type);
    return type;
}

std::size_t sniffCacheSize() {
    return sniffCache().size();
}

std::optional<FileType> readType(const QString& path, bool strictPdf) {
    // Never opened without O_NONBLOCK: a FIFO swapped in since the check must not block.
    const int fd = ::open(native(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    struct stat info {};
    QByteArray head;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        head.resize(1024);
        const ssize_t got = ::read(fd, head.data(), size_t(head.size()));
        head.resize(got > 0 ? got : 0);
    }
    ::close(fd);
    if (head.isEmpty()) return std::nullopt;

    const qsizetype marker = head.indexOf(pdfHeader);
    if (marker >= 0 && (!strictPdf || marker <= 15)) return pdfType();

    const auto content = ImageSource::contentTypeOf(path);
    if (!content) return std::nullopt;
    const auto type = FileType::named(*content);
    if (!type || !type->conformsToImage()) return std::nullopt;
    return type;
}

QStringList supportedTypes() {
    QStringList types = ImageSource::contentTypes();
    if (svgRenderable()) types.append(QStringLiteral("image/svg+xml"));
    types.append(QStringLiteral("application/pdf"));
    return types;
}

bool svgRenderable() {
    static const bool renderable = [] {
        const QByteArray probe = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\">"
                                 "<rect width=\"8\" height=\"8\" fill=\"black\"/></svg>";
        return rasterize(probe).has_value();
    }();
    return renderable;
}

std::optional<QByteArray> rasterize(const QByteArray& svg, const BoundedDrawing::Limits& drawingLimits) {
    // Drawn in the bounded helper: a small drawing can ask for any amount of work.
    return BoundedDrawing::svg(svg, drawingLimits);
}

ImageSource svgSource(const QString& path, const BoundedDrawing::Limits& drawingLimits) {
    const auto info = statOf(path);
    const Stamp stamp = info ? stampOf(*info) : Stamp{};
    const QString key = path + QStringLiteral("|") + QString::number(stamp.seconds) + QStringLiteral(".") +
                        QString::number(stamp.nanoseconds) + QStringLiteral("|") +
                        QString::number(stamp.size);
    QByteArray png;
    {
        std::lock_guard guard(svgLock);
        if (svgCache().key == key) png = svgCache().data;
    }
    if (png.isEmpty()) {
        // The size is checked before anything is read, and no more is read than could be drawn:
        // the file may have grown since.
        if (!svgRenderable() || !info || !S_ISREG(info->st_mode) ||
            info->st_size > BoundedDrawing::largestSvg)
            throw ConversionError::unreadable(path);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) throw ConversionError::unreadable(path);
        const auto drawn = rasterize(file.read(BoundedDrawing::largestSvg + 1), drawingLimits);
        if (!drawn) throw ConversionError::unreadable(path);
        png = *drawn;
        std::lock_guard guard(svgLock);
        svgCache() = {key, png};
    }
    auto source = ImageSource::openData(png);
    if (!source || source->count() < 1) throw ConversionError::unreadable(path);
    return *source;
}

// A name that is not valid in the file system's encoding (UTF-8) reaches us with replacement
// characters and cannot be opened under that name. It is kept, so that it is reported as a file
// that cannot be read rather than left out without a word.
static bool undecodable(const QString& path) {
    return path.contains(QChar::ReplacementCharacter) && isSupported(path);
}

namespace {
struct Entry {
    QString name;
    // Whether the name opens the file again: false for bytes that are not UTF-8.
    bool decodable = true;
};

// Every entry of the folder but "." and "..". Qt's own listing leaves out names that are not
// UTF-8 without a word; here they come with replacement characters.
std::vector<Entry> entriesOf(const QString& folder) {
    std::vector<Entry> entries;
    DIR* directory = ::opendir(native(folder).constData());
    if (!directory) return entries;
    while (const dirent* entry = ::readdir(directory)) {
        const QByteArray raw(entry->d_name);
        if (raw == "." || raw == "..") continue;
        const QString name = QFile::decodeName(raw);
        entries.push_back({name, QFile::encodeName(name) == raw});
    }
    ::closedir(directory);
    return entries;
}
} // namespace

std::vector<SourceImage> expand(const QStringList& paths) {
    std::vector<SourceImage> sources;
    for (const QString& path : paths) {
        const auto info = statOf(path);
        if (!info) {
            if (undecodable(path)) sources.push_back({path, std::nullopt});
            continue;
        }
        if (!S_ISDIR(info->st_mode)) {
            if (isSupported(path)) sources.push_back({path, std::nullopt});
            continue;
        }
        QStringList children;
        const QString folder = path.endsWith(QLatin1Char('/')) && path.size() > 1 ? path.chopped(1) : path;
        for (const Entry& entry : entriesOf(folder)) {
            if (entry.name.startsWith(QLatin1Char('.'))) continue;
            const QString child = folder + QStringLiteral("/") + entry.name;
            if (!entry.decodable) {
                if (isSupported(child)) children.append(child);
                continue;
            }
            // Only files, also through links: a subfolder named "Album.png" is no image.
            const auto childInfo = statOf(child);
            if (!childInfo || !S_ISREG(childInfo->st_mode)) continue;
            if (isSupported(child)) children.append(child);
        }
        std::sort(children.begin(), children.end(), [](const QString& a, const QString& b) {
            return NaturalOrder::less(ConversionError::fileName(a), ConversionError::fileName(b));
        });
        for (const QString& child : children)
            sources.push_back({child, path});
    }
    return sources;
}

int validate(const QString& path, const BoundedDrawing::Limits& drawingLimits) {
    const auto type = fileType(path);
    if (type && type->conformsToPdf()) return openPdf(path)->pageCount();
    validatedSource(path, drawingLimits);
    return 1;
}

std::shared_ptr<PdfDocument> openPdf(const QString& path) {
    PdfDocument::Status status;
    auto document = PdfDocument::open(path, &status);
    if (status == PdfDocument::Status::locked) throw ConversionError::locked(path);
    if (!document || document->pageCount() < 1) throw ConversionError::unreadable(path);
    return document;
}

ImageSource validatedSource(const QString& path, const BoundedDrawing::Limits& drawingLimits) {
    const auto type = fileType(path);
    if (type && type->conformsToSvg()) return svgSource(path, drawingLimits);
    auto source = ImageSource::open(path);
    if (!source || source->count() < 1) throw ConversionError::unreadable(path);
    const auto& header = source->properties();
    if (header.width > 0 && header.height > 0 && header.width * header.height > maxPixels)
        throw ConversionError::tooLarge(path);
    return *source;
}

std::optional<ImageSource> headerSource(const QString& path) {
    const auto type = fileType(path);
    if (type && type->conformsToSvg()) {
        try {
            return svgSource(path);
        } catch (const ConversionError&) {
            return std::nullopt;
        }
    }
    return ImageSource::open(path);
}

qint64 pixelCount(const QString& path) {
    const auto source = headerSource(path);
    if (!source) return 1;
    const auto& header = source->properties();
    return std::max<qint64>(1, header.width * header.height);
}

qint64 orientedWidth(const QString& path) {
    const auto source = headerSource(path);
    if (!source) return 0;
    const auto& header = source->properties();
    return header.orientation >= 5 ? header.height : header.width;
}

qint64 fileSize(const QString& path) {
    const auto info = statOf(path);
    return info ? qint64(info->st_size) : 0;
}

} // namespace ImageConverter
