#include "scene/timers/YTimer.h"

#include "foundation/EditMode.h"
#include "scene/timers/TickTimer.h"

#include <algorithm>

namespace vt::scene {

namespace {

bool g_pageDragging = false;

QList<TAniThread *> &liveTickers()
{
    static QList<TAniThread *> list;
    return list;
}

// Ticks that fire are at least this far apart, as with the framework's
// 10 ms timer.
constexpr qint64 kTickNs = 10 * 1000000;

constexpr qint64 kSecondNs = 1000000000;

// When `t` is next due. A timer of whole seconds that keeps to the wall
// clock (a data source's refresh) is due at the start of the wall clock's
// second nearest to one period after its last firing: a clock shows each
// second as it begins, the late wake-ups of the event loop add up to no
// drift, and all such timers share their wake-ups however far apart in a
// second they were enabled. Any other timer (a GIF's frame, a swimming
// layer's drift) is due one period after its last firing.
qint64 dueOf(const TYTimer &t, qint64 lastDoNs, qint64 now, qint64 phaseNs)
{
    if (lastDoNs <= 0)
        return now;
    const qint64 next = lastDoNs + qint64(t.Interval()) * 1000000;
    if (!t.KeepsToWallClock() || t.Interval() < 1000 || t.Interval() % 1000 != 0)
        return next;
    const qint64 offset = next - phaseNs + kSecondNs / 2;
    const qint64 seconds = offset / kSecondNs - (offset % kSecondNs < 0 ? 1 : 0); // rounded down
    return phaseNs + seconds * kSecondNs;
}

} // namespace

bool PageDragging()
{
    return g_pageDragging;
}

void SetPageDragging(bool on)
{
    if (g_pageDragging == on)
        return;
    g_pageDragging = on;
    for (TAniThread *t : std::as_const(liveTickers()))
        t->Reschedule();
}

// ------------------------------------------------------------------ TYTimer

TYTimer::TYTimer(QObject *AOwner)
{
    Q_UNUSED(AOwner);
}

TYTimer::~TYTimer()
{
    OnTimer = nullptr;
    TimeProc = nullptr;
    SetEnabled(false);
}

TAniThread *TYTimer::Ticker() const
{
    return m_ownTicker ? m_ticker.data() : TAniThread::Instance();
}

void TYTimer::SetTicker(TAniThread *ticker)
{
    if (m_enabled)
        return;
    m_ticker = ticker;
    m_ownTicker = true;
}

void TYTimer::SetEnabled(bool v)
{
    if (v == m_enabled)
        return;
    m_enabled = v;
    if (TAniThread *t = Ticker()) {
        if (v)
            t->AddAnimation(this);
        else
            t->RemoveAnimation(this);
    }
}

void TYTimer::SetInterval(int v)
{
    if (v == m_interval)
        return;
    m_interval = v;
    rescheduleWhileEnabled();
}

void TYTimer::SetKeepsToWallClock(bool v)
{
    if (v == m_keepsToWallClock)
        return;
    m_keepsToWallClock = v;
    rescheduleWhileEnabled();
}

void TYTimer::rescheduleWhileEnabled()
{
    if (m_enabled)
        if (TAniThread *t = Ticker())
            t->Reschedule();
}

void TYTimer::DoTimer()
{
    // Either handler may free this timer; copies keep the running one alive.
    const QPointer<TYTimer> self(this);
    if (const auto onTimer = OnTimer)
        onTimer(this);
    if (!self)
        return;
    if (const auto proc = TimeProc)
        proc();
}

// --------------------------------------------------------------- TAniThread

TAniThread::TAniThread(const TickClock *clock, QObject *parent)
    : QObject(parent), m_clock(clock ? clock : &TickClock::System())
{
    SetUpTickTimer(m_timer, this, m_wakes);
    m_lastTickNs = m_clock->NowNs();
    liveTickers().append(this);
}

TAniThread::~TAniThread()
{
    liveTickers().removeAll(this);
    m_timer.stop();
}

TAniThread *TAniThread::Instance()
{
    return ProcessInstance<TAniThread>();
}

void TAniThread::AddAnimation(TYTimer *Ani)
{
    if (!Ani)
        return;
    if (!m_list.contains(Ani))
        m_list.append(Ani);
    if (!m_enabled && !m_list.isEmpty())
        m_lastTickNs = m_clock->NowNs(); // no large delta after an idle time
    m_enabled = !m_list.isEmpty() && Ani->Enabled();
    schedule();
}

void TAniThread::RemoveAnimation(TYTimer *Ani)
{
    m_list.removeOne(Ani);
    m_enabled = !m_list.isEmpty();
    schedule();
}

void TAniThread::SetIsPause(bool v)
{
    if (m_pause == v)
        return;
    m_pause = v;
    schedule();
}

bool TAniThread::holding() const
{
    return (m_pause || g_pageDragging) && !IsDesignerBuild();
}

void TAniThread::Reschedule()
{
    schedule();
}

void TAniThread::Tick()
{
    if (holding()) {
        m_timer.stop();
        return;
    }
    const qint64 now = m_clock->NowNs();
    const qint64 delta = now - m_lastTickNs;
    m_lastTickNs = now;
    m_lastDeltaNs = delta;
    if (delta > 0) {
        const qint64 phase = m_clock->SecondPhaseNs();
        for (qsizetype i = m_list.size() - 1; i >= 0;) {
            TYTimer *t = m_list[i];
            if (t->m_enabled && now >= dueOf(*t, t->m_lastDoNs, now, phase)) {
                t->m_lastDoNs = now;
                m_lastFireNs = now;
                t->DoTimer(); // may free or disable timers, t included
            }
            --i;
            if (i > m_list.size() - 1)
                i = m_list.size() - 1;
        }
    }
    schedule();
}

void TAniThread::schedule()
{
    if (!m_enabled || m_list.isEmpty() || holding()) {
        m_timer.stop();
        return;
    }
    const qint64 now = m_clock->NowNs();
    const qint64 phase = m_clock->SecondPhaseNs();
    auto due = [now, phase](const TYTimer *t) { return dueOf(*t, t->m_lastDoNs, now, phase); };
    qint64 first = -1;
    for (const TYTimer *t : std::as_const(m_list))
        if (t->m_enabled)
            first = first < 0 ? due(t) : std::min(first, due(t));
    if (first < 0) {
        m_timer.stop();
        return;
    }
    // A timer due within a tick after the first waits for it and both fire
    // in one wake-up (never early): from then on they share their phase,
    // where each period's own latency would set them a few ms apart.
    qint64 last = first;
    for (const TYTimer *t : std::as_const(m_list))
        if (t->m_enabled && due(t) <= first + kTickNs)
            last = std::max(last, due(t));
    const qint64 wake = std::max(last, m_lastFireNs + kTickNs);
    const qint64 ms = (std::max<qint64>(wake - now, 0) + 999999) / 1000000;
    m_timer.start(int(std::min<qint64>(ms, 86400000)));
}

} // namespace vt::scene
