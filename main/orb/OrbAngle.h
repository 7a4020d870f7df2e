#pragma once
// Angles as the ring layout uses them (radians, counter-clockwise, y up), for hit tests.
//
// The layout's angles are not normalised: the sixth petal of the full circle spans −240° to
// −180°, while a pointer's angle from atan2 lies in (−180°, 180°]. Compare through fromMiddle() or
// inSpan(), which bring the angle into the span's own turn, or that petal can never be hit.

#include <QPointF>
#include <QSizeF>

namespace OrbAngle {

// The angle of a pointer offset from the orb centre measured y down, as widgets measure it.
double ofPointer(QPointF offset);
double ofPointer(QSizeF offset);
// angle moved by whole turns into [from, from + 2π); not finite stays not finite.
double normalized(double angle, double from);
// How far angle lies from a span's middle, counter-clockwise positive, brought within half a turn
// either way; not finite stays not finite.
double fromMiddle(double angle, double middle);
// Whether angle, in any turn, lies between start and end (both included); a span of a whole turn
// or more holds every angle. Not finite lies nowhere.
bool inSpan(double angle, double start, double end);

} // namespace OrbAngle
