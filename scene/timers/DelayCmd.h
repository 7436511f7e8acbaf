// The one queue of delayed commands: a command whose "delay" is above 0
// waits here and runs on the user-interface thread when it is due.
//
// An entry holds weak references to its sender and target and a copy of its
// parameters: an entry whose target (or given sender) is gone by the time it
// is due is dropped, never run. Closing a theme purges the entries queued for
// it. The queue wakes only while it holds entries, when the earliest is due,
// at most every 10 ms. Due times are 64-bit milliseconds of a monotonic clock.
#pragma once

#include "scene/intf/ObjectIntf.h"
#include "scene/timers/TickClock.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

namespace vt::scene {

struct RDelayCmdData {
    QPointer<QObject> sender;
    bool hasSender = false;   // a sender was given (and must still exist)
    IYCMDIntf *ci = nullptr;  // the target; valid while `target` lives
    QPointer<QObject> target; // the QObject the target lives and dies with
    QPointer<QObject> theme;  // the theme that queued it, for purging
    qint64 tmout = 0;         // due time, ms on the queue's clock
    QString cmd;
    TCmdParams pms;
    const void *source = nullptr; // the command that queued it, when known

    // Same sender, target, due time, command, parameters and source.
    bool operator==(const RDelayCmdData &o) const;
};

class TDelayCmdThread : public QObject
{
    Q_OBJECT

public:
    // clock null: the system clock.
    explicit TDelayCmdThread(const TickClock *clock = nullptr, QObject *parent = nullptr);
    ~TDelayCmdThread() override;

    // The process queue, made on first use once the application object
    // exists and freed with it; null before and after.
    static TDelayCmdThread *Instance();

    // Appends the entry unless an identical one is queued; an entry without
    // a live target is refused.
    void AddDelayCmd(const RDelayCmdData &aDcd);
    // Removes the first identical entry.
    void RemoveDelayCmd(const RDelayCmdData &aDcd);
    // Drops every entry queued by that theme or aimed at it.
    void Purge(QObject *theme);

    int Count() const { return int(m_list.size()); }
    QList<RDelayCmdData> Entries() const;
    bool Enabled() const { return m_timer.isActive(); }
    int NextWakeMs() const { return m_timer.isActive() ? m_timer.interval() : -1; }
    int WakeCount() const { return m_wakes; }
    qint64 NowMs() const { return m_clock->NowMs(); }

    // Runs every due entry, the later queued first. The framework timer
    // calls it; tests with a manual clock call it directly.
    void Tick();

private:
    struct Item {
        quint64 serial;
        RDelayCmdData data;
    };
    static bool alive(const RDelayCmdData &d);
    void dropDead();
    void schedule();

    const TickClock *m_clock;
    QTimer m_timer;
    QList<Item> m_list;
    quint64 m_serial = 0;
    qint64 m_lastRun = 0; // the last tick that ran a command
    int m_wakes = 0;
};

// Queues cmd for ci to run after delaySeconds (rounded to whole ms, half to
// even), on the process queue unless `queue` is given. Nothing happens
// without a target or with a blank command.
void AddDelayCmd(QObject *Sender, IYCMDIntf *ci, const QString &cmd, const TCmdParams &pms, double delaySeconds,
                 QObject *theme = nullptr, const void *source = nullptr, TDelayCmdThread *queue = nullptr);

} // namespace vt::scene
