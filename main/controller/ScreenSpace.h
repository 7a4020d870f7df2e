#pragma once
// Screens as the orb's placement rules see them: written for screens whose y axis points up, with
// a frame holding its left and lower edges but not its right and upper ones. YUp mirrors Qt's
// screen coordinates (y down) about the main screen's middle line into that space and back (the
// same step both ways), which leaves the main screen where it is; without a main screen it
// mirrors about y = 450, the middle of the standard frame (0, 0, 1440, 900).

#include "platform/window/WindowSystem.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>

namespace ScreenSpace {

struct YUp {
    double axis;
    QPointF point(QPointF p) const { return {p.x(), axis - p.y()}; }
    QRectF rect(const QRectF& r) const { return {r.x(), axis - r.y() - r.height(), r.width(), r.height()}; }
};

// The mirror for the current main screen.
YUp yUp();
YUp yUpFor(const std::optional<ScreenArea>& main);

// Containment with the left and lower edges in and the right and upper edges out (y up).
bool holds(const QRectF& rect, QPointF p);

// The first screen whose frame holds the point (Qt coordinates).
std::optional<ScreenArea> screenHolding(QPointF point);
// The visible area of the screen holding the point, else of the main screen, else an empty
// rectangle (Qt coordinates).
QRectF visibleAround(QPointF point);

// Whether the point lies on some screen's visible area (Qt coordinates).
bool onVisibleArea(QPointF point);
// A centre moved the least so that a disc of that radius around it lies whole on the visible area
// of the screen whose visible area holds the centre, or else of the screen nearest to it; the
// centre as it is where there is no screen or the disc already lies whole on one.
QPointF keptWhole(QPointF centre, double radius);

// The visible area relative to a centre (Qt coordinates), as the orb's labels keep inside it;
// empty for an empty area.
QRectF areaAround(QPointF centre, const QRectF& visible);

// Where a label goes around a centre (Qt coordinates), as the offset from it with y down: reach
// below it, or above when the visible area's bottom is nearer than reach and 12 more, and at
// least margin from the area's sides. No area bounds it by the empty rectangle at the origin.
QSizeF labelOffset(QPointF centre, const QRectF& visible, double reach, double margin);

} // namespace ScreenSpace
