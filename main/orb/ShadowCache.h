#pragma once
// Soft shadows and blurs for painters, kept once made: a shadow of the same shape, radius, colour
// and pixel ratio is blurred once and then only drawn.
//
// A blur of radius r is a Gaussian of standard deviation r/2 (in logical pixels), approximated by
// three passes of a box blur.

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPointF>

class QPainter;

namespace ShadowCache {

// A shape's shadow: its alpha blurred and filled with one colour, at full opacity, placed with
// its top-left corner at origin (logical pixels, in the shape's coordinates).
struct Shadow {
    QImage image;
    QPointF origin;
};

// Draws the shadow of shape in color (its alpha as the shadow's opacity), blurred by radius and
// moved by offset, in the painter's current coordinates.
void paint(QPainter& painter, const QPainterPath& shape, const QColor& color, double radius, QPointF offset);

// The shadow that paint() draws, from the cache or made now. The image carries the pixel ratio.
Shadow shadow(const QPainterPath& shape, const QColor& color, double radius, double pixelRatio);

// An image blurred by radius logical pixels at its own pixel ratio; every channel of a
// premultiplied image (or the one of an alpha or grey image) on its own. Pixels beyond the edges
// count as transparent, so leave a margin of extent(radius) around what is drawn.
QImage blurred(const QImage& image, double radius);

// An alpha mask filled with color: each pixel color with its alpha times the mask's, premultiplied,
// at the mask's pixel ratio.
QImage tinted(const QImage& alpha, const QColor& color);

// How far beyond its shape a blur of radius reaches, in logical pixels at the pixel ratio.
double extent(double radius, double pixelRatio = 1);

// Drops every kept shadow.
void clear();

} // namespace ShadowCache
