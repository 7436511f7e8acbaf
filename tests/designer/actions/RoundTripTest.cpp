// An action made in the editor, saved and loaded by the runtime's loader,
// runs on a click like the same action written by hand: a move with easing
// and a delay, a hide with a transition and a script call.
#include "ActionTestFixture.h"

#include "designer/actions/CmdFrames.h"
#include "designer/actions/EventFrames.h"
#include "designer/pickers/PickerItems.h"
#include "foundation/EditMode.h"
#include "foundation/Paths.h"
#include "platform/ui/Control.h"
#include "platform/ui/PropertyResolver.h"
#include "platform/ui/Scene.h"
#include "support/ThemeFixture.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QListWidget>

using namespace designer::actions;

namespace {

// Looks a row up by its tag and not its caption; null when no row has it, which pick() reports
// together with the command's name.
QListWidgetItem *itemByTag(QListWidget *list, const QString &tag)
{
    for (int i = 0; i < list->count(); ++i)
        if (TagText(list->item(i)) == tag)
            return list->item(i);
    return nullptr;
}

// Picks target and command in the open target picker.
void pick(TFmAction *panel, const char *target, const char *command)
{
    // Needs a picker that is already open, from an event's go button or from Add Command.
    // Afterwards the property panel shows the new command, and the control() calls that follow
    // edit that one.
    TFrmSelectTarget *picker = panel->targetPicker();
    ASSERT_NE(picker, nullptr);
    QTreeWidgetItem *node = picker->nodeOf(QString::fromUtf8(target));
    ASSERT_NE(node, nullptr) << target;
    picker->tvTarget()->setCurrentItem(node);
    QListWidgetItem *item = itemByTag(picker->lboxCmd(), QString::fromLatin1(command));
    ASSERT_NE(item, nullptr) << command;
    picker->lboxcmdItemClick(item);
}

// Finds an editor by the name of its frame and its own name. It gives null when the frame is no
// command frame or the widget is not a W. The callers use the result directly, so names and types
// must match the frames.
template <class W>
W *control(vt::frames::TFmPropertys *props, const char *frame, const char *name)
{
    auto *f = qobject_cast<TFmCmdBase *>(props->Frame(QString::fromLatin1(frame)));
    return f ? qobject_cast<W *>(f->Control(QString::fromLatin1(name))) : nullptr;
}

// What the two runs are compared by: end values only, so the path of an animation plays no part.
// The clock starts as visible, so a default state never looks like a finished run.
struct RState
{
    QPointF text1;
    bool clockVisible = true;
    QString text1Text;
    bool operator==(const RState &o) const
    {
        return text1 == o.text1 && clockVisible == o.clockVisible && text1Text == o.text1Text;
    }
};

// Loads a theme in the runtime's way, clicks image1 and lets everything run.
RState clickAndSettle(const QString &theme)
{
    // A stage of its own for each call, so nothing from one theme's run is left for the next.
    ThemeStage stage;
    stage.loader->loadTheme(theme);
    EXPECT_TRUE(stage.loader->LoadProblems().isEmpty()) << theme.toStdString();
    auto *image1 = qobject_cast<vt::ui::Control *>(stage.loader->FindObject("image1"));
    auto *text1 = qobject_cast<vt::ui::Control *>(stage.loader->FindObject("text1"));
    auto *clock = qobject_cast<vt::ui::Control *>(stage.loader->FindObject("时钟"));
    // The function returns a value, so a fatal ASSERT cannot be used here. The failure is added by
    // hand, and the default state returned fails the caller's checks as well.
    if (!image1 || !text1 || !clock) {
        ADD_FAILURE() << "objects missing in " << theme.toStdString();
        return {};
    }
    // The scene takes its own coordinates. Press and release share this point, which makes them a
    // click on image1.
    const QPointF at = image1->localToAbsolute(QPointF(30, 30));
    stage.scene.handleMouseDown(at, vt::ui::MouseButton::Left, {});
    stage.scene.handleMouseUp(at, vt::ui::MouseButton::Left, {});
    // The move starts after 0.2 s and takes 0.5 s; the hide takes 0.3 s.
    EXPECT_TRUE(vt_test::waitUntil([&] { return text1->position()->point() == QPointF(150, 100) && !clock->isControlVisible(); },
                                   5000))
        << theme.toStdString();
    // The wait above watches only the move and the hide; this leaves the script call more time
    // before its text is read.
    vt_test::pump(100);
    QVariant text;
    vt::ui::GetPropertyByPath(text1, QStringLiteral("Text"), text);
    RState out;
    out.text1 = text1->position()->point();
    out.clockVisible = clock->isControlVisible();
    out.text1Text = text.toString();
    return out;
}

} // namespace

TEST_F(ActionEditorFixture, AnActionMadeInTheEditorRunsLikeOneWrittenByHand)
{
    select("image1");
    auto *events = qobject_cast<TFmEvents *>(props()->Frame("TFmEvents"));
    ASSERT_NE(events, nullptr);
    events->VisibleRows().front()->sbtgoClick(); // onClick: image1OnClick and the target picker

    // The first command needs no Add Command, since the go button has already opened the picker.
    pick(panel, "text1", "move");
    control<QComboBox>(props(), "TFmCmdMove", "combMode")->setCurrentIndex(0);     // Move to position
    control<QDoubleSpinBox>(props(), "TFmCmdMove", "spbX")->setValue(150);
    control<QDoubleSpinBox>(props(), "TFmCmdMove", "spbY")->setValue(100);
    control<QComboBox>(props(), "TFmCmdMove", "combInter")->setCurrentIndex(2);    // Accelerate
    control<QDoubleSpinBox>(props(), "TFmCmdMove", "spbDur")->setValue(0.5);
    // The delay is set in the frame TFmCmd, apart from the move's own fields in TFmCmdMove.
    control<QDoubleSpinBox>(props(), "TFmCmd", "spbDelay")->setValue(0.2);

    panel->sbtAddCmdClick();
    pick(panel, "时钟", "changeVisible");
    control<QComboBox>(props(), "TFmCmdChangeVisible", "combMode")->setCurrentIndex(1); // Hide
    control<QComboBox>(props(), "TFmCmdChangeVisible", "lboxTE")->setCurrentIndex(14); // Slide

    panel->sbtAddCmdClick();
    pick(panel, "script", "markClicked");
    vt_test::pump(250);

    ASSERT_TRUE(form->Save());
    // The editor is closed before anything runs, so the run below depends on what Save wrote.
    form.reset();

    // The same action by hand, in a copy of the theme.
    ASSERT_TRUE(DesignerFixture::copyTheme(DesignerFixture::dataDir() + QStringLiteral("designer/actions/data/ActionTheme"),
                                           QStringLiteral("HandTheme")));
    QFile f(ThemesPath() + QStringLiteral("HandTheme/layout.jui"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QString layout = QString::fromUtf8(f.readAll());
    f.close();
    // Replaces literal text, so the spacing must be exactly that of layout.jui. If it did not
    // match, nothing would be replaced, the click would start no action and the wait in
    // clickAndSettle would time out.
    layout.replace(QStringLiteral("\"name\": \"image1\","), QStringLiteral("\"name\": \"image1\", \"onClick\": \"go\","));
    // Puts "go" in front of the actions already there, hence the comma at its end. The numbers
    // repeat the editor's: 150 and 100, 0.5 s and a delay of 0.2 s.
    layout.replace(QStringLiteral("\"actions\": {"),
                   QStringLiteral(R"("actions": { "go": { "enabled": true, "commands": [
                       {"cmd": "move", "target": "text1", "mode": "move", "x": 150, "y": 100,
                        "interpolation": 1, "duration": 0.5, "delay": 0.2},
                       {"cmd": "changeVisible", "target": "时钟", "mode": "hide", "transitionEffect": "Slide"},
                       {"cmd": "script", "target": "markClicked"}]},)"));
    // Truncate drops the old content, so the new text is all the file holds.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(layout.toUtf8());
    f.close();

    SetDesignerBuild(false);
    const RState made = clickAndSettle(QStringLiteral("ActionTheme"));
    const RState hand = clickAndSettle(QStringLiteral("HandTheme"));
    // The made action is held against fixed values first, because two runs that failed in the same
    // way would still be equal to each other.
    EXPECT_EQ(made.text1, QPointF(150, 100));
    EXPECT_FALSE(made.clockVisible);
    EXPECT_EQ(made.text1Text, "clicked by image1");
    EXPECT_TRUE(made == hand) << made.text1Text.toStdString() << " / " << hand.text1Text.toStdString();
}
