/*
 * Measures and draws a title with a detail text below it, both starting at the same left edge.
 * idealSize and paint each build the text blocks anew through the same two helpers, so fonts and
 * spacing must be changed there for the measured size to keep matching the drawing.
 */
#include "OnboardingTip.h"

#include "OrbDrawing.h"
#include "Theme.h"
#include "UiFont.h"
#include "engine/LS.h"

#include <QPainter>

#include <algorithm>

using OrbDrawing::TextBlock;

namespace {

constexpr double horizontalPadding = 16;
constexpr double verticalPadding = 12;
constexpr double lineGap = 6;

TextBlock titleBlock(const QString& title) {
    return TextBlock(title, uiFont(12.5, QFont::Medium, 0.3));
}

TextBlock detailBlock(const QString& detail) {
    return TextBlock(detail, uiFont(11, QFont::Normal, 0.3), 2);
}

} // namespace

OnboardingTip::OnboardingTip()
    : OnboardingTip(L("이미지·PDF·폴더를 여기로 드래그"), L("클릭하면 파일 선택, 우클릭하면 메뉴")) {}

OnboardingTip::OnboardingTip(const QString& title, const QString& detail)
    : title(title)
    , detail(detail) {}

QSizeF OnboardingTip::idealSize() const {
    const TextBlock top = titleBlock(title), bottom = detailBlock(detail);
    // With a title of 180 by 15 and a detail of 200 by 28, the size is 232 by 73: the wider text
    // plus 32, and both heights plus 6 and 24.
    return {std::max(top.size().width(), bottom.size().width()) + 2 * horizontalPadding,
            top.size().height() + lineGap + bottom.size().height() + 2 * verticalPadding};
}

void OnboardingTip::paint(QPainter& painter, QPointF topLeft) const {
    const TextBlock top = titleBlock(title), bottom = detailBlock(detail);
    const QPointF at = topLeft + QPointF(horizontalPadding, verticalPadding);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    top.paint(painter, at, Win::ink.withOpacity(0.9).resolve());
    bottom.paint(painter, at + QPointF(0, top.size().height() + lineGap), Win::secondaryText.resolve());
    painter.restore();
}
