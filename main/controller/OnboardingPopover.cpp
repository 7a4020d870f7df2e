/*
 * Shows a tip as a frameless bubble with an arrow aimed at an anchor rectangle. showBeside()
 * computes a Placement with place() and keeps it in where; the outline and the painting both read
 * it, so the arrow's side, the mask and the content offset agree. The placement must therefore be
 * set, and the widget resized, before outline() is used. The widget only draws, while stacking
 * level and showing go through the window-system panel.
 */
#include "OnboardingPopover.h"

#include "ScreenSpace.h"
#include "orb/Theme.h"
#include "platform/window/WindowSystem.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

constexpr double cornerRadius = 10;
constexpr double arrowHalfWidth = 9;
// Kept from the visible area's sides.
constexpr double screenMargin = 8;

} // namespace

OnboardingPopover::OnboardingPopover(OnboardingTip tip)
    : QWidget(nullptr,
              Qt::Tool | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint | Qt::WindowDoesNotAcceptFocus)
    , content(std::move(tip)) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // A tip that closes does not count as the last window whose closing ends the program.
    setAttribute(Qt::WA_QuitOnClose, false);
    setFocusPolicy(Qt::NoFocus);
    // Told apart from the orb's own window by the window manager's tools.
    setWindowTitle(QStringLiteral("Kelvara Tip"));
    system = WindowSystem::current().makePanel(this);
}

OnboardingPopover::~OnboardingPopover() {
    // The window-system side watches this widget; it goes first.
    system.reset();
}

OnboardingPopover::Placement OnboardingPopover::place(const QRectF& anchor, QSizeF body,
                                                      const QRectF& visible) {
    // Rounded up so that a fractional content size is not cut; the height includes the arrow.
    const int width = static_cast<int>(std::ceil(body.width()));
    const int height = static_cast<int>(std::ceil(body.height() + arrowHeight));
    // Centred on the anchor, then pushed inside the margins. For a centre at 50, width 200 and a
    // visible left of 0, x goes from -50 to 8. In an area too narrow for both margins, the left
    // one wins.
    double x = anchor.center().x() - width / 2.0;
    if (!visible.isEmpty())
        x = std::max(visible.left() + screenMargin, std::min(x, visible.right() - screenMargin - width));
    const double below = anchor.bottom();
    const double above = anchor.top() - height;
    // Below where it fits, else above where that fits, else below all the same.
    const bool flip = !visible.isEmpty() && below + height > visible.bottom() && above >= visible.top();
    Placement placement;
    placement.above = flip;
    placement.frame = QRect(static_cast<int>(std::lround(x)),
                            static_cast<int>(std::lround(flip ? above : below)), width, height);
    // Measured from the rounded frame, so the arrow still points at the anchor after the bubble
    // was shifted: centre 50 and left 8 give 42. The clamp keeps it off the rounded corners and
    // needs a width of at least 38.
    placement.arrowX = std::clamp(anchor.center().x() - placement.frame.left(), cornerRadius + arrowHalfWidth,
                                  width - cornerRadius - arrowHalfWidth);
    return placement;
}

void OnboardingPopover::showBeside(const QRectF& anchor, PanelLevel level) {
    where = place(anchor, content.idealSize(), ScreenSpace::visibleAround(anchor.center()));
    // Before the mask, because outline() measures the widget's current rectangle.
    setGeometry(where.frame);
    // Without a compositor the transparent corners would show garbage: only the bubble is shown.
    if (!WindowSystem::current().isCompositing()) setMask(QRegion(outline().toFillPolygon().toPolygon()));
    system->setLevel(level);
    system->orderFront();
}

QPainterPath OnboardingPopover::outline() const {
    // Half a pixel in, so the one-pixel border falls on whole pixels and is not cut at the edge.
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QRectF body =
        where.above ? bounds.adjusted(0, 0, 0, -arrowHeight) : bounds.adjusted(0, arrowHeight, 0, 0);
    QPainterPath path;
    path.addRoundedRect(body, cornerRadius, cornerRadius);
    QPainterPath arrow;
    // The arrow's base reaches one pixel into the body; the overlap lets united() merge both into
    // one outline with no line between them.
    const double base = where.above ? body.bottom() - 1 : body.top() + 1;
    const double point = where.above ? bounds.bottom() : bounds.top();
    arrow.moveTo(where.arrowX - arrowHalfWidth, base);
    arrow.lineTo(where.arrowX, point);
    arrow.lineTo(where.arrowX + arrowHalfWidth, base);
    arrow.closeSubpath();
    return path.united(arrow);
}

void OnboardingPopover::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Source mode overwrites the pixels with transparency; in the normal mode a transparent fill
    // would change nothing.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    const QPainterPath path = outline();
    painter.setPen(QPen(Win::line.withOpacity(0.18).resolve(), 1));
    painter.setBrush(Win::card.resolve());
    painter.drawPath(path);
    // Below the anchor the arrow takes the top strip, so the content starts under it; above the
    // anchor the strip is at the bottom.
    content.paint(painter, QPointF(0, where.above ? 0 : arrowHeight));
}
