// Gradient colours and direction codes, stroke width, quiet position
// updates, interpolation and the fitting scale.
#include "foundation/ControlDrawing.h"

#include "platform/ui/SubObjects.h"


#include <gtest/gtest.h>

using vt::ui::Gradient;
using vt::ui::GradientPoint;
using vt::ui::Position;

namespace {
// Counts the change signals of a sub-object.
struct ChangeCount
{
    // The lambda holds this object's address and the connection has no context object, so it lasts
    // as long as the sender. The counter must not be copied or moved, and the sender must not emit
    // after the counter is gone.
    explicit ChangeCount(vt::ui::SubObject *o)
    {
        QObject::connect(o, &vt::ui::SubObject::changed, [this] { ++n; });
    }
    int count() const { return n; }
    void clear() { n = 0; }
    int n = 0;
};
} // namespace

TEST(GradientDirection, EveryCodeReadsBackAsItself)
{
    struct Case
    {
        int code;
        QPointF start, stop;
    };
    // Points are in units of the gradient's own box with y pointing down: 0 runs top to bottom, 1
    // left to right, 2 from the top left corner to the bottom right, 3 from the top right to the
    // bottom left.
    const Case cases[] = {
        {0, {0, 0}, {0, 1}},
        {1, {0, 0}, {1, 0}},
        {2, {0, 0}, {1, 1}},
        {3, {1, 0}, {0, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        Gradient g;
        // Code 3 starts from (3 + 1) % 4 = 0, for example, so the call under test is a real change
        // whatever direction a new gradient has.
        SetGradientDirection(&g, (c.code + 1) % 4); // start elsewhere
        // Attached after the preparing call, so that call's signal is not counted.
        ChangeCount changes(&g);
        SetGradientDirection(&g, c.code);
        EXPECT_EQ(g.startPosition()->point(), c.start);
        EXPECT_EQ(g.stopPosition()->point(), c.stop);
        EXPECT_EQ(GetGradientDirection(&g), c.code);
        EXPECT_EQ(changes.count(), 1) << "both points change under one signal";
        SetGradientDirection(&g, c.code);
        EXPECT_EQ(changes.count(), 1) << "the same direction again changes nothing";
    }
}

TEST(GradientDirection, ReadingOtherPairsAndWritingOtherCodes)
{
    Gradient g;
    // The pair that direction 3 used to be read from still reads as 3.
    g.startPosition()->setPoint({1, 1});
    g.stopPosition()->setPoint({0, 0});
    // Reading accepts more pairs than writing produces: direction 3 is written as (1, 0) to (0,
    // 1), yet this opposite diagonal reads as 3 too.
    EXPECT_EQ(GetGradientDirection(&g), 3);
    // Near-equal coordinates (a stored float) read as their code.
    g.startPosition()->setPoint({1e-8, 0});
    g.stopPosition()->setPoint({1, 1 - 1e-8});
    EXPECT_EQ(GetGradientDirection(&g), 2);
    // Anything else reads as 0.
    g.startPosition()->setPoint({0.5, 0});
    g.stopPosition()->setPoint({0.5, 1});
    // This line also runs straight down, but its x is 0.5 and not 0, so it reaches 0 as the
    // fallback and not as a match.
    EXPECT_EQ(GetGradientDirection(&g), 0);

    // Codes outside 0 to 3 are ignored on both sides of the range: the points set just above stay
    // and no signal is sent.
    ChangeCount changes(&g);
    for (int code : {4, 99, -1})
        SetGradientDirection(&g, code);
    EXPECT_EQ(g.startPosition()->point(), QPointF(0.5, 0));
    EXPECT_EQ(g.stopPosition()->point(), QPointF(0.5, 1));
    EXPECT_EQ(changes.count(), 0);
    // A null gradient reads as 0, the same answer as an unknown pair.
    EXPECT_EQ(GetGradientDirection(nullptr), 0);
}

TEST(GradientColors, StartAndStopPointsOnly)
{
    Gradient g;
    ChangeCount changes(&g);
    SetGradientStartColor(&g, QColor(10, 20, 30, 40));
    SetGradientStopColor(&g, QColor(50, 60, 70, 80));
    EXPECT_EQ(GetGradientStartColor(&g), QColor(10, 20, 30, 40));
    EXPECT_EQ(GetGradientStopColor(&g), QColor(50, 60, 70, 80));
    // Each setter sends one signal of its own; unlike the direction, the two colours are not
    // grouped.
    EXPECT_EQ(changes.count(), 2);
    SetGradientStopColor(&g, QColor(50, 60, 70, 80));
    EXPECT_EQ(changes.count(), 2) << "an equal colour is no change";

    // A gradient with a single point has no stop colour to read or write.
    g.setPoints({GradientPoint{QColor(Qt::red), 0}});
    // Replacing the points may signal as well, so the count restarts before the write that must do
    // nothing.
    changes.clear();
    SetGradientStopColor(&g, QColor(Qt::blue));
    EXPECT_EQ(g.points().size(), 1);
    // The missing colour reads as fully transparent black, with all four channels zero. Comparing
    // rgba checks the alpha too.
    EXPECT_EQ(GetGradientStopColor(&g).rgba(), 0u);
    EXPECT_EQ(GetGradientStartColor(&g), QColor(Qt::red));
    EXPECT_EQ(changes.count(), 0);
}

TEST(ControlHelpers, StrokeThicknessAndQuietPositions)
{
    vt::ui::StrokeBrush stroke(vt::ui::BrushKind::Solid, Qt::black);
    SetStrokeThickness(&stroke, 2.5);
    EXPECT_DOUBLE_EQ(GetStrokeThickness(&stroke), 2.5);

    Position p(nullptr, {3, 4});
    ChangeCount changes(&p);
    EXPECT_TRUE(SamePosition(&p, 3, 4));
    // Any tolerance in the comparison must be smaller than 0.01.
    EXPECT_FALSE(SamePosition(&p, 3, 4.01));
    // The position takes the new values but listeners are not told, so a caller that needs a
    // repaint has to arrange it.
    SetPositionNoChange(&p, 7, 8);
    EXPECT_TRUE(SamePosition(&p, 7, 8));
    EXPECT_EQ(changes.count(), 0);
    // A null position equals nothing, not even the origin.
    EXPECT_FALSE(SamePosition(nullptr, 0, 0));
}

TEST(ControlHelpers, InterpolateValue)
{
    // The result is from + (to - from) * t, here 10 + 10 * 0.25 = 12.5. The same formula handles a
    // falling range, as in 20 - 10 * 0.5 = 15.
    EXPECT_DOUBLE_EQ(InterpolateValue(10, 20, 0.25), 12.5);
    EXPECT_DOUBLE_EQ(InterpolateValue(10, 20, 0), 10);
    EXPECT_DOUBLE_EQ(InterpolateValue(10, 20, 1), 20);
    EXPECT_DOUBLE_EQ(InterpolateValue(20, 10, 0.5), 15);
    // Overshooting curves pass t beyond the ends.
    EXPECT_DOUBLE_EQ(InterpolateValue(0, 100, 1.1), 110);
}

TEST(ControlHelpers, FitRectScale)
{
    struct Case
    {
        const char *name;
        QRectF target, source;
        double scale;
        QRectF after;
    };
    // The scale is the smaller of the width and height ratios, and the target becomes its own size
    // divided by that scale, rounded and moved to the origin. For "height binds" the ratios are
    // 1.92 and 1.08, so the width is 1920 / 1.08 = 1777.8, rounded to 1778. In the half case 5 / 2
    // = 2.5 goes to 2. Without a usable size the scale is 1 and the target stays as it was,
    // position included.
    const Case cases[] = {
        {"twice the source", {0, 0, 1920, 1080}, {0, 0, 960, 540}, 2.0, {0, 0, 960, 540}},
        {"height binds", {0, 0, 1920, 1080}, {0, 0, 1000, 1000}, 1.08, {0, 0, 1778, 1000}},
        {"offset target keeps only its size", {50, 60, 400, 200}, {0, 0, 800, 400}, 0.5, {0, 0, 800, 400}},
        {"halves round to even", {0, 0, 4, 5}, {0, 0, 2, 2}, 2.0, {0, 0, 2, 2}},
        {"a source without area", {0, 0, 100, 100}, {0, 0, 0, 50}, 1.0, {0, 0, 100, 100}},
        {"a target without size", {5, 5, 0, 100}, {0, 0, 10, 10}, 1.0, {5, 5, 0, 100}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The function rewrites the rectangle passed to it, so each case works on a copy.
        QRectF target = c.target;
        EXPECT_NEAR(FitRectScale(target, c.source), c.scale, 1e-12);
        EXPECT_EQ(target, c.after);
    }
}
