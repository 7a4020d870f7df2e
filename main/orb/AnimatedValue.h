#pragma once
// One number that moves to each new target the way the change was animated, read at the current
// AnimationClock time: views keep one per animated attribute (an opacity, a scale, a share of a
// hover) and derive what they draw from it.
//
// A new target interrupts the motion under way without a jump: a curve starts from the value shown
// at that moment, a spring also takes over the speed it had. With a delay, the earlier motion goes
// on until the new one starts.

#include "Anim.h"

#include <optional>

class AnimatedValue {
public:
    explicit AnimatedValue(double value = 0);

    // Moves to target with anim, or at once when anim is none.
    void set(double target, const Anim& anim);
    // Moves to target with anim, unless it is already headed there (set would start again).
    void retarget(double target, const Anim& anim) {
        if (target != latest.to) set(target, anim);
    }
    // Goes to value at once, ending any motion.
    void jump(double value) { set(value, Anim::none()); }

    // Where it is shown now, and how fast it moves (units a second).
    double value() const { return valueAt(now()); }
    double velocity() const { return velocityAt(now()); }
    double target() const { return latest.to; }
    // Still moving, or waiting out a delay: a view asks for another frame while this holds.
    bool isAnimating() const { return now() < latest.end; }

    double valueAt(double time) const;
    double velocityAt(double time) const;

private:
    // One motion from a value and speed at a start time to a target; end is when it is over.
    struct Run {
        Anim anim;
        double start = 0;
        double from = 0;
        double speed = 0;
        double to = 0;
        double end = 0;

        double valueAt(double time) const;
        double velocityAt(double time) const;
        // The share of a curve's duration done t seconds after its start.
        double curveFraction(double t) const;
    };

    static double now();
    // The motion that decides what shows at time.
    const Run& shownAt(double time) const;

    Run latest;
    // What shows until a delayed latest motion starts.
    std::optional<Run> earlier;
};
