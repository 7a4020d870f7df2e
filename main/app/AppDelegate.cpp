#include "AppDelegate.h"

#include "AppSettingsUpdater.h"
#include "LaunchArguments.h"
#include "MainMenu.h"
#include "controller/OrbController.h"
#include "controller/OrbPanel.h"
#include "controller/VersionText.h"
#include "controller/services/AppMover.h"
#include "controller/services/AppUpdater.h"
#include "controller/services/Usage.h"
#include "controller/services/UsageDiagnostics.h"
#include "platform/AppInfo.h"
#include "platform/MainTask.h"
#include "selftest/QaSelfTest.h"
#include "settings/SettingsWindow.h"

#include <QApplication>
#include <QMenu>
#include <QMessageBox>

AppDelegate::Services AppDelegate::Services::standard() {
    Services s;
    s.offerToMove = [] { return AppMover::offerIfNeeded(); };
    s.countLaunch = [] { Usage::shared().launched(); };
    s.countCleanExit = [] { Usage::terminating(); };
    s.startDiagnostics = [] { UsageDiagnostics::start(); };
    s.startUpdater = [] {
        AppUpdater& updater = AppUpdater::shared();
        updater.start();
        // The Settings window shows the updater and its usage switch from here on.
        SettingsWindow::shared().setUpdater(new AppSettingsUpdater(updater, qApp));
    };
    s.checkForUpdates = [] { AppUpdater::shared().checkNow(); };
    s.updates = [] {
        const AppUpdater& updater = AppUpdater::shared();
        return DockMenu::Updates{updater.isAvailable(), updater.checking(), updater.readyVersion()};
    };
    s.openSettings = [] { SettingsWindow::shared().show(); };
    s.startSelfTest = [](OrbController& orb, const QString& report) {
        // The task keeps the self-test alive; the run ends the program itself.
        auto test = std::make_shared<QaSelfTest>(orb, report);
        MainTask::start([test]() -> MainTask::Body {
            test->run();
            co_return;
        });
    };
    s.quit = [] { QCoreApplication::quit(); };
    return s;
}

AppDelegate::AppDelegate(std::unique_ptr<OrbController> orb, Services services)
    : orbController(orb ? std::move(orb) : std::make_unique<OrbController>())
    , services(std::move(services)) {}

AppDelegate::~AppDelegate() {
    delete menu;
}

bool AppDelegate::validateMenuItem(QAction* item) {
    if (item->objectName() == QLatin1String("togglePinned"))
        item->setChecked(orbController->pinnedToDesktop());
    if (item->objectName() == QLatin1String("toggleLogin")) item->setChecked(orbController->launchAtLogin());
    return true;
}

void AppDelegate::applicationDidFinishLaunching(const QStringList& arguments, const QString& folder) {
    if (const std::optional<QString> report = LaunchArguments::selfTestReport(arguments, folder)) {
        orbController->show();
        services.startSelfTest(*orbController, *report);
        return;
    }
    // Moving the program ends it, so that the moved copy starts from its new place: the copy
    // waiting to start must find this one gone (and its bus name free), even when nothing could be
    // set up to start it.
    if (!services.offerToMove()) {
        services.quit();
        return;
    }
    buildMainMenu();
    orbController->show();
    // The menu's shortcuts belong to the panel, which is always there and never hidden by others.
    if (OrbPanel* panel = orbController->qaPanel()) panel->addActions(menu->actions());
    services.countLaunch();
    services.startDiagnostics();
    services.startUpdater();
    launched = true;
    if (!pendingPaths.isEmpty()) {
        const QStringList urls = std::exchange(pendingPaths, {});
        orbController->present(urls, std::nullopt);
    }
}

void AppDelegate::buildMainMenu() {
    if (!menu) menu = MainMenu::make(*this, canUnhide);
}

void AppDelegate::open(const QStringList& urls) {
    if (!launched) {
        pendingPaths.append(urls);
        return;
    }
    if (urls.isEmpty()) return;
    unhide();
    orbController->present(urls, std::nullopt);
}

bool AppDelegate::applicationShouldHandleReopen(bool) {
    unhide();
    orbController->attention();
    orbController->locate(1, false);
    return false;
}

QMenu* AppDelegate::applicationDockMenu() {
    const auto find = [this] { findOrb(); };
    const auto check = [this] { checkForUpdates(); };
    return DockMenu::make(OrbController::version(), services.updates(), find, check);
}

void AppDelegate::offerDockItemsInOrbMenu() {
    orbController->extendMenu = [this](QMenu& menu, QAction* before) {
        // The items' connections live as long as their own menu: it goes with the orb's.
        QMenu* dock = applicationDockMenu();
        dock->setParent(&menu, dock->windowFlags());
        const QList<QAction*> items = dock->actions();
        // Its first item names the program, as the orb's version item already does.
        for (qsizetype k = 1; k < items.size(); ++k)
            menu.insertAction(before, items[k]);
    };
}

void AppDelegate::applicationWillTerminate() {
    services.countCleanExit();
}

void AppDelegate::checkForUpdates() {
    services.checkForUpdates();
}

void AppDelegate::findOrb() {
    unhide();
    orbController->attention();
    orbController->locate(3, true);
}

void AppDelegate::chooseFiles() {
    orbController->chooseFiles();
}

void AppDelegate::reveal() {
    orbController->revealLastOutputs();
}

void AppDelegate::togglePinned() {
    orbController->togglePinned();
}

void AppDelegate::toggleLogin() {
    orbController->toggleLaunchAtLogin();
}

void AppDelegate::feedback() {
    orbController->openFeedbackMail();
}

void AppDelegate::openSettings() {
    services.openSettings();
}

void AppDelegate::orderFrontAboutPanel() {
    if (!about) {
        about = new QMessageBox(
            QMessageBox::NoIcon, QStringLiteral("Kelvara"),
            QStringLiteral("Kelvara\n%1 (%2)").arg(VersionText::version(), VersionText::build()),
            QMessageBox::Ok);
        about->setTextFormat(Qt::PlainText);
        about->setIconPixmap(QApplication::windowIcon().pixmap(64, 64));
        about->setAttribute(Qt::WA_DeleteOnClose);
        about->setModal(false);
    }
    about->show();
    about->raise();
    about->activateWindow();
}

void AppDelegate::hideApplication() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // Menus and tool tips close by themselves; a window that bypasses the window manager is
        // the tray icon's own.
        const Qt::WindowType type = window->windowType();
        if (!window->isVisible() || type == Qt::Popup || type == Qt::ToolTip ||
            window->windowFlags().testFlag(Qt::BypassWindowManagerHint))
            continue;
        hidden.emplace_back(window);
        window->hide();
    }
}

void AppDelegate::unhide() {
    for (const QPointer<QWidget>& window : std::exchange(hidden, {}))
        if (window) window->show();
}

void AppDelegate::terminate() {
    services.quit();
}
