// Numbers a theme cannot be trusted with: NaN, infinities, 1e300 and
// negative sizes through every road into the scene (the layout, the
// changeProperty command, each command animation). Nothing hangs, nothing
// ends at NaN or off into infinity, and a number becomes an enumeration only
// when it names one of its values.
#include "support/ManualAnimationClock.h"
#include "support/QtPrinters.h"
#include "support/SceneHostFake.h"

#include "foundation/IniStore.h"
#include "platform/ui/CheckedNumber.h"
#include "platform/ui/PropertyResolver.h"
#include "platform/ui/Scene.h"
#include "platform/ui/SubObjects.h"
#include "platform/ui/effects/EffectClasses.h"
#include "scene/KindRegistry.h"
#include "scene/ScaleEffect.h"
#include "scene/YControlBase.h"
#include "scene/controls/ControlClasses.h"
#include "scene/controls/VtControls.h"
#include "scene/controls/VtImage.h"
#include "scene/kinds/SceneKinds.h"
#include "scene/kinds/WallpaperAttr.h"
#include "scene/kinds/YRectangleBase.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace vt::scene;
using vt::ui::kMaxCoordinate;

namespace {

// Each test gets a fresh fixture with its own config file, clock, host and scene. Objects from
// load() are locals of the test body, so they are destroyed while the host and scene they were
// given still exist.
class NumbersTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        RegisterSceneClassesForTests();
    }
    // The members are constructed before this body runs, so dir is ready although it is declared
    // further down.
    NumbersTest() { OpenConfigIni(dir.filePath(QStringLiteral("config.ini"))); }

    // Creates the object, loads the JSON into its behaviour and puts it in the scene if it is a
    // control. ASSERT cannot be used in a function with a result, so JSON that fails to parse is
    // reported and the object comes back without attributes; a kind that cannot be created comes
    // back as null.
    std::unique_ptr<QObject> load(const char *type, const QByteArray &json)
    {
        auto node = ParseTestJson(json.constData());
        EXPECT_TRUE(node) << json.constData();
        std::unique_ptr<QObject> obj(KindRegistry::Create(QLatin1String(type), &host));
        if (YObjectBase *b = obj ? GetYObjectBase(obj.get()) : nullptr) {
            b->setName(QStringLiteral("Obj"));
            if (node)
                b->LoadAttr(node.get());
        }
        if (auto *c = qobject_cast<vt::ui::Control *>(obj.get()))
            scene.addItem(c);
        return obj;
    }

    QTemporaryDir dir;
    vt::testing::ManualAnimationClock clock;
    FakeSceneHost host;
    vt::ui::Scene scene;
};

// Both bounds are included: a width of 0 or of exactly kMaxCoordinate passes. NaN and the
// infinities fail at isfinite, whatever the bounds.
bool usable(double v, double lo, double hi)
{
    return std::isfinite(v) && v >= lo && v <= hi;
}

// Where a control stands must be somewhere on (or near) a screen.
void expectSane(QObject *obj, const char *what)
{
    auto *c = qobject_cast<vt::ui::Control *>(obj);
    ASSERT_TRUE(c) << what;
    EXPECT_TRUE(usable(c->position()->x(), -kMaxCoordinate, kMaxCoordinate)) << what << " x " << c->position()->x();
    EXPECT_TRUE(usable(c->position()->y(), -kMaxCoordinate, kMaxCoordinate)) << what << " y " << c->position()->y();
    EXPECT_TRUE(usable(c->width(), 0, kMaxCoordinate)) << what << " width " << c->width();
    EXPECT_TRUE(usable(c->height(), 0, kMaxCoordinate)) << what << " height " << c->height();
    EXPECT_TRUE(std::isfinite(c->rotationAngle())) << what;
    EXPECT_TRUE(usable(c->opacity(), 0, 1)) << what;
    // Radius and border belong to the behaviour, not to the control; an object whose behaviour is
    // no YRectangleBase skips them.
    if (auto *r = qobject_cast<YRectangleBase *>(GetYObjectBase(obj))) {
        EXPECT_TRUE(usable(r->xRadius(), 0, kMaxCoordinate)) << what << " radius " << r->xRadius();
        EXPECT_TRUE(usable(r->Border()->thickness(), 0, kMaxCoordinate)) << what;
    }
    if (auto *t = qobject_cast<TvtText *>(obj)) {
        EXPECT_TRUE(usable(t->font()->size(), 0, kMaxCoordinate)) << what << " font " << t->font()->size();
    }
}

} // namespace

// Seven values times eleven members give 77 objects, each with one bad member, so a failure names
// the exact JSON that caused it.
TEST_F(NumbersTest, LayoutNumbersAreCheckedWhereTheyEnter)
{
    // JSON has no literal for NaN or infinity, so the first three are strings and carry their own
    // quotation marks. With the member left, the first one becomes {"text":"t","left":"NaN"}.
    const char *values[] = {"\"NaN\"", "\"inf\"", "\"-Infinity\"", "1e300", "-1e300", "-50", "1e30"};
    const char *members[] = {"left", "top", "width", "height", "opacity", "rotationAngle", "corner.xRadius",
                             "border.size", "font.size", "Position.X", "scale.x"};
    for (const char *value : values)
        for (const char *member : members) {
            const QByteArray json = QByteArray("{\"text\":\"t\",\"") + member + "\":" + value + "}";
            auto obj = load("Text", json);
            expectSane(obj.get(), json.constData());
        }
}

// 99, -1, 7 and 1e12 name no value of their enumerations, and each property ends at a fallback.
// 1e12 does not fit a 32-bit int either, so the check has to come before any narrowing to one.
TEST_F(NumbersTest, ANumberBecomesAnEnumerationOnlyWhenItNamesOne)
{
    auto image = load("Image", R"({"wrapMode":99,"hAlign":-1,"background.kind":7,"border.dash":1e12})");
    auto *img = qobject_cast<TvtImage *>(image.get());
    ASSERT_TRUE(img);
    EXPECT_EQ(img->WrapMode(), TvtImage::FitMax); // the control's own default
    EXPECT_EQ(img->hAlign(), TvtImage::iaNear);
    auto *r = qobject_cast<YRectangleBase *>(GetYObjectBase(image.get()));
    EXPECT_EQ(r->Background()->kind(), vt::ui::BrushKind::None);
    EXPECT_EQ(r->Border()->dash(), vt::ui::StrokeDash::Solid);

    // The background of a theme or page.
    TvtImage page(nullptr);
    auto node = ParseTestJson(R"({"wrapMode":42,"hAlign":3,"vAlign":2})");
    // The loader is called directly on an image outside any scene. Its fallback for wrapMode is
    // not the Image kind's: 42 ends at StretchFit where 99 above gave FitMax. hAlign 3 ends at
    // enumeration value 1, while vAlign 2 comes through as iaFar.
    LoadWallpaperAttr(&page, node.get());
    EXPECT_EQ(page.WrapMode(), TvtImage::StretchFit);
    EXPECT_EQ(page.hAlign(), TvtImage::TYImageAlign(1));
    EXPECT_EQ(page.vAlign(), TvtImage::iaFar);
}

// Five values times eleven commands give 55 cases, each run on a fresh object.
TEST_F(NumbersTest, CommandsWithHostileNumbersNeitherHangNorThrowObjectsAway)
{
    struct Case
    {
        const char *type;
        const char *cmd;
        TCmdParams pms;
    };
    // 1e300 is beyond a float, while 3e38 lies just under its limit of about 3.4e38 and can still
    // overflow in later arithmetic, such as doubling.
    const QString nan = QStringLiteral("NaN"), huge = QStringLiteral("1e300"), big = QStringLiteral("3e38");
    QList<Case> cases;
    for (const QString &v : {nan, huge, big, QStringLiteral("-1e30"), QStringLiteral("inf")}) {
        const TCmdParams timing{{QStringLiteral("duration"), v}, {QStringLiteral("loop"), QStringLiteral("1")},
                                {QStringLiteral("autoReverse"), QStringLiteral("1")}};
        // Adds the hostile duration, loop and autoReverse to a command's own parameters, which use
        // other keys. changeVisible has no number of its own and meets the bad value only through
        // this timing.
        auto with = [&](TCmdParams p) {
            for (auto it = timing.cbegin(); it != timing.cend(); ++it)
                p.insert(it.key(), it.value());
            return p;
        };
        cases << Case{"Layer", "changeProperty", {{QStringLiteral("property"), QStringLiteral("width")}, {QStringLiteral("value"), v}}}
              << Case{"Text", "changeProperty", {{QStringLiteral("property"), QStringLiteral("font.size")}, {QStringLiteral("value"), v}}}
              << Case{"Layer", "changeProperty", {{QStringLiteral("property"), QStringLiteral("Opacity")}, {QStringLiteral("value"), v}}}
              << Case{"Layer", "move", with({{QStringLiteral("x"), v}, {QStringLiteral("y"), v}, {QStringLiteral("mode"), QStringLiteral("moveTo")}})}
              << Case{"Layer", "resize", with({{QStringLiteral("w"), v}, {QStringLiteral("h"), v}, {QStringLiteral("mode"), QStringLiteral("resizeTo")}})}
              << Case{"Layer", "rotation", with({{QStringLiteral("angle"), v}})}
              << Case{"Layer", "scale", with({{QStringLiteral("size"), v}})}
              << Case{"Layer", "customAni", with({{QStringLiteral("propertyName"), QStringLiteral("Position.X")},
                                                  {QStringLiteral("startValue"), v}, {QStringLiteral("stopValue"), v}})}
              << Case{"Layer", "changeVisible", with({{QStringLiteral("mode"), QStringLiteral("hide")}})}
              << Case{"Layer3D", "flip3d", with({{QStringLiteral("angle"), v}})}
              << Case{"Layer3D", "MoveZ", with({{QStringLiteral("z_axis"), v}})};
    }
    QElapsedTimer watch;
    watch.start();
    for (const Case &c : cases) {
        const QByteArray what = QByteArray(c.type) + " " + c.cmd + " " + c.pms.values().join(u' ').toUtf8();
        // The start values lie well inside the limits, so a value that is out of range afterwards
        // comes from the command.
        auto obj = load(c.type, R"({"text":"t","left":10,"top":10,"width":50,"height":50})");
        YObjectBase *b = GetYObjectBase(obj.get());
        ASSERT_TRUE(b) << what.constData();
        b->DoCmd(nullptr, QString::fromLatin1(c.cmd), c.pms);
        // Frames of a looping animation: each must end.
        for (int i = 0; i < 5; ++i)
            clock.advance(1e3);
        expectSane(obj.get(), what.constData());
    }
    // Milliseconds for the whole list, about 360 per case with its five frames.
    EXPECT_LT(watch.elapsed(), 20000);
}

TEST_F(NumbersTest, APropertyWriteRefusesWhatIsNoNumber)
{
    auto obj = load("Layer", R"({"left":10,"width":50})");
    auto *c = qobject_cast<vt::ui::Control *>(obj.get());
    // A double, a float (INFINITY is a float constant) and two strings, so numeric variants and
    // parsed text are both tried.
    for (const QVariant &v : {QVariant(std::nan("")), QVariant(INFINITY), QVariant(QStringLiteral("nan")),
                              QVariant(QStringLiteral("-inf"))}) {
        EXPECT_FALSE(vt::ui::SetPropertyByPath(c, u"Width", v)) << v.toString().toStdString();
        EXPECT_FALSE(vt::ui::SetPropertyByPath(c, u"Position.X", v)) << v.toString().toStdString();
    }
    EXPECT_EQ(c->width(), 50);
    EXPECT_EQ(c->position()->x(), 10);
    // Huge values are clamped, negative sizes end at 0.
    EXPECT_TRUE(vt::ui::SetPropertyByPath(c, u"Width", 1e300));
    // Out of range is not refused: the write returns true and the value lands exactly on the
    // limit.
    EXPECT_EQ(c->width(), kMaxCoordinate);
    EXPECT_TRUE(vt::ui::SetPropertyByPath(c, u"Height", -5));
    EXPECT_EQ(c->height(), 0);
}
