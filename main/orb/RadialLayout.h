#pragma once
// The ring layout: one petal per slot on one or more rings around the orb centre, the fan turned
// away from screen edges that are near.
//
// Works in screen coordinates with y pointing up: angles are radians counter-clockwise from the
// positive x axis, so π/2 is straight up. Angles are not normalised (a segment may run from
// −240° to −180°); see OrbAngle for hit tests. Qt's screen coordinates point y down: go through
// makeOnScreen(), which turns them over, rather than calling make() with them.

#include <QPointF>
#include <QRectF>

#include <vector>

struct RadialLayout {
    struct Segment {
        // Angles of the two radial edges, start < end.
        double start = 0;
        double end = 0;
        // Radii of the inner and outer arcs.
        double inner = 0;
        double outer = 0;
        // Ring index, 0 for the innermost.
        int row = 0;
        // Half-width of the straight gap cut at each edge: 2 next to another petal, 0 at an open
        // end of a fan.
        double startInset = 0;
        double endInset = 0;

        friend bool operator==(const Segment&, const Segment&) = default;
    };

    // Inner radius of the innermost ring, always 47.
    double innerRadius = 0;
    // Outer radius of the outermost ring.
    double outerRadius = 0;
    // One per petal: ring 0 first, each ring clockwise from its first segment.
    std::vector<Segment> segments;

    // A distance from the centre below this makes a screen edge near.
    static constexpr double edgeThreshold = 117;
    // Counts above this are laid out as this many petals: a ring of a million petals is no
    // layout, and its segments would only exhaust memory.
    static constexpr int maxCount = 1000;

    // Side of the square panel that holds the layout.
    double windowSide() const;
    // Centre-line radius of ring k.
    static double rowMid(int k);

    // Lays out count petals around center inside the visible frame (without panels and docks) of
    // the screen that holds it, both y up: the frame's x() and y() are its left and lower edges.
    // A count below 1 gives no segments. A centre or frame that is not finite makes no edge near,
    // so it gives the full circle.
    static RadialLayout make(int count, QPointF center, QRectF visible);

    // The same from Qt screen coordinates (y down), as QScreen::availableGeometry() gives them.
    static RadialLayout makeOnScreen(int count, QPointF center, QRectF available);

    // Lays out as make() does, and further treats an edge as near when the fan would reach past
    // it, drawn out to `beyond` points outside its outer radius (the sub-choices): the ring then
    // opens as the half or quarter fan make() gives at that edge, so that it stays on the screen
    // wherever the screen has room for it.
    static RadialLayout makeInside(int count, QPointF center, QRectF visible, double beyond);
    // makeInside() from Qt screen coordinates (y down).
    static RadialLayout makeInsideOnScreen(int count, QPointF center, QRectF available, double beyond);

    friend bool operator==(const RadialLayout&, const RadialLayout&) = default;
};
