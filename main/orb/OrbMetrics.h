#pragma once
// The orb's fixed sizes, in points (one point is one logical pixel). Radii are measured from the
// orb centre.

#include <QSizeF>

#include <cmath>

namespace OrbMetrics {

// Diameter of the central disc.
inline constexpr double orb = 60;
// The disc takes clicks, drops and the crop dwell up to this radius.
inline constexpr double discReach = orb / 2 + 6;
// Whether a pointer offset from the orb centre lies on the disc (within discReach).
inline bool onDisc(QSizeF offset) {
    return std::hypot(offset.width(), offset.height()) <= discReach;
}
// Side of the square panel while the ring is closed.
inline constexpr double collapsedSide = 112;
// Radial thickness of one ring: a ring whose centre line has radius r spans r − 27 to r + 27.
inline constexpr double ringThickness = 54;
// Centre-line radius of the innermost ring.
inline constexpr double fullRingRadius = 74;
// Least arc length of one petal on its ring's centre line; sets how many petals a ring holds.
inline constexpr double minSegmentArc = 46;
// Preferred arc length of one petal on a half or quarter fan.
inline constexpr double fanCellArc = 116;
// Gap between neighbouring petals (2 on each side of a shared edge) and between rings.
inline constexpr double segmentGap = 4;
// Margin between the outermost ring and the edge of the expanded panel.
inline constexpr double outerPadding = 72;
// Radial gap between the outermost ring and the half ring of sub-choices.
inline constexpr double subGap = 6;
// Radial thickness of the half ring of sub-choices.
inline constexpr double subThickness = 34;
// Side of the panel while a refusal message is shown.
inline constexpr double refusedSide = 300;
// Side of the panel while a notice is shown.
inline constexpr double noticeSide = 440;

} // namespace OrbMetrics
