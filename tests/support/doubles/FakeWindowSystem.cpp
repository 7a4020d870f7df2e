/*
 * Registers itself as the window system on construction and answers from fields the test sets.
 * Outside-click watchers are held weakly: the caller owns the token, and dropping it ends the
 * watch.
 */
#include "FakeWindowSystem.h"

void FakePanelWindow::orderFront() {
    ++frontings;
    if (!widget) return;
    widget->show();
}

FakeWindowSystem::FakeWindowSystem() {
    install(this);
}

FakeWindowSystem::~FakeWindowSystem() {
    install(nullptr);
}

std::optional<ScreenArea> FakeWindowSystem::mainScreen() const {
    // An index past the end counts as no main screen: 1 with a single screen gives none.
    if (!mainIndex || *mainIndex >= screenList.size()) return std::nullopt;
    return screenList[*mainIndex];
}

std::unique_ptr<PanelWindow> FakeWindowSystem::makePanel(QWidget* window) {
    auto panel = std::make_unique<FakePanelWindow>(window);
    // The caller owns the panel; lastPanel only points at it.
    lastPanel = panel.get();
    return panel;
}

void FakeWindowSystem::setScreen(const QRectF& frame, const QRectF& visible) {
    screenList = {ScreenArea{frame, visible}};
    mainIndex = 0;
}

std::shared_ptr<void> FakeWindowSystem::watchOutsideClicks(std::function<void()> onPress) {
    auto token = std::make_shared<std::function<void()>>(std::move(onPress));
    clickWatchers.push_back(token);
    return token;
}

void FakeWindowSystem::clickElsewhere() {
    // Copied first: a watcher may drop its token, or add one, while it hears the press.
    const auto watchers = clickWatchers;
    // lock() keeps a handler alive during its own call, even if it drops its token, and skips a
    // watcher whose token went earlier in this round.
    for (const auto& watcher : watchers)
        if (const auto handler = watcher.lock()) (*handler)();
}

int FakeWindowSystem::outsideClickWatchers() const {
    int live = 0;
    for (const auto& watcher : clickWatchers)
        live += watcher.expired() ? 0 : 1;
    return live;
}
