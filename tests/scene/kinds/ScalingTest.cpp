// Scaling with the window: every design-size value of an object (position,
// size, a text's font size, a rectangle's radii and border) follows the
// window scale, whether it came from the layout, a changeProperty command,
// a command animation or a script.
#include "support/QtPrinters.h"
#include "support/SceneHostFake.h"

#include "foundation/IniStore.h"
#include "platform/ui/SubObjects.h"
#include "platform/ui/effects/EffectClasses.h"
#include "scene/KindRegistry.h"
#include "scene/ScaleEffect.h"
#include "scene/YControlBase.h"
#include "scene/controls/ControlClasses.h"
#include "scene/controls/VtControls.h"
#include "scene/kinds/SceneKinds.h"
#include "scene/kinds/YRectangleBase.h"
#include "scene/lua/LuaReflection.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace vt::scene;

namespace {

class ScalingTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        RegisterSceneClassesForTests();
    }
    // The members are built before this body runs, so the temporary directory already exists when
    // its path is used.
    ScalingTest() { OpenConfigIni(dir.filePath(QStringLiteral("config.ini"))); }

    // A kind loaded from a layout fragment at the host's window scale.
    std::unique_ptr<QObject> load(const char *type, const char *json)
    {
        auto node = ParseTestJson(json);
        EXPECT_TRUE(node);
        std::unique_ptr<QObject> obj(KindRegistry::Create(QLatin1String(type), &host));
        EXPECT_TRUE(obj) << type;
        // The host's scale must be set before this call. An object without scene behaviour is
        // returned as created, with no members loaded.
        if (YObjectBase *b = obj ? GetYObjectBase(obj.get()) : nullptr) {
            // The name is also the section under which saved values are stored; the config check
            // further down reads from it.
            b->setName(QStringLiteral("Obj"));
            b->LoadAttr(node.get());
        }
        return obj;
    }

    QTemporaryDir dir;
    FakeSceneHost host;
};

// Gives -1 for an object that is not a text, so a wrong kind fails the comparison instead of
// dereferencing null.
double fontSizeOf(QObject *obj)
{
    auto *t = qobject_cast<TvtText *>(obj);
    return t ? t->font()->size() : -1;
}

} // namespace

TEST_F(ScalingTest, EveryKindScalesItsDesignValues)
{
    // A bare list of members without braces. A kind's extra members are put in front of it, so a
    // text that is not empty must end with a comma.
    constexpr const char *kGeometry = R"("left":10,"top":20,"width":100,"height":40,
        "corner.xRadius":8,"corner.yRadius":6,"border.size":2,"border.kind":1)";
    struct Kind
    {
        const char *type;
        const char *extra;
        bool hasFont;
    } kinds[] = {
        {"Text", R"("text":"12:34","font.size":20,)", true},
        {"Image", "", false},
        {"Layer", "", false},
        {"Layer3D", "", false},
    };
    // The three scales are exact in binary, so the products can be compared without a wider
    // tolerance.
    for (const Kind &k : kinds)
        for (const float scale : {0.5f, 1.0f, 2.0f}) {
            SCOPED_TRACE(testing::Message() << k.type << " at " << scale);
            // Set before loading, because the members are scaled while they are read.
            host.winScale = scale;
            const std::string json = std::string("{") + k.extra + kGeometry + "}";
            auto obj = load(k.type, json.c_str());
            ASSERT_TRUE(obj);
            auto *c = qobject_cast<vt::ui::Control *>(obj.get());
            auto *r = qobject_cast<YRectangleBase *>(GetYObjectBase(obj.get()));
            ASSERT_TRUE(c && r);
            // At scale 0.5 the design values 10, 20, 100 and 40 become 5, 10, 50 and 20, the radii
            // 4 and 3, and the border 1.
            EXPECT_DOUBLE_EQ(c->position()->x(), 10 * scale);
            EXPECT_DOUBLE_EQ(c->position()->y(), 20 * scale);
            EXPECT_DOUBLE_EQ(c->width(), 100 * scale);
            EXPECT_DOUBLE_EQ(c->height(), 40 * scale);
            EXPECT_FLOAT_EQ(r->xRadius(), 8 * scale);
            EXPECT_FLOAT_EQ(r->yRadius(), 6 * scale);
            EXPECT_DOUBLE_EQ(r->Border()->thickness(), 2 * scale);
            if (k.hasFont) {
                EXPECT_DOUBLE_EQ(fontSizeOf(obj.get()), 20 * scale);
            }
        }
}

TEST_F(ScalingTest, ARoundShapeStaysRound)
{
    // A page dot: a square whose radius is half its side.
    host.winScale = 2.0f;
    auto obj = load("Layer", R"({"width":12,"height":12,"corner.xRadius":6,"corner.yRadius":6})");
    auto *c = qobject_cast<vt::ui::Control *>(obj.get());
    auto *r = qobject_cast<YRectangleBase *>(GetYObjectBase(obj.get()));
    ASSERT_TRUE(c && r);
    EXPECT_DOUBLE_EQ(c->width(), c->height());
    // Side 12 becomes 24 and radius 6 becomes 12, so twice the radius is still the side. Scaling
    // only one of the two would break the circle.
    EXPECT_FLOAT_EQ(r->xRadius() * 2, float(c->width()));
    EXPECT_FLOAT_EQ(r->yRadius() * 2, float(c->height()));
}

TEST_F(ScalingTest, ANewWindowScaleStartsFromTheDesignValues)
{
    host.winScale = 1.5f;
    auto obj = load("Text", R"({"text":"x","width":100,"height":20,"font.size":10,"corner.xRadius":4})");
    YObjectBase *b = GetYObjectBase(obj.get());
    auto *r = qobject_cast<YRectangleBase *>(b);
    ASSERT_TRUE(r);
    // Design size 10 at scale 1.5.
    EXPECT_DOUBLE_EQ(fontSizeOf(obj.get()), 15);
    // The new scale replaces the old one and does not multiply what is shown: 10 * 3 gives 30,
    // while starting from the shown 15 would give 45. The radius goes from 4 to 12 and the width
    // from 100 to 300 in the same way.
    b->SetWinScale(3.0f);
    EXPECT_DOUBLE_EQ(fontSizeOf(obj.get()), 30);
    EXPECT_FLOAT_EQ(r->xRadius(), 12);
    EXPECT_DOUBLE_EQ(qobject_cast<vt::ui::Control *>(obj.get())->width(), 300);
}

TEST_F(ScalingTest, LaterWritesInDesignUnitsScaleToo)
{
    host.winScale = 2.0f;
    auto obj = load("Text", R"({"text":"x","width":100,"height":20,"font.size":10,"corner.xRadius":4})");
    YObjectBase *b = GetYObjectBase(obj.get());
    auto *r = qobject_cast<YRectangleBase *>(b);
    ASSERT_TRUE(r);

    // changeProperty: design units in and saved, screen units shown; the
    // saved value comes back at the screen's scale.
    b->DoCmd(nullptr, QStringLiteral("changeProperty"),
             {{QStringLiteral("property"), QStringLiteral("font.size")}, {QStringLiteral("value"), QStringLiteral("14")},
              {QStringLiteral("autoSave"), QStringLiteral("1")}});
    EXPECT_DOUBLE_EQ(fontSizeOf(obj.get()), 28);
    // The saved text is the design value 14, not the 28 on screen. A saved 28 would be doubled
    // again on the next load and show as 56.
    EXPECT_EQ(ReadConfigStr(QStringLiteral("Obj"), QStringLiteral("font.size"), QString()), QStringLiteral("14"));
    b->LoadConfig();
    EXPECT_DOUBLE_EQ(fontSizeOf(obj.get()), 28);
    b->DoCmd(nullptr, QStringLiteral("changeProperty"),
             {{QStringLiteral("property"), QStringLiteral("corner.xRadius")}, {QStringLiteral("value"), QStringLiteral("5")}});
    // Design radius 5 at scale 2. This command does not ask for saving, so only the live object is
    // checked.
    EXPECT_FLOAT_EQ(r->xRadius(), 10);

    // A command animation over a design-size value (at once: no duration).
    b->DoCmd(nullptr, QStringLiteral("customAni"),
             {{QStringLiteral("propertyName"), QStringLiteral("font.size")}, {QStringLiteral("startValue"), QStringLiteral("6")},
              {QStringLiteral("stopValue"), QStringLiteral("9")}, {QStringLiteral("duration"), QStringLiteral("0")}});
    // With no duration the stop value holds as soon as the command returns: 9 * 2 = 18. The start
    // value would have shown 12.
    EXPECT_DOUBLE_EQ(fontSizeOf(obj.get()), 18);

    // A script's write of a path.
    vt::lua::WritePropertyPath(obj.get(), QStringLiteral("font.size"), QStringLiteral("11"));
    // The path is written as text in design units, 11 * 2 = 22, like the command above.
    EXPECT_DOUBLE_EQ(fontSizeOf(obj.get()), 22);

    // The last design value is where a new scale starts.
    b->SetWinScale(3.0f);
    // Counts from the latest writes, 11 * 3 = 33 and 5 * 3 = 15. The loaded values 10 and 4 would
    // give 30 and 12.
    EXPECT_DOUBLE_EQ(fontSizeOf(obj.get()), 33);
    EXPECT_FLOAT_EQ(r->xRadius(), 15);
}
