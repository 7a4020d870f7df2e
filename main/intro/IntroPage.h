#pragma once
// The page of the introduction: it stays on the address it was opened at. Links, scripts and
// form posts that would lead anywhere else are refused, and no new windows open.

#include <QUrl>
#include <QWebEnginePage>

class IntroPage : public QWebEnginePage {
    Q_OBJECT
public:
    IntroPage(QWebEngineProfile* profile, const QUrl& home, QObject* parent = nullptr);

    // Whether the page currently shows its own address (the fragment aside).
    bool atHome() const;

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;

private:
    QUrl home;
};
