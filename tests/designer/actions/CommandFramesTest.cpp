// The command frames: each control change stores its parameter or, at the
// default, removes it; showing a command fills the controls; the common
// frame's target, delay and auto save; the script frame's go button.
#include "ActionTestFixture.h"

#include "designer/actions/CmdFrames.h"
#include "designer/frames/FrameWidgets.h"
#include "designer/script/ScriptEditor.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

using namespace designer::actions;
using vt::scene::TYCommand;

namespace {

QString param(const TYCommand *cm, const QString &key)
{
    return cm->params.contains(key) ? cm->params.value(key) : QStringLiteral("<none>");
}

// Sets a control as a user would: a list by position, a number box by
// value, a switch by check, a text box by text.
void set(QWidget *w, const QVariant &v)
{
    // For a list with fixed entries the value is an index, so 11 picks the twelfth entry and -1
    // clears the selection; an editable list takes the value as text, as with "Opacity" for
    // cedtName. A widget that matches none of the casts is left unchanged without a failure here,
    // so a new kind of control needs its own branch.
    if (auto *c = qobject_cast<QComboBox *>(w)) {
        if (c->isEditable())
            c->setCurrentText(v.toString());
        else
            c->setCurrentIndex(v.toInt());
    } else if (auto *s = qobject_cast<QDoubleSpinBox *>(w)) {
        s->setValue(v.toDouble());
    } else if (auto *b = qobject_cast<QCheckBox *>(w)) {
        b->setChecked(v.toBool());
    } else if (auto *e = qobject_cast<QLineEdit *>(w)) {
        // setText emits textChanged but not textEdited, so a frame that listened only for
        // textEdited would not notice this change.
        e->setText(v.toString());
    } else if (auto *t = qobject_cast<vt::frames::TFloatTrack *>(w)) {
        t->setValue(v.toDouble());
    }
}

} // namespace

TEST_F(ActionEditorFixture, EachControlStoresItsParameterOrRemovesTheDefault)
{
    // Stored texts need not equal what the control holds. The interpolation list runs one ahead of
    // its parameter: index 0 stores "-1", index 11 stores "10", and index 1, the default, stores
    // nothing. A delay is written with two decimals ("1.50"), while a duration keeps its short
    // form ("0.35", "2").
    const struct
    {
        const char *key;   // the command
        const char *frame; // its frame
        const char *control;
        // How this is read depends on the control: an index for a fixed list, a number for a spin
        // box, a bool for a check box and a text for an edit or an editable list.
        QVariant value;
        const char *param;
        const char *stored; // "<none>": removed
    } cases[] = {
        {"move", "TFmCmdMove", "combInter", 1, "interpolation", "<none>"},      // Linear
        {"move", "TFmCmdMove", "combInter", 0, "interpolation", "-1"},          // No Animation
        {"move", "TFmCmdMove", "combInter", 11, "interpolation", "10"},         // Bounce
        {"move", "TFmCmdMove", "combAniPos", 0, "animationType", "0"},
        {"move", "TFmCmdMove", "combAniPos", 1, "animationType", "<none>"},
        {"move", "TFmCmdMove", "spbDur", 0.35, "duration", "0.35"},
        {"move", "TFmCmdMove", "spbDur", 2, "duration", "2"},
        {"move", "TFmCmdMove", "spbDur", 0.3, "duration", "<none>"},
        {"move", "TFmCmdMove", "swLoop", true, "loop", "true"},
        {"move", "TFmCmdMove", "swLoop", false, "loop", "<none>"},
        {"move", "TFmCmdMove", "swWait", true, "wait", "true"},
        {"move", "TFmCmdMove", "swAutoReverse", true, "autoReverse", "true"},
        {"move", "TFmCmdMove", "swHideOnFinish", true, "hideOnFinish", "true"},
        {"move", "TFmCmdMove", "swInverse", true, "inverse", "true"},
        {"move", "TFmCmdMove", "combMode", 0, "mode", "move"},
        {"move", "TFmCmdMove", "combMode", 1, "mode", "<none>"},
        {"move", "TFmCmdMove", "combMode", 4, "mode", "up1body"},
        {"move", "TFmCmdMove", "spbX", 12, "x", "12"},
        {"move", "TFmCmdMove", "spbY", -3, "y", "-3"},
        {"move", "TFmCmdMove", "spbY", 0, "y", "<none>"},
        {"rotation", "TFmCmdRotation", "spbX", 0, "angle", "0"},
        {"rotation", "TFmCmdRotation", "spbX", 45, "angle", "<none>"},
        {"rotation", "TFmCmdRotation", "swAddup", false, "addUp", "false"},
        {"rotation", "TFmCmdRotation", "swAddup", true, "addUp", "<none>"},
        {"scale", "TFmCmdScale", "spbX", 0, "size", "0"},
        {"scale", "TFmCmdScale", "spbX", 100, "size", "<none>"},
        {"scale", "TFmCmdScale", "combDirection", 4, "direction", "4"},
        {"resize", "TFmCmdResize", "combMode", 0, "mode", "resize"},
        {"resize", "TFmCmdResize", "combMode", 1, "mode", "<none>"},
        {"resize", "TFmCmdResize", "spbX", 30, "w", "30"},
        {"resize", "TFmCmdResize", "spbY", 40, "h", "40"},
        {"movez", "TFmCmdMoveZ", "spbz", -50, "z_axis", "-50"},
        {"movez", "TFmCmdMoveZ", "spbz", 0, "z_axis", "<none>"},
        {"flip3d", "TFmCmdFlip3D", "combDirection", 1, "direction", "1"},
        {"flip3d", "TFmCmdFlip3D", "spbx", 90, "angle", "90"},
        {"changeVisible", "TFmCmdChangeVisible", "combMode", 1, "mode", "hide"},
        {"changeVisible", "TFmCmdChangeVisible", "combMode", 2, "mode", "<none>"},
        {"changeVisible", "TFmCmdChangeVisible", "lboxTE", 15, "transitionEffect", "Swirl"},
        {"changeVisible", "TFmCmdChangeVisible", "lboxTE", 0, "transitionEffect", "<none>"},
        {"changeVisible", "TFmCmdChangeVisible", "lboxTE", -1, "transitionEffect", "<none>"},
        {"changeProperty", "TFmChangeProperty", "cedtName", "Opacity", "property", "Opacity"},
        {"changeProperty", "TFmChangeProperty", "edtv", "0.5", "value", "0.5"},
        {"changeProperty", "TFmChangeProperty", "edtv", "", "value", "<none>"},
        {"move", "TFmCmd", "spbDelay", 1.5, "delay", "1.50"},
        {"move", "TFmCmd", "spbDelay", 0, "delay", "<none>"},
        {"move", "TFmCmd", "swAutoSaveState", true, "autoSave", "true"},
        // The theme's own commands: the page counts from 1 in the frame, from
        // 0 in the command.
        {"GoPage", "TFmCmdGoPage", "spbPage", 2, "pageIndex", "1"},
        {"GoPage", "TFmCmdGoPage", "spbPage", 1, "pageIndex", "<none>"},
        {"GoPage", "TFmCmdGoPage", "swAnimate", false, "animate", "false"},
        {"changeTheme", "TFmCmdChangeTheme", "edtTheme", "Autumn", "themeName", "Autumn"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.frame) + "." + c.control + " = " + c.value.toString().toStdString());
        // The rows share one form and one action, "act", which the first row creates and later
        // rows find again. Each row adds its own command to it, so a parameter stored by an
        // earlier row can't satisfy a later expectation.
        TYCommand *cm = command(c.key, "text1");
        // Adding the command must already have put it in the property panel. Were another command
        // still shown, the control change below would be stored there and the check on cm would
        // mean nothing.
        ASSERT_EQ(props()->Shown().cmd(), cm);
        auto *frame = qobject_cast<TFmCmdBase *>(props()->Frame(QString::fromLatin1(c.frame)));
        ASSERT_NE(frame, nullptr);
        // Getting a frame by name doesn't prove it is in use: the frame of a command shown earlier
        // can still be fetched, so its visibility is checked separately.
        ASSERT_TRUE(frame->IsEpVisible);
        QWidget *control = frame->Control(QString::fromLatin1(c.control));
        ASSERT_NE(control, nullptr);
        // From a value that differs, so the change is a change.
        if (auto *box = qobject_cast<QComboBox *>(control); box && !box->isEditable())
            box->setCurrentIndex(c.value.toInt() == 3 ? 2 : 3);
        set(control, c.value);
        EXPECT_EQ(param(cm, QString::fromLatin1(c.param)), QString::fromLatin1(c.stored));
    }
}

// Frames are filled in two ways here: by adding a command, which shows it with its defaults, and
// by changing its params directly and then calling InitAllFM to show it again.
TEST_F(ActionEditorFixture, ShowingACommandFillsItsFrame)
{
    TYCommand *rotation = command("rotation", "text1");
    auto *rf = qobject_cast<TFmCmdBase *>(props()->Frame("TFmCmdRotation"));
    ASSERT_NE(rf, nullptr);
    // Nothing has set an angle yet, so 45 is the default the frame puts in for a missing key. It
    // has to be the same 45 that removes "angle" in the table above, or showing and storing would
    // disagree.
    EXPECT_EQ(rf->Control("spbX")->property("value").toDouble(), 45);
    EXPECT_EQ(rf->Builder().Track("spbX")->value(), 45);
    EXPECT_TRUE(rf->Control("swAddup")->property("checked").toBool());
    // The spin box and the track bar follow each other.
    rf->Builder().Track("spbX")->setValue(-90.7); // truncated toward zero
    // The track bar's own value decides what is stored. The spin box follows by rounding -90.7 to
    // -91, and that must not be written back, or "angle" would become "-91".
    EXPECT_EQ(rotation->params.value("angle"), "-90");
    EXPECT_EQ(rf->Control("spbX")->property("value").toDouble(), -91); // the box shows whole degrees

    TYCommand *scale = command("scale", "text1");
    auto *sf = qobject_cast<TFmCmdBase *>(props()->Frame("TFmCmdScale"));
    EXPECT_EQ(sf->Control("spbX")->property("value").toDouble(), 100);
    (void)scale;

    TYCommand *visible = command("changeVisible", "text1");
    auto *vf = qobject_cast<TFmCmdAniBase *>(props()->Frame("TFmCmdChangeVisible"));
    EXPECT_EQ(vf->Control("lboxTE")->property("currentText").toString(), "Fade");
    EXPECT_EQ(vf->Control("combMode")->property("currentIndex").toInt(), 2);
    EXPECT_FALSE(vf->epdOptions()->isExpanded());
    // A stored text outside the list selects nothing and stays stored.
    visible->params.insert("transitionEffect", "Sparkle");
    // Writing into params doesn't touch the controls, so the command is shown again to make the
    // frame read the new text.
    props()->InitAllFM(vt::frames::RShownObj::Command(visible->parent, visible));
    EXPECT_EQ(vf->Control("lboxTE")->property("currentIndex").toInt(), -1);
    // Choosing index -1 by hand removes the key, as the table above expects. Filling the list also
    // ends at -1 here, so the stored text survives only if filling is kept apart from a user's
    // change.
    EXPECT_EQ(visible->params.value("transitionEffect"), "Sparkle");

    // Move: Left and Top only for the two position modes.
    TYCommand *move = command("move", "text1");
    move->params.insert("mode", "up1body");
    move->params.insert("interpolation", "9");
    move->params.insert("duration", "0.75");
    props()->InitAllFM(vt::frames::RShownObj::Command(move->parent, move));
    auto *mf = qobject_cast<TFmCmdBase *>(props()->Frame("TFmCmdMove"));
    // The reverse of the offset used when storing: parameter "9" is shown at index 10.
    EXPECT_EQ(mf->Control("combInter")->property("currentIndex").toInt(), 10); // "Back"
    EXPECT_EQ(mf->Control("spbDur")->property("value").toDouble(), 0.75);
    // isHidden tells whether this widget itself was hidden. isVisible would also be false when
    // only a parent is not shown, and so could not tell the mode's effect from a closed panel.
    EXPECT_TRUE(mf->Control("spbX")->isHidden());
    EXPECT_TRUE(mf->Control("spbY")->isHidden());
    // Index 0 is the mode "move", one of the position modes. Unlike the fill above, this goes
    // through the list's change handling, which has to bring Left and Top back at once, without
    // another InitAllFM.
    qobject_cast<QComboBox *>(mf->Control("combMode"))->setCurrentIndex(0);
    EXPECT_FALSE(mf->Control("spbX")->isHidden());
    // Filling never writes back.
    EXPECT_EQ(move->params.value("interpolation"), "9");

    // Exactly one key frame besides the common one.
    QStringList shown = props()->VisibleFrames();
    EXPECT_TRUE(shown.contains("TFmCmd"));
    EXPECT_TRUE(shown.contains("TFmCmdMove"));
    // The rotation frame was shown at the start of this test, so this checks that showing another
    // kind of command puts the earlier frame away.
    EXPECT_FALSE(shown.contains("TFmCmdRotation"));
}

TEST_F(ActionEditorFixture, TheCommonFrameEditsTargetDelayAndRenewsTheRow)
{
    TYCommand *cm = command("move", "sender");
    auto *frame = qobject_cast<TFmCmd *>(props()->Frame("TFmCmd"));
    ASSERT_NE(frame, nullptr);
    // The command keeps the plain target "sender"; the box and the timeline row show it under this
    // label.
    EXPECT_EQ(frame->edtTg()->currentText(), "Current Component");
    EXPECT_TRUE(frame->edtTg()->findText("text1") >= 0);
    set(frame->Control("spbDelay"), 0.5);
    EXPECT_EQ(cm->params.value("delay"), "0.50");
    const int row = timeline()->rowOf(cm);
    // This is the bar's left edge in the timeline widget's coordinates at a delay of 0.5, so a
    // change to how the timeline lays out its bars has to be carried over here.
    EXPECT_EQ(timeline()->barRect(row).left(), 220);
    EXPECT_EQ(timeline()->row(row).text, "move [Current Component]");

    frame->edtTg()->setCurrentText("image1");
    EXPECT_EQ(cm->target, "image1");
    // The row number from before the change is used again, so the row must take its new text in
    // place, without moving.
    EXPECT_EQ(timeline()->row(row).text, "move [image1]");

    // A script command's target is its function: the box is off.
    command("script", "markClicked");
    EXPECT_FALSE(frame->edtTg()->isEnabled());
    EXPECT_EQ(frame->edtTg()->currentText(), "Script function");
}

TEST_F(ActionEditorFixture, TheScriptFrameGoesToOrAppendsTheFunction)
{
    auto *se = form->se();
    const struct
    {
        const char *current;   // the designer's current object ("" none)
        const char *action;    // the selected action
        // The expected name joins the object's name and the action's name, with the action's first
        // letter raised: image1 and action1 give image1Action1. An action that already starts with
        // the object's name is not prefixed twice, so image1OnClick gives Image1OnClick. The two
        // characters of 时钟 become one underscore each, giving __Action1.
        const char *function;  // what the go button makes
    } cases[] = {
        {"image1", "action1", "image1Action1"},
        {"image1", "image1OnClick", "Image1OnClick"},
        {"时钟", "action1", "__Action1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.function);
        // The object is selected before the command is added, because making an object current
        // shows that object in the property panel in place of the command. The command then stays
        // shown while the object still supplies the name.
        select(c.current);
        TYCommand *cm = command("script", "", c.action);
        auto *frame = qobject_cast<TFmCmdScript *>(props()->Frame("TFmCmdScript"));
        ASSERT_NE(frame, nullptr);
        ASSERT_TRUE(frame->IsEpVisible);
        EXPECT_TRUE(frame->cedtFun()->findText("markClicked") >= 0);
        frame->cedtFun()->setCurrentText(QString());
        // Taken anew for each row, since the script keeps the functions appended by earlier rows.
        const QString before = se->text();
        frame->cedtFunDblClick();
        const QString fn = QString::fromLatin1(c.function);
        // The text after position before.size() is only the appended part if the old script is
        // still an unchanged prefix, so this is checked before the exact text.
        EXPECT_TRUE(se->text().startsWith(before));
        EXPECT_EQ(se->text().mid(before.size()), "\r\nfunction " + fn + "(sender)\r\n  \r\nend");
        EXPECT_EQ(cm->target, fn);
        EXPECT_EQ(form->tcCenter()->currentWidget(), form->tabScript());
        // Going again finds it and appends nothing: by the go button, a
        // double click in the box and the form's Add Function alike.
        const QString after = se->text();
        frame->cedtFunDblClick();
        EXPECT_EQ(se->text(), after);
        frame->sbtgo()->click();
        QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(3, 3), frame->cedtFun()->mapToGlobal(QPointF(3, 3)),
                        Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        // The script page is already open from the calls above. Going back to the design page
        // first makes the check below depend on the double click alone.
        form->tcCenter()->setCurrentWidget(form->tabDesign());
        // In an editable list the inner line edit covers the text area and gets the mouse events
        // there, so the double click is sent to it and not to the list.
        QApplication::sendEvent(frame->cedtFun()->lineEdit(), &dbl);
        EXPECT_EQ(form->tcCenter()->currentWidget(), form->tabScript()) << "a double click did not go to the function";
        ASSERT_NE(frame->btAddFunction(), nullptr);
        frame->btAddFunction()->click();
        EXPECT_EQ(se->text(), after);
    }
    // A double click with an empty box makes a function, as the button does.
    {
        select("image1");
        // A new action name is needed: image1 with action1 would give image1Action1, which the
        // first row has already put in the script, and nothing would be appended.
        TYCommand *cm = command("script", "", "action2");
        auto *frame = qobject_cast<TFmCmdScript *>(props()->Frame("TFmCmdScript"));
        frame->cedtFun()->setCurrentText(QString());
        const QString before = se->text();
        QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(3, 3), frame->cedtFun()->mapToGlobal(QPointF(3, 3)),
                        Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(frame->cedtFun()->lineEdit(), &dbl);
        EXPECT_EQ(se->text().mid(before.size()), "\r\nfunction image1Action2(sender)\r\n  \r\nend");
        EXPECT_EQ(cm->target, QStringLiteral("image1Action2"));
    }

    // Without a current object and a selected action: Func and a number.
    selectNothing();
    TYCommand *cm = command("script", "", "x");
    // command() selects the action it adds to, so the selection can only be cleared after it.
    // Doing this earlier would leave "x" selected and give it a part in the name.
    panel->lboxAction()->setCurrentRow(-1);
    auto *frame = qobject_cast<TFmCmdScript *>(props()->Frame("TFmCmdScript"));
    frame->cedtFun()->setCurrentText(QString());
    frame->cedtFunDblClick();
    // The number isn't fixed, so only the form is checked: Func and one to three digits, with
    // nothing before or after.
    EXPECT_TRUE(QRegularExpression("^Func\\d{1,3}$").match(cm->target).hasMatch()) << cm->target.toStdString();
}

// A click lands on whatever widget lies under the pointer: every control a
// command frame shows must be that widget at its own middle, not something
// of the frame lying over it.
TEST_F(ActionEditorFixture, EveryControlOfACommandFrameIsWhatAClickOnItReaches)
{
    const struct
    {
        const char *key;
        const char *frame;
    } cases[] = {
        {"move", "TFmCmdMove"},     {"resize", "TFmCmdResize"},         {"rotation", "TFmCmdRotation"},
        {"scale", "TFmCmdScale"},   {"changevisible", "TFmCmdChangeVisible"}, {"changeProperty", "TFmChangeProperty"},
        {"GoPage", "TFmCmdGoPage"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        TYCommand *cm = command(c.key, "text1");
        ASSERT_NE(cm, nullptr);
        props()->InitAllFM(vt::frames::RShownObj::Command(cm->parent, cm));
        QWidget *frame = props()->Frame(c.frame);
        ASSERT_NE(frame, nullptr);
        // Not every frame need have this expander. Where there is one it is opened, since controls
        // inside a closed one could count as not visible and be skipped below.
        if (auto *options = frame->findChild<vt::frames::TExpander *>(QStringLiteral("epdOptions")))
            options->setExpanded(true);
        // Lets the pending layout work run, so that the positions and sizes used below are those
        // of the opened frame.
        vt_test::pump(20);
        int checked = 0;
        for (QWidget *control : frame->findChildren<QWidget *>()) {
            // isVisibleTo asks whether the control would show if the frame did, so controls hidden
            // by the current mode are left out whatever the state of the windows above the frame.
            if (!control->isVisibleTo(frame) || control->focusPolicy() == Qt::NoFocus
                || !(qobject_cast<QComboBox *>(control) || qobject_cast<QAbstractSpinBox *>(control)
                     || qobject_cast<QCheckBox *>(control) || qobject_cast<QLineEdit *>(control)))
                continue;
            if (qobject_cast<QLineEdit *>(control)
                && (qobject_cast<QComboBox *>(control->parentWidget())
                    || qobject_cast<QAbstractSpinBox *>(control->parentWidget())))
                continue; // the edit inside a list or number box: the box is checked
            // childAt gives the deepest visible child at that point, or null if there is none. For
            // a list or number box this may be its inner edit, so a descendant of the control
            // counts as a hit too, while null fails both tests.
            QWidget *hit = frame->childAt(control->mapTo(frame, control->rect().center()));
            EXPECT_TRUE(hit == control || control->isAncestorOf(hit))
                << control->objectName().toStdString() << " is covered by "
                << (hit ? hit->metaObject()->className() : "nothing");
            ++checked;
        }
        // Without a minimum count, a frame whose controls were all skipped would pass with nothing
        // checked.
        EXPECT_GE(checked, 2);
    }
}
