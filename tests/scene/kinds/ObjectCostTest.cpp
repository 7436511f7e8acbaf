// What a loaded visual object keeps: no connection from its control's mouse
// and paint signals to its behaviour (the control hands its events over
// itself), and none of the sub-objects most objects leave at their defaults
// (the behaviour's background and border, the picture rectangle's fill and
// stroke, the control's scale, rotation centre, margins and padding) until
// a member of theirs is used. A theme of thousands of objects pays for each
// of these per object.
#include "support/SceneHostFake.h"

#include "foundation/IniStore.h"
#include "platform/ui/Control.h"
#include "platform/ui/Scene.h"
#include "platform/ui/Shapes.h"
#include "platform/ui/SubObjects.h"
#include "scene/KindRegistry.h"
#include "scene/controls/ControlClasses.h"
#include "scene/kinds/YRectangleBase.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

using namespace vt::scene;
using vt::ui::Control;

namespace {

class ObjectCostTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { RegisterSceneClassesForTests(); }
    ObjectCostTest() { OpenConfigIni(dir.filePath(QStringLiteral("config.ini"))); }

    // An object of the kind loaded from members that name actions only.
    std::unique_ptr<QObject> load(const char *kind)
    {
        std::unique_ptr<QObject> obj(KindRegistry::Create(QString::fromLatin1(kind), &host));
        if (!obj)
            return obj;
        // The rectangle covers 10 to 110 by 10 to 70. No member touches a background, border or
        // other listed sub-object, so whatever madeBy() finds right after load() was made by
        // creation or loading itself.
        auto node = ParseTestJson(R"({"left":10,"top":10,"width":100,"height":60,"onMouseDown":"down",
            "onClick":"tap","onMouseEnter":"enter","onDblClick":"twice"})");
        GetYObjectBase(obj.get())->LoadAttr(node.get());
        return obj;
    }

    // Names in the order the host holds them, so a comparison checks the sequence as well as the
    // set.
    QStringList actionsRun() const
    {
        QStringList names;
        for (const auto &a : host.actions)
            names << a.name;
        return names;
    }

    QTemporaryDir dir;
    FakeSceneHost host;
};

const char *const kVisualKinds[] = {"Text", "Layer", "Image", "AnimateImage", "Layer3D", "Gif", "SwimLayer"};

// Whether an object has made one of its rarely used sub-objects. The const
// reads answer an object of the control's own only once it is made.
struct Made
{
    const char *what;
    bool (*probe)(QObject *obj);
};

// A StrokeBrush is a Brush too, so the search finds both and the predicate tells them apart: for T
// = Brush a child counts when the cast to StrokeBrush fails (false == false), for T = StrokeBrush
// when it succeeds (true == true). Searching the children avoids Background() and Border(), which
// could make the very object being looked for.
template <class T> bool ownBrush(QObject *obj)
{
    const auto brushes = GetYControlBase(obj)->findChildren<vt::ui::Brush *>(Qt::FindDirectChildrenOnly);
    return std::any_of(brushes.begin(), brushes.end(), [](vt::ui::Brush *b) {
        return std::is_same_v<T, vt::ui::StrokeBrush> == bool(qobject_cast<vt::ui::StrokeBrush *>(b));
    });
}

// Null for a control that is no Rectangle, in which case the fill and stroke probes answer false.
// The const pointer selects the const reads.
const vt::ui::Rectangle *rectangleOf(QObject *obj)
{
    return qobject_cast<const vt::ui::Rectangle *>(obj);
}

// The probes use the result without a null check, so the object must be a Control.
const Control *controlOf(QObject *obj)
{
    return qobject_cast<const Control *>(obj);
}

// The parent decides: a fill, scale or other part counts as made when the control itself is its
// parent. The order of the rows is the order of the names madeBy() returns, and the tests compare
// whole lists.
const Made kMade[] = {
    {"background", ownBrush<vt::ui::Brush>},
    {"border", ownBrush<vt::ui::StrokeBrush>},
    {"fill", [](QObject *o) { return rectangleOf(o) && rectangleOf(o)->fill()->parent() == o; }},
    {"stroke", [](QObject *o) { return rectangleOf(o) && rectangleOf(o)->stroke()->parent() == o; }},
    {"scale", [](QObject *o) { return controlOf(o)->scaleObject()->parent() == o; }},
    {"rotation centre", [](QObject *o) { return controlOf(o)->rotationCenter()->parent() == o; }},
    {"margins", [](QObject *o) { return controlOf(o)->margins()->parent() == o; }},
    {"padding", [](QObject *o) { return controlOf(o)->padding()->parent() == o; }},
};

std::vector<std::string> madeBy(QObject *obj)
{
    std::vector<std::string> made;
    for (const Made &m : kMade)
        if (m.probe(obj))
            made.emplace_back(m.what);
    return made;
}

TEST_F(ObjectCostTest, ALoadedObjectKeepsNoConnectionsToItsControlAndNoUnusedSubObjects)
{
    // Disconnecting everything from a signal tells whether anything was
    // connected to it.
    using Probe = bool (*)(Control *);
    const QPair<const char *, Probe> signalsOfControl[] = {
        {"onMouseDown", [](Control *c) { return QObject::disconnect(c, &Control::onMouseDown, nullptr, nullptr); }},
        {"onMouseMove", [](Control *c) { return QObject::disconnect(c, &Control::onMouseMove, nullptr, nullptr); }},
        {"onMouseUp", [](Control *c) { return QObject::disconnect(c, &Control::onMouseUp, nullptr, nullptr); }},
        {"onDblClick", [](Control *c) { return QObject::disconnect(c, &Control::onDblClick, nullptr, nullptr); }},
        {"onMouseEnter", [](Control *c) { return QObject::disconnect(c, &Control::onMouseEnter, nullptr, nullptr); }},
        {"onMouseLeave", [](Control *c) { return QObject::disconnect(c, &Control::onMouseLeave, nullptr, nullptr); }},
        {"onMouseWheel", [](Control *c) { return QObject::disconnect(c, &Control::onMouseWheel, nullptr, nullptr); }},
        {"onPainting", [](Control *c) { return QObject::disconnect(c, &Control::onPainting, nullptr, nullptr); }},
        {"onPaint", [](Control *c) { return QObject::disconnect(c, &Control::onPaint, nullptr, nullptr); }},
    };
    for (const char *kind : kVisualKinds) {
        SCOPED_TRACE(kind);
        auto obj = load(kind);
        ASSERT_TRUE(obj);
        auto *control = qobject_cast<Control *>(obj.get());
        ASSERT_TRUE(control);
        // Probing removes whatever was connected, so it needs an object that is not used for
        // events afterwards; obj is new for each kind.
        for (const auto &signal : signalsOfControl)
            EXPECT_FALSE(signal.second(control)) << signal.first;
        // ownBrush() dereferences this result, so it has to be checked before madeBy() runs.
        ASSERT_TRUE(GetYControlBase(obj.get()));
        // A 3D layer's background is its content layer's fill, so it has one.
        const std::vector<std::string> expected =
            qstrcmp(kind, "Layer3D") == 0 ? std::vector<std::string>{"background"} : std::vector<std::string>{};
        // Comparing the complete list catches an extra sub-object as well as a Layer3D without its
        // background.
        EXPECT_EQ(madeBy(obj.get()), expected);
    }
}

TEST_F(ObjectCostTest, TheControlsEventsStillRunTheObjectsActions)
{
    for (const char *kind : kVisualKinds) {
        SCOPED_TRACE(kind);
        // The host is shared by the seven kinds; without this the second kind would see eight
        // names instead of four.
        host.actions.clear();
        vt::ui::Scene scene;
        scene.setSceneRect(0, 0, 300, 200);
        auto obj = load(kind);
        ASSERT_TRUE(obj);
        auto *control = qobject_cast<Control *>(obj.get());
        scene.addItem(control);
        // Lies inside the 100 x 60 control at (10, 10) whether it is read in the control's own
        // coordinates or in the scene's.
        const QPointF inside(20, 20);
        // The events go straight to the control, and no click is sent: "tap" has to come out of
        // the press and release. The JSON names no action for the release itself.
        control->mouseEnter();
        control->mouseDown(vt::ui::MouseButton::Left, {}, inside);
        control->mouseUp(vt::ui::MouseButton::Left, {}, inside);
        control->dblClick();
        EXPECT_EQ(actionsRun(), (QStringList{"enter", "down", "tap", "twice"}));
        scene.removeItem(control);
    }
}

TEST_F(ObjectCostTest, ASubObjectIsMadeOnceAMemberOfItsIsSetAndTakesTheValue)
{
    struct Case
    {
        const char *kind;
        const char *member;
        QVariant value;
        std::vector<std::string> made;
        // Reads back what the member set.
        std::function<bool(QObject *)> took;
    };
    const auto rect = [](QObject *obj) { return qobject_cast<YRectangleBase *>(GetYObjectBase(obj)); };
    // Rows whose reader just returns true test only that the sub-object is made. corner.xRadius
    // takes its value without making any of the listed ones. In the lists of four, "1,2,3,4" puts
    // 4 in the bottom margin and "5,6,7,8" puts 5 in the left padding.
    const Case cases[] = {
        {"Layer", "background.color", QStringLiteral("10,20,30,255"), {"background"},
         [&](QObject *o) { return rect(o)->Background()->color() == QColor(10, 20, 30); }},
        {"Layer", "background.bitmap.wrapMode", 1, {"background"}, [](QObject *) { return true; }},
        {"Layer", "border.size", 3, {"border"}, [&](QObject *o) { return rect(o)->Border()->thickness() == 3; }},
        {"Layer", "border.kind", 1, {"border"}, [](QObject *) { return true; }},
        {"Layer", "corner.xRadius", 4, {}, [&](QObject *o) { return rect(o)->xRadius() == 4; }},
        {"Image", "Fill.Color", QColor(1, 2, 3), {"fill"},
         [&](QObject *o) { return rectangleOf(o)->fill()->color() == QColor(1, 2, 3); }},
        {"Image", "Stroke.Thickness", 5, {"stroke"}, [&](QObject *o) { return rectangleOf(o)->stroke()->thickness() == 5; }},
        {"Image", "Scale.X", 2, {"scale"}, [&](QObject *o) { return controlOf(o)->scaleObject()->x() == 2; }},
        {"Text", "rotateCenter.x", 0.25, {"rotation centre"},
         [&](QObject *o) { return controlOf(o)->rotationCenter()->x() == 0.25; }},
        {"Image", "margins", QStringLiteral("1,2,3,4"), {"margins"},
         [&](QObject *o) { return controlOf(o)->margins()->bottom() == 4; }},
        {"Layer", "padding", QStringLiteral("5,6,7,8"), {"padding"},
         [&](QObject *o) { return controlOf(o)->padding()->left() == 5; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.member);
        // A new object per row, so nothing made by an earlier row counts.
        auto obj = load(c.kind);
        ASSERT_TRUE(obj);
        GetYObjectBase(obj.get())->SetProperty(QString::fromLatin1(c.member), c.value);
        // Must come before took(), whose readers call Background() and Border() and could
        // themselves make the sub-object.
        EXPECT_EQ(madeBy(obj.get()), c.made);
        EXPECT_TRUE(c.took(obj.get()));
    }
}

TEST_F(ObjectCostTest, TheBorderMadeLateKeepsTheWindowScale)
{
    // Scaling reaches the thickness before anything makes the border.
    host.winScale = 2;
    // The scale has to be in the host before this load. The JSON sets no border, so the thickness
    // read below is the default one, scaled.
    auto obj = load("Layer");
    auto *rect = qobject_cast<YRectangleBase *>(GetYObjectBase(obj.get()));
    ASSERT_TRUE(rect);
    // Searched at any depth, and before the first call of Border() in this test.
    EXPECT_TRUE(rect->findChildren<vt::ui::StrokeBrush *>().isEmpty());
    EXPECT_DOUBLE_EQ(rect->Border()->thickness(), 2);
    // The border has been asked for by now, so this covers a later change of scale. The result is
    // 3, not 2 x 3 = 6: the new scale replaces the old one.
    rect->SetWinScale(3);
    EXPECT_DOUBLE_EQ(rect->Border()->thickness(), 3);
}

} // namespace
