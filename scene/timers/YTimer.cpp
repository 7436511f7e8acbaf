#include "scene/timers/YTimer.h"

#include "foundation/EditMode.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace vt::scene {

namespace {

bool g_pageDragging = false;

QList<TAniThread *> &liveTickers()
{
    static QList<TAniThread *> list;
    return list;
}

// Ticks are at least this far apart, as with the framework's 10 ms timer.
constexpr double kTickSeconds = 0.010;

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
    m_intervalSeconds = v / 1000.0;
    if (m_enabled)
        if (TAniThread *t = Ticker())
            t->Reschedule();
}

void TYTimer::DoTimer()
{
    if (OnTimer)
        OnTimer(this);
    if (TimeProc)
        TimeProc();
}

// --------------------------------------------------------------- TAniThread

TAniThread::TAniThread(const TickClock *clock, QObject *parent)
    : QObject(parent), m_clock(clock ? clock : &TickClock::System())
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        ++m_wakes;
        Tick();
    });
    m_lastTick = m_clock->NowSeconds();
    liveTickers().append(this);
}

TAniThread::~TAniThread()
{
    liveTickers().removeAll(this);
    m_timer.stop();
}

TAniThread *TAniThread::Instance()
{
    static QPointer<TAniThread> instance;
    if (!instance && QCoreApplication::instance() && !QCoreApplication::closingDown())
        instance = new TAniThread(nullptr, QCoreApplication::instance());
    return instance.data();
}

void TAniThread::AddAnimation(TYTimer *Ani)
{
    if (!Ani)
        return;
    if (!m_list.contains(Ani))
        m_list.append(Ani);
    if (!m_enabled && !m_list.isEmpty())
        m_lastTick = m_clock->NowSeconds(); // no large delta after an idle time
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
    const double now = m_clock->NowSeconds();
    const double delta = now - m_lastTick;
    m_lastTick = now;
    m_lastDelta = delta;
    if (delta > 0) {
        for (qsizetype i = m_list.size() - 1; i >= 0;) {
            TYTimer *t = m_list[i];
            if (t->m_enabled && (t->m_lastDoTime <= 0 || now - t->m_lastDoTime >= t->m_intervalSeconds)) {
                t->m_lastDoTime = now;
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
    const double now = m_clock->NowSeconds();
    double due = -1;
    for (const TYTimer *t : std::as_const(m_list)) {
        if (!t->m_enabled)
            continue;
        const double d = t->m_lastDoTime <= 0 ? now : t->m_lastDoTime + t->m_intervalSeconds;
        due = due < 0 ? d : std::min(due, d);
    }
    if (due < 0) {
        m_timer.stop();
        return;
    }
    const double wake = std::max(due, m_lastTick + kTickSeconds);
    const double ms = std::ceil((wake - now) * 1000.0);
    m_timer.start(int(std::clamp(ms, 0.0, 86400000.0)));
}

} // namespace vt::scene
