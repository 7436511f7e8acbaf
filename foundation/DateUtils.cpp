/*
 * Turns time stamps, dates and weekday numbers into display texts, keeping no state between calls.
 * Unix time texts are parsed by one helper before they become a local time or an age in minutes.
 * The English and Chinese weekday names of a date go through WeekdayIndexOfDate, whose 0 for an
 * invalid date lies outside the 1 to 7 of real days. FormatDateTimePattern stands apart: it scans
 * a pattern once from left to right, and what an "m" means there depends on what came before it.
 */
#include "foundation/DateUtils.h"

#include "foundation/ChineseCalendar.h"
#include "foundation/ValueText.h"

#include <QTimeZone>

#include <time.h>

QString GetTimeFromIso(const QString &text)
{
    const int t = text.indexOf(QLatin1Char('T'));
    // A text that ends early gives fewer than five characters, since mid() stops at the end:
    // "T9:5" yields "9:5".
    return t < 0 ? QString() : text.mid(t + 1, 5);
}

QString GetDateFromIso(const QString &text)
{
    // The trimmed copy serves only this test; a text that is not blank keeps its outer spaces in
    // the result.
    if (text.trimmed().isEmpty())
        return {};
    const int t = text.indexOf(QLatin1Char('T'));
    return t < 0 ? text : text.left(t);
}

// The offset is the one the QDateTime itself carries, so a moment held in UTC gives 0 whatever the
// local zone. Dividing by 3600.0 keeps part hours: 19800 seconds become 5.5.
double GetUtcOffsetHours(const QDateTime &moment) { return moment.offsetFromUtc() / 3600.0; }

double GetUtcOffsetHours() { return GetUtcOffsetHours(QDateTime::currentDateTime()); }

namespace {

// Text that is not a whole number, a decimal such as "12.5" included, counts as 0, so callers go
// on with the start of 1970 instead of an error.
qint64 unixTimeOf(const QString &text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? value : 0;
}

} // namespace

QString UnixToLocalTimeText(const QString &text)
{
    // The zone's rules at that moment, so a time across a daylight-saving
    // change still reads as the clock on the wall read then.
    const QDateTime local = QDateTime::fromSecsSinceEpoch(unixTimeOf(text)).toLocalTime();
    return local.toString(QStringLiteral("H:mm"));
}

QString UnixToMinutesAgoText(const QString &text, const QDateTime &now)
{
    // Both sides are seconds since the epoch, so the time zone of `now` plays no part. The
    // division below drops the remainder towards zero: 119 seconds give "1", and a time 59 seconds
    // ahead gives "0", not "-1".
    const qint64 seconds = now.toSecsSinceEpoch() - unixTimeOf(text);
    return QString::number(seconds / 60);
}

QString UnixToMinutesAgoText(const QString &text)
{
    return UnixToMinutesAgoText(text, QDateTime::currentDateTimeUtc());
}

// The conversion to local time must come before date(), because the day can differ: 1714604400 is
// 23:00 UTC on 1 May 2024 but already 2 May in UTC+8.
QDate UnixToLocalDateTime(qint64 unixTime) { return QDateTime::fromSecsSinceEpoch(unixTime).toLocalTime().date(); }

// Qt counts Monday as 1 and Sunday as 7. The remainder turns Sunday into 0 and adding 1 makes the
// week start there: Sunday 7 becomes 1, Monday 1 becomes 2, Saturday 6 becomes 7.
int WeekdayIndexOfDate(const QDate &date) { return date.isValid() ? date.dayOfWeek() % 7 + 1 : 0; }

QString MonthNameOfDate(const QDate &date)
{
    return date.isValid() ? MonthNameEn(QString::number(date.month())) : QString();
}

QString MonthShortNameOfDate(const QDate &date)
{
    return date.isValid() ? MonthShortNameEn(QString::number(date.month())) : QString();
}

QString DayNameOfDate(const QDate &date) { return DayNameEn(WeekdayIndexOfDate(date)); }
QString DayShortNameOfDate(const QDate &date) { return DayShortNameEn(WeekdayIndexOfDate(date)); }
QString DayNameOfIndex(int index) { return DayNameEn(index); }
QString DayShortNameOfIndex(int index) { return DayShortNameEn(index); }
QString DayCharCnOfIndex(int index) { return WeekDayCharCn(index, false); }
QString DayCharCnOfDate(const QDate &date) { return WeekDayCharCn(WeekdayIndexOfDate(date), false); }

QString FormatLongDayName(const QDate &date, const QLocale &locale)
{
    // QLocale counts weekdays from Monday as QDate does, so dayOfWeek() goes in directly; the
    // Sunday-first index would name the following day.
    return date.isValid() ? locale.dayName(date.dayOfWeek(), QLocale::LongFormat) : QString();
}

QString FormatShortDayName(const QDate &date, const QLocale &locale)
{
    return date.isValid() ? locale.dayName(date.dayOfWeek(), QLocale::ShortFormat) : QString();
}

QDateTime LocalToUtc() { return QDateTime::currentDateTimeUtc(); }

qint64 SystemUptimeMs()
{
    timespec ts{};
    // A failed clock read gives 0, which a caller cannot tell from a system that has only just
    // started.
    if (clock_gettime(CLOCK_BOOTTIME, &ts) != 0)
        return 0;
    // Seconds are widened to 64 bits before the multiplication, so it cannot overflow a narrower
    // time type. 12 s and 345678901 ns give 12345.
    return qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

namespace {

bool startsWithNoCase(const QString &text, qsizetype at, QLatin1String word)
{
    // Near the end of the pattern mid() returns a shorter piece, which simply compares unequal, so
    // callers need no length check.
    return text.mid(at, word.size()).compare(word, Qt::CaseInsensitive) == 0;
}

bool hasClockMarker(const QString &pattern)
{
    return pattern.contains(QLatin1String("am/pm"), Qt::CaseInsensitive)
        || pattern.contains(QLatin1String("a/p"), Qt::CaseInsensitive)
        || pattern.contains(QLatin1String("ampm"), Qt::CaseInsensitive);
}

QString twoDigits(int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }

} // namespace

// Each turn of the loop handles one quoted text, one run of a field letter, one clock marker or
// one plain character, and must move `i` past it or the loop would not end. Letters are matched
// without regard to case.
QString FormatDateTimePattern(const QString &pattern, const QDateTime &wall, const QLocale &locale)
{
    const QDate date = wall.date();
    const QTime time = wall.time();
    // Decided before the scan, because the hour usually stands before its marker: in "h:mm am/pm"
    // the "h" must already know that 15 is to read as 3.
    const bool twelveHour = hasClockMarker(pattern);
    QString out;
    // True from an hour field until another field, or a copied letter or digit, follows. Quoted
    // text, separators and clock markers leave it set. So "h:mm" at 9:05 gives "9:05", while the
    // "mm" in "h:nn mm" is the month.
    bool afterHour = false;
    qsizetype i = 0;
    const qsizetype size = pattern.size();
    // Counts how often the letter repeats from `i` on without moving `i`; each branch adds the
    // count itself. `c` must be lower case, as the pattern's letters are lowered before comparing.
    auto run = [&](QChar c) {
        qsizetype n = 0;
        while (i + n < size && pattern[i + n].toLower() == c)
            ++n;
        return n;
    };
    while (i < size) {
        const QChar c = pattern[i].toLower();
        if (pattern[i] == QLatin1Char('"') || pattern[i] == QLatin1Char('\'')) {
            const qsizetype close = pattern.indexOf(pattern[i], i + 1);
            // A quote that is never closed runs to the end of the pattern; `i` then becomes size +
            // 1, which still ends the loop.
            const qsizetype end = close < 0 ? size : close;
            out += pattern.mid(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        if (c == QLatin1Char('y')) {
            const qsizetype n = run(c);
            // Three letters or more give the full year; one or two give its last two digits, so
            // 2007 becomes "07".
            out += n <= 2 ? twoDigits(date.year() % 100) : QString::number(date.year());
            i += n;
            afterHour = false;
        } else if (c == QLatin1Char('m')) {
            const qsizetype n = run(c);
            // Only one or two letters can be minutes; "mmm" and longer are a month name even right
            // after an hour.
            if (afterHour && n <= 2)
                out += n == 1 ? QString::number(time.minute()) : twoDigits(time.minute());
            else if (n == 1)
                out += QString::number(date.month());
            else if (n == 2)
                out += twoDigits(date.month());
            else
                out += locale.monthName(date.month(), n == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
            i += n;
            afterHour = false;
        } else if (c == QLatin1Char('d')) {
            const qsizetype n = run(c);
            if (n == 1)
                out += QString::number(date.day());
            else if (n == 2)
                out += twoDigits(date.day());
            else if (n == 3 || n == 4)
                out += locale.dayName(date.dayOfWeek(), n == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
            else
                out += locale.toString(date, n == 5 ? QLocale::ShortFormat : QLocale::LongFormat);
            i += n;
            afterHour = false;
        } else if (c == QLatin1Char('h')) {
            const qsizetype n = run(c);
            int hour = time.hour();
            if (twelveHour) {
                // Hours 0 and 12 both leave 0 and are shown as 12, while 13 becomes 1.
                hour %= 12;
                if (hour == 0)
                    hour = 12;
            }
            out += n == 1 ? QString::number(hour) : twoDigits(hour);
            i += n;
            afterHour = true;
        } else if (c == QLatin1Char('n') || c == QLatin1Char('s')) {
            const qsizetype n = run(c);
            const int value = c == QLatin1Char('n') ? time.minute() : time.second();
            out += n == 1 ? QString::number(value) : twoDigits(value);
            i += n;
            afterHour = false;
        } else if (c == QLatin1Char('z')) {
            const qsizetype n = run(c);
            // Fewer than three letters print the bare number, so 7 ms is "7" with "z" and "007"
            // with "zzz".
            out += n < 3 ? QString::number(time.msec()) : QStringLiteral("%1").arg(time.msec(), 3, 10, QLatin1Char('0'));
            i += n;
            afterHour = false;
        } else if (c == QLatin1Char('t')) {
            const qsizetype n = run(c);
            out += locale.toString(time, n == 1 ? QLocale::ShortFormat : QLocale::LongFormat);
            i += n;
            afterHour = false;
        } else if (c == QLatin1Char('c')) {
            out += locale.toString(date, QLocale::ShortFormat) + QLatin1Char(' ')
                + locale.toString(time, QLocale::LongFormat);
            // Moves by one letter rather than a run, so "cc" writes the date and time twice.
            ++i;
            afterHour = false;
        } else if (c == QLatin1Char('a') && startsWithNoCase(pattern, i, QLatin1String("am/pm"))) {
            const bool pm = time.hour() >= 12;
            // The case of the marker's first letter alone decides: "Am/pm" gives "AM" or "PM".
            const bool upper = pattern[i].isUpper();
            out += pm ? (upper ? QStringLiteral("PM") : QStringLiteral("pm"))
                      : (upper ? QStringLiteral("AM") : QStringLiteral("am"));
            i += 5;
        } else if (c == QLatin1Char('a') && startsWithNoCase(pattern, i, QLatin1String("a/p"))) {
            const bool pm = time.hour() >= 12;
            const bool upper = pattern[i].isUpper();
            out += pm ? (upper ? QLatin1Char('P') : QLatin1Char('p')) : (upper ? QLatin1Char('A') : QLatin1Char('a'));
            i += 3;
        } else if (c == QLatin1Char('a') && startsWithNoCase(pattern, i, QLatin1String("ampm"))) {
            out += time.hour() >= 12 ? locale.pmText() : locale.amText();
            i += 4;
        } else {
            // Separators between an hour and its minutes keep "m" a minute.
            if (pattern[i].isLetterOrNumber())
                afterHour = false;
            // The character is copied in its own case, including an "a" that begins none of the
            // markers.
            out += pattern[i];
            ++i;
        }
    }
    return out;
}
