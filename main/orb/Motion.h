#pragma once
// The animation curves and durations every window moves with.

#include "Anim.h"

namespace Motion {

// The ring opening, and a petal's sub-choices opening.
inline const Anim open = Anim::spring(0.62, 0.92);
// The ring closing, and a petal's sub-choices closing.
inline const Anim close = Anim::easeInOut(0.26);
// Hover changes in the orb, crop hover, and the crop window.
inline const Anim hover = Anim::easeInOut(0.28);
// Seconds between the openings of neighbouring petals: petal k opens k staggers late.
inline constexpr double stagger = 0.045;
// Seconds of the Settings window's animated resize.
inline constexpr double layoutDuration = 0.25;
// Layout changes inside windows.
inline const Anim layout = Anim::easeInOut(0.25);

} // namespace Motion
