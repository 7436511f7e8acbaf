// The data-source framework with a fake host and fake fetches: labels at the
// host or in the source's own map, bindings, the refresh rules, the
// commands, the saved settings, and the worker fetch of an asynchronous
// source (hung fetches, late results).
#include "datasources/DataSource.h"

#include "foundation/IniStore.h"
#include "platform/json/JsonNode.h"
#include "platform/ui/PropertyResolver.h"
#include "scene/YObjectBase.h"
#include "scene/timers/YTimer.h"
#include "support/EventLoopWait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <limits>
#include <memory>
#include <mutex>
#include <stdexcept>

using namespace vt::scene;

namespace {

// The application services: only the cache folder matters here.
class FakeApp : public QObject, public IYAppIntf
{
public:
    QString cache;
    QString GetLang(const QString &s) override { return s; }
    QString GetRootPath() override { return {}; }
    QString GetAppPath() override { return {}; }
    QString GetCachePath() override { return cache; }
    QString FullPath(const QString &fn) override { return fn; }
    QString ShortPath(const QString &fn) override { return fn; }
    int GetBatteryPercent() override { return 0; }
};

// The theme loader as far as sources and bound objects need it: a label
// store that lower-cases keys, the cache folder and source lookup.
class FakeHost : public FakeApp, public IYDataSourceIntf, public IYContainerIntf
{
public:
    // Keys are held in lower case. Tests that read or fill the map directly must use lower-case
    // keys, while GetLabel and SetLabel fold them.
    TextDictionary labels;
    // Plain pointers that the host does not own. A source freed before the host's last lookup has
    // to be taken out first, or GetDSbyName would read freed memory.
    QList<TvtDataSource *> sources;

    QString GetLabel(const QString &k) override { return labels.value(AsciiLower(k)); }
    void SetLabel(const QString &k, const QString &v) override { labels.insert(AsciiLower(k), v); }
    void ClearLabels(const QString &aPrefix) override { RemoveKeysWithPrefix(labels, AsciiLower(aPrefix)); }
    // Loading and saving only record the prefix they were called with, so a test can see which one
    // the source passes on.
    void LoadLabels(const QString &aPrefix, const QString &) override { loadedPrefix = aPrefix; }
    void SaveLabels(const QString &aPrefix, const QString &) override { savedPrefix = aPrefix; }
    QString loadedPrefix, savedPrefix;

    bool GetIsEditMode() override { return false; }
    float GetWinScale() override { return 1; }
    void DoAction(QObject *sender, const QString &name) override
    {
        actions.append(name);
        actionSenders.append(sender);
    }
    QStringList actions;
    QList<QObject *> actionSenders;
    void Call(const QString &, QObject *) override {}
    IYCMDIntf *GetCmdIntfObj(const QString &) override { return nullptr; }
    QObject *GetDSbyName(const QString &aname) override
    {
        // The match ignores case and surrounding blanks, so the tag ${clock.TIME} finds the source
        // named "Clock".
        for (TvtDataSource *s : sources)
            if (SameTextTrim(s->objectName(), aname))
                return s;
        return nullptr;
    }
};

// An owner that offers nothing.
class PlainOwner : public QObject
{
};

// A synchronous kind: one label counting its refreshes.
class ClockSource : public TvtDataSource
{
public:
    using TvtDataSource::TvtDataSource;
    // Also the value of the "time" label, so a bound text tells which refresh it shows: "[2]"
    // comes from the second.
    int refreshes = 0;
    // Runs inside the refresh, after the count and the label are set. Tests use it to make
    // requests while the source is still busy.
    std::function<void()> during;
    void UpdateLabels() override
    {
        TvtDataSource::UpdateLabels();
        ++refreshes;
        SetLabel(QStringLiteral("time"), QString::number(refreshes));
        if (during)
            during();
    }
};

class FastSource : public ClockSource
{
public:
    using ClockSource::ClockSource;
    // The interval that takes the place of a value of 0, a negative one or one that is not a
    // number; the base class uses 1000.
    int DefaultInterval() const override { return 50; }
};

// A bound theme object that records what its binding text became.
class BoundObject : public YObjectBase
{
public:
    BoundObject(QObject *owner, QObject *obj, QStringList *log, const QString &tag)
        : YObjectBase(owner, obj), m_log(log), m_tag(tag)
    {
    }
    QString shown;

protected:
    void SetBindingValue(const QString &s) override
    {
        // shown keeps the last text only, whereas the log, which several objects may share, keeps
        // the order in which they were told. The log may be null.
        shown = s;
        if (m_log)
            m_log->append(m_tag + QLatin1Char('=') + s);
    }

private:
    QStringList *m_log;
    QString m_tag;
};

// A binding that fails when told.
class ThrowingBinding : public QObject, public IYBindingIntf
{
public:
    void UpdateBindingValue(QObject *) override { throw std::runtime_error("broken"); }
    void RemoveBindDs(QObject *) override {}
};

// Every source of a test ticks on a hand-moved clock.
struct Ticking
{
    ManualTickClock clock;
    TAniThread ticker{&clock};
    // Must come before InitFinished, which may start the timer. The tests declare Ticking ahead of
    // their sources, so the ticker outlives them.
    void attach(TvtDataSource &s) { s.Timer()->SetTicker(&ticker); }
    void tick(qint64 ms)
    {
        // Moving the clock refreshes nothing by itself; the timers look at the new time in Tick().
        // One call therefore gives each source at most one chance to refresh, however many
        // intervals ms covers.
        clock.AdvanceMs(ms);
        ticker.Tick();
    }
};

} // namespace

TEST(DataSourceLabels, OwnMapWithoutAHostStore)
{
    PlainOwner owner;
    // No owner at all and an owner without a label store must behave alike: both times the source
    // falls back to its own map.
    for (QObject *o : {static_cast<QObject *>(nullptr), static_cast<QObject *>(&owner)}) {
        ClockSource s(o);
        ASSERT_TRUE(s.SetName(QStringLiteral("Clock")));
        EXPECT_FALSE(s.HasLabelHost());
        s.SetLabel(QStringLiteral("Time"), QStringLiteral("12:00"));
        EXPECT_EQ(s.GetLabel(QStringLiteral("TIME")), QStringLiteral("12:00"));
        // The map folds its keys just as the host does, so "Time" is stored as "time" and found as
        // "TIME".
        EXPECT_EQ(s.labelMap().keys(), QStringList{QStringLiteral("time")});
        EXPECT_EQ(s.GetLabel(QStringLiteral("date")), QString());
        s.ClearLabels();
        EXPECT_TRUE(s.labelMap().isEmpty());
    }
}

TEST(DataSourceLabels, HostHoldsThemUnderTheSourceName)
{
    FakeHost host;
    // A label of some other source, there to show that clearing takes the "wx." keys and no more.
    host.labels.insert(QStringLiteral("other.curtemp"), QStringLiteral("5"));
    {
        ClockSource s(&host);
        s.SetName(QStringLiteral("wx"));
        s.SetLabel(QStringLiteral("curTemp"), QStringLiteral("21"));
        EXPECT_EQ(host.labels.value(QStringLiteral("wx.curtemp")), QStringLiteral("21"));
        EXPECT_EQ(s.GetLabel(QStringLiteral("CurTemp")), QStringLiteral("21"));
        EXPECT_TRUE(s.labelMap().isEmpty());
        // The prefix passed in is not used: with a host the source passes its own name and a dot,
        // "wx.", for loading and saving alike.
        s.LoadLabels(QStringLiteral("ignored"), QStringLiteral("cache.txt"));
        s.SaveLabels(QString(), QStringLiteral("cache.txt"));
        EXPECT_EQ(host.loadedPrefix, QStringLiteral("wx."));
        EXPECT_EQ(host.savedPrefix, QStringLiteral("wx."));
    }
    EXPECT_FALSE(host.labels.contains(QStringLiteral("wx.curtemp"))) << "cleared when the source goes";
    EXPECT_TRUE(host.labels.contains(QStringLiteral("other.curtemp")));
}

TEST(DataSourceLabels, OwnMapKeptInTheCacheFolder)
{
    QTemporaryDir dir;
    FakeApp owner; // the application, but no label store
    owner.cache = dir.path();
    {
        ClockSource s(&owner);
        s.SetName(QStringLiteral("Clock"));
        s.SetLabel(QStringLiteral("time"), QStringLiteral("12:00"));
        // The value holds the "=" sign itself, and has to come back from the file whole, not cut
        // at the sign.
        s.SetLabel(QStringLiteral("note"), QStringLiteral("a=b"));
        // Without a label store the file name passed in has no effect either. The file is named
        // after the source, "Clock.~tmp", and lies in the owner's cache folder.
        s.SaveLabels(QString(), QStringLiteral("elsewhere.txt"));
    }
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("Clock.~tmp"))));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("elsewhere.txt"))));

    ClockSource again(&owner);
    again.SetName(QStringLiteral("Clock"));
    again.SetLabel(QStringLiteral("stale"), QStringLiteral("x"));
    again.LoadLabels(QString(), QString());
    EXPECT_EQ(again.GetLabel(QStringLiteral("time")), QStringLiteral("12:00"));
    EXPECT_EQ(again.GetLabel(QStringLiteral("note")), QStringLiteral("a=b"));
    EXPECT_EQ(again.GetLabel(QStringLiteral("stale")), QString()) << "the file replaces the map";

    // A missing file leaves the labels as they are.
    ClockSource fresh(&owner);
    fresh.SetName(QStringLiteral("Fresh"));
    fresh.SetLabel(QStringLiteral("k"), QStringLiteral("v"));
    fresh.LoadLabels(QString(), QString());
    EXPECT_EQ(fresh.GetLabel(QStringLiteral("k")), QStringLiteral("v"));
}

TEST(DataSourceLabels, NamesAreIdentifiers)
{
    ClockSource s;
    // The name becomes a label prefix, an ini section and a file name in the cache folder. A dot
    // would blur where the prefix ends, and "../up" would lead out of the folder. A refused name
    // leaves the old one, here empty.
    for (const char *bad : {"../up", "a b", "1st", "x/y", "a.b"}) {
        EXPECT_FALSE(s.SetName(QString::fromLatin1(bad))) << bad;
        EXPECT_EQ(s.objectName(), QString());
    }
    EXPECT_TRUE(s.SetName(QStringLiteral("_wx2")));
    EXPECT_TRUE(vt::ui::SetPropertyByPath(&s, u"name", QStringLiteral("Clock")));
    EXPECT_EQ(s.objectName(), QStringLiteral("Clock"));
}

// A refresh publishes the labels and tells every bound object, which
// replaces its tags by the new values.
TEST(DataSourceBindings, BoundObjectsShowTheNewValues)
{
    FakeHost host;
    ClockSource clock(&host);
    clock.SetName(QStringLiteral("Clock"));
    host.sources.append(&clock);
    QStringList log;
    QObject textA, textB;
    BoundObject a(&host, &textA, &log, QStringLiteral("a"));
    BoundObject b(&host, &textB, &log, QStringLiteral("b"));
    a.SetBindingDataSource(QStringLiteral("Now ${Clock.time} and ${Clock.time}"));
    b.SetBindingDataSource(QStringLiteral("[${clock.TIME}]"));
    EXPECT_EQ(clock.BindingCount(), 2) << "a tag named twice binds once";
    // The two lists count differently: the object keeps an entry for each tag, two here, while the
    // source keeps each object once, so that a refresh does not tell it twice.
    EXPECT_EQ(a.bindDsList().size(), 2);

    // Binding the texts may have written to the log already; from here it holds what the refresh
    // does.
    log.clear();
    clock.Refresh();
    EXPECT_EQ(host.labels.value(QStringLiteral("clock.time")), QStringLiteral("1"));
    EXPECT_EQ(log, (QStringList{"a=Now 1 and 1", "b=[1]"})) << "in binding order";
    clock.Refresh();
    EXPECT_EQ(b.shown, QStringLiteral("[2]"));

    // Unbinding by a new text; the other object is still told.
    a.SetBindingDataSource(QStringLiteral("plain"));
    EXPECT_EQ(clock.BindingCount(), 1);
    log.clear();
    clock.Refresh();
    EXPECT_EQ(log, QStringList{"b=[3]"});
}

TEST(DataSourceBindings, SourceAndObjectsForgetEachOther)
{
    FakeHost host;
    auto clock = std::make_unique<ClockSource>(&host);
    clock->SetName(QStringLiteral("Clock"));
    host.sources.append(clock.get());
    QObject text;
    auto a = std::make_unique<BoundObject>(&host, &text, nullptr, QString());
    BoundObject b(&host, &text, nullptr, QString());
    a->SetBindingDataSource(QStringLiteral("${Clock.a} ${Clock.b}"));
    b.SetBindingDataSource(QStringLiteral("${Clock.a}"));

    // Destroying the object has to take it off the source's list. Both its tags led to one
    // binding, so a single one, that of b, is left.
    a.reset();
    EXPECT_EQ(clock->BindingCount(), 1);
    clock->Refresh(); // the freed object is not told

    // The host's pointer goes before the source does, so that no lookup can meet a freed source.
    // Afterwards b's list must be empty, or b would later unbind from freed memory.
    host.sources.clear();
    clock.reset();
    EXPECT_TRUE(b.bindDsList().isEmpty());
}

TEST(DataSourceBindings, AFailingObjectEndsTheWalk)
{
    ClockSource clock;
    QStringList log;
    QObject text;
    BoundObject first(nullptr, &text, &log, QStringLiteral("first"));
    ThrowingBinding broken;
    BoundObject last(nullptr, &text, &log, QStringLiteral("last"));
    clock.AddBinding(&first);
    clock.AddBindingObject(&broken);
    clock.AddBinding(&last);
    // Adding an object again changes nothing: the count stays at 3, and first keeps its place
    // ahead of broken.
    clock.AddBinding(&first);
    EXPECT_EQ(clock.BindingCount(), 3);
    clock.Refresh();
    // The exception stops the walk at broken, so last is not told, yet it does not leave
    // Refresh(). The text after "first=" is empty because no binding text was set.
    EXPECT_EQ(log, QStringList{"first="});
    EXPECT_FALSE(clock.IsRefreshing()) << "the refresh still completed";

    clock.RemoveBindingObject(&broken);
    log.clear();
    clock.Refresh();
    EXPECT_EQ(log, (QStringList{"first=", "last="}));
    QObject plain;
    clock.AddBindingObject(&plain); // offers no binding: ignored
    EXPECT_EQ(clock.BindingCount(), 2);
}

TEST(DataSourceTimer, EnabledWhileInitialising)
{
    struct Case
    {
        const char *name;
        // Applied while the source is initialising, when the timer has to stay off. The last
        // request is remembered and takes effect in InitFinished, so a stop followed by a start
        // ends up on.
        std::function<void(TvtDataSource &)> before;
        bool onAfterInit;
    };
    const Case cases[] = {
        {"default", [](TvtDataSource &) {}, true},
        {"Stop", [](TvtDataSource &s) { s.Cmd(QStringLiteral("Stop"), {}); }, false},
        {"Enabled false", [](TvtDataSource &s) { s.SetEnabled(false); }, false},
        {"Stop then start", [](TvtDataSource &s) {
             s.Cmd(QStringLiteral("Stop"));
             s.Cmd(QStringLiteral("  start "));
         }, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Ticking t;
        ClockSource s;
        t.attach(s);
        EXPECT_FALSE(s.GetEnabled());
        EXPECT_EQ(s.Interval(), 1000);
        c.before(s);
        EXPECT_FALSE(s.GetEnabled()) << "off until the attributes are in";
        EXPECT_TRUE(s.IsIniting());
        s.InitFinished();
        EXPECT_EQ(s.GetEnabled(), c.onAfterInit);
        EXPECT_EQ(s.Started(), c.onAfterInit);
    }
}

TEST(DataSourceTimer, TicksRefreshOncePerInterval)
{
    Ticking t;
    ClockSource s;
    t.attach(s);
    s.SetInterval(500);
    s.InitFinished();
    t.tick(10);
    EXPECT_EQ(s.refreshes, 1) << "due at the first tick";
    t.tick(300);
    EXPECT_EQ(s.refreshes, 1);
    // The refresh came at 10 ms and the clock now stands at 560, so 550 ms have passed, more than
    // the 500 needed. At 310 only 300 had.
    t.tick(250);
    EXPECT_EQ(s.refreshes, 2);
    s.Cmd(QStringLiteral("STOP"));
    t.tick(1000);
    EXPECT_EQ(s.refreshes, 2);
    s.SetStarted(true);
    t.tick(1000);
    EXPECT_EQ(s.refreshes, 3);
}

TEST(DataSourceTimer, IntervalZeroFallsBackAndLargeIsClamped)
{
    struct Case
    {
        QVariant value;
        qint64 plain, fast;
    };
    const Case cases[] = {
        {QVariant(2000), 2000, 2000},
        {QVariant(0), 1000, 50},
        {QVariant(-5), 1000, 50},
        {QVariant(qint64(std::numeric_limits<int>::max()) + 1), 2147483647, 2147483647},
        {QVariant(qint64(99999999999)), 2147483647, 2147483647},
        {QVariant(QStringLiteral("0")), 1000, 50},
        {QVariant(QStringLiteral("3000000000")), 2147483647, 2147483647},
        {QVariant(QStringLiteral("abc")), 1000, 50},
        {QVariant(QStringLiteral("2147483647")), 2147483647, 2147483647},
        {QVariant(7.0e10), 2147483647, 2147483647},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value.toString().toStdString());
        ClockSource plain;
        FastSource fast;
        // Both start from an interval that no case expects, so a value that was silently ignored
        // would show up as 3333.
        plain.SetInterval(3333);
        fast.SetInterval(3333);
        // A number past the int range must end at 2147483647. Cut down to an int, 2147483648 would
        // turn negative and be taken for a bad value, giving the default instead.
        EXPECT_TRUE(vt::ui::SetPropertyByPath(&plain, u"interval", c.value));
        EXPECT_TRUE(vt::ui::SetPropertyByPath(&fast, u"Interval", c.value));
        EXPECT_EQ(plain.Interval(), c.plain);
        EXPECT_EQ(fast.Interval(), c.fast);
    }
}

TEST(DataSourceRefresh, RequestsDuringARefresh)
{
    ClockSource s;
    int before = 0, after = 0;
    s.OnBeforeDataUpdate = [&](QObject *sender) {
        EXPECT_EQ(sender, &s);
        EXPECT_TRUE(s.IsRefreshing());
        ++before;
    };
    s.OnDataUpdated = [&](QObject *) { ++after; };

    // A plain request (a timer tick) while refreshing is dropped.
    s.during = [&] { s.Refresh(); };
    s.Refresh();
    // Delivers whatever the dropped request might have queued; without this the count of 1 would
    // prove nothing about a later refresh.
    QCoreApplication::processEvents();
    EXPECT_EQ(s.refreshes, 1);
    EXPECT_EQ(before, 1);
    EXPECT_EQ(after, 1);
    EXPECT_FALSE(s.IsRefreshing());

    // "UpdateData" meanwhile refreshes again, after this refresh.
    s.during = [&] {
        // The count has already gone up when during runs, and it was 1 before, so this is true for
        // the next refresh alone. Without the condition each refresh would ask for another.
        if (s.refreshes == 2)
            s.Cmd(QStringLiteral("UpdateData"));
    };
    s.Refresh();
    // Refresh() has returned and the forced one has not run yet: it waits in the event loop for
    // the processEvents call below.
    EXPECT_EQ(s.refreshes, 2);
    QCoreApplication::processEvents();
    EXPECT_EQ(s.refreshes, 3);
    EXPECT_EQ(after, 3);
}

// An onDataUpdated action that updates its own source refreshes it again
// from the event loop, never from inside the refresh.
TEST(DataSourceRefresh, SelfUpdatingSourceDoesNotRecurse)
{
    ClockSource s;
    int depth = 0, deepest = 0;
    s.during = [&] { deepest = std::max(deepest, ++depth); };
    s.OnDataUpdated = [&](QObject *) {
        --depth;
        // Each refresh asks for the next until the 200th does not, which gives the chain an end
        // and the test an exact count.
        if (s.refreshes < 200)
            s.ForceRefresh();
    };
    s.Refresh();
    // Runs the event loop, through which the repeated refreshes arrive; the time limit ends the
    // wait if the chain breaks off.
    vt_test::waitUntil([&] { return s.refreshes >= 200; }, 5000);
    EXPECT_EQ(s.refreshes, 200);
    EXPECT_EQ(deepest, 1);
}

TEST(DataSourceRefresh, ErrorsInTheLabelsStillNotify)
{
    class Failing : public TvtDataSource
    {
    public:
        void UpdateLabels() override
        {
            TvtDataSource::UpdateLabels();
            // Set before the exception, so it must survive: a failing refresh keeps the labels it
            // got as far as writing.
            SetLabel(QStringLiteral("a"), QStringLiteral("1"));
            throw std::runtime_error("bad reading");
        }
    } s;
    QStringList log;
    QObject text;
    BoundObject b(nullptr, &text, &log, QStringLiteral("b"));
    s.AddBinding(&b);
    int after = 0;
    s.OnDataUpdated = [&](QObject *) { ++after; };
    s.Refresh();
    EXPECT_EQ(after, 1);
    EXPECT_EQ(log.size(), 1);
    EXPECT_EQ(s.GetLabel(QStringLiteral("a")), QStringLiteral("1"));
    EXPECT_FALSE(s.IsRefreshing());
}

TEST(DataSourceRefresh, SourceFreedByItsOwnEvent)
{
    auto *s = new ClockSource;
    QPointer<ClockSource> alive(s);
    // The source is freed while its own Refresh() is still on the stack. After this event the
    // refresh must not touch a member, which includes the flag that it is refreshing.
    s->OnDataUpdated = [s](QObject *) { delete s; };
    s->Refresh();
    EXPECT_TRUE(alive.isNull());
}

TEST(DataSourceCommands, KnownCommandsOnly)
{
    Ticking t;
    ClockSource s;
    t.attach(s);
    s.InitFinished();
    EXPECT_TRUE(s.Cmd(QStringLiteral(" stop ")));
    EXPECT_FALSE(s.GetEnabled());
    // Parameters a command has no use for do not make it fail.
    EXPECT_TRUE(s.Cmd(QStringLiteral("Start"), {{QStringLiteral("x"), QStringLiteral("1")}}));
    EXPECT_TRUE(s.GetEnabled());
    EXPECT_TRUE(s.Cmd(QStringLiteral("updatedata")));
    // Start by itself does not refresh; the one refresh is that of "updatedata", which an idle
    // source carries out before Cmd returns.
    EXPECT_EQ(s.refreshes, 1);
    EXPECT_TRUE(s.Cmd(QStringLiteral("ShowSetting"))) << "known, though the base has no page";
    EXPECT_FALSE(s.Cmd(QStringLiteral("OpenShortcut")));
    EXPECT_FALSE(s.Cmd(QString()));
}

TEST(DataSourceConfig, SettingsInTheSourcesSection)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("config.ini"));
    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The blanks around the key and the value, the empty line and the unknown property must
        // all be tolerated, and [Other] must not leak into [Clock].
        f.write("[Clock]\r\n  interval   =  2000  \r\n\r\nenabled=0\r\nnoSuchProperty=1\r\n[Other]\r\ninterval=7\r\n");
    }
    OpenConfigIni(ini);

    Ticking t;
    ClockSource s;
    t.attach(s);
    // The name selects the section, so it has to be set before InitFinished reads the settings.
    s.SetName(QStringLiteral("Clock"));
    s.InitFinished();
    EXPECT_EQ(s.Interval(), 2000);
    EXPECT_FALSE(s.GetEnabled()) << "a source the user switched off stays off at the next load";
    EXPECT_TRUE(s.Cmd(QStringLiteral("Start")));
    EXPECT_TRUE(s.GetEnabled()) << "and is switched on again by a command";

    // Saving: "enabled" always, "interval" only when not 1000.
    s.SetInterval(1000);
    s.SetEnabled(false);
    s.SaveConfig();
    // Saving the default interval removes the 2000 that stood in the file, since leaving it would
    // bring the old value back at the next load. Keys the source does not know are kept.
    EXPECT_EQ(ReadConfigSection(QStringLiteral("Clock")), QStringLiteral("enabled=0\r\nnoSuchProperty=1\r\n"));
    s.SetInterval(1500);
    s.SaveConfig();
    EXPECT_EQ(ReadConfigStr(QStringLiteral("Clock"), QStringLiteral("interval"), QString()), QStringLiteral("1500"));

    // In edit mode nothing is read or written.
    ClockSource edited;
    t.attach(edited);
    edited.SetName(QStringLiteral("Other"));
    // Set before InitFinished, so the 7 in [Other] is not taken over, and the save below leaves
    // the section as it was.
    edited.IsEditMode = true;
    edited.InitFinished();
    EXPECT_EQ(edited.Interval(), 1000);
    edited.SaveConfig();
    EXPECT_EQ(ReadConfigSection(QStringLiteral("Other")), QStringLiteral("interval=7\r\n"));

    // Nor without a name.
    ClockSource nameless;
    nameless.SaveConfig();
    EXPECT_EQ(ReadConfigSection(QString()), QString());

    // The typed accessors of the section.
    s.setcfg(QStringLiteral("city"), QStringLiteral("Oslo"), QString());
    s.setcfg(QStringLiteral("metric"), false);
    s.setcfg(QStringLiteral("offset"), 2.5f, 0.0f);
    // Except for the missing key, the default passed to each read differs from the stored value,
    // so a read that did not find its key would be noticed.
    EXPECT_EQ(s.getcfg(QStringLiteral("city"), ""), QStringLiteral("Oslo"));
    EXPECT_FALSE(s.getcfg(QStringLiteral("metric"), true));
    EXPECT_FLOAT_EQ(s.getcfg(QStringLiteral("offset"), 0.0f), 2.5f);
    EXPECT_EQ(s.getcfg(QStringLiteral("missing"), 4), 4);
    ConfigIni().close();
}

TEST(DataSourceRegistry, EveryLiveSourceOnce)
{
    // The list is shared by the whole process and may already hold sources, so the test compares
    // with this count and not with zero.
    const int before = int(TvtDataSource::AllDataSources().size());
    auto a = std::make_unique<ClockSource>();
    {
        FastSource b;
        EXPECT_EQ(TvtDataSource::AllDataSources().size(), before + 2);
        EXPECT_EQ(TvtDataSource::AllDataSources().count(&b), 1);
    }
    EXPECT_EQ(TvtDataSource::AllDataSources().size(), before + 1);
    a.reset();
    EXPECT_EQ(TvtDataSource::AllDataSources().size(), before);
}

// ---- asynchronous sources ---------------------------------------------------

namespace {

// What a test's fetches share with it; outlives every source.
struct Gate
{
    // Guards open, which the test changes while a fetch may be waiting on cv.
    std::mutex m;
    std::condition_variable cv;
    bool open = true;          // fetches return at once
    bool honourCancel = true;  // a closed gate opens for a cancelled fetch
    // Atomic because the workers count while the test's thread reads them, often in the condition
    // of waitUntil, without taking the mutex.
    std::atomic<int> started{0}, running{0}, maxRunning{0}, finished{0}, cancelledSeen{0};
    std::atomic<int> results{0};
    std::atomic<bool> uiThread{false};

    // The flag is set under the mutex, so a fetch cannot miss it between checking and starting to
    // wait. Waking comes after the unlock, so the woken fetch need not wait for the mutex again.
    void release()
    {
        {
            std::lock_guard<std::mutex> lock(m);
            open = true;
        }
        cv.notify_all();
    }
};

class WebSource : public TvtAsynDataSource
{
public:
    WebSource(QObject *owner, std::shared_ptr<Gate> gate) : TvtAsynDataSource(owner), m_gate(std::move(gate)) {}
    int asked = 0;
    bool throwInFetch = false;
    QString temp = QStringLiteral("none");

protected:
    Fetch DoGetData() override
    {
        // The values the fetch needs are copied here, before it starts. The lambda holds them and
        // a share of the gate but not this, because it may still be running when the source is
        // gone.
        ++asked;
        const int n = asked;
        const bool fail = throwInFetch;
        std::shared_ptr<Gate> gate = m_gate;
        return [gate, n, fail](const FetchContext &ctx) -> QVariant {
            gate->uiThread = QThread::currentThread() == QCoreApplication::instance()->thread();
            ++gate->started;
            const int now = ++gate->running;
            // Raises maxRunning to now unless it is already as high. When another thread changes
            // it in between, compare_exchange_weak loads the new value into seen and the loop
            // checks again, so a lower number never replaces a higher one.
            for (int seen = gate->maxRunning; now > seen && !gate->maxRunning.compare_exchange_weak(seen, now);)
                ;
            {
                std::unique_lock<std::mutex> lock(gate->m);
                while (!gate->open) {
                    if (gate->honourCancel && ctx.isCancelled()) {
                        ++gate->cancelledSeen;
                        break;
                    }
                    // Cancelling does not notify cv, so the wait ends every 5 ms to ask ctx again.
                    // Without the limit a cancelled fetch would sleep until the gate is released.
                    gate->cv.wait_for(lock, std::chrono::milliseconds(5));
                }
            }
            --gate->running;
            // Counted before the exception below, so a failing fetch counts as finished too. The
            // result is still on its way at this point, and tests that check for late results wait
            // a little longer.
            ++gate->finished;
            if (fail)
                throw std::runtime_error("network down");
            // The first fetch gives 21° and the second 22°, so the label tells which fetch it came
            // from.
            return QStringLiteral("%1°").arg(20 + n);
        };
    }
    void TakeFetchResult(const QVariant &result) override
    {
        ++m_gate->results;
        // A fetch that threw arrives as an invalid value. It is counted as a result, but temp
        // keeps what it had.
        if (result.isValid())
            temp = result.toString();
    }
    void UpdateLabels() override
    {
        TvtAsynDataSource::UpdateLabels();
        SetLabel(QStringLiteral("temp"), temp);
    }

private:
    std::shared_ptr<Gate> m_gate;
};

} // namespace

TEST(AsyncDataSource, FetchOnAWorkerResultOnTheUiThread)
{
    auto gate = std::make_shared<Gate>();
    FakeHost host;
    WebSource wx(&host, gate);
    wx.SetName(QStringLiteral("wx"));
    host.sources.append(&wx);
    QObject text;
    BoundObject shown(&host, &text, nullptr, QString());
    shown.SetBindingDataSource(QStringLiteral("${wx.temp}"));
    int before = 0;
    wx.OnBeforeDataUpdate = [&](QObject *) { ++before; };
    QThread *uiThread = QThread::currentThread();
    QThread *updatedOn = nullptr;
    wx.OnDataUpdated = [&](QObject *) { updatedOn = QThread::currentThread(); };

    wx.Refresh();
    EXPECT_EQ(before, 1) << "on the calling thread, before the fetch";
    // Holds even if the worker is already done: the result is taken in through the event loop,
    // which does not run until the wait below.
    EXPECT_TRUE(wx.IsRefreshing());
    ASSERT_TRUE(vt_test::waitUntil([&] { return !wx.IsRefreshing(); }, 5000));
    EXPECT_FALSE(gate->uiThread);
    EXPECT_EQ(updatedOn, uiThread);
    EXPECT_EQ(host.labels.value(QStringLiteral("wx.temp")), QStringLiteral("21°"));
    EXPECT_EQ(shown.shown, QStringLiteral("21°"));
}

TEST(AsyncDataSource, FetchesNeverOverlap)
{
    auto gate = std::make_shared<Gate>();
    gate->open = false;
    WebSource wx(nullptr, gate);
    wx.Refresh();
    // The requests below must meet a fetch that is really under way, held at the closed gate.
    ASSERT_TRUE(vt_test::waitUntil([&] { return gate->started == 1; }, 5000));
    wx.Refresh(); // a tick meanwhile: dropped
    wx.Cmd(QStringLiteral("UpdateData")); // forced: runs after this fetch
    wx.Cmd(QStringLiteral("UpdateData"));
    // All three requests came while the first fetch was running. The plain one is dropped and the
    // two forced ones together lead to a single further fetch, hence 2 at the end.
    EXPECT_EQ(wx.asked, 1);
    gate->release();
    ASSERT_TRUE(vt_test::waitUntil([&] { return gate->finished == 2 && !wx.IsRefreshing(); }, 5000));
    // Gives a third fetch, if one had been queued, the chance to start before asked is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(wx.asked, 2);
    EXPECT_EQ(gate->maxRunning, 1);
    EXPECT_EQ(wx.GetLabel(QStringLiteral("temp")), QStringLiteral("22°"));
}

TEST(AsyncDataSource, FailingFetchStillCompletes)
{
    auto gate = std::make_shared<Gate>();
    WebSource wx(nullptr, gate);
    // Set before Refresh(), since DoGetData copies the flag into the fetch when it is asked for
    // one.
    wx.throwInFetch = true;
    int after = 0;
    wx.OnDataUpdated = [&](QObject *) { ++after; };
    wx.Refresh();
    ASSERT_TRUE(vt_test::waitUntil([&] { return !wx.IsRefreshing(); }, 5000));
    EXPECT_EQ(after, 1);
    EXPECT_EQ(gate->results, 1);
    EXPECT_EQ(wx.GetLabel(QStringLiteral("temp")), QStringLiteral("none")) << "labels from the fields as they were";
}

// Closing a theme never waits on a fetch that does not return; the fetch is
// told it was cancelled.
TEST(AsyncDataSource, HungFetchDoesNotBlockDestruction)
{
    auto gate = std::make_shared<Gate>();
    gate->open = false;
    auto wx = std::make_unique<WebSource>(nullptr, gate);
    wx->Refresh();
    // Waits until the worker is inside the fetch. Destroying the source earlier might cancel a
    // fetch that never began, and then finished would not reach 1.
    ASSERT_TRUE(vt_test::waitUntil([&] { return gate->started == 1; }, 5000));
    EXPECT_TRUE(wx->IsFetching());
    QElapsedTimer t;
    t.start();
    // The gate is still closed, so a destructor that waited for the worker would depend on the
    // fetch noticing the cancellation. The time measured here covers the destruction alone.
    wx.reset();
    EXPECT_LT(t.elapsed(), 500);
    ASSERT_TRUE(vt_test::waitUntil([&] { return gate->finished == 1; }, 5000));
    EXPECT_EQ(gate->cancelledSeen, 1);
    // finished goes up shortly before the fetch returns, so the worker gets a moment to hand over
    // its result and the event loop a chance to deliver it. Only then does a count of 0 mean it
    // was dropped.
    QThread::msleep(20);
    QCoreApplication::processEvents();
    EXPECT_EQ(gate->results, 0);
}

TEST(AsyncDataSource, LateResultAfterDestructionIsDropped)
{
    auto gate = std::make_shared<Gate>();
    gate->open = false;
    // The fetch ignores its cancellation and is still running after the source is gone, so it
    // really returns a value nobody is left to take.
    gate->honourCancel = false;
    FakeHost host;
    {
        WebSource wx(&host, gate);
        wx.SetName(QStringLiteral("wx"));
        wx.Refresh();
        ASSERT_TRUE(vt_test::waitUntil([&] { return gate->started == 1; }, 5000));
    }
    gate->release();
    ASSERT_TRUE(vt_test::waitUntil([&] { return gate->finished == 1; }, 5000));
    QThread::msleep(20);
    QCoreApplication::processEvents();
    EXPECT_EQ(gate->results, 0);
    EXPECT_FALSE(host.labels.contains(QStringLiteral("wx.temp")));

    // The result of an earlier source never reaches a new one either.
    gate->open = false;
    WebSource first(&host, gate);
    first.Refresh();
    // The counters carry on from the first half, where one fetch started, so the new source's
    // fetch is the second.
    ASSERT_TRUE(vt_test::waitUntil([&] { return gate->started == 2; }, 5000));
    gate->release();
    // Two fetches have finished by now but a single result was taken in, that of the living
    // source.
    ASSERT_TRUE(vt_test::waitUntil([&] { return gate->results == 1; }, 5000));
}

// ---- as a theme object ------------------------------------------------------

// A source loaded from its layout node through its behaviour: members in,
// an interval of 0 replaced, the events running the named actions, the
// commands reaching the source.
TEST(DataSourceKind, LoadedFromItsNode)
{
    Ticking t;
    FakeHost host;
    // The kind wraps ClockSource and supplies the behaviour returned by GetYObj(), through which a
    // layout loads the members and commands arrive.
    TvtDataSourceKind<ClockSource> clock(&host);
    t.attach(clock);
    clock.SetName(QStringLiteral("Clock"));
    auto node = JsonNode::parse(R"({"type": "DateTimeData", "name": "Clock", "interval": 0,
        "onBeforeDataUpdate": "before", "onDataUpdated": "after"})");
    ASSERT_NE(node, nullptr);
    YObjectBase *behaviour = clock.GetYObj();
    behaviour->LoadAttr(node.get());
    EXPECT_EQ(clock.Interval(), 1000);
    EXPECT_FALSE(clock.GetEnabled()) << "waits for InitFinished";
    clock.InitFinished();
    EXPECT_TRUE(clock.GetEnabled()) << "enabled without an \"enabled\" member";

    t.tick(10);
    EXPECT_EQ(clock.refreshes, 1);
    EXPECT_EQ(host.actions, (QStringList{"before", "after"}));
    // The action is told of the source itself, not of its behaviour object.
    EXPECT_EQ(host.actionSenders.value(0), &clock);

    // The false does not mean that the command was unknown or refused: the refresh has taken
    // place, as the count of 2 shows.
    EXPECT_FALSE(behaviour->DoCmd(nullptr, QStringLiteral("UpdateData"), {}));
    EXPECT_EQ(clock.refreshes, 2);
    behaviour->DoCmd(nullptr, QStringLiteral("Stop"), {});
    EXPECT_FALSE(clock.GetEnabled());

    auto off = JsonNode::parse(R"({"enabled": false, "interval": 99999999999})");
    TvtDataSourceKind<ClockSource> quiet(&host);
    t.attach(quiet);
    quiet.GetYObj()->LoadAttr(off.get());
    // "enabled": false was read while initialising, and InitFinished must respect it instead of
    // starting the timer as it does for a node without that member.
    quiet.InitFinished();
    EXPECT_FALSE(quiet.GetEnabled());
    EXPECT_EQ(quiet.Interval(), std::numeric_limits<int>::max()) << "past the integer range: the largest";
}
