// Light timers and the one ticker that fires them.
//
// Theme objects own no system timers: a data source's refresh, a GIF's
// frames or a swimming layer's drift each use a TYTimer, and the ticker
// (TAniThread) fires every enabled light timer that is due, on the
// user-interface thread. The ticker keeps the semantics of a 10 ms tick (a
// timer fires at most once per tick, never catches up missed periods, and
// each period runs from its last firing) but sleeps until the next timer is
// due instead of waking every 10 ms, and does not wake at all while paused.
// A wake-up waits up to one tick for the timers due just after the first,
// so timers of like periods fire together and keep waking together. Timers
// of whole seconds that keep to the wall clock fire as its seconds begin.
#pragma once

#include "scene/timers/TickClock.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

namespace vt::scene {

class TAniThread;

class TYTimer : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(int Interval READ Interval WRITE SetInterval)

public:
    // The owner is not kept. The timer uses the process ticker unless
    // SetTicker gives it another one (tests).
    explicit TYTimer(QObject *AOwner = nullptr);
    ~TYTimer() override;

    bool Enabled() const { return m_enabled; }
    // Registers with the ticker (true) or unregisters (false).
    void SetEnabled(bool v);
    int Interval() const { return m_interval; }
    // Milliseconds; keeps registration and Enabled as they are.
    void SetInterval(int v);
    double IntervalSeconds() const { return m_interval / 1000.0; }
    // While the interval is whole seconds, fire as the wall clock's seconds
    // begin (at the one nearest to a period after the last firing) instead
    // of a period after the last firing: for what shows the time or
    // refreshes with it. Off by default.
    bool KeepsToWallClock() const { return m_keepsToWallClock; }
    void SetKeepsToWallClock(bool v);
    // Seconds on the ticker's clock of the last firing; 0 before the first.
    double LastDoTime() const { return double(m_lastDoNs) / 1e9; }

    // Only while disabled.
    void SetTicker(TAniThread *ticker);
    TAniThread *Ticker() const;

    // OnTimer(this timer), then TimeProc.
    void DoTimer();

    std::function<void(TYTimer *)> OnTimer;
    std::function<void()> TimeProc;

private:
    friend class TAniThread;
    // After a change of when the timer is due.
    void rescheduleWhileEnabled();

    bool m_enabled = false;
    int m_interval = 1000;
    bool m_keepsToWallClock = false;
    qint64 m_lastDoNs = 0; // exact, so that a period is never missed by rounding
    QPointer<TAniThread> m_ticker;
    bool m_ownTicker = false; // m_ticker was given by SetTicker
};

class TAniThread : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool IsPause READ IsPause WRITE SetIsPause)

public:
    // clock null: the system clock.
    explicit TAniThread(const TickClock *clock = nullptr, QObject *parent = nullptr);
    ~TAniThread() override;

    // The process ticker, made on first use once the application object
    // exists and freed with it; null before and after.
    static TAniThread *Instance();

    // Registers a light timer (once); not owned.
    void AddAnimation(TYTimer *Ani);
    void RemoveAnimation(TYTimer *Ani);
    int Count() const { return int(m_list.size()); }

    // While paused (or while pages are dragged) nothing fires and the ticker
    // does not wake; the designer always ticks.
    bool IsPause() const { return m_pause; }
    void SetIsPause(bool v);

    // Whether the ticker runs: it holds a timer and the last registered one
    // was enabled.
    bool Enabled() const { return m_enabled; }

    // One tick: fires the due timers, last registered first. The framework
    // timer calls it; tests with a manual clock call it directly.
    void Tick();
    // When the next tick is scheduled, in ms from now; -1 when none is.
    int NextWakeMs() const { return m_timer.isActive() ? m_timer.interval() : -1; }
    // Ticks run by the framework timer so far.
    int WakeCount() const { return m_wakes; }
    double LastTickTime() const { return double(m_lastTickNs) / 1e9; }
    double LastDelta() const { return double(m_lastDeltaNs) / 1e9; }
    const TickClock &Clock() const { return *m_clock; }

    // Re-plans the next tick after a timer's interval changed.
    void Reschedule();

private:
    bool holding() const;
    void schedule();

    const TickClock *m_clock;
    QTimer m_timer;
    QList<TYTimer *> m_list;
    qint64 m_lastTickNs = 0;
    qint64 m_lastDeltaNs = 0;
    qint64 m_lastFireNs = 0; // the last tick that fired a timer
    bool m_pause = false;
    bool m_enabled = false;
    int m_wakes = 0;
};

// True while the user drags the pages of a view pager; holds the ticker.
bool PageDragging();
void SetPageDragging(bool on);

} // namespace vt::scene
