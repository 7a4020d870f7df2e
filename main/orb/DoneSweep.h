#pragma once
// After a one-item job: a ring that draws itself clockwise around the disc from 12 o'clock in
// 0.45 s, then fades out between 0.5 s and 0.85 s. It plays from the moment it is put in place;
// the host passes the time since then.

#include <QColor>
#include <QPointF>

class QPainter;

struct DoneSweep {
    QColor color;

    // Seconds until it shows nothing.
    static constexpr double duration = 0.85;

    // The share of the circle drawn (from 0.012, a dot, to 1) and the ring's opacity, age seconds
    // after it appeared.
    static double trim(double age);
    static double opacity(double age);

    void paint(QPainter& painter, QPointF centre, double age) const;
    // The disc's rim drawn clockwise from 12 o'clock over share of the circle, the painter standing
    // at the disc's centre: the sweep's stroke, which the progress ring shares.
    static void paintArc(QPainter& painter, const QColor& color, double share);
};
