/*
 * Stands in for the platform's window system from construction to destruction, with screens set by
 * hand and panels that count their frontings.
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
    // Goes back to the platform's system, not to one installed earlier.
    install(nullptr);
}

std::optional<ScreenArea> FakeWindowSystem::mainScreen() const {
    if (!mainIndex || *mainIndex >= screenList.size()) return std::nullopt;
    return screenList[*mainIndex];
}

std::unique_ptr<PanelWindow> FakeWindowSystem::makePanel(QWidget* window) {
    auto panel = std::make_unique<FakePanelWindow>(window);
    // The caller owns the panel; this does not keep it alive.
    lastPanel = panel.get();
    return panel;
}

void FakeWindowSystem::setScreen(const QRectF& frame, const QRectF& visible) {
    screenList = {ScreenArea{frame, visible}};
    mainIndex = 0;
}
