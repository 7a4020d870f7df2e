#pragma once
// How a change moves on screen: at once, along a timing curve over a duration, or as a spring;
// optionally after a delay and repeated.
//
// A change made inside an AnimScope carries that scope's Anim: OrbModel stamps it on every change
// it reports, so a view animates the change the way it was made, or jumps when it was made
// without one.
//
//     {
//         AnimScope scope(Motion::close);
//         model.setExpanded(false);
//     }

#include <QEasingCurve>
#include <QMetaType>

class Anim {
public:
    enum class Kind { none, curve, spring };

    // No animation: the change shows at once.
    Anim() = default;
    static Anim none() { return {}; }
    // A cubic Bézier timing curve from (0, 0) through control points (x1, y1), (x2, y2) to (1, 1).
    static Anim bezier(double x1, double y1, double x2, double y2, double seconds);
    // The standard timing curves.
    static Anim easeInOut(double seconds) { return bezier(0.42, 0, 0.58, 1, seconds); }
    static Anim easeOut(double seconds) { return bezier(0, 0, 0.58, 1, seconds); }
    static Anim easeIn(double seconds) { return bezier(0.42, 0, 1, 1, seconds); }
    // A damped spring: response is the period of the undamped oscillation in seconds, the damping
    // fraction its damping ratio (below 1 it overshoots a little before it settles). It runs
    // until it has settled, so it has no duration of its own.
    static Anim spring(double response, double dampingFraction);

    // The same, starting seconds later.
    Anim delayed(double seconds) const;
    // The same, run count times from its start value to its end value, without reversing.
    Anim repeated(int count) const;

    Kind kind() const { return type; }
    bool isNone() const { return type == Kind::none; }
    double duration() const { return seconds; }
    double delay() const { return wait; }
    int repeatCount() const { return repeats; }
    double response() const { return springResponse; }
    double dampingFraction() const { return damping; }

    // The share of a curve's change done after the given share of its duration (both 0…1); 1
    // for a spring or no animation.
    double progress(double timeFraction) const;
    // The slope of progress() at the given share of the duration.
    double slope(double timeFraction) const;
    // The timing curve as Qt's animations take it (with QVariantAnimation and the like); linear
    // for a spring or no animation.
    QEasingCurve easingCurve() const;

    // The animation of the innermost AnimScope alive, or none.
    static Anim current();

    friend bool operator==(const Anim&, const Anim&) = default;

private:
    Kind type = Kind::none;
    double x1 = 0, y1 = 0, x2 = 1, y2 = 1;
    double seconds = 0;
    double springResponse = 0;
    double damping = 0;
    double wait = 0;
    int repeats = 1;
};

Q_DECLARE_METATYPE(Anim)

// Makes its animation the current one for its lifetime; scopes nest, the inner one wins. Main
// thread only, like every writer of the models it is meant for.
class AnimScope {
public:
    explicit AnimScope(const Anim& anim);
    ~AnimScope();
    AnimScope(const AnimScope&) = delete;
    AnimScope& operator=(const AnimScope&) = delete;

private:
    Anim outer;
};
