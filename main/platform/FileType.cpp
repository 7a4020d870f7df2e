/*
 * Wraps a canonical MIME name and answers questions about it from the desktop's MIME database and
 * a small table. A FileType comes from named or declared, both of which store the name the
 * database gives back, so the later comparisons can be plain string matches.
 */
#include "FileType.h"

#include <QMimeDatabase>

namespace {

// The identifiers of the types other systems name; the rest keep their MIME name.
struct Identifier {
    const char* mime;
    const char* identifier;
};
// Keyed by canonical MIME names, since identifier compares them with the stored name; an alias
// entered here would not match.
const Identifier identifiers[] = {
    {"image/jpeg", "public.jpeg"},         {"image/png", "public.png"},
    {"image/heif", "public.heic"},         {"image/webp", "org.webmproject.webp"},
    {"image/tiff", "public.tiff"},         {"image/gif", "com.compuserve.gif"},
    {"image/bmp", "com.microsoft.bmp"},    {"application/pdf", "com.adobe.pdf"},
    {"image/svg+xml", "public.svg-image"}, {"application/illustrator", "com.adobe.illustrator.ai-image"},
    {"image/avif", "public.avif"},
};

bool startsAsImage(const QString& name) {
    return name.startsWith(QLatin1String("image/"));
}

} // namespace

std::optional<FileType> FileType::named(const QString& mimeName) {
    static const QMimeDatabase database;
    const QMimeType type = database.mimeTypeForName(mimeName);
    if (!type.isValid()) return std::nullopt;
    return FileType(type.name());
}

// Asks about a made-up file name, so "png" is looked up as "x.png" and "tar.gz" as "x.tar.gz".
// When several types claim the extension, the first in the database's list is taken.
std::optional<FileType> FileType::declared(const QString& extension) {
    if (extension.isEmpty()) return std::nullopt;
    static const QMimeDatabase database;
    // Globs only: the file itself is never read here.
    const QList<QMimeType> types = database.mimeTypesForFileName(QStringLiteral("x.") + extension);
    if (types.isEmpty()) return std::nullopt;
    return FileType(types.first().name());
}

// A type outside the table, such as image/svg+xml-compressed, answers with its MIME name.
QString FileType::identifier() const {
    for (const Identifier& entry : identifiers)
        if (name == QLatin1String(entry.mime)) return QString::fromLatin1(entry.identifier);
    return name;
}

// The name is tried first, which spares most image types the database lookup; otherwise direct and
// indirect parents are searched. The answers overlap: image/svg+xml conforms to both image and
// SVG.
bool FileType::conformsToImage() const {
    if (startsAsImage(name)) return true;
    static const QMimeDatabase database;
    const QMimeType type = database.mimeTypeForName(name);
    for (const QString& ancestor : type.allAncestors())
        if (startsAsImage(ancestor)) return true;
    return false;
}

bool FileType::conformsToPdf() const {
    return name == QLatin1String("application/pdf");
}

bool FileType::conformsToSvg() const {
    return name == QLatin1String("image/svg+xml") || name == QLatin1String("image/svg+xml-compressed");
}

bool FileType::isIllustrator() const {
    return name == QLatin1String("application/illustrator");
}

QString FileType::description() const {
    static const QMimeDatabase database;
    return database.mimeTypeForName(name).comment();
}
