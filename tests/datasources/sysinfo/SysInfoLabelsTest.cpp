// System-information labels over fixture /proc files, with the figures
// worked out by hand in the comments.
#include "datasources/DataSourceKinds.h"
#include "datasources/SysInfoData.h"
#include "scene/timers/YTimer.h"
#include "support/SceneHostFake.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// Reference copy of the files. Root copies from it, so a test that rewrites or removes a file
// leaves the originals as they are.
const QString kFixture = QStringLiteral(VT_TEST_DATA_DIR "/datasources/sysinfo/fixture");

// A root folder holding a copy of the fixture whose files a test may change.
class Root
{
public:
    // proc/stat is not among the copied files: a test that needs a processor load writes its own
    // samples, and without one the load reads 0.
    Root()
    {
        EXPECT_TRUE(dir_.isValid());
        for (const char *file : {"proc/cpuinfo", "proc/meminfo", "proc/sys/kernel/hostname", "etc/os-release"})
            copy(QLatin1String(file));
    }
    QString path() const { return dir_.path(); }
    // Replaces the whole file and creates its folders first. The file closes when the function
    // returns, so the next refresh reads the complete content. The function has to return void
    // because ASSERT_TRUE leaves it with a plain return.
    void write(const QString &relative, const QByteArray &content) const
    {
        const QString target = dir_.filePath(relative);
        QDir().mkpath(QFileInfo(target).path());
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }
    void remove(const QString &relative) const { QFile::remove(dir_.filePath(relative)); }

private:
    // Kept apart from the constructor because gtest's fatal assertions cannot be used in one. A
    // missing fixture file ends only this copy, and the test runs on with a failure recorded.
    void copy(const QString &relative) const
    {
        QFile source(kFixture + QLatin1Char('/') + relative);
        ASSERT_TRUE(source.open(QIODevice::ReadOnly)) << relative.toStdString();
        write(relative, source.readAll());
    }
    // Deletes the folder when Root goes, so Root is declared before the labels that read from it.
    QTemporaryDir dir_;
};

// Runs one update and collects what it publishes. The map sorts the keys and folds repeated ones
// together, so a test that cares about sequence or duplicates passes a list for the order as well.
QMap<QString, QString> refresh(SysInfoLabels &labels, QStringList *order = nullptr)
{
    QMap<QString, QString> out;
    labels.update([&](const QString &k, const QString &v) {
        out[k] = v;
        if (order)
            *order << k;
    });
    return out;
}

// Eight processors whose loads between the two samples are 10, 20 .. 80.
QByteArray eightCoreStat(bool second)
{
    QByteArray text = "cpu  0 0 0 0 0 0 0 0 0 0\n";
    // Busy and idle add up to 100 for each processor, so its busy figure is also its percentage:
    // cpu2 gets 30 and 70, which is 30 %. The total line above stays at zero in both samples, so a
    // load taken from it would not come out as the average.
    for (int i = 0; i < 8; ++i) {
        const int busy = second ? (i + 1) * 10 : 0;
        const int idle = second ? 100 - busy : 0;
        text += "cpu" + QByteArray::number(i) + " " + QByteArray::number(busy) + " 0 0 " + QByteArray::number(idle)
            + " 0 0 0 0 0 0\n";
    }
    return text;
}

} // namespace

TEST(SysInfoLabels, LabelsFromFixtureFiles)
{
    Root root;
    // The first sample has to be on disk before the labels are made, because the constructor reads
    // it and the load is the difference to the next reading.
    root.write("proc/stat", "cpu  1000 0 500 8000 500 0 0 0 0 0\n"
                            "cpu0 500 0 250 4000 250 0 0 0 0 0\n"
                            "cpu1 500 0 250 4000 250 0 0 0 0 0\n"
                            "intr 12345\n");
    SysInfoLabels labels(root.path(), [] { return 1.6e9; });
    // cpu0: user +100, system +50, idle +300, iowait +50: 150 of 500 busy, 30 %.
    // cpu1: user +200, system +50, idle +100, iowait +50, steal +100: 70 %.
    // The guest column (50) is part of user time and not counted again.
    root.write("proc/stat", "cpu  1300 0 600 8400 600 0 0 100 50 0\n"
                            "cpu0 600 0 300 4300 300 0 0 0 0 0\n"
                            "cpu1 700 0 300 4100 300 0 0 100 50 0\n");
    QStringList order;
    const QMap<QString, QString> l = refresh(labels, &order);
    // The list counts every call, so a label published twice would show here. The table below
    // checks 30 of the 34 values.
    ASSERT_EQ(order.size(), 34);
    EXPECT_EQ(order.first(), "DeviceName");
    EXPECT_EQ(order.last(), "MemoryUsedTxt");
    // The texts go from MB to G by 1024 with at most one decimal: 16000 / 1024 = 15.625 gives
    // 15.6G, and exactly 1024 gives 1G without a decimal. Below that the figure stays in M, as
    // 256M does.
    const std::pair<const char *, const char *> want[] = {
        {"DeviceName", "deskbox"},
        {"OSVersion", "Debian GNU/Linux 12 \"bookworm\""},
        {"CPUName", "Intel(R) Core(TM) i5-8250U CPU @ 1.60GHz"},
        {"CPUSpeed", "1600"},
        {"CPUSpeedTxt", "1.6GHz"},
        {"Percent", "50"}, // (30 + 70) / 2
        {"Tenth", "5"},
        // 16384000 kB = 16000 MB, 4096000 kB = 4000 MB available: 75 % used.
        {"PhysRamPercent", "75"},
        {"PhysRamAvailPercent", "25"},
        {"PhysRamTenth", "8"}, // 7.5 rounds to even
        {"PhysRamTotal", "16000"},
        {"PhysRamAvail", "4000"},
        {"PhysRamUsed", "12000"},
        {"PhysRamTotalTxt", "15.6G"},
        {"PhysRamAvailTxt", "3.9G"},
        {"PhysRamUsedTxt", "11.7G"},
        // 1024 MB of swap, 256 MB free.
        {"SwapPercent", "75"},
        {"SwapAvailPercent", "25"},
        {"SwapTotal", "1024"},
        {"SwapAvail", "256"},
        {"SwapUsed", "768"},
        {"SwapTotalTxt", "1G"},
        {"SwapAvailTxt", "256M"},
        // Commit limit 9024 MB with 2256 MB committed: 25 %, tenth 2.5 to 2.
        {"MemoryPercent", "25"},
        {"MemoryAvailPercent", "75"},
        {"MemoryTenth", "2"},
        {"MemoryTotal", "9024"},
        {"MemoryAvail", "6768"},
        {"MemoryUsed", "2256"},
        {"MemoryUsedTxt", "2.2G"},
    };
    // A label that was not published reads as an empty string here and fails too, since no
    // expected value in the table is empty.
    for (const auto &[key, value] : want)
        EXPECT_EQ(l.value(key).toStdString(), value) << key;
    EXPECT_EQ(labels.corePercents(), (std::vector<int>{30, 70}));
}

TEST(SysInfoLabels, LoadOfOneAndOfEightProcessors)
{
    Root root;
    // One processor: the total line, truncated (100 - 199 / 300 * 100 = 33.67).
    root.write("proc/stat", "cpu  0 0 0 0 0 0 0 0 0 0\ncpu0 0 0 0 0 0 0 0 0 0 0\n");
    // A clock of 0 Hz stands for a measure that gave nothing.
    SysInfoLabels one(root.path(), [] { return 0.0; });
    EXPECT_EQ(one.cpuCount(), 1);
    root.write("proc/stat", "cpu  101 0 0 199 0 0 0 0 0 0\ncpu0 101 0 0 199 0 0 0 0 0 0\n");
    // 101 of 300 ticks were busy, which is 33.67 %. The result is cut to 33, not rounded to 34.
    // This refresh also makes the new figures the base for the next one.
    EXPECT_EQ(refresh(one).value("Percent"), "33");
    // No time passed: no load rather than a division by zero.
    EXPECT_EQ(refresh(one).value("Percent"), "0");

    // Written before the next object is made, so that its first sample holds eight processors at
    // zero. The object above is not refreshed again.
    root.write("proc/stat", eightCoreStat(false));
    SysInfoLabels eight(root.path(), [] { return 0.0; });
    EXPECT_EQ(eight.cpuCount(), 8);
    root.write("proc/stat", eightCoreStat(true));
    const QMap<QString, QString> l = refresh(eight);
    // The average of the eight loads, 360 / 8, since the total line holds only zeros.
    EXPECT_EQ(l.value("Percent"), "45");
    // 4.5 rounds to the even 4.
    EXPECT_EQ(l.value("Tenth"), "4");
    EXPECT_EQ(eight.corePercents(), (std::vector<int>{10, 20, 30, 40, 50, 60, 70, 80}));
    // Without a measured clock the one /proc/cpuinfo reports is shown.
    EXPECT_EQ(l.value("CPUSpeed"), "1800");
    EXPECT_EQ(l.value("CPUSpeedTxt"), "1.8GHz");
}

TEST(SysInfoLabels, MissingAndOddFiguresGiveZeros)
{
    Root root;
    // Swap of size zero would divide by zero, and the committed memory is four times the limit,
    // which would give 400 % and a negative rest if nothing held it to the range.
    root.write("proc/meminfo", "MemTotal: 2048 kB\nMemAvailable: 1024 kB\nSwapTotal: 0 kB\nSwapFree: 0 kB\n"
                               "CommitLimit: 1024 kB\nCommitted_AS: 4096 kB\n");
    // There is no clock line here either, so with the measured clock at 0 the speed has no source
    // left and reads 0Hz.
    root.write("proc/cpuinfo", "processor : 0\nvendor_id : CentaurHauls\nmodel name : VIA Nano\n");
    root.remove("proc/sys/kernel/hostname");
    SysInfoLabels labels(root.path(), [] { return 0.0; });
    QMap<QString, QString> l = refresh(labels);
    EXPECT_EQ(l.value("CPUName"), "") << "only the two vendors with a brand string are named";
    EXPECT_EQ(l.value("DeviceName"), "");
    EXPECT_EQ(l.value("Percent"), "0") << "no /proc/stat";
    EXPECT_EQ(l.value("CPUSpeedTxt"), "0Hz");
    // With no swap at all both percentages are 0, so the used and available parts do not add up to
    // 100 in this case.
    for (const char *key : {"SwapPercent", "SwapAvailPercent", "SwapTenth", "SwapTotal", "SwapAvail", "SwapUsed"})
        EXPECT_EQ(l.value(key), "0") << key;
    EXPECT_EQ(l.value("SwapTotalTxt"), "0M");
    // More committed than the limit: nothing available, fully used.
    EXPECT_EQ(l.value("MemoryPercent"), "100");
    EXPECT_EQ(l.value("MemoryAvailPercent"), "0");
    EXPECT_EQ(l.value("MemoryTenth"), "10");
    EXPECT_EQ(l.value("MemoryAvail"), "0");
    EXPECT_EQ(l.value("PhysRamTotal"), "2");

    // The same object loses its file after a good reading. The figures have to drop to zero: a
    // value kept from before would still show 50 % of 2 MB.
    root.remove("proc/meminfo");
    l = refresh(labels);
    EXPECT_EQ(l.value("PhysRamPercent"), "0");
    EXPECT_EQ(l.value("PhysRamAvailPercent"), "0");
    EXPECT_EQ(l.value("PhysRamTotalTxt"), "0M");
}

// The memory texts are kept while their byte counts stay: a source that
// lives through changing files sets what a new one sets for each of them.
TEST(SysInfoLabels, KeptMemoryTextsFollowTheFiles)
{
    Root root;
    // The arguments are in kB, in the order of the lines they fill.
    auto meminfo = [](qint64 total, qint64 avail, qint64 swapTotal, qint64 swapFree, qint64 limit, qint64 committed) {
        return "MemTotal: " + QByteArray::number(total) + " kB\nMemAvailable: " + QByteArray::number(avail)
            + " kB\nSwapTotal: " + QByteArray::number(swapTotal) + " kB\nSwapFree: " + QByteArray::number(swapFree)
            + " kB\nCommitLimit: " + QByteArray::number(limit) + " kB\nCommitted_AS: " + QByteArray::number(committed)
            + " kB\n";
    };
    // The order of the files matters, since each is read against what the one before left behind:
    // an unchanged file, a change of a single kB, a return to earlier figures, totals that vanish
    // and come back.
    const QByteArray files[] = {
        meminfo(16384000, 4096000, 1048576, 262144, 9240576, 2310144),
        meminfo(16384000, 4096000, 1048576, 262144, 9240576, 2310144), // the same again
        meminfo(16384000, 4095999, 1048576, 262144, 9240576, 2310145), // one kB less
        meminfo(16384000, 4096000, 1048576, 262144, 9240576, 2310144), // and back
        meminfo(16384000, 0, 0, 0, 9240576, 99999999),                // none left, no swap
        meminfo(8192000, 8192000, 0, 0, 0, 0),                         // another machine, all free
        "",                                                            // nothing read
        "MemTotal: 1 kB\n",
        meminfo(16384000, 4096000, 1048576, 262144, 9240576, 2310144),
    };
    // Made once, outside the loop, so that it carries its kept texts from file to file.
    SysInfoLabels kept(root.path(), [] { return 1.6e9; });
    for (const QByteArray &file : files) {
        root.write("proc/meminfo", file);
        QStringList keptOrder, freshOrder;
        const QMap<QString, QString> got = refresh(kept, &keptOrder);
        // Made after the file is written, so it has no earlier texts to reuse and gives the
        // reference. This root has no proc/stat, so the load is 0 in both objects and cannot make
        // them differ.
        SysInfoLabels fresh(root.path(), [] { return 1.6e9; });
        const QMap<QString, QString> want = refresh(fresh, &freshOrder);
        EXPECT_EQ(keptOrder, freshOrder);
        EXPECT_EQ(got, want) << file.toStdString();
    }
}

TEST(SysInfoLabels, TenthLevels)
{
    // A tenth of the percentage, rounded with halves to even (25 gives 2, 35 gives 4), but with
    // both ends held back: any load from 1 % up shows at least 1, and 10 is kept for a full 100.
    // So 95 gives 9, although 9.5 would round to 10.
    const std::pair<int, int> cases[] = {{-5, 0}, {0, 0}, {1, 1}, {5, 1}, {9, 1}, {10, 1}, {15, 2}, {25, 2},
                                         {35, 4}, {45, 4}, {50, 5}, {90, 9}, {91, 9}, {95, 9}, {99, 9}, {100, 10}};
    for (const auto &[percent, tenth] : cases)
        EXPECT_EQ(SysInfoLabels::GetTenthLevel(percent), tenth) << percent;
}

TEST(SysInfoLabels, ReadsThisMachine)
{
    // Reads the real files of the computer running the test, so only the label count, presence and
    // ranges can be checked.
    SysInfoLabels labels;
    const QMap<QString, QString> l = refresh(labels);
    EXPECT_EQ(l.size(), 34);
    EXPECT_FALSE(l.value("DeviceName").isEmpty());
    EXPECT_FALSE(l.value("OSVersion").isEmpty());
    EXPECT_GT(l.value("PhysRamTotal").toDouble(), 0);
    const int percent = l.value("Percent").toInt();
    EXPECT_TRUE(percent >= 0 && percent <= 100);
}

// The source is made on the user-interface thread while a theme loads: the
// clock's measure (20 ms asleep) runs on a thread of its own, and a refresh
// after it shows the measured clock.
TEST(SysInfoLabels, MadeWithoutWaitingForTheClocksMeasure)
{
    // The fastest run counts because a busy machine can only lengthen a run. A constructor that
    // waited for the 20 ms sleep could not get below the limit in any of the three. The time is
    // read before the object is destroyed, so its destructor is not included.
    double fastest = 1e9;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        SysInfoLabels labels;
        fastest = std::min(fastest, double(t.nsecsElapsed()) / 1e6);
    }
    EXPECT_LT(fastest, 20.0) << "the fastest of three took " << fastest << " ms";
    SysInfoLabels labels;
    // Leaves the measuring thread several times the 20 ms it sleeps before the refresh reads its
    // result.
    QThread::msleep(100);
    refresh(labels);
    const double measured = MeasureTimeStampRateHz();
    if (measured > 0) { // machines with a time-stamp counter
        // The two measures are taken at different moments, so they may differ by a fifth: at 1600
        // MHz, by 320.
        EXPECT_NEAR(double(labels.cpuSpeedMHz()), measured / 1e6, measured / 1e6 * 0.2);
    }
}

namespace {

// A theme object whose binding text shows what it was last told.
class BoundText : public vt::scene::YObjectBase
{
public:
    BoundText(QObject *owner, QObject *obj) : YObjectBase(owner, obj) {}
    QString shown;

protected:
    // Receives the text with its placeholders already replaced by label values.
    void SetBindingValue(const QString &s) override { shown = s; }
};

} // namespace

TEST(SysInfoSource, PublishesAtTheHostAndTellsBoundObjectsAtEachTick)
{
    Root root;
    root.write("proc/stat", "cpu  0 0 0 0 0 0 0 0 0 0\ncpu0 0 0 0 0 0 0 0 0 0 0\n");
    FakeSceneHost host;
    TvtSysInfoData source(&host, root.path(), [] { return 1.6e9; });
    source.SetName(QStringLiteral("sys"));
    // Entered under its name before the text below is bound, because the placeholders refer to the
    // source as "sys".
    host.sources.insert(QStringLiteral("sys"), &source);
    vt::scene::ManualTickClock ticks;
    vt::scene::TAniThread ticker(&ticks);
    // Puts the source's timer on the hand-driven clock, so that refreshes come from the Tick calls
    // below and not from real time.
    source.Timer()->SetTicker(&ticker);
    source.InitFinished();
    EXPECT_EQ(source.InitSettingPage(), nullptr) << "no settings page: ShowSetting does nothing";

    QObject text;
    BoundText bound(&host, &text);
    bound.SetBindingDataSource(QStringLiteral("${sys.Percent}% of ${sys.CPUSpeedTxt}, RAM ${sys.PhysRamPercent}%"));

    // 25 of 100 busy since the sample taken at creation.
    root.write("proc/stat", "cpu  25 0 0 75 0 0 0 0 0 0\ncpu0 25 0 0 75 0 0 0 0 0 0\n");
    // Moving the clock and then calling Tick is what makes the source refresh. The file has to be
    // rewritten before that.
    ticks.AdvanceMs(1000);
    ticker.Tick();
    // The host holds the labels under lower-case keys, while the binding text may write them in
    // mixed case.
    EXPECT_EQ(host.labels.value(QStringLiteral("sys.percent")), QStringLiteral("25"));
    EXPECT_EQ(host.labels.value(QStringLiteral("sys.devicename")), QStringLiteral("deskbox"));
    EXPECT_EQ(bound.shown, QStringLiteral("25% of 1.6GHz, RAM 75%"));

    // The next tick compares against the previous one: 90 of 100 busy.
    root.write("proc/stat", "cpu  115 0 0 85 0 0 0 0 0 0\ncpu0 115 0 0 85 0 0 0 0 0 0\n");
    ticks.AdvanceMs(1000);
    ticker.Tick();
    // 115 - 25 = 90 busy and 85 - 75 = 10 idle. Measured from the creation sample it would be 115
    // of 200, or 57 %.
    EXPECT_EQ(bound.shown, QStringLiteral("90% of 1.6GHz, RAM 75%"));
}

TEST(SysInfoSource, MadeByTypeName)
{
    // The kinds have to be registered before the registry can make one by name.
    RegisterDataSourceKinds();
    FakeSceneHost host;
    // The name starts with a small letter on purpose: the lookup ignores that, and TypeNameOf
    // gives back the registered spelling. The object is declared after the host, so it is
    // destroyed first.
    std::unique_ptr<QObject> object(vt::scene::KindRegistry::Create(QStringLiteral("sysInfoData"), &host));
    auto *source = qobject_cast<TvtSysInfoData *>(object.get());
    ASSERT_TRUE(source);
    EXPECT_EQ(vt::scene::KindRegistry::TypeNameOf(source), QStringLiteral("SysInfoData"));
    ASSERT_TRUE(vt::scene::GetYDataSourceBase(source));
    source->SetName(QStringLiteral("sys"));
    source->InitFinished();
    EXPECT_TRUE(source->GetEnabled());
    // The command refreshes at once, without waiting for a timer tick, so the label can be checked
    // straight after it.
    vt::scene::GetYDataSourceBase(source)->DoCmd(nullptr, QStringLiteral("UpdateData"), {});
    EXPECT_GE(source->labels().cpuCount(), 1);
    EXPECT_FALSE(host.labels.value(QStringLiteral("sys.physramtotal")).isEmpty()) << "read from this computer";
}
