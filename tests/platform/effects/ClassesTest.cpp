// The effect and transition classes as the rest of the system reaches them:
// by framework name in the class registry, through the property resolver,
// with the defaults that saved themes leave out, and the transitions' ends.
#include "EffectTestSupport.h"

#include "platform/ui/ClassRegistry.h"
#include "platform/ui/PropertyResolver.h"
#include "platform/ui/effects/Effect.h"
#include "platform/ui/effects/EffectClasses.h"
#include "platform/ui/effects/EffectStack.h"
#include "platform/ui/effects/TransitionEffect.h"

#include <gtest/gtest.h>

#include <memory>

using namespace vt::ui;
using namespace vt::ui::test;

namespace {

// Registers the classes on each call, so registration has to tolerate being repeated. The caller
// owns the result even when the owner has become its parent: destroying a QObject takes it off its
// parent's child list, so nothing is deleted twice as long as the pointer goes before the parent
// does.
std::unique_ptr<QObject> make(ClassCategory category, const char *name, QObject *owner = nullptr)
{
    registerEffectClasses();
    return std::unique_ptr<QObject>(ClassRegistry::instance().create(category, QString::fromLatin1(name), owner));
}

} // namespace

// The show-or-hide command looks a transition up as "T" + style +
// "TransitionEffect", without case; effect names never build a transition
// and the other way round.
TEST(EffectClasses, TransitionsAndEffectsByTheirNames)
{
    // This test asks the registry directly instead of going through make(), so it has to register
    // the classes itself.
    registerEffectClasses();
    ClassRegistry &r = ClassRegistry::instance();
    for (const char *style : {"Fade", "FlashFade", "Blur", "Ripple", "Wave", "Water", "Dissolve", "Wiggle", "Circle",
                              "Pixelate", "Crumple", "Magnify", "Drop", "Bright", "Slide", "Swirl"}) {
        SCOPED_TRACE(style);
        const QString name = QStringLiteral("T%1TransitionEffect").arg(QString::fromLatin1(style));
        // The lookup uses a lower-case name, for example "tfadetransitioneffect" for the style
        // "Fade", while nameOf() must still give back the registered spelling
        // "TFadeTransitionEffect".
        std::unique_ptr<QObject> t(r.create(ClassCategory::Transition, name.toLower()));
        ASSERT_NE(qobject_cast<TransitionEffect *>(t.get()), nullptr);
        EXPECT_EQ(r.nameOf(t.get()), name);
        EXPECT_FALSE(r.contains(ClassCategory::Effect, name));
    }
    for (const char *name : {"TGlowEffect", "TInnerGlowEffect", "TShadowEffect", "TBlurEffect", "TRadialBlurEffect",
                             "TBoxBlurEffect", "TDirectionalBlurEffect", "TReflectionEffect", "THueAdjustEffect",
                             "TContrastEffect", "TMonochromeEffect", "TPixelateEffect", "TPaperSketchEffect",
                             "TPencilStrokeEffect", "TWaveEffect"}) {
        SCOPED_TRACE(name);
        std::unique_ptr<QObject> e(r.create(ClassCategory::Effect, QString::fromLatin1(name)));
        ASSERT_NE(qobject_cast<Effect *>(e.get()), nullptr);
        EXPECT_EQ(r.nameOf(e.get()), QString::fromLatin1(name));
        EXPECT_FALSE(r.contains(ClassCategory::Transition, QString::fromLatin1(name)));
        // Being absent from the transition category is not enough: the object itself must not be a
        // TransitionEffect either, or code that casts to that type would take a plain effect for a
        // transition.
        EXPECT_EQ(qobject_cast<TransitionEffect *>(e.get()), nullptr);
    }
    // An unknown name gives null in either category, so callers have to check the result before
    // using it.
    EXPECT_EQ(r.create(ClassCategory::Transition, QStringLiteral("TNoSuchTransitionEffect")), nullptr);
    EXPECT_EQ(r.create(ClassCategory::Effect, QStringLiteral("TNoSuchEffect")), nullptr);
}

// Made with a control as owner, an effect applies to it at once; any other
// owner is only a hint.
TEST(EffectClasses, OwnerThatIsAControlBecomesTheParent)
{
    // Declared before the smart pointers below, so it is destroyed after them. The scene owns the
    // control, and the control would delete any effect still parented to it; with this order the
    // effects are gone and detached by then.
    Scene scene;
    auto *c = new SampleControl;
    scene.addItem(c);
    QObject theme;
    auto onControl = make(ClassCategory::Effect, "TGlowEffect", c);
    EXPECT_EQ(onControl->parent(), c);
    ASSERT_NE(EffectStack::of(c), nullptr);
    EXPECT_TRUE(EffectStack::of(c)->effects().contains(static_cast<Effect *>(onControl.get())));
    // The theme is a plain QObject and not a control, so the effect comes back without a parent
    // and the smart pointer is its sole owner.
    auto loose = make(ClassCategory::Effect, "TGlowEffect", &theme);
    EXPECT_EQ(loose->parent(), nullptr);
    // Reparenting alone is enough to join the control's stack; no separate call adds the effect.
    // The stack then holds two, this one and the one created with the control as owner.
    loose->setParent(c);
    EXPECT_EQ(EffectStack::of(c)->effects().size(), 2);
    loose->setParent(nullptr);
}

// A new effect starts with the values a saved theme leaves out as defaults,
// so that what is not written comes back the same.
TEST(EffectClasses, NewEffectsHoldTheStoredDefaults)
{
    struct Case
    {
        const char *cls;
        const char *property;
        QVariant value;
    };
    // The type of each expected value matters as well as the number, since it picks the comparison
    // in the loop. Offset is written as the integer 0 and is compared as a variant, while 0.0 for
    // Angle takes the floating-point route.
    const Case cases[] = {
        {"TGlowEffect", "Softness", 0.4},           {"TGlowEffect", "Opacity", 0.9},
        {"TInnerGlowEffect", "Softness", 0.4},      {"TInnerGlowEffect", "Opacity", 0.9},
        {"TShadowEffect", "Softness", 0.3},         {"TShadowEffect", "Opacity", 0.6},
        {"TShadowEffect", "Distance", 3.0},         {"TShadowEffect", "Direction", 45.0},
        {"TBlurEffect", "Softness", 0.3},           {"TRadialBlurEffect", "BlurAmount", 1.0},
        {"TBoxBlurEffect", "BlurAmount", 1.0},      {"TDirectionalBlurEffect", "BlurAmount", 1.0},
        {"TDirectionalBlurEffect", "Angle", 0.0},   {"TReflectionEffect", "Offset", 0},
        {"TReflectionEffect", "Opacity", 0.6},      {"TReflectionEffect", "Length", 0.5},
        {"TPencilStrokeEffect", "BrushSize", 5.0},  {"TPaperSketchEffect", "BrushSize", 3.0},
        {"TPixelateEffect", "BlockCount", 3.0},     {"THueAdjustEffect", "Hue", 0.0},
        {"TContrastEffect", "Brightness", 0.0},     {"TContrastEffect", "Contrast", 1.5},
        {"TWaveEffect", "Time", 0.0},               {"TWaveEffect", "WaveSize", 64.0},
        {"TMonochromeEffect", "Enabled", true},     {"TMonochromeEffect", "Trigger", QString()},
        {"TRippleTransitionEffect", "Progress", 0.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.cls) + "." + c.property);
        // The category follows from the class name's ending: "TRippleTransitionEffect" is looked
        // up as a transition and "TGlowEffect" as an effect. The wrong category would give null,
        // because neither kind is registered under the other.
        const bool transition = QByteArray(c.cls).endsWith("TransitionEffect");
        auto e = make(transition ? ClassCategory::Transition : ClassCategory::Effect, c.cls);
        ASSERT_TRUE(e);
        QVariant v;
        ASSERT_TRUE(GetPropertyByPath(e.get(), QString::fromLatin1(c.property), v));
        // Doubles are compared with a tolerance of a few rounding steps, whereas the other branch
        // relies on QVariant equality, which suits booleans, strings and integers.
        if (c.value.typeId() == QMetaType::Double)
            EXPECT_DOUBLE_EQ(v.toDouble(), c.value.toDouble());
        else
            EXPECT_EQ(v, c.value);
    }
}

// Layout files write members in lower camel case as texts; the resolver
// reaches every parameter that way.
TEST(EffectClasses, ParametersReachableAsStoredTexts)
{
    struct Case
    {
        const char *cls;
        const char *path;
        const char *text;
        QVariant want;
    };
    // The texts cover several notations. A colour can be four decimal channels in the order red,
    // green, blue, alpha, or "$" with hexadecimal alpha first: "$800000FF" splits into 80, 00, 00,
    // FF, which is alpha 128 and blue 255. For a number, a comma counts as the decimal sign, so
    // "1,5" becomes 1.5.
    const Case cases[] = {
        {"TGlowEffect", "glowColor", "0,255,0,255", QColor(0, 255, 0)},
        {"TGlowEffect", "softness", "1,5", 1.5},
        {"TShadowEffect", "shadowColor", "$800000FF", QColor(0, 0, 255, 128)},
        {"TShadowEffect", "direction", "90", 90.0},
        {"TShadowEffect", "distance", "-4", -4.0},
        {"TDirectionalBlurEffect", "angle", "30", 30.0},
        {"TReflectionEffect", "offset", "7", 7},
        {"TReflectionEffect", "length", "0.25", 0.25},
        {"TPixelateEffect", "blockCount", "25", 25.0},
        {"TWaveEffect", "waveSize", "100", 100.0},
        {"TWaveEffect", "time", "12", 12.0},
        {"THueAdjustEffect", "hue", "-0.5", -0.5},
        {"TBlurEffect", "enabled", "false", false},
        {"TBlurEffect", "trigger", "IsMouseOver=true", QStringLiteral("IsMouseOver=true")},
        {"TSwirlTransitionEffect", "progress", "40", 40.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.cls) + "." + c.path);
        const bool transition = QByteArray(c.cls).endsWith("TransitionEffect");
        auto e = make(transition ? ClassCategory::Transition : ClassCategory::Effect, c.cls);
        // The value always goes in as a string, so the resolver has to convert it to the
        // property's own type. Reading it back through the same path shows the converted value and
        // not the text.
        ASSERT_TRUE(SetPropertyByPath(e.get(), QString::fromLatin1(c.path), QString::fromLatin1(c.text)));
        QVariant v;
        ASSERT_TRUE(GetPropertyByPath(e.get(), QString::fromLatin1(c.path), v));
        if (c.want.typeId() == QMetaType::Double)
            EXPECT_DOUBLE_EQ(v.toDouble(), c.want.toDouble());
        else
            EXPECT_EQ(v, c.want);
    }
}

// Every transition: at 0 the control shows exactly as it is, at 100 it is
// gone, halfway it is on its way (changed, not gone); values beyond the
// range count as the nearest end.
TEST(Transitions, ShowAtZeroGoneAtHundred)
{
    // Walks the class table instead of a list of names, so a transition added to the table is
    // tested without a change here. The category check also guards the static_cast further down,
    // which is valid only for transitions.
    for (const EffectClass &c : effectClasses()) {
        if (c.category != ClassCategory::Transition)
            continue;
        SCOPED_TRACE(c.name);
        // A fresh scene and control for each class keep one transition's effect from showing up in
        // the pictures of the next. The scene deletes its control at the end of each pass.
        Scene scene;
        scene.setSceneRect(0, 0, 200, 160);
        auto *control = new SampleControl(Qt::white, SampleControl::Look::Picture);
        control->setBounds(40, 30, 120, 80);
        scene.addItem(control);
        // Taken before the transition exists, so it shows the control untouched and can serve as
        // the reference for progress 0.
        const QImage plain = renderScene(scene);
        QImage empty(plain.size(), QImage::Format_ARGB32_Premultiplied);
        // A QImage made from a size and a format has uninitialised pixels, so it must be filled
        // before it can stand for a scene with nothing visible in it.
        empty.fill(Qt::transparent);

        // Passing the control as owner attaches the transition to it at once, so the render on the
        // next line already goes through it.
        auto *t = static_cast<TransitionEffect *>(c.create(control));
        EXPECT_EQ(differingPixels(renderScene(scene), plain), 0) << "a new transition is at 0";
        // 130 must look the same as 100, so progress past the end neither wraps round nor brings
        // the control back.
        for (double p : {100.0, 130.0}) {
            t->setProgress(p);
            EXPECT_EQ(differingPixels(renderScene(scene), empty), 0) << p;
        }
        t->setProgress(50);
        const QImage half = renderScene(scene);
        // Both differences are needed: the first shows that the transition has begun, the second
        // that something is still visible. The control covers 120 by 80, or 9600 pixels, so the
        // threshold of 200 is about two percent of its area, enough to rule out a few stray edge
        // pixels.
        EXPECT_GT(differingPixels(half, plain, 2), 200);
        EXPECT_GT(differingPixels(half, empty, 2), 200);
        // Going back to 0 after 100 and 50 also shows that a transition can run in reverse and
        // leaves no trace of earlier progress. -20 has to give the same picture as 0.
        for (double p : {0.0, -20.0}) {
            t->setProgress(p);
            EXPECT_EQ(differingPixels(renderScene(scene), plain), 0) << p;
        }
    }
}
