/*
 * Turns readings of the processor, the memory and the clock into label texts and hands them to a
 * setter callback, which the data source at the end binds to its own labels. The constructor reads
 * what stays fixed and takes a first load sample; each update compares a new sample with the kept
 * one, so a load describes the span between two calls. The clock is provisional until a measure on
 * another thread is done, which update polls without waiting.
 */
#include "datasources/SysInfoData.h"

#include "foundation/ValueText.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

int clampPercent(qint64 value) { return int(std::clamp<qint64>(value, 0, 100)); }

// Share of the time not idle between two samples of one processor line.
double busyShare(const ProcInfo::CpuTimes &before, const ProcInfo::CpuTimes &now)
{
    // Without forward movement there is no span to divide by, so the load counts as 0. With totals
    // of 1000 and 1200 and idle counts of 700 and 850 the share is 1 - 150 / 200 = 0.25.
    if (now.total <= before.total)
        return 0.0;
    const double total = double(now.total - before.total);
    // An idle count that went backwards counts as no idle time at all, which gives a share of 1.
    const double idle = now.idle >= before.idle ? double(now.idle - before.idle) : 0.0;
    return 1.0 - idle / total;
}

QString clockRateText(double hz)
{
    if (hz >= 1e9)
        return FormatFloatText(hz / 1e9, QStringLiteral("0"), true) + QStringLiteral("GHz");
    if (hz >= 1e6)
        return FormatFloatText(hz / 1e6, QStringLiteral("0"), true) + QStringLiteral("MHz");
    return QStringLiteral("0Hz");
}

// The time-stamp counter's rate, measured once per process on a thread of
// its own: the measure sleeps, and a theme's sources are made on the
// user-interface thread.
std::shared_future<double> timeStampRate()
{
    // The first call starts the thread and later calls share its result. Because this static copy
    // keeps the result alive, a SysInfoLabels object can drop its own copy without waiting for the
    // thread to end.
    static const std::shared_future<double> rate = std::async(std::launch::async, MeasureTimeStampRateHz).share();
    return rate;
}

bool isReady(const std::shared_future<double> &f)
{
    // Waiting on a future that has no state is undefined, so valid is asked first; the zero
    // timeout makes this a poll.
    return f.valid() && f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

QString megabytesText(qint64 bytes)
{
    return FormatFloatText(double(bytes) / 1024.0 / 1024.0, QStringLiteral("0"), true);
}

// The texts of 0 to 100, which the percents and tenths are.
const QString &percentNumber(int value)
{
    static const std::vector<QString> table = [] {
        std::vector<QString> numbers;
        for (int v = 0; v <= 100; ++v)
            numbers.push_back(QString::number(v));
        return numbers;
    }();
    return table[size_t(std::clamp(value, 0, 100))];
}

} // namespace

SysInfoLabels::SysInfoLabels(const QString &root, ClockRate clockRateHz) : proc_(root)
{
    deviceName_ = proc_.hostName();
    osVersion_ = proc_.osPrettyName();
    const ProcInfo::CpuInfo info = proc_.readCpuInfo();
    // The brand string is what the processor itself reports, and only the
    // two vendors that have one are named.
    if (info.vendor == QLatin1String("GenuineIntel") || info.vendor == QLatin1String("AuthenticAMD"))
        cpuName_ = info.modelName;
    double hz = 0;
    if (clockRateHz) {
        hz = clockRateHz();
    } else {
        measuredRate_ = timeStampRate();
        if (isReady(measuredRate_))
            hz = measuredRate_.get();
    }
    // A clock function passed in leaves measuredRate_ without state, so update keeps its figure. A
    // rate of 0 or less falls back to the megahertz that readCpuInfo found.
    setClockRate(hz > 0 ? hz : info.mhz * 1e6);
    previous_ = proc_.readCpuSample();
    // At least 1, because measureLoad divides by this count.
    cpuCount_ = std::max<int>(1, int(previous_.cores.size()));
    corePercent_.assign(size_t(cpuCount_), 0);
}

int SysInfoLabels::GetTenthLevel(int percent)
{
    if (percent <= 0)
        return 0;
    // Rounding alone would turn 1 to 5 into level 0 and 95 to 99 into level 10; this test and the
    // next keep 0 and 10 for an idle and a fully loaded reading.
    if (percent < 10)
        return 1;
    if (percent > 90 && percent < 100)
        return 9;
    return int(RoundHalfEven(percent / 10.0));
}

void SysInfoLabels::measureLoad()
{
    const ProcInfo::CpuSample now = proc_.readCpuSample();
    // The kept sample stays as it is, so the next valid one is compared over the longer span.
    if (!now.valid) {
        percent_ = 0;
        std::fill(corePercent_.begin(), corePercent_.end(), 0);
        return;
    }
    if (cpuCount_ == 1 || now.cores.size() != previous_.cores.size()) {
        // The total line is cut to a whole percent here, not rounded: a share of 0.259 gives 25.
        percent_ = previous_.valid ? clampPercent(qint64(busyShare(previous_.all, now.all) * 100.0)) : 0;
        std::fill(corePercent_.begin(), corePercent_.end(), percent_);
    } else {
        qint64 sum = 0;
        for (int i = 0; i < cpuCount_; ++i) {
            corePercent_[size_t(i)] = clampPercent(RoundHalfEven(busyShare(previous_.cores[size_t(i)],
                                                                           now.cores[size_t(i)]) * 100.0));
            sum += corePercent_[size_t(i)];
        }
        // The mean of the already rounded core percents: 20 and 25 average 22.5, which rounds half
        // to even to 22.
        percent_ = clampPercent(RoundHalfEven(double(sum) / cpuCount_));
    }
    previous_ = now;
}

const SysInfoLabels::ByteTexts &SysInfoLabels::byteTexts(ByteTexts &kept, qint64 bytes)
{
    // The initial count of -1 matches no real figure, so even a first count of 0 gets its texts
    // made.
    if (kept.bytes != bytes)
        kept = {bytes, megabytesText(bytes), FormatByteSize(bytes, QStringLiteral("0"))};
    return kept;
}

void SysInfoLabels::setMemoryLabels(const Setter &set)
{
    const ProcInfo::MemInfo mem = proc_.readMemInfo();
    struct Kind {
        qint64 total;
        qint64 avail;
    };
    // The order must match the name table below and memory_. Committed memory can exceed the
    // limit, and the floor of 0 then reports nothing available.
    const Kind kinds[] = {
        {mem.memTotal, mem.memAvailable},
        {mem.swapTotal, mem.swapFree},
        {mem.commitLimit, std::max<qint64>(0, mem.commitLimit - mem.committedAs)},
    };
    // The keys, made once: "PhysRamPercent" ... "MemoryUsedTxt".
    using Keys = std::array<QString, 9>;
    static const std::array<Keys, 3> kKeys = [] {
        std::array<Keys, 3> keys;
        const char *const names[] = {"PhysRam", "Swap", "Memory"};
        const char *const parts[] = {"Percent", "AvailPercent", "Tenth",    "Total",  "Avail",
                                     "Used",    "TotalTxt",     "AvailTxt", "UsedTxt"};
        for (size_t i = 0; i < 3; ++i)
            for (size_t j = 0; j < 9; ++j)
                keys[i][j] = QString::fromLatin1(names[i]) + QLatin1String(parts[j]);
        return keys;
    }();
    for (size_t i = 0; i < 3; ++i) {
        const Kind &kind = kinds[i];
        const qint64 total = mem.valid ? std::max<qint64>(0, kind.total) : 0;
        // Available is held within 0 and the total, so used cannot be negative. A total of 8 with
        // 2 available gives 6 used, a load of 75 and 25 percent available; a total of 0, as
        // without swap, gives 0 for both percents.
        const qint64 avail = mem.valid ? std::clamp<qint64>(kind.avail, 0, total) : 0;
        const qint64 used = total - avail;
        const int load = total > 0 ? clampPercent(RoundHalfEven(double(used) / double(total) * 100.0)) : 0;
        const int availPercent = total > 0 ? 100 - load : 0;
        const Keys &k = kKeys[i];
        const ByteTexts &totalTexts = byteTexts(memory_[i].total, total);
        const ByteTexts &availTexts = byteTexts(memory_[i].avail, avail);
        const ByteTexts &usedTexts = byteTexts(memory_[i].used, used);
        set(k[0], percentNumber(load));
        set(k[1], percentNumber(availPercent));
        set(k[2], percentNumber(GetTenthLevel(load)));
        set(k[3], totalTexts.megabytes);
        set(k[4], availTexts.megabytes);
        set(k[5], usedTexts.megabytes);
        set(k[6], totalTexts.size);
        set(k[7], availTexts.size);
        set(k[8], usedTexts.size);
    }
}

void SysInfoLabels::setClockRate(double hz)
{
    cpuSpeed_ = RoundHalfEven(hz / 1e6);
    cpuSpeedTxt_ = clockRateText(hz);
}

void SysInfoLabels::update(const Setter &set)
{
    // Taken before the clock labels are set, so the measured rate shows in this same refresh.
    // Dropping the future afterwards ends the polling, whether or not the rate was usable.
    if (isReady(measuredRate_)) {
        if (const double hz = measuredRate_.get(); hz > 0)
            setClockRate(hz);
        measuredRate_ = {};
    }
    set(QStringLiteral("DeviceName"), deviceName_);
    set(QStringLiteral("OSVersion"), osVersion_);
    set(QStringLiteral("CPUName"), cpuName_);
    set(QStringLiteral("CPUSpeed"), QString::number(cpuSpeed_));
    set(QStringLiteral("CPUSpeedTxt"), cpuSpeedTxt_);
    measureLoad();
    tenth_ = GetTenthLevel(percent_);
    set(QStringLiteral("Percent"), percentNumber(percent_));
    set(QStringLiteral("Tenth"), percentNumber(tenth_));
    setMemoryLabels(set);
}

// ---- the data source -------------------------------------------------------

TvtSysInfoData::TvtSysInfoData(QObject *AOwner) : TvtSysInfoData(AOwner, QStringLiteral("/"))
{
}

TvtSysInfoData::TvtSysInfoData(QObject *AOwner, const QString &root, SysInfoLabels::ClockRate clockRateHz)
    : TvtDataSource(AOwner), m_labels(std::make_unique<SysInfoLabels>(root, std::move(clockRateHz)))
{
}

TvtSysInfoData::~TvtSysInfoData()
{
    BeginFreeing();
}

void TvtSysInfoData::UpdateLabels()
{
    // The base class goes first and the freeing state is asked after it, so that no label is set
    // on a source being torn down.
    TvtDataSource::UpdateLabels();
    if (IsFreeing())
        return;
    m_labels->update([this](const QString &key, const QString &value) { SetLabel(key, value); });
}
