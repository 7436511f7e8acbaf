/*
 * Converts civil dates into Chinese calendar data: lunar day and month, stem-branch cycles, solar
 * terms and their texts. Years are written without a year 0 (1 BC is -1), and dates are Julian up
 * to 4 October 1582 and Gregorian from 15 October. DayNumber puts both on one continuous count, on
 * which astronomical series place new moons and solar terms; the included tables then correct
 * single results. LunarDayOfDate finds the day within the lunation, LunarMonthOfDate numbers the
 * month from it and the leap tables, and GetLunarDateTexts combines both with the cycles.
 */
#include "foundation/ChineseCalendar.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

// Replaces the day the series gives for a new moon. The table must stay sorted by seriesDay,
// because it is searched by halving.
struct NewMoonFix {
    int32_t seriesDay;
    int32_t trueDay;
};
// Moves one solar term by delta days. The key is year * 32 + term number, and the table must be
// sorted by it.
struct TermFix {
    int32_t key;
    int8_t delta;
};

#include "foundation/ChineseCalendarTables.inc"

// The table is a string literal, so its closing zero is taken off the size.
static_assert(sizeof(kLeapMonths) - 1 == ChineseCalendar::LastYear - ChineseCalendar::FirstYear + 1,
              "one leap-month character per year, the year 0 included");
static_assert(std::size(kLeapCounts) == ChineseCalendar::LastYear - ChineseCalendar::FirstYear,
              "one leap count per year, without a year 0");

const char *const kStems[10] = {"甲", "乙", "丙", "丁", "戊", "己", "庚", "辛", "壬", "癸"};
const char *const kBranches[12] = {"子", "丑", "寅", "卯", "辰", "巳", "午", "未", "申", "酉", "戌", "亥"};
const char *const kAnimals[12] = {"鼠", "牛", "虎", "兔", "龙", "蛇", "马", "羊", "猴", "鸡", "狗", "猪"};
// This order starts at 立春, whereas the series numbers its terms from 小寒 as 1; ownTermIndex
// converts between the two.
const char *const kTerms[24] = {"立春", "雨水", "惊蛰", "春分", "清明", "谷雨", "立夏", "小满",
                                "芒种", "夏至", "小暑", "大暑", "立秋", "处暑", "白露", "秋分",
                                "寒露", "霜降", "立冬", "小雪", "大雪", "冬至", "小寒", "大寒"};
const char *const kSigns[12] = {"Aries", "Taurus", "Gemini", "Cancer", "Leo", "Virgo", "Libra",
                                "Scorpio", "Sagittarius", "Capricorn", "Aquarius", "Pisces"};
// First day of each sign as month * 100 + day. The list starts in January with Aquarius, so it is
// offset from kSigns, which starts with Aries.
const int kSignStarts[12] = {120, 219, 321, 421, 521, 622, 723, 823, 923, 1023, 1123, 1222};
const char *const kLunarMonths[12] = {"正", "二", "三", "四", "五", "六", "七", "八", "九", "十", "冬", "腊"};
const char *const kDigits[10] = {"零", "一", "二", "三", "四", "五", "六", "七", "八", "九"};
const char *const kWeekSundayFirst[7] = {"日", "一", "二", "三", "四", "五", "六"};
const char *const kWeekMondayFirst[7] = {"一", "二", "三", "四", "五", "六", "日"};

// Degrees in one radian; dividing by it turns the series' degree constants into radians.
constexpr double kRho = 57.29577951308232;
constexpr double kPi = 3.14159265358979323846;
constexpr double kMeanLunation = 29.530588;
// The day number that the lunation count starts from: 21 January 850 BC as
// the calendar's original day count numbered it. The leap counts of the
// tables are anchored to this origin.
constexpr int kLunationOrigin = -310443;
// (lunation count - leap count - 3) div 12 - year, for the first month of a
// lunar year: ties the lunation count to the lunar year it falls in.
constexpr int kLunarYearOrigin = 849;
// Up to this year the lunar months follow the older numbering eras that the
// month rule below corrects for; later years follow the modern rule exactly.
constexpr int kLastEraYear = 240;

QString utf8(const char *text) { return QString::fromUtf8(text); }

// Division rounding down, where C++ rounds towards zero: -1 / 4 is 0, but floorDiv(-1, 4) is -1.
// Day counts before the epoch depend on this.
int floorDiv(int a, int b)
{
    int q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// Keeps the sign of z, so mod12 can be negative: mod12(14) is 2 and mod12(-1) is -1. A caller that
// may pass a negative value has to add 12.
double truncFrac(double z) { return z - std::trunc(z); }
double mod12(double z) { return 12.0 * truncFrac(z / 12.0); }

// Steps from 1 straight to -1, as there is no year 0.
int previousYear(int year) { return year == 1 ? -1 : year - 1; }
bool inTables(int year)
{
    return year >= ChineseCalendar::FirstYear && year <= ChineseCalendar::LastYear && year != 0;
}

int fixedNewMoonDay(int seriesDay)
{
    auto it = std::lower_bound(std::begin(kNewMoonFixes), std::end(kNewMoonFixes), seriesDay,
                               [](const NewMoonFix &fix, int day) { return fix.seriesDay < day; });
    // A day without an entry in the table is returned unchanged.
    return (it != std::end(kNewMoonFixes) && it->seriesDay == seriesDay) ? it->trueDay : seriesDay;
}

int termFix(int year, int n)
{
    // Term numbers stay below 32, so keys of different years cannot collide and they sort by year
    // first, negative years included.
    const int key = year * 32 + n;
    auto it = std::lower_bound(std::begin(kTermFixes), std::end(kTermFixes), key,
                               [](const TermFix &fix, int k) { return fix.key < k; });
    return (it != std::end(kTermFixes) && it->key == key) ? it->delta : 0;
}

// Where a table moves a moment to another day, the moment is put at the
// edge of that day nearest to where the series had it.
double moveToDay(double value, int delta)
{
    const double day = std::floor(value);
    // A moment of 10.3 moved by +1 becomes 11.0, the start of the later day; moved by -1 it
    // becomes 9.9993, the last minute of the earlier day. Callers do not pass a delta of 0.
    if (delta > 0)
        return day + delta;
    return day + delta + 1.0 - 1.0 / 1440.0;
}

// Julian Day Number of the day with day number 1 (1 January of year 1 in the
// Gregorian count is JD 1721426).
constexpr int kDayNumberToJdn = 1721425;

void calendarDateOfJdn(int jdn, int &year, int &month, int &day)
{
    // This is 15 October 1582, the first Gregorian day; from here on QDate's own calendar fits.
    if (jdn >= 2299161) {
        QDate date = QDate::fromJulianDay(jdn);
        year = date.year();
        month = date.month();
        day = date.day();
        return;
    }
    // Julian calendar.
    const int c = jdn + 32082;
    const int d = floorDiv(4 * c + 3, 1461);
    const int e = c - floorDiv(1461 * d, 4);
    const int m = floorDiv(5 * e + 2, 153);
    day = e - floorDiv(153 * m + 2, 5) + 1;
    month = m + 3 - 12 * (m / 10);
    const int astronomical = d - 4800 + m / 10;
    // Astronomical year 0 is 1 BC, which is written as -1 here.
    year = astronomical <= 0 ? astronomical - 1 : astronomical;
}

void calendarDateOfDayNumber(int dayNumber, int &year, int &month, int &day)
{
    calendarDateOfJdn(dayNumber + kDayNumberToJdn, year, month, day);
}

// A month bounded by solar terms, in a year that begins at 立春 and not at the lunar new year.
struct SolarMonth {
    int year = 0;
    int month = 0;
};

SolarMonth solarMonthOf(int year, int month, int day, double dayFraction)
{
    // Same scale as SolarTermDayOfYear: whole part the day of the year, fraction the time of day.
    const double t = DayOfCalendarYear(year, month, day) + dayFraction;
    SolarMonth result;
    if (t >= SolarTermDayOfYear(year, 3)) {
        result.year = year;
        result.month = 1;
        // Odd term numbers open the solar months, so the latest one already reached decides. On 1
        // March 2024 term 3 (4 February) has passed and term 5 (5 March) has not, which gives
        // month 1.
        for (int i = 12; i >= 1; --i) {
            if (t >= SolarTermDayOfYear(year, 2 * i + 1)) {
                result.month = i;
                break;
            }
        }
    } else {
        // Before 立春 the date still belongs to the previous solar year: month 12 from 小寒 (term 1)
        // on, month 11 before it.
        result.year = previousYear(year);
        result.month = t >= SolarTermDayOfYear(year, 1) ? 12 : 11;
    }
    return result;
}

int monthCycleIndex(const SolarMonth &solar)
{
    // The year's stem fixes the stem of its first month, whose branch is always 寅 (2). In 2024, a
    // 甲 year, month 1 has stem 2 and branch 2, so index 2, 丙寅. The table's stems are even, so stem
    // and branch agree in parity and StemBranchToCycle finds an index.
    static const int kFirstMonthStem[10] = {2, 4, 6, 8, 0, 2, 4, 6, 8, 0};
    const int yearStem = YearCycleIndex(solar.year) % 10;
    const int stem = ((solar.month - 1) % 10 + kFirstMonthStem[yearStem]) % 10;
    const int branch = (solar.month + 1) % 12;
    return StemBranchToCycle(stem, branch);
}

// The month rule of the older eras: the count is shifted where the year
// began in another month, and the month is placed from the leap months of
// the year and the year before with the help of the Gregorian month.
int eraLunarMonth(int year, int month, int day, int lunarDay, int count)
{
    // These steps add up, so their order does not matter but each limit does. The total is +1 for
    // 238 to 240, 0 for 24 to 237, +1 for 9 to 23, 0 from 8 down to -254, +1 for -255, +3 from
    // -256 and +4 from -722 downwards.
    int n = count;
    if (year <= 240)
        n += 1;
    if (year <= 237)
        n -= 1;
    if (year < 24)
        n += 1;
    if (year < 9)
        n -= 1;
    if (year <= -255)
        n += 1;
    if (year <= -256)
        n += 2;
    if (year <= -722)
        n += 1;
    int w = int(std::lround(mod12(n - 3) + 1.0));
    // mod12 keeps the sign of its argument, so w may come out at 0 or below: n = 2 gives 0, which
    // becomes 12.
    if (w <= 0)
        w += 12;
    const int leap = LeapMonthOfYear(year);
    const int leapBefore = LeapMonthOfYear(year - 1); // the year 0 entry repeats 1 BC
    // The day of the month being smaller than the lunar day means that this lunar month began in
    // December, so it can be the leap month of the year before. A negative result marks a leap
    // month.
    if (leapBefore == w && month == 1 && day < lunarDay)
        return -w;
    if (leap == w) {
        if (month == 1 || month == 2)
            return leap == 12 ? -w : w + 1;
        return -w;
    }
    if (leap > w || (month < w && leap > 0))
        ++w;
    // Brings a month 13, left by the step above, back to 1.
    return int(std::lround(mod12(w - 1) + 1.0));
}

// The modern rule: the lunation count places the month inside its lunar
// year exactly, before or after the year's first month, and the leap month
// of that lunar year then gives its number.
int modernLunarMonth(int year, int count)
{
    int leap = LeapMonthOfYear(year);
    // Offset of the month from the first month of the lunar year, starting at 0. The leap count
    // already includes the leap month of this year, so one is added back when there is one.
    int offset = count - 3 - 12 * (year + kLunarYearOrigin) + (leap > 0 ? 1 : 0);
    // The date lies before the lunar new year, so it is placed in the previous lunar year, which
    // has 12 or 13 months. Offset -1 after a year without a leap month becomes 11, which is month
    // 12.
    if (offset < 0) {
        leap = LeapMonthOfYear(previousYear(year));
        offset += 12 + (leap > 0 ? 1 : 0);
    }
    // With leap month 2, the offsets 0, 1, 2 and 3 give the months 1, 2, -2 and 3.
    if (leap <= 0 || offset < leap)
        return offset + 1;
    if (offset == leap)
        return -leap;
    return offset;
}

// Meant for 0 to 99. The tens digit is left out below 20: 12 is 十二, while 25 is 二十五.
QString numeral(int n)
{
    if (n == 0)
        return utf8(kDigits[0]);
    if (n <= 10)
        return n == 10 ? QStringLiteral("十") : utf8(kDigits[n]);
    QString text;
    if (n >= 20)
        text += utf8(kDigits[n / 10]);
    text += QStringLiteral("十");
    if (n % 10)
        text += utf8(kDigits[n % 10]);
    return text;
}

QString lunarDayName(int day)
{
    if (day < 1 || day > 30)
        return {};
    // The round days are written out because their unit digit would otherwise read 零.
    if (day == 10)
        return QStringLiteral("初十");
    if (day == 20)
        return QStringLiteral("二十");
    if (day == 30)
        return QStringLiteral("三十");
    // The prefix changes by decade: 5, 15 and 25 give 初五, 十五 and 廿五.
    const QString unit = utf8(kDigits[day % 10]);
    if (day < 10)
        return QStringLiteral("初") + unit;
    if (day < 20)
        return QStringLiteral("十") + unit;
    return QStringLiteral("廿") + unit;
}

// Own solar term of a date as an index into kTerms, -1 when none falls on it.
int ownTermIndex(int year, int month, int day)
{
    if (month < 1 || month > 12)
        return -1;
    // Two terms are tried, the pair that belongs to the month. For February these are n = 3 and 4,
    // which map to the kTerms indices 0 (立春) and 1 (雨水); January's pair maps to 22 and 23.
    for (int n : {2 * month - 1, 2 * month}) {
        const RSolarTermTime time = SolarTermTime(year, n - 1);
        if (time.month == month && time.day == day)
            return n == 2 * month - 1 ? (2 * month + 20) % 24 : (2 * month + 21) % 24;
    }
    return -1;
}

} // namespace

// ---- name tables ------------------------------------------------------------

QString HeavenlyStemName(int stem) { return stem >= 0 && stem < 10 ? utf8(kStems[stem]) : QString(); }
QString EarthlyBranchName(int branch)
{
    return branch >= 0 && branch < 12 ? utf8(kBranches[branch]) : QString();
}

QString CycleName(int index)
{
    // Built once, on the first call. Stem and branch advance together, so index 40 is stem 0 with
    // branch 4, 甲辰.
    static const std::array<QString, 60> names = [] {
        std::array<QString, 60> built;
        for (int i = 0; i < 60; ++i)
            built[i] = utf8(kStems[i % 10]) + utf8(kBranches[i % 12]);
        return built;
    }();
    return index >= 0 && index < 60 ? names[index] : QString();
}

QString ZodiacAnimalName(int index) { return index >= 0 && index < 12 ? utf8(kAnimals[index]) : QString(); }
QString SolarTermName(int index) { return index >= 0 && index < 24 ? utf8(kTerms[index]) : QString(); }

// ---- calendar arithmetic ----------------------------------------------------

bool IsCalendarLeapYear(int year)
{
    if (year >= 1583)
        return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (year >= 0)
        return year % 4 == 0;
    // Without a year 0 the BC leap years are -1, -5, -9 and so on: -1 - 3 = -4 divides by 4.
    return (year - 3) % 4 == 0;
}

int DaysInCalendarMonth(int year, int month)
{
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    if (month == 2)
        return IsCalendarLeapYear(year) ? 29 : 28;
    return kDays[month - 1];
}

int DayOfCalendarYear(int year, int month, int day)
{
    // The day is added unchecked, and callers rely on that: day 0 of January serves as the base
    // just before the year's first day.
    int total = day;
    for (int m = 1; m < month && m <= 12; ++m)
        total += DaysInCalendarMonth(year, m);
    return total;
}

int GetCalendarKind(int year, int month, int day)
{
    // One comparable number per date. The ten dates from 5 to 14 October 1582, which were skipped,
    // get 0.
    const int key = year * 10000 + month * 100 + day;
    if (key >= 15821015)
        return 2;
    if (key <= 15821004)
        return 1;
    return 0;
}

int DayNumber(int year, int month, int day)
{
    const int kind = GetCalendarKind(year, month, day);
    if (kind == 0)
        return 0;
    // Years before 1 count astronomically (1 BC is year 0), so that the
    // count has no gap of a year between 1 BC and AD 1.
    const int e = (year < 0 ? year + 1 : year) - 1;
    const int f = 365 * e + floorDiv(e, 4);
    const int doy = DayOfCalendarYear(year, month, day);
    // Both branches must meet at the reform. For 1582 the century terms are 3 - 15 = -12 against
    // -2 in the Julian count, so 15 October (day 288) follows 4 October (day 277) by exactly one.
    if (kind == 2)
        return doy + f + floorDiv(e, 400) - floorDiv(e, 100);
    return doy + f - 2;
}

void CalendarDateOfQDate(const QDate &date, int &year, int &month, int &day)
{
    // QDate extends the Gregorian calendar backwards, so the date goes through its Julian day to
    // become a Julian calendar date before the reform.
    calendarDateOfJdn(int(date.toJulianDay()), year, month, day);
}

// ---- stems and branches -----------------------------------------------------

int StemBranchToCycle(int stem, int branch)
{
    // Stems and branches advance together, so just pairs of equal parity occur; 甲丑 (0, 1) does not
    // exist.
    if (stem < 0 || stem > 9 || branch < 0 || branch > 11 || (stem % 2) != (branch % 2))
        return -1;
    // Steps of ten keep the stem while the branch changes: stem 2 with branch 4 is met at 52.
    for (int i = stem; i < 60; i += 10) {
        if (i % 12 == branch)
            return i;
    }
    return -1;
}

bool CycleToStemBranch(int index, int &stem, int &branch)
{
    if (index < 0 || index > 59) {
        stem = branch = -1;
        return false;
    }
    stem = index % 10;
    branch = index % 12;
    return true;
}

int YearCycleIndex(int year)
{
    // Year 4 has index 0, and 2024 gives 2020 % 60 = 40. Years before 1 subtract one less because
    // no year 0 lies between. The remainder can be negative in C++, so 60 is added below.
    int index = (year <= 0 ? year - 3 : year - 4) % 60;
    return index < 0 ? index + 60 : index;
}

int DayCycleIndex(int year, int month, int day)
{
    int days = (year <= 0 ? year + 1 : year) * 365 - 365 + DayOfCalendarYear(year, month, 0) + day;
    if (year < 0) {
        // One leap day per started group of four years: -1 to -4 take off one, -5 takes off two.
        days += (3 - year) / -4;
    } else {
        days += (year - 1) / 4;
        // Days dropped by the Gregorian calendar: 10 up to 1700, then one more after each century
        // year without a leap day, 13 for 2000. For 1 January 2000 the days come to 730122, and
        // (730122 + 12) % 60 = 54, 戊午. The missing leap day of 1700 itself is already in
        // DayOfCalendarYear, so 11 starts with 1701.
        if (GetCalendarKind(year, month, day) == 2)
            days -= year <= 1700 ? 10 : (year - 1701) / 100 - (year - 1601) / 400 + 11;
    }
    int index = (days + 12) % 60;
    return index < 0 ? index + 60 : index;
}

// ---- solar terms ------------------------------------------------------------

double SolarTermDayOfYear(int year, int n)
{
    const double c = year <= 0 ? year + 1 : year;
    const double d = n;
    const double k = year - 100;
    const double e = 0.0003 * c - 0.372781384 - 0.2617913325 * d;
    // A mean position, with terms about 15.2 days apart, plus periodic corrections. The last two
    // subtractions turn a Julian day into a day of the year, so 1.0 is the start of 1 January.
    const double value = (365.2423112 - 6.4e-14 * k * k - 3.047e-8 * k) * c + 15.218427 * d
        + 1721050.71301 + (1.945 * std::sin(e) - 0.01206 * std::sin(2.0 * e)) * (1.048994 - 2.583e-5 * c)
        - 0.0018 * std::sin(2.313908653 * c - 0.439822951 - 3.0443 * d) - DayNumber(year, 1, 0) - 1721425.0;
    // The table has the last word on the day of the term; without an entry the series value
    // stands.
    const int delta = termFix(year, n);
    return delta ? moveToDay(value, delta) : value;
}

RSolarTermTime SolarTermTime(int year, int index)
{
    RSolarTermTime time;
    if (index < 0 || index > 23)
        return time;
    // The index counts from 0 (小寒), the series from 1. An index outside 0 to 23 returned the
    // untouched default above.
    const double t = SolarTermDayOfYear(year, index + 1);
    const double whole = std::floor(t);
    int y = 0;
    // Adds the day of the year to the day before 1 January: 35 in 2024 is 4 February.
    calendarDateOfDayNumber(DayNumber(year, 1, 0) + int(whole), y, time.month, time.day);
    const double hours = (t - whole) * 24.0;
    time.hour = int(std::floor(hours));
    time.minute = int(std::lround((hours - time.hour) * 60.0));
    return time;
}

QString GetSolarTermText(int year, int month, int day)
{
    const int own = ownTermIndex(year, month, day);
    if (own >= 0)
        return SolarTermName(own);
    // Terms are about 15 days apart; the bound only guards against a date
    // the series cannot place.
    const int start = DayNumber(year, month, day);
    for (int ahead = 1; ahead <= 40; ++ahead) {
        int y = 0, m = 0, d = 0;
        // Going through the day number carries the search over month and year ends and over the
        // gap of 1582.
        calendarDateOfDayNumber(start + ahead, y, m, d);
        const int index = ownTermIndex(y, m, d);
        if (index >= 0)
            return SolarTermName(index) + QLatin1Char('[') + QString::number(ahead) + QStringLiteral("天]");
    }
    return {};
}

QString GetSolarTermText(const QDate &date)
{
    int y = 0, m = 0, d = 0;
    CalendarDateOfQDate(date, y, m, d);
    return GetSolarTermText(y, m, d);
}

// ---- lunar day and month ----------------------------------------------------

RLunarDay LunarDayOfDate(int year, int month, int day)
{
    const int seriesYear = year < 0 ? year + 1 : year;
    const double T = (seriesYear - 1899.5) / 100.0;
    // Whole number of lunations from 1900 to about the start of the year; the loop below counts
    // onwards from it.
    const double k = std::floor((seriesYear - 1900) * 12.3685);
    // Just the fraction of a turn is kept from d * k, so a large k does not reach the sine
    // functions as a huge angle.
    auto angle = [&](double a, double b, double c, double d) {
        return 2.0 * kPi * truncFrac(d * k) + c - b * T * T - a * T * T * T;
    };
    const double f1 = 0.75933 - 0.0002172 * T * T - 1.55e-7 * T * T * T;
    const double ms = angle(3.47e-6 / kRho, 3.33e-5 / kRho, 359.2242 / kRho, 0.08084821133);
    const double mm = angle(-1.236e-5 / kRho, -0.0107306 / kRho, 306.0253 / kRho, 0.07171366128);
    const double f = angle(2.39e-6 / kRho, 0.0016528 / kRho, 21.2964 / kRho, 0.08519585128);
    const int D = DayNumber(year, month, day);
    // 8.0 / 24.0 shifts the moments to China's time, eight hours ahead of Universal Time, and 0.5
    // moves the start of the day from noon to midnight.
    const double base = f1 + 0.53058868 * k - 0.000837 * T + 8.0 / 24.0 + 0.5;

    RLunarDay result;
    int lunarDay = -1;
    double newMoonTime = 0, fullMoonTime = 0;
    int fullMoonDay = 0;
    int found = -100; // the half step (w * 2) of the matched new moon
    // Half lunations from one month before lunation k to 13 after it, enough to cover the year:
    // even steps are new moons, odd steps full moons.
    for (int step = -2; step <= 26; ++step) {
        const double w = step / 2.0;
        const double C = ms + 0.507984293 * w;
        const double E = mm + 6.73377553 * w;
        const double I = f + 6.818486628 * w;
        // The moment of the phase on DayNumber's scale. The mean month of 29.53058868 days is
        // split over several terms, here and in base.
        const double N = 29.0 * k + 693595.0 + 28.0 * w + (0.1734 - 0.000393 * T) * std::sin(C) + base
            + 1.53058868 * w - 0.4068 * std::sin(E) + 0.0021 * std::sin(2.0 * C) + 0.0161 * std::sin(2.0 * E)
            + 0.0104 * std::sin(2.0 * I) - 0.0074 * std::sin(C - E) - 0.0051 * std::sin(C + E);
        const int seriesDay = int(std::floor(N));
        const double timeOfDay = N - std::floor(N);
        if (step % 2 == 0) {
            const int moonDay = fixedNewMoonDay(seriesDay);
            // Two new moons can pass this test when a month has 29 days. The later one overwrites
            // the earlier, so its own day counts as 1 and not as 30.
            if (D - moonDay >= 0 && D - moonDay <= 29) {
                lunarDay = D - moonDay + 1;
                newMoonTime = moonDay == seriesDay ? timeOfDay : moveToDay(N, moonDay - seriesDay) - moonDay;
                found = step;
            }
        }
        // The full moon half a lunation after the matched new moon, expressed as a lunar day: seen
        // from lunar day 10, a full moon five days later falls on 15.
        if (step == found + 1) {
            fullMoonTime = timeOfDay;
            fullMoonDay = seriesDay - D + lunarDay;
        }
        const bool atNewMoon = lunarDay == 1 && step == found;
        const bool atFullMoon = lunarDay == fullMoonDay && step == found + 1;
        // An eclipse needs the moon close to a node of its orbit, so the costlier test runs just
        // there, and just when the date is itself the day of the phase.
        if ((atNewMoon || atFullMoon) && std::fabs(std::sin(I)) <= 0.36) {
            const double S = 5.19595 - 0.0048 * std::cos(C) + 0.002 * std::cos(2.0 * C) - 0.3283 * std::cos(E)
                - 0.006 * std::cos(C + E) + 0.0041 * std::cos(C - E);
            const double Q = 0.207 * std::sin(C) + 0.0024 * std::sin(2.0 * C) - 0.039 * std::sin(E)
                + 0.0115 * std::sin(2.0 * E) - 0.0073 * std::sin(C + E) - 0.0067 * std::sin(C - E)
                + 0.0117 * std::sin(2.0 * I);
            const double g = std::fabs(S * std::sin(I) + Q * std::cos(I));
            const double u = 0.0059 + 0.0046 * std::cos(I) - 0.0182 * std::cos(E) + 0.0004 * std::cos(2.0 * E)
                - 0.0005 * std::cos(C + E);
            if (g - u <= 1.5572) {
                // 1 stands for an eclipse at new moon; at full moon 2 marks the closer passages
                // and 3 the remaining ones.
                result.eclipse = 1;
                if (step % 2 != 0)
                    result.eclipse = g + u < 1.0129 ? 2 : 3;
            }
        }
    }
    if (lunarDay < 1)
        return result;
    result.day = lunarDay;
    if (lunarDay == 1) {
        result.moonKind = 1;
        result.moonTime = newMoonTime;
    } else if (lunarDay == fullMoonDay) {
        result.moonKind = 2;
        result.moonTime = fullMoonTime;
    }
    return result;
}

int LeapMonthOfYear(int year)
{
    if (year < ChineseCalendar::FirstYear || year > ChineseCalendar::LastYear)
        return -1;
    const char c = kLeapMonths[year - ChineseCalendar::FirstYear];
    // 0 means no leap month and the letters a to c stand for 10 to 12. An unknown character or a
    // year outside the table gives -1, which is why callers test for values above 0.
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'c')
        return c - 'a' + 10;
    return -1;
}

int LeapCountOfYear(int year)
{
    if (year == 0)
        year = -1;
    if (!inTables(year))
        return 0;
    // The table has no entry for a year 0, so AD years sit one place lower and year 1 directly
    // follows -1.
    return kLeapCounts[year < 0 ? year - ChineseCalendar::FirstYear : year - ChineseCalendar::FirstYear - 1];
}

int LunarMonthOfDate(int year, int month, int day)
{
    if (!inTables(year))
        return 0;
    const RLunarDay lunar = LunarDayOfDate(year, month, day);
    if (lunar.day < 1)
        return 0;
    const double withTime = lunar.day + (lunar.moonTime != -1 ? lunar.moonTime : 0.0);
    const int L = int(std::floor(std::fmod(withTime, 100.0)));
    // Subtracting the lunar day leads back to the start of the month, and rounding absorbs the
    // difference between real and mean lunations. Taking off the leap months leaves a count with
    // twelve months to a year.
    const int count = int(std::lround((DayNumber(year, month, day) - kLunationOrigin - L) / kMeanLunation))
        - LeapCountOfYear(year);
    if (year <= kLastEraYear)
        return eraLunarMonth(year, month, day, L, count);
    return modernLunarMonth(year, count);
}

bool GetLunarDateTexts(int year, int month, int day, const QTime &time, RLunarTexts &texts)
{
    // Reset first, so a failed call leaves no texts of an earlier date behind.
    texts = RLunarTexts();
    if (!inTables(year) || GetCalendarKind(year, month, day) == 0)
        return false;
    const RLunarDay lunar = LunarDayOfDate(year, month, day);
    int lunarMonth = LunarMonthOfDate(year, month, day);
    if (lunar.day < 1 || lunarMonth == 0)
        return false;
    const bool leap = lunarMonth < 0;
    lunarMonth = std::abs(lunarMonth);
    // A late lunar month in the first months of the civil year belongs to the lunar year before:
    // 20 January 2024 lies in month 12 of 2023.
    const int lunarYear = (lunarMonth > 6 && month < 6) ? previousYear(year) : year;

    texts.yearNumber = QString::number(lunarYear);
    const QString monthName = utf8(kLunarMonths[lunarMonth - 1]);
    texts.monthName = leap ? QStringLiteral("闰") + monthName : monthName + QStringLiteral("月");
    texts.dayName = lunarDayName(lunar.day);
    const int doy = DayOfCalendarYear(year, month, day);
    // The year's stem and branch change on the day of 立春, the zodiac animal with the lunar year.
    // On 5 February 2024 they are therefore 甲辰 but still the rabbit of 2023.
    const int cycleYear = doy < std::floor(SolarTermDayOfYear(year, 3)) ? previousYear(year) : year;
    texts.yearCycle = CycleName(YearCycleIndex(cycleYear));
    texts.zodiac = ZodiacAnimalName(YearCycleIndex(lunarYear) % 12);
    // The month's stem and branch change at the very moment of the term. Without a valid time
    // midnight is used, so the day of the term normally still shows the former month.
    const double fraction = time.isValid() ? time.msecsSinceStartOfDay() / 86400000.0 : 0.0;
    texts.monthCycle = CycleName(monthCycleIndex(solarMonthOf(year, month, day, fraction)));
    texts.dayCycle = CycleName(DayCycleIndex(year, month, day));
    return true;
}

bool GetLunarDateTexts(const QDate &date, const QTime &time, RLunarTexts &texts)
{
    int y = 0, m = 0, d = 0;
    CalendarDateOfQDate(date, y, m, d);
    return GetLunarDateTexts(y, m, d, time, texts);
}

// ---- western signs and numerals ----------------------------------------------

QString GetConstellationText(int month, int day)
{
    const int c = month * 100 + day;
    for (int i = 0; i < 12; ++i) {
        // The first start after the date belongs to the next sign, and (i + 9) % 12 steps back to
        // the current one. For 25 March that start is 421 at i = 3, which gives index 0, Aries.
        if (kSignStarts[i] > c)
            return QString::fromLatin1(kSigns[(i + 9) % 12]);
    }
    // From 22 December on no later start is left in the list.
    return QStringLiteral("Capricorn");
}

QString GetConstellationText(const QDate &date)
{
    int y = 0, m = 0, d = 0;
    CalendarDateOfQDate(date, y, m, d);
    return GetConstellationText(m, d);
}

QString MonthNumberCn(int month) { return month >= 1 && month <= 12 ? numeral(month) : QString(); }
QString DayNumberCn(int day) { return day >= 1 && day <= 31 ? numeral(day) : QString(); }
// An hour out of range reads as 零, unlike months and days, which give an empty text; 24 is
// accepted.
QString HourNumberCn(int hour) { return numeral(hour >= 0 && hour <= 24 ? hour : 0); }
QString MinuteNumberCn(int minute) { return numeral(minute >= 0 && minute <= 59 ? minute : 0); }

QString YearDigitsCn(int year)
{
    const QString text = QString::number(year).left(4);
    QString result;
    for (QChar c : text) {
        // The minus sign of a BC year ends up here and yields the fixed fallback text.
        if (!c.isDigit())
            return QStringLiteral("一九九九");
        result += utf8(kDigits[c.digitValue()]);
    }
    return result;
}

QString WeekDayCharCn(int index, bool mondayFirst)
{
    // The index counts from 1, which is 日 or 一 depending on mondayFirst; a value out of range
    // gives 一 in both orders.
    if (index < 1 || index > 7)
        return QStringLiteral("一");
    return utf8(mondayFirst ? kWeekMondayFirst[index - 1] : kWeekSundayFirst[index - 1]);
}
