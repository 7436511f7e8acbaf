// The command animations on a hand-moved animation clock: finishing rules
// (hide, swap, start from current), the flashes and the nested wait.
#include "scene/CommandAnimation.h"

#include "support/ManualAnimationClock.h"
#include "platform/ui/Control.h"
#include "platform/ui/Scene.h"
#include "scene/ScaleEffect.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace vt::scene;
using vt::testing::ManualAnimationClock;
using vt::ui::Control;

namespace {

// Runs position, size and float animations on a control in a scene and checks what holds midway
// and after the finish: values, swapped ends, visibility. Each test that animates builds its own
// Stage, starts an animation and moves the stage's clock by hand, so halfway points are exact. The
// flash and wait functions process Qt events before they return, so their tests queue timers
// beforehand to delete an object or advance the clock during the call.
struct Stage
{
    ManualAnimationClock clock;
    vt::ui::Scene scene;
    Control *control = new Control;

    Stage()
    {
        scene.setSceneRect(0, 0, 400, 300);
        // Later checks count on these numbers: the size animation starts from 50 by 40 and has to
        // leave the position at (10, 20).
        control->setBounds(10, 20, 50, 40);
        scene.addItem(control);
    }
};

QPointF pos(const Control *c)
{
    return c->position()->point();
}

} // namespace

TEST(CommandAnimations, ConstructionDefaults)
{
    TYPositionAnimation move;
    TSizeAnimation size;
    TYFloatAnimation fl;
    EXPECT_DOUBLE_EQ(move.duration(), 0.2);
    EXPECT_DOUBLE_EQ(size.duration(), 0.3);
    // On by default, so a test that wants its stored start value used has to switch this off.
    EXPECT_TRUE(move.StartFromCurrent);
    EXPECT_FALSE(move.HideOnFinish);
    EXPECT_FALSE(move.InverseOnFinish);
    EXPECT_EQ(move.StartValue(), QPointF());
    EXPECT_EQ(move.ParentControl(), nullptr);
    EXPECT_FALSE(fl.InverseOnFinish);
    EXPECT_FALSE(fl.HideOnFinish);
}

// With InverseOnFinish the first run goes from A to B and the next start
// plays back from B to A; the finish event still sees the values it ran.
TEST(CommandAnimations, PositionInverseOnFinishPlaysBack)
{
    Stage s;
    auto *ani = new TYPositionAnimation(s.control);
    // Otherwise the first run would start from the control's own place, (10, 20), and not from the
    // stored (0, 0).
    ani->StartFromCurrent = false;
    ani->InverseOnFinish = true;
    ani->SetStartValue({0, 0});
    ani->SetStopValue({100, 50});
    ani->setDuration(1.0);
    QPointF seenStop;
    // Reads the stop value while the event runs. Had the ends been swapped before the event, it
    // would see (0, 0) here.
    ani->setOnFinish([&](vt::ui::Animation *) { seenStop = ani->StopValue(); });

    ani->start();
    // The start value is applied by start() itself, before the clock has moved.
    EXPECT_EQ(pos(s.control), QPointF(0, 0));
    s.clock.advance(0.5);
    EXPECT_EQ(pos(s.control), QPointF(50, 25));
    // The clock is now at 1.1 s of a 1 s run; the overshoot is cut off and the control rests
    // exactly on the stop value.
    s.clock.advance(0.6);
    EXPECT_FALSE(ani->isRunning());
    EXPECT_EQ(pos(s.control), QPointF(100, 50));
    EXPECT_EQ(seenStop, QPointF(100, 50)) << "swapped after the finish event";
    EXPECT_EQ(ani->StartValue(), QPointF(100, 50));
    EXPECT_EQ(ani->StopValue(), QPointF(0, 0));

    // Plays the swapped ends: a quarter of the way from (100, 50) to (0, 0) is (75, 37.5).
    ani->start();
    s.clock.advance(0.25);
    EXPECT_EQ(pos(s.control), QPointF(75, 37.5));
    s.clock.advance(1.0);
    EXPECT_EQ(pos(s.control), QPointF(0, 0));
    EXPECT_EQ(ani->StartValue(), QPointF(0, 0)) << "and swapped back";
}

TEST(CommandAnimations, StartFromCurrentOrFromTheStoredStart)
{
    for (bool fromCurrent : {true, false}) {
        SCOPED_TRACE(fromCurrent ? "from current" : "from stored start");
        Stage s;
        s.control->setPosition({30, 30});
        auto *ani = new TYPositionAnimation(s.control);
        ani->StartFromCurrent = fromCurrent;
        ani->SetStartValue({0, 0});
        ani->SetStopValue({130, 70});
        ani->setDuration(1.0);
        ani->start();
        s.clock.advance(0.5);
        // Halfway to (130, 70) is (80, 50) from the control's (30, 30), but (65, 35) from the
        // stored (0, 0).
        EXPECT_EQ(pos(s.control), fromCurrent ? QPointF(80, 50) : QPointF(65, 35));
        // Starting from current overwrites the stored start value with the place the control had.
        EXPECT_EQ(ani->StartValue(), fromCurrent ? QPointF(30, 30) : QPointF(0, 0));
        s.clock.advance(0.6);
        EXPECT_EQ(pos(s.control), QPointF(130, 70));
    }
}

TEST(CommandAnimations, SizeAnimationKeepsThePosition)
{
    Stage s;
    auto *ani = new TSizeAnimation(s.control);
    // The point holds a size here, x as the width and y as the height.
    ani->SetStopValue({150, 80});
    ani->start();
    EXPECT_EQ(ani->StartValue(), QPointF(50, 40)) << "started from the current size";
    // Half of the default 0.3 s: the width is midway from 50 to 150, the height midway from 40 to
    // 80.
    s.clock.advance(0.15);
    EXPECT_EQ(s.control->size(), QSizeF(100, 60));
    s.clock.advance(0.2);
    EXPECT_EQ(s.control->size(), QSizeF(150, 80));
    EXPECT_EQ(pos(s.control), QPointF(10, 20));
}

// Who ends hidden: HideOnFinish, or an opacity of 0 or less at the end,
// for the point animations and the float animation alike.
TEST(CommandAnimations, HiddenAtFinish)
{
    struct Case
    {
        bool floatAnimation;
        bool hideOnFinish;
        double opacityAtEnd;
        bool visibleAfter;
    };
    // The last row sets the boundary: an end opacity of 0.01 still counts as visible, while 0
    // hides the control even without HideOnFinish.
    const Case cases[] = {
        {false, false, 1, true}, {false, true, 1, false}, {false, false, 0, false}, {false, false, -0.5, false},
        {true, false, 1, true},  {true, true, 1, false},  {true, false, 0, false},  {true, false, 0.01, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "float " << c.floatAnimation << " hide " << c.hideOnFinish << " opacity "
                                        << c.opacityAtEnd);
        Stage s;
        vt::ui::Animation *ani = nullptr;
        // The float animation brings the opacity to its end value itself. A position animation
        // does not change it, so there the opacity is set before the start.
        if (c.floatAnimation) {
            auto *f = new TYFloatAnimation(s.control);
            f->setPropertyName(QStringLiteral("Opacity"));
            f->setStartValue(1);
            f->setStopValue(c.opacityAtEnd);
            f->HideOnFinish = c.hideOnFinish;
            ani = f;
        } else {
            s.control->setControlOpacity(c.opacityAtEnd);
            auto *p = new TYPositionAnimation(s.control);
            p->SetStopValue({5, 5});
            p->HideOnFinish = c.hideOnFinish;
            ani = p;
        }
        ani->setDuration(0.1);
        ani->start();
        s.clock.advance(0.2);
        EXPECT_FALSE(ani->isRunning());
        EXPECT_EQ(s.control->isControlVisible(), c.visibleAfter);
    }
}

// An animation of an effect's property has no control to hide.
TEST(CommandAnimations, HideOnFinishOfAnEffectsAnimationHidesNothing)
{
    Stage s;
    auto *effect = new TScaleEffect(s.control);
    auto *ani = new TYFloatAnimation(effect);
    ani->setPropertyName(QStringLiteral("Size"));
    ani->setStartValue(100);
    ani->setStopValue(150);
    ani->HideOnFinish = true;
    ani->InverseOnFinish = true;
    ani->setDuration(0.1);
    ani->start();
    s.clock.advance(0.05);
    EXPECT_NEAR(effect->Size(), 125, 1e-6);
    s.clock.advance(0.1);
    EXPECT_DOUBLE_EQ(effect->Size(), 150);
    EXPECT_TRUE(s.control->isControlVisible());
    // The swap works without a control too: the run ended at 150, so the next one would go back
    // from 150 to 100.
    EXPECT_DOUBLE_EQ(ani->startValue(), 150);
    EXPECT_DOUBLE_EQ(ani->stopValue(), 100);
}

// A one-shot animation freed by its own finish handler is not touched
// again, and the control is still hidden by its opacity.
TEST(CommandAnimations, FinishHandlerMayFreeTheAnimation)
{
    Stage s;
    s.control->setControlOpacity(0);
    QPointer<TYPositionAnimation> ani = new TYPositionAnimation(s.control);
    // The swap comes after the finish event, so with this on there is still work due on the
    // animation when the handler has already deleted it.
    ani->InverseOnFinish = true;
    ani->SetStopValue({1, 1});
    ani->setOnFinish([](vt::ui::Animation *a) { delete a; });
    ani->start();
    // Well past the default duration of 0.2 s, so the finish handler has run.
    s.clock.advance(0.5);
    EXPECT_TRUE(ani.isNull());
    EXPECT_FALSE(s.control->isControlVisible());
}

TEST(CommandAnimations, FlashesEndReadyForTheirFade)
{
    Stage s;
    // Hidden first, so that the checks below show the flash itself making the control visible, at
    // opacity 0 from where a fade in can rise.
    s.control->setVisible(false);
    EXPECT_TRUE(FlashBeforeFadeIn(s.control, false));
    EXPECT_TRUE(s.control->isControlVisible());
    EXPECT_DOUBLE_EQ(s.control->opacity(), 0);
    EXPECT_FALSE(s.control->isUpdating()) << "the bracket is closed";

    EXPECT_TRUE(FlashBeforeFadeOut(s.control, false));
    EXPECT_DOUBLE_EQ(s.control->opacity(), 1);

    // With the fade switch the opacity goes on to its end over 0.3 s.
    EXPECT_TRUE(FlashBeforeFadeOut(s.control, true));
    s.clock.advance(0.15);
    EXPECT_NEAR(s.control->opacity(), 0.5, 1e-6);
    s.clock.advance(0.2);
    EXPECT_DOUBLE_EQ(s.control->opacity(), 0);
    EXPECT_TRUE(FlashBeforeFadeIn(s.control, true));
    s.clock.advance(0.4);
    EXPECT_DOUBLE_EQ(s.control->opacity(), 1);
}

TEST(CommandAnimations, FlashStopsWhenTheControlGoesAway)
{
    Stage s;
    // Turns null when the control is deleted, while s.control would keep the stale address; the
    // checks therefore go through this pointer.
    QPointer<Control> control = s.control;
    // Runs during the first events the blink processes.
    QTimer::singleShot(0, [control] { delete control.data(); });
    EXPECT_FALSE(FlashBeforeFadeIn(control, true));
    EXPECT_TRUE(control.isNull());
    EXPECT_FALSE(FlashBeforeFadeIn(nullptr, true));
}

// The wait runs a nested event loop in which the clock moves on.
TEST(CommandAnimations, WaitReturnsWhenTheAnimationEnds)
{
    Stage s;
    auto *ani = new TYPositionAnimation(s.control);
    ani->SetStopValue({100, 0});
    ani->setDuration(0.5);
    // Moves the animation clock by 0.1 s at each timeout, so the 0.5 s run ends after about five
    // of them. Without it the clock would stand still during the wait and the wait would not
    // return.
    QTimer pump;
    QObject::connect(&pump, &QTimer::timeout, [&] { s.clock.advance(0.1); });
    pump.start(1);

    ani->start();
    EXPECT_TRUE(WaitAnimationFinished(ani, s.control));
    EXPECT_FALSE(ani->isRunning());
    EXPECT_EQ(pos(s.control), QPointF(100, 0));

    // Not running, or looping for ever: no wait at all.
    EXPECT_TRUE(WaitAnimationFinished(ani));
    ani->setLoop(true);
    ani->start();
    EXPECT_TRUE(WaitAnimationFinished(ani, s.control));
    // The wait returned true with the loop still running, so true does not by itself mean that the
    // animation has ended.
    EXPECT_TRUE(ani->isRunning());
    ani->stop();
}

TEST(CommandAnimations, WaitTellsWhenTheObjectsWentAway)
{
    Stage s;
    auto *ani = new TYPositionAnimation(s.control);
    // Nothing moves the clock in this test, so the animation cannot finish and the deletion is
    // what ends the wait.
    ani->setDuration(10);
    ani->start();
    QPointer<Control> control = s.control;
    QTimer::singleShot(0, control, [control] { delete control.data(); });
    EXPECT_FALSE(WaitAnimationFinished(ani, control));
    EXPECT_TRUE(control.isNull());

    Stage t;
    auto *other = new TYPositionAnimation(t.control);
    other->setDuration(10);
    other->start();
    // This time just the animation is deleted and no control is passed to the wait, so it has to
    // notice the loss of the animation itself.
    QTimer::singleShot(0, t.control, [other] { delete other; });
    EXPECT_FALSE(WaitAnimationFinished(other)) << "destroyed before it finished";
}
