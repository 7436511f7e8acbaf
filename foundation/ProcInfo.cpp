#include "foundation/ProcInfo.h"

#include "foundation/SystemVersion.h"

#include <QDir>
#include <QFile>

#include <time.h>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

ProcInfo::ProcInfo(const QString &root) : root_(root) {}

QByteArray ProcInfo::readFile(const QString &relative) const
{
    // Files of /proc report a size of 0, so read to the end.
    QFile file(QDir(root_).filePath(relative));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

ProcInfo::CpuSample ProcInfo::readCpuSample() const
{
    CpuSample sample;
    const QList<QByteArray> lines = readFile(QStringLiteral("proc/stat")).split('\n');
    for (const QByteArray &line : lines) {
        if (!line.startsWith("cpu"))
            continue;
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 5)
            continue;
        quint64 values[8] = {};
        for (int i = 0; i < 8 && i + 1 < fields.size(); ++i)
            values[i] = fields[i + 1].toULongLong();
        CpuTimes times;
        times.idle = values[3] + values[4];
        for (quint64 v : values)
            times.total += v;
        if (fields[0] == "cpu") {
            sample.all = times;
            sample.valid = true;
        } else {
            sample.cores.push_back(times);
        }
    }
    return sample;
}

ProcInfo::MemInfo ProcInfo::readMemInfo() const
{
    MemInfo info;
    const QList<QByteArray> lines = readFile(QStringLiteral("proc/meminfo")).split('\n');
    for (const QByteArray &line : lines) {
        const qsizetype colon = line.indexOf(':');
        if (colon < 0)
            continue;
        const QByteArray key = line.left(colon);
        const QList<QByteArray> rest = line.mid(colon + 1).simplified().split(' ');
        qint64 value = rest.value(0).toLongLong();
        if (rest.size() > 1 && rest[1] == "kB")
            value *= 1024;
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

ProcInfo::CpuInfo ProcInfo::readCpuInfo() const
{
    CpuInfo info;
    const QList<QByteArray> lines = readFile(QStringLiteral("proc/cpuinfo")).split('\n');
    for (const QByteArray &line : lines) {
        const qsizetype colon = line.indexOf(':');
        if (colon < 0)
            continue;
        const QByteArray key = line.left(colon).trimmed();
        const QString value = QString::fromUtf8(line.mid(colon + 1)).trimmed();
        if (key == "processor") {
            ++info.processors;
        } else if (info.processors <= 1) {
            if (key == "vendor_id")
                info.vendor = value;
            else if (key == "model name")
                info.modelName = value;
            else if (key == "cpu MHz")
                info.mhz = value.toDouble();
        }
    }
    return info;
}

QString ProcInfo::hostName() const
{
    return QString::fromUtf8(readFile(QStringLiteral("proc/sys/kernel/hostname"))).trimmed();
}

QString ProcInfo::osPrettyName() const
{
    const QDir root(root_);
    const QString name = OSNameFromFile(root.filePath(QStringLiteral("etc/os-release")));
    if (name != QLatin1String("Linux"))
        return name;
    return OSNameFromFile(root.filePath(QStringLiteral("usr/lib/os-release")));
}

double MeasureTimeStampRateHz()
{
#if defined(__x86_64__) || defined(__i386__)
    auto seconds = [] {
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC_RAW, &ts);
        return double(ts.tv_sec) + ts.tv_nsec / 1e9;
    };
    const double start = seconds();
    const unsigned long long ticksStart = __rdtsc();
    timespec pause{0, 20 * 1000 * 1000};
    nanosleep(&pause, nullptr);
    const unsigned long long ticksEnd = __rdtsc();
    const double elapsed = seconds() - start;
    return elapsed > 0 ? double(ticksEnd - ticksStart) / elapsed : 0.0;
#else
    return 0.0;
#endif
}
