/*
 * Tests the queue of delayed commands with a clock moved by hand, so due times are checked to the
 * millisecond without waiting. A command goes in with a delay in seconds; a later Tick passes it
 * to its target's DoCmd, and the target writes it to a log that the test compares. In these tests
 * nothing runs until the clock is advanced and Tick is called. The last test uses the system clock
 * and a real event loop instead.
 */
#include "scene/timers/DelayCmd.h"

#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

using namespace vt::scene;

namespace {

struct Ran {
    QString target, cmd;
    TCmdParams pms;
    QObject *sender;
};

// A command target that logs what it receives. The log is held by reference and has to outlive the
// target.
class Target : public QObject, public IYCMDIntf
{
public:
    Target(const QString &name, QList<Ran> &log) : m_log(log) { setObjectName(name); }
    bool DoDelayCmd(QObject *, const QString &, const TCmdParams &, float) override { return false; }
    bool DoCmd(QObject *Sender, const QString &aCmd, const TCmdParams &pms) override
    {
        // Logged before onCmd is called, so commands run from inside another one appear after it.
        m_log.append({objectName(), aCmd, pms, Sender});
        if (onCmd)
            onCmd(aCmd);
        return true;
    }
    QString GetCmdList() override { return {}; }
    QString GetPropList() override { return {}; }
    bool IsAnimationCmd(const QString &) override { return false; }
    QObject *GetObject() override { return this; }
    std::function<void(const QString &)> onCmd;

private:
    QList<Ran> &m_log;
};

// The clock is declared before the queue, which keeps its address, and so it also outlives the
// queue.
struct Rig {
    ManualTickClock clock;
    TDelayCmdThread queue{&clock};
    QList<Ran> log;
    QObject sender;

    std::unique_ptr<Target> target(const char *name) { return std::make_unique<Target>(QString::fromLatin1(name), log); }
    void add(Target *t, const char *cmd, double delay, const TCmdParams &pms = {}, QObject *theme = nullptr,
             const void *source = nullptr)
    {
        // Passes the rig's own queue, so the entry does not end up in the queue shared by the
        // process.
        AddDelayCmd(&sender, t, QString::fromLatin1(cmd), pms, delay, theme, source, &queue);
    }
    // Moves time in steps of 10 ms with one Tick each: run(10) is a single event, run(20) is two.
    void run(qint64 ms)
    {
        for (qint64 t = 0; t < ms; t += 10) {
            clock.AdvanceMs(10);
            queue.Tick();
        }
    }
    QStringList cmds() const
    {
        QStringList out;
        for (const Ran &r : log)
            out << r.cmd;
        return out;
    }
};

} // namespace

TEST(DelayCmd, CommandsRunInDueOrder)
{
    Rig rig;
    auto t = rig.target("t");
    rig.add(t.get(), "c30", 0.030);
    rig.add(t.get(), "c10", 0.010);
    rig.add(t.get(), "c20", 0.020);
    EXPECT_TRUE(rig.queue.Enabled());
    // The wake time follows the earliest entry, c10, and not c30, which was queued first.
    EXPECT_EQ(rig.queue.NextWakeMs(), 10);
    rig.clock.AdvanceMs(5);
    rig.queue.Tick();
    EXPECT_TRUE(rig.log.isEmpty());
    rig.clock.AdvanceMs(5);
    rig.queue.Tick();
    EXPECT_EQ(rig.cmds(), QStringList{"c10"});
    EXPECT_EQ(rig.log[0].sender, &rig.sender);
    // Ticks at 20 and 30 ms, one for each remaining entry.
    rig.run(20);
    EXPECT_EQ(rig.cmds(), (QStringList{"c10", "c20", "c30"}));
    EXPECT_EQ(rig.queue.Count(), 0);
    EXPECT_FALSE(rig.queue.Enabled()); // an empty queue does not wake
}

TEST(DelayCmd, EntriesDueTogetherRunInOneEventLaterQueuedFirst)
{
    Rig rig;
    auto t = rig.target("t");
    rig.add(t.get(), "first", 0.010);
    rig.add(t.get(), "second", 0.010);
    rig.run(10);
    EXPECT_EQ(rig.cmds(), (QStringList{"second", "first"}));
}

TEST(DelayCmd, DelaysBecomeWholeMilliseconds)
{
    // Delays are rounded to the nearest millisecond: 2.0006 s is 2000.6 ms and becomes 2001.
    // Negative and NaN delays count as 0, and a huge one is capped at 1e15 ms, so that adding it
    // to the clock cannot overflow.
    const std::pair<double, qint64> cases[] = {
        {0.0004, 0}, {0.25, 250}, {1.0, 1000}, {2.0006, 2001}, {-1.0, 0},
        {std::numeric_limits<double>::quiet_NaN(), 0}, {1e300, qint64(1e15)},
    };
    for (const auto &[delay, ms] : cases) {
        Rig rig;
        auto t = rig.target("t");
        rig.add(t.get(), "c", delay);
        ASSERT_EQ(rig.queue.Count(), 1) << delay;
        EXPECT_EQ(rig.queue.Entries()[0].tmout - rig.clock.NowMs(), ms) << delay;
    }
    // a delay that rounds to 0 runs at the queue's next event
    Rig rig;
    auto t = rig.target("t");
    rig.add(t.get(), "soon", 0.0004);
    // Queuing does not run a command by itself, even when it is due at once.
    EXPECT_TRUE(rig.log.isEmpty());
    rig.queue.Tick();
    EXPECT_EQ(rig.cmds(), QStringList{"soon"});
}

TEST(DelayCmd, DueTimesPastTheOld32BitWrapDoNotRunEarly)
{
    Rig rig;
    // The entry falls due at 2^32 + 500. Cut to 32 bits that would be 500, far below the current
    // time, and the command would run at the first Tick.
    rig.clock.SetMs((qint64(1) << 32) - 500);
    auto t = rig.target("t");
    rig.add(t.get(), "late", 1.0);
    rig.run(990);
    EXPECT_TRUE(rig.log.isEmpty());
    rig.run(10);
    EXPECT_EQ(rig.cmds(), QStringList{"late"});
}

TEST(DelayCmd, EntriesWhoseTargetOrSenderIsGoneAreDropped)
{
    Rig rig;
    auto gone = rig.target("gone");
    auto stays = rig.target("stays");
    auto source = std::make_unique<QObject>();
    rig.add(gone.get(), "lost", 0.020);
    rig.add(stays.get(), "kept", 0.020);
    AddDelayCmd(source.get(), stays.get(), QStringLiteral("senderless"), {}, 0.020, nullptr, nullptr, &rig.queue);
    AddDelayCmd(nullptr, stays.get(), QStringLiteral("nosender"), {}, 0.020, nullptr, nullptr, &rig.queue);
    gone.reset();
    source.reset();
    rig.run(20);
    // A sender that was destroyed drops its entry, but one that was null from the start does not.
    // The later queued of the two survivors runs first.
    EXPECT_EQ(rig.cmds(), (QStringList{"nosender", "kept"}));

    // a queue left holding only dead entries stops waking
    auto brief = rig.target("brief");
    rig.add(brief.get(), "never", 5.0);
    brief.reset();
    // The entry was due in 5 s, yet one event after 10 ms removes it: dead entries do not wait for
    // their time.
    rig.run(10);
    EXPECT_EQ(rig.queue.Count(), 0);
    EXPECT_FALSE(rig.queue.Enabled());
}

TEST(DelayCmd, CommandsMayQueueAndRemoveEntriesWhileTheQueueRuns)
{
    Rig rig;
    auto t = rig.target("t");
    // a command that queues another: the new one waits for a later event
    t->onCmd = [&](const QString &cmd) {
        // The delay rounds to 0, so the new entry is due at once. Running it in the same event
        // would let a command that queues itself keep the queue busy forever.
        if (cmd == "first")
            rig.add(t.get(), "second", 0.0004);
    };
    rig.add(t.get(), "first", 0.010);
    rig.run(10);
    EXPECT_EQ(rig.cmds(), QStringList{"first"});
    rig.queue.Tick();
    EXPECT_EQ(rig.cmds(), (QStringList{"first", "second"}));

    // a command that removes an entry due in the same event: it never runs
    rig.log.clear();
    RDelayCmdData victim;
    t->onCmd = [&](const QString &cmd) {
        if (cmd == "remover")
            rig.queue.RemoveDelayCmd(victim);
    };
    rig.add(t.get(), "victim", 0.010);
    // Copied while it is the only entry. The remover is queued after it and therefore runs first,
    // while the victim is still waiting.
    victim = rig.queue.Entries()[0];
    rig.add(t.get(), "remover", 0.010);
    rig.run(10);
    EXPECT_EQ(rig.cmds(), QStringList{"remover"});

    // a command that spins a nested event in which the queue runs again:
    // every entry still runs exactly once
    rig.log.clear();
    // The inner Tick runs b and a while c is still running. It must not start c again, and the
    // outer pass must not repeat the other two.
    t->onCmd = [&](const QString &cmd) {
        if (cmd == "c")
            rig.queue.Tick();
    };
    rig.add(t.get(), "a", 0.010);
    rig.add(t.get(), "b", 0.010);
    rig.add(t.get(), "c", 0.010);
    rig.run(10);
    EXPECT_EQ(rig.cmds(), (QStringList{"c", "b", "a"}));
    EXPECT_EQ(rig.queue.Count(), 0);
}

TEST(DelayCmd, IdenticalEntriesAreQueuedOnceAndParametersAreCopied)
{
    Rig rig;
    auto t = rig.target("t");
    TCmdParams pms{{QStringLiteral("x"), QStringLiteral("1")}};
    // Only the addresses matter; they tell the queue which command an entry came from.
    int commandA = 0, commandB = 0;
    rig.add(t.get(), "move", 0.010, pms, nullptr, &commandA);
    rig.add(t.get(), "move", 0.010, pms, nullptr, &commandA); // the same command again
    EXPECT_EQ(rig.queue.Count(), 1);
    rig.add(t.get(), "move", 0.010, pms, nullptr, &commandB); // another command with equal values
    EXPECT_EQ(rig.queue.Count(), 2);
    rig.add(t.get(), "move", 0.010, {{QStringLiteral("x"), QStringLiteral("2")}}, nullptr, &commandA);
    EXPECT_EQ(rig.queue.Count(), 3);

    pms[QStringLiteral("x")] = QStringLiteral("changed"); // the command is edited meanwhile
    rig.run(10);
    ASSERT_EQ(rig.log.size(), 3);
    // Entries due together run last queued first, so the first one queued is at index 2. It still
    // has the 1 it was queued with.
    EXPECT_EQ(rig.log[2].pms.value(QStringLiteral("x")), QStringLiteral("1"));

    // refused: no target, a blank command
    AddDelayCmd(&rig.sender, nullptr, QStringLiteral("c"), {}, 1.0, nullptr, nullptr, &rig.queue);
    rig.add(t.get(), "   ", 1.0);
    EXPECT_EQ(rig.queue.Count(), 0);
}

TEST(DelayCmd, ClosingAThemePurgesItsEntries)
{
    Rig rig;
    QObject themeA, themeB;
    auto loader = std::make_unique<Target>(QStringLiteral("loader"), rig.log);
    auto obj = rig.target("obj");
    rig.add(obj.get(), "ofA", 0.010, {}, &themeA);
    rig.add(obj.get(), "ofB", 0.010, {}, &themeB);
    rig.add(loader.get(), "toLoader", 0.010); // aimed at the host itself
    // Matches the theme an entry belongs to. The next call finds its entry by target instead, as
    // that one was queued without a theme.
    rig.queue.Purge(&themeA);
    rig.queue.Purge(loader.get());
    rig.run(10);
    EXPECT_EQ(rig.cmds(), QStringList{"ofB"});
}

TEST(DelayCmdEventLoop, TheQueueWakesWhenAnEntryIsDueAndOtherwiseSleeps)
{
    TDelayCmdThread queue; // the system clock and the real event loop
    QList<Ran> log;
    Target t(QStringLiteral("t"), log);
    EXPECT_FALSE(queue.Enabled());
    AddDelayCmd(nullptr, &t, QStringLiteral("later"), {}, 0.3, nullptr, nullptr, &queue);
    QEventLoop loop;
    // Twice the delay of the entry, which leaves a slow machine time to run it before the loop
    // ends.
    QTimer::singleShot(600, &loop, &QEventLoop::quit);
    loop.exec();
    ASSERT_EQ(log.size(), 1);
    // Tells sleeping from polling: a timer firing every 10 ms would have woken about 30 times
    // before the entry was due.
    EXPECT_LE(queue.WakeCount(), 3);
    EXPECT_FALSE(queue.Enabled());
}
