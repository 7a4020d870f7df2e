#pragma once
// Drawing the eye to the orb: the first-run tip in a popover beside it, the locate run of glow
// pulses (with a sound per pulse where asked), and the short bump of the disc that brings the orb
// forward. The introduction steps end in the tip or the pulses; a click on the orb or a drag over
// it closes the tip. Not part of this build yet: nothing shows, pulses or sounds, so no tip is
// ever open.

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class Onboarding {
public:
    // Shows the tip (none: the default one) in place of an open one, with three locate pulses;
    // sound: whether the pulses sound.
    void showTip(const std::optional<QString>& tip, bool sound);
    // Closes the tip and stops the locate glow.
    void dismiss();
    // A locate run of that many pulses; a newer run takes over an older one.
    void locate(int pulses, bool sound);
    // Brings the orb to the front without activating the program, and bumps the disc.
    void attention();

    // The tip now open; none while closed.
    QPointer<QWidget> popover;
};
