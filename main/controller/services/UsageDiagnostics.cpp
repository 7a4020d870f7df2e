#include "UsageDiagnostics.h"

#include "Usage.h"
#include "platform/HangWatchdog.h"

#include <QCoreApplication>
#include <QPointer>

namespace {

// Owned by the application object, so nothing outlives it.
QPointer<HangWatchdog>& watchdog() {
    static QPointer<HangWatchdog> shared;
    return shared;
}

} // namespace

void UsageDiagnostics::start() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || watchdog() || Usage::isTestRun()) return;
    auto* dog = new HangWatchdog({}, HangWatchdog::standardThreshold, app);
    QObject::connect(dog, &HangWatchdog::hung, dog, [] { didReceive(1); });
    QObject::connect(app, &QCoreApplication::aboutToQuit, dog, [] { stop(); });
    watchdog() = dog;
    dog->start();
}

void UsageDiagnostics::stop() {
    // Deleting stops and joins; the queued reports of a deleted watchdog are dropped.
    delete watchdog().data();
}

bool UsageDiagnostics::isRunning() {
    return watchdog() && watchdog()->isRunning();
}

void UsageDiagnostics::didReceive(qint64 hangs) {
    if (hangs >= 1) Usage::add(QStringLiteral("hang"), hangs);
}
