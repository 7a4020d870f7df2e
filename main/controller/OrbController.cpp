/*
 * Runs the orb on the desktop: creates its panel, places it, keeps it on a visible screen and
 * answers the input its container view reports. show must come first, since it makes the panel
 * that the placing methods need and without which they return at once. Every new place starts from
 * homeCenter, which reads the stored position; a finished move writes that position back, so
 * settings are the link between moves, screen changes and program starts. Container signals lead
 * to the gesture, menu and tip methods, and the hosted view's wish for space leads to makeRoom.
 */
#include "OrbController.h"

#include "Mails.h"
#include "OrbContainerView.h"
#include "OrbMenu.h"
#include "OrbPanel.h"
#include "ResultToolTip.h"
#include "ScreenSpace.h"
#include "VersionText.h"
#include "controller/services/IntroWindow.h"
#include "engine/LS.h"
#include "orb/Anim.h"
#include "orb/OrbMetrics.h"
#include "orb/OrbRootView.h"
#include "platform/AppInfo.h"
#include "platform/TestRun.h"
#include "platform/UserSettings.h"
#include "platform/window/WindowSystem.h"
#include "settings/SettingsWindow.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QRegularExpression>
#include <QScreen>

#include <algorithm>
#include <cmath>

using namespace std::chrono_literals;

using ScreenSpace::YUp;
using ScreenSpace::yUpFor;

// The tip object gets functions instead of values because the panel does not exist before show;
// each call reads the panel of that moment. The second function answers false when user settings
// are ignored or a test run was requested.
OrbController::OrbController(QObject* parent)
    : QObject(parent)
    , arguments(QCoreApplication::arguments())
    , defaults(Defaults::standard())
    , onboarding(
          orbModel, this, [this] { return panel.get(); },
          [this] { return !UserSettings::areIgnored() && !TestRun::requested(arguments); }) {
    // The signal names the key that changed; other settings leave the slots alone.
    connect(&defaults, &Defaults::changed, this, [this](const QString& key) {
        if (key == UserSettings::slotList.key()) followSlots();
    });
}

// Defined here, where OrbPanel is a complete type that the owning pointer can delete.
OrbController::~OrbController() = default;

// Builds the panel, wires its view, sets level and order on screen, then decides what to show the
// user. With a panel already there it does nothing, so the connections below are made once.
void OrbController::show() {
    if (panel) return;
    panel = std::make_unique<OrbPanel>(collapsedFrame(homeCenter()));
    auto* container = new OrbContainerView(orbModel);
    panel->setContentView(container);
    connectContainer(*container);
    // The keyboard is taken only while the petals wait for a choice.
    connect(&orbModel, &OrbModel::changed, this, [this](OrbModel::Property property, const Anim&) {
        if (property == OrbModel::Property::phase && panel)
            panel->windowSide().setAcceptsFocus(orbModel.phase().kind() == OrbPhase::Kind::picking);
    });
    applyLevel();
    panel->windowSide().orderFront();
    updateToolTip();
    watchScreens();

    const bool onboarded = UserSettings::orbOnboarded.value(defaults);
    const bool selfTest = TestRun::requested(arguments);
    const qint64 build = buildNumber(AppInfo::current().build());
    // Read before the next line overwrites it. The new number is stored on first runs and test
    // runs too, so an ordinary start later does not take the same build for an update.
    const qint64 previousBuild = UserSettings::orbLastBuild.value(defaults);
    if (build > 0) UserSettings::orbLastBuild.set(build, defaults);

    // With 41 stored and build 42 running, the intro opens; at the next start 42 is not below 42
    // and nothing opens. A build number that cannot be read is 0 and never counts as an update.
    if (onboarded && !selfTest && build > 0 && previousBuild < build) {
        const std::optional<QString> updatedTo = AppInfo::current().version();
        MainTask::start(this, [this, updatedTo]() -> MainTask::Body {
            bool waited = co_await MainTask::sleep(600ms);
            Q_UNUSED(waited);
            // Looked at after the wait, since a tip may have opened during it; an open tip takes
            // the place of the intro.
            if (onboarding.isTipOpen()) co_return;
            openIntro(updatedTo, true);
        });
    }

    if (!onboarded) {
        // Set before anything is shown, so quitting during the intro does not bring it back. The
        // local onboarded still holds the old value, which keeps this block and the update block
        // above from both running in one start.
        UserSettings::orbOnboarded.set(true, defaults);
        moveToPointerScreenOnFirstRun();
        MainTask::start(this, [this, selfTest]() -> MainTask::Body {
            bool waited = co_await MainTask::sleep(600ms);
            Q_UNUSED(waited);
            if (onboarding.isTipOpen()) co_return;
            // A test run gets the tip directly, without intro window or sound.
            if (selfTest)
                showOnboarding(std::nullopt, false);
            else
                openIntro(std::nullopt, false);
        });
    }
}

// Writes a centre only when neither form of position is stored, so a place the user already has is
// never replaced. Without a pointer position or a screen under it, the orb stays where show put
// it.
void OrbController::moveToPointerScreenOnFirstRun() {
    if (UserSettings::orbCenter.isStored(defaults) || UserSettings::orbHomeFraction.isStored(defaults))
        return;
    const WindowSystem& system = WindowSystem::current();
    const std::optional<PointerState> pointer = system.pointer();
    if (!pointer) return;
    const std::optional<ScreenArea> screen = ScreenSpace::screenHolding(pointer->position);
    if (!screen) return;
    const std::optional<ScreenArea> main = system.mainScreen();
    // The same visible area means the pointer is on the main screen, where homeCenter already puts
    // the orb.
    if (main && screen->visible == main->visible) return;
    const YUp up = yUpFor(main);
    const QRectF visible = up.rect(screen->visible);
    // Uses the same distances as the last fallback of homeCenter, so the orb sits in the matching
    // corner of the other screen. The resize below finds this value through homeCenter.
    UserSettings::orbCenter.set(pointText(up.point({visible.right() - 110, visible.bottom() - 130})),
                                defaults);
    resize(collapsedFrame(homeCenter()));
}

void OrbController::openIntro(const std::optional<QString>& updatedTo, bool afterUpdate) {
    QPointer<IntroWindow> window = makeIntroWindow();
    // Remembered before show is called, because the window may report back from inside that call
    // and the callback compares against it.
    intro = window;
    // Either the controller or the window can be gone when the report comes, so the callback holds
    // both through QPointer and checks them.
    QPointer<OrbController> self(this);
    window->show(updatedTo, [self, window, afterUpdate](bool shown) {
        if (!self) return;
        // Cleared only if it still names this window; a newer intro opened meanwhile keeps its
        // entry.
        if (self->intro == window) self->intro = nullptr;
        // Not deleted here: the window may still be inside the call that reports.
        if (window) window->deleteLater();
        if (self->onboarding.isTipOpen()) return;
        // After an update, or once the intro was really shown, the orb only points itself out. On
        // a first run whose intro was not shown, the tip takes over.
        if (afterUpdate || shown)
            self->locate(3, true);
        else
            self->showOnboarding(std::nullopt, true);
    });
}

IntroWindow* OrbController::makeIntroWindow() {
    return new IntroWindow(this);
}

// Tries the stored centre, then the stored fraction of the main screen's visible area, then a
// fixed corner. The arithmetic on the area is done in the coordinates of up, and up.point turns
// the result back into screen coordinates.
QPointF OrbController::homeCenter() const {
    const WindowSystem& system = WindowSystem::current();
    const std::optional<ScreenArea> main = system.mainScreen();
    const YUp up = yUpFor(main);

    // A centre on a screen that is now unplugged is passed over but not erased, so it counts again
    // once that screen returns, unless a finished move has replaced it.
    if (const std::optional<QString> stored = UserSettings::orbCenter.stored(defaults))
        if (const std::optional<QPointF> centre = pointFromText(*stored);
            centre && ScreenSpace::onVisibleArea(*centre))
            return ScreenSpace::keptWhole(*centre, OrbMetrics::orb / 2);

    const QRectF frame = main ? up.rect(main->visible) : QRectF(0, 0, 1440, 900);
    if (const std::optional<QString> stored = UserSettings::orbHomeFraction.stored(defaults))
        if (const std::optional<QPointF> fraction = pointFromText(*stored)) {
            // On an area of 1440 by 900 at the origin, {0.5, 0.25} gives (720, 225). {1, 1} gives
            // (1440, 900), which the limits below pull in to (1380, 840).
            double x = frame.left() + fraction->x() * frame.width();
            double y = frame.top() + fraction->y() * frame.height();
            // The upper limit is applied last, so on an area narrower than 120 it wins over the
            // lower one.
            x = std::min(frame.right() - 60, std::max(x, frame.left() + 60));
            y = std::min(frame.bottom() - 60, std::max(y, frame.top() + 60));
            return up.point({x, y});
        }
    return up.point({frame.right() - 110, frame.bottom() - 130});
}

bool OrbController::pinnedToDesktop() const {
    return UserSettings::orbPinnedToDesktop.value(defaults);
}

void OrbController::setPinnedToDesktop(bool pinned) {
    // Stored first, because applyLevel reads the setting back.
    UserSettings::orbPinnedToDesktop.set(pinned, defaults);
    applyLevel();
}

// raised wins over the pin; without it the stored pin decides. Before show there is no panel and
// nothing happens, but show calls this itself, so a pin set earlier still takes effect.
void OrbController::applyLevel(bool raised) {
    if (!panel) return;
    panel->windowSide().setLevel(raised              ? PanelLevel::raised
                                 : pinnedToDesktop() ? PanelLevel::desktop
                                                     : PanelLevel::floating);
}

// Takes the panel's top-left corner, not its centre, and rounds it to whole points.
void OrbController::moveOrb(QPointF origin) {
    if (!panel) return;
    panel->move(QPoint(static_cast<int>(std::lround(origin.x())), static_cast<int>(std::lround(origin.y()))));
}

void OrbController::didFinishMovingOrb() {
    if (!panel) return;
    // Converted to QRectF for an exact centre: for a side of 112 it lies 56 from the left edge,
    // while QRect::center would give 55 and shift the orb a little with each save and restore.
    const QRectF frame(panel->geometry());
    const QPointF centre = frame.center();
    const QPointF kept = ScreenSpace::keptWhole(centre, OrbMetrics::orb / 2);
    if (kept != centre) moveOrb(kept - QPointF(frame.width() / 2, frame.height() / 2));
    // Read from the panel again, so what is stored is the place after the correction and its
    // rounding.
    UserSettings::orbCenter.set(pointText(QRectF(panel->geometry()).center()), defaults);
}

void OrbController::resize(const QRect& frame) {
    if (!panel || panel->geometry() == frame) return;
    // The views follow the frame at once (the container lays them out in its resize event) and
    // are drawn at the new size straight away, never stretched.
    AnimScope still(Anim::none());
    panel->setGeometry(frame);
    // repaint draws within this call, while the scope above still holds animation off; update
    // would draw after it had ended.
    if (panel->isVisible()) panel->repaint();
}

QString OrbController::feedbackAddress() {
    return AppInfo::current().feedbackAddress();
}

QString OrbController::version() {
    return VersionText::version();
}

// Writes the form pointFromText reads, such as "{1330, 770}", with up to 12 significant digits and
// a decimal point in any locale.
QString OrbController::pointText(QPointF point) {
    return QStringLiteral("{%1, %2}")
        .arg(QString::number(point.x(), 'g', 12), QString::number(point.y(), 'g', 12));
}

// Spaces inside the braces are allowed; "{1, 2, 3}" or a missing brace gives none, and callers
// then fall back to another position.
std::optional<QPointF> OrbController::pointFromText(const QString& text) {
    static const QRegularExpression form(QStringLiteral("^\\{\\s*([^,{}\\s]+)\\s*,\\s*([^,{}\\s]+)\\s*\\}$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch()) return std::nullopt;
    bool xRead = false, yRead = false;
    const double x = match.captured(1).toDouble(&xRead);
    const double y = match.captured(2).toDouble(&yRead);
    if (!xRead || !yRead || !std::isfinite(x) || !std::isfinite(y)) return std::nullopt;
    return QPointF(x, y);
}

// "42" and "+42" give 42. A missing entry, "1.2" or a number too large for 64 bits gives 0, which
// show treats as no build number.
qint64 OrbController::buildNumber(const std::optional<QString>& entry) {
    static const QRegularExpression form(QStringLiteral("^[+-]?[0-9]+$"));
    if (!entry || !form.match(*entry).hasMatch()) return 0;
    QString digits = *entry;
    if (digits.startsWith(QLatin1Char('+'))) digits.remove(0, 1);
    bool read = false;
    const qint64 number = digits.toLongLong(&read);
    return read ? number : 0;
}

QRect OrbController::collapsedFrame(QPointF centre) {
    return squareFrame(centre, OrbMetrics::collapsedSide);
}

// A centre of (1330, 770) with side 112 gives the corner (1274, 714). The side is rounded by
// itself, so the size does not vary with the position.
QRect OrbController::squareFrame(QPointF centre, double side) {
    const double half = side / 2;
    const int whole = static_cast<int>(std::lround(side));
    return {static_cast<int>(std::lround(centre.x() - half)),
            static_cast<int>(std::lround(centre.y() - half)), whole, whole};
}

void OrbController::connectContainer(OrbContainerView& view) {
    using View = OrbContainerView;
    // The view reads taken as soon as its signal returns, so this slot and the one for dropped
    // must run directly, never queued.
    connect(&view, &View::dragEntered, this,
            [this](const QStringList& paths, bool* taken) { *taken = dragEntered(paths); });
    connect(&view, &View::dragExited, this, &OrbController::dragExited);
    connect(&view, &View::dragEnded, this, &OrbController::dragEnded);
    connect(&view, &View::dropped, this, [this](bool* taken) { *taken = dragDropped(); });
    connect(&view, &View::pointerMoved, this, &OrbController::pointerMoved);
    connect(&view, &View::discHovered, this, &OrbController::setOrbHover);
    connect(&view, &View::pressed, this, &OrbController::dismissOnboarding);
    connect(&view, &View::clicked, this, &OrbController::click);
    connect(&view, &View::orbClicked, this, &OrbController::orbClicked);
    connect(&view, &View::refusalHovered, this, &OrbController::refusalHover);
    connect(&view, &View::refusalClicked, this, &OrbController::refusalClicked);
    connect(&view, &View::orbMoved, this, &OrbController::moveOrb);
    connect(&view, &View::orbMoveFinished, this, &OrbController::didFinishMovingOrb);
    connect(&view, &View::menuRequested, this, &OrbController::popUpMenu);
    connect(view.hostingView(), &OrbRootView::sideWanted, this, &OrbController::makeRoom);
}

// Only ever enlarges: a side that already fits returns at once. Growing from 112 to 240 about a
// centre at x = 1330 moves the left edge from 1274 to 1210, so the orb stays in place on screen.
void OrbController::makeRoom(double side) {
    if (!panel || side <= std::min(panel->width(), panel->height())) return;
    resize(squareFrame(QRectF(panel->geometry()).center(), side));
}

void OrbController::screensChanged() {
    // A gesture, a job or a label keeps its place; the orb goes home when it is back at rest.
    if (!panel || orbModel.phase().kind() != OrbPhase::Kind::idle || orbModel.expanded() || orbModel.notice())
        return;
    // Has no effect when home is still the same place, since resize ignores an unchanged frame.
    resize(collapsedFrame(homeCenter()));
}

// Each screen needs its own connection for changes of its usable area, so screens added later are
// watched as they arrive. That lambda holds a copy of watch, as the local one is gone by then.
void OrbController::watchScreens() {
    const auto watch = [this](QScreen* screen) {
        connect(screen, &QScreen::availableGeometryChanged, this, &OrbController::screensChangedLater);
    };
    for (QScreen* screen : QGuiApplication::screens())
        watch(screen);
    connect(qApp, &QGuiApplication::screenAdded, this, [this, watch](QScreen* screen) {
        watch(screen);
        screensChangedLater();
    });
    connect(qApp, &QGuiApplication::screenRemoved, this, &OrbController::screensChangedLater);
}

// One change of screens can queue several calls; at rest, the later ones find the frame already
// right.
void OrbController::screensChangedLater() {
    // A screen being removed may still be listed while its signal runs.
    QMetaObject::invokeMethod(this, &OrbController::screensChanged, Qt::QueuedConnection);
}

void OrbController::popUpMenu(QPoint at) {
    QMenu* menu = contextMenu();
    if (!menu) return;
    // popup returns while the menu is still open, so the menu has to delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(at);
}

std::optional<QUrl> OrbController::requestMail(const ImprovementRequest& request) {
    return Mails::request(request);
}

QUrl OrbController::feedbackMail() {
    return Mails::feedback();
}

void OrbController::showOnboarding(const std::optional<OnboardingTip>& tip, bool sound) {
    onboarding.showTip(tip, sound);
}

void OrbController::dismissOnboarding() {
    onboarding.dismiss();
}

void OrbController::locate(int pulses, bool sound) {
    onboarding.locate(pulses, sound);
}

void OrbController::attention() {
    onboarding.attention();
}

// Builds a new menu on each call from the state of that moment, so the check marks and enabled
// entries need no updating afterwards. The caller takes charge of the menu.
QMenu* OrbController::contextMenu() {
    OrbMenu::State state;
    state.hasLastResult = !lastOutputs.isEmpty();
    state.hasCroppableResult = !croppableOutputs().isEmpty();
    state.pinnedToDesktop = pinnedToDesktop();
    state.launchesAtLogin = launchAtLogin();
    state.version = version();

    // The menu is made without reference to an owner and may outlive the controller; its entries
    // then do nothing.
    const QPointer<OrbController> self(this);
    const auto call = [self](void (OrbController::*action)()) {
        return [self, action] {
            if (self) (self.data()->*action)();
        };
    };
    OrbMenu::Actions actions;
    actions.menuChooseFiles = call(&OrbController::menuChooseFiles);
    actions.revealLastOutputs = call(&OrbController::revealLastOutputs);
    actions.cropLastOutputs = call(&OrbController::cropLastOutputs);
    actions.chooseAndCrop = call(&OrbController::chooseAndCrop);
    actions.togglePinned = call(&OrbController::togglePinned);
    actions.toggleLaunchAtLogin = call(&OrbController::toggleLaunchAtLogin);
    actions.openSettings = call(&OrbController::openSettings);
    actions.openFeedbackMail = call(&OrbController::openFeedbackMail);
    actions.terminate = [] { QCoreApplication::quit(); };
    QMenu* menu = OrbMenu::make(state, actions);
    // Optional hook for further entries. The version entry is found by object name, and the hook
    // receives null if there is none.
    if (extendMenu) extendMenu(*menu, menu->findChild<QAction*>(QStringLiteral("version")));
    return menu;
}

void OrbController::updateToolTip() {
    ResultToolTip::update(panel ? panel->contentView() : nullptr, orbModel.phase());
}

void OrbController::menuChooseFiles() {
    chooseFiles();
}

void OrbController::togglePinned() {
    setPinnedToDesktop(!pinnedToDesktop());
}

// Asks the login item each time instead of keeping a copy, so the menu shows its present state.
bool OrbController::launchAtLogin() const {
    return loginItem.isEnabled();
}

void OrbController::toggleLaunchAtLogin() {
    loginItem.toggle();
}

void OrbController::openSettings() {
    SettingsWindow::shared().show();
}

void OrbController::openFeedbackMail() {
    // Only an address really copied is announced.
    if (Mails::openFeedback()) showNotice(L("메일 주소를 복사해 두었습니다"));
}
