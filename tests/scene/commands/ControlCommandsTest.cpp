// The control commands: the show-or-hide state table, the move and resize
// modes, scaling to the window, stored settings, kept animations and the
// wait that must end with the animation or with the object.
#include "support/ManualAnimationClock.h"
#include "support/QtPrinters.h"
#include "support/SceneHostFake.h"

#include "foundation/IniStore.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/Scene.h"
#include "platform/ui/effects/EffectClasses.h"
#include "platform/ui/effects/TransitionEffect.h"
#include "scene/ControlCommands.h"
#include "scene/ScaleEffect.h"
#include "scene/controls/ControlClasses.h"
#include "scene/kinds/Layer3DKind.h"
#include "scene/kinds/LayerKind.h"
#include "scene/kinds/SceneKinds.h"

#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace vt::scene;
using vt::testing::ManualAnimationClock;

namespace {

// Gives each test one layer named Obj1 at 100,50 sized 40 by 30, a config file in a temporary
// directory and an animation clock that the tests advance by hand. Commands go through run() to
// the layer's behaviour, and the checks read the layer, its command state or the stored settings.
class ControlCommandsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        RegisterSceneClassesForTests();
    }

    ControlCommandsTest()
    {
        // The settings file is opened before any command runs, so whatever autoSave writes lands
        // in the temporary directory.
        OpenConfigIni(dir.filePath(QStringLiteral("config.ini")));
        layer = new YLayer(&host);
        layer->setName(QStringLiteral("Obj1"));
        layer->setBounds(100, 50, 40, 30);
        scene.addItem(layer);
    }
    // The layer goes while the scene, host and clock members still exist, since members are
    // destroyed after this body. A layer that a test has already deleted reads as null here, and
    // deleting null does nothing.
    ~ControlCommandsTest() override { delete layer.data(); }

    YControlBase &b() { return *layer->behaviour(); }
    // The sender is null because these commands act on the behaviour's own control. The result
    // tells whether the command name was known, not whether anything changed.
    bool run(const QString &cmd, const TCmdParams &pms) { return b().DoCmd(nullptr, cmd, pms); }
    TControlCmdState *state() { return ControlCmdState(b()); }
    QString stored(const char *key) { return ReadConfigStr(QStringLiteral("Obj1"), QLatin1String(key), "<none>"); }

    QTemporaryDir dir;
    ManualAnimationClock clock;
    FakeSceneHost host;
    vt::ui::Scene scene;
    // Becomes null by itself when the layer is deleted, which the destructor and the test that
    // closes the theme during a wait both depend on.
    QPointer<YLayer> layer;
};

} // namespace

// Each row sets up a control and its state, issues one command and checks the result without
// moving the clock. The expected values are therefore those at the start of an animation: a fade
// from hidden to shown is already visible but still at opacity 0, and a running hide is still
// visible.
TEST_F(ControlCommandsTest, ChangeVisibleFollowsTheStateTable)
{
    struct Case
    {
        const char *style;
        const char *mode;
        bool visible;
        double opacity;
        double progress; // of the transition effect before the command
        // Decides the direction of a switch that finds the control half way. At opacity 0.5 a last
        // stop of 1 turns the fade towards 0, and a last stop of 0 turns it towards 1. Ripple at
        // progress 40 does the same between 100 and 0.
        double last;     // the fade animation's previous stop value
        bool animates;
        double to; // the fade starts from where the control stands
        bool visibleAfter;
        double opacityAfter;
    } cases[] = {
        {"Fade", "show", false, 1, 0, 0, true, 1, true, 0},
        {"Fade", "show", true, 1, 0, 0, false, 0, true, 1},
        {"Fade", "show", true, 0.5, 0, 0, true, 1, true, 0.5},
        {"Fade", "hide", false, 1, 0, 0, false, 0, false, 0},
        {"Fade", "hide", true, 0, 0, 0, false, 0, false, 0},
        {"Fade", "hide", true, 0.5, 0, 0, true, 0, true, 0.5},
        {"Fade", "switch", false, 1, 0, 0, true, 1, true, 0},
        {"Fade", "switch", true, 0, 0, 0, true, 1, true, 0},
        {"Fade", "switch", true, 0.5, 0, 1, true, 0, true, 0.5},
        {"Fade", "switch", true, 0.5, 0, 0, true, 1, true, 0.5},
        {"Fade", "switch", true, 1, 0, 0, true, 0, true, 1},
        {"Ripple", "show", false, 0.4, 0, 0, true, 0, true, 1},
        {"Ripple", "show", true, 1, 0, 0, true, 0, true, 1},
        {"Ripple", "hide", false, 1, 0, 0, false, 0, false, 1},
        {"Ripple", "hide", true, 0, 0, 0, false, 0, false, 1},
        {"Ripple", "hide", true, 1, 0, 0, true, 100, true, 1},
        {"Ripple", "switch", false, 1, 0, 0, true, 0, true, 1},
        {"Ripple", "switch", true, 1, 100, 0, true, 100, true, 1},
        {"Ripple", "switch", true, 1, 40, 100, true, 0, true, 1},
        {"Ripple", "switch", true, 1, 40, 0, true, 100, true, 1},
    };
    for (const Case &c : cases) {
        const std::string what = std::string(c.style) + " " + c.mode + (c.visible ? " visible" : " hidden")
                                 + " o=" + std::to_string(c.opacity) + " p=" + std::to_string(c.progress)
                                 + " last=" + std::to_string(c.last);
        // A new layer for each row keeps the animation and effect of the row before from leaking
        // into this one. The state must be fetched again afterwards, because it belongs to the new
        // layer's behaviour.
        delete layer.data();
        layer = new YLayer(&host);
        layer->setVisible(c.visible);
        layer->setControlOpacity(c.opacity);
        TControlCmdState *s = state();
        // Putting the animation in place before the command lets the row choose the previous stop
        // value. The layer is its parent and frees it.
        s->fadeAni = new TYFloatAnimation(layer);
        s->fadeAni->setStartFromCurrent(true);
        s->fadeAni->setStopValue(c.last);
        // Ripple rows also need an effect in place, or there would be nothing to hold the starting
        // progress. Fade rows work on opacity alone and leave the effect unset.
        if (QString::fromLatin1(c.style) != QLatin1String("Fade")) {
            auto *ef = qobject_cast<vt::ui::TransitionEffect *>(vt::ui::ClassRegistry::instance().create(
                vt::ui::ClassCategory::Transition, QStringLiteral("TRippleTransitionEffect"), layer));
            ASSERT_TRUE(ef);
            ef->setParent(layer);
            ef->setProgress(c.progress);
            s->transitionEffect = ef;
        }
        EXPECT_TRUE(run(QStringLiteral("changeVisible"), {{"mode", c.mode}, {"transitionEffect", c.style},
                                                          {"duration", "1"}}))
            << what;
        ASSERT_TRUE(s->fadeAni) << what;
        EXPECT_EQ(s->fadeAni->isRunning(), c.animates) << what;
        // Rows that start no animation carry only a filler in the target column, so it is compared
        // just for those that run.
        if (c.animates) {
            EXPECT_DOUBLE_EQ(s->fadeAni->stopValue(), c.to) << what;
        }
        EXPECT_EQ(layer->isControlVisible(), c.visibleAfter) << what;
        // Ripple rows expect full opacity even where the control began at 0.4 or 0, because the
        // transition covers the control by its progress instead of by opacity.
        EXPECT_DOUBLE_EQ(layer->opacity(), c.opacityAfter) << what;
        // A hidden control shown through a transition starts fully covered,
        // or it would pop up at once and the transition would play to nothing.
        if (s->transitionEffect && c.style == std::string("Ripple") && !c.visible && c.animates) {
            EXPECT_DOUBLE_EQ(s->transitionEffect->progress(), 100) << what;
        }
    }
}

TEST_F(ControlCommandsTest, ShowAndHideRunToTheirEnds)
{
    // A transition hide ends invisible at progress 100 and the next show
    // runs back from there, reusing the one effect.
    ASSERT_TRUE(run(QStringLiteral("changeVisible"), {{"mode", "hide"}, {"transitionEffect", "Ripple"}}));
    // No duration was given, so the default applies, and 0.4 seconds is long enough for it to
    // finish.
    clock.run(0.4);
    ASSERT_TRUE(state()->transitionEffect);
    QPointer<vt::ui::TransitionEffect> effect = state()->transitionEffect;
    EXPECT_FALSE(layer->isControlVisible());
    EXPECT_DOUBLE_EQ(effect->progress(), 100);
    run(QStringLiteral("changeVisible"), {{"mode", "show"}, {"transitionEffect", "ripple"}});
    // Checked before the clock moves: a show makes the control visible at its start, while a hide
    // makes it invisible only at its end.
    EXPECT_TRUE(layer->isControlVisible());
    EXPECT_DOUBLE_EQ(state()->fadeAni->startValue(), 100);
    clock.run(0.4);
    // The second command spelled the style in lower case and still found the same effect, so the
    // style is matched without regard to case.
    EXPECT_EQ(state()->transitionEffect, effect);
    EXPECT_DOUBLE_EQ(effect->progress(), 0);

    // A fade out hides the control at the end; a style naming no transition
    // changes nothing.
    run(QStringLiteral("changeVisible"), {{"mode", "hide"}, {"transitionEffect", "Fade"}});
    clock.run(0.4);
    EXPECT_FALSE(layer->isControlVisible());
    EXPECT_TRUE(run(QStringLiteral("changeVisible"), {{"mode", "show"}, {"transitionEffect", "NoSuchThing"}}));
    EXPECT_FALSE(layer->isControlVisible());
    EXPECT_EQ(state()->transitionEffect, effect);

    // Switching twice while fading in reverses the fade from where it stands.
    run(QStringLiteral("changeVisible"), {{"mode", "switch"}});
    clock.run(0.15);
    // The opacity is measured, not calculated, so the check does not depend on the curve of the
    // fade. It must lie strictly between 0 and 1, or the second switch would start from an end and
    // prove nothing about reversing.
    const double reached = layer->opacity();
    ASSERT_GT(reached, 0);
    ASSERT_LT(reached, 1);
    run(QStringLiteral("changeVisible"), {{"mode", "switch"}});
    EXPECT_DOUBLE_EQ(state()->fadeAni->stopValue(), 0);
    // One millisecond is enough to apply the first step of the reversed fade. A restart from 1 or
    // 0 would show here as a jump larger than 0.02.
    clock.advance(0.001);
    EXPECT_NEAR(layer->opacity(), reached, 0.02);
    clock.run(0.4);
    EXPECT_FALSE(layer->isControlVisible());
}

TEST_F(ControlCommandsTest, ChangeVisibleStoresBothStates)
{
    // A duration of 0 finishes inside the command, so the result can be checked without moving the
    // clock.
    run(QStringLiteral("changeVisible"), {{"mode", "hide"}, {"duration", "0"}, {"autoSave", "true"}});
    EXPECT_FALSE(layer->isControlVisible());
    EXPECT_EQ(stored("visible"), "0");
    run(QStringLiteral("changeVisible"), {{"mode", "show"}, {"duration", "0"}, {"autoSave", "1"}});
    EXPECT_TRUE(layer->isControlVisible());
    EXPECT_EQ(stored("visible"), "1");
    // Hiding on finish is stored before the animation runs.
    run(QStringLiteral("move"), {{"hideOnFinish", "true"}, {"autoSave", "true"}});
    // The clock has not moved since the move command, so the 0 can only have been written when the
    // command started.
    EXPECT_EQ(stored("visible"), "0");
    // and the store reached the disk
    IniStore disk(IniStore::Reopen::Discard);
    // A second store reads the file itself, so a value held only in the memory of the open
    // settings would not be found.
    disk.open(dir.filePath(QStringLiteral("config.ini")));
    EXPECT_EQ(disk.readStr(QStringLiteral("Obj1"), QStringLiteral("visible"), QStringLiteral("<none>")), "0");
}

TEST_F(ControlCommandsTest, MoveAndResizeModes)
{
    // With this scale the parameters 10 and 4 become 15 and 6 on screen, which gives 115,56 for
    // inc_move and 55 by 36 for inc_resize.
    b().SetWinScale(1.5f);
    // The body modes ignore the parameters and use the control's current size: left1body gives 100
    // - 40 = 60, and add_1width gives 40 + 40 = 80. Mode names are trimmed and matched in any
    // case, and an unknown mode such as "elsewhere" places the control like "move".
    struct Case
    {
        const char *cmd;
        const char *mode;
        QRectF expected;
    } cases[] = {
        {"move", "inc_move", {115, 56, 40, 30}},
        {"move", " INC_MOVE ", {115, 56, 40, 30}},
        {"move", "left1body", {60, 50, 40, 30}},
        {"move", "right1body", {140, 50, 40, 30}},
        {"move", "up1body", {100, 20, 40, 30}},
        {"move", "down1body", {100, 80, 40, 30}},
        {"move", "move", {15, 6, 40, 30}},
        {"move", "elsewhere", {15, 6, 40, 30}},
        {"resize", "inc_resize", {100, 50, 55, 36}},
        {"resize", "add_1width", {100, 50, 80, 30}},
        {"resize", "add_1height", {100, 50, 40, 60}},
        {"resize", "add1body", {100, 50, 80, 60}},
        {"resize", "resize", {100, 50, 15, 6}},
    };
    for (const Case &c : cases) {
        // Reset for each row, since the modes that add to the current place or size would
        // otherwise build on the row before.
        layer->setBounds(100, 50, 40, 30);
        const bool isMove = QLatin1String(c.cmd) == QLatin1String("move");
        TCmdParams pms = {{"mode", c.mode}, {"duration", "0"}, {"autoSave", "true"}};
        pms.insert(isMove ? "x" : "w", "10");
        pms.insert(isMove ? "y" : "h", "4");
        EXPECT_TRUE(run(QLatin1String(c.cmd), pms)) << c.cmd << " " << c.mode;
        EXPECT_EQ(layer->boundsRect(), c.expected) << c.cmd << " " << c.mode;
        // the screen values are stored, always
        const QRectF r = c.expected;
        // SaveScaleValue has not been called here, so the stored number is the one on screen: 115
        // after inc_move, not 115 divided by 1.5.
        EXPECT_EQ(isMove ? stored("left") : stored("width"), QString::number(isMove ? r.x() : r.width()))
            << c.cmd << " " << c.mode;
    }
    b().SetWinScale(1.0f);
    layer->setBounds(100, 50, 40, 30);
    run(QStringLiteral("move"), {{"x", "12.5"}, {"duration", "0"}}); // whole numbers, half to even
    // 100 plus 12.5 ends on 112; rounding halves upwards would give 113.
    EXPECT_EQ(layer->position()->x(), 112);
}

TEST_F(ControlCommandsTest, AnimatedCommandsRunFromWhereTheyStand)
{
    run(QStringLiteral("move"), {{"x", "100"}, {"duration", "1"}});
    clock.run(0.5);
    // Without a mode, move adds to the current place, so x runs from 100 towards 200 and must be
    // between them at half time.
    const double halfway = layer->position()->x();
    EXPECT_GT(halfway, 100);
    EXPECT_LT(halfway, 200);
    QPointer<TYPositionAnimation> kept = state()->moveAni;
    // a second move stops the first where it is and starts from there
    run(QStringLiteral("move"), {{"x", "0"}, {"duration", "1"}, {"mode", "inc_move"}});
    EXPECT_EQ(state()->moveAni, kept);
    clock.run(1.1);
    // Adding 0 makes the target the place where the second move began. Had the first animation
    // kept running, x would have ended at 200.
    EXPECT_DOUBLE_EQ(layer->position()->x(), halfway);

    layer->SetRotateAngle(30);
    run(QStringLiteral("rotation"), {});
    clock.run(0.31);
    // The default angle is 45 and is added to the current one: 30 + 45 = 75. With addUp off, the
    // next command takes the same 45 as the angle itself.
    EXPECT_DOUBLE_EQ(layer->rotationAngle(), 75);
    run(QStringLiteral("rotation"), {{"addUp", "false"}, {"duration", "0"}, {"autoSave", "true"}});
    EXPECT_DOUBLE_EQ(layer->rotationAngle(), 45);
    EXPECT_EQ(stored("rotateAngle"), "45");

    // an invisible control takes the value at once
    layer->setVisible(false);
    run(QStringLiteral("resize"), {{"mode", "resize"}, {"w", "70"}, {"h", "20"}, {"duration", "5"}});
    // The duration was 5 seconds and the clock has not moved, so the size can only have been set
    // directly.
    EXPECT_EQ(layer->size(), QSizeF(70, 20));
}

TEST_F(ControlCommandsTest, PropertiesScaleOnScreenAndAreSavedInDesignUnits)
{
    // Must come before the saves below: it makes them store unscaled values. At scale 2 a width of
    // 50 is 100 on screen and is stored as 50.
    b().SaveScaleValue();
    b().SetWinScale(2.0f);
    // Every command that saves a size or a place saves what the theme would
    // write in its layout; the screen shows it scaled.
    run(QStringLiteral("changeProperty"), {{"property", "width"}, {"value", "50"}, {"autoSave", "true"}});
    EXPECT_DOUBLE_EQ(layer->width(), 100);
    EXPECT_EQ(stored("width"), "50");
    run(QStringLiteral("move"), {{"mode", "move"}, {"x", "15"}, {"y", "5"}, {"duration", "0"}, {"autoSave", "true"}});
    EXPECT_EQ(layer->left(), 30);
    EXPECT_EQ(stored("left"), "15");
    EXPECT_EQ(stored("top"), "5");
    run(QStringLiteral("resize"),
        {{"mode", "resize"}, {"w", "40"}, {"h", "12"}, {"duration", "0"}, {"autoSave", "true"}});
    EXPECT_EQ(stored("width"), "40");
    EXPECT_EQ(stored("height"), "12");

    // The next start reads them back at the screen's scale, and a later
    // change of scale keeps them.
    layer->setWidth(7);
    // Width and left are spoiled first, so the values found after loading must come from the
    // store: 40 * 2 = 80, 12 * 2 = 24 and 15 * 2 = 30.
    layer->setLeft(0);
    b().LoadConfig();
    EXPECT_DOUBLE_EQ(layer->width(), 80);
    EXPECT_DOUBLE_EQ(layer->height(), 24);
    EXPECT_EQ(layer->left(), 30);
    b().SetWinScale(1.5f);
    // 40 * 1.5 = 60, and the height follows as 12 * 1.5 = 18.
    EXPECT_DOUBLE_EQ(layer->width(), 60);
    EXPECT_DOUBLE_EQ(layer->height(), 18);

    run(QStringLiteral("changeProperty"), {{"property", "Opacity"}, {"value", "0.5"}});
    EXPECT_DOUBLE_EQ(layer->opacity(), 0.5);
    EXPECT_TRUE(run(QStringLiteral("changeProperty"), {{"value", "1"}})); // no property: nothing

    // customAni reads real numbers
    run(QStringLiteral("customAni"), {{"propertyName", "Opacity"}, {"startValue", "0"}, {"stopValue", "0.25"},
                                      {"duration", "0"}});
    EXPECT_DOUBLE_EQ(layer->opacity(), 0.25);
    // Only an unknown command name gives false; a known command with missing parameters, as above,
    // still gives true.
    EXPECT_FALSE(run(QStringLiteral("noSuchCommand"), {}));
}

TEST_F(ControlCommandsTest, ScaleKeepsOneEffect)
{
    run(QStringLiteral("scale"), {{"size", "150"}, {"duration", "0"}, {"direction", "2"}});
    // The direction is left out on purpose. The check for center below shows that the 2 of the
    // first command is not carried over to the next.
    run(QStringLiteral("scale"), {{"size", "80"}, {"duration", "0.3"}});
    // Two commands must leave one effect under the layer; adding one per command would pile them
    // up and scale the control several times.
    const auto effects = layer->findChildren<TScaleEffect *>();
    ASSERT_EQ(effects.size(), 1);
    EXPECT_TRUE(effects[0]->isEnabled());
    clock.run(0.35);
    EXPECT_DOUBLE_EQ(effects[0]->Size(), 80);
    EXPECT_EQ(effects[0]->Direction(), TScaleDirection::center);
}

TEST_F(ControlCommandsTest, ThreeDCommandsActOnlyOnA3DLayer)
{
    EXPECT_TRUE(run(QStringLiteral("flip3d"), {{"angle", "30"}, {"duration", "0"}}));
    EXPECT_TRUE(run(QStringLiteral("MoveZ"), {{"z_axis", "30"}, {"duration", "0"}}));
    // On a plain layer both commands are accepted and report true, but they create no animation.
    EXPECT_EQ(state()->flip3dAni, nullptr);

    auto *l3 = new YLayer3D(&host);
    l3->setName(QStringLiteral("L3"));
    l3->setBounds(0, 0, 200, 200);
    scene.addItem(l3);
    YControlBase &b3 = *l3->behaviour();
    b3.DoCmd(nullptr, QStringLiteral("flip3d"), {{"direction", "1"}, {"angle", "30"}, {"duration", "0"}});
    b3.DoCmd(nullptr, QStringLiteral("flip3d"), {{"direction", "1"}, {"duration", "0"}});
    // Direction 1 turns about the y axis. The first command adds 30 and the second adds the
    // default 45, giving 75.
    EXPECT_DOUBLE_EQ(l3->RotationAngle()->y(), 75);
    b3.DoCmd(nullptr, QStringLiteral("flip3d"), {{"angle", "-20"}, {"duration", "0.2"}});
    clock.run(0.25);
    // Without a direction the turn is about the x axis, which stood at 0, so adding -20 gives -20.
    EXPECT_DOUBLE_EQ(l3->RotationAngle()->x(), -20);
    b3.DoCmd(nullptr, QStringLiteral("moveZ"), {{"z_axis", "40"}, {"addUp", "false"}, {"duration", "0.2"}});
    clock.run(0.25);
    EXPECT_DOUBLE_EQ(l3->Z_axis(), 40);
    // Deleted by hand, as the fixture frees only its own layer, and done while the scene and host
    // are still alive.
    delete l3;
}

TEST_F(ControlCommandsTest, WaitEndsWithTheAnimation)
{
    // The clock moves only while the command waits.
    QTimer ticker;
    // The waiting command has to process events, or this timer would never fire and the wait would
    // never end. Each tick adds 0.05 seconds, so ten ticks cover the duration of 0.5.
    QObject::connect(&ticker, &QTimer::timeout, [&] { clock.advance(0.05); });
    ticker.start(1);
    EXPECT_TRUE(run(QStringLiteral("move"), {{"mode", "move"}, {"x", "300"}, {"y", "0"}, {"wait", "true"},
                                             {"duration", "0.5"}}));
    EXPECT_FALSE(state()->moveAni->isRunning());
    EXPECT_DOUBLE_EQ(layer->position()->x(), 300);
    ticker.stop();

    // A looping animation never ends: the command returns at once.
    EXPECT_TRUE(run(QStringLiteral("rotation"), {{"loop", "true"}, {"wait", "true"}, {"duration", "1"}}));
    // The ticker is stopped by now, so a command that waited for this animation would hang here
    // instead of failing.
    EXPECT_TRUE(state()->rotateAni->isRunning());
}

TEST_F(ControlCommandsTest, ClosingTheThemeDuringAWaitAbandonsTheCommand)
{
    const char *commands[] = {"move", "changeVisible", "resize", "scale", "rotation", "customAni"};
    for (const char *cmd : commands) {
        // The round before deleted the layer, so a new one is needed; the first round uses the one
        // from the fixture.
        if (!layer) {
            layer = new YLayer(&host);
            layer->setName(QStringLiteral("Obj1"));
            layer->setBounds(100, 50, 40, 30);
            scene.addItem(layer);
        }
        // The timer can fire only when events are processed, which happens inside the command's
        // wait. The layer is thus deleted under a command that is still on the call stack.
        QTimer::singleShot(0, layer.data(), [this] { delete layer.data(); });
        // One set of parameters serves all six commands. Nothing advances the clock, so the
        // animation cannot finish, and only the loss of the layer can end the wait.
        run(QLatin1String(cmd), {{"wait", "true"}, {"duration", "10"}, {"autoSave", "true"}, {"x", "5"},
                                 {"propertyName", "Opacity"}, {"stopValue", "0.5"}, {"mode", "hide"}});
        EXPECT_TRUE(layer.isNull()) << cmd;
    }
}
