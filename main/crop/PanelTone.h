#pragma once
// The quiet texts of the crop window's side panel. Each reaches 4.5:1 on what it is drawn over in
// both appearances (the panel's veil, or the card of the size row); where the design's opacity of
// Win::text falls short in one appearance, that one draws the same colour more opaque, a darker or
// lighter shade of the same hue.

#include "orb/Theme.h"

namespace PanelTone {
using Win::pair;
// Section titles and "Result", on the panel.
inline const ThemeColor sectionTitle =
    pair(withOpacity(Silver::graphite, 0.68), withOpacity(Silver::frost, 0.5));
inline const ThemeColor resultTitle =
    pair(withOpacity(Silver::graphite, 0.7), withOpacity(Silver::frost, 0.55));
// "×" and the placeholders of the size fields, and "px", on the size row's card.
inline const ThemeColor times = pair(withOpacity(Silver::graphite, 0.68), withOpacity(Silver::frost, 0.52));
inline const ThemeColor placeholder = times;
inline const ThemeColor pixels = pair(withOpacity(Silver::graphite, 0.7), withOpacity(Silver::frost, 0.55));
} // namespace PanelTone
