#include "KelvaraMain.h"

#include "AppDelegate.h"
#include "LaunchArguments.h"
#include "TrayIcon.h"
#include "controller/FileCheckTask.h"
#include "controller/OrbController.h"
#include "controller/services/AppMover.h"
#include "engine/JobRunner.h"
#include "engine/Loc.h"
#include "orb/OrbRootView.h"
#include "platform/AppInfo.h"
#include "platform/BoundedDrawing.h"
#include "platform/QuitSignals.h"
#include "platform/Vips.h"
#include "platform/desktop/SingleInstance.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDir>
#include <QLocale>
#include <QTimer>

#include <chrono>
#include <memory>

#include <unistd.h>

namespace {

// Watches for the orb's first drawing. The engine's one-time set-up starts there, off the main
// thread, so that it never delays the orb appearing, and so does a page helper, so that the first
// thumbnail finds the renderer and its fonts loaded; the open ring is drawn once off screen, so
// that the first drag opens it as fast as any other; with KELVARA_QUIT_AFTER_FIRST_PAINT set the
// program ends there instead: how the start-up time is measured.
class FirstPaint : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (auto* orb = qobject_cast<OrbRootView*>(watched); orb && event->type() == QEvent::Paint) {
            qApp->removeEventFilter(this);
            if (qEnvironmentVariableIsSet("KELVARA_QUIT_AFTER_FIRST_PAINT"))
                QTimer::singleShot(0, qApp, &QCoreApplication::quit);
            else
                QTimer::singleShot(0, qApp, [around = QRectF(orb->window()->geometry()).center(),
                                             ratio = orb->devicePixelRatioF()] {
                    ImageConverter::warmUp();
                    BoundedDrawing::warmUp();
                    OrbController::warmUpRing(around, ratio);
                });
        }
        return false;
    }
};

} // namespace

int KelvaraMain::main(int argc, char** argv) {
    // Wayland gives a window no global position, no level and no all-desktops state: run
    // through XWayland.
    if (qEnvironmentVariableIsSet("WAYLAND_DISPLAY") && qEnvironmentVariableIsSet("DISPLAY") &&
        !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");

    QStringList rawArguments;
    for (int i = 0; i < argc; ++i)
        rawArguments.append(QString::fromLocal8Bit(argv[i]));

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kelvara"));

    const AppInfo info = AppInfo::fromFile(AppInfo::filePathFor(QApplication::applicationDirPath()));
    AppInfo::install(info);
    if (const auto version = info.version()) QApplication::setApplicationVersion(*version);
    const QString identifier = info.bundleIdentifier().value_or(QString());
    if (!identifier.isEmpty()) QGuiApplication::setDesktopFileName(identifier);
    Loc::configure(rawArguments, info.bundleIdentifier());
    // Qt's own texts, such as the file-type descriptions of fix requests, in the interface language.
    QLocale::setDefault(QLocale(toString(Loc::lang())));
    QApplication::setWindowIcon(TrayIcon::appIcon());

    const QStringList arguments = QCoreApplication::arguments();
    const QString folder = QDir::currentPath();
    const QStringList files = LaunchArguments::files(arguments, folder);

    // A test run stands alone; any other launch hands its files to the running instance.
    SingleInstance instance(QDBusConnection::sessionBus(), identifier);
    SingleInstance::Role role = SingleInstance::Role::alone;
    if (!LaunchArguments::isTestRun(arguments)) {
        role = instance.claim(files);
        if (role == SingleInstance::Role::handedOver) return 0;
    }

    Vips::start();

    AppDelegate::Services services = AppDelegate::Services::standard();
    if (role == SingleInstance::Role::otherCopy)
        // Another copy runs, such as an older one installed while this is a newer download: this
        // launch goes ahead with the offer to move; where the launch goes on, the other copy is
        // asked to quit and this one takes the name over, so that one orb remains, of the copy
        // the user started.
        services.offerToMove = [&instance, &role] {
            if (!AppMover::offerIfNeeded()) return false;
            AppMover::quitOtherCopies();
            role = instance.takeName();
            return true;
        };
    AppDelegate delegate(nullptr, std::move(services));
    QApplication::setQuitOnLastWindowClosed(delegate.applicationShouldTerminateAfterLastWindowClosed());
    std::unique_ptr<TrayIcon> tray;
    if (TrayIcon::isAvailable())
        tray = std::make_unique<TrayIcon>(delegate);
    else
        delegate.offerDockItemsInOrbMenu();
    delegate.setCanUnhide(tray || role == SingleInstance::Role::first ||
                          role == SingleInstance::Role::otherCopy);
    QObject::connect(&instance, &SingleInstance::openRequested, &delegate,
                     [&delegate](const QStringList& paths) { delegate.open(paths); });
    QObject::connect(&instance, &SingleInstance::activateRequested, &delegate,
                     [&delegate] { delegate.applicationShouldHandleReopen(true); });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &delegate,
                     [&delegate] { delegate.applicationWillTerminate(); });
    // Ending may take a while (a conversion finishing its step): a launch meanwhile must start an
    // orb of its own, not hand its files to a program on its way out.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &instance, &SingleInstance::release);
    QObject::connect(&instance, &SingleInstance::quitRequested, &app, &QuitSignals::quitApplication);
    QuitSignals::install(&QuitSignals::quitApplication);

    FirstPaint firstPaint;
    app.installEventFilter(&firstPaint);

    // Files named on the command line arrive like any opened later, and wait for the launch.
    if (!files.isEmpty()) delegate.open(files);
    QTimer::singleShot(0, &delegate, [&delegate, &tray, arguments, folder] {
        delegate.applicationDidFinishLaunching(arguments, folder);
        // The launch has built the main menu: the tray's menu takes it now, as some trays never
        // say that they open it.
        if (tray) tray->rebuild();
    });
    const int status = app.exec();
    // A conversion still running stops at its next step and takes its temporary files with it.
    const bool stopped = ImageConverter::stopJobs(std::chrono::seconds(20));
    QuitSignals::uninstall();
    // One encoding that would not finish, or a check still reading a file: leave without running
    // destructors under its feet.
    if (!stopped || FileCheckTask::anyRunning()) ::_exit(status);
    return status;
}

int main(int argc, char** argv) {
    return KelvaraMain::main(argc, argv);
}
