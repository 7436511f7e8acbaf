// What a loaded visual object keeps: no connection from its control's mouse
// and paint signals to its behaviour (the control hands its events over
// itself), and no background or border brush until a member of theirs is
// used. A theme of thousands of objects pays for each of these per object.
#include "support/SceneHostFake.h"

#include "foundation/IniStore.h"
#include "platform/ui/Control.h"
#include "platform/ui/Scene.h"
#include "platform/ui/SubObjects.h"
#include "scene/KindRegistry.h"
#include "scene/controls/ControlClasses.h"
#include "scene/kinds/YRectangleBase.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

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
        auto node = ParseTestJson(R"({"left":10,"top":10,"width":100,"height":60,"onMouseDown":"down",
            "onClick":"tap","onMouseEnter":"enter","onDblClick":"twice"})");
        GetYObjectBase(obj.get())->LoadAttr(node.get());
        return obj;
    }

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

TEST_F(ObjectCostTest, ALoadedObjectKeepsNoConnectionsToItsControlAndNoUnusedBrushes)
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
        for (const auto &signal : signalsOfControl)
            EXPECT_FALSE(signal.second(control)) << signal.first;
        YControlBase *behaviour = GetYControlBase(obj.get());
        ASSERT_TRUE(behaviour);
        // A 3D layer's background is its content layer's fill, so it has one.
        if (qstrcmp(kind, "Layer3D") != 0) {
            EXPECT_TRUE(behaviour->findChildren<vt::ui::Brush *>().isEmpty());
        }
    }
}

TEST_F(ObjectCostTest, TheControlsEventsStillRunTheObjectsActions)
{
    for (const char *kind : kVisualKinds) {
        SCOPED_TRACE(kind);
        host.actions.clear();
        vt::ui::Scene scene;
        scene.setSceneRect(0, 0, 300, 200);
        auto obj = load(kind);
        ASSERT_TRUE(obj);
        auto *control = qobject_cast<Control *>(obj.get());
        scene.addItem(control);
        const QPointF inside(20, 20);
        control->mouseEnter();
        control->mouseDown(vt::ui::MouseButton::Left, {}, inside);
        control->mouseUp(vt::ui::MouseButton::Left, {}, inside);
        control->dblClick();
        EXPECT_EQ(actionsRun(), (QStringList{"enter", "down", "tap", "twice"}));
        scene.removeItem(control);
    }
}

TEST_F(ObjectCostTest, ABrushIsMadeOnceAMemberOfItsIsSet)
{
    struct Case
    {
        const char *member;
        QVariant value;
        bool background, border;
    };
    const Case cases[] = {
        {"background.color", QStringLiteral("10,20,30,255"), true, false},
        {"background.bitmap.wrapMode", 1, true, false},
        {"border.size", 3, false, true},
        {"border.kind", 1, false, true},
        {"corner.xRadius", 4, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.member);
        auto obj = load("Layer");
        auto *rect = qobject_cast<YRectangleBase *>(GetYObjectBase(obj.get()));
        ASSERT_TRUE(rect);
        rect->SetProperty(QString::fromLatin1(c.member), c.value);
        const auto brushes = rect->findChildren<vt::ui::Brush *>(Qt::FindDirectChildrenOnly);
        const bool hasBorder = std::any_of(brushes.begin(), brushes.end(),
                                           [](auto *b) { return qobject_cast<vt::ui::StrokeBrush *>(b); });
        EXPECT_EQ(brushes.size() - (hasBorder ? 1 : 0) > 0, c.background);
        EXPECT_EQ(hasBorder, c.border);
    }
}

TEST_F(ObjectCostTest, TheBorderMadeLateKeepsTheWindowScale)
{
    // Scaling reaches the thickness before anything makes the border.
    host.winScale = 2;
    auto obj = load("Layer");
    auto *rect = qobject_cast<YRectangleBase *>(GetYObjectBase(obj.get()));
    ASSERT_TRUE(rect);
    EXPECT_TRUE(rect->findChildren<vt::ui::StrokeBrush *>().isEmpty());
    EXPECT_DOUBLE_EQ(rect->Border()->thickness(), 2);
    rect->SetWinScale(3);
    EXPECT_DOUBLE_EQ(rect->Border()->thickness(), 3);
}

} // namespace
