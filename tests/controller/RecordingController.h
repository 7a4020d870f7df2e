#pragma once
// An orb controller that writes down every call the container view and the application make on
// it, in order, and answers drags as the test says. The panel, home, pinning and moving are the
// real ones.

#include "controller/OrbController.h"
#include "controller/services/IntroWindow.h"

#include <QMenu>
#include <QStringList>

#include <functional>
#include <string>
#include <vector>

// An introduction that never shows; the test finishes it.
class FakeIntro : public IntroWindow {
public:
    using IntroWindow::IntroWindow;
    void show(const std::optional<QString>& updatedTo, std::function<void(bool)> onDone) override {
        shownFor = updatedTo;
        done = std::move(onDone);
    }
    std::optional<QString> shownFor;
    std::function<void(bool)> done;
};

using Calls = std::vector<std::string>;

inline std::string text(QSizeF offset) {
    return QStringLiteral("(%1, %2)").arg(offset.width()).arg(offset.height()).toStdString();
}

class RecordingController : public OrbController {
public:
    std::vector<std::string> calls;
    // What dragEntered answers, and the phase it then sets (as the real flows do).
    bool takesDrags = true;
    bool takesDrops = true;
    bool offersMenu = false;
    std::vector<SourceImage> lastFiles;
    QStringList lastRaw;
    std::function<void()> onShow;
    std::vector<FakeIntro*> intros;

    void log(std::string line) { calls.push_back(std::move(line)); }
    using OrbController::intro;
    using OrbController::onboardingPopover;

    void show() override {
        OrbController::show();
        if (onShow) onShow();
        log("show");
    }

    bool dragEntered(const std::vector<SourceImage>& files, const QStringList& raw) override {
        lastFiles = files;
        lastRaw = raw;
        log("dragEntered " + std::to_string(files.size()) + "/" + std::to_string(raw.size()));
        model().setPhase(takesDrags ? OrbPhase::dragging() : OrbPhase::refused(QStringLiteral("no")));
        return takesDrags;
    }
    void dragExited() override { log("dragExited"); }
    void dragEnded() override { log("dragEnded"); }
    bool dragDropped() override {
        log("dragDropped");
        return takesDrops;
    }
    void pointerMoved(QSizeF offset) override { log("pointerMoved " + text(offset)); }
    void click(QSizeF offset) override { log("click " + text(offset)); }
    void orbClicked() override { log("orbClicked"); }
    void refusalHover(QSizeF offset) override { log("refusalHover " + text(offset)); }
    void refusalClicked(QSizeF offset) override { log("refusalClicked " + text(offset)); }
    void present(const QStringList& urls, std::optional<QPointF> near) override {
        log("present " + urls.join(QLatin1Char(',')).toStdString() + (near ? " near" : ""));
    }
    void chooseFiles() override { log("chooseFiles"); }
    void revealLastOutputs() override { log("revealLastOutputs"); }
    void showOnboarding(const std::optional<QString>& tip, bool sound) override {
        log(std::string("showOnboarding ") + (tip ? tip->toStdString() : "-") +
            (sound ? " sound" : " silent"));
    }
    void dismissOnboarding() override { log("dismissOnboarding"); }
    void locate(int pulses, bool sound) override {
        log("locate " + std::to_string(pulses) + (sound ? " sound" : " silent"));
    }
    void attention() override { log("attention"); }
    QMenu* contextMenu() override {
        log("contextMenu");
        return offersMenu ? new QMenu : nullptr;
    }
    void toggleLaunchAtLogin() override { log("toggleLaunchAtLogin"); }
    void openFeedbackMail() override { log("openFeedbackMail"); }

protected:
    IntroWindow* makeIntroWindow() override {
        auto* window = new FakeIntro(this);
        intros.push_back(window);
        return window;
    }
};
