/*
 * Draws the row by hand and tells clicks, drags and key presses apart. A left press stores its
 * point; moving far enough from it emits dragStarted(), while a release inside the row without a
 * drag emits clicked(). The row never changes its own open state: it reports the click, and the
 * new state comes back through setContents().
 */
#include "SlotRow.h"

#include "CardMetrics.h"
#include "orb/Theme.h"
#include "orb/UiFont.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

using CardMetrics::inset;
using CardMetrics::leastSpace;
using CardMetrics::lineGap;
constexpr double chevronWidth = 9;
constexpr double chevronHeight = 5;

// The subtitle's and the chevron's colours: text at 0.5 and 0.4, each a little stronger where that
// would not stand out enough from the row behind it.
const ThemeColor subtitleColor =
    Win::pair(withOpacity(Silver::graphite, 0.67), withOpacity(Silver::frost, 0.75));
const ThemeColor chevronColor =
    Win::pair(withOpacity(Silver::graphite, 0.55), withOpacity(Silver::frost, 0.5));

} // namespace

SlotRow::SlotRow(QWidget* parent)
    : QWidget(parent) {
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // Colours are resolved during painting, so a repaint is enough to follow a change of
    // appearance.
    connect(&Appearance::instance(), &Appearance::changed, this, qOverload<>(&QWidget::update));
}

void SlotRow::setContents(const QString& title, const QString& subtitle, bool isOpen) {
    // Unchanged contents cause no repaint and no accessibility update, so frequent calls cost
    // little.
    if (title == titleText && subtitle == subtitleText && isOpen == open) return;
    titleText = title;
    subtitleText = subtitle;
    open = isOpen;
    setAccessibleName(title);
    setAccessibleDescription(subtitle);
    update();
}

void SlotRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    const QFont titleFont = uiFont(13, QFont::Medium, 0, this);
    const QFont subtitleFont = uiFont(11.5, QFont::Normal, 0, this);
    const QFontMetricsF titleMetrics(titleFont, this);
    const QFontMetricsF subtitleMetrics(subtitleFont, this);
    // Both lines and the gap are centred as one block: if they came to 32 together, the text would
    // start at (44 - 32) / 2 = 6.
    const double textHeight = titleMetrics.height() + lineGap + subtitleMetrics.height();
    const double top = (height - textHeight) / 2;
    const double chevronLeft = width() - inset - chevronWidth;
    // In a very narrow row the space left of the chevron would come out negative; the width then
    // stays at 0.
    const double textWidth = std::max(0.0, chevronLeft - leastSpace - inset);

    painter.setFont(titleFont);
    painter.setPen(Win::ink.resolve());
    painter.drawText(QPointF(inset, top + titleMetrics.ascent()),
                     titleMetrics.elidedText(titleText, Qt::ElideRight, textWidth));
    painter.setFont(subtitleFont);
    painter.setPen(subtitleColor.resolve());
    painter.drawText(QPointF(inset, top + titleMetrics.height() + lineGap + subtitleMetrics.ascent()),
                     subtitleMetrics.elidedText(subtitleText, Qt::ElideRight, textWidth));

    const double middle = height / 2.0;
    // y grows downwards, so the smaller value is higher. Around the middle of 22, an open row has
    // its tip at 19.5 and its ends at 24.5, which points up; a closed row swaps the two.
    const double tip = open ? middle - chevronHeight / 2 : middle + chevronHeight / 2;
    const double ends = open ? middle + chevronHeight / 2 : middle - chevronHeight / 2;
    QPainterPath chevron;
    chevron.moveTo(chevronLeft, ends);
    chevron.lineTo(chevronLeft + chevronWidth / 2, tip);
    chevron.lineTo(chevronLeft + chevronWidth, ends);
    painter.setPen(QPen(chevronColor.resolve(), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(chevron);

    if (hasFocus() && keyboardFocus && !picturing) {
        painter.setPen(QPen(Win::selectionEdge.resolve(), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 6, 6);
    }
}

QPixmap SlotRow::picture() {
    const qreal ratio = devicePixelRatioF();
    // The pixmap is sized in device pixels and then told its ratio, so it stays sharp: a row 300
    // wide at ratio 2 gives 600 by 88 pixels.
    QPixmap picture(size() * ratio);
    picture.setDevicePixelRatio(ratio);
    // The row paints no background of its own, so without this fill the pixmap would hold
    // undefined pixels behind the text.
    picture.fill(Win::card.resolve());
    // render() runs paintEvent() before it returns, so the flag keeps the focus ring out of the
    // picture and nowhere else.
    picturing = true;
    render(&picture);
    picturing = false;
    return picture;
}

void SlotRow::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    pressedAt = event->position().toPoint();
    dragging = false;
}

void SlotRow::mouseMoveEvent(QMouseEvent* event) {
    // Without a stored press, the left button went down elsewhere or its press is already used up.
    if (!pressedAt || dragging || !(event->buttons() & Qt::LeftButton)) return;
    // The distance is the sum of both axes: with a drag distance of 10, a move by 6 and 4 starts a
    // drag, one by 5 and 4 does not.
    if ((event->position().toPoint() - *pressedAt).manhattanLength() < QApplication::startDragDistance())
        return;
    // Set before the signal, so that moves arriving while the drag loop runs cannot start a second
    // drag.
    dragging = true;
    // The drag runs to its end inside this call; its release never reaches the row.
    Q_EMIT dragStarted();
    // Forgets the press, so a release that comes later is not taken for a click.
    pressedAt.reset();
    dragging = false;
}

void SlotRow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressedAt) return QWidget::mouseReleaseEvent(event);
    const bool wasDrag = dragging;
    pressedAt.reset();
    dragging = false;
    // Letting go outside the row cancels the click.
    if (!wasDrag && rect().contains(event->position().toPoint())) Q_EMIT clicked();
}

void SlotRow::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Q_EMIT clicked();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void SlotRow::focusInEvent(QFocusEvent* event) {
    // Focus gained by a click or by the window becoming active leaves the ring hidden.
    keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    QWidget::focusInEvent(event);
}

void SlotRow::focusOutEvent(QFocusEvent* event) {
    keyboardFocus = false;
    QWidget::focusOutEvent(event);
}
