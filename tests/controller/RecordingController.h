#pragma once
// An orb controller that writes down, in order, the calls the application makes on it and those
// its introduction steps make (the tip, the locate pulses). The panel, home, pinning and moving
// are the real ones.

#include "controller/OrbController.h"
#include "controller/services/IntroWindow.h"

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

class RecordingController : public OrbController {
public:
    std::vector<std::string> calls;
    std::function<void()> onShow;
    std::vector<FakeIntro*> intros;

    void log(std::string line) { calls.push_back(std::move(line)); }
    using OrbController::intro;
    using OrbController::onboarding;

    void show() override {
        OrbController::show();
        if (onShow) onShow();
        log("show");
    }

    void present(const QStringList& urls, std::optional<QPointF> near) override {
        log("present " + urls.join(QLatin1Char(',')).toStdString() + (near ? " near" : ""));
    }
    void chooseFiles() override { log("chooseFiles"); }
    void revealLastOutputs() override { log("revealLastOutputs"); }
    void showOnboarding(const std::optional<OnboardingTip>& tip, bool sound) override {
        log(std::string("showOnboarding ") + (tip ? tip->title.toStdString() : "-") +
            (sound ? " sound" : " silent"));
    }
    void locate(int pulses, bool sound) override {
        log("locate " + std::to_string(pulses) + (sound ? " sound" : " silent"));
    }
    void attention() override { log("attention"); }
    void toggleLaunchAtLogin() override { log("toggleLaunchAtLogin"); }
    void openFeedbackMail() override { log("openFeedbackMail"); }

protected:
    IntroWindow* makeIntroWindow() override {
        auto* window = new FakeIntro(this);
        intros.push_back(window);
        return window;
    }
};
