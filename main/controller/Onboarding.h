#pragma once
// Drawing the eye to the orb: the first-run tip in a bubble beside it, the locate run of glow
// pulses (with a sound per pulse where asked), and the short bump of the disc that brings the orb
// forward. The introduction steps end in the tip or the pulses; a click on the orb or a drag over
// it closes the tip.
//
// Its delayed steps are never cancelled: each checks on waking that it still concerns the current
// run, bump or tip, so a newer one is never cut short by an older one's step.

#include "OnboardingPopover.h"
#include "orb/OnboardingTip.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class OrbModel;
class OrbPanel;
class QObject;

class Onboarding {
public:
    // The panel as it is now (none before it is made), and whether locate pulses may sound at all
    // (never in a test run).
    Onboarding(OrbModel& model, QObject* owner, std::function<OrbPanel*()> panel,
               std::function<bool()> soundAllowed);
    ~Onboarding();
    Onboarding(const Onboarding&) = delete;
    Onboarding& operator=(const Onboarding&) = delete;

    // Shows the tip (none: the default one) in place of an open one, with three locate pulses;
    // sound: whether the pulses sound. Closes itself 12 s later unless closed before.
    void showTip(const std::optional<OnboardingTip>& tip, bool sound);
    // Closes the tip and stops the locate glow.
    void dismiss();
    // A locate run of that many pulses; a newer run takes over an older one.
    void locate(int pulses, bool sound);
    // Brings the orb to the front without activating the program, and bumps the disc.
    void attention();

    bool isTipOpen() const { return !popover.isNull(); }
    // The tip's window while it is open; none while closed.
    QWidget* tip() const { return popover; }

private:
    QPointer<QWidget> popover;
    OrbModel& model;
    QObject* owner;
    std::function<OrbPanel*()> panel;
    std::function<bool()> soundAllowed;
    // Counts the bumps, so that only the latest one's step ends the bump.
    quint64 bumps = 0;
};
