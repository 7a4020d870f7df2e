#pragma once
// Helps the user find the orb on the screen: a steady blurred halo behind the disc and a gradient
// ring that swells and fades once a period, as many times as asked. Where the desktop asks for
// reduced motion, only the halo shows, for the same length of time.

#include <QPointF>
#include <QtGlobal>

class QPainter;

struct LocateGlow {
    // Fills reduceMotion from the desktop's setting as it stands now.
    explicit LocateGlow(qint64 pulses);
    LocateGlow(qint64 pulses, bool reduceMotion);

    // Pulses to run; fewer than one runs one.
    qint64 pulses = 1;
    bool reduceMotion = false;

    // Seconds a pulse takes; the orb times its locate sound and the run's end by it.
    static constexpr double period = 1.4;

    // Seconds until the last pulse has ended (the halo stays until the glow is taken away).
    double duration() const;
    // The ring's scale and opacity age seconds after the glow appeared: each pulse runs from 0.98
    // and 0.95 to 1.7 and 0; after the last the ring stays at 1.7 and 0.
    double ringScale(double age) const;
    double ringOpacity(double age) const;

    void paint(QPainter& painter, QPointF centre, double age) const;

private:
    double pulseProgress(double age) const;
};
