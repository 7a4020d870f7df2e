#include "SettingsWindow.h"

#include "SettingsDialogs.h"
#include "SettingsStore.h"
#include "SettingsUpdater.h"
#include "SettingsView.h"
#include "TopBoard.h"
#include "engine/LS.h"
#include "orb/Motion.h"
#include "orb/ScreenCentring.h"
#include "orb/Theme.h"
#include "orb/WindowBackground.h"
#include "platform/desktop/Accessibility.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QThread>
#include <QVariantAnimation>
#include <QWindow>

#include <cmath>

namespace {

constexpr int firstHostHeight = 1400;
constexpr int hostGrowth = 400;
constexpr int firstWindowHeight = 600;

// Where the window goes: the top of its content on the screen and the content's height.
struct Placement {
    int top = 0;
    int height = 0;
    friend bool operator==(const Placement&, const Placement&) = default;
};

// The title bar and borders the desktop draws around the content; none before it has drawn them.
QMargins frameOf(const QWidget* window) {
    const QWindow* handle = window->windowHandle();
    return handle ? handle->frameMargins() : QMargins();
}

int decorationOf(const QWidget* window) {
    const QMargins frame = frameOf(window);
    return frame.top() + frame.bottom();
}

QPoint contentOrigin(const QWidget* window) {
    return window->geometry().topLeft();
}

// The content at its own height, the top edge kept, inside the visible area of the window's screen
// with its frame: moved up as far as it grows past the bottom, and no taller than the screen lets
// the whole window be; the content then scrolls.
Placement placementFor(const QWidget* window, int content) {
    const int top = contentOrigin(window).y();
    const QScreen* screen = window->screen();
    const QRect visible = screen ? screen->availableGeometry() : QRect();
    if (visible.isEmpty()) return {top, content};
    const QMargins frame = frameOf(window);
    const int height = std::max(1, std::min(content, visible.height() - frame.top() - frame.bottom()));
    const int highest = visible.top() + frame.top();
    const int lowest = visible.bottom() + 1 - frame.bottom() - height;
    return {std::max(highest, std::min(top, lowest)), height};
}

// The controls' colours in the window's appearance; the window's own background follows it too.
class ControlColors final : public QObject {
public:
    explicit ControlColors(QWidget* window)
        : QObject(window)
        , window(window) {
        connect(&Appearance::instance(), &Appearance::changed, this, &ControlColors::apply);
        apply();
    }

    void apply() {
        QPalette palette = window->palette();
        palette.setColor(QPalette::WindowText, Win::ink.resolve());
        palette.setColor(QPalette::Text, Win::ink.resolve());
        palette.setColor(QPalette::ButtonText, Win::ink.resolve());
        palette.setColor(QPalette::Base, Win::card.resolve());
        palette.setColor(QPalette::AlternateBase, Win::base.resolve());
        palette.setColor(QPalette::Button, Win::card.resolve());
        palette.setColor(QPalette::Light, Win::card.resolve());
        palette.setColor(QPalette::Midlight, Win::card.resolve());
        palette.setColor(QPalette::Mid, Win::line.withOpacity(0.25).resolve());
        palette.setColor(QPalette::Dark, Win::line.withOpacity(0.35).resolve());
        palette.setColor(QPalette::Shadow, Win::line.withOpacity(0.35).resolve());
        palette.setColor(QPalette::PlaceholderText, Win::text.withOpacity(0.45).resolve());
        palette.setColor(QPalette::Highlight, Win::selectionEdge.resolve());
        palette.setColor(QPalette::HighlightedText, Win::card.resolve());
        palette.setColor(QPalette::Window, Win::veil.resolve());
        // A control that cannot be used now looks so, as "Check Now" during a check.
        const QColor muted = Win::ink.withOpacity(0.35).resolve();
        for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            palette.setColor(QPalette::Disabled, role, muted);
        window->setPalette(palette);
    }

private:
    QWidget* window;
};

} // namespace

// The window and its parts once made, and what sizing it remembers.
struct SettingsWindow::State {
    class Refresher;

    QPointer<QWidget> window;
    QPointer<QScrollArea> scroller;
    QPointer<QWidget> sheet;
    QPointer<QWidget> host;
    QPointer<SettingsStore> store;
    QPointer<SettingsView> view;
    QPointer<QVariantAnimation> resizing;
    QPointer<SettingsUpdater> updater;
    qreal latest = 0;
    bool sized = false;
    // The height of the title bar and borders the last placement allowed for.
    int decoration = 0;

    void place(Placement placement) {
        window->setFixedSize(SettingsView::width, placement.height);
        if (scroller) scroller->resize(SettingsView::width, placement.height);
        const QPoint origin = contentOrigin(window);
        // Placed by its frame, which window managers put exactly where asked.
        if (origin.y() != placement.top) {
            const QMargins frame = frameOf(window);
            window->move(origin.x() - frame.left(), placement.top - frame.top());
        }
        decoration = decorationOf(window);
    }

    void stopResizing() {
        if (resizing) delete resizing.data();
    }

    void animate(Placement to) {
        stopResizing();
        const Placement from{contentOrigin(window).y(), window->height()};
        auto* animation = new QVariantAnimation(window);
        animation->setDuration(int(Motion::layoutDuration * 1000));
        animation->setEasingCurve(Motion::layout.easingCurve());
        animation->setStartValue(QPoint(from.top, from.height));
        animation->setEndValue(QPoint(to.top, to.height));
        QObject::connect(animation, &QVariantAnimation::valueChanged, window, [this](const QVariant& value) {
            const QPoint step = value.toPoint();
            place({step.x(), step.y()});
        });
        resizing = animation;
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    }
};

// Shows the stored state again each time the window comes to the front: a folder may have gone
// meanwhile. Places the window again once the desktop has given it its title bar, whose height is
// not known before.
class SettingsWindow::State::Refresher final : public QObject {
public:
    explicit Refresher(SettingsWindow& owner)
        : QObject(owner.state->window)
        , owner(owner) {
        owner.state->window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        const State& s = *owner.state;
        if (event->type() == QEvent::WindowActivate)
            if (s.view) s.view->sync();
        const bool framed = event->type() == QEvent::Move || event->type() == QEvent::Resize ||
                            event->type() == QEvent::Show || event->type() == QEvent::WindowActivate;
        if (framed && s.window->isVisible() && decorationOf(s.window) != s.decoration && s.latest > 0)
            owner.fit(s.latest);
        return false;
    }

private:
    SettingsWindow& owner;
};

SettingsWindow::SettingsWindow()
    : state(std::make_unique<State>()) {}

SettingsWindow::~SettingsWindow() {
    delete state->window.data();
}

SettingsWindow& SettingsWindow::shared() {
    // Never destroyed: the window lives as long as the program.
    static SettingsWindow* own = new SettingsWindow;
    return *own;
}

void SettingsWindow::make() {
    State& s = *state;
    auto* store = new SettingsStore;
    auto* board = new TopBoard(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                            Qt::WindowCloseButtonHint);
    board->setObjectName(QStringLiteral("settingsWindow"));
    // Closing only hides it; the program goes on without it.
    board->setAttribute(Qt::WA_QuitOnClose, false);
    store->setParent(board);
    new SettingsDialogs(*store, *board);

    // The content scrolls where even the whole height of the screen is not enough for it.
    auto* scroller = new QScrollArea(board);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setGeometry(0, 0, SettingsView::width, firstWindowHeight);
    auto* sheet = new QWidget;
    sheet->resize(SettingsView::width, firstWindowHeight);
    scroller->setWidget(sheet);
    // The window's background shows through.
    scroller->viewport()->setAutoFillBackground(false);
    sheet->setAutoFillBackground(false);
    auto* host = new QWidget(sheet);
    host->setGeometry(0, 0, SettingsView::width, firstHostHeight);
    auto* column = new QVBoxLayout(host);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* view = new SettingsView(*store, host);
    view->setUpdater(s.updater);
    column->addWidget(view, 0, Qt::AlignTop);
    column->addStretch(1);

    board->setWindowTitle(L("Kelvara 설정"));
    useKelvaraBackground(board, Win::veil);
    new ControlColors(board);
    s.window = board;
    s.scroller = scroller;
    s.sheet = sheet;
    s.host = host;
    s.store = store;
    s.view = view;
    new State::Refresher(*this);
    s.place({0, firstWindowHeight});

    QObject::connect(view, &SettingsView::heightChanged, board, [this](qreal height) { fit(height); });
    // Lays the content out now: the height it reports already sizes the window.
    host->layout()->activate();
    fit(view->contentHeight());
    if (s.latest > 0) fit(s.latest);

    centreOnScreen(board);
}

void SettingsWindow::show() {
    Q_ASSERT(QThread::currentThread() == QCoreApplication::instance()->thread());
    if (!state->window) make();
    QWidget* window = state->window;
    // Brought back also when the desktop had minimised it.
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

void SettingsWindow::setUpdater(SettingsUpdater* updater) {
    state->updater = updater;
    if (state->view) state->view->setUpdater(updater);
}

QWidget* SettingsWindow::current() const {
    QWidget* window = state->window;
    return window && window->isVisible() ? window : nullptr;
}

void SettingsWindow::fit(qreal height) {
    State& s = *state;
    if (height > 0) s.latest = height;
    if (!s.window || !s.host || height <= 0) return;
    const int content = int(std::ceil(height));
    QWidget* window = s.window;
    // The host stays taller than the content, so the content lays out at its own height; the
    // sheet it lies on is as high as the content, which is what scrolls.
    if (s.host->height() < content) s.host->resize(s.host->width(), content + hostGrowth);
    if (s.sheet) s.sheet->resize(SettingsView::width, content);
    const Placement target = placementFor(window, content);
    // A scroll bar only where the screen is too low: not while the window grows to the content.
    if (s.scroller)
        s.scroller->setVerticalScrollBarPolicy(target.height < content ? Qt::ScrollBarAsNeeded
                                                                       : Qt::ScrollBarAlwaysOff);

    if (s.sized && window->isVisible()) {
        const bool running = s.resizing && s.resizing->state() == QAbstractAnimation::Running;
        const QPoint end = running ? s.resizing->endValue().toPoint() : QPoint();
        const Placement shown =
            running ? Placement{end.x(), end.y()} : Placement{contentOrigin(window).y(), window->height()};
        const qreal wanted = target.height < content ? qreal(target.height) : height;
        if (std::abs(shown.height - wanted) <= 0.5 && shown.top == target.top) return;
        if (!Accessibility::instance().reduceMotion()) {
            s.animate(target);
            return;
        }
    }
    s.stopResizing();
    s.place(target);
    s.sized = true;
}

QWidget* SettingsWindow::window() const {
    return state->window;
}

QWidget* SettingsWindow::host() const {
    return state->host;
}

SettingsStore* SettingsWindow::store() const {
    return state->store;
}

SettingsView* SettingsWindow::view() const {
    return state->view;
}

qreal SettingsWindow::latest() const {
    return state->latest;
}

bool SettingsWindow::sized() const {
    return state->sized;
}
