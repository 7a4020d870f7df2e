#pragma once
// Where the introduction's pages live and the address a page is opened at. Header only: the
// introduction's own helper program uses it too.

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QUrl>

#include <optional>

namespace IntroAddress {

// A version the page may see: ASCII digits and points only, not empty. Anything else could carry
// text into the page, so it is left out.
inline bool isPageVersion(const QString& version) {
    if (version.isEmpty()) return false;
    for (QChar c : version)
        if (!((c >= u'0' && c <= u'9') || c == u'.')) return false;
    return true;
}

// The page for a language code ("ko", "en", "ja") in folder; none when it is missing.
inline std::optional<QString> pagePath(const QString& folder, const QString& languageCode) {
    const QString path = QDir(folder).filePath(QStringLiteral("intro-%1.html").arg(languageCode));
    if (!QFileInfo(path).isFile()) return std::nullopt;
    return QFileInfo(path).absoluteFilePath();
}

// The page's file address, with "#update=<version>" after an update when the version may be shown.
inline QUrl pageUrl(const QString& pagePath, const std::optional<QString>& updatedTo) {
    QUrl url = QUrl::fromLocalFile(QFileInfo(pagePath).absoluteFilePath());
    if (updatedTo && isPageVersion(*updatedTo)) url.setFragment(QStringLiteral("update=") + *updatedTo);
    return url;
}

} // namespace IntroAddress
