#pragma once
// A long arc turning at 320° a second while a one-item job runs; like the scan ring, its angle is
// a function of the clock alone.

#include <QColor>
#include <QPointF>

class QPainter;

struct Spinner {
    QColor color;

    // The side of the square it draws in.
    static constexpr double side = 28;
    // Degrees (clockwise) at referenceTime, seconds since 1 January 2001.
    static double angle(double referenceTime);

    void paint(QPainter& painter, QPointF centre, double referenceTime) const;
};
