#pragma once
// A window system for tests: screens, main screen, pointer and compositing are whatever the test
// sets, and panels only record what was asked of them (showing and raising through Qt, so the
// offscreen platform still sees the panel). Installs itself for its lifetime.

#include "platform/window/WindowSystem.h"

#include <QPointer>
#include <QWidget>

#include <vector>

class FakePanelWindow final : public PanelWindow {
public:
    explicit FakePanelWindow(QWidget* window)
        : widget(window) {}

    void setLevel(PanelLevel value) override {
        current = value;
        levels.push_back(value);
    }
    PanelLevel level() const override { return current; }
    void setAcceptsFocus(bool accepts) override { focus = accepts; }
    bool acceptsFocus() const override { return focus; }
    void orderFront() override;
    void activate() override { ++activations; }
    void setInputRegion(const std::optional<QRegion>& region) override {
        input = region;
        ++inputChanges;
    }
    std::optional<QRegion> inputRegion() const override { return input; }
    void setShape(const std::optional<QRegion>& region) override { bounds = region; }
    std::optional<QRegion> shape() const override { return bounds; }
    bool hasSizeOnScreen() const override { return sizedOnScreen; }
    void setSizeOnScreenChanged(std::function<void()> changed) override { sizeChanged = std::move(changed); }
    // The window manager gives the panel the size it was last given, as a real one does a moment
    // after the resize.
    void arriveOnScreen() {
        sizedOnScreen = true;
        if (sizeChanged) sizeChanged();
    }

    QPointer<QWidget> widget;
    PanelLevel current = PanelLevel::floating;
    // Every level asked for, in order.
    std::vector<PanelLevel> levels;
    bool focus = false;
    int frontings = 0;
    int activations = 0;
    std::optional<QRegion> input;
    int inputChanges = 0;
    std::optional<QRegion> bounds;
    // False: the panel's last size has not arrived on screen yet (see arriveOnScreen).
    bool sizedOnScreen = true;
    std::function<void()> sizeChanged;
};

class FakeWindowSystem final : public WindowSystem {
public:
    FakeWindowSystem();
    ~FakeWindowSystem() override;

    std::vector<ScreenArea> screens() const override { return screenList; }
    std::optional<ScreenArea> mainScreen() const override;
    std::optional<PointerState> pointer() const override { return pointerState; }
    bool isCompositing() const override { return compositing; }
    std::unique_ptr<PanelWindow> makePanel(QWidget* window) override;
    std::shared_ptr<void> watchOutsideClicks(std::function<void()> onPress) override;

    // One screen with its visible frame; it becomes the main screen.
    void setScreen(const QRectF& frame, const QRectF& visible);
    // Moves the pointer, no button held.
    void setPointer(QPointF position) { pointerState = PointerState{position, false}; }
    // A press in another program: every watcher whose token is still held hears it.
    void clickElsewhere();
    // Watchers whose tokens are still held.
    int outsideClickWatchers() const;

    std::vector<ScreenArea> screenList;
    // Index into screenList; none: no main screen.
    std::optional<std::size_t> mainIndex;
    std::optional<PointerState> pointerState;
    bool compositing = true;
    // The last panel made; valid while its widget lives.
    FakePanelWindow* lastPanel = nullptr;

private:
    std::vector<std::weak_ptr<std::function<void()>>> clickWatchers;
};
