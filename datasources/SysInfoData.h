#pragma once
// The values of the system-information source ("SysInfoData"): the
// computer's name, the system's name, the processor's brand and clock, the
// processor load (in total and per processor) and three memory figures,
// published as 34 labels on every refresh.
//
// SysInfoLabels does the work; the data source drives it from its refresh
// timer and stores what it sets as its labels. Linux stand-ins: the load
// comes from /proc/stat deltas, "PhysRam" from MemTotal and MemAvailable,
// "Swap" from SwapTotal and SwapFree, and "Memory" (the commit limit) from
// CommitLimit, with Committed_AS counting as used.
#include "datasources/DataSource.h"
#include "foundation/ProcInfo.h"

#include <QString>

#include <functional>
#include <future>
#include <memory>
#include <vector>

class SysInfoLabels
{
public:
    using Setter = std::function<void(const QString &key, const QString &value)>;
    using ClockRate = std::function<double()>;

    // Reads the names and the clock once and takes the first load sample,
    // which the first refresh compares against. Without a clock-rate
    // function the time-stamp counter is measured, once per process and on
    // a thread of its own (the measure waits 20 ms): until it is known, and
    // where it gives nothing, the clock that /proc/cpuinfo reports is used.
    explicit SysInfoLabels(const QString &root = QStringLiteral("/"), ClockRate clockRateHz = {});

    // A new load sample and memory snapshot, then every label in order.
    void update(const Setter &set);

    // 0 for 0 or less, 1 for 1 to 9, 9 for 91 to 99, else percent / 10
    // rounded half to even (15 and 25 give 2, 100 gives 10).
    static int GetTenthLevel(int percent);

    int percent() const { return percent_; }
    int tenth() const { return tenth_; }
    int cpuCount() const { return cpuCount_; }
    const std::vector<int> &corePercents() const { return corePercent_; }
    QString deviceName() const { return deviceName_; }
    QString osVersion() const { return osVersion_; }
    QString cpuName() const { return cpuName_; }
    qint64 cpuSpeedMHz() const { return cpuSpeed_; }
    QString cpuSpeedText() const { return cpuSpeedTxt_; }

private:
    void measureLoad();
    void setMemoryLabels(const Setter &set);
    void setClockRate(double hz);

    // The texts of a byte count, made again only when the count changes:
    // most memory figures stay from one refresh to the next.
    struct ByteTexts {
        qint64 bytes = -1;
        QString megabytes, size;
    };
    const ByteTexts &byteTexts(ByteTexts &kept, qint64 bytes);
    struct MemoryTexts {
        ByteTexts total, avail, used;
    };
    MemoryTexts memory_[3]; // PhysRam, Swap, Memory

    ProcInfo proc_;
    QString deviceName_;
    QString osVersion_;
    QString cpuName_;
    QString cpuSpeedTxt_;
    qint64 cpuSpeed_ = 0;
    int percent_ = 0;
    int tenth_ = 0;
    int cpuCount_ = 1;
    std::vector<int> corePercent_;
    ProcInfo::CpuSample previous_;
    // The process's measure of the time-stamp counter while it runs.
    std::shared_future<double> measuredRate_;
};

// The "SysInfoData" source: the labels above, taken anew on every tick.
class TvtSysInfoData : public TvtDataSource
{
    Q_OBJECT

public:
    explicit TvtSysInfoData(QObject *AOwner = nullptr);
    // Over another file-system root (for tests), with an optional clock rate.
    TvtSysInfoData(QObject *AOwner, const QString &root, SysInfoLabels::ClockRate clockRateHz = {});
    ~TvtSysInfoData() override;

    const SysInfoLabels &labels() const { return *m_labels; }
    void UpdateLabels() override;

private:
    std::unique_ptr<SysInfoLabels> m_labels;
};
