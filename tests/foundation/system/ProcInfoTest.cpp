// The /proc readers over fixture roots: plain, odd and broken files, each
// read as the line-and-word splitting they were first written with reads it
// (kept below as the reference), and as worked out by hand.
#include "foundation/ProcInfo.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Splits the file on newlines and judges each line by itself, so an odd line can't disturb its
// neighbours. expectSame() compares the result with what ProcInfo reads from the same bytes.
ProcInfo::CpuSample referenceCpuSample(const QByteArray &stat)
{
    ProcInfo::CpuSample sample;
    for (const QByteArray &line : stat.split('\n')) {
        // Tests the raw line, before blanks are trimmed, so " cpu 1 2 3 4 5" is passed over while
        // "cpufreq ..." gets through to the core branch.
        if (!line.startsWith("cpu"))
            continue;
        // simplified() trims the ends and turns each run of tabs, CR, vertical tabs or form feeds
        // into one space, so the split yields no empty fields. A NUL is not a blank and stays
        // inside its word.
        const QList<QByteArray> fields = line.simplified().split(' ');
        // Five fields are the line's name and four numbers, the least that reaches the idle
        // column.
        if (fields.size() < 5)
            continue;
        // Zeroed because a short line fills only part of it: "cpu 1 2 3 4" leaves values[4] to
        // values[7] at 0, giving idle 4 + 0 and total 10.
        quint64 values[8] = {};
        // Stops after eight numbers even on longer lines. The guest columns after them are already
        // part of user and nice time on Linux, so adding them would count that time twice.
        for (int i = 0; i < 8 && i + 1 < fields.size(); ++i)
            values[i] = fields[i + 1].toULongLong();
        ProcInfo::CpuTimes times;
        // Waiting for I/O counts as idle too: with 40 idle and 50 iowait the result is 90.
        times.idle = values[3] + values[4];
        for (quint64 v : values)
            times.total += v;
        // An exact match marks the line for the whole machine, and a later one overwrites an
        // earlier one. Other names are appended in file order, so the index in cores is a position
        // and not the number in the name.
        if (fields[0] == "cpu") {
            sample.all = times;
            sample.valid = true;
        } else {
            sample.cores.push_back(times);
        }
    }
    return sample;
}

// Keeps the last value of a repeated key and ignores keys it doesn't know. The key is taken raw up
// to the colon, so "MemTotal :" and " MemTotal:" match nothing.
ProcInfo::MemInfo referenceMemInfo(const QByteArray &meminfo)
{
    ProcInfo::MemInfo info;
    for (const QByteArray &line : meminfo.split('\n')) {
        // The first colon splits the line. In "MemTotal: 5 kB: 6" the second word is then "kB:",
        // which is not the unit, and the value stays 5.
        const qsizetype colon = line.indexOf(':');
        if (colon < 0)
            continue;
        const QByteArray key = line.left(colon);
        const QList<QByteArray> rest = line.mid(colon + 1).simplified().split(' ');
        // With nothing after the colon the first word is empty and reads as 0. So do words with
        // trailing letters, such as "12abc", and numbers beyond 64 bits.
        qint64 value = rest.value(0).toLongLong();
        // The product has to fit a qint64: 9007199254740991 is the largest count that does, since
        // one more gives exactly 2^63.
        if (rest.size() > 1 && rest[1] == "kB")
            value *= 1024;
        // MemTotal alone makes the result valid, even when its value reads as 0; a file with only
        // the other keys stays invalid.
        if (key == "MemTotal")
            info.memTotal = value, info.valid = true;
        else if (key == "MemAvailable")
            info.memAvailable = value;
        else if (key == "SwapTotal")
            info.swapTotal = value;
        else if (key == "SwapFree")
            info.swapFree = value;
        else if (key == "CommitLimit")
            info.commitLimit = value;
        else if (key == "Committed_AS")
            info.committedAs = value;
    }
    return info;
}

// A temporary folder that stands in for the file system root: ProcInfo is given its path and looks
// for proc/stat and proc/meminfo below it. The folder is deleted with the object, so a Root made
// inside a loop keeps the cases apart.
struct Root {
    QTemporaryDir dir;
    // Returns void because ASSERT_TRUE needs that. A failed open leaves only this function; the
    // calling test records the failure and goes on. The file is closed, and so flushed, on return,
    // before a reader opens it.
    void write(const char *relative, const QByteArray &content) const
    {
        const QString path = dir.filePath(QLatin1String(relative));
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }
};

void expectSame(const ProcInfo::CpuSample &got, const ProcInfo::CpuSample &want, const std::string &what)
{
    EXPECT_EQ(got.valid, want.valid) << what;
    EXPECT_EQ(got.all.idle, want.all.idle) << what;
    EXPECT_EQ(got.all.total, want.all.total) << what;
    // Fatal, since the loop indexes both vectors by the size of one. It ends this helper and not
    // the test that called it.
    ASSERT_EQ(got.cores.size(), want.cores.size()) << what;
    for (size_t i = 0; i < got.cores.size(); ++i) {
        EXPECT_EQ(got.cores[i].idle, want.cores[i].idle) << what << " cpu" << i;
        EXPECT_EQ(got.cores[i].total, want.cores[i].total) << what << " cpu" << i;
    }
}

// Makes control and non-ASCII bytes visible in failure messages while blanks and colons stay
// readable: "cpu 1\n" is shown as "cpu 1%0A".
std::string shown(const QByteArray &text) { return text.toPercentEncoding(" :").toStdString(); }

} // namespace

TEST(ProcInfo, CpuSamplesOfPlainAndOddFiles)
{
    // The hand-worked idle and total are compared only when valid is true; coreTotals is compared
    // in each case.
    struct Case {
        QByteArray stat;
        bool valid;
        quint64 idle, total;
        std::vector<quint64> coreTotals;
    };
    // In the first case the total is 10 + 20 + ... + 80 = 360 and the core's is 1 + 2 + ... + 8 =
    // 36, so 90 and 100, or 9 and 10, would show at once if they were added.
    const Case cases[] = {
        // user nice system idle iowait irq softirq steal (guests not counted)
        {"cpu  10 20 30 40 50 60 70 80 90 100\ncpu0 1 2 3 4 5 6 7 8 9 10\nintr 5 6\n", true, 90, 360, {36}},
        {"cpu 1 2 3 4\n", true, 4, 10, {}},             // four values: enough
        {"cpu 1 2 3\ncpu0 1 2 3 4\n", false, 0, 0, {10}}, // three: the line is left out
        {"", false, 0, 0, {}},
        {"\n\n\n", false, 0, 0, {}},
        {"intr 1 2 3 4 5\nctxt 9\n", false, 0, 0, {}},
        {"cpu\t1\t2  3 \t4 5\r\n", true, 9, 15, {}},    // tabs, runs of spaces, CR LF
        {"cpu 1 2 3 4 5", true, 9, 15, {}},             // no final newline
        {" cpu 1 2 3 4 5\n", false, 0, 0, {}},          // not at the start of the line
        {"cpu 1 x 3 4 5 6\n", true, 9, 19, {}},         // a word that is no number counts 0
        {"cpu 18446744073709551615 0 0 0 0\n", true, 0, 18446744073709551615ULL, {}},
        {"cpu 0012 0 0 3 0\n", true, 3, 15, {}},
        {"cpu 1 2 3 4 5 6 7 8 9 10 11 12\ncpu 2 2 2 2 2\n", true, 4, 10, {}}, // the last total line counts
        {"cpufreq 1 2 3 4 5\n", false, 0, 0, {15}},     // any other cpu word is a processor
    };
    for (const Case &c : cases) {
        Root root;
        root.write("proc/stat", c.stat);
        const ProcInfo::CpuSample got = ProcInfo(root.dir.path()).readCpuSample();
        // Checked twice on purpose: agreement with the reference alone would miss a mistake that
        // both readers share, which the hand-worked numbers below catch.
        expectSame(got, referenceCpuSample(c.stat), shown(c.stat));
        EXPECT_EQ(got.valid, c.valid) << shown(c.stat);
        if (c.valid) {
            EXPECT_EQ(got.all.idle, c.idle) << shown(c.stat);
            EXPECT_EQ(got.all.total, c.total) << shown(c.stat);
        }
        // Ends the whole test on a mismatch, because the loop after it indexes coreTotals by the
        // size of got.cores.
        ASSERT_EQ(got.cores.size(), c.coreTotals.size()) << shown(c.stat);
        for (size_t i = 0; i < got.cores.size(); ++i)
            EXPECT_EQ(got.cores[i].total, c.coreTotals[i]) << shown(c.stat);
    }
    // Words that only the number reading of QByteArray decides about.
    const QByteArray odd[] = {
        "cpu 1 -2 3 4 5\n",
        "cpu +7 0 0 1 0\n",
        "cpu 99999999999999999999 0 0 1 0\n",
        "cpu 0x10 0 0 1 0\n",
        "cpu 1.5 0 0 1 0\n",
        "cpu \x80\xff 0 0 1 0\n",
        QByteArrayLiteral("cpu 1 2\0 3 4 5\n"),
        QByteArrayLiteral("cpu 1 2 3 4 5\0\n"),
        QByteArrayLiteral("cpu\0 1 2 3 4 5\n"),
        "cpu 1 2 3 4 5\x0b" "6\x0c" "7\n",
    };
    // These have no hand-worked numbers; only agreement counts. The inputs with a NUL are built by
    // QByteArrayLiteral, since the plain constructor would stop at the first NUL, and the last one
    // is split into pieces so that "\x0b" doesn't take the following 6 as a hex digit.
    for (const QByteArray &stat : odd) {
        Root root;
        root.write("proc/stat", stat);
        expectSame(ProcInfo(root.dir.path()).readCpuSample(), referenceCpuSample(stat), shown(stat));
    }
}

TEST(ProcInfo, MemoryOfPlainAndOddFiles)
{
    struct Case {
        QByteArray meminfo;
        bool valid;
        qint64 total, available;
    };
    // The first total is 16384000 * 1024 = 16777216000. Where MemAvailable is absent the expected
    // value is 0, the field's default.
    const Case cases[] = {
        {"MemTotal:       16384000 kB\nMemFree: 1 kB\nMemAvailable:    4096000 kB\n", true, 16777216000, 4194304000},
        {"MemTotal: 2048\nMemAvailable: 7 B\n", true, 2048, 7},        // no unit: the number itself
        {"MemTotal: 2048 kb\n", true, 2048, 0},                        // the unit is matched exactly
        {"MemTotal:\nMemAvailable: kB\n", true, 0, 0},
        {"MemTotal 2048 kB\n", false, 0, 0},                           // no colon
        {" MemTotal: 2048 kB\n", false, 0, 0},                         // the key is not trimmed
        {"MemTotal : 2048 kB\n", false, 0, 0},
        {"MemTotal:\t2048\tkB\r\nMemAvailable:1 kB", true, 2097152, 1024},
        {"MemTotal: -4 kB\n", true, -4096, 0},
        {"MemTotal: 12abc kB\n", true, 0, 0},
        {"MemTotal: 9007199254740992 kB\n", true, 0, 0},                 // too many bytes: 0
        {"MemTotal: 9007199254740991 kB\n", true, 9007199254740991LL * 1024, 0},
        {"MemTotal: 1 kB\nMemTotal: 2 kB\n", true, 2048, 0},             // the last one counts
        {"MemTotal: 1 kB extra words\n", true, 1024, 0},
        {"MemTotal: 5 kB: 6\n", true, 5, 0},
        {"", false, 0, 0},
    };
    for (const Case &c : cases) {
        Root root;
        root.write("proc/meminfo", c.meminfo);
        const ProcInfo::MemInfo got = ProcInfo(root.dir.path()).readMemInfo();
        EXPECT_EQ(got.valid, c.valid) << shown(c.meminfo);
        EXPECT_EQ(got.memTotal, c.total) << shown(c.meminfo);
        EXPECT_EQ(got.memAvailable, c.available) << shown(c.meminfo);
        // The reference multiplies without a check; it is only asked about
        // counts that fit.
        if (c.meminfo.contains("9007199254740992"))
            continue;
        // Tells apart a reader that differs from the reference and a hand-worked number that is
        // wrong.
        const ProcInfo::MemInfo want = referenceMemInfo(c.meminfo);
        EXPECT_EQ(got.valid, want.valid) << shown(c.meminfo);
        EXPECT_EQ(got.memTotal, want.memTotal) << shown(c.meminfo);
        EXPECT_EQ(got.memAvailable, want.memAvailable) << shown(c.meminfo);
    }
    const QByteArray odd[] = {
        "MemTotal: +4 kB\n",
        "MemTotal: 99999999999999999999 kB\n",
        "MemTotal: -9223372036854775808\n",
        "MemTotal: 0x10 kB\n",
        "MemTotal: \xc3\xa9 kB\n",
        QByteArrayLiteral("MemTotal: 3\0 kB\n"),
        QByteArrayLiteral("MemTotal\0: 3 kB\n"),
        "MemTotal: 3\x0bkB\x0c\n",
    };
    // The smallest qint64 stands without a unit, so the reference has nothing to multiply. In the
    // last input the vertical tab and form feed act as blanks, which makes it "3 kB", or 3072.
    for (const QByteArray &meminfo : odd) {
        Root root;
        root.write("proc/meminfo", meminfo);
        const ProcInfo::MemInfo got = ProcInfo(root.dir.path()).readMemInfo();
        const ProcInfo::MemInfo want = referenceMemInfo(meminfo);
        EXPECT_EQ(got.valid, want.valid) << shown(meminfo);
        EXPECT_EQ(got.memTotal, want.memTotal) << shown(meminfo);
    }
}

TEST(ProcInfo, AllMemoryFiguresAndMissingFiles)
{
    // Each key has its own number, so two fields filled from each other's line would fail.
    // HugePages_Total is there as a key that has no field.
    Root root;
    root.write("proc/meminfo", "MemTotal: 10 kB\nMemAvailable: 20 kB\nSwapTotal: 30 kB\nSwapFree: 40 kB\n"
                               "CommitLimit: 50 kB\nCommitted_AS: 60 kB\nHugePages_Total: 0\n");
    const ProcInfo::MemInfo m = ProcInfo(root.dir.path()).readMemInfo();
    EXPECT_TRUE(m.valid);
    EXPECT_EQ(m.memTotal, 10240);
    EXPECT_EQ(m.memAvailable, 20480);
    EXPECT_EQ(m.swapTotal, 30720);
    EXPECT_EQ(m.swapFree, 40960);
    EXPECT_EQ(m.commitLimit, 51200);
    EXPECT_EQ(m.committedAs, 61440);

    // Has no proc folder at first, so both reads meet a missing file.
    QTemporaryDir empty;
    const ProcInfo none(empty.path());
    EXPECT_FALSE(none.readMemInfo().valid);
    EXPECT_FALSE(none.readCpuSample().valid);
    EXPECT_TRUE(none.readCpuSample().cores.empty());
    // A folder where the file should be reads as nothing.
    QDir(empty.path()).mkpath(QStringLiteral("proc/stat"));
    QDir(empty.path()).mkpath(QStringLiteral("proc/meminfo"));
    EXPECT_FALSE(none.readMemInfo().valid);
    EXPECT_FALSE(none.readCpuSample().valid);
}

TEST(ProcInfo, LongStatFileIsReadToTheEnd)
{
    // Far beyond one read: the processor lines after a long interrupt line.
    QByteArray stat = "cpu 1 1 1 1 1\nintr";
    // Adds 108890 bytes to the one line: 88890 digits and 20000 blanks. A reader that stopped
    // after its first buffer would lose both cores.
    for (int i = 0; i < 20000; ++i)
        stat += " " + QByteArray::number(i);
    // The leading newline ends the interrupt line; without it "cpu0" would be one more word there
    // and not the start of a line.
    stat += "\ncpu0 2 2 2 2 2\ncpu1 3 3 3 3 3\n";
    Root root;
    root.write("proc/stat", stat);
    const ProcInfo::CpuSample got = ProcInfo(root.dir.path()).readCpuSample();
    expectSame(got, referenceCpuSample(stat), "long file");
    ASSERT_EQ(got.cores.size(), 2u);
    EXPECT_EQ(got.cores[1].total, 15u);
}

TEST(ProcInfo, ThisMachine)
{
    // Built without a root, so it reads the live /proc and needs a Linux system that offers one.
    const ProcInfo proc;
    EXPECT_TRUE(proc.readCpuSample().valid);
    EXPECT_FALSE(proc.readCpuSample().cores.empty());
    const ProcInfo::MemInfo m = proc.readMemInfo();
    EXPECT_TRUE(m.valid);
    EXPECT_GT(m.memTotal, 0);
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    ASSERT_TRUE(meminfo.open(QIODevice::ReadOnly));
    // Only MemTotal is compared, because the file is read a second time here and figures such as
    // MemAvailable move between two reads.
    EXPECT_EQ(referenceMemInfo(meminfo.readAll()).memTotal, m.memTotal);
}
