#pragma once
// The application's delegate: runs the launch (the self-test, or the orb and the services around
// it), builds the main menu, holds files opened with the program until launching is over, and
// answers the application's events: the tray icon's click and menu, another launch, the last
// window closing, and the end of the program.
//
// The main menu has no menu bar to live in: it is the "Kelvara" submenu of the tray icon's menu,
// and its shortcuts work in every Kelvara window.

#include "DockMenu.h"
#include "controller/OrbController.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QMenu;
class QMessageBox;
class QWidget;

class AppDelegate : public QObject {
    Q_OBJECT
public:
    // What the delegate starts and calls besides the orb. The defaults are the program's own;
    // tests put in their own.
    struct Services {
        std::function<bool()> offerToMove;
        std::function<void()> countLaunch;
        std::function<void()> countCleanExit;
        std::function<void()> startDiagnostics;
        std::function<void()> startUpdater;
        std::function<void()> checkForUpdates;
        std::function<DockMenu::Updates()> updates;
        std::function<void()> openSettings;
        std::function<void(OrbController& orb, const QString& reportPath)> startSelfTest;
        std::function<void()> quit;

        static Services standard();
    };

    // The orb controller is made here when none is given; nothing is shown and nothing read.
    explicit AppDelegate(std::unique_ptr<OrbController> orb = {}, Services services = Services::standard());
    ~AppDelegate() override;

    OrbController& orb() { return *orbController; }
    bool isLaunched() const { return launched; }
    const QStringList& pendingFiles() const { return pendingPaths; }
    // The "Kelvara" menu; none until a normal launch has built it.
    QMenu* mainMenu() const { return menu; }

    // Whether hidden windows can be brought back (a tray icon or another launch can ask): only
    // then does the main menu offer to hide them.
    void setCanUnhide(bool can) { canUnhide = can; }

    // Sets the check marks of the items whose target is the delegate; all are enabled.
    bool validateMenuItem(QAction* item);

    // The launch, once the event loop runs: arguments is the command line, folder the working
    // folder that a relative report path starts from.
    void applicationDidFinishLaunching(const QStringList& arguments, const QString& folder);
    // Files opened with the program (absolute local paths).
    void open(const QStringList& urls);
    // The tray icon was clicked, or the program was launched again without files.
    bool applicationShouldHandleReopen(bool hasVisibleWindows);
    // The tray icon's own items, made afresh; the caller owns the menu.
    QMenu* applicationDockMenu();
    // Where the desktop has no tray: the tray's items ("Find Kelvara", the update check) go into
    // the orb's menu instead, just above its version item.
    void offerDockItemsInOrbMenu();
    bool applicationShouldTerminateAfterLastWindowClosed() const { return false; }
    void applicationWillTerminate();

    // Menu actions.
    void checkForUpdates();
    void findOrb();
    void chooseFiles();
    void reveal();
    void togglePinned();
    void toggleLogin();
    void feedback();
    void openSettings();
    // The application's own items: the About panel, hiding every window, quitting.
    void orderFrontAboutPanel();
    void hideApplication();
    void terminate();

private:
    void buildMainMenu();
    // Shows again what hideApplication() hid.
    void unhide();

    std::unique_ptr<OrbController> orbController;
    bool launched = false;
    QStringList pendingPaths;
    Services services;
    QMenu* menu = nullptr;
    bool canUnhide = false;
    std::vector<QPointer<QWidget>> hidden;
    QPointer<QMessageBox> about;
};
