#include "scene/timers/TickClock.h"

#include <chrono>

namespace vt::scene {

namespace {

class SystemClock : public TickClock
{
public:
    qint64 NowNs() const override
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
};

} // namespace

const TickClock &TickClock::System()
{
    static const SystemClock clock;
    return clock;
}

} // namespace vt::scene
