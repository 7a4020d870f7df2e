#pragma once
// A thin ring that swells from the disc's rim to 1.4 times its size and fades, once, when a job has
// finished. It plays from the moment it is put in place; the host passes the time since then.

#include <QColor>
#include <QPointF>

class QPainter;

struct BurstRing {
    QColor color;

    // Seconds it takes; afterwards it shows nothing.
    static constexpr double duration = 0.9;

    // Its scale and opacity age seconds after it appeared.
    static double scale(double age);
    static double opacity(double age);

    void paint(QPainter& painter, QPointF centre, double age) const;
};
