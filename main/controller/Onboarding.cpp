/*
 * Draws attention to the orb by setting bump and locate state on the model and by placing a tip
 * window beside the panel. Each action changes the state at once, then starts a delayed step that
 * undoes it. That step carries the number or pointer it was started with and compares it on
 * waking. showTip() builds on locate(), and dismiss() ends both the tip and the glow.
 */
#include "Onboarding.h"

#include "OrbContainerView.h"
#include "OrbPanel.h"
#include "orb/LocateGlow.h"
#include "orb/OrbModel.h"
#include "platform/MainTask.h"
#include "platform/desktop/Sounds.h"

#include <algorithm>
#include <chrono>

using namespace std::chrono_literals;

namespace {

constexpr auto bumpTime = 180ms;
constexpr auto tipTime = 12s;
// Whole milliseconds; a fraction of the period is cut off.
constexpr auto pulsePeriod = std::chrono::milliseconds(static_cast<int>(LocateGlow::period * 1000));
constexpr auto afterLastPulse = 200ms;
constexpr double locateVolume = 0.5;
// The tip points at the disc, not at the panel's transparent margin.
constexpr int anchorInset = 24;

} // namespace

Onboarding::Onboarding(OrbModel& model, QObject* owner, std::function<OrbPanel*()> panel,
                       std::function<bool()> soundAllowed)
    : model(model)
    , owner(owner)
    , panel(std::move(panel))
    , soundAllowed(std::move(soundAllowed)) {}

Onboarding::~Onboarding() {
    // QPointer only watches the window and does not own it, so it is deleted by hand; null is
    // fine.
    delete popover.data();
}

void Onboarding::attention() {
    if (OrbPanel* p = panel()) p->windowSide().orderFront();
    // Two calls within 180 ms get numbers 1 and 2. The first step wakes, finds 2 and leaves the
    // bump to the second.
    const quint64 bump = ++bumps;
    model.setBump(true);
    MainTask::start(owner, [this, bump]() -> MainTask::Body {
        bool waited = co_await MainTask::sleep(bumpTime);
        Q_UNUSED(waited);
        if (bump == bumps) model.setBump(false);
    });
}

void Onboarding::locate(int pulses, bool sound) {
    if (OrbPanel* p = panel()) p->windowSide().orderFront();
    model.setLocatePulses(pulses);
    // The number lives in the model and grows with each run, which is how the steps below
    // recognize a run that has been replaced.
    const qint64 run = model.locateRun() + 1;
    model.setLocateRun(run);
    model.setLocating(true);

    if (sound && soundAllowed()) {
        MainTask::start(owner, [this, run, pulses]() -> MainTask::Body {
            // At least one sound, even for zero pulses. Three pulses play at 0, 1 and 2 periods,
            // with no wait before the first.
            const int plays = std::max(1, pulses);
            for (int play = 0; play < plays; ++play) {
                if (play > 0) {
                    bool waited = co_await MainTask::sleep(pulsePeriod);
                    Q_UNUSED(waited);
                }
                // Checked after each wait: a newer run or a dismissed glow silences the remaining
                // sounds.
                if (model.locateRun() != run || !model.locating()) co_return;
                if (!Sounds::current().playFromStart(SystemSound::glass, locateVolume)) co_return;
            }
        });
    }

    // Three pulses end after three periods plus 200 ms; zero or fewer after 200 ms.
    const auto end = pulsePeriod * std::max(0, pulses) + afterLastPulse;
    MainTask::start(owner, [this, run, end]() -> MainTask::Body {
        bool waited = co_await MainTask::sleep(end);
        Q_UNUSED(waited);
        if (model.locateRun() == run) model.setLocating(false);
    });
}

void Onboarding::showTip(const std::optional<OnboardingTip>& tip, bool sound) {
    OrbPanel* p = panel();
    // Without a panel to point at, nothing happens: an open tip stays and no pulses start.
    if (!p || !p->contentView()) return;
    auto* bubble = new OnboardingPopover(tip.value_or(OnboardingTip()));
    const QRect bounds =
        p->contentView()->rect().adjusted(anchorInset, anchorInset, -anchorInset, -anchorInset);
    // The view's rectangle is local, but the tip is placed in screen coordinates.
    const QRectF anchor(QRectF(bounds).translated(p->contentView()->mapToGlobal(QPoint(0, 0))));
    bubble->showBeside(anchor, p->windowSide().level());

    // Never inside an event of its own: it takes no input.
    delete popover.data();
    popover = bubble;
    locate(3, sound);

    const QPointer<QWidget> shown(bubble);
    MainTask::start(owner, [this, shown]() -> MainTask::Body {
        bool waited = co_await MainTask::sleep(tipTime);
        Q_UNUSED(waited);
        // shown turns null if that tip was closed meanwhile, and differs from popover if another
        // replaced it; either way this step does nothing.
        if (shown && shown == popover) dismiss();
    });
}

void Onboarding::dismiss() {
    if (model.locating()) model.setLocating(false);
    delete popover.data();
    popover = nullptr;
}
