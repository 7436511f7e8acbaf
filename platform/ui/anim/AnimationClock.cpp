/*
 * Reads the standard steady clock and returns its time as fractional seconds.
 */
#include "platform/ui/anim/AnimationClock.h"

#include <chrono>

namespace vt::ui {

double SteadyAnimationClock::seconds() const
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

} // namespace vt::ui
