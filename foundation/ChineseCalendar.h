#pragma once
// The Chinese lunisolar calendar for the years -849 to 2100: the
// stem-and-branch (sexagenary) names of year, month and day, the zodiac
// animal, the 24 solar terms, the lunar year, month (with leap months) and
// day, full-moon and eclipse flags, the western zodiac sign, and Chinese
// numerals for clock faces.
//
// Years are written as historians write them: -1 is 1 BC and there is no
// year 0. Dates are Julian up to 4 October 1582 and Gregorian from 15
// October 1582; the QDate overloads convert a QDate (proleptic Gregorian)
// into that calendar first. The new moons and solar terms come from short
// astronomical series for China's time (UTC+8), checked day by day against
// generated tables (tools/calendar) wherever the series miss the day.
//
// Everything is pure and may be called from any thread.
#include <QDate>
#include <QString>
#include <QTime>

namespace ChineseCalendar {
constexpr int FirstYear = -849;
constexpr int LastYear = 2100;
}

// ---- name tables ------------------------------------------------------------

// Stem 0 to 9 (甲 .. 癸) and branch 0 to 11 (子 .. 亥); empty outside.
QString HeavenlyStemName(int stem);
QString EarthlyBranchName(int branch);
// Entry i is stem i mod 10 followed by branch i mod 12 (甲子 .. 癸亥).
QString CycleName(int index);
// 鼠 .. 猪.
QString ZodiacAnimalName(int index);
// Index 0 is 立春, 21 is 冬至, 23 is 大寒.
QString SolarTermName(int index);

// ---- calendar arithmetic ----------------------------------------------------

bool IsCalendarLeapYear(int year);
// 0 for month 0 and months above 12.
int DaysInCalendarMonth(int year, int month);
int DayOfCalendarYear(int year, int month, int day);
// 2 Gregorian (from 15 October 1582), 1 Julian (up to 4 October 1582),
// 0 the ten dropped days between them.
int GetCalendarKind(int year, int month, int day);
// Days counted so that 1 January of year 1 (Gregorian count) is day 1 and
// the count runs on without a gap across the reform and from 1 BC to AD 1;
// day 0 of January is 31 December of the year before. The dropped days of
// October 1582 give 0.
int DayNumber(int year, int month, int day);
// The Julian or Gregorian (year, month, day) of a QDate, by its day.
void CalendarDateOfQDate(const QDate &date, int &year, int &month, int &day);

// ---- stems and branches -----------------------------------------------------

// The cycle index 0 to 59 holding both, -1 when either is out of range or
// their parities differ (a yang stem never meets a yin branch).
int StemBranchToCycle(int stem, int branch);
// stem = index mod 10, branch = index mod 12; false and both -1 outside 0..59.
bool CycleToStemBranch(int index, int &stem, int &branch);
// Cycle index of a year (the one of 1984 is 0, 甲子) and of a day.
int YearCycleIndex(int year);
int DayCycleIndex(int year, int month, int day);

// ---- solar terms ------------------------------------------------------------

// Term n of a year as a fractional day of that year (1.0 is the start of
// 1 January), n = 1 for 小寒, 2 for 大寒, 3 for 立春 .. 24 for 冬至; n = 25 is
// the 小寒 of the next year counted on from this year's days.
double SolarTermDayOfYear(int year, int n);
struct RSolarTermTime {
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
};
// Month, day, hour and minute of term index 0 to 23 (= n - 1); all zero
// for any other index.
RSolarTermTime SolarTermTime(int year, int index);
// The term that falls on the date, else the next term's name followed by
// "[", the days until it and "天]".
QString GetSolarTermText(int year, int month, int day);
QString GetSolarTermText(const QDate &date);

// ---- lunar day and month ----------------------------------------------------

struct RLunarDay {
    int day = -1;        // 1 to 30, -1 when the date is out of reach
    int moonKind = 0;    // 1 new moon, 2 full moon, 0 neither
    double moonTime = -1; // fraction of the day of that moon, -1 when neither
    int eclipse = 0;     // 1 an eclipse may be seen, 2 total, 3 partial lunar
};
RLunarDay LunarDayOfDate(int year, int month, int day);
// The lunar month, negative for a leap month; 0 when out of reach.
int LunarMonthOfDate(int year, int month, int day);
// Number of the month after which the lunar year has its leap month, 0 for
// none, -1 for a year outside the tables.
int LeapMonthOfYear(int year);
// Leap months up to and including the year (0 outside the tables).
int LeapCountOfYear(int year);

struct RLunarTexts {
    QString yearNumber; // the lunar year in decimal
    QString monthName;  // 正月 .. 腊月, or 闰 and the name for a leap month
    QString dayName;    // 初一 .. 三十
    QString yearCycle;  // stem and branch of the year counted from 立春
    QString zodiac;     // animal of the lunar year
    QString monthCycle; // stem and branch of the solar month
    QString dayCycle;   // stem and branch of the day
};
// The texts of a date (and time of day, for the solar month); all empty
// outside the years -849 to 2100. False when they stay empty.
bool GetLunarDateTexts(int year, int month, int day, const QTime &time, RLunarTexts &texts);
bool GetLunarDateTexts(const QDate &date, const QTime &time, RLunarTexts &texts);

// ---- western signs and numerals ----------------------------------------------

// "Aries" .. "Pisces".
QString GetConstellationText(int month, int day);
QString GetConstellationText(const QDate &date);

// Chinese numerals: 零, 一 .. 十, 十一 .. 五十九. Month 1-12 and day 1-31 give
// an empty text outside; hour 0-24 and minute 0-59 give 零 outside.
QString MonthNumberCn(int month);
QString DayNumberCn(int day);
QString HourNumberCn(int hour);
QString MinuteNumberCn(int minute);
// Each of the first four decimal digits as a digit character (二零二五);
// 一九九九 for a year that gives no digits.
QString YearDigitsCn(int year);
// Index 1 to 7 from the Sunday-first (日 一 .. 六) or Monday-first
// (一 .. 六 日) table; 一 outside.
QString WeekDayCharCn(int index, bool mondayFirst);
