// The base of the transition effects that show or hide a control.
//
// Progress runs from 0 to 100: at 0 the control shows exactly as it is (the
// stack then paints it directly), at 100 it is gone, and in between each
// transition has its own way of going. Hiding animates Progress from 0 to
// 100, showing from 100 to 0. Values beyond the range (an easing that
// overshoots) count as the nearest end.
#pragma once

#include "platform/ui/effects/Effect.h"

namespace vt::ui {

class TransitionEffect : public Effect
{
    Q_OBJECT
    Q_PROPERTY(double Progress READ progress WRITE setProgress)

public:
    double progress() const { return m_progress; }
    void setProgress(double v);

    bool isNeutral() const override { return !(m_progress > 0.0); }
    void process(EffectVisual &visual) const final;

protected:
    explicit TransitionEffect(QObject *parent);

    // The picture at t in (0, 1), 1 being gone. `visual.image` holds the
    // control's picture and receives the result.
    virtual void apply(EffectVisual &visual, float t) const = 0;

private:
    double m_progress = 0.0;
};

} // namespace vt::ui
