#include "OrbController.h"

#include "OrbContainerView.h"
#include "OrbPanel.h"
#include "ScreenSpace.h"
#include "controller/services/IntroWindow.h"
#include "orb/Anim.h"
#include "orb/OrbMetrics.h"
#include "platform/AppInfo.h"
#include "platform/TestRun.h"
#include "platform/UserSettings.h"
#include "platform/window/WindowSystem.h"

#include <QCoreApplication>
#include <QMenu>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

using namespace std::chrono_literals;

using ScreenSpace::holds;
using ScreenSpace::YUp;
using ScreenSpace::yUpFor;

namespace {

double distance(const QRectF& rect, QPointF p) {
    const double dx = std::max({rect.left() - p.x(), 0.0, p.x() - rect.right()});
    const double dy = std::max({rect.top() - p.y(), 0.0, p.y() - rect.bottom()});
    return std::hypot(dx, dy);
}

bool onVisibleArea(QPointF point) {
    const WindowSystem& system = WindowSystem::current();
    const YUp up = yUpFor(system.mainScreen());
    for (const ScreenArea& screen : system.screens())
        if (holds(up.rect(screen.visible), up.point(point))) return true;
    return false;
}

// A centre off every screen's visible area, brought 30 points inside the visible area of the
// screen it is on, or else of the nearest screen, so that the whole disc shows.
QPointF keptVisible(QPointF centre) {
    if (onVisibleArea(centre)) return centre;
    const std::vector<ScreenArea> screens = WindowSystem::current().screens();
    if (screens.empty()) return centre;
    const auto nearer = [&](const ScreenArea& a, const ScreenArea& b) {
        return distance(a.frame, centre) < distance(b.frame, centre);
    };
    const ScreenArea& target = *std::min_element(screens.begin(), screens.end(), nearer);
    const QRectF inner = target.visible.adjusted(30, 30, -30, -30);
    if (inner.isEmpty()) return target.visible.center();
    return {std::clamp(centre.x(), inner.left(), inner.right()),
            std::clamp(centre.y(), inner.top(), inner.bottom())};
}

} // namespace

OrbController::OrbController(QObject* parent)
    : QObject(parent)
    , arguments(QCoreApplication::arguments())
    , defaults(Defaults::standard()) {}

OrbController::~OrbController() = default;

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

    const bool onboarded = UserSettings::orbOnboarded.value(defaults);
    const bool selfTest = TestRun::requested(arguments);
    const qint64 build = buildNumber(AppInfo::current().build());
    const qint64 previousBuild = UserSettings::orbLastBuild.value(defaults);
    if (build > 0) UserSettings::orbLastBuild.set(build, defaults);

    if (onboarded && !selfTest && build > 0 && previousBuild < build) {
        const std::optional<QString> updatedTo = AppInfo::current().version();
        MainTask::start(this, [this, updatedTo]() -> MainTask::Body {
            bool waited = co_await MainTask::sleep(600ms);
            Q_UNUSED(waited);
            if (onboarding.popover) co_return;
            openIntro(updatedTo, true);
        });
    }

    if (!onboarded) {
        UserSettings::orbOnboarded.set(true, defaults);
        moveToPointerScreenOnFirstRun();
        MainTask::start(this, [this, selfTest]() -> MainTask::Body {
            bool waited = co_await MainTask::sleep(600ms);
            Q_UNUSED(waited);
            if (onboarding.popover) co_return;
            if (selfTest)
                showOnboarding(std::nullopt, false);
            else
                openIntro(std::nullopt, false);
        });
    }
}

void OrbController::moveToPointerScreenOnFirstRun() {
    if (UserSettings::orbCenter.isStored(defaults) || UserSettings::orbHomeFraction.isStored(defaults))
        return;
    const WindowSystem& system = WindowSystem::current();
    const std::optional<PointerState> pointer = system.pointer();
    if (!pointer) return;
    const std::optional<ScreenArea> screen = ScreenSpace::screenHolding(pointer->position);
    if (!screen) return;
    const std::optional<ScreenArea> main = system.mainScreen();
    if (main && screen->visible == main->visible) return;
    const YUp up = yUpFor(main);
    const QRectF visible = up.rect(screen->visible);
    UserSettings::orbCenter.set(pointText(up.point({visible.right() - 110, visible.bottom() - 130})),
                                defaults);
    resize(collapsedFrame(homeCenter()));
}

void OrbController::openIntro(const std::optional<QString>& updatedTo, bool afterUpdate) {
    QPointer<IntroWindow> window = makeIntroWindow();
    intro = window;
    QPointer<OrbController> self(this);
    window->show(updatedTo, [self, window, afterUpdate](bool shown) {
        if (!self) return;
        if (self->intro == window) self->intro = nullptr;
        // Not deleted here: the window may still be inside the call that reports.
        if (window) window->deleteLater();
        if (self->onboarding.popover) return;
        if (afterUpdate || shown)
            self->locate(3, true);
        else
            self->showOnboarding(std::nullopt, true);
    });
}

IntroWindow* OrbController::makeIntroWindow() {
    return new IntroWindow(this);
}

QPointF OrbController::homeCenter() const {
    const WindowSystem& system = WindowSystem::current();
    const std::optional<ScreenArea> main = system.mainScreen();
    const YUp up = yUpFor(main);

    if (const std::optional<QString> stored = UserSettings::orbCenter.stored(defaults))
        if (const std::optional<QPointF> centre = pointFromText(*stored); centre && onVisibleArea(*centre))
            return *centre;

    const QRectF frame = main ? up.rect(main->visible) : QRectF(0, 0, 1440, 900);
    if (const std::optional<QString> stored = UserSettings::orbHomeFraction.stored(defaults))
        if (const std::optional<QPointF> fraction = pointFromText(*stored)) {
            double x = frame.left() + fraction->x() * frame.width();
            double y = frame.top() + fraction->y() * frame.height();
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
    UserSettings::orbPinnedToDesktop.set(pinned, defaults);
    applyLevel();
}

void OrbController::applyLevel(bool raised) {
    if (!panel) return;
    panel->windowSide().setLevel(raised              ? PanelLevel::raised
                                 : pinnedToDesktop() ? PanelLevel::desktop
                                                     : PanelLevel::floating);
}

void OrbController::moveOrb(QPointF origin) {
    if (!panel) return;
    panel->move(QPoint(static_cast<int>(std::lround(origin.x())), static_cast<int>(std::lround(origin.y()))));
}

void OrbController::didFinishMovingOrb() {
    if (!panel) return;
    const QRectF frame(panel->geometry());
    const QPointF centre = frame.center();
    const QPointF kept = keptVisible(centre);
    if (kept != centre) moveOrb(kept - QPointF(frame.width() / 2, frame.height() / 2));
    UserSettings::orbCenter.set(pointText(QRectF(panel->geometry()).center()), defaults);
}

void OrbController::resize(const QRect& frame) {
    if (!panel || panel->geometry() == frame) return;
    // The views follow the frame at once (the container lays them out in its resize event) and
    // are drawn at the new size straight away, never stretched.
    AnimScope still(Anim::none());
    panel->setGeometry(frame);
    if (panel->isVisible()) panel->repaint();
}

QString OrbController::feedbackAddress() {
    return AppInfo::current().feedbackAddress();
}

QString OrbController::version() {
    const std::optional<QString> short_ = AppInfo::current().version();
    return short_ && !short_->isEmpty() ? *short_ : QStringLiteral("–");
}

QString OrbController::pointText(QPointF point) {
    return QStringLiteral("{%1, %2}")
        .arg(QString::number(point.x(), 'g', 12), QString::number(point.y(), 'g', 12));
}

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

QRect OrbController::squareFrame(QPointF centre, double side) {
    const double half = side / 2;
    const int whole = static_cast<int>(std::lround(side));
    return {static_cast<int>(std::lround(centre.x() - half)),
            static_cast<int>(std::lround(centre.y() - half)), whole, whole};
}

void OrbController::connectContainer(OrbContainerView& view) {
    using View = OrbContainerView;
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
}

void OrbController::popUpMenu(QPoint at) {
    QMenu* menu = contextMenu();
    if (!menu) return;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(at);
}

std::optional<QUrl> OrbController::requestMail(const ImprovementRequest& request) {
    return mails.request(request);
}

void OrbController::showOnboarding(const std::optional<QString>& tip, bool sound) {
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

QMenu* OrbController::contextMenu() {
    return orbMenu.make();
}

void OrbController::updateToolTip() {
    toolTip.update(panel ? panel->contentView() : nullptr, orbModel.phase());
}

bool OrbController::launchAtLogin() const {
    return loginItem.isEnabled();
}

void OrbController::toggleLaunchAtLogin() {
    loginItem.toggle();
}

void OrbController::openFeedbackMail() {
    mails.openFeedback();
}
