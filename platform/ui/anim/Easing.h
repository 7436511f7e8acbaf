#pragma once
// The easing curves of the animations. Themes store the animation type and the
// interpolation as plain numbers (0..2 and 0..10), so the enumerators keep
// those ordinals; the curves themselves are fixed here and nowhere else.
#include <QObject>

namespace vt::ui {

class Easing
{
    Q_GADGET
public:
    // Which end of the curve carries the easing.
    enum class AnimationType { In = 0, Out = 1, InOut = 2 };
    Q_ENUM(AnimationType)

    enum class Interpolation {
        Linear = 0,
        Quadratic = 1,
        Cubic = 2,
        Quartic = 3,
        Quintic = 4,
        Sinusoidal = 5,
        Exponential = 6,
        Circular = 7,
        Elastic = 8,
        Back = 9,
        Bounce = 10
    };
    Q_ENUM(Interpolation)

    // The eased progress for a linear progress t in [0, 1] (clamped). The
    // answer is exactly 0 at t = 0 and 1 at t = 1; in between Elastic and Back
    // leave [0, 1] on purpose (they overshoot). Linear ignores the type.
    static double apply(Interpolation interpolation, AnimationType type, double t);

    // The ease-in form of a curve, the one every type is built from.
    static double easeIn(Interpolation interpolation, double t);
};

} // namespace vt::ui
