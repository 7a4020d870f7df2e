#pragma once
// Two outlines kept with the theme for drawing in any rectangle, in a unit s = min(width, height)
// / 1.1 around the rectangle's centre, so they keep their proportions.

#include <QPainterPath>
#include <QRectF>

// An apple: one closed outline of six cubic curves, symmetric about the vertical, with a dip at
// the top and a shallow one at the bottom.
struct AppleShape {
    QPainterPath path(const QRectF& rect) const;
};

// An arrow meant to be stroked: a shaft bowing from the upper left down to a tip below the centre,
// and an open head at the tip.
struct DropArrow {
    QPainterPath path(const QRectF& rect) const;
};
