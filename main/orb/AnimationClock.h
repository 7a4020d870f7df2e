#pragma once
// The time that animations are measured by, and the frames they are drawn in.
//
// A view that animates reads values at now() while it paints and, as long as any value is still
// moving, asks for another frame; frame() then tells it to paint again. Tests install a clock of
// their own that moves only when told to, so values can be checked at exact times.

#include <QElapsedTimer>
#include <QObject>

class AnimationClock : public QObject {
    Q_OBJECT
public:
    // Seconds on a steady clock; only differences mean anything.
    virtual double now() const = 0;
    // Seconds since 1 January 2001, 00:00 UTC, for motion that follows the time of day rather
    // than a start (arcs that turn with the clock keep in step and keep their phase).
    virtual double referenceTime() const = 0;
    // Asks for frame() once, a display refresh from now; asking again before it comes asks for
    // nothing more.
    virtual void requestFrame() = 0;

    // The installed clock, or the system's.
    static AnimationClock& current();
    // Not owned; nullptr goes back to the system's clock.
    static void install(AnimationClock* clock);

Q_SIGNALS:
    void frame();
};

// The system's steady clock, with frames about 60 times a second on the current Scheduler.
class SystemAnimationClock final : public AnimationClock {
    Q_OBJECT
public:
    SystemAnimationClock();
    double now() const override;
    double referenceTime() const override;
    void requestFrame() override;

private:
    QElapsedTimer steady;
    bool framePending = false;
};
