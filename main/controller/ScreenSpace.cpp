/*
 * Answers which screen a point belongs to and how a disc or label fits on it. Screens are asked of
 * WindowSystem at each call and nothing is kept. Points and areas arrive in Qt's coordinates; edge
 * tests mirror both sides through the same YUp, while distances and clamping stay unmirrored.
 */
#include "ScreenSpace.h"

#include <algorithm>
#include <cmath>

namespace ScreenSpace {

namespace {

// Zero inside the rectangle or on its edge, else the straight line to its nearest edge or corner:
// 3 to the right and 4 below gives 5.
double distance(const QRectF& rect, QPointF p) {
    const double dx = std::max({rect.left() - p.x(), 0.0, p.x() - rect.right()});
    const double dy = std::max({rect.top() - p.y(), 0.0, p.y() - rect.bottom()});
    return std::hypot(dx, dy);
}

} // namespace

YUp yUpFor(const std::optional<ScreenArea>& main) {
    return {main ? main->frame.top() + main->frame.bottom() : 900.0};
}

YUp yUp() {
    return yUpFor(WindowSystem::current().mainScreen());
}

bool holds(const QRectF& rect, QPointF p) {
    return p.x() >= rect.left() && p.x() < rect.right() && p.y() >= rect.top() && p.y() < rect.bottom();
}

std::optional<ScreenArea> screenHolding(QPointF point) {
    const WindowSystem& system = WindowSystem::current();
    const YUp up = yUpFor(system.mainScreen());
    // Mirroring puts Qt's bottom edge in and its top edge out: with screens stacked at 0 to 900
    // and 900 to 1800, a point at y = 900 belongs to the upper one.
    for (const ScreenArea& screen : system.screens())
        if (holds(up.rect(screen.frame), up.point(point))) return screen;
    return std::nullopt;
}

QRectF visibleAround(QPointF point) {
    if (const std::optional<ScreenArea> screen = screenHolding(point)) return screen->visible;
    if (const std::optional<ScreenArea> main = WindowSystem::current().mainScreen()) return main->visible;
    return {};
}

bool onVisibleArea(QPointF point) {
    const WindowSystem& system = WindowSystem::current();
    const YUp up = yUpFor(system.mainScreen());
    for (const ScreenArea& screen : system.screens())
        if (holds(up.rect(screen.visible), up.point(point))) return true;
    return false;
}

QPointF keptWhole(QPointF centre, double radius) {
    const std::vector<ScreenArea> screens = WindowSystem::current().screens();
    if (screens.empty()) return centre;
    const QRectF disc(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    for (const ScreenArea& screen : screens)
        if (screen.visible.contains(disc)) return centre;
    const YUp up = yUp();
    const auto holding = std::find_if(screens.begin(), screens.end(), [&](const ScreenArea& screen) {
        return holds(up.rect(screen.visible), up.point(centre));
    });
    const auto nearer = [&](const ScreenArea& a, const ScreenArea& b) {
        return distance(a.frame, centre) < distance(b.frame, centre);
    };
    const ScreenArea& target =
        holding != screens.end() ? *holding : *std::min_element(screens.begin(), screens.end(), nearer);
    const QRectF inner = target.visible.adjusted(radius, radius, -radius, -radius);
    // What is left are the centres whose disc fits: an area from 0 to 1000 with radius 40 leaves
    // 40 to 960, so 990 moves to 960. An area too small for the disc leaves no range to clamp to,
    // so its middle is taken.
    if (inner.isEmpty()) return target.visible.center();
    return {std::clamp(centre.x(), inner.left(), inner.right()),
            std::clamp(centre.y(), inner.top(), inner.bottom())};
}

QRectF areaAround(QPointF centre, const QRectF& visible) {
    return visible.isEmpty() ? QRectF() : visible.translated(-centre);
}

QSizeF labelOffset(QPointF centre, const QRectF& visible, double reach, double margin) {
    const YUp up = yUp();
    const QPointF at = up.point(centre);
    const QRectF bound = visible.isNull() ? QRectF() : up.rect(visible);
    // In mirrored space bound.top() is the area's lower edge on screen. With a main screen and
    // area from 0 to 900, a centre at y = 800 and reach 100, 0 <= 100 - 100 - 12 fails and the
    // label goes above.
    const bool below = bound.top() <= at.y() - reach - 12;
    const double x = std::min(std::max(at.x(), bound.left() + margin), bound.right() - margin);
    return {x - at.x(), below ? reach : -reach};
}

} // namespace ScreenSpace
