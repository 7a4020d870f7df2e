/*
 * Accepts a URL or argument by ruling out, one check at a time, whatever does not name a local
 * path.
 */
#include "FileUrl.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace FileUrl {

std::optional<QString> localPath(const QUrl& url) {
    if (!url.isValid() || url.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    const QString host = url.host();
    if (!host.isEmpty() && host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    if (url.hasQuery() || url.hasFragment()) return std::nullopt;
    // Decoded before the checks below, so that an escaped null character is caught too.
    const QString path = url.path(QUrl::FullyDecoded);
    if (path.isEmpty() || !path.startsWith(QLatin1Char('/')) || path.contains(QChar(0))) return std::nullopt;
    return path;
}

std::optional<QString> fromArgument(const QString& argument, const QString& folder) {
    if (argument.isEmpty() || argument.contains(QChar(0))) return std::nullopt;
    // An absolute argument comes back unchanged. For "notes:1.png", an existing file wins; without
    // one it is read as a URL and its scheme gives none.
    const QString path = QDir(folder).filePath(argument);
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
    if (scheme.match(argument).hasMatch() && !QFileInfo::exists(path))
        return localPath(QUrl(argument, QUrl::StrictMode));
    return path;
}

} // namespace FileUrl
