// kelvara-intro <page> [<version>]: shows the introduction page over the screen. Prints "ready"
// when the page has come up; exits 0 when the user dismissed a page that was shown, else 1.

#include "IntroOverlay.h"
#include "platform/IntroAddress.h"

#include <QApplication>
#include <QFileInfo>
#include <QTextStream>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("kelvara-intro"));
    app.setDesktopFileName(QStringLiteral("app.kelvara.prototype"));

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
    overlay.start();
    return app.exec();
}
