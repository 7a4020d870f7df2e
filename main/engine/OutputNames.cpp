/*
 * Turns input paths and job settings into the names and folders of outputs. baseName and
 * parentFolder take a path apart, tags and tagSuffix turn the settings into a suffix, and the
 * results are put together as an OutputFile::Name. Numbering taken names and making folders is
 * left to OutputFile. combinedPlace instead picks a default place for a whole batch, which the
 * caller may override.
 */
#include "OutputNames.h"

#include "ConversionError.h"
#include "InputDetection.h"
#include "LS.h"
#include "SizeLimit.h"

#include <set>

namespace ImageConverter {

namespace {
QString withoutTrailingSlash(const QString& path) {
    QString trimmed = path;
    // The size check keeps the root "/" from being trimmed to an empty path.
    while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    return trimmed;
}
} // namespace

QString baseName(const QString& path) {
    const QString name = ConversionError::fileName(path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A dot in first place is no extension: ".png" stays ".png" rather than becoming empty.
    return dot > 0 ? name.left(dot) : name;
}

QString parentFolder(const QString& path) {
    // Untrimmed, "/a/b/" would give "/a/b", the folder itself, instead of "/a".
    const QString trimmed = withoutTrailingSlash(path);
    const qsizetype slash = trimmed.lastIndexOf(QLatin1Char('/'));
    if (slash < 0) return QStringLiteral(".");
    if (slash == 0) return QStringLiteral("/");
    return trimmed.left(slash);
}

QStringList tags(std::optional<ImageFormat> format, std::optional<int> width, std::optional<qint64> limit) {
    QStringList list;
    if (format) list.append(format->label());
    if (width) list.append(QString::number(*width) + QStringLiteral("px"));
    if (limit) list.append(SizeLimit::label(*limit));
    return list;
}

QString tagSuffix(const QStringList& tags) {
    if (tags.isEmpty()) return {};
    return QStringLiteral(" (") + tags.join(QChar(0x00B7)) + QStringLiteral(")");
}

OutputFile::Name outputName(const QString& destination, const QString& base, ImageFormat format,
                            const QString& suffix) {
    return {withoutTrailingSlash(destination), base, suffix, format.fileExtension()};
}

QString uniquePath(const QString& destination, const QString& base, ImageFormat format) {
    return OutputFile::firstFree(outputName(destination, base, format));
}

QString makeOutputFolder(const QString& droppedFolder, ImageFormat format,
                         const std::optional<QString>& destination, std::optional<qint64> limit,
                         std::optional<int> width) {
    const QString parent = destination ? withoutTrailingSlash(*destination) : parentFolder(droppedFolder);
    // tags takes width before limit, the reverse of this function's parameters; swapped optionals
    // would still compile.
    const OutputFile::Name name{
        parent, ConversionError::fileName(droppedFolder), tagSuffix(tags(format, width, limit)), {}};
    const auto made = OutputFile::makeFolder(name);
    if (!made.path) throw ConversionError::cannotCreateDestination(made.attempted);
    return *made.path;
}

std::optional<CombinedPlace> combinedPlace(const std::vector<SourceImage>& sources) {
    if (sources.empty()) return std::nullopt;
    std::set<std::optional<QString>> folders;
    for (const SourceImage& source : sources)
        folders.insert(source.folder);
    const SourceImage& first = sources.front();
    // Files without a folder count as one more value in the set, so a mix with a dropped folder
    // falls through to naming by the first file.
    if (folders.size() == 1 && first.folder)
        return CombinedPlace{parentFolder(*first.folder), ConversionError::fileName(*first.folder)};

    const QString stem = baseName(first.path);
    const bool anyPdf =
        std::any_of(sources.begin(), sources.end(), [](const SourceImage& s) { return isPdf(s.path); });
    const QString counter = L(anyPdf ? "개" : "장");
    const QString destination = first.folder ? parentFolder(*first.folder) : parentFolder(first.path);
    if (sources.size() == 1) return CombinedPlace{destination, stem};
    // Three images starting with a.png give "a 외 2장" in Korean; one PDF among them changes the
    // counter to "개".
    return CombinedPlace{destination, L(LS::format("%@ 외 %@%@", stem, qint64(sources.size() - 1), counter))};
}

} // namespace ImageConverter
