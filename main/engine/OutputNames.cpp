#include "OutputNames.h"

#include "ConversionError.h"
#include "InputDetection.h"
#include "LS.h"
#include "SizeLimit.h"

#include <set>

namespace ImageConverter {

namespace {
QString withoutTrailingSlash(const QString& url) {
    QString path = url;
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}
} // namespace

QString baseName(const QString& url) {
    const QString name = ConversionError::fileName(url);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.left(dot) : name;
}

QString parentFolder(const QString& url) {
    const QString path = withoutTrailingSlash(url);
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0) return QStringLiteral(".");
    if (slash == 0) return QStringLiteral("/");
    return path.left(slash);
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

OutputFile::Name outputName(const QString& folder, const QString& base, ImageFormat format,
                            const QString& suffix) {
    return {withoutTrailingSlash(folder), base, suffix, format.fileExtension()};
}

QString uniqueURL(const QString& folder, const QString& base, ImageFormat format, const QString& suffix) {
    return OutputFile::firstFree(outputName(folder, base, format, suffix));
}

QString makeOutputFolder(const QString& droppedFolder, ImageFormat format, const std::optional<QString>& in,
                         std::optional<qint64> limit, std::optional<int> width) {
    const QString parent = in ? withoutTrailingSlash(*in) : parentFolder(droppedFolder);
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
    if (folders.size() == 1 && first.folder)
        return CombinedPlace{parentFolder(*first.folder), ConversionError::fileName(*first.folder)};

    const QString stem = baseName(first.url);
    const bool anyPDF =
        std::any_of(sources.begin(), sources.end(), [](const SourceImage& s) { return isPDF(s.url); });
    const QString counter = L(anyPDF ? "개" : "장");
    const QString dir = first.folder ? parentFolder(*first.folder) : parentFolder(first.url);
    if (sources.size() == 1) return CombinedPlace{dir, stem};
    return CombinedPlace{dir, L(LS::format("%@ 외 %@%@", stem, qint64(sources.size() - 1), counter))};
}

} // namespace ImageConverter
