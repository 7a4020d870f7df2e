#include "IntroRequestFilter.h"

#include <QFileInfo>
#include <QUrl>

IntroRequestFilter::IntroRequestFilter(const QString& folder, QObject* parent)
    : QWebEngineUrlRequestInterceptor(parent)
    , folder(QFileInfo(folder).canonicalFilePath()) {}

void IntroRequestFilter::interceptRequest(QWebEngineUrlRequestInfo& info) {
    if (!allows(info.requestUrl())) info.block(true);
}

bool IntroRequestFilter::allows(const QUrl& url) const {
    if (folder.isEmpty() || !url.isLocalFile()) return false;
    // Links are resolved first, so a link in the folder cannot lead out of it.
    const QString path = QFileInfo(url.toLocalFile()).canonicalFilePath();
    return path.startsWith(folder + QLatin1Char('/'));
}
