#pragma once
// What the orb says when a drop holds nothing it can convert, and the fix-request report it
// offers to send about it.

#include "ImprovementRequest.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace ImageConverter {

struct Refusal {
    QString reason;
    std::optional<ImprovementRequest> request;
};

// For dropped items that gave no usable file: none when nothing exists at all; a folder reason
// when only folders came; else the reason naming the file kind, with its report.
std::optional<Refusal> unsupported(const QStringList& paths);
// The upper-cased extension when it is 1 to 6 ASCII letters or digits ("mp4" → "MP4").
std::optional<QString> formatLabel(const QString& path);
// "MPEG-4 video (.mp4)"-style descriptions of the files' kinds, each once, first 1,000 files.
QStringList formatDescriptions(const QStringList& paths);
// The bytes of the first 1,000 files, as a report gives them.
qint64 reportedBytes(const QStringList& paths);

} // namespace ImageConverter
