// A run of the program as the usage counters see it: launched with the watchdog, ended by the
// session's signals through the event loop, or killed. Prints "running" once launched and, after
// a clean end, whether the watchdog's thread was stopped.
//
//   usage_run_tool <defaults file>

#include "controller/services/Usage.h"
#include "controller/services/UsageDiagnostics.h"
#include "platform/AppInfo.h"
#include "platform/Defaults.h"
#include "platform/QuitSignals.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) return 2;
    Defaults store(QString::fromLocal8Bit(argv[1]));
    Defaults::setStandard(&store);
    AppInfo::install(AppInfo(QJsonObject{{"KelvaraPublicEDKey", "a-key-for-tests"}}));

    QObject::connect(&app, &QCoreApplication::aboutToQuit, [] { Usage::terminating(); });
    QuitSignals::install([] { QCoreApplication::quit(); });
    QTimer::singleShot(0, [] {
        Usage::shared().launched();
        UsageDiagnostics::start();
        std::printf("running %d\n", UsageDiagnostics::isRunning() ? 1 : 0);
        std::fflush(stdout);
    });
    const int status = app.exec();
    QuitSignals::uninstall();
    std::printf("watchdog %s\n", UsageDiagnostics::isRunning() ? "running" : "stopped");
    Defaults::setStandard(nullptr);
    return status;
}
