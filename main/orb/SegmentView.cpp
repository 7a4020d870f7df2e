/*
 * Turns a petal and its hovered, disabled and dimmed flags into a painted sector with a title
 * along its middle radius. settled() derives the end values from the flags, while paint() follows
 * the Shown values it is handed, so a host can pass anything in between.
 */
#include "SegmentView.h"

#include "AnnularSector.h"
#include "OrbDrawing.h"
#include "Theme.h"
#include "UiFont.h"

#include <QPainter>

using OrbDrawing::mix;

double SegmentView::bodyOpacity(bool hovered, bool disabled, bool dimmed) {
    // The order decides: a petal both hovered and disabled gets 0.97.
    if (hovered) return 0.97;
    if (disabled) return 0.42;
    if (dimmed) return 0.8;
    return 0.94;
}

double SegmentView::titleOpacity(bool disabled, bool dimmed) {
    if (disabled) return 0.3;
    // Quieter than a petal at rest, yet legible: the dimmed petals are still there to be chosen.
    if (dimmed) return 0.75;
    return 0.9;
}

SegmentView::Shown SegmentView::settled() const {
    return {isHovered ? 1.0 : 0.0, bodyOpacity(isHovered, isDisabled, isDimmed),
            titleOpacity(isDisabled, isDimmed)};
}

QPainterPath SegmentView::shape() const {
    return AnnularSector{petal.startAngle, petal.endAngle,     inner, outer, petal.startInset,
                         petal.endInset,   /*edgesOnly=*/false}
        .path(QRectF());
}

void SegmentView::paint(QPainter& painter, const QRectF& frame, const Shown& shown,
                        const std::optional<QColor>& opaqueOver) const {
    OrbDrawing::paintSector(painter, frame, shape(), shown.hover, shown.bodyOpacity, /*edged=*/true,
                            opaqueOver);

    // A format label spreads its letters wider than a name.
    const double tracking = petal.item.name.isEmpty() ? 1.4 : 0.4;
    // A weight cannot be blended as the colour below is, so it switches once the hover share
    // reaches one half.
    const QFont font = uiFont(11.5, shown.hover >= 0.5 ? QFont::DemiBold : QFont::Medium, tracking);
    const QColor title =
        mix(withOpacity(OrbTone::text.resolve(), shown.titleOpacity), OrbTone::hoveredText, shown.hover);
    OrbDrawing::paintRingText(painter, OrbDrawing::TextBlock(petal.item.title(), font), petal.midAngle(),
                              (inner + outer) / 2, title);
}
