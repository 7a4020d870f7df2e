#pragma once
// Turns the mouse wheel over a widget as a mouse does, for the widget tests.

#include <QApplication>
#include <QWheelEvent>
#include <QWidget>
#include <QtTest/qtestspontaneevent.h>

// Turns the wheel over the widget's centre by notches (negative: towards the user). The event goes
// through the application as one from the desktop, so a widget that ignores it passes it on to its
// parents, as a real turn does.
inline void turnWheel(QWidget& widget, int notches) {
    const QPointF centre = QRectF(widget.rect()).center();
    QWheelEvent event(centre, widget.mapToGlobal(centre), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // Straight to notify(), as QTest's own input does: sendEvent() would make it synthetic.
    QSpontaneKeyEvent::setSpontaneous(&event);
    QApplication::instance()->notify(&widget, &event);
}
