// The effect pipeline: joining and leaving a control, geometry of every
// effect, when an effect is on, caching, order, and painting at the device
// scale; first on plain graphics objects, then on controls.
#include "EffectTestSupport.h"

#include "platform/ui/effects/BlurEffects.h"
#include "platform/ui/effects/ColourEffects.h"
#include "platform/ui/effects/EffectClasses.h"
#include "platform/ui/effects/EffectStack.h"
#include "platform/ui/effects/LayerEffects.h"
#include "platform/ui/effects/StylizeEffects.h"
#include "platform/ui/effects/Transitions.h"

#include "platform/ui/ClassRegistry.h"
#include "platform/ui/PropertyResolver.h"

#include <QCoreApplication>
#include <QGraphicsScene>

#include <gtest/gtest.h>

#include <memory>

using namespace vt::ui;
using namespace vt::ui::test;

namespace {

struct PlainScene
{
    QGraphicsScene scene{0, 0, 200, 120};
    PlainItem *item = nullptr;

    explicit PlainScene(QColor colour = Qt::red)
    {
        item = new PlainItem(QSizeF(80, 40), colour);
        item->setPos(60, 40);
        scene.addItem(item);
    }
};

bool isGrey(QRgb p) { return qRed(p) == qGreen(p) && qGreen(p) == qBlue(p); }

} // namespace

TEST(EffectStack, EffectsJoinAndLeaveTheirControl)
{
    PlainScene s;
    EXPECT_EQ(EffectStack::of(s.item), nullptr);

    auto *mono = new MonochromeEffect(s.item);
    EffectStack *stack = EffectStack::of(s.item);
    ASSERT_NE(stack, nullptr);
    auto *blur = new BlurEffect(s.item);
    EXPECT_EQ(EffectStack::of(s.item), stack) << "one stack per control";
    EXPECT_EQ(stack->effects(), (QList<Effect *>{mono, blur}));

    // Moved away and back by setParent: leaves, then joins at the end.
    mono->setParent(nullptr);
    EXPECT_EQ(stack->effects(), QList<Effect *>{blur});
    mono->setParent(s.item);
    EXPECT_EQ(stack->effects(), (QList<Effect *>{blur, mono}));

    blur->bringToFront();
    EXPECT_EQ(stack->effects(), (QList<Effect *>{mono, blur}));

    delete blur;
    EXPECT_EQ(stack->effects(), QList<Effect *>{mono});

    // The last one leaving removes the stack once pending work ran.
    mono->setParent(nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(EffectStack::of(s.item), nullptr);
    EXPECT_EQ(s.item->graphicsEffect(), nullptr);

    // A control without a stack takes an effect given to it later.
    mono->setParent(s.item);
    EXPECT_NE(EffectStack::of(s.item), nullptr);
    EXPECT_TRUE(isGrey(renderScene(s.scene).pixel(100, 60)));
    delete mono;
}

TEST(EffectStack, ControlGoingFirstTakesItsEffectsAlong)
{
    auto s = std::make_unique<PlainScene>();
    QPointer<Effect> glow = new GlowEffect(s->item);
    QPointer<Effect> fade = new FadeTransitionEffect(s->item);
    renderScene(s->scene);
    s.reset();
    EXPECT_TRUE(glow.isNull());
    EXPECT_TRUE(fade.isNull());
}

// Output rectangle and offset of each effect for a picture at (0, 0, 100, 50).
TEST(EffectGeometry, OutputRectangleAndOffsetOfEveryEffect)
{
    struct Case
    {
        const char *cls;
        QList<QPair<const char *, const char *>> settings;
        QRectF rect;
        QPointF offset;
    };
    const QRectF src(0, 0, 100, 50);
    const Case cases[] = {
        {"TGlowEffect", {}, QRectF(-15, -15, 130, 80), QPointF(15, 15)},               // sigma 1 + 4
        {"TGlowEffect", {{"Softness", "0"}}, QRectF(-3, -3, 106, 56), QPointF(3, 3)},
        {"TInnerGlowEffect", {{"Softness", "2"}}, src, QPointF(0, 0)},
        {"TShadowEffect", {}, QRectF(-6.8787, -6.8787, 118, 68), QPointF(9, 9)},
        {"TShadowEffect", {{"Distance", "10"}, {"Direction", "0"}}, QRectF(1, -9, 118, 68), QPointF(9, 9)},
        {"TShadowEffect", {{"Distance", "5"}, {"Direction", "90"}, {"Softness", "0"}}, QRectF(0, 5, 100, 50),
         QPointF(0, 0)},
        {"TShadowEffect", {{"Distance", "-20"}, {"Direction", "0"}, {"Softness", "0"}}, QRectF(-20, 0, 100, 50),
         QPointF(0, 0)},
        {"TBlurEffect", {}, QRectF(-9, -9, 118, 68), QPointF(9, 9)},
        {"TRadialBlurEffect", {}, QRectF(-2.5, -1.25, 105, 52.5), QPointF(2.5, 1.25)},
        {"TBoxBlurEffect", {{"BlurAmount", "2"}}, QRectF(-8, -8, 116, 66), QPointF(8, 8)},
        {"TDirectionalBlurEffect", {}, QRectF(-5, 0, 110, 50), QPointF(5, 0)},
        {"TDirectionalBlurEffect", {{"Angle", "90"}}, QRectF(0, -5, 100, 60), QPointF(0, 5)},
        {"TReflectionEffect", {{"Offset", "4"}}, QRectF(0, 0, 100, 79), QPointF(0, 0)},
        {"TReflectionEffect", {{"Offset", "-10"}, {"Length", "0.2"}}, src, QPointF(0, 0)},
        {"THueAdjustEffect", {{"Hue", "0.5"}}, src, QPointF(0, 0)},
        {"TContrastEffect", {}, src, QPointF(0, 0)},
        {"TMonochromeEffect", {}, src, QPointF(0, 0)},
        {"TPixelateEffect", {}, src, QPointF(0, 0)},
        {"TPaperSketchEffect", {}, src, QPointF(0, 0)},
        {"TPencilStrokeEffect", {}, src, QPointF(0, 0)},
        {"TWaveEffect", {}, QRectF(-5, -2.5, 110, 55), QPointF(5, 2.5)},
        {"TRippleTransitionEffect", {}, src, QPointF(0, 0)},
        {"TDropTransitionEffect", {}, QRectF(0, 0, 100, 100), QPointF(0, 0)},
    };
    registerEffectClasses();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cls);
        std::unique_ptr<QObject> obj(ClassRegistry::instance().create(
            QByteArray(c.cls).endsWith("TransitionEffect") ? ClassCategory::Transition : ClassCategory::Effect,
            QString::fromLatin1(c.cls)));
        auto *effect = qobject_cast<Effect *>(obj.get());
        ASSERT_NE(effect, nullptr);
        for (const auto &[name, value] : c.settings)
            ASSERT_TRUE(SetPropertyByPath(effect, QString::fromLatin1(name), QString::fromLatin1(value)));
        const QRectF r = effect->outputRect(src);
        EXPECT_NEAR(r.x(), c.rect.x(), 1e-3);
        EXPECT_NEAR(r.y(), c.rect.y(), 1e-3);
        EXPECT_NEAR(r.width(), c.rect.width(), 1e-3);
        EXPECT_NEAR(r.height(), c.rect.height(), 1e-3);
        const QPointF o = effect->offset(src);
        EXPECT_NEAR(o.x(), c.offset.x(), 1e-3);
        EXPECT_NEAR(o.y(), c.offset.y(), 1e-3);
    }
}

// Enabled and Trigger decide whether an effect is on; a trigger follows the
// control's property while it changes.
TEST(EffectActivity, EnabledAndTriggerOnAPlainObject)
{
    struct Case
    {
        bool enabled;
        const char *trigger;
        bool over;
        bool on;
    };
    const Case cases[] = {
        {true, "", false, true},
        {false, "", false, false},
        {true, "IsMouseOver=true", false, false},
        {true, "IsMouseOver=true", true, true},
        {true, " ismouseover = TRUE ", true, true},
        {true, "IsMouseOver=false", false, true},
        {true, "IsMouseOver=false", true, false},
        {false, "IsMouseOver=true", true, false},
        {true, "NoSuchFlag=true", false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.trigger) + (c.enabled ? " enabled" : " disabled") + (c.over ? " over" : " out"));
        PlainScene s;
        const QImage plain = renderScene(s.scene);
        auto *mono = new MonochromeEffect(s.item);
        mono->setEnabled(c.enabled);
        mono->setTrigger(QString::fromLatin1(c.trigger));
        // The hover flag changes after the trigger was set: followed live.
        s.item->setMouseOver(c.over);
        const QImage shot = renderScene(s.scene);
        EXPECT_EQ(mono->isActive(), c.on);
        if (c.on)
            EXPECT_TRUE(isGrey(shot.pixel(100, 60)));
        else
            EXPECT_EQ(differingPixels(shot, plain), 0);
    }
}

TEST(EffectActivity, HoverOnARealControlSwitchesATriggeredGlow)
{
    Scene scene;
    scene.setSceneRect(0, 0, 200, 200);
    auto *c = new SampleControl(Qt::white);
    c->setBounds(60, 60, 80, 80);
    scene.addItem(c);
    auto *glow = new GlowEffect(c);
    glow->setGlowColor(Qt::blue);
    glow->setTrigger(QStringLiteral("IsMouseOver=true"));
    auto glowAt = [&] { return qAlpha(renderScene(scene).pixel(56, 100)); };

    EXPECT_EQ(glowAt(), 0);
    scene.handleMouseMove(QPointF(100, 100), {});
    ASSERT_TRUE(c->isMouseOver());
    EXPECT_GT(glowAt(), 100);
    scene.handleMouseMove(QPointF(10, 10), {});
    EXPECT_EQ(glowAt(), 0);

    glow->setTrigger(QStringLiteral("IsMouseOver=false"));
    EXPECT_GT(glowAt(), 100);
}

// The effects run again only when one of them changes or the control's
// picture really changes; moving or turning the control, or repainting for
// any other reason, reuses their results.
TEST(EffectCache, RunsEffectsAgainOnlyWhenSomethingChanged)
{
    QGraphicsScene scene(0, 0, 300, 200);
    auto *item = new PlainItem(QSizeF(80, 40), Qt::red);
    auto *child = new PlainItem(QSizeF(20, 20), Qt::green, item);
    child->setPos(10, 10);
    item->setPos(50, 50);
    scene.addItem(item);
    auto *shadow = new ShadowEffect(item);
    renderScene(scene);
    EffectStack *stack = EffectStack::of(item);
    ASSERT_NE(stack, nullptr);
    const int sources = stack->sourceRenders();
    int runs = stack->effectRuns();
    ASSERT_EQ(runs, 1);
    ASSERT_GE(sources, 1);

    renderScene(scene);
    EXPECT_EQ(stack->sourceRenders(), sources) << "nothing changed";
    EXPECT_EQ(stack->effectRuns(), runs);

    item->setPos(70, 60);
    renderScene(scene);
    EXPECT_EQ(stack->sourceRenders(), sources) << "moving needs no new picture";
    EXPECT_EQ(stack->effectRuns(), runs);

    item->setRotation(30);
    renderScene(scene);
    EXPECT_EQ(stack->effectRuns(), runs) << "turning shows the same picture";

    shadow->setShadowColor(Qt::blue);
    renderScene(scene);
    EXPECT_EQ(stack->effectRuns(), ++runs);

    shadow->setDistance(8);
    renderScene(scene);
    EXPECT_EQ(stack->effectRuns(), ++runs);

    child->setColour(Qt::blue);
    renderScene(scene);
    EXPECT_EQ(stack->effectRuns(), ++runs) << "a child's change";

    item->setColour(Qt::yellow);
    renderScene(scene);
    EXPECT_EQ(stack->effectRuns(), ++runs) << "the control's own change";

    shadow->setDistance(8); // the same value: no change
    renderScene(scene);
    EXPECT_EQ(stack->effectRuns(), runs);
}

// DisablePaint effects apply one after the other in the stack's order: the
// one applied last shows its own mark (flat blocks after a pixelate).
TEST(EffectOrder, ChainAppliesInOrder)
{
    Scene scene;
    scene.setSceneRect(0, 0, 200, 120);
    auto *c = new SampleControl(Qt::white, SampleControl::Look::Picture);
    c->setBounds(40, 20, 120, 80);
    scene.addItem(c);
    auto *pixelate = new PixelateEffect(c);
    pixelate->setBlockCount(6); // 20 x 20 blocks
    auto *wave = new WaveEffect(c);
    wave->setWaveSize(40);

    auto blockIsFlat = [](const QImage &img) {
        // The block at local (40..60, 20..40), inside the control.
        const QRgb first = img.pixel(82, 42);
        for (int y = 42; y < 58; ++y)
            for (int x = 82; x < 98; ++x)
                if (img.pixel(x, y) != first)
                    return false;
        return true;
    };
    EXPECT_FALSE(blockIsFlat(renderScene(scene))) << "the wave runs last and bends the blocks";
    pixelate->bringToFront();
    EXPECT_TRUE(blockIsFlat(renderScene(scene))) << "the pixelate runs last";
}

// Effects that add a layer leave the control itself painted as it is; a
// DisablePaint effect replaces it.
TEST(EffectPaint, LayersKeepTheControlAndDisablePaintReplacesIt)
{
    Scene scene;
    scene.setSceneRect(0, 0, 200, 200);
    auto *c = new SampleControl(QColor(40, 160, 90));
    c->setBounds(50, 50, 80, 60);
    scene.addItem(c);
    const QImage plain = renderScene(scene);

    auto *shadow = new ShadowEffect(c);
    shadow->setDistance(30);
    const QImage shadowed = renderScene(scene);
    const QRect control(50, 50, 80, 60);
    int changedInside = 0;
    int changedOutside = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x)
            if (plain.pixel(x, y) != shadowed.pixel(x, y))
                ++(control.contains(x, y) ? changedInside : changedOutside);
    EXPECT_EQ(changedInside, 0) << "the shadow lies behind an opaque control";
    EXPECT_GT(changedOutside, 500);

    shadow->setEnabled(false);
    auto *mono = new MonochromeEffect(c);
    const QImage grey = renderScene(scene);
    EXPECT_TRUE(isGrey(grey.pixel(80, 80)));
    EXPECT_NE(grey.pixel(80, 80), plain.pixel(80, 80));

    // Over the control: the inner glow tints the edge, not the middle.
    mono->setEnabled(false);
    auto *inner = new InnerGlowEffect(c);
    inner->setGlowColor(QColor(255, 0, 255));
    inner->setSoftness(0.1);
    const QImage glowing = renderScene(scene);
    EXPECT_NE(glowing.pixel(51, 80), plain.pixel(51, 80));
    EXPECT_EQ(glowing.pixel(90, 80), plain.pixel(90, 80));
}

// The picture is made at the scale it is shown: lengths of an effect are in
// the control's units, so at twice the size the shadow lies twice as far in
// pixels, and the control stays sharp.
TEST(EffectPaint, WorksAtTheDeviceScale)
{
    Scene scene;
    scene.setSceneRect(0, 0, 100, 100);
    auto *c = new SampleControl(Qt::black);
    c->setBounds(20, 20, 20, 20);
    scene.addItem(c);
    auto *shadow = new ShadowEffect(c);
    shadow->setShadowColor(Qt::red);
    shadow->setOpacity(1);
    shadow->setSoftness(0);
    shadow->setDistance(25);
    shadow->setDirection(0);
    QCoreApplication::processEvents();
    QImage img(200, 200, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        scene.render(&p, QRectF(0, 0, 200, 200), QRectF(0, 0, 100, 100));
    }
    // Control at 40..80 px, shadow at 90..130 px.
    EXPECT_EQ(img.pixel(60, 60), qRgb(0, 0, 0));
    EXPECT_EQ(qAlpha(img.pixel(85, 60)), 0);
    EXPECT_EQ(img.pixel(91, 60), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(128, 60), qRgb(255, 0, 0));
    EXPECT_EQ(qAlpha(img.pixel(132, 60)), 0);
    // Sharp: the control's edge goes from black to nothing within a pixel.
    EXPECT_EQ(qAlpha(img.pixel(79, 60)), 255);
    EXPECT_EQ(qAlpha(img.pixel(80, 60)), 0);
}

// A see-through control is painted with its opacity once, not twice.
TEST(EffectPaint, OpacityAppliesOnce)
{
    Scene scene;
    scene.setSceneRect(0, 0, 100, 100);
    auto *c = new SampleControl(Qt::red);
    c->setBounds(20, 20, 60, 60);
    c->setControlOpacity(0.5);
    scene.addItem(c);
    const int plain = qAlpha(renderScene(scene).pixel(50, 50));
    new MonochromeEffect(c);
    const int grey = qAlpha(renderScene(scene).pixel(50, 50));
    EXPECT_NEAR(plain, 128, 2);
    EXPECT_NEAR(grey, plain, 2);
}

namespace {

// An effect of the kind the scale command adds: it paints into a larger
// rectangle, receives the control's pixels at that rectangle's top-left
// (offset 0, 0) and stretches them over all of it.
class StretchEffect : public Effect
{
public:
    using Effect::Effect;
    QRectF outputRect(const QRectF &source) const override
    {
        return source.adjusted(0, 0, source.width(), source.height());
    }
    QPointF offset(const QRectF &) const override { return {0, 0}; }
    void process(EffectVisual &v) const override
    {
        seen = v;
        const QImage copy = v.image.copy(v.sourceRect);
        v.image.fill(Qt::transparent);
        QPainter p(&v.image);
        p.drawImage(QRectF(v.image.rect()), copy);
    }
    mutable EffectVisual seen;
};

} // namespace

TEST(EffectPaint, AnEffectOfItsOwnPlugsIntoThePipeline)
{
    Scene scene;
    scene.setSceneRect(0, 0, 200, 200);
    auto *c = new SampleControl(QColor(200, 30, 30));
    c->setBounds(20, 20, 40, 30);
    scene.addItem(c);
    auto *stretch = new StretchEffect(c);
    const QImage img = renderScene(scene);
    EXPECT_EQ(stretch->seen.rect, QRectF(0, 0, 80, 60));
    EXPECT_EQ(stretch->seen.sourceRect, QRect(0, 0, 40, 30));
    EXPECT_EQ(stretch->seen.image.size(), QSize(80, 60));
    EXPECT_EQ(img.pixel(95, 75), qRgb(200, 30, 30)) << "painted over the larger rectangle";
    EXPECT_EQ(qAlpha(img.pixel(101, 81)), 0);

    // Refreshed by hand, it runs again though nothing changed.
    const int runs = EffectStack::of(c)->effectRuns();
    EffectStack::refresh(c);
    renderScene(scene);
    EXPECT_EQ(EffectStack::of(c)->effectRuns(), runs + 1);
}
