/*
 * Lays out a titled card as a heading above a body of rows, and paints the lines between those
 * rows. Callers add rows through the layout on the body, and the body walks that same layout at
 * each paint, so no separate list of rows has to be kept in step.
 */
#include "SettingsCard.h"

#include "CardMetrics.h"
#include "ThemedLabel.h"
#include "orb/Theme.h"

#include <QBoxLayout>
#include <QPainter>

namespace {

// The rows of a card, with a hairline between each two, inset from the left.
class CardRows final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // Half a pixel only comes out as such with antialiasing.
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor line = Win::line.withOpacity(0.07).resolve();
        bool first = true;
        for (int k = 0; k < layout()->count(); ++k) {
            // Spacers and nested layouts have no widget and are passed over like hidden rows. With
            // rows A, hidden B and C, one line is drawn, at the top of C.
            const QWidget* row = layout()->itemAt(k)->widget();
            if (!row || !row->isVisible()) continue;
            if (!first)
                painter.fillRect(QRectF(CardMetrics::inset, row->y(), width() - CardMetrics::inset, 0.5),
                                 line);
            first = false;
        }
    }
};

} // namespace

SettingsCard::SettingsCard(const QString& title, QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    heading = new ThemedLabel(title, 13, QFont::DemiBold, Win::ink, this);
    column->addWidget(heading);
    content = new CardRows(this);
    connect(&Appearance::instance(), &Appearance::changed, content, qOverload<>(&QWidget::update));
    // The body's paintEvent() uses its layout unchecked, so the layout has to be set before the
    // first paint.
    stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    column->addWidget(content);
}
