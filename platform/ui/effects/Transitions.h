// The transition effects: one class per way of going, each named as the
// show-or-hide command looks it up ("T" + style + "TransitionEffect" in the
// class registry). Progress and its ends are those of TransitionEffect.
#pragma once

#include "platform/ui/effects/TransitionEffect.h"

namespace vt::ui {

// The control fades out.
class FadeTransitionEffect : public TransitionEffect
{
    Q_OBJECT

public:
    explicit FadeTransitionEffect(QObject *parent = nullptr);

protected:
    void apply(EffectVisual &visual, float t) const override;
};

// A white flash in the first half, fading out all along.
class FlashFadeTransitionEffect : public TransitionEffect
{
    Q_OBJECT

public:
    explicit FlashFadeTransitionEffect(QObject *parent = nullptr);

protected:
    void apply(EffectVisual &visual, float t) const override;
};

// Blurs more and more while fading.
class BlurTransitionEffect : public TransitionEffect
{
    Q_OBJECT

public:
    explicit BlurTransitionEffect(QObject *parent = nullptr);

protected:
    void apply(EffectVisual &visual, float t) const override;
};

// Circular ripples run out from the centre while fading.
class RippleTransitionEffect : public TransitionEffect
{
    Q_OBJECT

public:
    explicit RippleTransitionEffect(QObject *parent = nullptr);

protected:
    void apply(EffectVisual &visual, float t) const override;
};

// Rows sway along a long sine wave that grows while fading.
class WaveTransitionEffect : public TransitionEffect
{
    Q_OBJECT

public:
    explicit WaveTransitionEffect(QObject *parent = nullptr);

protected:
    void apply(EffectVisual &visual, float t) const override;
};

// Seen through moving water that carries the picture down while fading.
class WaterTransitionEffect : public TransitionEffect
{
    Q_OBJECT

public:
    explicit WaterTransitionEffect(QObject *parent = nullptr);

protected:
    void apply(EffectVisual &visual, float t) const override;
};

// Grains of the picture vanish in random order.
class DissolveTransitionEffect : public TransitionEffect
{
    Q_OBJECT

public:
    explicit DissolveTransitionEffect(QObject *parent = nullptr);

protected:
    void apply(EffectVisual &visual, float t) const override;
};

// Thin bands of rows jitter sideways, harder and harder, while fading.
class WiggleTransitionEffect : public TransitionEffect
{
    Q_OBJECT

public:
    explicit WiggleTransitionEffect(QObject *parent = nullptr);

protected:
    void apply(EffectVisual &visual, float t) const override;
};

// A circle closing on the centre cuts the picture away.
class CircleTransitionEffect : public TransitionEffect
{
    Q_OBJECT

public:
    explicit CircleTransitionEffect(QObject *parent = nullptr);

protected:
    void apply(EffectVisual &visual, float t) const override;
};

// Blocks grow coarser while fading.
class PixelateTransitionEffect : public TransitionEffect
{
    Q_OBJECT

public:
    explicit PixelateTransitionEffect(QObject *parent = nullptr);

protected:
    void apply(EffectVisual &visual, float t) const override;
};

// Creases like crumpled paper pull the picture together while fading.
class CrumpleTransitionEffect : public TransitionEffect
{
    Q_OBJECT

public:
    explicit CrumpleTransitionEffect(QObject *parent = nullptr);

protected:
    void apply(EffectVisual &visual, float t) const override;
};

// Zooms into the centre while fading.
class MagnifyTransitionEffect : public TransitionEffect
{
    Q_OBJECT

public:
    explicit MagnifyTransitionEffect(QObject *parent = nullptr);

protected:
    void apply(EffectVisual &visual, float t) const override;
};

// Falls out of its place and stretches downward while fading.
class DropTransitionEffect : public TransitionEffect
{
    Q_OBJECT

public:
    explicit DropTransitionEffect(QObject *parent = nullptr);

    // Room below the control to fall into.
    QRectF outputRect(const QRectF &source) const override;

protected:
    void apply(EffectVisual &visual, float t) const override;
};

// Brightens to white, then fades.
class BrightTransitionEffect : public TransitionEffect
{
    Q_OBJECT

public:
    explicit BrightTransitionEffect(QObject *parent = nullptr);

protected:
    void apply(EffectVisual &visual, float t) const override;
};

// Slides out to the right.
class SlideTransitionEffect : public TransitionEffect
{
    Q_OBJECT

public:
    explicit SlideTransitionEffect(QObject *parent = nullptr);

protected:
    void apply(EffectVisual &visual, float t) const override;
};

// Twists around the centre, the middle turning most, while fading.
class SwirlTransitionEffect : public TransitionEffect
{
    Q_OBJECT

public:
    explicit SwirlTransitionEffect(QObject *parent = nullptr);

protected:
    void apply(EffectVisual &visual, float t) const override;
};

} // namespace vt::ui
