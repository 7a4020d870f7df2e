#pragma once
// The colours every window draws with: three fixed palettes (Silver, Sky, Shade) and two sets of
// light/dark pairs that follow the desktop's appearance (Win for windows, OrbTone for the orb).

#include "ThemeColor.h"

#include <QColor>

namespace ThemeColors {
// An opaque sRGB colour from components 0…1, or at the given opacity; made at compile time, so
// the palettes need no start-up order.
constexpr QColor rgb(double red, double green, double blue, double opacity = 1) {
    auto channel = [](double v) { return static_cast<ushort>(v * 65535 + 0.5); };
    return QColor(QColor::Rgb, channel(opacity), channel(red), channel(green), channel(blue));
}
inline constexpr QColor white = rgb(1, 1, 1);
inline constexpr QColor clear = rgb(0, 0, 0, 0);
} // namespace ThemeColors

namespace Silver {
using ThemeColors::rgb;
inline constexpr QColor ink = rgb(0.114, 0.114, 0.122);
inline constexpr QColor graphite = rgb(0.173, 0.173, 0.18);
inline constexpr QColor frost = rgb(0.965, 0.965, 0.973);
inline constexpr QColor pearl = rgb(0.98, 0.98, 0.988);
inline constexpr QColor alert = rgb(0.76, 0.34, 0.3);
inline constexpr QColor alertSoft = rgb(0.69, 0.478, 0.455);
inline constexpr QColor alertText = rgb(0.478, 0.227, 0.2);
inline constexpr QColor veil = rgb(0.941, 0.945, 0.957);
// Shades of alert and alertText (same hue) for text that must read on the disc and the labels in
// the appearance where the design colour does not: deeper on the light disc, brighter on dark.
inline constexpr QColor alertDeep = rgb(0.71, 0.284, 0.244);
inline constexpr QColor alertBright = rgb(0.82, 0.504, 0.474);
inline constexpr QColor alertTextBright = rgb(0.839, 0.636, 0.614);
} // namespace Silver

namespace Sky {
using ThemeColors::rgb;
inline constexpr QColor light = rgb(0.808, 0.886, 0.957);
inline constexpr QColor soft = rgb(0.659, 0.776, 0.894);
inline constexpr QColor text = rgb(0.235, 0.376, 0.541);
inline constexpr QColor mist = rgb(0.988, 0.988, 0.98);
inline constexpr QColor appleTop = rgb(0.8, 0.882, 0.961);
inline constexpr QColor appleBottom = rgb(0.639, 0.769, 0.902);
inline constexpr QColor mistLow = rgb(0.953, 0.949, 0.933);
inline constexpr QColor petalTop = rgb(0.996, 0.992, 0.988);
inline constexpr QColor petalLow = rgb(0.965, 0.961, 0.949);
inline constexpr QColor deep = rgb(0.376, 0.541, 0.706);
inline constexpr QColor deeper = rgb(0.29, 0.435, 0.588);
// light darkened (same hue), behind light text on a dark label.
inline constexpr QColor lightDeep = rgb(0.165, 0.464, 0.736);
// text lightened (same hue): quieter than text, still legible on the light disc.
inline constexpr QColor textSoft = rgb(0.27, 0.432, 0.622);
// text darkened (same hue): legible over the whole of the hovered light-blue gradient.
inline constexpr QColor textDeep = rgb(0.176, 0.282, 0.406);
// appleBottom darkened (same hue): a mark that stands out on a light card.
inline constexpr QColor appleDeep = rgb(0.276, 0.537, 0.804);
} // namespace Sky

namespace Shade {
inline constexpr QColor ink = ThemeColors::rgb(0.071, 0.11, 0.176);
} // namespace Shade

namespace Win {
// One appearance-dependent colour: the light member first, the dark one second.
constexpr ThemeColor pair(QColor light, QColor dark) {
    return ThemeColor(light, dark);
}
inline constexpr ThemeColor ink = pair(Silver::ink, Silver::frost);
inline constexpr ThemeColor text = pair(Silver::graphite, Silver::frost);
inline constexpr ThemeColor accent = pair(Sky::text, Sky::light);
inline constexpr ThemeColor base = pair(Silver::frost, Silver::ink);
inline constexpr ThemeColor veil = pair(Silver::veil, Silver::ink);
inline constexpr ThemeColor card = pair(Silver::pearl, Silver::graphite);
inline const ThemeColor chip = pair(Silver::pearl, withOpacity(Silver::frost, 0.16));
inline const ThemeColor well = pair(Silver::veil, withOpacity(Silver::frost, 0.06));
inline constexpr ThemeColor line = pair(Shade::ink, Silver::frost);
// The edge of a selected card, reaching 3:1 against the card in both appearances.
inline constexpr ThemeColor selectionEdge = pair(Sky::appleDeep, Sky::appleBottom);
// Secondary text: text at 0.62, a little stronger on light grounds so that it stays legible.
inline const ThemeColor secondaryText =
    pair(withOpacity(Silver::graphite, 0.67), withOpacity(Silver::frost, 0.62));
} // namespace Win

namespace OrbTone {
using Win::pair;
inline constexpr ThemeColor bodyTop = pair(Sky::mist, Silver::graphite);
inline constexpr ThemeColor bodyLow = pair(Sky::mistLow, Silver::ink);
inline constexpr ThemeColor petalTop = pair(Sky::petalTop, Silver::graphite);
inline constexpr ThemeColor petalLow = pair(Sky::petalLow, Silver::ink);
inline constexpr ThemeColor text = pair(Silver::graphite, Silver::frost);
inline constexpr ThemeColor glow = pair(ThemeColors::white, ThemeColors::clear);
inline const ThemeColor edge = pair(ThemeColors::clear, withOpacity(Silver::frost, 0.12));
inline constexpr ThemeColor appleHalo = pair(ThemeColors::clear, Sky::appleTop);
inline constexpr ThemeColor appleLight = pair(ThemeColors::clear, ThemeColors::white);

// What the orb is taken to stand on: the appearance's window colour. Translucent parts are made
// opaque over it where no compositor blends them with the desktop.
inline constexpr ThemeColor backdrop = Win::base;

// The labels' and the disc's text colours, each reaching 4.5:1 on what it is drawn over in both
// appearances; a design colour that falls short in one gets a shade of its own hue there.
inline const ThemeColor labelFill = petalTop.withOpacity(0.94);
// Text on the hovered look, light blue in both appearances: a hovered petal's or sub-choice's
// title, the crop offer on the disc, the format's name over the washed thumbnail.
inline constexpr QColor hoveredText = Sky::textDeep;
inline constexpr ThemeColor alertText = pair(Silver::alertText, Silver::alertTextBright);
inline constexpr ThemeColor action = pair(Sky::text, Sky::light);
inline constexpr ThemeColor actionFill = pair(Sky::light, Sky::lightDeep);
// Behind the one-line label's action while hovered, and the two-line label's chip.
inline const ThemeColor actionHighlight = actionFill.withOpacity(0.45);
inline const ThemeColor chipFill = actionFill.withOpacity(0.5);
inline const ThemeColor chipFillHover = actionFill.withOpacity(0.75);
// The progress count under the percentage.
inline const ThemeColor quietAccent = pair(Sky::textSoft, withOpacity(Sky::light, 0.62));
// The failed look's mark and word.
inline constexpr ThemeColor failure = pair(Silver::alertDeep, Silver::alertBright);
} // namespace OrbTone
