/*
 * Compares addresses with their fragments removed, so a change of fragment alone still counts as
 * home; any other address and every subframe navigation is refused.
 */
#include "IntroPage.h"

IntroPage::IntroPage(QWebEngineProfile* profile, const QUrl& home, QObject* parent)
    : QWebEnginePage(profile, parent)
    , home(home.adjusted(QUrl::RemoveFragment)) {}

bool IntroPage::atHome() const {
    return url().adjusted(QUrl::RemoveFragment) == home;
}

bool IntroPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) {
    return isMainFrame && url.adjusted(QUrl::RemoveFragment) == home;
}
