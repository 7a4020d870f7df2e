#pragma once
// Where outputs go and what they are called. Settings travel in names as a tag suffix:
// " (JPG·1200px·1.5 MB)". A taken name gets the next number and nothing is ever overwritten.

#include "ImageFormat.h"
#include "SourceImage.h"
#include "platform/OutputFile.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace ImageConverter {

// "a.b.png" → "a.b"; a trailing "/" is ignored.
QString baseName(const QString& path);
// The folder that holds path.
QString parentFolder(const QString& path);

// The tags of a job's settings, in their fixed order: format label, width ("1200px"), limit label.
QStringList tags(std::optional<ImageFormat> format, std::optional<int> width, std::optional<qint64> limit);
// " (" + tags joined with "·" + ")", or empty for no tags.
QString tagSuffix(const QStringList& tags);

// The output file base + suffix + "." + extension in the destination folder; uniquePath gives
// its first free numbered path.
OutputFile::Name outputName(const QString& destination, const QString& base, ImageFormat format,
                            const QString& suffix = {});
QString uniquePath(const QString& destination, const QString& base, ImageFormat format);

// Makes the output folder for the inputs of a dropped folder: its name with the job's tags, in
// the destination or beside the dropped folder. Throws cannotCreateDestination naming the folder
// it tried.
QString makeOutputFolder(const QString& droppedFolder, ImageFormat format,
                         const std::optional<QString>& destination, std::optional<qint64> limit,
                         std::optional<int> width);

// The default folder and base name of a PDF merged from sources; none for no sources.
struct CombinedPlace {
    QString destination;
    QString base;
    friend bool operator==(const CombinedPlace&, const CombinedPlace&) = default;
};
std::optional<CombinedPlace> combinedPlace(const std::vector<SourceImage>& sources);

} // namespace ImageConverter
