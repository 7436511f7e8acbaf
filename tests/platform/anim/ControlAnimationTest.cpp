// Animations as children of controls: paths through the resolver ("Parent.",
// named children, sub-objects), the size animation's single resize per frame,
// and the one-call fade.
#include "platform/ui/Control.h"
#include "platform/ui/anim/FloatAnimation.h"
#include "platform/ui/anim/PointAnimation.h"

#include "support/ManualAnimationClock.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace vt::ui;
using vt::testing::ManualAnimationClock;

namespace {

constexpr double kTol = 1e-9;

struct ControlTree
{
    // The child is already allocated by its member initialiser when this body runs, so it can be
    // wired to the root straight away. The root lives on the stack and deletes the child when the
    // tree goes, so a test must not delete the child itself.
    ControlTree()
    {
        root.setSize({200, 100});
        child->setParentControl(&root);
        child->setName(QStringLiteral("Knob"));
        child->setBounds(10, 10, 40, 20);
    }
    Control root;
    Control *child = new Control; // owned by root through its parent item
};

} // namespace

TEST(ControlAnimation, PathsReachParentNamedChildAndSubObjects)
{
    ManualAnimationClock clock;
    ControlTree tree;
    struct Case
    {
        QObject *parent;
        const char *path;
        double stop;
        std::function<double()> read;
    };
    // The readers capture the tree by reference and fetch live values. The second path says "knob"
    // although the child is named "Knob", so the lookup has to ignore case. Position.Y begins at
    // 10 from setBounds, so it should read 40 halfway and 70 at the end.
    const Case cases[] = {
        {tree.child, "Parent.Opacity", 0.0, [&] { return tree.root.opacity(); }},
        {&tree.root, "knob.RotationAngle", 90.0, [&] { return tree.child->rotationAngle(); }},
        {tree.child, "Position.Y", 70.0, [&] { return tree.child->position()->y(); }},
        {tree.child, "RotationCenter.X", 1.0, [&] { return tree.child->rotationCenter()->x(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        auto *a = new FloatAnimation(c.parent);
        a->setPropertyName(QString::fromLatin1(c.path));
        a->setStartFromCurrent(true);
        a->setStopValue(c.stop);
        a->setDuration(1.0);
        // Read before start(), because the midpoint is worked out from the value the animation
        // picks up as its own start.
        const double from = c.read();
        a->start();
        clock.advance(0.5);
        EXPECT_NEAR(c.read(), (from + c.stop) / 2.0, kTol);
        clock.advance(0.5);
        EXPECT_NEAR(c.read(), c.stop, kTol);
        delete a;
    }
    EXPECT_FALSE(AnimationTimer::instance().isActive());
}

TEST(ControlAnimation, SizeAnimationResizesOncePerFrameAndMoveKeepsTheSize)
{
    ManualAnimationClock clock;
    ControlTree tree;
    int resizes = 0;
    // Connected after the tree is built, so the setBounds call in its constructor is not counted.
    QObject::connect(tree.child, &Control::onResize, [&] { ++resizes; });

    SizeAnimation grow(tree.child);
    grow.setStartFromCurrent(true);
    grow.setStopValue({80, 60});
    grow.setDuration(1.0);
    grow.start(); // the first frame is the current size: no resize
    // Steps of 0.25 over 1.0 give four frames. Width and height both change in each, so setting
    // them one after the other would count eight resizes instead of four.
    clock.run(1.0, 0.25);
    EXPECT_EQ(tree.child->size(), QSizeF(80, 60));
    EXPECT_EQ(resizes, 4);

    PositionAnimation move(tree.child);
    move.setStartValue({0, 0});
    move.setStopValue({100, 50});
    move.setDuration(1.0);
    move.start();
    clock.advance(0.5);
    EXPECT_EQ(tree.child->position()->point(), QPointF(50, 25));
    EXPECT_EQ(tree.child->pos(), QPointF(50, 25)) << "the item follows the published position";
    clock.advance(0.5);
    // The size is still the 80 by 60 left by the first animation, and the resize count below stays
    // at four, so moving must not go through a resize.
    EXPECT_EQ(tree.child->boundsRect(), QRectF(100, 50, 80, 60));
    EXPECT_EQ(resizes, 4);
}

TEST(ControlAnimation, OneCallFadeOfAControl)
{
    ManualAnimationClock clock;
    ControlTree tree;
    animateFloat(tree.child, QStringLiteral("Opacity"), 0.0, 0.3);
    clock.run(0.3);
    EXPECT_NEAR(tree.child->opacity(), 0.0, kTol);
    // No event loop runs in this test, so a deferred deletion of the finished animation would stay
    // queued. Sending those events by hand lets the next check see that the control has no
    // animation left.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(tree.child->findChildren<Animation *>().isEmpty());
    EXPECT_FALSE(AnimationTimer::instance().isActive());
}
