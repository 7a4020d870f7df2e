#pragma once
// The introduction over the whole screen under the pointer: a light wash with the page above it.
// It fades in, waits for the page to say "ready" within 3 seconds, and ends when the page says
// "reveal", when Escape is pressed, or when the page fails. It ends once, with whether the page
// was shown and dismissed by the user.
//
// The program that started it asks now and then whether it still answers ("alive?"); the answer
// comes once the page has run a script, so a hung page is caught as well as a stopped helper.

#include <QPixmap>
#include <QPointer>
#include <QUrl>
#include <QWidget>

class IntroMessages;
class IntroPage;
class QPropertyAnimation;
class QWebEngineProfile;
class QWebEngineView;

class IntroOverlay : public QWidget {
    Q_OBJECT
public:
    // address: the page's file address, fragment included.
    explicit IntroOverlay(const QUrl& address, QWidget* parent = nullptr);
    ~IntroOverlay() override;

    // Shows the overlay on the screen under the pointer and loads the page.
    void start();
    // Starts the end once: fade out, then finished(shown). Later requests are ignored.
    void end(bool shown);

    bool isReady() const { return ready; }
    // Answers through alive() once the page (after "ready"; before it, this program) answers.
    void ping();

Q_SIGNALS:
    // The page said "ready" (once).
    void pageReady();
    // The overlay is gone; emitted exactly once.
    void finished(bool shown);
    // The answer to ping().
    void alive();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void onMessage(const QString& text);
    void finish(bool shown);

    QUrl address;
    QWebEngineProfile* profile = nullptr;
    IntroPage* page = nullptr;
    QWebEngineView* web = nullptr;
    IntroMessages* messages = nullptr;
    QPointer<QPropertyAnimation> fade;
    // The desktop under the overlay before it came up, for the fade-out without compositing.
    QPixmap desktop;
    bool translucent = false;
    bool ready = false;
    bool closing = false;
};
