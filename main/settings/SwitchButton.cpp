/*
 * Paints a checkable button as a sliding switch. QAbstractButton handles pressing, toggling and
 * its signals; the code here adds the look, the size and a focus ring that depends on how the
 * focus arrived. A user's toggle emits the usual signals, while showValue() sets the state
 * silently.
 */
#include "SwitchButton.h"

#include "orb/Theme.h"

#include <QFocusEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSignalBlocker>

namespace {

constexpr double knobInset = 2;
constexpr double focusGap = 2;

// The track while off: dark enough to stand out from the card in both appearances.
const ThemeColor offTrack = Win::line.withOpacity(0.42);
const ThemeColor knobColor = Win::pair(ThemeColors::white, Silver::frost);

} // namespace

SwitchButton::SwitchButton(QWidget* parent)
    : QAbstractButton(parent) {
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    // Room for the focus ring around the track.
    setFixedSize(sizeHint());
    connect(&Appearance::instance(), &Appearance::changed, this, qOverload<>(&QWidget::update));
}

void SwitchButton::showValue(bool on) {
    // Holds back toggled() until the function returns, so showing a stored value is not mistaken
    // for a change by the user. The repaint is no signal and still happens.
    const QSignalBlocker quiet(this);
    setChecked(on);
}

// Leaves 3 on each side of the track: the ring's line runs 2 outside it and is 1.5 wide, so it
// reaches 2.75.
QSize SwitchButton::sizeHint() const {
    return {trackWidth + 2 * int(focusGap + 1), trackHeight + 2 * int(focusGap + 1)};
}

bool SwitchButton::hitButton(const QPoint& pos) const {
    return rect().contains(pos);
}

void SwitchButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track(QPointF((width() - trackWidth) / 2.0, (height() - trackHeight) / 2.0),
                       QSizeF(trackWidth, trackHeight));
    const double radius = trackHeight / 2.0;
    QPainterPath pill;
    pill.addRoundedRect(track, radius, radius);

    QColor fill = (isChecked() ? Win::selectionEdge : offTrack).resolve();
    // Scales the colour's own alpha, so the off track goes from 0.42 to about 0.19 when disabled.
    if (!isEnabled()) fill.setAlphaF(fill.alphaF() * 0.45);
    if (isDown()) fill = fill.darker(112);
    painter.fillPath(pill, fill);

    // The knob is a circle that fills the track's height less 2 above and below, and it keeps the
    // same 2 from the left end when off or the right end when on.
    const double knob = trackHeight - 2 * knobInset;
    const double knobLeft = isChecked() ? track.right() - knobInset - knob : track.left() + knobInset;
    const QRectF knobRect(knobLeft, track.top() + knobInset, knob, knob);
    QPainterPath round;
    round.addEllipse(knobRect);
    // A faint shadow half a pixel lower, drawn first so that the knob covers it except along the
    // bottom edge.
    painter.fillPath(round.translated(0, 0.5), withOpacity(Shade::ink, 0.18));
    painter.fillPath(round, knobColor.resolve());

    if (hasFocus() && ringShown) {
        const QRectF ring = track.adjusted(-focusGap, -focusGap, focusGap, focusGap);
        painter.setPen(QPen(Win::selectionEdge.withOpacity(0.7).resolve(), 1.5));
        painter.setBrush(Qt::NoBrush);
        // The corner radius grows by the same gap as the rectangle, which keeps the ring parallel
        // to the track.
        painter.drawRoundedRect(ring, radius + focusGap, radius + focusGap);
    }
}

void SwitchButton::focusInEvent(QFocusEvent* event) {
    // A keyboard shortcut counts as well as Tab, for instance the mnemonic of a label whose buddy
    // is the switch.
    ringShown = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason ||
                event->reason() == Qt::ShortcutFocusReason;
    QAbstractButton::focusInEvent(event);
}

void SwitchButton::focusOutEvent(QFocusEvent* event) {
    ringShown = false;
    QAbstractButton::focusOutEvent(event);
}
