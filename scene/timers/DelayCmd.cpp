/*
 * Keeps delayed commands in a list and runs them from one single-shot timer. Adding, removing and
 * purging end in schedule(), which throws out entries whose target or given sender has died and
 * re-arms the timer for the earliest due time left. Tick() runs what is due and then schedules
 * again. The free AddDelayCmd() turns a delay in seconds into an absolute due time on the queue's
 * own clock, so both sides compare like with like.
 */
#include "scene/timers/DelayCmd.h"

#include "scene/timers/TickTimer.h"

#include <QThread>

#include <algorithm>
#include <cmath>

namespace vt::scene {

namespace {

constexpr qint64 kTickMs = 10;
// Far beyond any theme's delay (about 31,000 years), well inside 64 bits.
constexpr double kMaxDelayMs = 1e15;

} // namespace

bool RDelayCmdData::operator==(const RDelayCmdData &o) const
{
    return sender == o.sender && hasSender == o.hasSender && ci == o.ci && target == o.target
        && tmout == o.tmout && cmd == o.cmd && pms == o.pms && source == o.source;
}

TDelayCmdThread::TDelayCmdThread(const TickClock *clock, QObject *parent)
    : QObject(parent), m_clock(clock ? clock : &TickClock::System())
{
    SetUpTickTimer(m_timer, this, m_wakes);
    // Dated one tick back, so that the first command with no delay is not held for 10 ms.
    m_lastRun = m_clock->NowMs() - kTickMs;
}

TDelayCmdThread::~TDelayCmdThread()
{
    m_timer.stop();
}

TDelayCmdThread *TDelayCmdThread::Instance()
{
    return ProcessInstance<TDelayCmdThread>();
}

// A null sender pointer alone is ambiguous; hasSender tells a sender that died from one never
// given.
bool TDelayCmdThread::alive(const RDelayCmdData &d)
{
    return d.ci && d.target && (!d.hasSender || d.sender);
}

QList<RDelayCmdData> TDelayCmdThread::Entries() const
{
    QList<RDelayCmdData> out;
    for (const Item &i : m_list)
        out.append(i.data);
    return out;
}

void TDelayCmdThread::AddDelayCmd(const RDelayCmdData &aDcd)
{
    Q_ASSERT(QThread::currentThread() == thread());
    if (!alive(aDcd) || aDcd.cmd.trimmed().isEmpty())
        return;
    const bool queued = std::any_of(m_list.cbegin(), m_list.cend(), [&](const Item &i) { return i.data == aDcd; });
    if (!queued)
        m_list.append({++m_serial, aDcd});
    schedule();
}

void TDelayCmdThread::RemoveDelayCmd(const RDelayCmdData &aDcd)
{
    auto it = std::find_if(m_list.begin(), m_list.end(), [&](const Item &i) { return i.data == aDcd; });
    if (it != m_list.end())
        m_list.erase(it);
    schedule();
}

void TDelayCmdThread::Purge(QObject *theme)
{
    if (!theme)
        return;
    m_list.removeIf([theme](const Item &i) { return i.data.theme == theme || i.data.target == theme; });
    schedule();
}

void TDelayCmdThread::dropDead()
{
    m_list.removeIf([](const Item &i) { return !alive(i.data); });
}

void TDelayCmdThread::Tick()
{
    const qint64 now = m_clock->NowMs();
    // Take the due entries by serial, later queued first. A command run below
    // may queue, remove or (from a nested event loop) run other entries, so
    // each is looked up again just before it runs.
    QList<quint64> due;
    for (qsizetype i = m_list.size() - 1; i >= 0; --i)
        if (now >= m_list[i].data.tmout)
            due.append(m_list[i].serial);
    for (quint64 serial : std::as_const(due)) {
        auto it = std::find_if(m_list.begin(), m_list.end(), [serial](const Item &i) { return i.serial == serial; });
        if (it == m_list.end())
            continue;
        // Copied and erased before it runs: DoCmd may change m_list, which would invalidate the
        // iterator, and a nested Tick() must not find the entry again.
        const RDelayCmdData entry = it->data;
        m_list.erase(it);
        // A command run earlier in this pass may have destroyed this one's target or sender.
        if (!alive(entry))
            continue;
        m_lastRun = now;
        try {
            entry.ci->DoCmd(entry.sender.data(), entry.cmd, entry.pms);
        } catch (...) {
            // A target's failure is its own; the queue goes on.
        }
    }
    schedule();
}

void TDelayCmdThread::schedule()
{
    dropDead();
    if (m_list.isEmpty()) {
        m_timer.stop();
        return;
    }
    qint64 earliest = m_list.first().data.tmout;
    for (const Item &i : std::as_const(m_list))
        earliest = std::min(earliest, i.data.tmout);
    const qint64 now = m_clock->NowMs();
    // With the last run at 1000, an entry due at 1003 wakes the timer at 1010.
    const qint64 wake = std::max(earliest, m_lastRun + kTickMs);
    // An overdue entry gives 0. The cap of one day keeps the value within int; a wake that comes
    // before the due time runs nothing and arms the timer again.
    m_timer.start(int(std::clamp<qint64>(wake - now, 0, 86400000)));
}

void AddDelayCmd(QObject *Sender, IYCMDIntf *ci, const QString &cmd, const TCmdParams &pms, double delaySeconds,
                 QObject *theme, const void *source, TDelayCmdThread *queue)
{
    if (!ci || cmd.trimmed().isEmpty())
        return;
    if (!queue)
        queue = TDelayCmdThread::Instance();
    if (!queue)
        return;
    double ms = std::nearbyint(delaySeconds * 1000.0);
    // Written as a negation so that NaN, which fails any comparison, becomes 0 as a negative delay
    // does.
    if (!(ms >= 0))
        ms = 0;
    ms = std::min(ms, kMaxDelayMs);
    RDelayCmdData d;
    d.sender = Sender;
    d.hasSender = Sender != nullptr;
    d.ci = ci;
    d.target = CmdIntfAnchor(ci);
    d.theme = theme;
    d.tmout = queue->NowMs() + qint64(ms);
    d.cmd = cmd;
    d.pms = pms;
    d.source = source;
    queue->AddDelayCmd(d);
}

} // namespace vt::scene
