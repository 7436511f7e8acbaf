/*
 * Reads processor, memory, host name and system name details from text files below a root folder,
 * and measures the rate of the processor's time stamp counter. The processor times and memory
 * figures come from paths encoded once in the constructor: the whole file is read into one buffer,
 * then cut into lines and words that are views into it. The other readers build their path on each
 * call. No reading is kept between calls, so a load figure needs two samples and the difference
 * between them.
 */
#include "foundation/ProcInfo.h"

#include "foundation/SystemVersion.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <string_view>
#include <type_traits>

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

namespace {

// The whitespace of QByteArray::simplified(), which the readers' words
// have always been split at.
bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The words of one line, without copying it.
class Words
{
public:
    Words(const char *begin, const char *end) : at_(begin), end_(end) {}
    // Empty after the last word.
    std::string_view next()
    {
        // Skipping leading space first means that at the end of the line start equals at_, which
        // gives the empty word callers stop on.
        while (at_ < end_ && isSpace(*at_))
            ++at_;
        const char *start = at_;
        while (at_ < end_ && !isSpace(*at_))
            ++at_;
        return {start, size_t(at_ - start)};
    }

private:
    const char *at_;
    const char *end_;
};

// Calls `line` with the bounds of each line, the newlines left out.
template <typename Line>
void forEachLine(const QByteArray &data, Line line)
{
    const char *at = data.constData();
    const char *const end = at + data.size();
    while (at < end) {
        const char *newline = static_cast<const char *>(std::memchr(at, '\n', size_t(end - at)));
        const char *lineEnd = newline ? newline : end;
        line(at, lineEnd);
        // After a last line without a newline this passes end and stops the loop; a final newline
        // adds no empty line. "a\n\nb" gives "a", "" and "b".
        at = lineEnd + 1;
    }
}

bool allDigits(std::string_view word)
{
    return std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Plain digits are summed here; anything else (signs, spaces, overlong
// numbers, stray bytes) goes to QByteArray's reading, so odd files read as
// they always did.
template <typename Number>
Number wordValue(std::string_view word, size_t safeDigits)
{
    // The length limit stands in for an overflow check in the loop. The empty test is needed
    // because allDigits is true for an empty word.
    if (!word.empty() && word.size() <= safeDigits && allDigits(word)) {
        Number value = 0;
        for (char c : word)
            value = value * 10 + Number(c - '0');
        return value;
    }
    const QByteArray bytes(word.data(), qsizetype(word.size()));
    if constexpr (std::is_signed_v<Number>)
        return bytes.toLongLong();
    else
        return bytes.toULongLong();
}

// 19 digits always fit 64 bits unsigned, 18 signed.
quint64 unsignedWord(std::string_view word) { return wordValue<quint64>(word, 19); }
qint64 signedWord(std::string_view word) { return wordValue<qint64>(word, 18); }

QByteArray encodedPath(const QString &root, const QString &relative)
{
    // The relative part must not start with "/": filePath returns an absolute path unchanged,
    // which would drop the root.
    return QFile::encodeName(QDir(root).filePath(relative));
}

// The whole file (files of /proc report a size of 0: read to the end),
// without the cost of a QFile on each refresh; empty when it cannot be
// opened or read.
QByteArray readWhole(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    QByteArray data(4096, Qt::Uninitialized);
    qsizetype size = 0;
    for (;;) {
        // Grow before reading: a read into zero free bytes returns 0 and would pass for the end of
        // the file. A file of 10000 bytes takes the buffer from 4096 to 8192 to 16384.
        if (size == data.size())
            data.resize(size * 2);
        const ssize_t n = ::read(fd, data.data() + size, size_t(data.size() - size));
        if (n < 0 && errno == EINTR)
            continue;
        // Zero is the end of the file; an error also stops here, keeping the bytes read so far.
        if (n <= 0)
            break;
        size += n;
    }
    ::close(fd);
    data.truncate(size);
    return data;
}

} // namespace

ProcInfo::ProcInfo(const QString &root)
    : root_(root),
      statPath_(encodedPath(root, QStringLiteral("proc/stat"))),
      memInfoPath_(encodedPath(root, QStringLiteral("proc/meminfo")))
{
}

QByteArray ProcInfo::readFile(const QString &relative) const
{
    return readWhole(encodedPath(root_, relative));
}

ProcInfo::CpuSample ProcInfo::readCpuSample() const
{
    CpuSample sample;
    // The buffer is a temporary that lives until forEachLine returns, so no view into it may be
    // kept in the sample.
    forEachLine(readWhole(statPath_), [&](const char *begin, const char *end) {
        // The lines are not zero-terminated, so the length is tested before three bytes are
        // compared.
        if (end - begin < 3 || std::memcmp(begin, "cpu", 3) != 0)
            return;
        Words words(begin, end);
        const std::string_view name = words.next();
        quint64 values[8] = {};
        int count = 0;
        for (std::string_view word = words.next(); !word.empty(); word = words.next()) {
            // Later columns are counted but not stored: they hold guest time, which the kernel
            // already includes in the user and nice columns.
            if (count < 8)
                values[count] = unsignedWord(word);
            ++count;
        }
        if (count < 4)
            return;
        CpuTimes times;
        // Waiting for disk counts as idle. "cpu 10 0 5 80 5" gives idle 85 and total 100.
        times.idle = values[3] + values[4];
        for (quint64 v : values)
            times.total += v;
        if (name == "cpu") {
            sample.all = times;
            sample.valid = true;
        } else {
            // Cores are stored in line order without their number: if cpu1 is offline, cpu2 lands
            // at index 1.
            sample.cores.push_back(times);
        }
    });
    return sample;
}

ProcInfo::MemInfo ProcInfo::readMemInfo() const
{
    MemInfo info;
    forEachLine(readWhole(memInfoPath_), [&](const char *begin, const char *end) {
        const char *colon = static_cast<const char *>(std::memchr(begin, ':', size_t(end - begin)));
        if (!colon)
            return;
        // Only the figures wanted are read: most of the file is other ones.
        const std::string_view key(begin, size_t(colon - begin));
        qint64 *figure = nullptr;
        // valid records that the MemTotal line is there, even if its number reads as 0.
        if (key == "MemTotal")
            figure = &info.memTotal, info.valid = true;
        else if (key == "MemAvailable")
            figure = &info.memAvailable;
        else if (key == "SwapTotal")
            figure = &info.swapTotal;
        else if (key == "SwapFree")
            figure = &info.swapFree;
        else if (key == "CommitLimit")
            figure = &info.commitLimit;
        else if (key == "Committed_AS")
            figure = &info.committedAs;
        else
            return;
        Words words(colon + 1, end);
        const std::string_view number = words.next();
        qint64 value = signedWord(number);
        if (words.next() == "kB") {
            // A count of kB too large for bytes reads as 0, as a number too
            // large to read does.
            constexpr qint64 kLimit = std::numeric_limits<qint64>::max() / 1024;
            // The limit is tested before multiplying because signed overflow is undefined. "16 kB"
            // becomes 16384; a number without the unit is stored as it is.
            value = value > kLimit || value < -kLimit ? 0 : value * 1024;
        }
        *figure = value;
    });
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
            // Each logical processor opens its block with this key, so the count also tells which
            // block is being read. Details are taken up to the end of the first block, and later
            // ones cannot overwrite them.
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
    // "Linux" is taken as no specific name found, so the second location is tried and its answer
    // returned whatever it is.
    if (name != QLatin1String("Linux"))
        return name;
    return OSNameFromFile(root.filePath(QStringLiteral("usr/lib/os-release")));
}

// Blocks the calling thread for about 20 ms. A result of 0 means no rate is available, so test it
// before dividing.
double MeasureTimeStampRateHz()
{
#if defined(__x86_64__) || defined(__i386__)
    auto seconds = [] {
        timespec ts{};
        // The raw clock is not adjusted by time synchronisation, which would skew so short a
        // measurement.
        clock_gettime(CLOCK_MONOTONIC_RAW, &ts);
        return double(ts.tv_sec) + ts.tv_nsec / 1e9;
    };
    const double start = seconds();
    const unsigned long long ticksStart = __rdtsc();
    timespec pause{0, 20 * 1000 * 1000};
    nanosleep(&pause, nullptr);
    const unsigned long long ticksEnd = __rdtsc();
    const double elapsed = seconds() - start;
    // The measured time is used, not the 20 ms asked for, since a sleep may run long or be cut
    // short by a signal. 60,000,000 ticks in 0.02 s give 3,000,000,000 Hz.
    return elapsed > 0 ? double(ticksEnd - ticksStart) / elapsed : 0.0;
#else
    return 0.0;
#endif
}
