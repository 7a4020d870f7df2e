#pragma once
// The outline of one ring sector, as petals and sub-choices are filled and stroked: two arcs as
// polylines joined by straight side edges, each side edge set back from its radial line by an
// inset so that neighbours leave a gap of constant width.
//
// Angles follow RadialLayout (radians, counter-clockwise, y up); the outline is drawn in the
// rectangle's own y-down coordinates around its centre. Nothing here animates: a change of any
// field is a new outline.

#include <QPainterPath>
#include <QRectF>

struct AnnularSector {
    double start = 0;
    double end = 0;
    double inner = 0;
    double outer = 0;
    double startInset = 0;
    double endInset = 0;
    // Only the open outer arc, without the inner arc and the closing line.
    bool edgesOnly = false;

    // Steps of each arc's polyline: 48 a radian of the full width, at least 8.
    int steps() const;
    QPainterPath path(const QRectF& rect) const;

    friend bool operator==(const AnnularSector&, const AnnularSector&) = default;
};
