// A hand-moved clock for the animation timer: installed for the lifetime of
// the object, it makes every frame of an animation reproducible.
#pragma once

#include "platform/ui/anim/AnimationClock.h"
#include "platform/ui/anim/AnimationTimer.h"

namespace vt::testing {

class ManualAnimationClock final : public vt::ui::AnimationClock
{
public:
    ManualAnimationClock() { vt::ui::AnimationTimer::instance().setClock(this); }
    ~ManualAnimationClock() override { vt::ui::AnimationTimer::instance().setClock(nullptr); }
    ManualAnimationClock(const ManualAnimationClock &) = delete;
    ManualAnimationClock &operator=(const ManualAnimationClock &) = delete;

    double seconds() const override { return m_now; }

    // Moves the clock and runs one frame.
    void advance(double seconds)
    {
        m_now += seconds;
        vt::ui::AnimationTimer::instance().tick();
    }
    // Moves the clock in frames of `frame` seconds (the last one shorter).
    void run(double seconds, double frame = 1.0 / 60.0)
    {
        while (seconds > 1e-12) {
            const double step = seconds < frame ? seconds : frame;
            advance(step);
            seconds -= step;
        }
    }

private:
    double m_now = 1000.0;
};

} // namespace vt::testing
