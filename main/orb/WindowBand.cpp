/*
 * Fills itself with the theme colour and then runs the registered backings in the order they were
 * added. Qt paints child widgets after their parent, so the backings end up behind the children.
 */
#include "WindowBand.h"

#include "orb/CardStyle.h"
#include "platform/desktop/Appearance.h"

#include <QPainter>

WindowBand::WindowBand(const ThemeColor& color, QWidget* parent)
    : QWidget(parent)
    , color(color) {
    connect(&Appearance::instance(), &Appearance::changed, this, qOverload<>(&QWidget::update));
}

void WindowBand::backCard(QWidget* child, double cornerRadius) {
    back(child, [cornerRadius](QPainter& painter, const QRectF& frame) {
        paintGroupCard(painter, frame, cornerRadius);
    });
}

void WindowBand::back(QWidget* child, Backing backing) {
    backed.push_back({child, std::move(backing)});
}

void WindowBand::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), color.resolve());
    painter.setRenderHint(QPainter::Antialiasing);
    // The guarded pointer turns null once a child is destroyed, so its entry is skipped. The
    // geometry is in the parent's coordinates, so a child must sit directly in the band.
    for (const Backed& item : backed)
        if (item.child && item.child->isVisible()) item.backing(painter, item.child->geometry());
}
