// The animation engine on a hand-moved clock: timing rules (delay, loop,
// auto-reverse, inverse), start from current, the stops and their finish
// hooks, several animations of one property, pausing, re-parenting, and the
// timer that runs only while something animates.
#include "platform/ui/anim/AnimationTimer.h"
#include "platform/ui/anim/FloatAnimation.h"
#include "platform/ui/anim/PointAnimation.h"

#include "AnimTargets.h"
#include "support/ManualAnimationClock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QVariant>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace vt::ui;
using vt::testing::ManualAnimationClock;
using vt::testing::Target;

namespace {

// Frame times are differences of a clock far from zero: allow their rounding.
constexpr double kTol = 1e-9;

// Tests create an animation, start it and move the clock by hand, so each frame falls at a known
// time. Members are destroyed in reverse order: the target goes first, with the animations it
// parents, and the clock they read goes after it.
class AnimationTest : public ::testing::Test
{
protected:
    // One linear float animation of the target's opacity from 0 to 1 over a
    // second, counting its finishes.
    FloatAnimation *opacityAnimation(QObject *parent = nullptr)
    {
        // The parent is both the owner and the object animated. Without one it is the fixture's
        // target, so a test need not delete what it creates here. The finish count is the
        // fixture's in either case.
        auto *a = new FloatAnimation(parent ? parent : &target);
        a->setPropertyName(QStringLiteral("Opacity"));
        a->setStartValue(0.0);
        a->setStopValue(1.0);
        a->setDuration(1.0);
        a->setOnFinish([this](Animation *) { ++finishes; });
        return a;
    }

    static bool timerActive() { return AnimationTimer::instance().isActive(); }

    // Runs before the target is destroyed. Its child animations would leave the timer on their
    // deletion, so a test that forgot to stop one would go unnoticed without this check.
    void TearDown() override { EXPECT_FALSE(timerActive()) << "an animation was left running"; }

    ManualAnimationClock clock;
    Target target;
    int finishes = 0;
};

TEST_F(AnimationTest, RunsFromStartToStopAndFinishesOnce)
{
    FloatAnimation *a = opacityAnimation();
    EXPECT_FALSE(timerActive());
    a->start();
    EXPECT_TRUE(a->isRunning());
    EXPECT_TRUE(timerActive());
    EXPECT_DOUBLE_EQ(target.opacity(), 0.0) << "the start value is shown at once";
    clock.advance(0.25);
    EXPECT_NEAR(target.opacity(), 0.25, kTol);
    clock.advance(0.5);
    EXPECT_NEAR(target.opacity(), 0.75, kTol);
    // The clock stands at 1.25 s of a one-second run.
    clock.advance(0.5); // past the end: held at the stop value
    EXPECT_NEAR(target.opacity(), 1.0, kTol);
    EXPECT_FALSE(a->isRunning());
    EXPECT_EQ(finishes, 1);
    EXPECT_FALSE(timerActive());
    // Another second shows that a finished animation is really off the timer and does not finish
    // twice.
    clock.advance(1.0);
    EXPECT_EQ(finishes, 1);
}

TEST_F(AnimationTest, EasingShapesTheProgress)
{
    FloatAnimation *a = opacityAnimation();
    a->setStartValue(100.0);
    a->setStopValue(200.0);
    a->setAnimationType(Easing::AnimationType::Out);
    a->setInterpolation(Easing::Interpolation::Quadratic);
    a->start();
    clock.advance(0.5);
    // Quadratic ease-out at half time is 1 - (1 - 0.5)² = 0.75, so the value is 100 + 0.75 × 100 =
    // 175. A linear run would stand at 150.
    EXPECT_NEAR(target.opacity(), 175.0, kTol);
    EXPECT_NEAR(a->normalizedTime(), 0.75, kTol);
    clock.advance(0.5);
    EXPECT_NEAR(target.opacity(), 200.0, kTol);
}

// Timing table: values of an animation of opacity 0 to 1 over one second,
// read after the clock reached each time (in frames of 1/60 s).
struct TimingCase
{
    const char *name;
    double delay;
    bool loop, autoReverse, inverse;
    struct Sample
    {
        // Seconds since start, delay included. The samples of a case must be in rising order, as
        // the clock only moves forward.
        double at;
        double value;
        bool running;
    };
    std::vector<Sample> samples;
    int finishes; // after the last sample
};

// Expected values follow from the time since the delay. With auto-reverse, 1.25 s is 0.25 s into
// the way back, so 1 - 0.25 = 0.75. A loop keeps the remainder: 10.5 s gives 0.5. A loop with
// auto-reverse repeats every two seconds, so 2.25 s gives 0.25. With a delay of 0.5 s, both 0.75 s
// and 1.75 s give 0.25; a delay repeated for each pass would shift the second.
const TimingCase kTiming[] = {
    {"delay holds the value, then the pass runs in full",
     0.5, false, false, false,
     {{0.4, 0.5 /*untouched*/, true}, {0.75, 0.25, true}, {1.5, 1.0, false}}, 1},
    {"auto-reverse plays forward then back, once",
     0.0, false, true, false,
     {{0.5, 0.5, true}, {1.25, 0.75, true}, {2.0, 0.0, false}, {3.0, 0.0, false}}, 1},
    {"inverse runs from stop to start",
     0.0, false, false, true,
     {{0.0, 1.0, true}, {0.25, 0.75, true}, {1.0, 0.0, false}}, 1},
    {"inverse with auto-reverse goes back, then forward",
     0.0, false, true, true,
     {{0.25, 0.75, true}, {1.5, 0.5, true}, {2.0, 1.0, false}}, 1},
    {"loop wraps to the start for ever",
     0.0, true, false, false,
     {{0.5, 0.5, true}, {1.25, 0.25, true}, {10.5, 0.5, true}}, 0},
    {"loop with auto-reverse swings back and forth",
     0.0, true, true, false,
     {{1.5, 0.5, true}, {2.25, 0.25, true}, {3.5, 0.5, true}}, 0},
    {"a delay applies once, not per loop",
     0.5, true, false, false,
     {{0.75, 0.25, true}, {1.75, 0.25, true}}, 0},
};

TEST_F(AnimationTest, TimingTable)
{
    for (const TimingCase &c : kTiming) {
        SCOPED_TRACE(c.name);
        // The value a case must still find while its delay lasts; it differs from both the start
        // and the stop value.
        target.setOpacity(0.5);
        finishes = 0;
        // Freed at the end of each round although the target is its parent; deleting a child takes
        // it off the parent's list, so it is not freed twice.
        std::unique_ptr<FloatAnimation> a(opacityAnimation());
        a->setDelay(c.delay);
        a->setLoop(c.loop);
        a->setAutoReverse(c.autoReverse);
        a->setInverse(c.inverse);
        a->start();
        double now = 0.0;
        for (const TimingCase::Sample &s : c.samples) {
            // The clock is moved by the difference to the sample before. A sample at 0.0 therefore
            // looks at what start() itself has written.
            clock.run(s.at - now);
            now = s.at;
            SCOPED_TRACE(s.at);
            EXPECT_NEAR(target.opacity(), s.value, 1e-9);
            EXPECT_EQ(a->isRunning(), s.running);
        }
        // Counted before the stop below, since stopping a looping animation would add a finish of
        // its own.
        EXPECT_EQ(finishes, c.finishes);
        // Auto-reverse turns Inverse while it plays; the setting survives.
        if (!a->isRunning()) {
            // Compared only once the run has ended: a loop with auto-reverse may be on its way
            // back at the last sample.
            EXPECT_EQ(a->inverse(), c.inverse);
        }
        a->stop();
        EXPECT_FALSE(timerActive());
    }
}

TEST_F(AnimationTest, HooksRunInOrderAndFirstFrameOncePerStart)
{
    // Each override notes a letter and then calls the base, so the animation behaves as usual
    // while the log shows the order of the hooks.
    struct Probe : FloatAnimation
    {
        using FloatAnimation::FloatAnimation;
        std::vector<char> log;
        void firstFrame() override
        {
            log.push_back('F');
            FloatAnimation::firstFrame();
        }
        void processAnimation() override
        {
            log.push_back('P');
            FloatAnimation::processAnimation();
        }
        void finishAnimation() override
        {
            log.push_back('E');
            FloatAnimation::finishAnimation();
        }
    };
    Probe a(&target);
    a.setPropertyName(QStringLiteral("Opacity"));
    a.setDuration(0.1);
    a.setDelay(0.05);
    int processed = 0;
    a.setOnProcess([&](Animation *) { ++processed; });
    a.start();
    EXPECT_TRUE(a.log.empty()) << "nothing runs before the delay has passed";
    // Frames of 0.04 s put the first one inside the delay of 0.05 s, two into the run and the
    // fourth, at 0.16 s, past its end at 0.15 s.
    clock.run(0.2, 0.04);
    // A fatal check, because front() and back() on an empty vector are undefined.
    ASSERT_FALSE(a.log.empty());
    EXPECT_EQ(a.log.front(), 'F');
    EXPECT_EQ(a.log.back(), 'E');
    EXPECT_EQ(std::count(a.log.begin(), a.log.end(), 'F'), 1);
    // Each processing step calls the handler exactly once, the last step included.
    EXPECT_EQ(std::count(a.log.begin(), a.log.end(), 'P'), processed);
    a.log.clear();
    a.setDelay(0);
    a.start();
    // An exact comparison: one first frame and one processing step, before the clock has moved at
    // all.
    EXPECT_EQ(a.log, (std::vector<char>{'F', 'P'})) << "without a delay the first frame runs inside start";
    a.stopAtCurrent();
}

TEST_F(AnimationTest, StartFromCurrentTakesTheValueAtTheFirstFrame)
{
    FloatAnimation *a = opacityAnimation();
    a->setStopValue(1.0);
    a->setDelay(0.5);
    a->setStartFromCurrent(true);
    target.setOpacity(0.1);
    a->start();
    target.setOpacity(0.2); // moved during the delay: this is the start
    // This reaches the end of the delay exactly, and the first frame runs here.
    clock.advance(0.5);
    // The value read is stored as the start value. From 0.2 to 1.0, half of the second gives 0.2 +
    // 0.5 × 0.8 = 0.6 below; taking 0.1 from the time of start() would give 0.55.
    EXPECT_NEAR(a->startValue(), 0.2, kTol);
    clock.advance(0.5);
    EXPECT_NEAR(target.opacity(), 0.6, kTol);
    a->stop();

    // Off: the stored start value, wherever the property stands.
    a->setStartFromCurrent(false);
    a->setStartValue(0.0);
    a->setDelay(0);
    target.setOpacity(0.9);
    a->start();
    EXPECT_NEAR(target.opacity(), 0.0, kTol);
    a->stop();
}

TEST_F(AnimationTest, StopJumpsToTheEndAndStopAtCurrentStaysBothFinishing)
{
    FloatAnimation *a = opacityAnimation();
    a->start();
    clock.advance(0.3);
    a->stop();
    EXPECT_NEAR(target.opacity(), 1.0, kTol);
    EXPECT_EQ(finishes, 1);
    EXPECT_FALSE(timerActive());

    a->setInverse(true);
    a->start();
    clock.advance(0.3);
    a->stop(); // the end of an inverse run is its start value
    EXPECT_NEAR(target.opacity(), 0.0, kTol);
    EXPECT_EQ(finishes, 2);

    a->setInverse(false);
    a->start();
    clock.advance(0.3);
    // Taken just before the stop, so the count shows a write even if it repeated the value already
    // there.
    const int writes = target.opacityWrites;
    a->stopAtCurrent();
    EXPECT_NEAR(target.opacity(), 0.3, kTol);
    EXPECT_EQ(target.opacityWrites, writes) << "stop at current writes nothing";
    EXPECT_EQ(finishes, 3);
    EXPECT_FALSE(a->isRunning());
    EXPECT_FALSE(timerActive());

    // Stopping what is not running changes nothing and finishes nothing.
    a->stop();
    a->stopAtCurrent();
    EXPECT_EQ(finishes, 3);
    EXPECT_NEAR(target.opacity(), 0.3, kTol);
}

TEST_F(AnimationTest, ReusedAnimationRestartsFromWhereItWasStopped)
{
    // The reuse pattern of the commands: clear the handler, stop where it
    // is, set a new target, start again from the current value.
    FloatAnimation *a = opacityAnimation();
    a->setStartFromCurrent(true);
    target.setOpacity(0.0);
    a->start();
    clock.advance(0.5);
    // Stopping finishes an animation, and the old handler belongs to the old goal. It is cleared
    // before the stop, so the count stays 0.
    a->setOnFinish({});
    a->stopAtCurrent();
    EXPECT_EQ(finishes, 0);
    // The target becomes the value it once started from, so the run now goes from 0.5 to 0 and
    // stands at 0.25 after half a second.
    a->setStopValue(0.0);
    a->start();
    EXPECT_NEAR(target.opacity(), 0.5, kTol);
    clock.advance(0.5);
    EXPECT_NEAR(target.opacity(), 0.25, kTol);
    a->stop();
}

TEST_F(AnimationTest, ZeroDurationAppliesTheEndAtOnce)
{
    FloatAnimation *a = opacityAnimation();
    a->setDuration(0);
    a->setStartValue(0.2);
    a->setStopValue(0.7);
    // The whole run takes place inside start(): the clock is not moved in this test, yet the
    // value, the finish and the idle timer are checked at once.
    a->start();
    EXPECT_NEAR(target.opacity(), 0.7, kTol);
    EXPECT_FALSE(a->isRunning());
    EXPECT_EQ(finishes, 1);
    EXPECT_FALSE(timerActive());
    EXPECT_DOUBLE_EQ(a->duration(), 0.0) << "the setting is kept";

    a->setInverse(true);
    a->start();
    // An inverse run ends at its start value, and that holds without any length too.
    EXPECT_NEAR(target.opacity(), 0.2, kTol);
    EXPECT_EQ(finishes, 2);
}

TEST_F(AnimationTest, TwoAnimationsOfOnePropertyAreStoppedTogether)
{
    FloatAnimation *first = opacityAnimation();
    FloatAnimation *second = opacityAnimation();
    // Names are matched without regard to case and surrounding blanks; this one must drive the
    // same property as "Opacity" and be found when "OPACITY" is stopped.
    second->setPropertyName(QStringLiteral(" opacity "));
    // Has no finish handler, so the count below comes from the two opacity animations alone.
    auto *width = new FloatAnimation(&target);
    width->setPropertyName(QStringLiteral("Width"));
    width->setStopValue(100);
    width->setDuration(1);
    first->start();
    second->start();
    width->start();
    clock.advance(0.4);
    stopPropertyAnimations(&target, QStringLiteral("OPACITY"));
    EXPECT_FALSE(first->isRunning());
    EXPECT_FALSE(second->isRunning());
    EXPECT_EQ(finishes, 2) << "each stopped animation runs its finish hook";
    EXPECT_NEAR(target.opacity(), 0.4, kTol) << "stopped where they stood";
    EXPECT_TRUE(width->isRunning()) << "another property's animation goes on";
    // Completes the width's second, while the opacity must stay at 0.4: a stopped animation that
    // still received frames would move it.
    clock.advance(0.6);
    EXPECT_NEAR(target.width, 100.0, kTol);
    EXPECT_NEAR(target.opacity(), 0.4, kTol);
    EXPECT_FALSE(timerActive());
}

TEST_F(AnimationTest, OneCallAnimationTakesOverAndFreesItself)
{
    target.setOpacity(1.0);
    // Arguments are the target, the property, the stop value and the duration. The pointer is
    // guarded because the animation deletes itself after its end.
    QPointer<FloatAnimation> fadeOut = animateFloat(&target, QStringLiteral("Opacity"), 0.0, 1.0);
    clock.advance(0.5);
    EXPECT_NEAR(target.opacity(), 0.5, kTol);
    // A second one on the same property continues from where the first stood.
    QPointer<FloatAnimation> fadeIn = animateFloat(&target, QStringLiteral("opacity"), 1.0, 0.5);
    // The first animation can still be asked here: its deletion is deferred and no event has been
    // processed yet.
    EXPECT_FALSE(fadeOut->isRunning());
    EXPECT_NEAR(target.opacity(), 0.5, kTol);
    clock.advance(0.25);
    EXPECT_NEAR(target.opacity(), 0.75, kTol);
    clock.advance(0.25);
    EXPECT_NEAR(target.opacity(), 1.0, kTol);
    // No event loop runs in this test, so the deferred deletions are delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(fadeOut.isNull());
    EXPECT_TRUE(fadeIn.isNull());
    EXPECT_TRUE(target.findChildren<Animation *>().isEmpty());
}

TEST_F(AnimationTest, PauseFreezesWithoutCountingThePausedTime)
{
    FloatAnimation *a = opacityAnimation();
    a->start();
    clock.advance(0.25);
    // Running and being on the timer are two states: a paused animation counts as running but gets
    // no frames.
    a->setPause(true);
    EXPECT_TRUE(a->isRunning());
    EXPECT_FALSE(timerActive()) << "a paused animation needs no frames";
    clock.advance(5.0);
    EXPECT_NEAR(target.opacity(), 0.25, kTol);
    // The five paused seconds must not count: 0.25 s before and 0.25 s after the pause give 0.5.
    a->setPause(false);
    clock.advance(0.25);
    EXPECT_NEAR(target.opacity(), 0.5, kTol);
    // Starting while paused leaves it paused: it runs once unpaused.
    a->setPause(true);
    // A restart writes the start value even while paused, but time begins to count only when the
    // pause is lifted.
    a->start();
    EXPECT_NEAR(target.opacity(), 0.0, kTol);
    clock.advance(0.5);
    EXPECT_NEAR(target.opacity(), 0.0, kTol);
    a->setPause(false);
    clock.advance(0.5);
    EXPECT_NEAR(target.opacity(), 0.5, kTol);
    a->stop();
}

TEST_F(AnimationTest, ReparentedLiveAnimationDrivesItsNewParent)
{
    Target other;
    other.setOpacity(0.9);
    FloatAnimation *a = opacityAnimation();
    a->start();
    clock.advance(0.25);
    // The property is looked up on whatever parent the animation has now, while the elapsed time
    // carries on: 0.5 s in all gives 0.5 on the new parent.
    a->setParent(&other);
    clock.advance(0.25);
    EXPECT_NEAR(target.opacity(), 0.25, kTol) << "the old parent is left alone";
    EXPECT_NEAR(other.opacity(), 0.5, kTol);
    // Detached, it animates nothing but still keeps time and finishes.
    a->setParent(nullptr);
    // Without a parent nothing owns the animation any more, so the test takes it over.
    std::unique_ptr<FloatAnimation> owned(a);
    clock.advance(1.0);
    EXPECT_NEAR(other.opacity(), 0.5, kTol);
    EXPECT_EQ(finishes, 1);
}

TEST_F(AnimationTest, PathsReachSubObjectsAndUnknownPathsWriteNothing)
{
    auto *x = new FloatAnimation(&target);
    // Resolved step by step from the target, ignoring case: the Position object and then its X.
    // From 10 to 40, half of the run gives 25, and Y must keep its 5.
    x->setPropertyName(QStringLiteral("position.x"));
    x->setStopValue(40);
    x->setDuration(1);
    x->setStartFromCurrent(true);
    target.position()->setPoint({10, 5});
    x->start();
    clock.advance(0.5);
    EXPECT_NEAR(target.position()->x(), 25.0, kTol);
    EXPECT_NEAR(target.position()->y(), 5.0, kTol);
    x->stop();

    FloatAnimation *bad = opacityAnimation();
    bad->setPropertyName(QStringLiteral("Fill.Colour"));
    target.setOpacity(0.3);
    // Counting writes also catches one that would store the same 0.3 again.
    const int writes = target.opacityWrites;
    bad->start();
    clock.advance(1.0);
    EXPECT_EQ(finishes, 1) << "an unresolved path still runs its course";
    EXPECT_EQ(target.opacityWrites, writes);
}

TEST_F(AnimationTest, PositionAndSizeMoveBothCoordinatesInOneWritePerFrame)
{
    // Needs no property name. Halfway from (10, 60) to (110, 20) lies (60, 40): one coordinate
    // rises while the other falls.
    PositionAnimation move(&target);
    move.setStartFromCurrent(true);
    move.setStopValue({110, 20});
    move.setDuration(1);
    target.position()->setPoint({10, 60});
    const int writes = target.position()->writes;
    move.start();
    clock.advance(0.5);
    EXPECT_EQ(target.position()->point(), QPointF(60, 40));
    EXPECT_EQ(move.currentValue(), QPointF(60, 40));
    // One write comes from start() and one from the frame at 0.5 s. Writing X and Y separately
    // would make four.
    EXPECT_EQ(target.position()->writes - writes, 2) << "one write per frame";
    clock.advance(0.5);
    EXPECT_EQ(target.position()->point(), QPointF(110, 20));

    SizeAnimation grow(&target);
    target.width = 50;
    target.height = 10;
    grow.setStartFromCurrent(true);
    grow.setStopValue({150, 30});
    grow.setDuration(1);
    // The current size becomes the start value and so the end of the inverse run. At 0.75 s the
    // width is 150 - 0.75 × 100 = 75 and the height 30 - 0.75 × 20 = 15.
    grow.setInverse(true);
    grow.start(); // inverse: from the stop value back to the current size
    EXPECT_NEAR(target.width, 150.0, kTol);
    clock.advance(0.75);
    EXPECT_NEAR(target.width, 75.0, kTol);
    EXPECT_NEAR(target.height, 15.0, kTol);
    clock.advance(0.25);
    EXPECT_NEAR(target.width, 50.0, kTol);
    EXPECT_NEAR(target.height, 10.0, kTol);
}

TEST_F(AnimationTest, HandlersMayFreeTheirAnimationOrOthersMidFrame)
{
    FloatAnimation *a = opacityAnimation();
    FloatAnimation *b = opacityAnimation();
    QPointer<FloatAnimation> guardA(a), guardB(b);
    // a's last frame frees b (which runs in the same frame) and then a
    // itself, from its own finish handler.
    a->setDuration(0.5);
    // At 0.6 s the first animation is past its end, while the second, with its full second, is
    // still on the timer. The engine must cope with losing both during one frame. Deleting self
    // comes last, since the animation holds this handler.
    a->setOnFinish([b](Animation *self) {
        delete b;
        delete self;
    });
    a->start();
    b->start();
    clock.advance(0.6);
    EXPECT_TRUE(guardA.isNull());
    EXPECT_TRUE(guardB.isNull());
    EXPECT_FALSE(timerActive());

    // A handler that restarts its animation keeps it running.
    FloatAnimation *c = opacityAnimation();
    int runs = 0;
    // Replaces the fixture's counter. The first two finishes start the animation again and the
    // third does not, so three passes of one second fit into the 3.5 s below.
    c->setOnFinish([&runs](Animation *self) {
        if (++runs < 3)
            self->start();
    });
    c->start();
    clock.run(3.5, 0.25);
    EXPECT_EQ(runs, 3);
    EXPECT_FALSE(c->isRunning());

    // A process hook that stops its own animation ends it once.
    FloatAnimation *d = opacityAnimation();
    finishes = 0;
    // Stopping from inside a frame must not let that frame finish the animation a second time.
    // stop() jumps to the end, which is why the value is 1.0 and not 0.5.
    d->setOnProcess([](Animation *self) {
        if (self->currentTime() >= 0.5)
            self->stop();
    });
    d->start();
    clock.run(1.0, 0.25);
    EXPECT_FALSE(d->isRunning());
    EXPECT_EQ(finishes, 1);
    EXPECT_NEAR(target.opacity(), 1.0, kTol);
}

TEST_F(AnimationTest, TimerStopsWhenTheLastAnimationLeaves)
{
    auto *a = opacityAnimation();
    auto *b = opacityAnimation();
    // A loop does not end by itself, so it alone keeps the timer busy after the first animation
    // finishes at 1.0 s.
    b->setLoop(true);
    a->start();
    b->start();
    EXPECT_EQ(AnimationTimer::instance().activeCount(), 2);
    clock.advance(1.0);
    EXPECT_FALSE(a->isRunning());
    EXPECT_TRUE(timerActive()) << "the loop still needs frames";
    delete b; // a running animation that is freed leaves the timer
    EXPECT_FALSE(timerActive());
    EXPECT_EQ(AnimationTimer::instance().activeCount(), 0);

    // Deleting the animated object takes its child animations along.
    {
        // The owner is destroyed at the closing brace while its child animation is running, and
        // the deletion must take that child off the timer.
        Target owner;
        FloatAnimation *c = opacityAnimation(&owner);
        c->start();
        EXPECT_TRUE(timerActive());
    }
    EXPECT_FALSE(timerActive());
}

} // namespace

// On the real clock and the real timer: a short animation completes by
// itself in an event loop, and the timer goes quiet afterwards.
TEST(AnimationTimerLive, DrivesAnimationsFromTheEventLoop)
{
    // A plain TEST without the fixture, so no hand-moved clock is put in place.
    Target target;
    FloatAnimation a(&target);
    a.setPropertyName(QStringLiteral("Opacity"));
    a.setStartValue(0);
    a.setStopValue(1);
    a.setDuration(0.1);
    QEventLoop loop;
    QObject::connect(&a, &Animation::finished, &loop, &QEventLoop::quit);
    // Ends the loop if the animation never finishes, so the test fails in the checks below and
    // does not hang.
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    QElapsedTimer elapsed;
    elapsed.start();
    a.start();
    loop.exec();
    EXPECT_FALSE(a.isRunning());
    EXPECT_NEAR(target.opacity(), 1.0, kTol);
    // Slightly less than the 100 ms of the run, to allow for timer and rounding differences. The
    // upper bound lies below the 5 s fallback, so leaving the loop that way fails too.
    EXPECT_GE(elapsed.elapsed(), 90);
    EXPECT_LT(elapsed.elapsed(), 4000);
    // Writing only the first and the last value would make two.
    EXPECT_GT(target.opacityWrites, 2) << "it moved in frames";
    EXPECT_FALSE(AnimationTimer::instance().isActive());
}

TEST_F(AnimationTest, UnusableTimesAndValuesNeverSpinTheEngine)
{
    // NaN and the infinities are refused (the values before stay), huge and
    // negative times are clamped: a looping animation still advances and
    // every frame ends.
    struct Case
    {
        // One row of bad input for all three setters. Where a value is refused, the one set by
        // opacityAnimation() stays, such as a duration of 1 s.
        double duration;
        double delay;
        double stop;
    } cases[] = {
        {std::nan(""), std::nan(""), std::nan("")},
        {INFINITY, -INFINITY, INFINITY},
        {1e300, 1e300, 1e300},
        {-5, -5, -1e300},
    };
    for (const Case &c : cases) {
        FloatAnimation *a = opacityAnimation();
        a->setDuration(c.duration);
        a->setDelay(c.delay);
        a->setStopValue(c.stop);
        // Looping with auto-reverse is the hard case: such a run has no end of its own, so nothing
        // but the engine's limits ends the work of a frame.
        a->setLoop(true);
        a->setAutoReverse(true);
        EXPECT_TRUE(std::isfinite(a->duration()) && a->duration() >= 0 && a->duration() <= 1e6);
        EXPECT_TRUE(std::isfinite(a->delay()) && a->delay() >= 0 && a->delay() <= 1e6);
        EXPECT_TRUE(std::isfinite(a->stopValue()));
        // Measures real time, which the hand-moved clock does not affect.
        QElapsedTimer watch;
        watch.start();
        a->start();
        // Each step spans ten million passes of one second. An engine that caught up pass by pass
        // would be slow here, so the time limit below demands that the passes be skipped by
        // calculation.
        for (int i = 0; i < 10; ++i)
            clock.advance(1e7);
        EXPECT_LT(watch.elapsed(), 2000);
        EXPECT_TRUE(std::isfinite(target.property("Opacity").toDouble()));
        a->setOnFinish({});
        // The loop would otherwise run into the next case and be left on the timer at tear-down.
        a->stopAtCurrent();
        delete a;
    }
}
