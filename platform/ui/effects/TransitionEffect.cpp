/*
 * Settles both ends itself, leaving the picture alone or clearing it, and hands the stages between
 * to the subclass as a fraction.
 */
#include "platform/ui/effects/TransitionEffect.h"

#include <cmath>

namespace vt::ui {

TransitionEffect::TransitionEffect(QObject *parent)
    : Effect(parent)
{
}

void TransitionEffect::setProgress(double v)
{
    // Infinity also becomes 0, so it shows the control.
    setParameter(m_progress, std::isfinite(v) ? v : 0.0);
}

void TransitionEffect::process(EffectVisual &visual) const
{
    if (!(m_progress > 0.0))
        return;
    if (m_progress >= 100.0) {
        visual.image.fill(Qt::transparent);
        return;
    }
    apply(visual, float(m_progress / 100.0));
}

} // namespace vt::ui
