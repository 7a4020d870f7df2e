/*
 * Turns dropped paths that yielded nothing convertible into a Refusal: a sentence to show and,
 * when files were among them, a request describing them. unsupported first sorts existing paths
 * into files and folders, then reduces the files to distinct labels, which decide between naming
 * one format and using general wording. Those labels come from formatLabel, which also decides how
 * formatDescriptions words each entry. Nothing is stored between calls.
 */
#include "Refusals.h"

#include "ConversionError.h"
#include "InputDetection.h"
#include "LS.h"
#include "platform/FileType.h"

#include <QFileInfo>

namespace ImageConverter {

namespace {

// Bounds the per-file work for descriptions and byte totals on huge drops. The request's count is
// not capped, so with 1,500 files it says 1500 while the bytes cover the first 1,000.
constexpr qsizetype looked = 1000;

} // namespace

std::optional<QString> formatLabel(const QString& path) {
    const QString extension = extensionOf(path);
    if (extension.isEmpty() || extension.size() > 6) return std::nullopt;
    for (const QChar c : extension)
        if (c.unicode() > 127 || !c.isLetterOrNumber()) return std::nullopt;
    return extension.toUpper();
}

QStringList formatDescriptions(const QStringList& paths) {
    QStringList descriptions;
    for (const QString& path : paths.mid(0, looked)) {
        QString entry;
        // An extension that formatLabel rejects, being too long or not plain ASCII, is never
        // copied into the description; such a file is described as having none.
        if (formatLabel(path)) {
            const QString extension = extensionOf(path).toLower();
            const auto type = FileType::declared(extension);
            const QString description = type ? type->description() : QString();
            entry = (description.isEmpty() ? L("알 수 없는 포맷") : description) + QStringLiteral(" (.") +
                    extension + QStringLiteral(")");
        } else {
            entry = L("알 수 없는 포맷 (확장자 없음)");
        }
        if (!descriptions.contains(entry)) descriptions.append(entry);
    }
    return descriptions;
}

std::optional<Refusal> unsupported(const QStringList& paths) {
    QStringList files;
    int folders = 0;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        if (!info.exists()) continue;
        if (info.isDir())
            ++folders;
        else
            files.append(path);
    }
    if (files.isEmpty() && folders == 0) return std::nullopt;
    if (files.isEmpty()) return Refusal{L("이미지나 PDF가 없는 폴더입니다"), std::nullopt};

    // Distinct labels in first-seen order; a file without one counts as a value of its own.
    QStringList labels;
    // Labels are upper-cased, so a.mp4 and b.MP4 share "MP4". Adding a file without an extension
    // gives "MP4" and an empty label: two values, so the general reason is used, while the subject
    // still names MP4.
    for (const QString& file : files) {
        const QString label = formatLabel(file).value_or(QString());
        if (!labels.contains(label)) labels.append(label);
    }
    QStringList named = labels;
    named.removeAll(QString());
    // Files that all lack a label also leave exactly one entry, the empty one, which must not be
    // put into the sentence as a format name.
    const bool single = labels.size() == 1 && !labels.first().isEmpty();

    Refusal refusal;
    refusal.reason = single ? L(LS::format("%@ 파일은 바꿀 수 없습니다", labels.first()))
                            : L("바꿀 수 없는 파일 포맷입니다");
    ImprovementRequest request;
    if (single)
        request.subject = L(LS::format("%@ 파일", labels.first()));
    else if (!named.isEmpty())
        request.subject = named.mid(0, 4).join(QChar(0x00B7)) + L(" 파일");
    else
        request.subject = L("알 수 없는 포맷");
    request.stage = L("파일을 Kelvara에 끌어다 놓았을 때");
    request.formats = formatDescriptions(files);
    request.bytes = reportedBytes(files);
    request.count = files.size();
    refusal.request = request;
    return refusal;
}

qint64 reportedBytes(const QStringList& paths) {
    qint64 bytes = 0;
    for (const QString& path : paths.mid(0, looked))
        bytes += fileSize(path);
    return bytes;
}

} // namespace ImageConverter
