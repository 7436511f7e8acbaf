#pragma once
// Date and time helpers for the data sources: service time stamps (ISO
// texts, Unix times) made into local texts, English and one-character
// Chinese names of months and weekdays, and the local zone's UTC offset.
//
// Weekday indexes run from 1 (Sunday) to 7 (Saturday). The routines that
// read the clock have overloads taking the moment, for tests.
#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>

// "14:30" from "2024-05-01T14:30:00+08:00": the five characters after the
// first "T"; empty when there is no "T".
QString GetTimeFromIso(const QString &text);
// The part before the first "T", the text itself when there is none, empty
// for a blank text.
QString GetDateFromIso(const QString &text);

// The local zone's offset from UTC in hours (8 for UTC+8, 5.5 for India),
// daylight saving included when in force at that moment.
double GetUtcOffsetHours();
double GetUtcOffsetHours(const QDateTime &moment);

// A Unix time text (0 when not a number) as local "h:nn".
QString UnixToLocalTimeText(const QString &text);
// The whole minutes from that time until now (negative for a future time).
QString UnixToMinutesAgoText(const QString &text);
QString UnixToMinutesAgoText(const QString &text, const QDateTime &now);
// The local date of a Unix time.
QDate UnixToLocalDateTime(qint64 unixTime);

// 1 (Sunday) to 7 (Saturday).
int WeekdayIndexOfDate(const QDate &date);
// English names ("September", "Sept", "Tuesday", "Tues"); empty for an
// invalid date or an index outside 1 to 7.
QString MonthNameOfDate(const QDate &date);
QString MonthShortNameOfDate(const QDate &date);
QString DayNameOfDate(const QDate &date);
QString DayShortNameOfDate(const QDate &date);
QString DayNameOfIndex(int index);
QString DayShortNameOfIndex(int index);
// 日 一 二 三 四 五 六 by Sunday-first index; 一 outside 1 to 7.
QString DayCharCnOfIndex(int index);
QString DayCharCnOfDate(const QDate &date);
// The locale's long and short weekday names.
QString FormatLongDayName(const QDate &date, const QLocale &locale = QLocale());
QString FormatShortDayName(const QDate &date, const QLocale &locale = QLocale());

// The present moment in UTC.
QDateTime LocalToUtc();

// Milliseconds since the system started, sleep included (64-bit, so it
// does not wrap).
qint64 SystemUptimeMs();

// Formats a wall-clock date and time (its date() and time() as they stand)
// with the framework's date patterns, names and date forms from the locale:
//   y yy yyyy   year (yy two digits)        m mm mmm mmmm  month, name
//   d dd        day of the month            ddd dddd       weekday name
//   ddddd       the locale's short date     dddddd         its long date
//   h hh        hour                        n nn           minute
//   m mm        minute right after an hour  s ss           second
//   z zzz       millisecond                 t tt           short, long time
//   c           short date and long time
//   am/pm a/p   12-hour clock with that marker, in the pattern's case;
//   ampm        12-hour clock with the locale's marker
// Text in double or single quotes is copied; other characters too.
QString FormatDateTimePattern(const QString &pattern, const QDateTime &wall, const QLocale &locale = QLocale());
