#pragma once
// Keeps the page to its own folder: every request that is not a local file inside that folder
// is blocked, so the page can reach neither the network nor the rest of the disk.

#include <QString>
#include <QWebEngineUrlRequestInterceptor>

class IntroRequestFilter : public QWebEngineUrlRequestInterceptor {
    Q_OBJECT
public:
    IntroRequestFilter(const QString& folder, QObject* parent = nullptr);

    void interceptRequest(QWebEngineUrlRequestInfo& info) override;
    // Whether a request for url may go ahead.
    bool allows(const QUrl& url) const;

private:
    QString folder; // canonical, without a trailing slash
};
