#pragma once
// What the system tells about its processors, memory and name, read from
// /proc, /sys and /etc below a root folder ("/" normally; tests give a
// folder of fixture files laid out the same way). Every reader answers
// zeros or empty texts when a file is missing or unreadable.
#include <QByteArray>
#include <QString>

#include <vector>

class ProcInfo
{
public:
    explicit ProcInfo(const QString &root = QStringLiteral("/"));

    // Jiffies of one "cpu" line of /proc/stat: idle counts iowait too, total
    // every state but the guest ones (already part of user time).
    struct CpuTimes {
        quint64 idle = 0;
        quint64 total = 0;
    };
    struct CpuSample {
        bool valid = false;
        CpuTimes all;
        std::vector<CpuTimes> cores; // cpu0, cpu1, ... in order
    };
    CpuSample readCpuSample() const;

    // Bytes, from /proc/meminfo.
    struct MemInfo {
        bool valid = false;
        qint64 memTotal = 0;
        qint64 memAvailable = 0;
        qint64 swapTotal = 0;
        qint64 swapFree = 0;
        qint64 commitLimit = 0;
        qint64 committedAs = 0;
    };
    MemInfo readMemInfo() const;

    // The first processor of /proc/cpuinfo.
    struct CpuInfo {
        QString vendor;    // "GenuineIntel", "AuthenticAMD", empty when not told
        QString modelName; // "Intel(R) Core(TM) i7-8550U CPU @ 1.80GHz"
        double mhz = 0;    // the clock it reports now
        int processors = 0;
    };
    CpuInfo readCpuInfo() const;

    // /proc/sys/kernel/hostname.
    QString hostName() const;
    // PRETTY_NAME of /etc/os-release (or /usr/lib/os-release), else NAME
    // and VERSION; "Linux" when neither can be read.
    QString osPrettyName() const;

    const QString &root() const { return root_; }

private:
    QByteArray readFile(const QString &relative) const;
    QString root_;
    // The two files read on every refresh, their paths made once.
    QByteArray statPath_;
    QByteArray memInfoPath_;
};

// The rate of the processor's time-stamp counter in Hz, measured against
// the monotonic clock over about 20 ms; 0 where there is no such counter.
double MeasureTimeStampRateHz();
