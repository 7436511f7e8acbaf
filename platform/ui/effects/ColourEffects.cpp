/*
 * Recolours the effect's picture by running a single colour matrix over it; the classes differ in
 * the matrix they build from their parameters.
 */
#include "platform/ui/effects/ColourEffects.h"

#include "platform/ui/effects/ImageFilters.h"

#include <cmath>

namespace vt::ui {

namespace {
// The fallbacks passed by the setters are the values at which a parameter changes nothing: 0 for
// hue and brightness, 1 for contrast.
double finite(double v, double fallback) { return std::isfinite(v) ? v : fallback; }
} // namespace

HueAdjustEffect::HueAdjustEffect(QObject *parent)
    : Effect(parent)
{
}

void HueAdjustEffect::setHue(double v) { setParameter(m_hue, finite(v, 0.0)); }

void HueAdjustEffect::process(EffectVisual &v) const
{
    filters::applyColourMatrix(v.image, filters::hueRotation(m_hue * 180.0));
}

ContrastEffect::ContrastEffect(QObject *parent)
    : Effect(parent)
{
}

void ContrastEffect::setBrightness(double v) { setParameter(m_brightness, finite(v, 0.0)); }
void ContrastEffect::setContrast(double v) { setParameter(m_contrast, finite(v, 1.0)); }

void ContrastEffect::process(EffectVisual &v) const
{
    // With contrast 1.5 and brightness 0, a channel of 0.7 becomes 0.8.
    filters::applyColourMatrix(v.image, filters::contrastBrightness(m_contrast, m_brightness));
}

MonochromeEffect::MonochromeEffect(QObject *parent)
    : Effect(parent)
{
}

void MonochromeEffect::process(EffectVisual &v) const
{
    filters::applyColourMatrix(v.image, filters::greyscale());
}

} // namespace vt::ui
