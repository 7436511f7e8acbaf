#include "foundation/EditMode.h"
#include "scene/timers/YTimer.h"

#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

using namespace vt::scene;

namespace {

struct Rig {
    ManualTickClock clock;
    TAniThread ticker{&clock};

    std::unique_ptr<TYTimer> timer(int interval, std::vector<qint64> *fires = nullptr)
    {
        auto t = std::make_unique<TYTimer>();
        t->SetTicker(&ticker);
        t->SetInterval(interval);
        if (fires)
            t->OnTimer = [this, fires](TYTimer *) { fires->push_back(clock.NowMs()); };
        return t;
    }
    // Ticks every 10 ms for `ms`, as the framework timer would.
    void run(qint64 ms)
    {
        for (qint64 t = 0; t < ms; t += 10) {
            clock.AdvanceMs(10);
            ticker.Tick();
        }
    }
};

std::vector<qint64> offsets(const std::vector<qint64> &fires, qint64 from)
{
    std::vector<qint64> out;
    for (qint64 f : fires)
        out.push_back(f - from);
    return out;
}

} // namespace

TEST(Ticker, FiringTimesOfLightTimers)
{
    struct Case {
        int interval;
        qint64 runMs;
        std::vector<qint64> expected; // offsets from enabling
    };
    const Case cases[] = {
        {1000, 3500, {10, 1010, 2010, 3010}},
        {0, 50, {10, 20, 30, 40, 50}},
        {25, 130, {10, 40, 70, 100, 130}}, // each period from the last firing, in 10 ms steps
        {-5, 30, {10, 20, 30}},
    };
    for (const Case &c : cases) {
        Rig rig;
        std::vector<qint64> fires;
        auto t = rig.timer(c.interval, &fires);
        const qint64 start = rig.clock.NowMs();
        t->SetEnabled(true);
        rig.run(c.runMs);
        EXPECT_EQ(offsets(fires, start), c.expected) << "interval " << c.interval;
    }
}

// Each wake-up comes a little late, as an event loop's do: timers of like
// periods still fire in the same wake-ups instead of drifting apart, and a
// short period is not shortened by a neighbour's wake-up.
TEST(Ticker, TimersOfLikePeriodsKeepWakingTogether)
{
    struct Case {
        std::vector<int> intervals; // the shortest first
        int runMs;
    };
    const Case cases[] = {
        {{1000, 2000}, 10000},
        {{500, 1000, 1000}, 5000},
        {{15, 1000}, 1000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "intervals " << c.intervals[0] << ", " << c.intervals[1]);
        Rig rig;
        std::vector<std::vector<qint64>> fires(c.intervals.size());
        std::vector<std::unique_ptr<TYTimer>> timers;
        for (size_t i = 0; i < c.intervals.size(); ++i) {
            timers.push_back(rig.timer(c.intervals[i], &fires[i]));
            timers.back()->SetEnabled(true);
        }
        rig.clock.AdvanceMs(1);
        rig.ticker.Tick(); // the first firing of all, at once
        const qint64 start = rig.clock.NowMs();
        int wakes = 0;
        while (rig.clock.NowMs() - start < c.runMs) {
            const int wait = rig.ticker.NextWakeMs();
            ASSERT_GE(wait, 0);
            rig.clock.AdvanceMs(wait + 1 + wakes % 3); // late by 1 to 3 ms
            ++wakes;
            rig.ticker.Tick();
        }
        // Every wake-up fired the shortest timer, and the others only in
        // such wake-ups, each at its own rate (a 1 s timer beside a 15 ms
        // one wakes when it is due).
        const bool together = c.intervals[0] >= 100;
        if (together) {
            EXPECT_EQ(int(fires[0].size()) - 1, wakes);
        }
        for (size_t i = 1; i < c.intervals.size() && together; ++i) {
            const double expected = double(fires[0].size() - 1) * c.intervals[0] / c.intervals[i];
            EXPECT_NEAR(double(fires[i].size() - 1), expected, 1.0) << "timer " << i;
            for (qint64 f : fires[i])
                EXPECT_NE(std::find(fires[0].begin(), fires[0].end(), f), fires[0].end()) << f;
        }
        // No timer fires early, and none waits more than a tick and the
        // wake-up's latency for its neighbours.
        for (size_t i = 0; i < c.intervals.size(); ++i)
            for (size_t k = 1; k < fires[i].size(); ++k) {
                EXPECT_GE(fires[i][k] - fires[i][k - 1], c.intervals[i]) << "timer " << i;
                EXPECT_LE(fires[i][k] - fires[i][k - 1], c.intervals[i] + 10 + 3) << "timer " << i;
            }
    }
}

// A clock refreshed once a second shows each second as it begins, and the
// sources of a theme made at different moments of a second wake together
// from their second firing on: timers of whole seconds that keep to the wall
// clock fire at the start of its seconds, wherever those fall on the
// ticker's clock. Other timers keep their own periods (a GIF's frame of one
// second lasts one second).
TEST(Ticker, TimersThatKeepToTheWallClockFireAsItsSecondsBegin)
{
    Rig rig;
    rig.clock.SetSecondPhaseMs(337); // the wall clock's seconds begin at x.337
    std::vector<qint64> each, everyOther, odd, frames;
    auto clock = rig.timer(1000, &each);
    auto system = rig.timer(2000, &everyOther);
    auto other = rig.timer(1500, &odd);
    auto frame = rig.timer(1000, &frames);
    for (TYTimer *t : {clock.get(), system.get(), other.get()})
        t->SetKeepsToWallClock(true);
    const qint64 start = rig.clock.NowMs(); // x.000
    clock->SetEnabled(true);
    rig.run(530);
    system->SetEnabled(true);
    other->SetEnabled(true);
    frame->SetEnabled(true);
    rig.run(6000);
    // Ticks every 10 ms: the first from x.337 on is x.340.
    EXPECT_EQ(offsets(each, start), (std::vector<qint64>{10, 1340, 2340, 3340, 4340, 5340, 6340}));
    EXPECT_EQ(offsets(everyOther, start), (std::vector<qint64>{540, 2340, 4340, 6340}));
    EXPECT_EQ(offsets(odd, start), (std::vector<qint64>{540, 2040, 3540, 5040}));
    EXPECT_EQ(offsets(frames, start), (std::vector<qint64>{540, 1540, 2540, 3540, 4540, 5540}));

    // Late wake-ups add up to no drift.
    each.clear();
    for (int i = 0; i < 5; ++i) {
        rig.clock.AdvanceMs(rig.ticker.NextWakeMs() + 7);
        rig.ticker.Tick();
    }
    EXPECT_FALSE(each.empty());
    for (qint64 f : each)
        EXPECT_EQ((f - start) % 1000, 337 + 7) << f;
}

TEST(Ticker, DueTimersFireLastRegisteredFirst)
{
    Rig rig;
    QStringList order;
    std::vector<std::unique_ptr<TYTimer>> timers;
    for (const char *name : {"a", "b", "c"}) {
        timers.push_back(rig.timer(100));
        timers.back()->TimeProc = [&order, name] { order << QString::fromLatin1(name); };
        timers.back()->SetEnabled(true);
    }
    rig.run(10);
    EXPECT_EQ(order, (QStringList{"c", "b", "a"}));

    QStringList both;
    auto t = rig.timer(100);
    t->OnTimer = [&both](TYTimer *) { both << "OnTimer"; };
    t->TimeProc = [&both] { both << "TimeProc"; };
    t->SetEnabled(true);
    rig.run(10);
    EXPECT_EQ(both, (QStringList{"OnTimer", "TimeProc"}));
}

TEST(Ticker, HoldingFiresNothingThenEachOverdueTimerOnce)
{
    const std::pair<const char *, std::function<void(Rig &, bool)>> holds[] = {
        {"pause", [](Rig &r, bool on) { r.ticker.SetIsPause(on); }},
        {"page dragging", [](Rig &, bool on) { SetPageDragging(on); }},
    };
    for (const auto &[what, hold] : holds) {
        Rig rig;
        std::vector<qint64> fast, slow;
        auto a = rig.timer(100, &fast);
        auto b = rig.timer(300, &slow);
        a->SetEnabled(true);
        b->SetEnabled(true);
        rig.run(10);
        ASSERT_EQ(fast.size(), 1u) << what;
        hold(rig, true);
        EXPECT_EQ(rig.ticker.NextWakeMs(), -1) << what; // a held ticker does not wake
        rig.run(1000);
        EXPECT_EQ(fast.size(), 1u) << what;
        EXPECT_EQ(rig.ticker.Count(), 2) << what; // registrations are kept
        hold(rig, false);
        EXPECT_GE(rig.ticker.NextWakeMs(), 0) << what;
        fast.clear();
        slow.clear();
        rig.run(10);
        EXPECT_EQ(fast.size(), 1u) << what;
        EXPECT_EQ(slow.size(), 1u) << what;
        rig.run(50);
        EXPECT_EQ(fast.size(), 1u) << what;
    }

    // the designer always ticks
    SetDesignerBuild(true);
    Rig rig;
    std::vector<qint64> fires;
    auto t = rig.timer(100, &fires);
    t->SetEnabled(true);
    rig.ticker.SetIsPause(true);
    rig.run(500);
    SetDesignerBuild(false);
    EXPECT_EQ(fires.size(), 5u);
}

TEST(Ticker, NoCatchUpAfterAStall)
{
    Rig rig;
    std::vector<qint64> fires;
    auto t = rig.timer(100, &fires);
    const qint64 start = rig.clock.NowMs();
    t->SetEnabled(true);
    rig.run(10);
    rig.clock.AdvanceMs(5000); // the thread was busy for five seconds
    rig.ticker.Tick();
    rig.run(100);
    EXPECT_EQ(offsets(fires, start), (std::vector<qint64>{10, 5010, 5110}));
}

TEST(Ticker, RegistrationFollowsEnabledAndSurvivesIntervalChanges)
{
    Rig rig;
    std::vector<qint64> fires;
    auto t = rig.timer(1000, &fires);
    t->SetKeepsToWallClock(true); // keeps to the seconds while its period is whole seconds
    EXPECT_FALSE(rig.ticker.Enabled());
    EXPECT_EQ(rig.ticker.NextWakeMs(), -1);

    rig.clock.AdvanceMs(60000); // an idle minute: no large delta follows
    t->SetEnabled(true);
    EXPECT_TRUE(rig.ticker.Enabled());
    rig.run(10);
    EXPECT_NEAR(rig.ticker.LastDelta(), 0.010, 1e-9);
    EXPECT_EQ(rig.ticker.NextWakeMs(), 990); // sleeps until the wall clock's next second

    t->SetInterval(50);
    EXPECT_TRUE(t->Enabled());
    EXPECT_EQ(rig.ticker.Count(), 1);
    EXPECT_EQ(rig.ticker.NextWakeMs(), 50);
    rig.run(50);
    EXPECT_EQ(fires.size(), 2u);

    t->SetInterval(0);
    EXPECT_EQ(rig.ticker.NextWakeMs(), 10); // never faster than the 10 ms tick

    t->SetEnabled(false);
    EXPECT_EQ(rig.ticker.Count(), 0);
    EXPECT_FALSE(rig.ticker.Enabled());
    EXPECT_EQ(rig.ticker.NextWakeMs(), -1);

    // re-enabled: fires once an interval has passed since its last firing
    t->SetInterval(100);
    fires.clear();
    t->SetEnabled(true);
    rig.run(90);
    EXPECT_EQ(fires.size(), 0u);
    rig.run(10);
    EXPECT_EQ(fires.size(), 1u);

    t.reset(); // destroying an enabled timer unregisters it
    EXPECT_EQ(rig.ticker.Count(), 0);
}

TEST(Ticker, HandlersMayFreeTimersDuringTheWalk)
{
    Rig rig;
    QStringList fired;
    auto a = rig.timer(100);
    auto b = rig.timer(100);
    auto c = rig.timer(100);
    a->TimeProc = [&] { fired << "a"; };
    b->TimeProc = [&] { fired << "b"; };
    c->TimeProc = [&] {
        fired << "c";
        b.reset();
        a.reset();
    };
    a->SetEnabled(true);
    b->SetEnabled(true);
    c->SetEnabled(true);
    rig.run(10);
    EXPECT_EQ(fired, QStringList{"c"});
    EXPECT_EQ(rig.ticker.Count(), 1);

    // a handler that frees its own timer
    fired.clear();
    c->TimeProc = [&] {
        fired << "self";
        c.reset();
    };
    rig.run(100);
    EXPECT_EQ(fired, QStringList{"self"});
    EXPECT_EQ(rig.ticker.Count(), 0);
}

TEST(TickerEventLoop, AnIdleTickerWakesOnlyWhenATimerIsDue)
{
    TAniThread ticker; // the system clock and the real event loop
    TYTimer timer;
    timer.SetTicker(&ticker);
    int fires = 0;
    timer.TimeProc = [&fires] { ++fires; };
    timer.SetEnabled(true);
    QEventLoop loop;
    QTimer::singleShot(2000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_GE(fires, 2);
    EXPECT_LE(fires, 3);
    // about once a second, not a hundred times
    EXPECT_LE(ticker.WakeCount(), 6);
    EXPECT_GE(ticker.WakeCount(), fires);
}

TEST(TickerEventLoop, TheProcessTickerServesTimersWithoutATickerOfTheirOwn)
{
    TYTimer timer;
    timer.SetInterval(20);
    int fires = 0;
    timer.TimeProc = [&fires] { ++fires; };
    timer.SetEnabled(true);
    ASSERT_NE(TAniThread::Instance(), nullptr);
    EXPECT_EQ(TAniThread::Instance()->Count(), 1);
    QEventLoop loop;
    QTimer::singleShot(200, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_GE(fires, 3);
    timer.SetEnabled(false);
    EXPECT_EQ(TAniThread::Instance()->Count(), 0);
}
