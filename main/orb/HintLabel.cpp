/*
 * Measures and draws the label in one of two forms, chosen by whether it has a detail. Layout
 * places every text, box and outline once with the label's top-left corner at (0, 0); idealSize
 * reads the size from it, and paint moves the painter so that this frame is centred on the
 * requested point. Both go through layout(), which builds the result on first use, so measuring
 * and drawing cannot disagree.
 */
#include "HintLabel.h"

#include "CardStyle.h"
#include "OrbDrawing.h"
#include "ShadowCache.h"
#include "Theme.h"
#include "UiFont.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

using OrbDrawing::TextBlock;

namespace {

constexpr double tracking = 0.2;
// The label's ambient shadow: its blur radius and how far it falls.
constexpr double shadowRadius = 5.5;
constexpr double shadowDrop = 4;

const ThemeColor dividerColor = Win::pair(withOpacity(Sky::soft, 0.5), withOpacity(Silver::frost, 0.18));

// The two-line form shows one line of each text; what follows a line break is cut off.
QString firstLine(const QString& text) {
    const qsizetype end = text.indexOf(QLatin1Char('\n'));
    return end < 0 ? text : text.left(end) + QStringLiteral("…");
}

// A rectangle with square corners on the left and round ones of radius on the right.
QPainterPath roundedRight(const QRectF& r, double radius) {
    // Clamped so that the two arcs fit: the height must hold both radii and the width one. A
    // caller can pass a large number to get a fully round right end.
    radius = std::min({radius, r.height() / 2, r.width()});
    QPainterPath path;
    path.moveTo(r.topLeft());
    path.lineTo(r.right() - radius, r.top());
    path.arcTo(QRectF(r.right() - 2 * radius, r.top(), 2 * radius, 2 * radius), 90, -90);
    path.lineTo(r.right(), r.bottom() - radius);
    path.arcTo(QRectF(r.right() - 2 * radius, r.bottom() - 2 * radius, 2 * radius, 2 * radius), 0, -90);
    path.lineTo(r.bottomLeft());
    path.closeSubpath();
    return path;
}

QPainterPath rounded(const QRectF& r, double radius) {
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    return path;
}

} // namespace

// Where everything goes, with the label's top-left corner at (0, 0).
struct HintLabel::Layout {
    // Reads only the texts and which of them are present. alert and actionHover affect colours
    // alone and play no part in the placement.
    explicit Layout(const HintLabel& label) {
        if (label.detail) {
            title = TextBlock(firstLine(label.text), uiFont(11, QFont::Medium, tracking));
            detail = TextBlock(firstLine(*label.detail), uiFont(11, QFont::Normal, tracking));
            const double left = 14, top = 9;
            titleAt = QPointF(left, top);
            const double rowTop = top + title.size().height() + 7;
            double rowWidth = detail.size().width();
            double baseline = detail.firstBaseline();
            double bottom = detail.size().height();
            if (label.action) {
                action = TextBlock(firstLine(*label.action), uiFont(11, QFont::DemiBold, tracking));
                // The detail and the chip's text share their baseline.
                baseline = std::max(baseline, 2 + action.firstBaseline());
                // With both first baselines at 10, the chip's 2 points of padding put the shared
                // baseline at 12: chipTop is 0 and the detail moves down by 2. If the detail's
                // baseline lies lower than that, the chip moves down instead.
                const double chipTop = baseline - 2 - action.firstBaseline();
                actionBox = QRectF(detail.size().width() + 16, rowTop + chipTop, action.size().width() + 18,
                                   action.size().height() + 4);
                actionAt = actionBox.topLeft() + QPointF(9, 2);
                rowWidth += 16 + actionBox.width();
                bottom = std::max(bottom, chipTop + actionBox.height());
                // The detail may have been pushed down to the shared baseline, so its bottom edge
                // is measured again from there.
                bottom = std::max(bottom, baseline - detail.firstBaseline() + detail.size().height());
                // So far the chip was placed from the detail's left edge; this brings box and text
                // into label coordinates together. rowWidth stays without the margin, which the
                // size adds itself.
                actionBox.translate(left, 0);
                actionAt += QPointF(left, 0);
            }
            detailAt = QPointF(left, rowTop + baseline - detail.firstBaseline());
            size = QSizeF(left + std::max(title.size().width(), rowWidth) + 12, rowTop + bottom + 9);
            background = rounded(QRectF(QPointF(0, 0), size), 13);
            return;
        }
        title = TextBlock(label.text, uiFont(11, QFont::Normal, tracking));
        const double textHeight = title.size().height() + 11;
        // For a text 100 wide with an action, textWidth is 12 + 100 + 10 = 122. The divider takes
        // 122 to 122.5 and the action's box starts right after it.
        const double textWidth = 12 + title.size().width() + (label.action ? 10 : 12);
        double height = textHeight;
        double width = textWidth;
        if (label.action) {
            action = TextBlock(*label.action, uiFont(11, QFont::DemiBold, tracking));
            height = std::max(height, action.size().height() + 11);
            // The box spans the label's full height and reaches its right edge, so the hover
            // highlight fills the whole end of the pill.
            actionBox = QRectF(textWidth + 0.5, 0, 10 + action.size().width() + 12, height);
            width = actionBox.right();
            actionAt = QPointF(actionBox.left() + 10, (height - action.size().height()) / 2);
            divider = QRectF(textWidth, 4, 0.5, height - 8);
        }
        titleAt = QPointF(12, (height - title.size().height()) / 2);
        size = QSizeF(width, height);
        background = rounded(QRectF(QPointF(0, 0), size), height / 2);
    }

    TextBlock title, detail, action;
    QPointF titleAt, detailAt, actionAt;
    QRectF actionBox, divider;
    QSizeF size;
    QPainterPath background;
};

const HintLabel::Layout& HintLabel::layout() const {
    // Copies of a label share this result. A text, detail or action changed after the first call
    // would still be measured and drawn from the old layout.
    if (!laidOut) laidOut = std::make_shared<const Layout>(*this);
    return *laidOut;
}

QSizeF HintLabel::idealSize() const {
    return layout().size;
}

QMarginsF HintLabel::shadowMargins() {
    // The ambient shadow is the wider one; it falls shadowDrop lower. A point more for the
    // antialiased edge.
    const double blur = ShadowCache::extent(shadowRadius) + 1;
    // A blur reach of 12 would give 12 left and right, 8 above and 16 below.
    return {blur, std::max(blur - shadowDrop, 0.0), blur, blur + shadowDrop};
}

void HintLabel::paint(QPainter& painter, QPointF centre, double activeShare, double actionPresence) const {
    const Layout& layout = this->layout();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(centre - QPointF(layout.size.width() / 2, layout.size.height() / 2));

    elevation(painter, layout.background, 0.08, 0.06, shadowRadius, shadowDrop);
    painter.fillPath(layout.background, OrbTone::labelFill.resolve());
    const QColor edge = OrbTone::edge.resolve();
    if (edge.alpha() > 0) {
        const double radius = isTwoLine() ? 13 : layout.size.height() / 2;
        // Inset by half the pen's width, so the whole stroke stays inside the frame; the radius
        // shrinks by the same amount to keep the corners parallel to the fill.
        painter.strokePath(
            rounded(QRectF(QPointF(0, 0), layout.size).adjusted(0.25, 0.25, -0.25, -0.25), radius - 0.25),
            QPen(edge, 0.5));
    }

    const QColor text = OrbTone::text.resolve();
    const double presence = std::clamp(actionPresence, 0.0, 1.0);
    if (isTwoLine()) {
        layout.title.paint(painter, layout.titleAt, text);
        layout.detail.paint(painter, layout.detailAt, withOpacity(text, 0.82));
        if (action) {
            painter.save();
            // Only the opacity follows presence. The layout reserves the action's room from the
            // start, so the label does not change size while the action fades in.
            painter.setOpacity(painter.opacity() * presence);
            painter.fillPath(rounded(layout.actionBox, 7),
                             (actionHover ? OrbTone::chipFillHover : OrbTone::chipFill).resolve());
            layout.action.paint(painter, layout.actionAt, OrbTone::action.resolve());
            painter.restore();
        }
    } else {
        // An alert ignores activeShare. Otherwise the text's strength runs from 0.82 to 1, so a
        // share of 0.5 gives 0.91.
        const QColor main =
            alert ? OrbTone::alertText.resolve()
                  : withOpacity(text, OrbDrawing::lerp(0.82, 1, std::clamp(activeShare, 0.0, 1.0)));
        layout.title.paint(painter, layout.titleAt, main);
        if (action) {
            painter.save();
            painter.setOpacity(painter.opacity() * presence);
            painter.fillRect(layout.divider, dividerColor.resolve());
            // The radius of 99 is cut to half the box's height, which matches the round end of the
            // pill behind it.
            if (actionHover)
                painter.fillPath(roundedRight(layout.actionBox, 99), OrbTone::actionHighlight.resolve());
            layout.action.paint(painter, layout.actionAt, OrbTone::action.resolve());
            painter.restore();
        }
    }
    painter.restore();
}
