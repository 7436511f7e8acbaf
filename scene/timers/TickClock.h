// The clock of the theme ticker and of the delayed-command queue: monotonic
// nanoseconds. Tests inject a manual clock and step it.
#pragma once

#include <QtGlobal>

namespace vt::scene {

class TickClock
{
public:
    virtual ~TickClock() = default;
    virtual qint64 NowNs() const = 0;
    double NowSeconds() const { return double(NowNs()) / 1e9; }
    qint64 NowMs() const { return NowNs() / 1000000; }
    // Where on this clock the wall clock's seconds begin: a time of this
    // clock, modulo one second, at which the wall clock shows a whole second.
    virtual qint64 SecondPhaseNs() const = 0;

    // The system's monotonic clock (time since boot).
    static const TickClock &System();
};

// A clock that moves only when told to.
class ManualTickClock : public TickClock
{
public:
    explicit ManualTickClock(qint64 startMs = 1000000) : m_ns(startMs * 1000000) {}
    qint64 NowNs() const override { return m_ns; }
    // The wall clock's seconds begin at this clock's whole seconds unless
    // told otherwise.
    qint64 SecondPhaseNs() const override { return m_phaseNs; }
    void AdvanceMs(qint64 ms) { m_ns += ms * 1000000; }
    void SetMs(qint64 ms) { m_ns = ms * 1000000; }
    void SetSecondPhaseMs(qint64 ms) { m_phaseNs = ms * 1000000; }

private:
    qint64 m_ns;
    qint64 m_phaseNs = 0;
};

} // namespace vt::scene
