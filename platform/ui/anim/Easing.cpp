/*
 * Maps linear progress from 0 to 1 onto eased progress. easeIn holds the formula of each curve,
 * and apply derives the other directions from it by mirroring, so a new curve needs only its
 * ease-in form. Both clamp their input, but Elastic and Back can return values outside 0 to 1 on
 * the way.
 */
#include "platform/ui/anim/Easing.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vt::ui {

namespace {

constexpr double kBackOvershoot = 1.70158;
constexpr double kElasticPeriod = 0.3;

// Four parabolas of equal steepness that meet at height 1. The first ends at t = 1/2.75, where
// 7.5625 * t * t is 1; the second then dips to 0.75 at t = 1.5/2.75.
double bounceOut(double t)
{
    constexpr double k = 7.5625;
    constexpr double d = 2.75;
    if (t < 1.0 / d)
        return k * t * t;
    if (t < 2.0 / d) {
        t -= 1.5 / d;
        return k * t * t + 0.75;
    }
    if (t < 2.5 / d) {
        t -= 2.25 / d;
        return k * t * t + 0.9375;
    }
    t -= 2.625 / d;
    return k * t * t + 0.984375;
}

} // namespace

double Easing::easeIn(Interpolation interpolation, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    // The curves below reach their ends only approximately in floating point
    // (or not at all, as the exponential one does at 0): pin them.
    if (t <= 0.0)
        return 0.0;
    if (t >= 1.0)
        return 1.0;
    switch (interpolation) {
    case Interpolation::Linear:
        return t;
    case Interpolation::Quadratic:
        return t * t;
    case Interpolation::Cubic:
        return t * t * t;
    case Interpolation::Quartic:
        return t * t * t * t;
    case Interpolation::Quintic:
        return t * t * t * t * t;
    case Interpolation::Sinusoidal:
        return 1.0 - std::cos(t * std::numbers::pi / 2.0);
    case Interpolation::Exponential:
        return std::pow(2.0, 10.0 * (t - 1.0));
    case Interpolation::Circular:
        return 1.0 - std::sqrt(1.0 - t * t);
    case Interpolation::Elastic: {
        const double s = kElasticPeriod / 4.0;
        return -std::pow(2.0, 10.0 * (t - 1.0))
               * std::sin((t - 1.0 - s) * 2.0 * std::numbers::pi / kElasticPeriod);
    }
    case Interpolation::Back:
        // Pulls back below 0 before it rises: t = 0.5 gives about -0.088.
        return t * t * ((kBackOvershoot + 1.0) * t - kBackOvershoot);
    case Interpolation::Bounce:
        return 1.0 - bounceOut(1.0 - t);
    }
    return t; // an ordinal outside the table (a hand-edited theme) moves linearly
}

double Easing::apply(Interpolation interpolation, AnimationType type, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    if (interpolation == Interpolation::Linear)
        return t;
    switch (type) {
    case AnimationType::In:
        return easeIn(interpolation, t);
    case AnimationType::Out:
        // Ease-in turned around in time and value: Quadratic at 0.25 gives 1 - 0.75 * 0.75 =
        // 0.4375.
        return 1.0 - easeIn(interpolation, 1.0 - t);
    case AnimationType::InOut:
        // Each half runs the whole curve at double speed and half height, and they meet at 0.5.
        // Quadratic gives 0.125 at 0.25 and 0.875 at 0.75.
        if (t < 0.5)
            return easeIn(interpolation, 2.0 * t) / 2.0;
        return 1.0 - easeIn(interpolation, 2.0 - 2.0 * t) / 2.0;
    }
    return easeIn(interpolation, t);
}

} // namespace vt::ui
