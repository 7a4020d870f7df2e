#include "DesktopCover.h"

#include <QPainter>

DesktopCover::DesktopCover(QPixmap desktop, QWidget* parent)
    : QWidget(parent)
    , desktop(std::move(desktop)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void DesktopCover::setLevel(qreal level) {
    shown = qBound(qreal(0), level, qreal(1));
    // At once: the web view beside it draws often, and a slow frame must not leave steps out.
    repaint();
}

void DesktopCover::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setOpacity(shown);
    painter.drawPixmap(rect(), desktop);
}
