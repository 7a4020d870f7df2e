/*
 * Shows a web page in a full-screen window that fades in over the desktop and fades out when it
 * ends. start() places the window, loads the page and begins the fade. The page's messages travel
 * through the injected script and the web channel to onMessage, where "ready" marks the page as
 * shown and "reveal" ends it. Failed loads, a dead renderer, the timeout and Escape also lead to
 * end(), which acts once, picks a fade-out and leaves the finished signal to finish(). Whether the
 * window is translucent is settled in the constructor and decides how it paints and fades out.
 */
#include "IntroOverlay.h"

#include "DesktopCover.h"
#include "IntroMessages.h"
#include "IntroPage.h"
#include "IntroRequestFilter.h"

#include <QCursor>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QWebChannel>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <QWindow>

#include <xcb/xcb.h>

namespace {

constexpr int fadeInMs = 500;
constexpr int fadeOutMs = 600;
constexpr int readyWithinMs = 3000;

// Without a compositing manager a translucent window shows black, so the wash becomes opaque.
bool compositing() {
    // Null when the application does not run on X11.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11) return true; // Wayland composes always
    xcb_connection_t* c = x11->connection();
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(0);
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, name.size(), name.constData()), nullptr);
    // No reply counts as no compositing, which leads to the opaque window that works either way.
    if (!atom) return false;
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom->atom), nullptr);
    const bool composed = owner && owner->owner != XCB_NONE;
    // The caller owns xcb replies and releases them with free(), which accepts the null owner of a
    // failed request.
    free(owner);
    free(atom);
    return composed;
}

// Window properties such as the opacity wait in the connection's buffer until something else
// sends; a fade must reach the window manager at every step.
void flushWindowSystem() {
    if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
        xcb_flush(x11->connection());
}

// The page calls window.webkit.messageHandlers.intro.postMessage(v); messages posted before the
// channel is up wait in a queue.
const char* shim = R"js(
(function () {
  var queue = [], target = null;
  window.webkit = window.webkit || {};
  window.webkit.messageHandlers = window.webkit.messageHandlers || {};
  window.webkit.messageHandlers.intro = {
    postMessage: function (v) { if (target) target.postMessage(v); else queue.push(v); }
  };
  window.__kelvaraIntroConnect = function () {
    new QWebChannel(qt.webChannelTransport, function (channel) {
      target = channel.objects.intro;
      queue.forEach(function (v) { target.postMessage(v); });
      queue = [];
    });
  };
})();
)js";

QWebEngineScript script(const QString& name, const QString& source, QWebEngineScript::InjectionPoint at) {
    QWebEngineScript s;
    s.setName(name);
    s.setSourceCode(source);
    s.setInjectionPoint(at);
    // The page's own scripts run in the main world, so only there can they see window.webkit. The
    // web channel below must be set for the same world, or the shim finds no
    // qt.webChannelTransport.
    s.setWorldId(QWebEngineScript::MainWorld);
    s.setRunsOnSubFrames(false);
    return s;
}

} // namespace

IntroOverlay::IntroOverlay(const QUrl& address, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , address(address) {
    // Decided before the native window exists, because a translucent background has to be
    // requested before the window is created.
    translucent = compositing();
    if (translucent) setAttribute(Qt::WA_TranslucentBackground);
    setWindowTitle(QStringLiteral("Kelvara"));
    // The overlay is always light, whatever the desktop's scheme.
    QPalette light;
    light.setColor(QPalette::Window, QColor(246, 246, 248));
    light.setColor(QPalette::WindowText, Qt::black);
    setPalette(light);

    // Off the record: nothing is written to disk.
    profile = new QWebEngineProfile(this);
    profile->setUrlRequestInterceptor(
        new IntroRequestFilter(QFileInfo(address.toLocalFile()).absolutePath(), profile));
    profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);

    page = new IntroPage(profile, address, this);
    page->setBackgroundColor(Qt::transparent);
    QWebEngineSettings* settings = page->settings();
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);

    messages = new IntroMessages(this);
    auto* channel = new QWebChannel(page);
    // The shim looks the object up as channel.objects.intro, so this name must match it.
    channel->registerObject(QStringLiteral("intro"), messages);
    page->setWebChannel(channel, QWebEngineScript::MainWorld);

    QFile channelJs(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    channelJs.open(QIODevice::ReadOnly);
    // Library and shim go in as one script, which fixes their order, and at document creation, so
    // that postMessage exists before the page's first script runs.
    page->scripts().insert(script(QStringLiteral("intro-channel"),
                                  QString::fromUtf8(channelJs.readAll()) + QString::fromUtf8(shim),
                                  QWebEngineScript::DocumentCreation));
    // Connects once the document is parsed. A "ready" posted during parsing sits in the queue
    // until the channel answers, then is sent in its original order.
    page->scripts().insert(script(QStringLiteral("intro-connect"),
                                  QStringLiteral("window.__kelvaraIntroConnect();"),
                                  QWebEngineScript::DocumentReady));

    web = new QWebEngineView(this);
    web->setPage(page);
    web->setAttribute(Qt::WA_TranslucentBackground);

    connect(messages, &IntroMessages::received, this, &IntroOverlay::onMessage);
    connect(page, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        if (!ok) end(false);
    });
    connect(page, &QWebEnginePage::renderProcessTerminated, this, [this] { end(false); });

    // Should the page's script break after it was shown, Escape still gives the screen back.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::ApplicationShortcut);
    // The flag is read when the key is pressed: Escape before "ready" reports a page that was not
    // shown, after it one that was.
    connect(escape, &QShortcut::activated, this, [this] { end(ready); });
}

// Left to Qt, child objects are destroyed in the order they were created, and the profile was
// created before the page. The view goes first because it displays the page.
IntroOverlay::~IntroOverlay() {
    // The page must go before its profile.
    delete web;
    web = nullptr;
    delete page;
    page = nullptr;
}

void IntroOverlay::start() {
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) {
        // The window is still hidden here, so finished is emitted before start() returns; a
        // receiver that quits the event loop needs a queued connection.
        end(false);
        return;
    }
    setGeometry(screen->geometry());
    web->setGeometry(rect());
    // Without compositing no window fades: the fade-out lays this picture over the page instead.
    if (!translucent) desktop = screen->grabWindow(0);
    page->load(address);

    // Set before showing, so the window does not flash at full opacity ahead of the first
    // animation step.
    setWindowOpacity(0.0);
    // Forces the native window to be created; without it windowHandle() can still be null on the
    // next line.
    winId();
    windowHandle()->setScreen(screen);
    showFullScreen();
    raise();
    activateWindow();
    web->setFocus();
    fade = new QPropertyAnimation(this, "windowOpacity", this);
    fade->setDuration(fadeInMs);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    connect(fade, &QPropertyAnimation::valueChanged, this, [] { flushWindowSystem(); });
    fade->start(QAbstractAnimation::DeleteWhenStopped);

    // Only the page's own "ready" message stops this, so a page that loads but stays silent for
    // 3000 ms is ended as not shown.
    QTimer::singleShot(readyWithinMs, this, [this] {
        if (!ready && !closing) end(false);
    });
}

void IntroOverlay::ping() {
    // A page still loading is not tested for a hang, since the timeout in start() already limits
    // that wait.
    if (!ready || !page) {
        Q_EMIT alive();
        return;
    }
    // A page whose renderer hangs never runs this.
    page->runJavaScript(QStringLiteral("1"), QWebEngineScript::ApplicationWorld,
                        [self = QPointer(this)](const QVariant&) {
                            // The result arrives later, when the overlay may be gone; the guarded
                            // pointer is null then.
                            if (self) Q_EMIT self->alive();
                        });
}

void IntroOverlay::onMessage(const QString& text) {
    // Only our own page speaks here.
    if (!page || !page->atHome()) return;
    if (text == QLatin1String("ready")) {
        // A repeated "ready" is dropped, so pageReady is emitted at most once.
        if (ready) return;
        ready = true;
        Q_EMIT pageReady();
    } else if (text == QLatin1String("reveal")) {
        end(true);
    }
}

void IntroOverlay::end(bool shown) {
    // Several causes can arrive together, such as Escape during a fade-out begun by "reveal". The
    // first one decides the shown value, and later calls change nothing.
    if (closing) return;
    closing = true;
    if (fade) fade->stop();
    // With nothing on screen there is nothing to fade, as when start() finds no screen.
    if (!isVisible()) {
        finish(shown);
        return;
    }
    if (translucent) {
        fade = new QPropertyAnimation(this, "windowOpacity", this);
        // Starts from the present opacity, so ending halfway through the fade-in goes from about
        // 0.5 down to 0 instead of jumping to 1 first.
        fade->setStartValue(windowOpacity());
        fade->setEndValue(0.0);
        connect(fade, &QPropertyAnimation::valueChanged, this, [] { flushWindowSystem(); });
    } else {
        // The window stays opaque; the desktop as it was comes up over the page.
        setWindowOpacity(1.0);
        auto* cover = new DesktopCover(desktop, this);
        cover->setGeometry(rect());
        cover->show();
        cover->raise();
        fade = new QPropertyAnimation(cover, "level", this);
        fade->setStartValue(0.0);
        fade->setEndValue(1.0);
    }
    fade->setDuration(fadeOutMs);
    // The shown value is captured here, so a "ready" that arrives during the fade-out does not
    // alter the result.
    connect(fade, &QPropertyAnimation::finished, this, [this, shown] { finish(shown); });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void IntroOverlay::finish(bool shown) {
    // From here a late message from the page can no longer emit pageReady after finished.
    disconnect(messages, nullptr, this, nullptr);
    hide();
    Q_EMIT finished(shown);
}

void IntroOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QColor wash = palette().color(QPalette::Window);
    if (translucent) wash.setAlphaF(0.35);
    // Source mode replaces the pixels, alpha included. Blending would lay each repaint's 35
    // percent wash over the previous one and make the window steadily more opaque.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), wash);
}
