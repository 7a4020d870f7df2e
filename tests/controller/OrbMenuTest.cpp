// The orb's menu: its items, their enabled states and check marks at each moment, what each item
// does, and the right-click that opens it; the result's tool tip.

#include "FlowTesting.h"

#include "controller/LoginItem.h"
#include "controller/OrbContainerView.h"
#include "controller/VersionText.h"
#include "platform/AppInfo.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QJsonObject>
#include <QMenu>
#include <QMouseEvent>
#include <QUrlQuery>

#include <memory>

using namespace std::chrono_literals;
using Kind = OrbPhase::Kind;

namespace {

const std::vector<ImageFormat> sixFormats = {ImageFormat::jpeg, ImageFormat::png, ImageFormat::webp,
                                             ImageFormat::tiff, ImageFormat::gif, ImageFormat::pdf};

struct MenuTest : FlowTest {
    MenuTest()
        : previousConfig(qgetenv("XDG_CONFIG_HOME")) {
        // The login item goes to a folder of the test's own.
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        AppInfo::install(AppInfo(QJsonObject{{"CFBundleShortVersionString", "2.4"},
                                             {"CFBundleVersion", "318"},
                                             {"KelvaraFeedbackAddress", "hello@kelvara.test"}}));
        useSlots(sixFormats);
        orb.runsJobs = true;
        orb.fakeEngine = true;
    }
    ~MenuTest() override {
        AppInfo::install(AppInfo());
        if (previousConfig.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", previousConfig);
    }

    std::unique_ptr<QMenu> menu() { return std::unique_ptr<QMenu>(orb.contextMenu()); }
    static QAction* item(QMenu& menu, const char* name) {
        for (QAction* action : menu.actions())
            if (action->objectName() == QLatin1String(name)) return action;
        return nullptr;
    }
    // A job of that format, finished with those outputs, then back to idle.
    void job(double degrees, const std::vector<QString>& outputs, const std::vector<QString>& reveal) {
        orb.present({image(QStringLiteral("in%1.jpg").arg(orb.conversions.size()))}, std::nullopt);
        settle();
        orb.pointerMoved(polar(degrees, 70));
        clickAt(polar(degrees, 70));
        advance(300ms);
        orb.conversions.back().finish(JobOutcome{outputs, {}, reveal});
        ASSERT_TRUE(eventually([&] { return phase() == Kind::done; }));
        advance(1800ms);
    }

    QTemporaryDir config;
    QByteArray previousConfig;
};

struct Shown {
    bool reveal, crop, pinned, login;
    friend bool operator==(const Shown&, const Shown&) = default;
};

void PrintTo(const Shown& s, std::ostream* out) {
    *out << "{reveal " << s.reveal << ", crop " << s.crop << ", pinned " << s.pinned << ", login " << s.login
         << "}";
}

} // namespace

// Ten items and two separators in the menu's order, titles from the catalogue (the version item
// excepted), no shortcuts, and the version item never clickable.
TEST_F(MenuTest, itsItems) {
    LangScope english(Lang::en);
    const auto shown = menu();
    QStringList titles;
    for (QAction* action : shown->actions()) {
        titles.append(action->isSeparator() ? QStringLiteral("-") : action->text());
        EXPECT_TRUE(action->shortcut().isEmpty()) << action->text().toStdString();
    }
    EXPECT_EQ(titles,
              (QStringList{"Choose Files…", "Show Last Result in File Manager", "Crop Files Just Made…",
                           "Choose Images to Crop…", "-", "Keep on Desktop", "Open at Login", "-",
                           "Settings…", "Send Feedback…", "Kelvara 2.4", "Quit Kelvara"}));
    QAction* version = item(*shown, "version");
    ASSERT_TRUE(version);
    EXPECT_FALSE(version->isEnabled());
    for (const char* name : {"menuChooseFiles", "chooseAndCrop", "togglePinned", "toggleLaunchAtLogin",
                             "openSettings", "openFeedbackMail", "terminate"})
        EXPECT_TRUE(item(*shown, name)->isEnabled()) << name;
    EXPECT_TRUE(item(*shown, "togglePinned")->isCheckable());
    EXPECT_TRUE(item(*shown, "toggleLaunchAtLogin")->isCheckable());

    LangScope korean(Lang::ko);
    EXPECT_EQ(menu()->actions().first()->text(), QStringLiteral("파일 선택…"));
}

// The states at each moment: made afresh from that moment's state, after a job of images, after a
// job of PDFs (the result can be shown but there is nothing to crop), with the orb kept on the
// desktop and with the login item on.
TEST_F(MenuTest, statesAtEachMoment) {
    const auto states = [&] {
        const auto shown = menu();
        return Shown{item(*shown, "revealLastOutputs")->isEnabled(),
                     item(*shown, "cropLastOutputs")->isEnabled(), item(*shown, "togglePinned")->isChecked(),
                     item(*shown, "toggleLaunchAtLogin")->isChecked()};
    };
    EXPECT_EQ(states(), (Shown{false, false, false, false})) << "right after launch";

    const QString a = path("a.png"), b = path("b.png");
    job(30, {a, b}, {a, b});
    EXPECT_EQ(states(), (Shown{true, true, false, false})) << "after a job of images";

    const QString merged = path("merged.pdf");
    job(150, {merged}, {merged});
    EXPECT_EQ(states(), (Shown{true, false, false, false})) << "after a job of PDFs";

    defaults->set(UserSettings::orbPinnedToDesktop.key(), true);
    EXPECT_EQ(states(), (Shown{true, false, true, false})) << "kept on the desktop";

    ASSERT_TRUE(LoginItem().enable());
    EXPECT_EQ(states(), (Shown{true, false, true, true})) << "opened at login";
}

// A right-click reads no files: the result's files may be gone, the items stay as the job left
// them (the crop window says what it cannot open).
TEST_F(MenuTest, aRightClickReadsNoFiles) {
    subfolder("out");
    const QString a = image("out/a.png");
    job(30, {a}, {path("out")});
    QDir(path("out")).removeRecursively();
    const auto shown = menu();
    EXPECT_TRUE(item(*shown, "cropLastOutputs")->isEnabled());
    item(*shown, "cropLastOutputs")->trigger();
    EXPECT_EQ(orb.crops.back(), QStringList{a});
}

// What each item does.
TEST_F(MenuTest, whatTheItemsDo) {
    LangScope english(Lang::en);
    const QString a = image("a.png");
    job(30, {a}, {a});

    auto shown = menu();
    item(*shown, "menuChooseFiles")->trigger();
    EXPECT_EQ(orb.panels.back(), OpenPanel::Kind::filesAndFolders);
    item(*shown, "chooseAndCrop")->trigger();
    EXPECT_EQ(orb.panels.back(), OpenPanel::Kind::images);
    item(*shown, "revealLastOutputs")->trigger();
    EXPECT_EQ(workspace.revealed, std::vector<QStringList>{{a}});
    item(*shown, "cropLastOutputs")->trigger();
    EXPECT_EQ(orb.crops.back(), QStringList{a});
    item(*shown, "openSettings")->trigger();
    EXPECT_EQ(orb.settingsShown, 1);

    // Keep on Desktop flips the stored switch and moves the panel between the levels at once.
    item(*shown, "togglePinned")->trigger();
    EXPECT_TRUE(UserSettings::orbPinnedToDesktop.value(*defaults));
    EXPECT_EQ(panel().windowSide().level(), PanelLevel::desktop);
    item(*menu(), "togglePinned")->trigger();
    EXPECT_FALSE(UserSettings::orbPinnedToDesktop.value(*defaults));
    EXPECT_EQ(panel().windowSide().level(), PanelLevel::floating);

    // Open at Login writes the autostart entry, and the next menu shows it on; again removes it.
    const QString entry = config.filePath(QStringLiteral("autostart/") + LoginItem::entryName());
    item(*shown, "toggleLaunchAtLogin")->trigger();
    EXPECT_TRUE(QFile::exists(entry));
    EXPECT_TRUE(item(*menu(), "toggleLaunchAtLogin")->isChecked());
    item(*menu(), "toggleLaunchAtLogin")->trigger();
    EXPECT_FALSE(QFile::exists(entry));
    EXPECT_EQ(sounds.beeps, 0);

    // Send Feedback: the address on the clipboard, the mail opened, the notice.
    QGuiApplication::clipboard()->setText(QStringLiteral("something else"));
    item(*shown, "openFeedbackMail")->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("hello@kelvara.test"));
    ASSERT_FALSE(workspace.opened.empty());
    EXPECT_EQ(workspace.opened.back(), OrbController::feedbackMail());
    EXPECT_EQ(workspace.opened.back().path(), QStringLiteral("hello@kelvara.test"));
    EXPECT_EQ(model().notice(), QStringLiteral("Email address copied"));
}

// A build without a feedback address claims none: the clipboard keeps what the user put there, no
// "copied" notice shows, and the mail opens for the user to address. The tray's item runs the same
// action, and the fix requests of refusals and failure alerts open the same kind of mail.
TEST_F(MenuTest, feedbackWithoutAnAddress) {
    LangScope english(Lang::en);
    AppInfo::install(AppInfo(QJsonObject{{"CFBundleShortVersionString", "2.4"}}));
    QGuiApplication::clipboard()->setText(QStringLiteral("something else"));
    item(*menu(), "openFeedbackMail")->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("something else"));
    EXPECT_FALSE(model().notice().has_value()) << model().notice().value_or(QString()).toStdString();
    ASSERT_EQ(workspace.opened.size(), 1u);
    EXPECT_EQ(workspace.opened.back().scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(workspace.opened.back().path(), QString());
    EXPECT_EQ(QUrlQuery(workspace.opened.back()).queryItemValue(QStringLiteral("subject")),
              QStringLiteral("Kelvara feedback"));
}

// A right-click on the orb closes the tip and pops the menu up; its items run, and once closed it
// is gone.
TEST_F(MenuTest, aRightClickOpensTheMenu) {
    orb.showOnboarding(std::nullopt, false);
    ASSERT_TRUE(eventually([&] { return QApplication::activePopupWidget() == nullptr; }));
    const QPointF local(panel().width() / 2.0, panel().height() / 2.0);
    const QPointF global = QPointF(panel().pos()) + local;
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(panel().contentView(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::RightButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(panel().contentView(), &release);
    EXPECT_FALSE(model().locating());

    QMenu* popped = nullptr;
    ASSERT_TRUE(eventually([&] {
        popped = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        return popped != nullptr;
    }));
    EXPECT_EQ(popped->objectName(), QStringLiteral("orbMenu"));
    EXPECT_EQ(popped->actions().size(), 12);
    const QPointer<QMenu> watched(popped);
    item(*popped, "openSettings")->trigger();
    popped->close();
    EXPECT_EQ(orb.settingsShown, 1);
    EXPECT_TRUE(eventually([&] { return watched.isNull(); }));
}

// The tool tip says a click shows the result while the orb shows one, and is gone otherwise.
TEST_F(MenuTest, theResultsToolTip) {
    LangScope english(Lang::en);
    EXPECT_TRUE(panel().contentView()->toolTip().isEmpty());
    orb.present({image("a.jpg")}, std::nullopt);
    settle();
    orb.pointerMoved(polar(30, 70));
    clickAt(polar(30, 70));
    advance(300ms);
    orb.conversions.back().finish(JobOutcome{{path("a.png")}, {}, {path("a.png")}});
    ASSERT_TRUE(eventually([&] { return phase() == Kind::done; }));
    EXPECT_EQ(panel().contentView()->toolTip(), QStringLiteral("Click to show in the file manager"));
    advance(1800ms);
    EXPECT_EQ(phase(), Kind::idle);
    EXPECT_TRUE(panel().contentView()->toolTip().isEmpty());
}
