// Synthetic mouse input on small scenes: hit testing, capture, hover, the
// double-click order and the wheel.
#include "platform/ui/Scene.h"
#include "platform/ui/Shapes.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace vt::ui;

namespace {

// One log is shared by all the controls, so a single expected list checks the order of events
// between controls as well as within one. The handlers keep a pointer to the Stage, which must
// therefore not be copied or moved.
struct Stage
{
    Scene scene;
    QStringList log;
    Stage() { scene.setSceneRect(0, 0, 200, 200); }

    // With a parent the position is relative to it, otherwise to the scene. Among siblings, the
    // one added later lies in front. The name must be set before record(), which copies it.
    Rectangle *add(const char *name, qreal x, qreal y, qreal w, qreal h, Control *parent = nullptr)
    {
        auto *c = new Rectangle;
        c->setName(QString::fromLatin1(name));
        c->setBounds(x, y, w, h);
        if (parent)
            c->setParentControl(parent);
        else
            scene.addItem(c);
        record(c);
        return c;
    }

    // The name is read once, so renaming a control later does not change its log entries. Points
    // are logged in the control's own coordinates, rounded to whole units, which hides the small
    // errors of rotated mapping.
    void record(Control *c)
    {
        const QString n = c->name();
        QObject::connect(c, &Control::onMouseDown, c, [this, n](MouseButton, ShiftState s, QPointF p) {
            log << QStringLiteral("%1 down%2 %3,%4").arg(n, s.testFlag(ShiftFlag::Double) ? "+double" : "")
                       .arg(qRound(p.x())).arg(qRound(p.y()));
        });
        QObject::connect(c, &Control::onMouseUp, c, [this, n](MouseButton, ShiftState, QPointF) { log << n + " up"; });
        QObject::connect(c, &Control::onMouseMove, c, [this, n](ShiftState, QPointF p) {
            log << QStringLiteral("%1 move %2,%3").arg(n).arg(qRound(p.x())).arg(qRound(p.y()));
        });
        QObject::connect(c, &Control::onClick, c, [this, n] { log << n + " click"; });
        QObject::connect(c, &Control::onDblClick, c, [this, n] { log << n + " dblclick"; });
        QObject::connect(c, &Control::onMouseEnter, c, [this, n] { log << n + " enter"; });
        QObject::connect(c, &Control::onMouseLeave, c, [this, n] { log << n + " leave"; });
    }

    // Gives a dash when nothing is hit, so a miss can be written in the probe table like any other
    // result.
    QString at(qreal x, qreal y) const
    {
        Control *c = scene.objectAtPoint({x, y});
        return c ? c->name() : QStringLiteral("-");
    }
};

} // namespace

TEST(Input, HitTestingFollowsTheTree)
{
    Stage s;
    Rectangle *bar = s.add("bar", 50, 50, 40, 10);
    bar->setRotationAngle(90); // covers x 65..75, y 35..75
    Rectangle *big = s.add("big", 120, 0, 20, 20);
    big->scaleObject()->setPoint({2, 2}); // covers 120..160
    Rectangle *page = s.add("page", 0, 100, 100, 100);
    // Switches off hits on the page alone; its child can still be hit.
    page->setHitTest(false);
    Rectangle *onPage = s.add("onPage", 10, 10, 20, 20, page);
    Rectangle *under = s.add("under", 150, 100, 40, 40);
    s.add("over", 150, 100, 40, 40);
    Rectangle *hidden = s.add("hidden", 0, 0, 20, 20);
    hidden->setVisible(false);
    Rectangle *off = s.add("off", 20, 0, 20, 20);
    off->setControlEnabled(false);
    Rectangle *clip = s.add("clip", 100, 170, 20, 20);
    clip->setClipChildren(true);
    // Covers 110..140 by 180..210 in the scene, of which the parent leaves only 110..120 by
    // 180..190.
    s.add("clipped", 10, 10, 30, 30, clip);

    struct Probe
    {
        qreal x, y;
        const char *expected;
    };
    // Several points would give another answer if a step were skipped: 55, 55 lies in the bar
    // before its rotation, 155, 35 is in the big box only after scaling, and 125, 195 is in the
    // clipped child but not in its parent.
    const Probe probes[] = {
        {70, 40, "bar"}, {70, 72, "bar"}, {55, 55, "-"}, {85, 55, "-"},
        {155, 35, "big"}, {165, 35, "-"},
        {15, 115, "onPage"}, {50, 150, "-"},   // the page itself lets the mouse through
        {160, 110, "over"},                    // front-most first
        {5, 5, "-"}, {25, 5, "-"},             // hidden, disabled
        {115, 185, "clipped"}, {125, 195, "-"}, // outside the clipping parent
    };
    for (const Probe &p : probes)
        EXPECT_EQ(s.at(p.x, p.y), QString::fromLatin1(p.expected)) << p.x << "," << p.y;

    under->bringToFront();
    EXPECT_EQ(s.at(160, 110), "under");
    under->sendToBack();
    EXPECT_EQ(s.at(160, 110), "over");
    // The point now passes through the child as well, and the page behind it takes no hits, so
    // nothing is left.
    onPage->setMouseThrough(true);
    EXPECT_EQ(s.at(15, 115), "-");
}

TEST(Input, LocalPointsThroughRotationAndScale)
{
    Stage s;
    Rectangle *bar = s.add("bar", 50, 50, 40, 10);
    bar->setRotationAngle(90);
    s.scene.handleMouseDown({70, 40}, MouseButton::Left, {});
    // (70, 40) is 15 units above the centre (70, 55): local x 20 - 15 = 5, y 5
    ASSERT_EQ(s.log.size(), 2);
    // No move came before the press, so the press itself has to bring the hover up to date, and
    // does so before the down event.
    EXPECT_EQ(s.log[0], "bar enter");
    EXPECT_EQ(s.log[1], "bar down 5,5");
    EXPECT_TRUE(bar->pointInObject({70, 40}));
    // Maps to local 5, 15, below the bar's height of 10.
    EXPECT_FALSE(bar->pointInObject({60, 40}));
    // The way back from the local point of the press. The comparison allows a tiny error because
    // the rotation is computed in floating point.
    const QPointF back = bar->localToAbsolute({5, 5});
    EXPECT_NEAR(back.x(), 70, 1e-9);
    EXPECT_NEAR(back.y(), 40, 1e-9);
}

TEST(Input, AutoCaptureKeepsEventsUntilRelease)
{
    Stage s;
    Rectangle *a = s.add("a", 0, 0, 50, 50);
    s.add("b", 100, 0, 50, 50);
    a->setAutoCapture(true);

    s.scene.handleMouseDown({10, 10}, MouseButton::Left, ShiftFlag::Left);
    EXPECT_TRUE(a->isCaptured());
    // While captured, the control gets moves far outside its bounds, still in its own coordinates,
    // and the control under the pointer hears nothing.
    s.scene.handleMouseMove({120, 10}, ShiftFlag::Left);
    s.scene.handleMouseUp({120, 10}, MouseButton::Left, {});
    s.scene.handleMouseMove({121, 10}, {});
    // Hover changes hands only after the release. The last move is local to b: 121 - 100 = 21.
    const QStringList expected = {"a enter",  "a down 10,10", "a move 120,10", "a up",
                                  "a leave", "b enter",      "b move 21,10"};
    EXPECT_EQ(s.log, expected); // no click: released outside
    EXPECT_FALSE(a->isCaptured());
}

TEST(Input, WithoutCaptureTheReleaseGoesToWhatIsUnderThePointer)
{
    Stage s;
    s.add("a", 0, 0, 50, 50);
    s.add("b", 100, 0, 50, 50);
    s.scene.handleMouseDown({10, 10}, MouseButton::Left, ShiftFlag::Left);
    // The button is still down, yet with no capture the hover moves on at once and the release
    // will go to b.
    s.scene.handleMouseMove({120, 10}, ShiftFlag::Left);
    s.scene.handleMouseUp({120, 10}, MouseButton::Left, {});
    const QStringList expected = {"a enter", "a down 10,10", "a leave", "b enter", "b move 20,10", "b up"};
    EXPECT_EQ(s.log, expected); // no click either: b was not pressed
}

TEST(Input, ClickNeedsPressAndReleaseInsideTheSameControl)
{
    Stage s;
    s.add("a", 0, 0, 50, 50);
    s.scene.handleMouseDown({10, 10}, MouseButton::Left, {});
    // Two units away from the press, to show that the points need not be equal, only in the same
    // control.
    s.scene.handleMouseUp({12, 12}, MouseButton::Left, {});
    EXPECT_EQ(s.log.last(), "a click");
}

TEST(Input, HoverMovesToTheFrontMostControlOnly)
{
    Stage s;
    Rectangle *parent = s.add("parent", 0, 0, 100, 100);
    Rectangle *child = s.add("child", 20, 20, 20, 20, parent);
    s.scene.handleMouseMove({5, 5}, {});
    EXPECT_TRUE(parent->isMouseOver());
    // The point is inside the parent's bounds too, but hover belongs to one control at a time, so
    // the parent gets a leave.
    s.scene.handleMouseMove({25, 25}, {});
    EXPECT_FALSE(parent->isMouseOver());
    EXPECT_TRUE(child->isMouseOver());
    // Staying within the same control logs a move and no second enter.
    s.scene.handleMouseMove({26, 26}, {});
    s.scene.handleMouseMove({5, 5}, {});
    // The pointer leaves the scene altogether: the hovered control gets its leave and none takes
    // its place.
    s.scene.handleLeave();
    const QStringList expected = {"parent enter", "parent move 5,5", "parent leave", "child enter",
                                  "child move 5,5", "child move 6,6", "child leave",  "parent enter",
                                  "parent move 5,5", "parent leave"};
    EXPECT_EQ(s.log, expected);
    EXPECT_EQ(s.scene.hovered(), nullptr);
}

TEST(Input, DoubleClickArrivesAsASecondDownThroughTheView)
{
    Stage s;
    s.add("a", 0, 0, 50, 50);
    SceneView view(&s.scene);
    view.resize(200, 200);
    QWidget *vp = view.viewport();
    // Sends real Qt events to the viewport, so the view's translation into scene calls is tested
    // too. The buttons argument is the state after the event, hence none for a release.
    auto send = [&](QEvent::Type type, Qt::MouseButtons buttons) {
        QMouseEvent e(type, QPointF(10, 10), vp->mapToGlobal(QPointF(10, 10)), Qt::LeftButton, buttons,
                      Qt::NoModifier);
        QApplication::sendEvent(vp, &e);
    };
    send(QEvent::MouseButtonPress, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
    // Qt sends this in place of the second press. It must arrive as a down marked double, then the
    // double click, and the release after it still makes a click.
    send(QEvent::MouseButtonDblClick, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
    const QStringList expected = {"a enter", "a down 10,10", "a up", "a click",
                                  "a down+double 10,10", "a dblclick", "a up", "a click"};
    EXPECT_EQ(s.log, expected);
}

TEST(Input, WheelClimbsUntilHandled)
{
    Stage s;
    Rectangle *outer = s.add("outer", 0, 0, 100, 100);
    Rectangle *middle = s.add("middle", 10, 10, 80, 80, outer);
    s.add("inner", 10, 10, 20, 20, middle);
    QStringList got;
    // The innermost control is left out on purpose of the test: it lies under the pointer but has
    // no handler, so the event has to climb past it.
    for (Control *c : {static_cast<Control *>(outer), static_cast<Control *>(middle)})
        QObject::connect(c, &Control::onMouseWheel, c, [&got, c](ShiftState, int delta, bool *handled) {
            got << QStringLiteral("%1 %2").arg(c->name()).arg(delta);
            // Accepts only negative turns, so the same point shows both an event that climbs to
            // the outer control and one that stops here.
            if (c->name() == "middle" && delta < 0)
                *handled = true;
        });
    // The result tells whether a handler accepted the event; here both were asked and neither did.
    EXPECT_FALSE(s.scene.handleWheel({25, 25}, 120, {}));
    EXPECT_EQ(got, (QStringList{"middle 120", "outer 120"}));
    got.clear();
    EXPECT_TRUE(s.scene.handleWheel({25, 25}, -120, {}));
    EXPECT_EQ(got, QStringList{"middle -120"});
    got.clear();
    EXPECT_FALSE(s.scene.handleWheel({150, 150}, 120, {}));
    EXPECT_TRUE(got.isEmpty());

    // Through the view as well.
    SceneView view(&s.scene);
    view.resize(200, 200);
    // Only the angle is filled in and the pixel distance is left empty, so the view has to take
    // its delta from the angle.
    QWheelEvent e(QPointF(25, 25), view.viewport()->mapToGlobal(QPointF(25, 25)), QPoint(), QPoint(0, -120),
                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view.viewport(), &e);
    EXPECT_EQ(got, QStringList{"middle -120"});
}

TEST(Input, ADeletedControlDropsOutOfCaptureAndHover)
{
    Stage s;
    Rectangle *a = s.add("a", 0, 0, 50, 50);
    a->setAutoCapture(true);
    s.scene.handleMouseDown({10, 10}, MouseButton::Left, ShiftFlag::Left);
    ASSERT_EQ(s.scene.captured(), a);
    // Deleted while it holds both the capture and the hover, so the scene must drop both pointers
    // by itself.
    delete a;
    EXPECT_EQ(s.scene.captured(), nullptr);
    EXPECT_EQ(s.scene.hovered(), nullptr);
    // Nothing is compared after this: the two calls would reach the deleted control if the scene
    // still kept it.
    s.scene.handleMouseMove({20, 20}, ShiftFlag::Left);
    s.scene.handleMouseUp({20, 20}, MouseButton::Left, {});
}
