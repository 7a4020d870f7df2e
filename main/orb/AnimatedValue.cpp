/*
 * Computes motion in closed form instead of stepping it, so a value can be read for any time and
 * in any order. set() samples the run on show for value and speed at the new start, builds the
 * next Run from them and fixes its end. Readers pick a run through shownAt() and work from the
 * time since its start; a spring is rebuilt from the run's fields at each read.
 */
#include "AnimatedValue.h"

#include "AnimationClock.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

namespace {

constexpr double forever = std::numeric_limits<double>::infinity();

// A damped spring of unit mass pulling a displacement d towards 0: stiffness (2π/response)²,
// damping 4π·ζ/response. Solved in closed form from the displacement and speed it starts with.
class Spring {
public:
    Spring(double omega, double zeta, double d0, double v0)
        : omega(omega)
        , d0(d0)
        , v0(v0) {
        // A narrow band around ζ = 1 takes the critical form, because wd and r2 − r1 shrink to
        // zero there and b is divided by them in the other two.
        if (zeta < 1 - 1e-9) {
            // d = e^(−ζωt)·(a·cos ω't + b·sin ω't)
            regime = Regime::under;
            decay = zeta * omega;
            wd = omega * std::sqrt(1 - zeta * zeta);
            a = d0;
            b = (v0 + decay * d0) / wd;
        } else if (zeta <= 1 + 1e-9) {
            // d = (a + b·t)·e^(−ωt)
            regime = Regime::critical;
            a = d0;
            b = v0 + omega * d0;
        } else {
            // d = a·e^(r1·t) + b·e^(r2·t)
            regime = Regime::over;
            const double root = std::sqrt(zeta * zeta - 1);
            r1 = -omega * (zeta - root);
            r2 = -omega * (zeta + root);
            // Solves a + b = d0 and r1·a + r2·b = v0, the displacement and speed at t = 0.
            b = (v0 - r1 * d0) / (r2 - r1);
            a = d0 - b;
        }
    }

    // d(t) and d'(t).
    std::pair<double, double> at(double t) const {
        switch (regime) {
        case Regime::under: {
            const double e = std::exp(-decay * t);
            const double c = std::cos(wd * t), s = std::sin(wd * t);
            return {e * (a * c + b * s), e * ((-decay * a + wd * b) * c + (-decay * b - wd * a) * s)};
        }
        case Regime::critical: {
            const double e = std::exp(-omega * t);
            return {(a + b * t) * e, (b - omega * (a + b * t)) * e};
        }
        case Regime::over:
            return {a * std::exp(r1 * t) + b * std::exp(r2 * t),
                    a * r1 * std::exp(r1 * t) + b * r2 * std::exp(r2 * t)};
        }
        return {0, 0};
    }

    // A bound on |d(t)| that falls for good from 1/ω on.
    double bound(double t) const {
        switch (regime) {
        case Regime::under:
            // hypot(a, b) is the amplitude of cosine and sine together, so a swing through the
            // target does not pass for rest.
            return std::exp(-decay * t) * std::hypot(a, b);
        case Regime::critical:
            return (std::abs(a) + std::abs(b) * t) * std::exp(-omega * t);
        case Regime::over:
            return std::abs(a) * std::exp(r1 * t) + std::abs(b) * std::exp(r2 * t);
        }
        return 0;
    }

    // How long until the motion stays within a thousandth of its size (at most 1e-3 of a unit):
    // from then on it shows at rest on its target.
    double settleTime() const {
        // Dividing speed by ω gives a distance, so a spring that starts on its target but moving
        // still gets time to settle. From rest, a move of 0.5 gives a tolerance of 0.0005 and a
        // move of 100 gives 0.001.
        const double size = std::max(std::abs(d0), std::abs(v0) / omega);
        if (!(size > 0)) return 0;
        const double tolerance = 1e-3 * std::min(size, 1.0);
        // The critical bound can still rise before 1/ω, so the search goes below that only when
        // the tolerance is already met there.
        double low = 1 / omega;
        if (bound(low) <= tolerance) low = 0;
        double high = std::max(low, 1 / omega);
        // The limit keeps a barely damped spring from running on without end; valueAt() shows the
        // target from the returned time on, whatever motion is left.
        while (bound(high) > tolerance && high < 600)
            high *= 2;
        for (int i = 0; i < 60; ++i) {
            const double mid = (low + high) / 2;
            (bound(mid) > tolerance ? low : high) = mid;
        }
        return high;
    }

private:
    enum class Regime { under, critical, over };
    Regime regime;
    double omega, d0, v0;
    double a = 0, b = 0;
    double decay = 0, wd = 0;
    double r1 = 0, r2 = 0;
};

Spring springOf(const Anim& anim, double from, double speed, double to) {
    return {2 * std::numbers::pi / anim.response(), anim.dampingFraction(), from - to, speed};
}

} // namespace

double AnimatedValue::Run::valueAt(double time) const {
    // Must come before the curve is evaluated: at the end of a repeated curve fmod wraps to 0,
    // which would show from again.
    if (time >= end) return to;
    const double t = time - start;
    if (t <= 0) return from;
    if (anim.kind() == Anim::Kind::spring) return to + springOf(anim, from, speed, to).at(t).first;
    return from + (to - from) * anim.progress(curveFraction(t));
}

double AnimatedValue::Run::velocityAt(double time) const {
    if (time >= end) return 0;
    const double t = time - start;
    if (t < 0) return 0;
    if (anim.kind() == Anim::Kind::spring) return springOf(anim, from, speed, to).at(t).second;
    // slope() is per share of the duration, so dividing gives units a second: from 0 to 10 in 2 s
    // at slope 1 is 5. set() lets no curve without a duration get here.
    return (to - from) * anim.slope(curveFraction(t)) / anim.duration();
}

double AnimatedValue::Run::curveFraction(double t) const {
    // Each repetition runs the curve again from its start.
    const double d = anim.duration();
    // With a duration of 2 s and 3 repeats, t = 5 wraps to 1 and gives 0.5.
    return (anim.repeatCount() > 1 ? std::fmod(t, d) : t) / d;
}

AnimatedValue::AnimatedValue(double value) {
    latest.from = latest.to = value;
    // An end before every clock time makes the value read as at rest from the outset.
    latest.end = -forever;
}

double AnimatedValue::now() {
    return AnimationClock::current().now();
}

const AnimatedValue::Run& AnimatedValue::shownAt(double time) const {
    return earlier && time < latest.start ? *earlier : latest;
}

double AnimatedValue::valueAt(double time) const {
    return shownAt(time).valueAt(time);
}

double AnimatedValue::velocityAt(double time) const {
    return shownAt(time).velocityAt(time);
}

void AnimatedValue::set(double target, const Anim& anim) {
    const double t = now();
    // A delayed motion that has not started yet is dropped: the new one replaces it.
    Run current = shownAt(t);
    // current has to be a copy: shownAt() refers into earlier or latest, and both are overwritten
    // below.
    earlier.reset();
    const bool instant = anim.isNone() || (anim.kind() == Anim::Kind::curve && anim.duration() <= 0);
    if (instant || !std::isfinite(target)) {
        latest = Run{};
        // A target that is not finite stops the motion at the value shown now, so it never enters
        // a run.
        latest.from = latest.to = std::isfinite(target) ? target : current.valueAt(t);
        latest.end = -forever;
        return;
    }
    Run next;
    next.anim = anim;
    next.start = t + anim.delay();
    // Sampled at the delayed start, not at t. An easeInOut from 0 to 10 over 1 s, replaced at 0.2
    // s with a delay of 0.3 s, hands over at 0.5 s, so from is 5.
    next.from = current.valueAt(next.start);
    next.speed = current.velocityAt(next.start);
    next.to = target;
    if (anim.kind() == Anim::Kind::spring)
        next.end = next.start + springOf(anim, next.from, next.speed, target).settleTime();
    else
        next.end = next.start + anim.duration() * anim.repeatCount();
    if (anim.delay() > 0) earlier = current;
    latest = next;
}
