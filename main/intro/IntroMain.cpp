// kelvara-intro <page> [<version>]: shows the introduction page over the screen. Prints "ready"
// when the page has come up; exits 0 when the user dismissed a page that was shown, else 1.
// Lines on its input from the program that started it: "alive?" is answered "alive" once the
// page answers; "end" ends the overlay as Escape does.

#include "IntroOverlay.h"
#include "platform/AppInfo.h"
#include "platform/IntroAddress.h"

#include <QApplication>
#include <QFileInfo>
#include <QSocketNotifier>

#include <cstdio>

#include <unistd.h>

int main(int argc, char** argv) {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("kelvara-intro"));
    app.setDesktopFileName(AppInfo::programIdentifier());

    const QStringList args = app.arguments();
    if (args.size() < 2 || args.size() > 3 || !QFileInfo(args[1]).isFile()) {
        std::fputs("usage: kelvara-intro <page.html> [<version>]\n", stderr);
        return 2;
    }
    const std::optional<QString> version = args.size() == 3 ? std::optional(args[2]) : std::nullopt;

    IntroOverlay overlay(IntroAddress::pageUrl(args[1], version));
    QObject::connect(&overlay, &IntroOverlay::pageReady, [] {
        std::fputs("ready\n", stdout);
        std::fflush(stdout);
    });
    QObject::connect(
        &overlay, &IntroOverlay::finished, &app, [&app](bool shown) { app.exit(shown ? 0 : 1); },
        Qt::QueuedConnection);
    QObject::connect(&overlay, &IntroOverlay::alive, [] {
        std::fputs("alive\n", stdout);
        std::fflush(stdout);
    });
    // The requests of the program that started it, a line each; its end ends nothing here.
    QByteArray pending;
    QSocketNotifier requests(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&requests, &QSocketNotifier::activated, [&] {
        char buffer[256];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            requests.setEnabled(false);
            return;
        }
        pending.append(buffer, n);
        for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            const QByteArray line = pending.left(end);
            pending.remove(0, end + 1);
            if (line == "alive?")
                overlay.ping();
            else if (line == "end")
                overlay.end(overlay.isReady());
        }
        // Nothing but short requests comes here.
        if (pending.size() > 1024) pending.clear();
    });
    overlay.start();
    return app.exec();
}
