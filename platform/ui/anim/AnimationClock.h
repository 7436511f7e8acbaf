#pragma once
// The time source of the animation timer. The program runs on a monotonic
// clock; tests install a clock they move by hand so that every frame of an
// animation is reproducible.

namespace vt::ui {

class AnimationClock
{
public:
    virtual ~AnimationClock() = default;
    // Seconds on a monotonic scale; only differences matter.
    virtual double seconds() const = 0;
};

// The clock of the running program: monotonic, unaffected by changes of the
// wall-clock time.
class SteadyAnimationClock final : public AnimationClock
{
public:
    double seconds() const override;
};

} // namespace vt::ui
