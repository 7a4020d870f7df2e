#pragma once
// The geometry of the crop frame, without state: a frame is a rectangle in unit coordinates of
// the upright image (y down). Where a press takes the frame, how a move or a resize carries it,
// the largest frame of a ratio about a centre, and when a frame still counts as the whole image.

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>

namespace CropGeometry {

struct DragMode {
    enum class Kind { resize, move };
    Kind kind = Kind::move;
    // The fixed corner of a resize, in unit coordinates.
    QPointF anchor;
    friend bool operator==(const DragMode&, const DragMode&) = default;
};

// Points from a corner within which a drag resizes.
constexpr double cornerGrab = 18;
// Points around the frame within which a drag still moves it.
constexpr double moveSlack = 4;
// Pixels of the smallest side a resize leaves (or the image's side, when shorter).
constexpr double minimumSide = 32;
// The smallest unit side of a rectangle.
constexpr double rectFloor = 0.001;
// How far from the edges a rectangle still counts as the whole image.
constexpr double wholeSlack = 0.0005;
constexpr double wholeSpan = 0.999;

// The drag a press at start begins on frame, the image shown at shown points: a resize about the
// opposite corner near a corner (the first of top-left, top-right, bottom-left, bottom-right), a
// move on or just around the frame, else none.
std::optional<DragMode> grab(const QRectF& frame, QPointF start, QSizeF shown);
// The top-left corner of the frame that was from when the drag began, moved by the pointer from
// start to location and kept inside the image.
QPointF moved(const QRectF& from, QPointF start, QPointF location, QSizeF shown);
// frame resized about anchor to the pointer at location, on an image of pixels: no side under the
// minimum where the image allows it, inside the image, in ratio (unit width / height in pixels)
// when one is locked.
QRectF resized(const QRectF& frame, QPointF anchor, QPointF location, QSizeF shown, QSizeF pixels,
               std::optional<double> ratio);
// The largest rectangle of ratio (unit width / height in pixels) about rect's centre.
QRectF fitted(const QRectF& rect, double ratio, QSizeF size);
// Whether the rectangle covers the whole image.
bool isWhole(const QRectF& rect);

} // namespace CropGeometry
