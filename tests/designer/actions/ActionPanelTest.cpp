// The action panel: the timeline's bars under drags (delay, duration and
// their limits), the rows' texts, adding, renaming and deleting actions,
// deleting and moving commands.
#include "ActionTestFixture.h"

#include "designer/actions/ActionModel.h"
#include "platform/os/Asker.h"
#include "platform/ui/PropertyResolver.h"
#include "scene/YControlBase.h"

#include <QListWidget>
#include <QMenu>
#include <QScrollBar>
#include <QToolButton>

using namespace designer::actions;
using vt::scene::TYCommand;

namespace {

QString param(const TYCommand *cm, const char *key)
{
    const QString k = QString::fromLatin1(key);
    return cm->params.contains(k) ? cm->params.value(k) : QStringLiteral("<none>");
}

// Presses at a point of the timeline, moves by dx and releases.
void drag(TCmdTimeline *t, QPointF from, double dx)
{
    // The drag goes through a halfway point, so the timeline sees a move in progress before the
    // final one. The release is at the final point and adds no distance of its own. Fractions of
    // dx are cut off.
    const QPoint a = from.toPoint();
    mouse::press(t, a);
    mouse::move(t, a + QPoint(int(dx / 2), 0));
    mouse::move(t, a + QPoint(int(dx), 0));
    mouse::release(t, a + QPoint(int(dx), 0));
}

// A point on the bar's body, 40 pixels from its left edge. The bar must be wider than that: on one
// at the lower limit of 20 pixels the point would lie outside.
QPointF onBar(TCmdTimeline *t, int row)
{
    const QRectF b = t->barRect(row);
    return QPointF(b.left() + 40, b.center().y());
}

// The middle of the handle that stretches a bar. Only rows that animate have one; for others
// handleRect is null and this point means nothing.
QPointF onHandle(TCmdTimeline *t, int row)
{
    return t->handleRect(row).center();
}

} // namespace

TEST_F(ActionEditorFixture, BarsFollowTheirDragsWithinTheirLimits)
{
    TYCommand *move = command("move", "text1");
    ASSERT_NE(move, nullptr);
    ASSERT_EQ(timeline()->count(), 1);
    ASSERT_TRUE(timeline()->row(0).animates);
    // Bars start 20 pixels from the left, and 400 pixels stand for one second. The default
    // duration of 0.3 therefore gives 120 pixels.
    EXPECT_EQ(timeline()->barRect(0).left(), 20);
    EXPECT_EQ(timeline()->barRect(0).width(), 120);

    // Dragging the body moves the bar without stretching it: (220 - 20) / 400 = 0.5, written with
    // two decimals. The duration stays at its default and so is not stored.
    drag(timeline(), onBar(timeline(), 0), 200);
    EXPECT_EQ(timeline()->barRect(0).left(), 220);
    EXPECT_EQ(param(move, "delay"), "0.50");
    EXPECT_EQ(param(move, "duration"), "<none>");

    const struct
    {
        // Each distance starts from the width the previous row left, so the order matters: 120 +
        // 280 = 400, then 400 + 5000 is cut to 2000, 2000 - 5000 is raised to 20, and 20 + 100 =
        // 120.
        double dx;
        double width;
        const char *duration;
    } stretches[] = {
        {280, 400, "1"},          // 120 + 280
        {5000, 2000, "5"},        // the upper limit
        {-5000, 20, "0.05"},      // the lower limit
        {100, 120, "<none>"},     // back to the default 0.3
    };
    for (const auto &s : stretches) {
        SCOPED_TRACE(s.dx);
        drag(timeline(), onHandle(timeline(), 0), s.dx);
        EXPECT_EQ(timeline()->barRect(0).width(), s.width);
        EXPECT_EQ(param(move, "duration"), s.duration);
    }

    // Back to the origin removes the delay; the left edge goes no further.
    drag(timeline(), onBar(timeline(), 0), -1000);
    // The bar stood at 220, so 1000 pixels to the left would pass the origin; it stops at 20,
    // which is a delay of zero.
    EXPECT_EQ(timeline()->barRect(0).left(), 20);
    EXPECT_EQ(param(move, "delay"), "<none>");
    // The property panel shows the dragged command with its new values.
    EXPECT_EQ(props()->Shown().cmd(), move);

    // A command that does not animate has a fixed bar without a handle and
    // keeps no duration.
    TYCommand *change = command("changeProperty", "text1");
    ASSERT_EQ(timeline()->count(), 2);
    EXPECT_FALSE(timeline()->row(1).animates);
    EXPECT_EQ(timeline()->barRect(1).width(), 400);
    EXPECT_TRUE(timeline()->handleRect(1).isNull());
    // Grabs the bar just inside its right edge, where an animated bar would be stretched. Here the
    // whole bar moves instead: 40 / 400 gives a delay of 0.10 and the width stays 400.
    drag(timeline(), QPointF(timeline()->barRect(1).right() - 2, timeline()->barRect(1).center().y()), 40);
    EXPECT_EQ(timeline()->barRect(1).width(), 400);
    EXPECT_EQ(param(change, "delay"), "0.10");
    EXPECT_EQ(param(change, "duration"), "<none>");

    // A target that is not in the theme gets the plain bar.
    command("move", "nobody");
    // The same "move" command animated with text1 as its target, so the command's key alone does
    // not decide this; the target has to be found too.
    EXPECT_FALSE(timeline()->row(2).animates);
}

TEST_F(ActionEditorFixture, TheCheckBoxOfABarSwitchesItsCommand)
{
    TYCommand *cm = command("move", "text1");
    // The box's rectangle is asked for again before each click, so the test holds no position of
    // its own. Both clicks change the command itself, not just the drawing.
    mouse::click(timeline(), timeline()->checkRect(0).center().toPoint());
    EXPECT_FALSE(cm->enabled);
    mouse::click(timeline(), timeline()->checkRect(0).center().toPoint());
    EXPECT_TRUE(cm->enabled);
}

TEST_F(ActionEditorFixture, RowTextsNameCommandAndTarget)
{
    // The targets "sender" and "globel" are shown by a label instead of their stored name, and a
    // script row names its function without brackets.
    const struct
    {
        const char *key;
        const char *target;
        const char *text;
    } cases[] = {
        {"script", "markClicked", "Execute script function:script"},
        {"move", "sender", "move [Current Component]"},
        {"GoPage", "globel", "GoPage [Globel]"},
        {"changeProperty", "text1", "changeProperty [text1.color = 255,0,0,255]"},
        {"rotation", "image1", "rotation [image1]"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        TYCommand *cm = command(c.key, c.target);
        if (QString::fromLatin1(c.key) == QLatin1String("changeProperty")) {
            // These values go straight into the command's map, which does not tell the panel.
            // UpdateCmd has to run afterwards to build the row's text again.
            cm->params.insert(QStringLiteral("property"), QStringLiteral("color"));
            cm->params.insert(QStringLiteral("value"), QStringLiteral("255,0,0,255"));
            panel->UpdateCmd(cm);
        }
        // Rows pile up as the loop runs, so the row is looked up by its command rather than by the
        // loop's index.
        const int row = timeline()->rowOf(cm);
        EXPECT_EQ(timeline()->row(row).text, QString::fromLatin1(c.text));
    }
    // A renewed script row joins with ": ".
    TYCommand *script = command("script", "markClicked");
    // Nothing in the command has changed here; the call alone replaces the text the row got when
    // it was added.
    panel->UpdateCmd(script);
    EXPECT_EQ(timeline()->row(timeline()->rowOf(script)).text, "Execute script function: script");
}

TEST_F(ActionEditorFixture, ActionsGetUniqueNamesAndRenamesFollowEveryReference)
{
    for (int i = 0; i < 3; ++i) {
        // Adding an action also opens the target picker for it, so each round closes the picker
        // before the next action is added.
        panel->imgAddActionClick();
        EXPECT_NE(panel->targetPicker(), nullptr);
        closePicker();
    }
    EXPECT_EQ(panel->ActionNames(), QStringList({"ready", "action1", "action2", "action3"}));

    // Row 2 is "action2". The name asked for is taken by row 1, so a number is appended to it:
    // "action1" becomes "action11". The list and the theme's own action must agree on the result.
    panel->lboxAction()->setCurrentRow(2);
    env.chooser.queue(QStringLiteral("action1"));
    panel->miRenameAcClick();
    EXPECT_EQ(panel->ActionNames().at(2), "action11");
    EXPECT_EQ(loader()->actions().at(2)->name, "action11");

    // The events, menu items and the theme's load events follow a renamed
    // action, whatever the case they name it in.
    auto *yo = vt::scene::GetYControlBase(object("image1"));
    ASSERT_NE(yo, nullptr);
    // One reference differs from the action's name only in case and the other names a different
    // action. The first must be rewritten and the second left alone, both in the control and in
    // the theme.
    yo->SetOnClick(QStringLiteral("READY"));
    yo->SetOnMouseEnter(QStringLiteral("other"));
    loader()->FOnLoad = QStringLiteral("ready");
    loader()->FOnBeforeLoad = QStringLiteral("other");
    panel->lboxAction()->setCurrentRow(0);
    env.chooser.queue(QStringLiteral("go"));
    panel->miRenameAcClick();
    EXPECT_EQ(loader()->actions().at(0)->name, "go");
    EXPECT_EQ(yo->GetOnClick(), "go");
    EXPECT_EQ(yo->GetOnMouseEnter(), "other");
    EXPECT_EQ(loader()->FOnLoad, "go");
    EXPECT_EQ(loader()->FOnBeforeLoad, "other");

    // Cancelled or unchanged: nothing happens.
    env.chooser.queue(QString());
    panel->miRenameAcClick();
    EXPECT_EQ(loader()->actions().at(0)->name, "go");
}

TEST_F(ActionEditorFixture, UniqueNamesCountOnAndGiveUp)
{
    // Names are compared without regard to case: "Action2" blocks "action2", so numbering from
    // "action" arrives at "action3", and "x" blocks "X".
    const QStringList taken = {"action1", "Action2", "image1OnClick", "x"};
    const struct
    {
        const char *name;
        // When set, a number is always appended, so even the free name "fresh" becomes "fresh1".
        // Otherwise a number is added only if the plain name is taken.
        bool numbered;
        const char *result;
    } cases[] = {
        {"action", true, "action3"},        {"image1OnClick", false, "image1OnClick1"},
        {"fresh", false, "fresh"},          {"fresh", true, "fresh1"},
        {"X", false, "X1"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(UniqueName(taken, QString::fromLatin1(c.name), 1, c.numbered), QString::fromLatin1(c.result)) << c.name;
    QStringList all;
    for (int i = 0; i <= 1002; ++i)
        all << QStringLiteral("n%1").arg(i);
    // With n0 to n1002 all taken, the search stops at 1002 and returns that name although it is in
    // the list. The result is thus unique only while the search finds a gap.
    EXPECT_EQ(UniqueName(all, QStringLiteral("n"), 1, true), "n1002");
}

TEST_F(ActionEditorFixture, DeletingAnActionAsksAndLetsGoOfEverythingFirst)
{
    panel->CreateAction(QStringLiteral("second"), true);
    TYCommand *cm = command("move", "text1", "second");
    // The property panel has to show this command now, or the later check that it lets go of it
    // would prove nothing.
    ASSERT_EQ(props()->Shown().cmd(), cm);
    QListWidgetItem *item = panel->lboxAction()->currentItem();

    // No: the action stays and its box is checked again.
    env.asker.setAnswer(AskRequest::No);
    // Clearing the box is the request to delete, and the question is answered before this call
    // returns. Checking the box again after a No must not ask a second time, hence exactly one
    // request.
    item->setCheckState(Qt::Unchecked);
    ASSERT_EQ(env.asker.requests().size(), 1);
    EXPECT_EQ(env.asker.requests().front().text, "Delete action \"second\"?");
    EXPECT_EQ(item->checkState(), Qt::Checked);
    EXPECT_EQ(loader()->actions().size(), 2u);

    // Yes: the action goes, the one before is selected, the panel no
    // longer shows its command (the sanitizers see any use of it).
    env.asker.setAnswer(AskRequest::Yes);
    // The item's row goes with its action, so the item is not used after this line.
    item->setCheckState(Qt::Unchecked);
    EXPECT_EQ(loader()->actions().size(), 1u);
    EXPECT_EQ(panel->ActionNames(), QStringList({"ready"}));
    EXPECT_EQ(panel->SelectedAction(), loader()->actions().front().get());
    EXPECT_EQ(props()->Shown().cmd(), nullptr);
    EXPECT_EQ(timeline()->count(), 2); // the commands of "ready"
    // Lets waiting events run and then forces a paint, so that a pointer to the deleted command
    // left in either path would be followed here.
    vt_test::pump(30);
    timeline()->repaint();
}

TEST_F(ActionEditorFixture, CommandsAreDeletedAndMovedInTheirAction)
{
    TYCommand *a = command("move", "text1");
    TYCommand *b = command("rotation", "text1");
    TYCommand *c = command("scale", "text1");
    // Fetched while the first command still exists, because that command is deleted further down.
    // The action itself outlives all its commands.
    vt::scene::TYAction *ac = a->parent;
    auto order = [&] {
        QList<TYCommand *> out;
        for (const auto &x : ac->commands)
            out << x.get();
        return out;
    };
    timeline()->setCurrentRow(0);
    panel->miMovePrevClick(); // the first stays first
    EXPECT_EQ(order(), QList<TYCommand *>({a, b, c}));
    panel->miMoveNextClick();
    EXPECT_EQ(order(), QList<TYCommand *>({b, a, c}));
    // The selection travels with the moved command, so repeated clicks keep moving the same one.
    EXPECT_EQ(timeline()->row(1).cm, a);
    EXPECT_EQ(timeline()->currentRow(), 1);
    timeline()->setCurrentRow(2);
    panel->miMoveNextClick(); // the last stays last
    EXPECT_EQ(order(), QList<TYCommand *>({b, a, c}));

    timeline()->setCurrentRow(1);
    // Deletes the first command added, which now stands in the middle. The row number stays 1 and
    // so points at the command that followed.
    panel->sbtDelCmdClick();
    EXPECT_EQ(order(), QList<TYCommand *>({b, c}));
    EXPECT_EQ(timeline()->currentRow(), 1); // the following row
    panel->sbtDelCmdClick();
    EXPECT_EQ(timeline()->currentRow(), 0); // the preceding row
    panel->sbtDelCmdClick();
    EXPECT_TRUE(ac->commands.empty());
    EXPECT_EQ(timeline()->count(), 0);
    EXPECT_EQ(timeline()->currentRow(), -1);
    EXPECT_FALSE(panel->sbtDelCmd()->isEnabled());
    // A direct call gets past the disabled button, so the handler has to cope with having no
    // current row itself.
    panel->sbtDelCmdClick(); // nothing current: nothing happens
}

TEST_F(ActionEditorFixture, AddCommandWithoutActionsAddsAnAction)
{
    // Empty the theme's list first.
    env.asker.setAnswer(AskRequest::Yes);
    panel->lboxAction()->setCurrentRow(0);
    panel->lboxActionChangeCheck();
    ASSERT_EQ(panel->lboxAction()->count(), 0);
    // With no action to receive a command, the click first creates one, named by the same
    // numbering as the add button, and then opens the picker for it.
    panel->sbtAddCmdClick();
    EXPECT_EQ(panel->ActionNames(), QStringList({"action1"}));
    ASSERT_NE(panel->targetPicker(), nullptr);
    EXPECT_EQ(panel->targetPicker()->action(), panel->SelectedAction());
}

TEST_F(ActionEditorFixture, AWheelNotchScrollsTheRowsByFivePixels)
{
    // Enough rows to make the content taller than the view; without a range to scroll in, the bar
    // could not hold the values set and expected below.
    for (int i = 0; i < 20; ++i)
        command("move", "text1");
    ASSERT_GT(panel->scbarRight()->maximum(), 10);
    panel->scbarRight()->setValue(20);
    // An angle of 120 is one notch of an ordinary wheel, and a negative one scrolls down.
    // sendEvent delivers it at once, so the position can be checked without running the event
    // loop.
    QWheelEvent down(QPointF(50, 50), timeline()->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120),
                     Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(timeline(), &down);
    EXPECT_EQ(panel->scbarRight()->value(), 25);
    EXPECT_EQ(timeline()->scrollY(), 25);
    QWheelEvent up(QPointF(50, 50), timeline()->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, 120),
                   Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(timeline(), &up);
    EXPECT_EQ(panel->scbarRight()->value(), 20);
}

TEST(ActionModel, FunctionNamesAreLuaIdentifiers)
{
    // Each character that an identifier cannot hold becomes one underscore. A leading digit gets
    // an underscore in front, a reserved word such as "end" gets one behind, and an empty name
    // becomes a single underscore.
    const struct
    {
        const char *in;
        const char *out;
    } cases[] = {
        {"image1OnClick", "image1OnClick"}, {"Clock 1Action1", "Clock_1Action1"},
        {"1stOnClick", "_1stOnClick"},      {"a.b-c", "a_b_c"},
        {"end", "end_"},                    {"", "_"},
        {"时钟OnClick", "__OnClick"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LuaIdentifier(QString::fromUtf8(c.in)), QString::fromLatin1(c.out)) << c.in;
}
