/*
 * Answers questions about a format from one row of a fixed table and builds the lists of formats
 * that menus and searches go through. A format is only an enum value, and each property is looked
 * up by using that value as the row index. The lists of writable formats depend on available(),
 * which asks the encoders once and keeps the answer unless setAvailable() has put another list in
 * its place. Text and files are turned back into formats by searching allCases() for an equal word
 * or type identifier.
 */
#include "ImageFormat.h"

#include "ImageEncoding.h"
#include "InputDetection.h"
#include "LS.h"
#include "platform/UserSettings.h"

std::optional<std::vector<ImageFormat>> ImageFormat::standIn;

namespace {

struct Facts {
    const char* raw;
    const char* label;
    const char* extension;
    const char* utType;
    const char* mime;
    bool alpha;
    double quality; // < 0: none
    ImageFormat::Tint tint;
    const char* caption;
};

// The rows follow the order of ImageFormat::Value, since of() indexes by it: webp is 3 and finds
// the fourth row. A new format needs its enum value, its row here at the same position and its
// entry in allCases().
const Facts facts[] = {
    {"jpeg", "JPG", "jpg", "public.jpeg", "image/jpeg", false, 0.92, {1.00, 0.48, 0.35}, "범용"},
    {"png", "PNG", "png", "public.png", "image/png", true, -1, {0.25, 0.80, 0.74}, "무손실"},
    {"heic", "HEIC", "heic", "public.heic", "image/heif", true, 0.85, {0.62, 0.52, 0.98}, "고효율"},
    {"webp", "WebP", "webp", "org.webmproject.webp", "image/webp", true, 0.90, {0.36, 0.62, 0.98}, "웹"},
    {"tiff", "TIFF", "tiff", "public.tiff", "image/tiff", true, -1, {0.96, 0.74, 0.27}, "인쇄"},
    {"gif", "GIF", "gif", "com.compuserve.gif", "image/gif", true, -1, {0.96, 0.42, 0.68}, "웹·단순"},
    {"bmp", "BMP", "bmp", "com.microsoft.bmp", "image/bmp", false, -1, {0.55, 0.62, 0.72}, "비압축"},
    {"pdf", "PDF", "pdf", "com.adobe.pdf", "application/pdf", true, -1, {0.86, 0.40, 0.36}, "문서"},
};

// There is no range check, so the value has to be one of the enum's.
const Facts& of(ImageFormat f) {
    return facts[static_cast<int>(ImageFormat::Value(f))];
}

} // namespace

QString ImageFormat::toString() const {
    return QString::fromLatin1(of(*this).raw);
}
QString ImageFormat::label() const {
    return QString::fromLatin1(of(*this).label);
}
QString ImageFormat::fileExtension() const {
    return QString::fromLatin1(of(*this).extension);
}
QString ImageFormat::utType() const {
    return QString::fromLatin1(of(*this).utType);
}
QString ImageFormat::mimeType() const {
    return QString::fromLatin1(of(*this).mime);
}
bool ImageFormat::supportsAlpha() const {
    return of(*this).alpha;
}
ImageFormat::Tint ImageFormat::tint() const {
    return of(*this).tint;
}
QString ImageFormat::caption() const {
    return L(LS(of(*this).caption));
}

std::optional<double> ImageFormat::lossyQuality() const {
    const double q = of(*this).quality;
    // Any negative table value means that the format has no quality: png's -1 gives none, jpeg's
    // 0.92 is returned as it stands.
    if (q < 0) return std::nullopt;
    return q;
}

std::optional<ImageFormat> ImageFormat::fromString(const QString& text) {
    // Compares with the stored word only, so "jpeg" is found while "jpg" and "JPEG" are not.
    for (ImageFormat f : allCases())
        if (f.toString() == text) return f;
    return std::nullopt;
}

std::optional<ImageFormat> ImageFormat::fromFile(const QString& path) {
    const auto type = ImageConverter::fileType(path);
    if (!type) return std::nullopt;
    // By exact type, never by inheritance: a camera raw file inherits TIFF but is no TIFF.
    const QString identifier = type->identifier();
    for (ImageFormat f : allCases())
        if (f.utType() == identifier) return f;
    return std::nullopt;
}

const std::vector<ImageFormat>& ImageFormat::allCases() {
    static const std::vector<ImageFormat> all{jpeg, png, heic, webp, tiff, gif, bmp, pdf};
    return all;
}

const std::vector<ImageFormat>& ImageFormat::defaultMenu() {
    static const std::vector<ImageFormat> menu{jpeg, png, heic, tiff, gif, pdf};
    return menu;
}

std::vector<ImageFormat> ImageFormat::availableFrom(const std::set<QString>& writableTypes) {
    std::vector<ImageFormat> formats;
    // PDF needs no identifier in the set: an empty set gives just pdf, and one holding only
    // "public.png" gives png and pdf.
    for (ImageFormat f : allCases())
        if (f == pdf || writableTypes.count(f.utType())) formats.push_back(f);
    return formats;
}

std::vector<ImageFormat> ImageFormat::writableInMenuOrder() {
    std::vector<ImageFormat> ordered = defaultMenu();
    // Adds what the default menu lacks, so the order becomes jpeg, png, heic, tiff, gif, pdf,
    // webp, bmp before the formats that cannot be written drop out.
    for (ImageFormat f : allCases())
        if (std::find(ordered.begin(), ordered.end(), f) == ordered.end()) ordered.push_back(f);
    const auto& writable = available();
    std::vector<ImageFormat> kept;
    for (ImageFormat f : ordered)
        if (std::find(writable.begin(), writable.end(), f) != writable.end()) kept.push_back(f);
    return kept;
}

std::vector<ImageFormat> ImageFormat::writableImagesInMenuOrder() {
    std::vector<ImageFormat> formats = writableInMenuOrder();
    std::erase(formats, pdf);
    return formats;
}

void ImageFormat::setAvailable(std::optional<std::vector<ImageFormat>> formats) {
    standIn = std::move(formats);
}

const std::vector<ImageFormat>& ImageFormat::available() {
    if (standIn) return *standIn;
    static const std::vector<ImageFormat> formats = [] {
        std::set<QString> writable;
        for (ImageFormat f : allCases())
            if (f != pdf && ImageConverter::writes(f)) writable.insert(f.utType());
        return availableFrom(writable);
    }();
    return formats;
}

std::vector<ImageFormat> ImageFormat::menu(const Defaults& store) {
    std::vector<ImageFormat> stored;
    for (const QString& word : UserSettings::formatMenu.value(store))
        if (const auto f = fromString(word)) stored.push_back(*f);
    // Unknown words were skipped above, so this applies only when no word names a format. The
    // writable filter comes afterwards: stored words that name only unwritable formats give an
    // empty menu, not the default one.
    if (stored.empty()) stored = defaultMenu();
    const auto& writable = available();
    std::vector<ImageFormat> menu;
    for (ImageFormat f : stored)
        if (std::find(writable.begin(), writable.end(), f) != writable.end()) menu.push_back(f);
    return menu;
}
