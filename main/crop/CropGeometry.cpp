/*
 * Computes the crop frame's position and size from pointer positions. A drag starts with grab(),
 * which picks the mode and the fixed corner; moved() or resized() then turns each pointer position
 * into a frame. Pointer positions are in points, frames in units of 0 to 1, and ratios and minimum
 * sides in image pixels, so the functions convert between the three.
 */
#include "CropGeometry.h"

#include <algorithm>
#include <cmath>

namespace CropGeometry {

std::optional<DragMode> grab(const QRectF& r, QPointF start, QSizeF shown) {
    const double wd = shown.width(), hd = shown.height();
    const QPointF corners[] = {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()};
    const QPointF opposite[] = {r.bottomRight(), r.bottomLeft(), r.topRight(), r.topLeft()};
    // Corners are tested before the inside, since a point near a corner may also lie in the frame.
    // On a small frame several corners can be in reach, and the first one wins.
    for (int k = 0; k < 4; ++k) {
        const QPointF corner(corners[k].x() * wd, corners[k].y() * hd);
        if (std::hypot(start.x() - corner.x(), start.y() - corner.y()) < cornerGrab)
            return DragMode{DragMode::Kind::resize, opposite[k]};
    }
    const QRectF inPoints(r.x() * wd, r.y() * hd, r.width() * wd, r.height() * hd);
    if (inPoints.adjusted(-moveSlack, -moveSlack, moveSlack, moveSlack).contains(start))
        return DragMode{DragMode::Kind::move, {}};
    return std::nullopt;
}

QPointF moved(const QRectF& from, QPointF start, QPointF location, QSizeF shown) {
    const double x = from.x() + (location.x() - start.x()) / shown.width();
    const double y = from.y() + (location.y() - start.y()) / shown.height();
    // The top-left corner stops where the far edge meets the image: a frame 0.4 wide reaches at
    // most x = 0.6. The frame must be no larger than the image.
    return QPointF(std::clamp(x, 0.0, 1 - from.width()), std::clamp(y, 0.0, 1 - from.height()));
}

QRectF resized(const QRectF& frame, QPointF anchor, QPointF location, QSizeF shown, QSizeF pixels,
               std::optional<double> ratio) {
    const double widthPx = pixels.width(), heightPx = pixels.height();
    const QPointF pointer(std::clamp(location.x() / shown.width(), 0.0, 1.0),
                          std::clamp(location.y() / shown.height(), 0.0, 1.0));
    // On an image 20 pixels high the minimum becomes 20, so it can still be met.
    const double m = std::min({minimumSide, widthPx, heightPx});

    // Per axis, whether the frame lies after the anchor. On the anchor's own line it stays on the
    // side it lies on now; a side without room for the minimum gives way to the other side.
    const auto after = [&](double a, double p, double origin, double extent) {
        bool isAfter = p > a ? true : p < a ? false : origin >= a;
        const double room = (isAfter ? 1 - a : a) * extent, other = (isAfter ? a : 1 - a) * extent;
        // With the anchor at 0.99 of 1000 pixels and the pointer at 1.0, the room after it is 10
        // pixels, under the minimum of 32, so the frame turns to the side with 990.
        if (room < m && other > room) isAfter = !isAfter;
        return isAfter;
    };
    const bool right = after(anchor.x(), pointer.x(), frame.x(), widthPx);
    const bool down = after(anchor.y(), pointer.y(), frame.y(), heightPx);
    const double availW = (right ? 1 - anchor.x() : anchor.x()) * widthPx;
    const double availH = (down ? 1 - anchor.y() : anchor.y()) * heightPx;
    const double w = std::abs(pointer.x() - anchor.x()) * widthPx;
    const double h = std::abs(pointer.y() - anchor.y()) * heightPx;

    double newWidth, newHeight;
    if (ratio) {
        // The larger demand of the two axes sets the width, and the room on both axes caps it
        // last. For a square with w 100, h 300, availW 250 and availH 400, 300 is cut to 250,
        // giving 250 × 250.
        newWidth = std::min(availH * *ratio, std::min(availW, std::max(m, std::max(w, h * *ratio))));
        newHeight = newWidth / *ratio;
    } else {
        newWidth = std::min(availW, std::max(w, m));
        newHeight = std::min(availH, std::max(h, m));
    }
    const double unitWidth = std::max(newWidth / widthPx, rectFloor);
    const double unitHeight = std::max(newHeight / heightPx, rectFloor);
    const double x = right ? anchor.x() : anchor.x() - unitWidth;
    const double y = down ? anchor.y() : anchor.y() - unitHeight;
    // The floor on the sides or rounding can push the frame slightly past an edge, so it is
    // shifted back in.
    return QRectF(std::clamp(x, 0.0, std::max(0.0, 1 - unitWidth)),
                  std::clamp(y, 0.0, std::max(0.0, 1 - unitHeight)), unitWidth, unitHeight);
}

QRectF fitted(const QRectF& rect, double ratio, QSizeF size) {
    const double width = size.width(), height = size.height();
    // Written as a negation so that a NaN also returns the rectangle unchanged.
    if (!(ratio > 0 && width > 0 && height > 0)) return rect;
    // One side spans the image and the other follows the ratio: a square on 4000 × 3000 is 3000 /
    // 4000 = 0.75 wide and 1 high.
    const QSizeF unit =
        width / ratio > height ? QSizeF(ratio * height / width, 1) : QSizeF(1, width / (ratio * height));
    const QPointF centre = rect.center();
    const double x = std::clamp(centre.x() - unit.width() / 2, 0.0, 1 - unit.width());
    const double y = std::clamp(centre.y() - unit.height() / 2, 0.0, 1 - unit.height());
    return QRectF(QPointF(x, y), unit);
}

bool isWhole(const QRectF& rect) {
    return rect.x() < wholeSlack && rect.y() < wholeSlack && rect.width() > wholeSpan &&
           rect.height() > wholeSpan;
}

} // namespace CropGeometry
