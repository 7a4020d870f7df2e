/*
 * Paints the product line and the wrapped note itself and leaves only the button to a layout.
 * Measuring and painting share noteLines, textWidth and textHeight, so the height reported for a
 * width matches what paintEvent draws. The room for the texts depends on the button's width, which
 * is why a new button title asks for a new layout just as new texts do.
 */
#include "VersionRow.h"

#include "CardMetrics.h"
#include "orb/Theme.h"
#include "orb/UiFont.h"

#include <QBoxLayout>
#include <QFontMetricsF>
#include <QPainter>
#include <QPushButton>
#include <QTextLayout>

#include <cmath>

namespace {

using CardMetrics::gap;
using CardMetrics::inset;
using CardMetrics::leastSpace;
using CardMetrics::lineGap;
// The note wraps onto a second line at most; the row keeps its height.
constexpr int noteLineCount = 2;
constexpr int buttonPadding = 12;
constexpr int buttonHeight = 24;
// Above and below the texts where they make the row taller than usual.
constexpr int leastPadding = 6;

} // namespace

VersionRow::VersionRow(QWidget* parent)
    : QWidget(parent) {
    setMinimumHeight(rowHeight);
    // Lets the enclosing layout ask heightForWidth, since a narrower row can wrap the note onto a
    // second line.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(inset, 0, inset, 0);
    row->setSpacing(gap);
    // Holds the place of the painted texts and pushes the button to the right edge.
    row->addStretch(1);
    action = new QPushButton(this);
    action->setFont(uiFont(12));
    action->setAutoDefault(false);
    row->addWidget(action, 0, Qt::AlignVCenter);
    connect(&Appearance::instance(), &Appearance::changed, this, qOverload<>(&QWidget::update));
}

void VersionRow::setTexts(const QString& product, const QString& note) {
    if (product == productText && note == noteText) return;
    productText = product;
    noteText = note;
    setAccessibleName(product);
    setAccessibleDescription(note);
    updateGeometry();
    update();
}

void VersionRow::setAction(const QString& title, bool enabled) {
    // Comes before the title test, because a check that starts or ends can change this while the
    // title stays the same.
    action->setEnabled(enabled);
    if (title == action->text()) return;
    action->setText(title);
    // A small button: its title with a little room on either side.
    const QFontMetrics metrics(action->font(), action);
    action->setFixedSize(metrics.horizontalAdvance(title) + 2 * buttonPadding, buttonHeight);
    updateGeometry();
    update();
}

QStringList VersionRow::noteLines(const QString& note, const QFont& font, double width) const {
    QStringList lines;
    if (note.isEmpty()) return lines;
    QTextLayout layout(note, font, this);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The line's textLength, read below, is known only once its width is set.
        line.setLineWidth(width);
        // With noteLineCount at 2 this holds on the second pass, when one line is stored; a note
        // that fits on one line never gets here.
        if (lines.size() == noteLineCount - 1) {
            // The last line takes the rest, cut with an ellipsis.
            lines.push_back(
                QFontMetricsF(font, this).elidedText(note.mid(line.textStart()), Qt::ElideRight, width));
            break;
        }
        lines.push_back(note.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

double VersionRow::textWidth(int width) const {
    // Takes off both insets, the button and the space before it; the floor of 1 keeps a very
    // narrow row from wrapping at a zero or negative width.
    return std::max(1.0, double(width - inset - gap - leastSpace - gap - action->width() - inset));
}

double VersionRow::textHeight(const QStringList& lines) const {
    const QFontMetricsF productMetrics(uiFont(13, QFont::Normal, 0, this), this);
    const QFontMetricsF noteMetrics(uiFont(11.5, QFont::Normal, 0, this), this);
    return productMetrics.height() + (lines.isEmpty() ? 0 : lineGap + lines.size() * noteMetrics.height());
}

int VersionRow::heightForWidth(int width) const {
    const QStringList lines = noteLines(noteText, uiFont(11.5, QFont::Normal, 0, this), textWidth(width));
    // Texts 38 high give 38 + 12 = 50, so the row stays at 52; texts 45.2 high round up to 46 and
    // give 58.
    return std::max(rowHeight, int(std::ceil(textHeight(lines))) + 2 * leastPadding);
}

void VersionRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QFont productFont = uiFont(13, QFont::Normal, 0, this);
    const QFont noteFont = uiFont(11.5, QFont::Normal, 0, this);
    const QFontMetricsF productMetrics(productFont, this);
    const QFontMetricsF noteMetrics(noteFont, this);
    const double available = textWidth(width());
    const QStringList lines = noteLines(noteText, noteFont, available);
    // Centres the block: texts 38 high in a row of 52 start at 7.
    const double top = (height() - textHeight(lines)) / 2;

    painter.setFont(productFont);
    painter.setPen(Win::ink.resolve());
    painter.drawText(QPointF(inset, top + productMetrics.ascent()),
                     productMetrics.elidedText(productText, Qt::ElideRight, available));
    painter.setFont(noteFont);
    painter.setPen(Win::secondaryText.resolve());
    double baseline = top + productMetrics.height() + lineGap + noteMetrics.ascent();
    for (const QString& line : lines) {
        painter.drawText(QPointF(inset, baseline), line);
        baseline += noteMetrics.height();
    }
}
