#include "ScreenSpace.h"

#include <algorithm>

namespace ScreenSpace {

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
    for (const ScreenArea& screen : system.screens())
        if (holds(up.rect(screen.frame), up.point(point))) return screen;
    return std::nullopt;
}

QRectF visibleAround(QPointF point) {
    if (const std::optional<ScreenArea> screen = screenHolding(point)) return screen->visible;
    if (const std::optional<ScreenArea> main = WindowSystem::current().mainScreen()) return main->visible;
    return {};
}

QSizeF labelOffset(QPointF centre, const QRectF& visible, double reach, double margin) {
    const YUp up = yUp();
    const QPointF at = up.point(centre);
    const QRectF bound = visible.isNull() ? QRectF() : up.rect(visible);
    const bool below = bound.top() <= at.y() - reach - 12;
    const double x = std::min(std::max(at.x(), bound.left() + margin), bound.right() - margin);
    return {x - at.x(), below ? reach : -reach};
}

} // namespace ScreenSpace
