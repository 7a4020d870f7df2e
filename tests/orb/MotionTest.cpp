/*
 * Checks curves, springs and AnimatedValue against fixed numbers, exact formulas and a numerical
 * simulation. Tests that animate declare a VirtualAnimationClock first; it becomes the current
 * clock, and time then moves just by the amounts passed to advance, which makes exact comparisons
 * possible. A value is given a target and an Anim with set, the clock is advanced, and value,
 * velocity and isAnimating are read. The last test declares no clock of its own and requires the
 * system clock to be the current one.
 */
#include "orb/Motion.h"
#include "doubles/VirtualAnimationClock.h"
#include "orb/AnimatedValue.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QVariantAnimation>

#include <cmath>
#include <numbers>

using namespace std::chrono_literals;

namespace {

// The spring as a differential equation, integrated in small steps: an independent check of the
// closed form, also across a change of target.
struct SpringSimulation {
    // Position and velocity survive between calls of run, so a second call with another target
    // continues the motion as a retargeted spring would.
    double x, v;
    void run(double target, double response, double damping, double seconds) {
        // Stiffness and friction for a unit mass. A response of 0.5 s with damping 0.88 gives k of
        // about 157.9 and c of about 22.1; damping 1 would be critical, as c is then twice the
        // root of k.
        const double k = std::pow(2 * std::numbers::pi / response, 2);
        const double c = 4 * std::numbers::pi * damping / response;
        // The step is recomputed from the rounded count so that the steps fill the time exactly:
        // 0.12 s makes 12,000 steps.
        const int steps = static_cast<int>(std::lround(seconds / 1e-5));
        const double h = seconds / steps;
        auto accel = [&](double px, double pv) { return -k * (px - target) - c * pv; };
        for (int i = 0; i < steps; ++i) {
            // One fourth-order Runge-Kutta step. The four slopes are taken from the old x and v,
            // so neither may be updated before the last slope is known.
            const double k1x = v, k1v = accel(x, v);
            const double k2x = v + h / 2 * k1v, k2v = accel(x + h / 2 * k1x, v + h / 2 * k1v);
            const double k3x = v + h / 2 * k2v, k3v = accel(x + h / 2 * k2x, v + h / 2 * k2v);
            const double k4x = v + h * k3v, k4v = accel(x + h * k3x, v + h * k3v);
            x += h / 6 * (k1x + 2 * k2x + 2 * k3x + k4x);
            v += h / 6 * (k1v + 2 * k2v + 2 * k3v + k4v);
        }
    }
};

} // namespace

TEST(Motion, theStandardCurves) {
    struct Point {
        Anim curve;
        double time, progress;
    };
    // With a duration of 1 the time is also the fraction of the curve. Times outside the run hold
    // the end values: 1.5 gives 1 and -1 gives 0. Ease-in mirrors ease-out, so their midpoints,
    // 0.3154 and 0.6846, add up to 1.
    const std::vector<Point> table = {
        {Anim::easeInOut(1), 0.25, 0.1292}, {Anim::easeInOut(1), 0.5, 0.5},
        {Anim::easeInOut(1), 0.75, 0.8708}, {Anim::easeOut(1), 0.5, 0.6846},
        {Anim::easeIn(1), 0.5, 0.3154},     {Anim::easeIn(1), 0, 0},
        {Anim::easeOut(1), 1, 1},           {Anim::easeOut(1), 1.5, 1},
        {Anim::easeIn(1), -1, 0},
    };
    for (const Point& p : table) {
        EXPECT_NEAR(p.curve.progress(p.time), p.progress, 1e-4) << p.time;
        // The Qt version of the curve is defined from 0 to 1, hence the clamp, and it is held to a
        // looser tolerance than the project's own evaluation.
        EXPECT_NEAR(p.curve.easingCurve().valueForProgress(std::clamp(p.time, 0.0, 1.0)), p.progress, 2e-3);
    }
    // The slope at the ends: ease-out leaves at 1/0.58 and arrives flat; ease-in the reverse.
    EXPECT_NEAR(Anim::easeOut(1).slope(0), 1 / 0.58, 1e-6);
    EXPECT_NEAR(Anim::easeOut(1).slope(1), 0, 1e-6);
    EXPECT_NEAR(Anim::easeIn(1).slope(0), 0, 1e-6);

    // The shared constants are pinned because later tests choose their time steps from them, such
    // as quarters of the 0.28 s hover.
    EXPECT_EQ(Motion::open, Anim::spring(0.62, 0.92));
    EXPECT_EQ(Motion::close, Anim::easeInOut(0.26));
    EXPECT_EQ(Motion::hover, Anim::easeInOut(0.28));
    EXPECT_EQ(Motion::layout, Anim::easeInOut(0.25));
    EXPECT_EQ(Motion::stagger, 0.045);
    EXPECT_EQ(Motion::layoutDuration, 0.25);
    EXPECT_EQ(Motion::open.response(), 0.62);
    EXPECT_EQ(Motion::open.dampingFraction(), 0.92);
}

TEST(Motion, springValuesAtFixedTimes) {
    struct Row {
        double ms, open, done;
    };
    // Motion.open (0.62 s, 0.92) and the finish spring (0.5 s, 0.85), from 0 to 1.
    const std::vector<Row> table = {
        {50, 0.094374, 0.138210},  {100, 0.279586, 0.388102}, {200, 0.631940, 0.786369},
        {300, 0.844421, 0.956447}, {500, 0.983511, 1.006020},
    };
    VirtualAnimationClock clock;
    AnimatedValue open(0), done(0);
    open.set(1, Motion::open);
    done.set(1, Anim::spring(0.5, 0.85));
    double elapsed = 0;
    for (const Row& row : table) {
        // The table holds times since the start, so the clock moves by the difference: from 200 to
        // 300 ms it advances 100.
        clock.advance(std::chrono::milliseconds(static_cast<int>(row.ms - elapsed)));
        elapsed = row.ms;
        EXPECT_NEAR(open.value(), row.open, 1e-6) << row.ms;
        EXPECT_NEAR(done.value(), row.done, 1e-6) << row.ms;
        EXPECT_TRUE(open.isAnimating());
    }
    // It overshoots a little, then settles on its target and stops asking for frames.
    clock.advance(2000ms);
    EXPECT_FALSE(open.isAnimating());
    // Exact equality on purpose: a settled spring takes on its target and zero speed instead of
    // creeping towards them.
    EXPECT_EQ(open.value(), 1);
    EXPECT_EQ(open.velocity(), 0);
}

TEST(Motion, anInterruptedSpringKeepsItsSpeed) {
    VirtualAnimationClock clock;
    AnimatedValue scale(1);
    scale.set(1.05, Anim::spring(0.5, 0.88));
    clock.advance(120ms);
    const double before = scale.value();
    const double speed = scale.velocity();
    // Makes sure there is a speed to keep; at zero the check after the new target would prove
    // nothing.
    EXPECT_GT(speed, 0);
    // The target now lies behind the motion. Position and speed must be unchanged at this instant,
    // or the turn would show as a jerk.
    scale.set(0.98, Anim::spring(0.5, 0.88));
    EXPECT_DOUBLE_EQ(scale.value(), before);
    EXPECT_DOUBLE_EQ(scale.velocity(), speed);

    SpringSimulation reference{1, 0};
    reference.run(1.05, 0.5, 0.88, 0.12);
    EXPECT_NEAR(before, reference.x, 1e-9);
    for (int step = 0; step < 6; ++step) {
        clock.advance(50ms);
        // The simulation is retargeted at the same moment, 120 ms in, and follows in steps of 50
        // ms, so errors made at the handover would show up in the later comparisons.
        reference.run(0.98, 0.5, 0.88, 0.05);
        EXPECT_NEAR(scale.value(), reference.x, 1e-9) << step;
        EXPECT_NEAR(scale.velocity(), reference.v, 1e-7) << step;
    }
    // Handed over to a curve, it starts from where it shows and ends on time.
    scale.set(1, Anim::easeOut(0.2));
    const double handedOver = scale.value();
    clock.advance(100ms);
    // A curve takes no account of the spring's speed. Halfway through its 0.2 s it has covered the
    // ease-out share of the distance left at the handover.
    EXPECT_NEAR(scale.value(), handedOver + (1 - handedOver) * Anim::easeOut(1).progress(0.5), 1e-12);
    clock.advance(100ms);
    EXPECT_EQ(scale.value(), 1);
    EXPECT_FALSE(scale.isAnimating());
}

TEST(Motion, aCurveRetargetedMidwayStartsFromWhatShows) {
    VirtualAnimationClock clock;
    AnimatedValue opacity(0);
    opacity.set(1, Motion::hover);
    clock.advance(70ms);
    // 70 ms is a quarter of the 0.28 s hover curve, and 140 ms is half of it.
    EXPECT_NEAR(opacity.value(), 0.1292, 1e-4);
    clock.advance(70ms);
    EXPECT_NEAR(opacity.value(), 0.5, 1e-9);
    opacity.set(0, Motion::close);
    EXPECT_NEAR(opacity.value(), 0.5, 1e-9);
    clock.advance(130ms);
    // The closing curve runs its full 0.26 s from the 0.5 that was showing, so half of that time
    // leaves half of 0.5.
    EXPECT_NEAR(opacity.value(), 0.25, 1e-9);
    clock.advance(130ms);
    EXPECT_EQ(opacity.value(), 0);
    opacity.jump(0.7);
    EXPECT_EQ(opacity.value(), 0.7);
    EXPECT_FALSE(opacity.isAnimating());
    // Without an animation, set takes effect at once, like jump.
    opacity.set(0.2, Anim::none());
    EXPECT_EQ(opacity.value(), 0.2);
}

TEST(Motion, aDelayedChangeLetsTheEarlierMotionFinishItsCourse) {
    VirtualAnimationClock clock;
    // A closing petal, reopened before it has folded: the fold goes on until the staggered
    // opening of the third petal starts, 2 × 45 ms later.
    AnimatedValue presence(1);
    presence.set(0, Motion::close);
    clock.advance(100ms);
    const double folding = presence.value();
    // Setting the delayed target must not move the value or stop the fold; both motions are held
    // until the delay of 90 ms is over.
    presence.set(1, Motion::open.delayed(2 * Motion::stagger));
    EXPECT_EQ(presence.value(), folding);
    EXPECT_TRUE(presence.isAnimating());
    clock.advance(60ms);
    // 100 + 60 ms into the fold, which is still on its own course as if nothing had been set.
    EXPECT_NEAR(presence.value(), 1 - Motion::close.progress(0.16 / 0.26), 1e-12);
    // Where the fold will be when the delay ends, 30 ms ahead. It is asked for now, while the fold
    // is still the running motion.
    const double atStart = presence.valueAt(clock.now() + 0.03);
    clock.advance(30ms);
    EXPECT_NEAR(presence.value(), atStart, 1e-12);
    // The spring takes over the fold's downward speed before it turns upward.
    EXPECT_LT(presence.velocity(), 0);
    clock.advance(200ms);
    EXPECT_GT(presence.value(), atStart + 0.3);

    // A second change while the first still waits replaces it.
    AnimatedValue waiting(0);
    waiting.set(1, Anim::easeIn(0.1).delayed(0.5));
    waiting.set(0.5, Anim::easeIn(0.1));
    // Runs past the replaced change: it would have started at 500 ms and reached 1 at 600, and the
    // clock ends at 700.
    clock.advance(100ms);
    EXPECT_EQ(waiting.value(), 0.5);
    clock.advance(600ms);
    EXPECT_EQ(waiting.value(), 0.5);
}

TEST(Motion, repeatedRunsFromTheStartEachTimeThenStays) {
    VirtualAnimationClock clock;
    AnimatedValue ring(0);
    ring.set(1, Anim::easeOut(1.4).repeated(3));
    const double halfway = Anim::easeOut(1).progress(0.5);
    clock.advance(700ms);
    // Halfway through the first of three runs of 1.4 s. Each further 1.4 s lands on the same point
    // of the next run, which shows that the value starts over from 0.
    EXPECT_NEAR(ring.value(), halfway, 1e-12);
    clock.advance(1400ms);
    EXPECT_NEAR(ring.value(), halfway, 1e-12);
    clock.advance(1400ms);
    EXPECT_NEAR(ring.value(), halfway, 1e-12);
    EXPECT_TRUE(ring.isAnimating());
    // Completes 4.2 s, the end of the third run; from here the value rests on the target.
    clock.advance(700ms);
    EXPECT_EQ(ring.value(), 1);
    EXPECT_FALSE(ring.isAnimating());
    clock.advance(5000ms);
    EXPECT_EQ(ring.value(), 1);
    // A count of zero is raised to one run.
    EXPECT_EQ(Anim::easeOut(1).repeated(0).repeatCount(), 1);
}

TEST(Motion, virtualClockDeliversTheFramesAskedFor) {
    VirtualAnimationClock clock(1000);
    EXPECT_EQ(&AnimationClock::current(), &clock);
    int frames = 0;
    // A frame is delivered on an advance, and just when one was asked for. Two requests before the
    // same advance give one frame, and delivering it uses up the request.
    QObject::connect(&clock, &AnimationClock::frame, [&] { ++frames; });
    clock.advance(16ms);
    EXPECT_EQ(frames, 0);
    clock.requestFrame();
    clock.requestFrame();
    clock.advance(16ms);
    EXPECT_EQ(frames, 1);
    clock.advance(16ms);
    EXPECT_EQ(frames, 1);
    EXPECT_DOUBLE_EQ(clock.now(), 0.048);
    // The constructor's argument shifts the reference time alone; now starts from zero and has
    // reached 3 × 16 ms.
    EXPECT_DOUBLE_EQ(clock.referenceTime(), 1000.048);
}

TEST(Motion, qtAnimationsFollowTheVirtualClock) {
    VirtualAnimationClock clock;
    QVariantAnimation animation;
    animation.setStartValue(0.0);
    animation.setEndValue(1.0);
    animation.setDuration(280);
    animation.setEasingCurve(Motion::hover.easingCurve());
    animation.start();
    // Qt starts its animation timers through two queued calls.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // The timers must have started before the clock moves, or this step would not count towards
    // the animation.
    clock.advance(70ms);
    // A quarter of 280 ms. The tolerance is that of the Qt easing curve, not of the exact one.
    EXPECT_NEAR(animation.currentValue().toDouble(), 0.1292, 2e-3);
    clock.advance(210ms);
    EXPECT_EQ(animation.state(), QAbstractAnimation::Stopped);
    EXPECT_EQ(animation.currentValue().toDouble(), 1.0);
}

TEST(Motion, systemClockTellsTheTimeSinceTheReferenceDate) {
    // An assertion that ends the test, since the checks below mean nothing on a virtual clock.
    ASSERT_NE(dynamic_cast<SystemAnimationClock*>(&AnimationClock::current()), nullptr);
    // Seconds since the Unix epoch, moved to the reference date in the test's name. Both sides
    // read the wall clock at slightly different moments, hence the allowance of a second.
    const double expected = QDateTime::currentMSecsSinceEpoch() / 1000.0 - 978307200;
    EXPECT_NEAR(AnimationClock::current().referenceTime(), expected, 1.0);
    const double a = AnimationClock::current().now();
    const double b = AnimationClock::current().now();
    // Two readings may be equal, but time must not run backwards.
    EXPECT_LE(a, b);
}
