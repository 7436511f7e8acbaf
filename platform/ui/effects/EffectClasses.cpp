/*
 * Lists the concrete effects and transitions in one table and publishes them in the class
 * registry, so that they can be created by name. Each row carries the name, the category, the
 * meta-object and a function that makes an instance. registerEffectClasses() walks the table and
 * wraps each of these functions to accept a plain QObject as owner. A class added to the table is
 * thereby registered too, with no further change here.
 */
#include "platform/ui/effects/EffectClasses.h"

#include "platform/ui/ClassRegistry.h"
#include "platform/ui/effects/BlurEffects.h"
#include "platform/ui/effects/ColourEffects.h"
#include "platform/ui/effects/LayerEffects.h"
#include "platform/ui/effects/StylizeEffects.h"
#include "platform/ui/effects/Transitions.h"

#include <QGraphicsObject>

namespace vt::ui {

namespace {

// T must declare Q_OBJECT itself: otherwise T::staticMetaObject would silently be the one
// inherited from its base class, and the row would describe the wrong type. T also has to be
// concrete and constructible from a parent pointer.
template <class T>
EffectClass entry(const char *name, ClassCategory category)
{
    return {name, category, &T::staticMetaObject, [](QObject *parent) -> Effect * { return new T(parent); }};
}

} // namespace

const QList<EffectClass> &effectClasses()
{
    // Built on the first call and kept until the program ends, so the returned reference and the
    // rows in it stay valid for callers that hold on to them.
    static const QList<EffectClass> classes = {
        entry<GlowEffect>("TGlowEffect", ClassCategory::Effect),
        entry<InnerGlowEffect>("TInnerGlowEffect", ClassCategory::Effect),
        entry<ShadowEffect>("TShadowEffect", ClassCategory::Effect),
        entry<BlurEffect>("TBlurEffect", ClassCategory::Effect),
        entry<RadialBlurEffect>("TRadialBlurEffect", ClassCategory::Effect),
        entry<BoxBlurEffect>("TBoxBlurEffect", ClassCategory::Effect),
        entry<DirectionalBlurEffect>("TDirectionalBlurEffect", ClassCategory::Effect),
        entry<ReflectionEffect>("TReflectionEffect", ClassCategory::Effect),
        entry<HueAdjustEffect>("THueAdjustEffect", ClassCategory::Effect),
        entry<ContrastEffect>("TContrastEffect", ClassCategory::Effect),
        entry<MonochromeEffect>("TMonochromeEffect", ClassCategory::Effect),
        entry<PixelateEffect>("TPixelateEffect", ClassCategory::Effect),
        entry<PaperSketchEffect>("TPaperSketchEffect", ClassCategory::Effect),
        entry<PencilStrokeEffect>("TPencilStrokeEffect", ClassCategory::Effect),
        entry<WaveEffect>("TWaveEffect", ClassCategory::Effect),
        entry<FadeTransitionEffect>("TFadeTransitionEffect", ClassCategory::Transition),
        entry<FlashFadeTransitionEffect>("TFlashFadeTransitionEffect", ClassCategory::Transition),
        entry<BlurTransitionEffect>("TBlurTransitionEffect", ClassCategory::Transition),
        entry<RippleTransitionEffect>("TRippleTransitionEffect", ClassCategory::Transition),
        entry<WaveTransitionEffect>("TWaveTransitionEffect", ClassCategory::Transition),
        entry<WaterTransitionEffect>("TWaterTransitionEffect", ClassCategory::Transition),
        entry<DissolveTransitionEffect>("TDissolveTransitionEffect", ClassCategory::Transition),
        entry<WiggleTransitionEffect>("TWiggleTransitionEffect", ClassCategory::Transition),
        entry<CircleTransitionEffect>("TCircleTransitionEffect", ClassCategory::Transition),
        entry<PixelateTransitionEffect>("TPixelateTransitionEffect", ClassCategory::Transition),
        entry<CrumpleTransitionEffect>("TCrumpleTransitionEffect", ClassCategory::Transition),
        entry<MagnifyTransitionEffect>("TMagnifyTransitionEffect", ClassCategory::Transition),
        entry<DropTransitionEffect>("TDropTransitionEffect", ClassCategory::Transition),
        entry<BrightTransitionEffect>("TBrightTransitionEffect", ClassCategory::Transition),
        entry<SlideTransitionEffect>("TSlideTransitionEffect", ClassCategory::Transition),
        entry<SwirlTransitionEffect>("TSwirlTransitionEffect", ClassCategory::Transition),
    };
    return classes;
}

void registerEffectClasses()
{
    ClassRegistry &registry = ClassRegistry::instance();
    // The row's category decides where a class is filed, so fades and the like go under Transition
    // although they derive from the same Effect base.
    for (const EffectClass &c : effectClasses()) {
        // Copied out so that the lambda holds its own creator and does not depend on the loop's
        // reference.
        auto create = c.create;
        // An owner that is null or no QGraphicsObject turns into a null parent. The effect is
        // still created, but it joins no stack and has no parent to delete it, so whoever receives
        // the pointer must free it or give it a parent.
        registry.registerClass(c.category, QString::fromLatin1(c.name), c.meta, [create](QObject *owner) -> QObject * {
            return create(qobject_cast<QGraphicsObject *>(owner));
        });
    }
}

} // namespace vt::ui
