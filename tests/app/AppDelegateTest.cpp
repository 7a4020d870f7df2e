// The application delegate: the launch in its order, the self-test launch, files opened before
// and after launching, the tray's and the main menu's items, their shortcuts and check marks.

#include "../controller/RecordingController.h"

#include "TestSupport.h"
#include "app/AppDelegate.h"
#include "app/MainMenu.h"
#include "controller/OrbPanel.h"
#include "controller/services/IntroWindow.h"
#include "doubles/FakeWindowSystem.h"
#include "doubles/VirtualScheduler.h"
#include "platform/UserSettings.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QTest>

using namespace std::chrono_literals;

namespace {

struct DelegateTest : ::testing::Test {
    DelegateTest() {
        screens.setScreen(QRectF(0, 0, 1920, 1080), QRectF(0, 0, 1920, 1080));
        defaults->set(UserSettings::orbOnboarded.key(), true);
        auto controller = std::make_unique<RecordingController>();
        orb = controller.get();
        orb->arguments = {QStringLiteral("kelvara")};
        delegate = std::make_unique<AppDelegate>(std::move(controller), services());
        delegate->setCanUnhide(true);
    }

    // Every service writes its name into the orb's call list, so one list holds the whole order.
    AppDelegate::Services services() {
        AppDelegate::Services s;
        const auto note = [this](std::string name) { return [this, name] { orb->log(name); }; };
        s.offerToMove = [this] {
            orb->log("offerToMove");
            return keepsLaunching;
        };
        s.countLaunch = note("countLaunch");
        s.countCleanExit = note("countCleanExit");
        s.startDiagnostics = note("startDiagnostics");
        s.startUpdater = [this] {
            orb->log(delegate->isLaunched() ? "startUpdater (launched)" : "startUpdater");
        };
        s.checkForUpdates = note("checkForUpdates");
        s.updates = [this] { return updates; };
        s.openSettings = note("openSettings");
        s.startSelfTest = [this](OrbController&, const QString& report) {
            orb->log("selfTest " + report.toStdString());
        };
        s.quit = note("quit");
        return s;
    }

    void launch(QStringList arguments = {QStringLiteral("kelvara")}) {
        delegate->applicationDidFinishLaunching(arguments, QStringLiteral("/work"));
    }

    QAction* item(const char* name) {
        for (QAction* action : delegate->mainMenu()->actions())
            if (action->objectName() == QLatin1String(name)) return action;
        return nullptr;
    }

    ScopedDefaults defaults;
    FakeWindowSystem screens;
    VirtualScheduler clock;
    bool keepsLaunching = true;
    DockMenu::Updates updates;
    RecordingController* orb = nullptr;
    std::unique_ptr<AppDelegate> delegate;
};

} // namespace

// Making the delegate makes the orb controller and shows nothing.
TEST_F(DelegateTest, creatingTheDelegateShowsNothing) {
    AppDelegate plain;
    EXPECT_EQ(plain.orb().qaPanel(), nullptr);
    EXPECT_FALSE(plain.isLaunched());
    EXPECT_EQ(plain.mainMenu(), nullptr);
    EXPECT_FALSE(plain.applicationShouldTerminateAfterLastWindowClosed());
}

// The normal launch: the move offer, the main menu, the orb, usage, diagnostics, the updater,
// then the files that came meanwhile, all at once and in the order they came.
TEST_F(DelegateTest, theNormalLaunchInItsOrder) {
    delegate->open({QStringLiteral("/a.png")});
    delegate->open({QStringLiteral("/b.pdf"), QStringLiteral("/c.jpg")});
    EXPECT_EQ(delegate->pendingFiles(), QStringList({"/a.png", "/b.pdf", "/c.jpg"}));
    orb->onShow = [this] { orb->log(delegate->mainMenu() ? "menu" : "no menu"); };
    launch();
    EXPECT_EQ(orb->calls, Calls({"offerToMove", "menu", "show", "countLaunch", "startDiagnostics",
                                 "startUpdater", "present /a.png,/b.pdf,/c.jpg"}));
    EXPECT_TRUE(delegate->isLaunched());
    EXPECT_TRUE(delegate->pendingFiles().isEmpty());
}

TEST_F(DelegateTest, aMoveThatEndsTheProgramStopsTheLaunch) {
    keepsLaunching = false;
    delegate->open({QStringLiteral("/a.png")});
    launch();
    // The program ends so that the moved copy can start.
    EXPECT_EQ(orb->calls, Calls({"offerToMove", "quit"}));
    EXPECT_FALSE(delegate->isLaunched());
    EXPECT_EQ(delegate->mainMenu(), nullptr);
    EXPECT_EQ(orb->qaPanel(), nullptr);
}

// "--qa" with an argument after it: the orb and the self-test only; no move offer, no menu, no
// usage, no updater, and files opened meanwhile stay queued.
TEST_F(DelegateTest, theSelfTestLaunch) {
    struct Case {
        QStringList arguments;
        Calls calls;
    };
    const Case cases[] = {
        {{"kelvara", "--qa", "out/report.txt"}, {"show", "selfTest /work/out/report.txt"}},
        {{"kelvara", "--qa", "--qa"}, {"show", "selfTest /work/--qa"}},
        {{"kelvara", "--qa"},
         {"offerToMove", "show", "countLaunch", "startDiagnostics", "startUpdater", "present /a.png"}},
        {{"kelvara", "x", "--qa"},
         {"offerToMove", "show", "countLaunch", "startDiagnostics", "startUpdater", "present /a.png"}},
    };
    for (const Case& c : cases) {
        ScopedDefaults fresh;
        auto controller = std::make_unique<RecordingController>();
        orb = controller.get();
        delegate = std::make_unique<AppDelegate>(std::move(controller), services());
        delegate->open({QStringLiteral("/a.png")});
        launch(c.arguments);
        EXPECT_EQ(orb->calls, c.calls) << qPrintable(c.arguments.join(' '));
        const bool selfTest = c.calls.size() == 2;
        EXPECT_EQ(delegate->isLaunched(), !selfTest);
        EXPECT_EQ(delegate->mainMenu() == nullptr, selfTest);
        EXPECT_EQ(delegate->pendingFiles().size(), selfTest ? 1 : 0);
    }
}

TEST_F(DelegateTest, filesOpenedAfterTheLaunchArePresentedAtOnce) {
    launch();
    orb->calls.clear();
    delegate->open({QStringLiteral("/d.png")});
    delegate->open({});
    EXPECT_EQ(orb->calls, Calls{"present /d.png"});
}

// A click on the tray icon (or another launch) brings the orb forward and pulses it once,
// silently; "Find Kelvara" pulses three times with sound. Neither makes a window.
TEST_F(DelegateTest, reopeningAndFindingTheOrb) {
    launch();
    orb->calls.clear();
    const int windows = QApplication::topLevelWidgets().size();
    EXPECT_FALSE(delegate->applicationShouldHandleReopen(false));
    EXPECT_FALSE(delegate->applicationShouldHandleReopen(true));
    delegate->findOrb();
    EXPECT_EQ(orb->calls, Calls({"attention", "locate 1 silent", "attention", "locate 1 silent", "attention",
                                 "locate 3 sound"}));
    EXPECT_EQ(QApplication::topLevelWidgets().size(), windows);
}

TEST_F(DelegateTest, theEndOfTheProgramIsCounted) {
    delegate->applicationWillTerminate();
    EXPECT_EQ(orb->calls, Calls{"countCleanExit"});
}

// The tray's own items: the name and version (disabled), "Find Kelvara", and the update item
// only while the updater is available, disabled while a check runs with nothing ready.
TEST_F(DelegateTest, theDockMenu) {
    LangScope english(Lang::en);
    struct Case {
        DockMenu::Updates updates;
        std::optional<std::pair<QString, bool>> updateItem;
    };
    const Case cases[] = {
        {{false, false, std::nullopt}, std::nullopt},
        {{false, true, std::nullopt}, std::nullopt},
        {{true, false, std::nullopt}, std::pair{QStringLiteral("Check for Updates…"), true}},
        {{true, true, std::nullopt}, std::pair{QStringLiteral("Checking for Updates…"), false}},
        {{true, true, QStringLiteral("2.4")}, std::pair{QStringLiteral("Check for Updates…"), true}},
    };
    for (const Case& c : cases) {
        updates = c.updates;
        std::unique_ptr<QMenu> menu(delegate->applicationDockMenu());
        const QList<QAction*> items = menu->actions();
        ASSERT_EQ(items.size(), c.updateItem ? 3 : 2);
        EXPECT_EQ(items[0]->text(), QStringLiteral("Kelvara –"));
        EXPECT_FALSE(items[0]->isEnabled());
        EXPECT_EQ(items[1]->text(), QStringLiteral("Find Kelvara"));
        EXPECT_TRUE(items[1]->isEnabled());
        if (c.updateItem) {
            EXPECT_EQ(items[2]->text(), c.updateItem->first);
            EXPECT_EQ(items[2]->isEnabled(), c.updateItem->second);
        }
        orb->calls.clear();
        for (QAction* action : items)
            action->trigger();
        const Calls expected = c.updateItem && c.updateItem->second
                                   ? Calls{"attention", "locate 3 sound", "checkForUpdates"}
                                   : Calls{"attention", "locate 3 sound"};
        EXPECT_EQ(orb->calls, expected);
    }
}

// Without a tray its items go into the orb's menu, above the version item, and do what they do
// in the tray; the orb's own items stay as they are.
TEST_F(DelegateTest, withoutATrayTheOrbsMenuOffersItsItems) {
    LangScope english(Lang::en);
    launch();
    updates = {true, false, std::nullopt};
    delegate->offerDockItemsInOrbMenu();
    std::unique_ptr<QMenu> menu(orb->contextMenu());
    QStringList titles;
    for (QAction* action : menu->actions())
        titles.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(titles.mid(8), (QStringList{"Settings…", "Send Feedback…", "Find Kelvara", "Check for Updates…",
                                          "Kelvara –", "Quit Kelvara"}));
    orb->calls.clear();
    menu->actions()[10]->trigger();
    menu->actions()[11]->trigger();
    EXPECT_EQ(orb->calls, (Calls{"attention", "locate 3 sound", "checkForUpdates"}));
}

// The "Kelvara" menu: its items in order with their shortcuts, each doing what it says.
TEST_F(DelegateTest, theMainMenu) {
    LangScope english(Lang::en);
    launch();
    QMenu* menu = delegate->mainMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->title(), QStringLiteral("Kelvara"));
    QStringList shown;
    for (QAction* action : menu->actions())
        shown << (action->isSeparator() ? QStringLiteral("-")
                                        : action->text() + QLatin1Char('|') + action->shortcut().toString());
    EXPECT_EQ(shown,
              QStringList({"About Kelvara|", "-", "Settings…|Ctrl+,", "-", "Choose Files…|Ctrl+O",
                           "Show Last Result in File Manager|Ctrl+R", "Keep on Desktop|", "Open at Login|",
                           "Send Feedback…|", "-", "Hide Kelvara|Ctrl+H", "Quit Kelvara|Ctrl+Q"}));

    const std::pair<const char*, Calls> cases[] = {
        {"openSettings", {"openSettings"}}, {"chooseFiles", {"chooseFiles"}},
        {"reveal", {"revealLastOutputs"}},  {"toggleLogin", {"toggleLaunchAtLogin"}},
        {"feedback", {"openFeedbackMail"}}, {"terminate", {"quit"}},
    };
    for (const auto& [name, calls] : cases) {
        orb->calls.clear();
        item(name)->trigger();
        EXPECT_EQ(orb->calls, calls) << name;
    }
    item("togglePinned")->trigger();
    EXPECT_TRUE(orb->pinnedToDesktop());
    item("togglePinned")->trigger();
    EXPECT_FALSE(orb->pinnedToDesktop());
}

TEST_F(DelegateTest, theMainMenuInKorean) {
    LangScope korean(Lang::ko);
    launch();
    QStringList titles;
    for (QAction* action : delegate->mainMenu()->actions())
        if (!action->isSeparator()) titles << action->text();
    EXPECT_EQ(titles, QStringList({"Kelvara에 관하여", "설정…", "파일 선택…",
                                   "마지막 결과 파일 관리자에서 보기", "바탕화면에 고정", "로그인 시 열기",
                                   "피드백 보내기…", "Kelvara 가리기", "Kelvara 종료"}));
}

// Without a tray and without another launch to ask, nothing could show hidden windows again:
// the menu leaves Hide out.
TEST_F(DelegateTest, hideIsOfferedOnlyWhereTheWindowsCanComeBack) {
    delegate->setCanUnhide(false);
    launch();
    EXPECT_EQ(item("hideApplication"), nullptr);
    EXPECT_NE(item("terminate"), nullptr);
}

// Before the menu shows, the delegate's items are enabled and "Keep on Desktop" and "Open at
// Login" carry a check mark exactly when that is so.
TEST_F(DelegateTest, checkMarksFollowTheSettings) {
    launch();
    QMenu* menu = delegate->mainMenu();
    for (const bool pinned : {true, false}) {
        orb->setPinnedToDesktop(pinned);
        Q_EMIT menu->aboutToShow();
        EXPECT_EQ(item("togglePinned")->isChecked(), pinned);
        EXPECT_FALSE(item("toggleLogin")->isChecked());
        for (QAction* action : menu->actions()) {
            if (MainMenu::targetsDelegate(action)) {
                EXPECT_TRUE(action->isEnabled());
            }
        }
    }
    EXPECT_TRUE(MainMenu::targetsDelegate(item("openSettings")));
    EXPECT_FALSE(MainMenu::targetsDelegate(item("terminate")));
}

// The shortcuts work wherever a Kelvara window is active, as a menu bar's would.
TEST_F(DelegateTest, shortcutsWorkInEveryKelvaraWindow) {
    launch();
    QWidget window;
    window.resize(200, 100);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const std::pair<int, Calls> cases[] = {
        {Qt::Key_Comma, {"openSettings"}},
        {Qt::Key_O, {"chooseFiles"}},
        {Qt::Key_R, {"revealLastOutputs"}},
        {Qt::Key_Q, {"quit"}},
    };
    for (const auto& [key, calls] : cases) {
        orb->calls.clear();
        QTest::keyClick(&window, static_cast<Qt::Key>(key), Qt::ControlModifier);
        EXPECT_EQ(orb->calls, calls) << key;
    }
}

// Hide hides every window; asking for the orb again brings them back.
TEST_F(DelegateTest, hidingAndComingBack) {
    launch();
    OrbPanel* panel = orb->qaPanel();
    QWidget other;
    other.show();
    delegate->hideApplication();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(other.isVisible());
    delegate->applicationShouldHandleReopen(false);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(other.isVisible());

    delegate->hideApplication();
    delegate->open({QStringLiteral("/e.png")});
    EXPECT_TRUE(panel->isVisible());
}

TEST_F(DelegateTest, theAboutPanelShowsNameAndVersionAsPlainText) {
    delegate->orderFrontAboutPanel();
    QMessageBox* about = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(window); box && box->isVisible()) about = box;
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->text(), QStringLiteral("Kelvara\n– (–)"));
    EXPECT_EQ(about->textFormat(), Qt::PlainText);
    EXPECT_FALSE(about->isModal());
    delegate->orderFrontAboutPanel();
    int boxes = 0;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (qobject_cast<QMessageBox*>(window) && window->isVisible()) ++boxes;
    EXPECT_EQ(boxes, 1);
    about->close();
}

// An introduction that cannot show (no helper program): it ends at once, with false, but never
// inside the call that asks for it.
TEST(IntroWindow, endsWithoutShowingButNotInsideTheCall) {
    VirtualScheduler clock;
    IntroWindow intro(QStringLiteral("/nonexistent/kelvara-intro"), QStringLiteral("/nonexistent"));
    std::optional<bool> result;
    intro.show(std::nullopt, [&](bool shown) { result = shown; });
    EXPECT_EQ(result, std::nullopt);
    clock.runDue();
    EXPECT_EQ(result, false);
}
