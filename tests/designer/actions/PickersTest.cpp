// The event rows and both pickers: what they list and what their choices
// add to the theme's actions.
#include "ActionTestFixture.h"

#include "designer/actions/EventFrames.h"
#include "designer/pickers/PickerItems.h"
#include "designer/script/ScriptEditor.h"
#include "platform/ui/PropertyResolver.h"
#include "scene/YControlBase.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QTreeWidgetItemIterator>

using namespace designer::actions;
using vt::scene::TYAction;

namespace {

// Flattens an action to "cmd>target" strings in the order its commands are stored, so a whole
// action can be compared with one QStringList: a move on text1 becomes "move>text1". A null action
// gives an empty list, which then shows as a mismatch. Callers that take last() need an action
// with at least one command.
QStringList commandsOf(const TYAction *ac)
{
    QStringList out;
    if (ac)
        for (const auto &c : ac->commands)
            out << c->cmd + QLatin1Char('>') + c->target;
    return out;
}

// Matches the row's tag and not its visible text, because the two can differ: the row "Add new
// function" carries the tag "image1Action1". The first match wins, and null means that no row has
// the tag.
QListWidgetItem *itemByTag(QListWidget *list, const QString &tag)
{
    for (int i = 0; i < list->count(); ++i)
        if (TagText(list->item(i)) == tag)
            return list->item(i);
    return nullptr;
}

// Gives the captions of the top level alone, in the tree's order, so a comparison checks which
// branches exist and how they are ordered but nothing about their children.
QStringList topTexts(QTreeWidget *tree)
{
    QStringList out;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        out << tree->topLevelItem(i)->text(0);
    return out;
}

} // namespace

// The same frame is used for two selections: first image1, whose rows must match its Events() one
// by one and in order, then the theme's node, where the two load events take their place.
TEST_F(ActionEditorFixture, TheEventsFrameShowsTheObjectsEventsAndTheThemesLoadEvents)
{
    select("image1");
    auto *events = qobject_cast<TFmEvents *>(props()->Frame("TFmEvents"));
    ASSERT_NE(events, nullptr);
    const auto rows = events->VisibleRows();
    const QStringList names = vt::scene::GetYObjectBase(object("image1"))->Events();
    // A lower bound first: without it two empty lists would count as equal below.
    ASSERT_GE(names.size(), 9);
    // Must stop the test on a mismatch, since the loop below uses the row number as an index into
    // names.
    ASSERT_EQ(rows.size(), size_t(names.size()));
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i]->EventName(), names.at(int(i)));
    EXPECT_EQ(rows.front()->EventName(), "onClick");

    // Choosing an action writes the event.
    rows.front()->cedt()->setCurrentText("ready");
    EXPECT_EQ(vt::scene::GetYControlBase(object("image1"))->GetOnClick(), "ready");

    // The rows taken above belong to image1, so VisibleRows() has to be asked again after the
    // selection changes.
    form->tvObj()->setCurrentItem(form->themeNode());
    const auto themeRows = events->VisibleRows();
    ASSERT_EQ(themeRows.size(), 2u);
    EXPECT_EQ(themeRows[0]->EventName(), "OnLoad");
    EXPECT_EQ(themeRows[1]->EventName(), "OnBeforeLoad");
    // A marker in the other load event: if the second row wrote to the wrong field, "keep" would
    // be overwritten and the last check would fail.
    loader()->FOnLoad = "keep";
    themeRows[1]->cedt()->setCurrentText("ready");
    EXPECT_EQ(loader()->FOnBeforeLoad, "ready");
    EXPECT_EQ(loader()->FOnLoad, "keep");
}

// Three presses of the go button, each building on what the one before left: the event empty and
// no action yet, the event empty but its action present, and the event naming another action.
TEST_F(ActionEditorFixture, GoOnAnEmptyEventMakesOrFindsTheObjectsAction)
{
    select("image1");
    auto *events = qobject_cast<TFmEvents *>(props()->Frame("TFmEvents"));
    TFmAEvent *onClick = events->VisibleRows().front();
    auto *yo = vt::scene::GetYControlBase(object("image1"));

    // The new action's name is the object's name plus the event's with a capital: image1 and
    // onClick give image1OnClick. Making it also binds the event and opens the target picker on
    // it.
    onClick->sbtgoClick();
    EXPECT_EQ(panel->SelectedAction()->name, "image1OnClick");
    EXPECT_EQ(yo->GetOnClick(), "image1OnClick");
    ASSERT_NE(panel->targetPicker(), nullptr);
    EXPECT_EQ(panel->targetPicker()->action(), panel->SelectedAction());
    // Closed here because the next part ends by checking that no picker is open.
    closePicker();

    // The action exists already: it is selected and the empty event bound
    // to it, no second one is made.
    yo->SetOnClick(QString());
    // The event was cleared on the object itself, not through its row. Leaving image1 and coming
    // back makes the frame read it again, which the check for an empty box confirms.
    select("text1");
    select("image1");
    onClick = events->VisibleRows().front();
    ASSERT_TRUE(onClick->cedt()->currentText().isEmpty());
    panel->lboxAction()->setCurrentRow(0);
    onClick->sbtgoClick();
    EXPECT_EQ(panel->SelectedAction()->name, "image1OnClick");
    EXPECT_EQ(yo->GetOnClick(), "image1OnClick");
    // Counts exact names, so it finds a second action of the same name; one made under a changed
    // name would already show in the event's value checked above.
    EXPECT_EQ(panel->ActionNames().count("image1OnClick"), 1);
    // Only a newly made action opened the picker; finding an existing one just selects it.
    EXPECT_EQ(panel->targetPicker(), nullptr);

    // An event naming an existing action goes there.
    onClick->cedt()->setCurrentText("ready");
    onClick->sbtgoClick();
    EXPECT_EQ(panel->SelectedAction()->name, "ready");
}

// Follows the target picker from its tree to its command list: the current node decides which
// commands are listed, and choosing one appends it to the selected action with that node as the
// target.
TEST_F(ActionEditorFixture, TheTargetPickerListsEveryTarget)
{
    select("image1");
    panel->SelectAction("ready");
    panel->sbtAddCmdClick();
    TFrmSelectTarget *picker = panel->targetPicker();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(topTexts(picker->tvTarget()),
              QStringList({"Current Component (image1)", "Controls", "Data Sources", "Others"}));
    EXPECT_EQ(picker->tvTarget()->currentItem()->text(0), "Current Component (image1)");
    EXPECT_TRUE(itemByTag(picker->lboxCmd(), "move"));
    EXPECT_TRUE(itemByTag(picker->lboxCmd(), "changeProperty"));
    // Index 1 holds only while a current component fills branch 0. Without one "Controls" moves to
    // the front, as the end of this test shows.
    QTreeWidgetItem *controls = picker->tvTarget()->topLevelItem(1);
    QStringList names;
    for (int i = 0; i < controls->childCount(); ++i)
        names << controls->child(i)->text(0);
    // The order is part of the check: the names are listed ascending, with 时钟 after the Latin
    // ones.
    EXPECT_EQ(names, QStringList({"deep", "image1", "stage", "text1", "时钟"}));
    QTreeWidgetItem *others = picker->tvTarget()->topLevelItem(3);
    ASSERT_EQ(others->childCount(), 2);
    // Captions are compared letter for letter, so this has to match the picker's own spelling, as
    // does the key "globel" used for nodeOf below.
    EXPECT_EQ(others->child(0)->text(0), "Globel Command");
    EXPECT_EQ(others->child(1)->text(0), "Script function");

    // A data source lists its own commands; the theme its own.
    picker->tvTarget()->setCurrentItem(picker->nodeOf("clock1"));
    EXPECT_GT(picker->lboxCmd()->count(), 0);
    picker->tvTarget()->setCurrentItem(picker->nodeOf("globel"));
    EXPECT_TRUE(itemByTag(picker->lboxCmd(), "GoPage"));

    // A command chosen for a control goes into the action.
    picker->tvTarget()->setCurrentItem(picker->nodeOf("text1"));
    picker->lboxcmdItemClick(itemByTag(picker->lboxCmd(), "rotation"));
    TYAction *ready = panel->GetActionByName("ready");
    EXPECT_EQ(commandsOf(ready).last(), "rotation>text1");
    // Compared by address: the property panel must show the very command just appended, which the
    // action holds through a smart pointer, and not a copy of it.
    EXPECT_EQ(props()->Shown().cmd(), ready->commands.back().get());
    // It frees itself (the deletion waits for this turn of the loop).
    EXPECT_FALSE(picker->isVisible());
    // With a null receiver this delivers the waiting deletions of all objects at once. Until then
    // the picker is only hidden.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(panel->targetPicker(), nullptr);

    // Without a current object the first control is chosen.
    selectNothing();
    panel->sbtAddCmdClick();
    picker = panel->targetPicker();
    EXPECT_EQ(topTexts(picker->tvTarget()).front(), "Controls");
    EXPECT_EQ(picker->tvTarget()->currentItem()->text(0), "deep");
    closePicker();
}

// Takes both ways through the script branch: the first row writes a new function into the script
// and adds a command that calls it, while a row of an existing function adds only the command.
TEST_F(ActionEditorFixture, TheScriptBranchAddsAFunctionAndItsCommand)
{
    select("image1");
    panel->CreateAction("action1", true);
    panel->sbtAddCmdClick();
    TFrmSelectTarget *picker = panel->targetPicker();
    picker->tvTarget()->setCurrentItem(picker->nodeOf("script"));
    // Rows 0 and 1 are read next, so fewer than two must end the test here.
    ASSERT_GE(picker->lboxCmd()->count(), 2);
    EXPECT_EQ(picker->lboxCmd()->item(0)->text(), "Add new function");
    // The caption is fixed, while the tag holds the name the function will get: image1 and action1
    // joined with a capital give image1Action1.
    EXPECT_EQ(TagText(picker->lboxCmd()->item(0)), "image1Action1");
    EXPECT_EQ(picker->lboxCmd()->item(1)->text(), "markClicked");

    picker->lboxcmdItemClick(picker->lboxCmd()->item(0));
    TYAction *ac = panel->GetActionByName("action1");
    EXPECT_EQ(commandsOf(ac), QStringList({"script>image1Action1"}));
    // The function goes to the end of the script with CRLF line ends and a body line of two
    // spaces. endsWith leaves the script before it out of the comparison.
    EXPECT_TRUE(form->se()->text().endsWith("\r\nfunction image1Action1(sender)\r\n  \r\nend"));
    EXPECT_EQ(form->tcCenter()->currentWidget(), form->tabScript());

    // An existing function is only chosen.
    const QString script = form->se()->text();
    panel->sbtAddCmdClick();
    picker = panel->targetPicker();
    picker->tvTarget()->setCurrentItem(picker->nodeOf("script"));
    picker->lboxcmdItemClick(itemByTag(picker->lboxCmd(), "markClicked"));
    EXPECT_EQ(commandsOf(ac).last(), "script>markClicked");
    // Compared with the text kept before the choice, so any edit of the script would show.
    EXPECT_EQ(form->se()->text(), script);
}

// One picker serves all four rounds: Init sets the object whose event triggers and the target's
// commands, then a row in each list and btOKClick bind the event and append the command.
TEST_F(ActionEditorFixture, TheTriggerPickerBindsTheEventToAnActionAndAddsTheCommand)
{
    auto *image1 = vt::scene::GetYControlBase(object("image1"));
    auto *text1 = vt::scene::GetYObjectBase(object("text1"));
    TFrmSelectTriggerCmd *picker = TriggerPicker(true);
    picker->Init(image1, text1->GetCMDIntf());
    EXPECT_EQ(picker->lbTrigger()->text(), "Trigger conditions of \"image1\":");
    EXPECT_EQ(picker->lbCmd()->text(), "Command of target \"text1\":");
    ASSERT_EQ(picker->lboxTrigger()->count(), image1->Events().size());
    // onClick is chosen from the start, so the first rounds need to set the command only.
    EXPECT_EQ(TagText(picker->lboxTrigger()->currentItem()), "onClick");
    picker->lboxCmd()->setCurrentItem(itemByTag(picker->lboxCmd(), "move"));
    picker->btOKClick();
    EXPECT_EQ(image1->GetOnClick(), "image1OnClick");
    EXPECT_EQ(commandsOf(panel->GetActionByName("image1OnClick")), QStringList({"move>text1"}));

    // Again: the same action gets the second command.
    picker->Init(image1, text1->GetCMDIntf());
    picker->lboxCmd()->setCurrentItem(itemByTag(picker->lboxCmd(), "rotation"));
    picker->btOKClick();
    // The event already names an action, so the second command is appended after the first and
    // nothing is replaced.
    EXPECT_EQ(commandsOf(panel->GetActionByName("image1OnClick")), QStringList({"move>text1", "rotation>text1"}));

    // A taken name for another object's event gets a number.
    auto *clock = vt::scene::GetYControlBase(object("时钟"));
    // An action of the composed name exists, but the clock's event does not name it. The picker
    // must not take it over and makes 时钟OnClick1, whereas the go button of an event row binds the
    // existing one.
    panel->CreateAction("时钟OnClick", false);
    picker->Init(clock, text1->GetCMDIntf());
    picker->lboxCmd()->setCurrentItem(itemByTag(picker->lboxCmd(), "move"));
    picker->btOKClick();
    EXPECT_EQ(clock->GetOnClick(), "时钟OnClick1");

    // An event naming an action that is gone gets it back, with the command.
    image1->SetOnDblClick("vanished");
    picker->Init(image1, text1->GetCMDIntf());
    // Row 1 is checked by its tag right after, so a changed order of events fails there and does
    // not bind some other event.
    picker->lboxTrigger()->setCurrentRow(1);
    ASSERT_EQ(TagText(picker->lboxTrigger()->currentItem()), "onDblClick");
    picker->lboxCmd()->setCurrentItem(itemByTag(picker->lboxCmd(), "scale"));
    picker->btOKClick();
    EXPECT_EQ(image1->GetOnDblClick(), "vanished");
    // The action is made again under the name the event holds, and no image1OnDblClick is
    // composed, so the event keeps its value.
    EXPECT_EQ(commandsOf(panel->GetActionByName("vanished")), QStringList({"scale>text1"}));
    EXPECT_FALSE(picker->isVisible());
}

namespace {

// What a person does to choose a command: a press and a release on its
// item, or the arrow keys and Return. The picker's panel moves the window
// on a press; a press on its lists must stay a choice.
void clickItem(QListWidget *list, QListWidgetItem *item)
{
    // A fatal check leaves only this helper, not the test that called it; the caller's own count
    // of commands has to notice that nothing was chosen.
    ASSERT_NE(item, nullptr);
    // The item's rectangle is in viewport coordinates, so the row has to be scrolled into view
    // before its centre is a point that can be clicked.
    list->scrollToItem(item);
    const QPoint at = list->visualItemRect(item).center();
    const QPoint global = list->viewport()->mapToGlobal(at);
    QMouseEvent down(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list->viewport(), &down);
    // The last button argument is the state after the event, so the release names the left button
    // but has none held.
    QMouseEvent up(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list->viewport(), &up);
}

// Return acts on the current item, so that is set first. The key is sent straight to the list,
// which makes the result independent of where the keyboard focus is.
void pressReturn(QListWidget *list, QListWidgetItem *item)
{
    ASSERT_NE(item, nullptr);
    list->setCurrentItem(item);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(list, &key);
}

} // namespace

// Chooses "rotation" for text1 four times, by click and by Return in each picker. The actions keep
// growing from case to case, so the expected counts depend on the order of the cases.
TEST_F(ActionEditorFixture, BothPickersTakeAClickAndTheKeyboardOnTheirCommands)
{
    struct Case
    {
        const char *what;
        bool trigger; // the drag line's picker, else the target picker
        bool keyboard;
    };
    auto *image1 = vt::scene::GetYControlBase(object("image1"));
    auto *text1 = vt::scene::GetYObjectBase(object("text1"));
    // Counts the commands added through the trigger picker. Its action does not exist at first, so
    // its size must be 1 after the first such case and 2 after the second.
    int added = 0;
    for (const Case &c : {Case{"target picker, click", false, false}, Case{"target picker, Return", false, true},
                          Case{"trigger picker, click", true, false}, Case{"trigger picker, Return", true, true}}) {
        SCOPED_TRACE(c.what);
        QListWidget *list = nullptr;
        TYAction *into = nullptr;
        if (c.trigger) {
            TFrmSelectTriggerCmd *picker = TriggerPicker(true);
            picker->Init(image1, text1->GetCMDIntf());
            picker->show();
            list = picker->lboxCmd();
            into = nullptr; // image1's OnClick action, made by the choice
        } else {
            select("image1");
            panel->SelectAction("ready");
            panel->sbtAddCmdClick();
            TFrmSelectTarget *picker = panel->targetPicker();
            ASSERT_NE(picker, nullptr);
            picker->tvTarget()->setCurrentItem(picker->nodeOf("text1"));
            list = picker->lboxCmd();
            into = panel->GetActionByName("ready");
        }
        const int before = into ? int(into->commands.size()) : 0;
        if (c.keyboard)
            pressReturn(list, itemByTag(list, "rotation"));
        else
            clickItem(list, itemByTag(list, "rotation"));
        // In the trigger cases the choice itself makes the action, so it can be looked up only
        // now.
        if (!into)
            into = panel->GetActionByName("image1OnClick");
        ASSERT_NE(into, nullptr) << "nothing was added";
        // The count is exact, so a choice that added its command twice would fail too. The
        // increment sits in the trigger branch and leaves the target picker's cases alone.
        ASSERT_EQ(int(into->commands.size()), c.trigger ? ++added : before + 1);
        EXPECT_EQ(commandsOf(into).last(), "rotation>text1");
        // Run in each round, so the picker of this case is gone before the next one opens its own.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(panel->targetPicker(), nullptr);
    }
}
