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
    qint64 SecondPhaseNs() const override
    {
        // The wall clock first: the moment found is then never before the
        // second begins, and what fires at it reads the new second.
        constexpr qint64 second = 1000000000;
        const qint64 wallFraction = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                        std::chrono::system_clock::now().time_since_epoch())
                                        .count()
                                    % second;
        const qint64 now = NowNs();
        return ((now - wallFraction) % second + second) % second;
    }
};

} // namespace

const TickClock &TickClock::System()
{
    static const SystemClock clock;
    return clock;
}

} // namespace vt::scene
