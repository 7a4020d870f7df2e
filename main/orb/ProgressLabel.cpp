/*
 * Draws a percentage above a smaller count, both centred on a point. Measuring and painting build
 * the same two lines from the current fields, so the size reported is the size drawn. Digits share
 * one cell width, so a line keeps its width while its number of digits stays the same.
 */
#include "ProgressLabel.h"

#include "Theme.h"
#include "UiFont.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr double lineGap = 1;

QFont percentFont() {
    return uiFont(14, QFont::Medium);
}

QFont countFont() {
    return uiFont(8.5, QFont::Normal, 0.3);
}

// A line whose digits each take the widest digit's advance.
class TabularLine {
public:
    TabularLine(const QString& text, const QFont& font)
        : text(text)
        , font(font)
        , metrics(font) {
        for (QChar d = QLatin1Char('0'); d <= QLatin1Char('9'); d = QChar(d.unicode() + 1))
            cell = std::max(cell, metrics.horizontalAdvance(d));
    }

    double advance(QChar c) const { return c.isDigit() ? cell : metrics.horizontalAdvance(c); }
    double width() const {
        double w = 0;
        for (QChar c : text)
            w += advance(c);
        return w;
    }
    // Leaves out the font's leading, so lineGap is the only space added between the lines.
    double height() const { return metrics.ascent() + metrics.descent(); }

    void paint(QPainter& painter, QPointF topLeft, const QColor& color) const {
        painter.setFont(font);
        painter.setPen(color);
        double x = topLeft.x();
        const double baseline = topLeft.y() + metrics.ascent();
        for (QChar c : text) {
            const double w = advance(c);
            // A narrow digit sits in the middle of its cell.
            const double inset = c.isDigit() ? (w - metrics.horizontalAdvance(c)) / 2 : 0;
            // Drawn one character at a time so that each starts where advance() puts it, in step
            // with width().
            painter.drawText(QPointF(x + inset, baseline), QString(c));
            x += w;
        }
    }

private:
    QString text;
    QFont font;
    QFontMetricsF metrics;
    double cell = 0;
};

} // namespace

qint64 ProgressLabel::percent() const {
    if (total > 0) {
        // Widened to 128 bits because done * 100 can overflow 64. The division truncates: 199 of
        // 200 gives 99, so 100 appears only once done reaches total; a larger done is capped
        // there.
        const auto share = static_cast<__int128>(std::max<qint64>(done, 0)) * 100 / total;
        return static_cast<qint64>(std::min<__int128>(share, 100));
    }
    // Without a total the fraction decides. NaN and either infinity give 0, and 0.999 rounds down
    // to 99.
    if (!std::isfinite(fraction) || fraction <= 0) return 0;
    return static_cast<qint64>(std::floor(std::min(fraction, 1.0) * 100));
}

QString ProgressLabel::percentText() const {
    return QString::number(percent()) + QLatin1Char('%');
}

QString ProgressLabel::countText() const {
    return QString::number(done) + QStringLiteral(" / ") + QString::number(total);
}

QSizeF ProgressLabel::size() const {
    const TabularLine top(percentText(), percentFont()), bottom(countText(), countFont());
    return {std::max(top.width(), bottom.width()), top.height() + lineGap + bottom.height()};
}

void ProgressLabel::paint(QPainter& painter, QPointF centre) const {
    const TabularLine top(percentText(), percentFont()), bottom(countText(), countFont());
    const double height = top.height() + lineGap + bottom.height();
    const double y = centre.y() - height / 2;
    const QColor accent = Win::accent.resolve();
    // Each line sets its own font and pen on the painter; the caller's come back at restore().
    painter.save();
    top.paint(painter, QPointF(centre.x() - top.width() / 2, y), accent);
    bottom.paint(painter, QPointF(centre.x() - bottom.width() / 2, y + top.height() + lineGap),
                 OrbTone::quietAccent.resolve());
    painter.restore();
}
