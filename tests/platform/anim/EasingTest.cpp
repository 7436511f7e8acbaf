// The easing curves: their ends, their mid points for every type, and the
// ordinals that theme files store.
#include "platform/ui/anim/Easing.h"

#include <QMetaEnum>

#include <gtest/gtest.h>

#include <cmath>

using vt::ui::Easing;
using Type = Easing::AnimationType;
using Curve = Easing::Interpolation;

namespace {

struct CurveCase
{
    Curve curve;
    const char *name;
    double inAtHalf; // ease-in value at t = 0.5, worked out by hand
};

// Expected mid points: t^n for the powers; 1 - cos(pi/4); 2^(10 * -0.5);
// 1 - sqrt(3/4); the elastic wave at -23*pi/6 (sine 1/2, scaled by 2^-5);
// the back overshoot 0.25 * (2.70158 * 0.5 - 1.70158); and one minus the
// bounce-out value 0.765625 at 0.5.
const CurveCase kCurves[] = {
    {Curve::Linear, "Linear", 0.5},
    {Curve::Quadratic, "Quadratic", 0.25},
    {Curve::Cubic, "Cubic", 0.125},
    {Curve::Quartic, "Quartic", 0.0625},
    {Curve::Quintic, "Quintic", 0.03125},
    {Curve::Sinusoidal, "Sinusoidal", 1.0 - std::sqrt(0.5)},
    {Curve::Exponential, "Exponential", 0.03125},
    {Curve::Circular, "Circular", 1.0 - std::sqrt(0.75)},
    {Curve::Elastic, "Elastic", -0.015625},
    {Curve::Back, "Back", -0.0876975},
    {Curve::Bounce, "Bounce", 0.234375},
};

} // namespace

TEST(Easing, EveryCurveAndTypeStartsAtZeroAndEndsAtOne)
{
    for (const CurveCase &c : kCurves) {
        for (Type type : {Type::In, Type::Out, Type::InOut}) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(Easing::apply(c.curve, type, 0.0), 0.0);
            EXPECT_EQ(Easing::apply(c.curve, type, 1.0), 1.0);
            // Progress outside [0, 1] (a late frame) is held at the ends.
            EXPECT_EQ(Easing::apply(c.curve, type, -0.5), 0.0);
            EXPECT_EQ(Easing::apply(c.curve, type, 1.5), 1.0);
        }
    }
}

TEST(Easing, MidPointsOfEveryCurveInEachType)
{
    for (const CurveCase &c : kCurves) {
        SCOPED_TRACE(c.name);
        const bool linear = c.curve == Curve::Linear;
        EXPECT_NEAR(Easing::apply(c.curve, Type::In, 0.5), c.inAtHalf, 1e-9);
        // Out mirrors In through the centre; Linear ignores the type.
        EXPECT_NEAR(Easing::apply(c.curve, Type::Out, 0.5), linear ? 0.5 : 1.0 - c.inAtHalf, 1e-9);
        // InOut plays In at double speed over the first half, Out over the
        // second, meeting at the centre.
        EXPECT_NEAR(Easing::apply(c.curve, Type::InOut, 0.5), 0.5, 1e-9);
        EXPECT_NEAR(Easing::apply(c.curve, Type::InOut, 0.25), linear ? 0.25 : c.inAtHalf / 2.0, 1e-9);
        EXPECT_NEAR(Easing::apply(c.curve, Type::InOut, 0.75), linear ? 0.75 : 1.0 - c.inAtHalf / 2.0, 1e-9);
    }
}

TEST(Easing, CurvesThatOvershootLeaveTheUnitRangeOnlyOnTheirWay)
{
    // Back dips below 0 before rising; its Out form rises above 1 before settling.
    EXPECT_LT(Easing::apply(Curve::Back, Type::In, 0.2), 0.0);
    EXPECT_GT(Easing::apply(Curve::Back, Type::Out, 0.8), 1.0);
    EXPECT_GT(Easing::apply(Curve::Elastic, Type::Out, 0.1), 1.0);
    // Bounce never leaves the range.
    for (int i = 0; i <= 100; ++i) {
        const double v = Easing::apply(Curve::Bounce, Type::Out, i / 100.0);
        EXPECT_GE(v, 0.0);
        EXPECT_LE(v, 1.0 + 1e-12);
    }
}

TEST(Easing, OrdinalsAreTheStoredNumbers)
{
    const QMetaEnum curves = QMetaEnum::fromType<Curve>();
    for (const CurveCase &c : kCurves)
        EXPECT_STREQ(curves.valueToKey(int(c.curve)), c.name);
    EXPECT_EQ(int(Curve::Bounce), 10);

    const QMetaEnum types = QMetaEnum::fromType<Type>();
    EXPECT_STREQ(types.valueToKey(0), "In");
    EXPECT_STREQ(types.valueToKey(1), "Out");
    EXPECT_STREQ(types.valueToKey(2), "InOut");
}

TEST(Easing, AnOrdinalOutsideTheTableMovesLinearly)
{
    EXPECT_DOUBLE_EQ(Easing::apply(Curve(42), Type::In, 0.3), 0.3);
    EXPECT_DOUBLE_EQ(Easing::apply(Curve(42), Type::Out, 0.3), 0.3);
}
