/*
 * Copies what the two choices need from the model, then derives their geometry and state on
 * demand. halves() places both through half(), and paint() draws them in that order, each with its
 * own hover share.
 */
#include "SubChoices.h"

#include "AnnularSector.h"
#include "OrbDrawing.h"
#include "OrbMetrics.h"
#include "OrbModel.h"
#include "Theme.h"
#include "UiFont.h"

#include <QPainter>

using OrbDrawing::lerp;
using OrbDrawing::mix;

SubChoices::SubChoices(const OrbModel& model, const Petal& petal)
    : petal(petal)
    , outerRadius(model.outerRadius())
    , hoveredMode(model.hoveredMode())
    , canSplit(model.canSplit())
    , mergeLabel(model.modeLabel(PageMode::combined, petal.format()))
    , splitLabel(model.modeLabel(PageMode::separate, petal.format())) {}

SubChoices::Half SubChoices::half(PageMode mode, double start, double end, double inner, double outer) const {
    Half h;
    h.mode = mode;
    h.start = start;
    h.end = end;
    h.inner = inner;
    h.outer = outer;
    h.isDisabled = mode == PageMode::separate && !canSplit;
    // Relies on isDisabled being set just above, so a split that is not possible never reports
    // hover.
    h.isHovered = hoveredMode == mode && !h.isDisabled;
    h.label = mode == PageMode::combined ? mergeLabel : splitLabel;
    return h;
}

std::array<SubChoices::Half, 2> SubChoices::halves() const {
    const double r0 = outerRadius + OrbMetrics::subGap;
    const double r1 = r0 + OrbMetrics::subThickness;
    // Angles grow counter-clockwise, so the merge half runs from the middle to the end angle and
    // the split half from the start to the middle.
    return {half(PageMode::combined, petal.midAngle(), petal.endAngle, r0, r1),
            half(PageMode::separate, petal.startAngle, petal.midAngle(), r0, r1)};
}

void SubChoices::paint(QPainter& painter, const QRectF& frame, const std::array<double, 2>& hover,
                       const std::optional<QColor>& opaqueOver) const {
    const auto both = halves();
    for (std::size_t i = 0; i < both.size(); ++i)
        both[i].paint(painter, frame, hover[i], opaqueOver);
}

QPainterPath SubChoices::Half::shape() const {
    const double g = OrbMetrics::segmentGap / 2;
    return AnnularSector{start, end, inner, outer, g, g, /*edgesOnly=*/false}.path(QRectF());
}

void SubChoices::Half::paint(QPainter& painter, const QRectF& frame, double hover,
                             const std::optional<QColor>& opaqueOver) const {
    // Follows the hover share passed in, not isHovered, so a fade can be drawn midway: an enabled
    // half at 0.5 has opacity 0.955. A disabled half starts from 0.42 and is drawn without its
    // edge.
    const double opacity = lerp(isDisabled ? 0.42 : 0.94, 0.97, hover);
    OrbDrawing::paintSector(painter, frame, shape(), hover, opacity, /*edged=*/!isDisabled, opaqueOver);

    const QFont font = uiFont(10.5, hover >= 0.5 ? QFont::DemiBold : QFont::Medium, 0.4);
    const QColor text = mix(withOpacity(OrbTone::text.resolve(), isDisabled ? 0.3 : 0.9), OrbTone::hoveredText, hover);
    OrbDrawing::paintRingText(painter, OrbDrawing::TextBlock(label, font), (start + end) / 2,
                              (inner + outer) / 2, text);
}
