// Every object kind the scene builds: made by its type name from a layout
// node and written back with the same members.
#include "support/QtPrinters.h"
#include "support/SceneHostFake.h"

#include "platform/json/JsonNode.h"
#include "platform/ui/effects/EffectClasses.h"
#include "scene/KindRegistry.h"
#include "scene/ScaleEffect.h"
#include "scene/controls/ControlClasses.h"
#include "scene/controls/VtControls.h"
#include "scene/controls/VtViewPager.h"
#include "scene/kinds/SceneKinds.h"
#include "scene/kinds/YRectangleBase.h"

#include <QMap>

#include <gtest/gtest.h>

#include <memory>

using namespace vt::scene;

namespace {

// Members by name with their texts (the writer's order is its own).
QMap<QString, QString> members(const JsonNode &node)
{
    QMap<QString, QString> out;
    for (const auto &m : node.items())
        out.insert(m->name(), m->isNumber() ? QString::number(m->toFloat()) : m->toText());
    return out;
}

class SceneKindsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        RegisterSceneClassesForTests();
    }
    FakeSceneHost host;
};

} // namespace

TEST_F(SceneKindsTest, KindsComeBackWithTheSameMembers)
{
    struct Case
    {
        const char *type;
        const char *json; // members other than "type", each differing from its default
    } cases[] = {
        {"Layer", R"({"name":"L1","left":10,"top":20,"width":300,"height":200,"opacity":0.5,
                      "corner.xRadius":4.5,"corner.corners":"topleft,bottomright","corner.cornerType":1,
                      "background.color":"10,20,30,255","background.kind":1,"border.color":"255,0,0,128",
                      "border.kind":1,"border.size":2.5,"border.dash":2,"onClick":"act"})"},
        {"layer3D", R"({"name":"L3","width":200,"height":100,"RotationAngle.X":10,"RotationAngle.Y":31,
                        "RotationAngle.Z":-5,"Z_axis":40,"clipChildren":true})"},
        {"TEXT", R"({"name":"T1","text":"Hello","font.family":"Sans","font.size":20,"font.color":"0,0,255,255",
                     "font.style":"bold,italic","hAlign":1,"vAlign":2,"trimming":1})"},
        {"Text", R"({"name":"T2","text":"${Clock.time} now"})"},
        {"Image", R"({"name":"I1","src":"pics/a.png","overlaySrc":"pics/b.png","wrapMode":3,"hAlign":1,
                      "vAlign":2})"},
    };
    for (const Case &c : cases) {
        auto node = ParseTestJson(c.json);
        ASSERT_TRUE(node) << c.type;
        std::unique_ptr<QObject> obj(KindRegistry::Create(QLatin1String(c.type), &host));
        ASSERT_TRUE(obj) << c.type;
        EXPECT_EQ(KindRegistry::TypeNameOf(obj.get()), KindRegistry::CanonicalName(QLatin1String(c.type)));
        YObjectBase *b = GetYObjectBase(obj.get());
        ASSERT_TRUE(b) << c.type;
        // The loader names the object; the members do the rest.
        b->setName(node->find(QStringLiteral("name"))->toText());
        b->LoadAttr(node.get());
        JsonNode out(JsonNode::Kind::Object);
        b->SavePropertys(&out);
        EXPECT_EQ(members(out), members(*node)) << c.type;
    }
}

TEST_F(SceneKindsTest, KindDetails)
{
    // A picture without "wrapMode" keeps its own default and writes none.
    std::unique_ptr<QObject> img(KindRegistry::Create(QStringLiteral("Image"), &host));
    auto node = ParseTestJson(R"({"name":"I2"})");
    GetYObjectBase(img.get())->LoadAttr(node.get());
    JsonNode out(JsonNode::Kind::Object);
    GetYObjectBase(img.get())->SavePropertys(&out);
    EXPECT_EQ(out.find(QStringLiteral("wrapMode")), nullptr);
    EXPECT_TRUE(GetYObjectBase(img.get())->GetCmdList().contains(QStringLiteral("FlipHorz")));

    // Whole degrees for a 3D layer; its content layer carries the background.
    std::unique_ptr<QObject> l3(KindRegistry::Create(QStringLiteral("Layer3D"), &host));
    auto n3 = ParseTestJson(R"({"name":"L3","RotationAngle.Y":"30.6","background.color":"1,2,3,255",
                        "background.kind":1})");
    GetYObjectBase(l3.get())->LoadAttr(n3.get());
    auto *layer = qobject_cast<TVtLayer3D *>(l3.get());
    ASSERT_TRUE(layer);
    EXPECT_DOUBLE_EQ(layer->RotationAngle()->y(), 31);
    EXPECT_EQ(layer->Content()->fill()->color(), QColor(1, 2, 3));
    EXPECT_TRUE(GetYObjectBase(l3.get())->GetCmdList().contains(QStringLiteral("MoveZ")));

    // A bound text shows the label and keeps the tag text.
    host.labels.insert(QStringLiteral("clock.time"), QStringLiteral("12:30"));
    std::unique_ptr<QObject> txt(KindRegistry::Create(QStringLiteral("Text"), &host));
    auto nt = ParseTestJson(R"({"name":"T3","text":"${Clock.time}"})");
    GetYObjectBase(txt.get())->LoadAttr(nt.get());
    EXPECT_EQ(qobject_cast<TvtText *>(txt.get())->text(), QStringLiteral("12:30"));

    // The pager is made by name but has no behaviour.
    std::unique_ptr<QObject> pager(KindRegistry::Create(QStringLiteral("yViewPager"), &host));
    EXPECT_TRUE(qobject_cast<TvtViewPager *>(pager.get()));
    EXPECT_EQ(GetYObjectBase(pager.get()), nullptr);
}
