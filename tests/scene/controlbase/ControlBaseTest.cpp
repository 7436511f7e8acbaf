// The behaviour of visual objects: the click rule, dragging the object or
// its parent, the common properties in the layout, effects and menus, the
// designer's outline and the entry for control commands.
#include "support/QtPrinters.h"
#include "support/SceneHostFake.h"

#include "foundation/EditMode.h"
#include "platform/json/JsonNode.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/Control.h"
#include "platform/ui/Scene.h"
#include "platform/ui/effects/EffectClasses.h"
#include "platform/ui/effects/LayerEffects.h"
#include "scene/Actions.h"
#include "scene/KindRegistry.h"
#include "scene/ScaleEffect.h"
#include "scene/YControlBase.h"
#include "scene/timers/TickClock.h"

#include <QCoreApplication>
#include <QPointer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace vt::scene;
using vt::ui::ClassCategory;
using vt::ui::ClassRegistry;
using vt::ui::Control;
using vt::ui::MouseButton;
using vt::ui::ShiftState;

// A view-pager page as the drag rule knows it: by its class name.
class TvtPage : public Control
{
    Q_OBJECT
public:
    using Control::Control;
};

// Stands in for the 3D layer kind, whose content layer holds the objects.
class Layer3DStandIn : public Control
{
    Q_OBJECT
public:
    using Control::Control;
};

namespace {

// Comparing the compact text checks the order of the members and the form of the numbers as well
// as the values.
QString compact(const JsonNode &node)
{
    return QString::fromUtf8(node.toJson(JsonNode::Format::Compact));
}

// Builds a layer at 100,100 with an object at 10,10 inside it, and a behaviour that listens to the
// object and reports its actions to a fake host. The object's local point 30,30 is therefore
// 140,140 in the scene.
class ControlBaseTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Effects in a layout are created by class name, so their classes must be registered
        // before any test loads one.
        vt::ui::registerEffectClasses();
        RegisterScaleEffect();
    }

    ControlBaseTest()
    {
        // The click clock is shared by all behaviours, not held by this one. With a manual clock,
        // the time a button is held is exactly what the test says.
        YControlBase::SetClickClock(&clock);
        layer = new Control;
        layer->setName("Layer1");
        layer->setBounds(100, 100, 300, 300);
        scene.addItem(layer);
        obj = new Control;
        obj->setName("Obj1");
        obj->setBounds(10, 10, 100, 100);
        obj->setParentControl(layer);
        b = std::make_unique<YControlBase>(&host, obj);
        b->SetOnClick("clickAct");
        b->SetOnMouseUp("upAct");
    }
    ~ControlBaseTest() override
    {
        // The behaviour is released first, while the object it is attached to still exists in the
        // scene.
        b.reset();
        // The clock and the designer flag outlive the fixture. Left as they were, the clock
        // pointer would refer to a destroyed member and the flag would change later tests.
        YControlBase::SetClickClock(nullptr);
        SetDesignerBuild(false);
    }

    // Scene coordinates of a point of the object.
    QPointF at(qreal x, qreal y) const { return obj->localToAbsolute({x, y}); }

    ManualTickClock clock;
    FakeSceneHost host;
    vt::ui::Scene scene;
    Control *layer = nullptr;
    Control *obj = nullptr;
    std::unique_ptr<YControlBase> b;
};

} // namespace

TEST_F(ControlBaseTest, ClickRuleCountsTimeDistanceAndPlace)
{
    // A hold of 500 ms still counts and 800 ms does not. The distance must stay below 20: the
    // diagonal row moves 12 and 16, which is exactly 20 and fails. The last row moves only 10 but
    // ends at x 105, outside the object's width of 100.
    struct Case
    {
        const char *what;
        qint64 heldMs;
        QPointF down, up; // local points
        bool click;
    } cases[] = {
        {"500 ms at the same spot", 500, {50, 50}, {50, 50}, true},
        {"a quick tap", 0, {50, 50}, {50, 50}, true},
        {"held 800 ms", 800, {50, 50}, {50, 50}, false},
        {"held 900 ms", 900, {50, 50}, {50, 50}, false},
        {"19 units away", 0, {20, 50}, {39, 50}, true},
        {"25 units away", 0, {20, 50}, {45, 50}, false},
        {"20 units away diagonally", 0, {20, 20}, {32, 36}, false},
        {"released outside", 0, {95, 50}, {105, 50}, false},
    };
    for (const Case &c : cases) {
        host.actions.clear();
        // The object's handlers are called directly, so the points are local and a release outside
        // the object still reaches it.
        obj->mouseDown(MouseButton::Left, {}, c.down);
        clock.AdvanceMs(c.heldMs);
        obj->mouseUp(MouseButton::Left, {}, c.up);
        // The release action runs whether or not there was a click, and the click action comes
        // before it.
        const QStringList expected = c.click ? QStringList{"clickAct", "upAct"} : QStringList{"upAct"};
        EXPECT_EQ(host.actionNames(), expected) << c.what;
        for (const auto &a : host.actions)
            EXPECT_EQ(a.sender, obj) << c.what;
    }

    // One press, one click: a second release without a new press is none.
    host.actions.clear();
    obj->mouseDown(MouseButton::Left, {}, {50, 50});
    obj->mouseUp(MouseButton::Left, {}, {50, 50});
    obj->mouseUp(MouseButton::Left, {}, {50, 50});
    // The first release uses up the press. The second is at the same spot with no time passed, so
    // only the missing press stops a click.
    EXPECT_EQ(host.actionNames(), QStringList({"clickAct", "upAct", "upAct"}));

    // A release without a press since the object was made is no click.
    YControlBase fresh(&host, obj);
    // A second behaviour on the same object keeps its own record of presses, so the presses made
    // above do not count for it.
    fresh.SetOnClick("freshClick");
    host.actions.clear();
    fresh.DoMouseUp(MouseButton::Left, {}, {50, 50});
    EXPECT_FALSE(host.actionNames().contains("freshClick"));
}

TEST_F(ControlBaseTest, ClickThroughTheSceneFiresTheActionAndADragDoesNot)
{
    scene.handleMouseDown(at(30, 30), MouseButton::Left, {});
    clock.AdvanceMs(100);
    scene.handleMouseUp(at(30, 30), MouseButton::Left, {});
    EXPECT_EQ(host.actionNames(), QStringList({"clickAct", "upAct"}));

    // Dragging the object: it follows the pointer and no click happens.
    host.actions.clear();
    b->SetAllowDrag(true);
    // Kept in a variable because at() follows the object: calling it again during the drag would
    // give a different scene point.
    const QPointF start = at(30, 30);
    scene.handleMouseDown(start, MouseButton::Left, {});
    EXPECT_TRUE(obj->isCaptured());
    scene.handleMouseMove(start + QPointF(15, 0), {});
    scene.handleMouseMove(start + QPointF(30, 40), {});
    // The offset is counted from the press, not summed over the moves: 10 + 30 = 40 and 10 + 40 =
    // 50. Adding up both moves would put x at 55.
    EXPECT_EQ(obj->boundsRect(), QRectF(40, 50, 100, 100));
    scene.handleMouseUp(start + QPointF(30, 40), MouseButton::Left, {});
    // The object followed the pointer, so the release is at the same local point as the press and
    // no time has passed. Only the drag itself rules out the click.
    EXPECT_EQ(host.actionNames(), QStringList({"upAct"}));
    EXPECT_FALSE(b->IsDragging());
    EXPECT_TRUE(obj->autoCapture()); // capture, once on, stays on

    // A right-button press never drags.
    scene.handleMouseDown(at(30, 30), MouseButton::Right, {});
    scene.handleMouseMove(at(30, 30) + QPointF(30, 0), {});
    scene.handleMouseUp(at(30, 30), MouseButton::Right, {});
    EXPECT_EQ(obj->boundsRect(), QRectF(40, 50, 100, 100));
}

TEST_F(ControlBaseTest, DraggingTheParentMovesLayersNotPages)
{
    b->SetAllowDragParent(true);
    // The start is taken once, before the move. The object travels with its parent, so at() would
    // give another point afterwards.
    const auto drag = [&](QPointF by) {
        const QPointF start = at(30, 30);
        scene.handleMouseDown(start, MouseButton::Left, {});
        scene.handleMouseMove(start + by, {});
        scene.handleMouseUp(start + by, MouseButton::Left, {});
    };
    drag({20, -10});
    // The layer moves by 20 and -10, from 100,100 to 120,90. The object's own position is relative
    // to the layer and stays at 10,10.
    EXPECT_EQ(layer->boundsRect(), QRectF(120, 90, 300, 300));
    EXPECT_EQ(obj->boundsRect(), QRectF(10, 10, 100, 100));

    // An object lying directly on a page moves nothing.
    auto *page = new TvtPage;
    page->setBounds(0, 0, 500, 500);
    scene.addItem(page);
    obj->setParentControl(page);
    drag({20, 20});
    EXPECT_EQ(page->boundsRect(), QRectF(0, 0, 500, 500));
    EXPECT_EQ(obj->boundsRect(), QRectF(10, 10, 100, 100));

    // Inside a 3D layer's content layer the 3D layer moves.
    ASSERT_TRUE(KindRegistry::Register<Layer3DStandIn>("Layer3D"));
    auto *layer3d = new Layer3DStandIn;
    layer3d->setBounds(200, 200, 400, 400);
    scene.addItem(layer3d);
    auto *content = new Control;
    content->setBounds(0, 0, 400, 400);
    // The object will lie two levels below the 3D layer. Moving just its direct parent would shift
    // the content inside the layer instead of the layer.
    content->setParentControl(layer3d);
    obj->setParentControl(content);
    drag({-5, 15});
    KindRegistry::Unregister("Layer3D");
    // 200 - 5 = 195 and 200 + 15 = 215, while the content layer keeps its place inside.
    EXPECT_EQ(layer3d->boundsRect(), QRectF(195, 215, 400, 400));
    EXPECT_EQ(content->boundsRect(), QRectF(0, 0, 400, 400));
}

TEST_F(ControlBaseTest, EventsRunTheirActionsOutsideEditMode)
{
    b->SetOnMouseDown("downAct");
    b->SetOnMouseMove("moveAct");
    b->SetOnMouseEnter("enterAct");
    b->SetOnMouseLeave("leaveAct");
    b->SetOnDblClick("dblAct");
    b->SetOnMouseWheelUp("wheelUpAct");
    b->SetOnMouseWheelDown("wheelDownAct");
    // A name of blanks replaces the action set by the fixture and counts as none, which is why no
    // release action appears in the expected list.
    b->SetOnMouseUp("  ");

    scene.handleMouseMove(at(5, 5), {});
    scene.handleMouseDown(at(5, 5), MouseButton::Left, {});
    scene.handleMouseUp(at(5, 5), MouseButton::Left, {});
    // A double press still runs the press action, then the double-click action, and the release
    // after it counts as another click.
    scene.handleMouseDown(at(5, 5), MouseButton::Left, vt::ui::ShiftFlag::Double);
    scene.handleMouseUp(at(5, 5), MouseButton::Left, {});
    bool handled = false;
    obj->mouseWheel({}, 120, handled);
    obj->mouseWheel({}, -120, handled);
    // The wheel actions ran, yet the event is left unhandled, so it is not used up by an object
    // that merely has an action.
    EXPECT_FALSE(handled);
    // This scene point lies outside the layer, so the object gets a leave and no further move.
    scene.handleMouseMove(QPointF(5, 5), {});
    EXPECT_EQ(host.actionNames(), QStringList({"enterAct", "moveAct", "downAct", "clickAct", "downAct", "dblAct",
                                               "clickAct", "wheelUpAct", "wheelDownAct", "leaveAct"}));
}

TEST_F(ControlBaseTest, EditModeHandsPressesToTheDesigner)
{
    b->IsEditMode = true;
    b->SetAllowDrag(true);
    b->SetOnMouseDown("downAct");
    b->SetOnDblClick("dblAct");
    QStringList designer;
    // The designer receives the object as sender and the point in local coordinates, so a press at
    // at(5, 6) arrives as 5,6.
    b->OnEditModeMouseDown = [&](QObject *s, MouseButton, int, QPointF p) {
        designer << QString("down %1 %2,%3").arg(s == obj).arg(p.x()).arg(p.y());
    };
    b->OnEditModeMouseUp = [&](QObject *s, MouseButton, int, QPointF p) {
        designer << QString("up %1 %2,%3").arg(s == obj).arg(p.x()).arg(p.y());
    };
    scene.handleMouseDown(at(5, 6), MouseButton::Left, {});
    // A move of 20 units with dragging allowed would shift the object outside edit mode. Here its
    // bounds must not change.
    scene.handleMouseMove(at(25, 26), {});
    scene.handleMouseUp(at(5, 6), MouseButton::Left, {});
    b->DoDblClick();
    EXPECT_EQ(designer, QStringList({"down 1 5,6", "up 1 5,6"}));
    // Neither the press, the release nor the double click reaches the host, although actions are
    // set for them.
    EXPECT_TRUE(host.actions.isEmpty());
    EXPECT_EQ(obj->boundsRect(), QRectF(10, 10, 100, 100));

    // In the designer objects stay selectable.
    b->SetMouseThrough(true);
    EXPECT_TRUE(obj->hitTest());
    b->IsEditMode = false;
    // Set a second time because the hit test is changed by this call. In edit mode the same call
    // had left the object clickable.
    b->SetMouseThrough(true);
    EXPECT_FALSE(obj->hitTest());
    EXPECT_TRUE(b->GetMouseThrough());
}

TEST_F(ControlBaseTest, LayoutMembersSetTheControl)
{
    // Mixes plain values with the same kinds of value as text: "7" for a number, "1" and "false"
    // for truth values, and "0,75" with a decimal comma.
    auto nd = ParseTestJson(R"({"name":"Obj1","left":12.5,"top":"7","width":80,"height":60,"opacity":"0.5",
        "rotateAngle":30.0,"rotateCenter.x":0.25,"rotateCenter.y":"0,75","visible":false,"mouseThrough":true,
        "cursorHandPoint":true,"clipChildren":"1","clipParent":true,"lockPosition":true,"align":9,
        "margins":"1,2,3,4","padding":"5,6,7,8","allowDrag":true,"allowDragParent":"false",
        "onLoad":"loadAct","onClick":"c","onDblClick":"d","onMouseDown":"md","onMouseUp":"mu",
        "onMouseMove":"mm","onMouseEnter":"me","onMouseLeave":"ml","onMouseWheelUp":"wu","onMouseWheelDown":"wd"})");
    b->LoadAttr(nd.get());
    EXPECT_DOUBLE_EQ(obj->position()->x(), 12.5);
    EXPECT_DOUBLE_EQ(obj->position()->y(), 7);
    EXPECT_DOUBLE_EQ(obj->opacity(), 0.5);
    EXPECT_DOUBLE_EQ(obj->rotationAngle(), 30);
    EXPECT_DOUBLE_EQ(obj->rotationCenter()->x(), 0.25);
    EXPECT_DOUBLE_EQ(obj->rotationCenter()->y(), 0.75);
    EXPECT_FALSE(obj->isControlVisible());
    // The member is the opposite of the control's property: letting the mouse through turns the
    // hit test off.
    EXPECT_FALSE(obj->hitTest());
    EXPECT_EQ(obj->cursorShape(), Qt::PointingHandCursor);
    EXPECT_TRUE(obj->clipChildren());
    EXPECT_TRUE(obj->clipParent());
    EXPECT_TRUE(obj->isLocked());
    EXPECT_EQ(obj->align(), vt::ui::AlignLayout::Client);
    EXPECT_DOUBLE_EQ(obj->margins()->left(), 1);
    EXPECT_DOUBLE_EQ(obj->margins()->bottom(), 4);
    EXPECT_DOUBLE_EQ(obj->padding()->top(), 6);
    EXPECT_DOUBLE_EQ(obj->padding()->right(), 7);
    EXPECT_TRUE(b->GetAllowDrag());
    EXPECT_FALSE(b->GetAllowDragParent());
    EXPECT_EQ(b->GetOnLoad(), "loadAct");
    EXPECT_EQ(b->GetOnMouseWheelDown(), "wd");

    // Saved back member for member, in the layout's order; margins and
    // padding come back as their "l,t,r,b" texts.
    SetDesignerBuild(true);
    JsonNode saved(JsonNode::Kind::Object);
    // These two members are in place before the save. The name is filled in where it stands, so it
    // keeps its position after the type and is not added twice.
    saved.addString("type", "layer");
    saved.addString("name", "");
    b->SavePropertys(&saved);
    // The left value 12.5 is saved as the whole number 12. The member allowDragParent is missing
    // because false is its default, while visible is written because false is not.
    EXPECT_EQ(compact(saved),
              R"({"type":"layer","name":"Obj1","left":12,"top":7,"width":80,"height":60,"visible":false,)"
              R"("opacity":0.5,"rotateAngle":30.0,"rotateCenter.x":0.25,"rotateCenter.y":0.75,"mouseThrough":true,)"
              R"("cursorHandPoint":true,"clipChildren":true,"clipParent":true,"lockPosition":true,"align":9,)"
              R"("margins":"1,2,3,4","padding":"5,6,7,8","allowDrag":true,"onLoad":"loadAct","onClick":"c",)"
              R"("onDblClick":"d","onMouseDown":"md","onMouseUp":"mu","onMouseMove":"mm","onMouseEnter":"me",)"
              R"("onMouseLeave":"ml","onMouseWheelUp":"wu","onMouseWheelDown":"wd"})");
}

TEST_F(ControlBaseTest, DefaultsAreLeftOutAndValuesThatDoNotReadFallThrough)
{
    // Declared before its behaviour, so it is destroyed after it.
    Control plain;
    plain.setName("Plain");
    YControlBase pb(&host, &plain);
    SetDesignerBuild(true);
    JsonNode saved(JsonNode::Kind::Object);
    pb.SavePropertys(&saved);
    EXPECT_EQ(compact(saved), R"({"name":"Plain"})");

    // A value that is no number or truth value goes down the property path.
    pb.SetProperty("width", "wide");
    // Text that is not a number leaves the width at its initial 0, and "maybe" below leaves the
    // clipping off.
    EXPECT_DOUBLE_EQ(plain.width(), 0);
    pb.SetProperty("clipChildren", "maybe");
    EXPECT_FALSE(plain.clipChildren());
    // Property names are trimmed and matched in any case.
    pb.SetProperty(" LEFT ", 3);
    EXPECT_DOUBLE_EQ(plain.position()->x(), 3);
}

TEST_F(ControlBaseTest, WindowScaleCoversPositionAndSize)
{
    host.winScale = 2.0f;
    auto nd = ParseTestJson(R"({"left":10,"top":5,"width":100,"height":40})");
    b->LoadAttr(nd.get());
    // Loading takes the scale from the host, so each of the four values is doubled.
    EXPECT_EQ(obj->boundsRect(), QRectF(20, 10, 200, 80));
    // The new scale applies to the values of the layout, not to those on screen: 10 * 0.5 = 5 and
    // 100 * 0.5 = 50. Scaling the current 20 and 200 would give 10 and 100.
    b->SetWinScale(0.5f);
    EXPECT_EQ(obj->boundsRect(), QRectF(5, 2, 50, 20)); // 2.5 rounds to even
}

TEST_F(ControlBaseTest, EffectsLoadOnlyEffectClassesAndRoundTrip)
{
    // A member that names a control class must not build it as an effect.
    ClassRegistry::instance().registerClass<Control>(ClassCategory::Control, "TText");
    auto nd = ParseTestJson(R"({"effects":{
        "GlowEffect":{"enabled":false,"softness":0.4,"glowColor":"0,255,0,255"},
        "NoSuchEffect":{"softness":1},
        "Text":{},
        " ":{},
        "ShadowEffect":{"distance":5,"shadowColor":"bad","trigger":"IsMouseOver=true"},
        "ScaleEffect":{"size":20,"direction":2},
        "WaveEffect":{"time":1.5,"waveSize":32}}})");
    b->LoadAttr(nd.get());
    // The control class was registered globally just for this load and must not stay for later
    // tests.
    ClassRegistry::instance().unregisterClass(ClassCategory::Control, "TText");
    // Seven members give four effects. The unknown name, the name of a control class and the blank
    // name are skipped.
    ASSERT_EQ(b->efList().size(), 4);
    EXPECT_TRUE(b->attrMap().isEmpty());
    for (vt::ui::Effect *ef : b->efList())
        EXPECT_EQ(ef->parent(), obj);
    // Skipped members take no place in the list, so the shadow comes directly after the glow.
    auto *shadow = qobject_cast<vt::ui::ShadowEffect *>(b->efList().at(1));
    ASSERT_TRUE(shadow);
    // A colour that cannot be read leaves the shadow black, and the rest of that effect is still
    // loaded.
    EXPECT_EQ(shadow->shadowColor(), QColor(0, 0, 0));
    EXPECT_EQ(shadow->trigger(), "IsMouseOver=true");

    SetDesignerBuild(true);
    JsonNode saved(JsonNode::Kind::Object);
    b->SaveEffects(&saved);
    const QString expected = R"({"effects":{"GlowEffect":{"enabled":false,"glowColor":"0,255,0,255"},)"
                             R"("ShadowEffect":{"trigger":"IsMouseOver=true","shadowColor":"0,0,0,255","distance":5.0},)"
                             R"("ScaleEffect":{"size":20.0,"direction":2},"WaveEffect":{"time":1.5,"waveSize":32.0}}})";
    EXPECT_EQ(compact(saved), expected);

    // Reloading frees the effects loaded before.
    QPointer<vt::ui::Effect> old = b->efList().first();
    b->LoadEffects(saved.find("effects"));
    EXPECT_TRUE(old.isNull());
    // Four and not eight: the list is replaced, and the old effects no longer hang on the object
    // as children.
    EXPECT_EQ(obj->findChildren<vt::ui::Effect *>(Qt::FindDirectChildrenOnly).size(), 4);
    JsonNode again(JsonNode::Kind::Object);
    b->SaveEffects(&again);
    EXPECT_EQ(compact(again), expected);

    // An effect at its initial values writes only what is always written.
    auto glow = ParseTestJson(R"({"GlowEffect":{}})");
    b->LoadEffects(glow.get());
    JsonNode plain(JsonNode::Kind::Object);
    b->SaveEffects(&plain);
    EXPECT_EQ(compact(plain), R"({"effects":{"GlowEffect":{"glowColor":"255,0,0,255"}}})");

    // Loading from null empties the list, and saving an empty list leaves out the effects member
    // altogether.
    b->LoadEffects(nullptr);
    JsonNode none(JsonNode::Kind::Object);
    b->SaveEffects(&none);
    EXPECT_EQ(compact(none), "{}");
}

TEST_F(ControlBaseTest, OnlyAChangedBindingValueRepaintsAnObjectWithEffects)
{
    // A clock's source tells its objects every second; a glow that shows only
    // under the mouse must not make the unchanged object repaint each time.
    b->LoadEffects(ParseTestJson(R"({"GlowEffect":{"trigger":"IsMouseOver=true"}})").get());
    ASSERT_EQ(b->efList().size(), 1);
    int repaints = 0;
    // The scene reports changes through the event loop, not during the call that causes them. The
    // helper below therefore processes events after the step before it looks at the count.
    QObject::connect(&scene, &QGraphicsScene::changed, [&repaints] { ++repaints; });
    // Events are processed once before the count is reset, so repaints still waiting from an
    // earlier step are not charged to this one.
    const auto repaintedBy = [&](const std::function<void()> &step) {
        QCoreApplication::processEvents();
        repaints = 0;
        step();
        QCoreApplication::processEvents();
        return repaints > 0;
    };
    EXPECT_TRUE(repaintedBy([&] { b->SetBindingDataSource("12:00"); }));
    // Updating without a new source keeps the value at "12:00", so there is nothing to draw again.
    EXPECT_FALSE(repaintedBy([&] { b->UpdateBindingValue(nullptr); }));
    EXPECT_FALSE(repaintedBy([&] { b->UpdateBindingValue(nullptr); }));
    EXPECT_TRUE(repaintedBy([&] { b->SetBindingDataSource("12:01"); }));
    EXPECT_TRUE(repaintedBy([&] { b->SetBindingDataSource(""); }));
}

TEST_F(ControlBaseTest, MenuItemsLoadAndSave)
{
    auto nd = ParseTestJson(R"({"menu":{"Open":{"onClick":"openAct"},"  ":{"onClick":"x"},
                                "Pinned":{"isChecked":true,"enabled":false}}})");
    b->LoadAttr(nd.get());
    // The entry whose name is blank is dropped, even though it has an action.
    ASSERT_EQ(b->miList().size(), 2);
    EXPECT_EQ(b->miList()[0]->Text, "Open");
    EXPECT_EQ(b->miList()[0]->OnClick, "openAct");
    EXPECT_TRUE(b->miList()[0]->Enabled);
    EXPECT_FALSE(b->miList()[0]->IsChecked);
    EXPECT_TRUE(b->miList()[1]->IsChecked);

    SetDesignerBuild(true);
    JsonNode saved(JsonNode::Kind::Object);
    b->SaveMenuItems(&saved);
    // Only values that differ from the defaults are written: an item is enabled and unchecked
    // unless the layout says otherwise.
    EXPECT_EQ(compact(saved), R"({"menu":{"Open":{"onClick":"openAct"},"Pinned":{"isChecked":true,"enabled":false}}})");

    QPointer<TYMenuItem> first = b->miList()[0];
    b->LoadMenuItems(saved.find("menu"));
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(b->miList().size(), 2);
}

TEST_F(ControlBaseTest, CommandsComeFromTheRegisteredTable)
{
    // The registered commands hold references to this list, so they must be removed from the
    // shared table before the test returns.
    QStringList ran;
    YControlBase::RegisterControlCommand({"move", [&](YControlBase &t, QObject *s, const TCmdParams &pms) {
                                              ran << QString("move %1 %2 %3").arg(&t == b.get()).arg(s == obj).arg(pms.value("x"));
                                          }});
    YControlBase::RegisterControlCommand({"changeProperty", [&](YControlBase &, QObject *, const TCmdParams &) {
                                              ran << "changeProperty";
                                          }});
    // Command names are trimmed and matched in any case, as the next line also shows with
    // changeproperty.
    EXPECT_TRUE(b->DoCmd(obj, " MOVE ", {{"x", "10"}}));
    EXPECT_TRUE(b->DoCmd(obj, "changeproperty", {}));
    // A script command goes to the host under the name in its target and returns false, the same
    // result as an unknown command. The host's record of calls tells the two apart.
    EXPECT_FALSE(b->DoCmd(obj, "script", {{"target", "fn"}}));
    EXPECT_FALSE(b->DoCmd(obj, "fly", {}));
    EXPECT_EQ(ran, QStringList({"move 1 1 10", "changeProperty"}));
    ASSERT_EQ(host.scriptCalls.size(), 1);
    EXPECT_EQ(host.scriptCalls[0].name, "fn");
    // The list follows the order of registration and holds just the registered commands, so script
    // is not in it.
    EXPECT_EQ(b->GetCmdList(), "move\r\nchangeProperty");
    YControlBase::UnregisterControlCommands();
    EXPECT_EQ(b->GetCmdList(), "");

    EXPECT_EQ(b->GetPropList(), "Position.X\r\nPosition.Y\r\nWidth\r\nHeight\r\nOpacity\r\nRotationAngle");
    for (const char *s : {"", "  ", "changeProperty", " SCRIPT "})
        EXPECT_FALSE(b->IsAnimationCmd(s)) << s;
    // The rule works by exclusion: apart from blanks, changeProperty and script, a name counts as
    // an animation, even one that no command has.
    for (const char *s : {"move", "changeVisible", "unknownThing"})
        EXPECT_TRUE(b->IsAnimationCmd(s)) << s;

    EXPECT_EQ(b->Events(), QStringList({"onClick", "onDblClick", "onMouseDown", "onMouseUp", "onMouseMove",
                                        "onMouseEnter", "onMouseLeave", "onMouseWheelUp", "onMouseWheelDown",
                                        "onLoad"}));
}

TEST_F(ControlBaseTest, TheDesignerOutlinesObjects)
{
    // A fixed scene rectangle starting at 0,0 is meant to let scene coordinates serve as pixel
    // positions in the rendered image.
    scene.setSceneRect(0, 0, 500, 500);
    const auto outlinePixels = [&] {
        const QImage img = scene.renderToImage();
        int count = 0;
        const QRect r = obj->mapRectToScene(obj->localRect()).toRect();
        // Counts the pixels that are not fully transparent along the object's top edge. A plain
        // control paints nothing, so whatever is found there belongs to the outline.
        for (int x = r.left(); x <= r.right(); ++x)
            if (qAlpha(img.pixel(x, r.top())) > 0)
                ++count;
        return count;
    };
    EXPECT_EQ(outlinePixels(), 0);
    b->IsEditMode = true;
    obj->repaint();
    // The edge is about 100 pixels long. Asking for more than 20 proves that an outline is there
    // without fixing how it is drawn.
    EXPECT_GT(outlinePixels(), 20);
}

#include "ControlBaseTest.moc"
