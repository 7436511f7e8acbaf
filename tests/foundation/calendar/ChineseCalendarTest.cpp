// The Chinese calendar against Debian's calendar packages, known dates, and
// the rules that hold for every day (continuity of days and cycles).
#include "foundation/ChineseCalendar.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// An absolute path, so that another python3 earlier in PATH, perhaps without the reference
// packages, is not used.
const QString kPython = QStringLiteral("/usr/bin/python3");

QString scriptPath(const char *name)
{
    return QStringLiteral(VT_TEST_DATA_DIR "/foundation/calendar/") + QLatin1String(name);
}

// Runs a Python program of Debian's interpreter and gives its output lines.
QStringList runPython(const QStringList &arguments, int timeoutMs = 300000)
{
    QProcess process;
    process.start(kPython, arguments);
    // False means a timeout or a program that could not start. ADD_FAILURE does not end the test,
    // so callers get an empty list and must check its size before they rely on it.
    if (!process.waitForFinished(timeoutMs)) {
        ADD_FAILURE() << "python did not finish: " << arguments.join(' ').toStdString();
        return {};
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        ADD_FAILURE() << "python failed (scripts/deps.sh installs the reference packages): "
                      << arguments.join(' ').toStdString() << "\n"
                      << process.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

// A lunar date in numbers, for comparing the calendar with the package. All zeros means that no
// date was found; real months and days start at 1, so it equals no reference line.
struct Lunar {
    int year = 0;
    int month = 0;
    bool leap = false;
    int day = 0;
};

// Joins three calls into one date: the year from the texts, the month and the day from their own
// functions. A leap month comes as a negative number, so -2 becomes month 2 with leap set.
Lunar lunarOf(int y, int m, int d)
{
    Lunar result;
    RLunarTexts texts;
    if (!GetLunarDateTexts(y, m, d, QTime(12, 0), texts))
        return result;
    const int month = LunarMonthOfDate(y, m, d);
    result.year = texts.yearNumber.toInt();
    result.month = std::abs(month);
    result.leap = month < 0;
    result.day = LunarDayOfDate(y, m, d).day;
    return result;
}

// Pads month and day to two digits, so 2024, 2, 3 gives 2024-02-03. Used only in failure messages.
std::string dateText(int y, int m, int d)
{
    return QStringLiteral("%1-%2-%3").arg(y).arg(m, 2, 10, QLatin1Char('0')).arg(d, 2, 10, QLatin1Char('0')).toStdString();
}

} // namespace

// Every day that python3-lunardate knows (1901 to 8 February 2100).
TEST(ChineseCalendar, LunarDatesAgreeWithDebianPackageEveryDay)
{
    const QStringList lines = runPython({scriptPath("calendar_reference.py"), "lunar", "1901", "2100"});
    // The range holds about 72,700 days. This stops a short or empty reference list from passing
    // with nothing compared.
    ASSERT_GT(lines.size(), 72000);
    int mismatches = 0;
    for (const QString &line : lines) {
        const QStringList f = line.split(' ');
        // The fields are the solar year, month and day, then the lunar year, month, leap flag (1
        // for leap) and day.
        ASSERT_EQ(f.size(), 7) << line.toStdString();
        const int y = f[0].toInt(), m = f[1].toInt(), d = f[2].toInt();
        const Lunar got = lunarOf(y, m, d);
        const Lunar want{f[3].toInt(), f[4].toInt(), f[5] == "1", f[6].toInt()};
        if (got.year != want.year || got.month != want.month || got.leap != want.leap || got.day != want.day) {
            // Only the first ten differences are printed, but all are counted, so one wrong table
            // entry does not flood the output.
            if (++mismatches <= 10)
                ADD_FAILURE() << dateText(y, m, d) << ": got " << got.year << "/" << (got.leap ? "leap " : "")
                              << got.month << "/" << got.day << ", package " << want.year << "/"
                              << (want.leap ? "leap " : "") << want.month << "/" << want.day;
        }
    }
    EXPECT_EQ(mismatches, 0);
}

// Solar terms of 2000 to 2050 against an independent ephemeris (PyEphem).
TEST(ChineseCalendar, SolarTermsAgreeWithEphemeris)
{
    const QStringList lines = runPython({scriptPath("calendar_reference.py"), "terms", "2000", "2050"});
    // Both end years are included: 51 years of 24 terms make 1224 lines.
    ASSERT_EQ(lines.size(), 51 * 24);
    for (const QString &line : lines) {
        const QStringList f = line.split(' ');
        ASSERT_EQ(f.size(), 5) << line.toStdString();
        const int y = f[0].toInt(), n = f[1].toInt(), m = f[2].toInt(), d = f[3].toInt();
        const double minutes = f[4].toDouble();
        // The script numbers the terms from 1, SolarTermTime from 0.
        const RSolarTermTime time = SolarTermTime(y, n - 1);
        // Two ephemerides may put a term within a minute of midnight on
        // either side; none such falls in these years, but keep it honest.
        if (minutes < 1.0 || minutes > 1439.0)
            continue;
        // Month and day are folded into one number, so 4 February is 204. Only the date is
        // compared, not the hour and minute.
        EXPECT_EQ(time.month * 100 + time.day, m * 100 + d) << "term " << n << " of " << y;
    }
}

// The committed tables are what the generator makes.
TEST(ChineseCalendar, TablesAreWhatTheGeneratorWrites)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The generator writes to a temporary folder, so the committed tables stay untouched.
    const QString out = dir.filePath("tables.inc");
    // If the generator fails, runPython reports it, and opening the missing file below then ends
    // the test.
    runPython({QStringLiteral(VT_SOURCE_DIR "/tools/calendar/make_tables.py"), out});
    QFile generated(out), committed(QStringLiteral(VT_SOURCE_DIR "/foundation/ChineseCalendarTables.inc"));
    ASSERT_TRUE(generated.open(QIODevice::ReadOnly));
    ASSERT_TRUE(committed.open(QIODevice::ReadOnly));
    // The files are compared byte for byte. EXPECT_TRUE keeps a difference from printing both
    // whole tables.
    EXPECT_TRUE(generated.readAll() == committed.readAll())
        << "run tools/calendar/make_tables.py and commit the result";
}

TEST(ChineseCalendar, KnownDates)
{
    struct Case {
        int y, m, d;
        const char *yearNumber, *monthName, *dayName, *yearCycle, *zodiac, *monthCycle, *dayCycle;
    };
    // The columns turn over on different days. On 4 February 2024 the year cycle is already 甲辰,
    // but the year number and zodiac stay at 2023 and 兔 until New Year on 10 February. The month
    // cycle is still 乙丑, as the rows are read at 0:00 and 立春 comes at 16:27.
    const Case cases[] = {
        // Lunar New Year 2024; the year of the dragon began with 立春 on 4 February.
        {2024, 2, 10, "2024", "正月", "初一", "甲辰", "龙", "丙寅", "甲辰"},
        {2024, 2, 4, "2023", "腊月", "廿五", "甲辰", "兔", "乙丑", "戊戌"},
        {2024, 2, 3, "2023", "腊月", "廿四", "癸卯", "兔", "乙丑", "丁酉"},
        {2024, 1, 20, "2023", "腊月", "初十", "癸卯", "兔", "乙丑", "癸未"},
        // 2023 had a leap second month from 22 March to 19 April.
        {2023, 3, 21, "2023", "二月", "三十", "癸卯", "兔", "乙卯", "戊寅"},
        {2023, 3, 22, "2023", "闰二", "初一", "癸卯", "兔", "乙卯", "己卯"},
        {2023, 4, 19, "2023", "闰二", "廿九", "癸卯", "兔", "丙辰", "丁未"},
        {2023, 4, 20, "2023", "三月", "初一", "癸卯", "兔", "丙辰", "戊申"},
        // The new moon of 8 November 2018 came 2 minutes after midnight.
        {2018, 11, 7, "2018", "九月", "三十", "戊戌", "狗", "壬戌", "癸卯"},
        {2018, 11, 8, "2018", "十月", "初一", "戊戌", "狗", "癸亥", "甲辰"},
        // And the one of 5 March 1924 three minutes before it.
        {1924, 3, 5, "1924", "二月", "初一", "甲子", "鼠", "丙寅", "癸未"},
        // 2025 needs no correction: 三月初十 on 7 April, 四月初一 on 28 April.
        {2025, 4, 7, "2025", "三月", "初十", "乙巳", "蛇", "庚辰", "丙午"},
        {2025, 4, 28, "2025", "四月", "初一", "乙巳", "蛇", "庚辰", "丁卯"},
        {2025, 7, 25, "2025", "闰六", "初一", "乙巳", "蛇", "癸未", "乙未"},
        // The leap eleventh month of 2033 runs into January 2034.
        {2033, 12, 22, "2033", "闰冬", "初一", "癸丑", "牛", "甲子", "丁未"},
        {2034, 1, 20, "2033", "腊月", "初一", "癸丑", "牛", "乙丑", "丙子"},
        {2000, 1, 1, "1999", "冬月", "廿五", "己卯", "兔", "丙子", "戊午"},
        {1949, 10, 1, "1949", "八月", "初十", "己丑", "牛", "癸酉", "甲子"},
    };
    for (const Case &c : cases) {
        RLunarTexts t;
        ASSERT_TRUE(GetLunarDateTexts(c.y, c.m, c.d, QTime(0, 0), t)) << dateText(c.y, c.m, c.d);
        const std::string at = dateText(c.y, c.m, c.d);
        EXPECT_EQ(t.yearNumber.toStdString(), c.yearNumber) << at;
        EXPECT_EQ(t.monthName.toStdString(), c.monthName) << at;
        EXPECT_EQ(t.dayName.toStdString(), c.dayName) << at;
        EXPECT_EQ(t.yearCycle.toStdString(), c.yearCycle) << at;
        EXPECT_EQ(t.zodiac.toStdString(), c.zodiac) << at;
        EXPECT_EQ(t.monthCycle.toStdString(), c.monthCycle) << at;
        EXPECT_EQ(t.dayCycle.toStdString(), c.dayCycle) << at;
    }
}

// One date after the last year, one before the first, and one among the ten days that the calendar
// reform of 1582 left out.
TEST(ChineseCalendar, DatesOutsideTheTablesGiveEmptyTexts)
{
    for (auto [y, m, d] : {std::tuple{2101, 1, 1}, std::tuple{-850, 12, 31}, std::tuple{1582, 10, 10}}) {
        RLunarTexts t;
        // Filled beforehand, so the check below proves that a failed call clears old texts and
        // does not just leave them alone.
        t.dayName = "x";
        EXPECT_FALSE(GetLunarDateTexts(y, m, d, QTime(), t)) << dateText(y, m, d);
        EXPECT_TRUE(t.yearNumber.isEmpty() && t.monthName.isEmpty() && t.dayName.isEmpty() && t.yearCycle.isEmpty()
                    && t.zodiac.isEmpty() && t.monthCycle.isEmpty() && t.dayCycle.isEmpty());
    }
    RLunarTexts t;
    // Dates near both ends of the range must still succeed, and an invalid QTime does not prevent
    // that.
    EXPECT_TRUE(GetLunarDateTexts(2100, 12, 31, QTime(), t));
    EXPECT_TRUE(GetLunarDateTexts(-849, 6, 1, QTime(), t));
}

// Lunar days run 1, 2, .. 29 or 30, 1 without a gap, and the day cycle moves
// by one every day, across 1 BC to AD 1 and the calendar reform; months
// change only on a first day (the modern numbering from 241 on).
TEST(ChineseCalendar, DaysAndCyclesRunOnWithoutGaps)
{
    // The walk counts day numbers rather than calendar dates, so it needs no special step for the
    // missing year 0 or the days dropped in 1582.
    int y = 0, m = 0, d = 0;
    CalendarDateOfQDate(QDate(-849, 3, 1), y, m, d);
    int number = DayNumber(y, m, d);
    CalendarDateOfQDate(QDate(2100, 12, 31), y, m, d);
    const int last = DayNumber(y, m, d);
    // These start values mean that there is no previous day yet. The cycle needs -1 because 0 is a
    // valid index.
    int previousDay = 0, previousCycle = -1, previousMonth = 0, bad = 0;
    for (; number <= last; ++number) {
        // The constant turns a day number into a Julian day: 1 January 2000 is 730120 here and
        // 2451545 there, a difference of 1721425.
        const QDate date = QDate::fromJulianDay(number + 1721425);
        CalendarDateOfQDate(date, y, m, d);
        // Converting the date back must give the same number, which ties the two conversions
        // together for every day of the walk.
        ASSERT_EQ(DayNumber(y, m, d), number) << dateText(y, m, d);
        const int lunarDay = LunarDayOfDate(y, m, d).day;
        const int cycle = DayCycleIndex(y, m, d);
        const bool dayOk = previousDay == 0 || lunarDay == previousDay + 1
            || (lunarDay == 1 && (previousDay == 29 || previousDay == 30));
        // The index runs from 0 to 59, so 59 is followed by 0.
        const bool cycleOk = previousCycle < 0 || cycle == (previousCycle + 1) % 60;
        bool monthOk = true;
        if (y > 241) {
            const int month = LunarMonthOfDate(y, m, d);
            // Exactly one must hold: it is a first day, or the month is the same as yesterday. A
            // leap month passes because its sign differs: 21 March 2023 is month 2, and 22 March,
            // day 1, is month -2.
            monthOk = previousMonth == 0 || (lunarDay == 1) != (month == previousMonth);
            previousMonth = month;
        }
        // The count goes up only when a check fails, and messages stop after ten.
        if ((!dayOk || !cycleOk || !monthOk) && ++bad <= 10)
            ADD_FAILURE() << dateText(y, m, d) << ": lunar day " << lunarDay << " after " << previousDay
                          << ", cycle " << cycle << " after " << previousCycle;
        // The next day is compared with what was found, not with what was expected, so a single
        // jump does not make all later days fail.
        previousDay = lunarDay;
        previousCycle = cycle;
    }
    EXPECT_EQ(bad, 0);
}

TEST(ChineseCalendar, LeapTables)
{
    // One entry for each year from 1990 to 2030: the number of the leap month, or 0 for none.
    // Index 33 is 2023 and holds 2.
    const int row[] = {5, 0, 0, 3, 0, 8, 0, 0, 5, 0, 0, 4, 0, 0, 2, 0, 7, 0, 0, 5, 0,
                       0, 4, 0, 9, 0, 0, 6, 0, 0, 4, 0, 0, 2, 0, 6, 0, 0, 5, 0, 0};
    for (int i = 0; i < 41; ++i)
        EXPECT_EQ(LeapMonthOfYear(1990 + i), row[i]) << 1990 + i;
    EXPECT_EQ(LeapCountOfYear(1990), 1044);
    EXPECT_EQ(LeapCountOfYear(2100), 1084);
    // Outside the tables the answer is -1, distinct from the 0 of a year without a leap month.
    // Hence the loop below tests for more than 0.
    EXPECT_EQ(LeapMonthOfYear(2101), -1);
    // The sum starts from the function's own value, so the loop proves only the steps from year to
    // year; the two fixed counts above pin the level.
    int count = LeapCountOfYear(-849);
    for (int year = -848; year <= 2100; ++year) {
        // The years go from -1 straight to 1.
        if (year == 0)
            continue;
        count += LeapMonthOfYear(year) > 0 ? 1 : 0;
        ASSERT_EQ(LeapCountOfYear(year), count) << "the count includes the year's own leap month, " << year;
    }
}

TEST(ChineseCalendar, SolarTermTexts)
{
    struct Case {
        int y, m, d;
        const char *text;
    };
    // On the day of a term the text is its name; on other days it is the next term with the days
    // left. The count runs over the year's end: 22 December 2024 plus 14 days is 5 January 2025,
    // 小寒.
    const Case cases[] = {
        {2024, 2, 4, "立春"},
        {2024, 2, 3, "立春[1天]"},
        {2024, 12, 21, "冬至"},
        {2024, 12, 22, "小寒[14天]"},
        {2024, 1, 6, "小寒"},
        {2023, 6, 21, "夏至"},
        {2019, 6, 22, "小暑[15天]"},
        {2018, 3, 21, "春分"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GetSolarTermText(c.y, c.m, c.d).toStdString(), c.text) << dateText(c.y, c.m, c.d);
    EXPECT_EQ(GetSolarTermText(QDate(2024, 2, 4)), QStringLiteral("立春"));

    // Terms are counted from 0 within the solar year, beginning with 小寒 in January, so 2 is 立春.
    const RSolarTermTime spring = SolarTermTime(2024, 2);
    EXPECT_EQ(spring.month, 2);
    EXPECT_EQ(spring.day, 4);
    EXPECT_EQ(spring.hour, 16); // 16:27 in China
    // The last valid index is 23; one past it gives a time of zeros.
    const RSolarTermTime none = SolarTermTime(2024, 24);
    EXPECT_EQ(none.month + none.day + none.hour + none.minute, 0);
}

TEST(ChineseCalendar, WesternSigns)
{
    // The dates lie mostly at the edges of signs. Capricorn appears on both sides of New Year,
    // since it is the one sign that spans two calendar years.
    const std::pair<QDate, const char *> cases[] = {
        {QDate(2024, 1, 19), "Capricorn"},   {QDate(2024, 1, 20), "Aquarius"},
        {QDate(2024, 2, 19), "Pisces"},      {QDate(2024, 3, 21), "Aries"},
        {QDate(2024, 8, 23), "Virgo"},       {QDate(2024, 12, 21), "Sagittarius"},
        {QDate(2024, 12, 22), "Capricorn"},  {QDate(2024, 12, 31), "Capricorn"},
    };
    for (const auto &[date, sign] : cases)
        EXPECT_EQ(GetConstellationText(date).toStdString(), sign) << date.toString(Qt::ISODate).toStdString();
}

TEST(ChineseCalendar, NumeralsAndWeekdays)
{
    // Values out of range are answered differently: hours and minutes give 零, months and days an
    // empty text. Years are spelled digit by digit. The flag of WeekDayCharCn sets the first day
    // of the week: 1 is 日 when false and 一 when true.
    const std::pair<QString, const char *> cases[] = {
        {HourNumberCn(0), "零"},        {HourNumberCn(24), "二十四"},   {HourNumberCn(25), "零"},
        {MinuteNumberCn(54), "五十四"}, {MinuteNumberCn(10), "十"},     {MinuteNumberCn(11), "十一"},
        {MinuteNumberCn(20), "二十"},   {MinuteNumberCn(-1), "零"},     {MonthNumberCn(12), "十二"},
        {MonthNumberCn(13), ""},        {DayNumberCn(31), "三十一"},    {DayNumberCn(0), ""},
        {YearDigitsCn(2025), "二零二五"}, {YearDigitsCn(987), "九八七"}, {YearDigitsCn(-5), "一九九九"},
        {WeekDayCharCn(1, false), "日"}, {WeekDayCharCn(1, true), "一"}, {WeekDayCharCn(7, true), "日"},
        {WeekDayCharCn(8, false), "一"},
    };
    for (const auto &[got, want] : cases)
        EXPECT_EQ(got.toStdString(), want);
}

TEST(ChineseCalendar, StemsAndBranches)
{
    // Stem and branch both move on by one each day, so index i has stem i % 10 and branch i % 12:
    // 59 gives 9 and 11. Both are therefore even or both odd, and a mixed pair such as 0 and 1
    // does not exist and gives -1.
    EXPECT_EQ(StemBranchToCycle(0, 0), 0);
    EXPECT_EQ(StemBranchToCycle(9, 11), 59);
    EXPECT_EQ(StemBranchToCycle(0, 1), -1);
    EXPECT_EQ(StemBranchToCycle(10, 0), -1);
    EXPECT_EQ(StemBranchToCycle(0, -1), -1);
    for (int i = 0; i < 60; ++i) {
        int stem = 0, branch = 0;
        ASSERT_TRUE(CycleToStemBranch(i, stem, branch));
        EXPECT_EQ(StemBranchToCycle(stem, branch), i);
        EXPECT_EQ(CycleName(i), HeavenlyStemName(stem) + EarthlyBranchName(branch));
    }
    // Set to 0 first, so the -1 values below show that a failed call writes both outputs.
    int stem = 0, branch = 0;
    EXPECT_FALSE(CycleToStemBranch(60, stem, branch));
    EXPECT_EQ(stem, -1);
    EXPECT_EQ(branch, -1);
    EXPECT_EQ(CycleName(0), QStringLiteral("甲子"));
    EXPECT_EQ(CycleName(59), QStringLiteral("癸亥"));
    EXPECT_EQ(YearCycleIndex(1984), 0);
    // Year -1 comes directly before year 1, so its index is one lower, with 0 wrapping to 59.
    EXPECT_EQ(YearCycleIndex(-1), YearCycleIndex(1) == 0 ? 59 : YearCycleIndex(1) - 1);
}

TEST(ChineseCalendar, CalendarArithmetic)
{
    // Kind 1 is the Julian calendar, 2 the Gregorian, and 0 marks the dates from 5 to 14 October
    // 1582 that never existed.
    EXPECT_EQ(GetCalendarKind(1582, 10, 4), 1);
    EXPECT_EQ(GetCalendarKind(1582, 10, 5), 0);
    EXPECT_EQ(GetCalendarKind(1582, 10, 14), 0);
    EXPECT_EQ(GetCalendarKind(1582, 10, 15), 2);
    EXPECT_EQ(DayNumber(1582, 10, 15), DayNumber(1582, 10, 4) + 1);
    EXPECT_EQ(DayNumber(1582, 10, 10), 0);
    EXPECT_EQ(DayNumber(1, 1, 1), DayNumber(-1, 12, 31) + 1);
    EXPECT_EQ(DayNumber(2000, 1, 1), 730120);
    // Day 0 is accepted and means the last day of the month before, even across a year's end.
    EXPECT_EQ(DayNumber(2024, 1, 0), DayNumber(2023, 12, 31));
    EXPECT_TRUE(IsCalendarLeapYear(1500));  // Julian
    EXPECT_FALSE(IsCalendarLeapYear(1700)); // Gregorian
    // Without a year 0, -1 takes its place in the leap rule and divides by 4; -2 counts as -1 and
    // does not.
    EXPECT_TRUE(IsCalendarLeapYear(-1));    // 1 BC
    EXPECT_FALSE(IsCalendarLeapYear(-2));
    EXPECT_EQ(DaysInCalendarMonth(2024, 2), 29);
    EXPECT_EQ(DaysInCalendarMonth(2024, 13), 0);
    EXPECT_EQ(DaysInCalendarMonth(2024, 0), 0);
    EXPECT_EQ(DayOfCalendarYear(2024, 12, 31), 366);

    int y = 0, m = 0, d = 0;
    // QDate uses Gregorian rules for all times. Its 14 October 1582 is the day before the reform
    // took effect, which was 4 October in the Julian calendar.
    CalendarDateOfQDate(QDate(1582, 10, 14), y, m, d); // proleptic Gregorian
    EXPECT_EQ(y * 10000 + m * 100 + d, 15821004);
    CalendarDateOfQDate(QDate(2024, 2, 29), y, m, d);
    EXPECT_EQ(y * 10000 + m * 100 + d, 20240229);
}

// New and full moons of known eclipses, and a full moon without one.
TEST(ChineseCalendar, MoonsAndEclipses)
{
    struct Case {
        int y, m, d;
        int kind, eclipse;
    };
    // Kind is 1 for a new moon, 2 for a full moon and 0 for neither; eclipse is 1 for solar, 2 for
    // lunar and 0 for none. Days are those of China, so an eclipse may fall a day later than its
    // UTC date.
    const Case cases[] = {
        {2022, 11, 8, 2, 2},  // total lunar eclipse
        {2024, 4, 9, 1, 1},   // total solar eclipse (02:21 China time)
        {2023, 10, 15, 1, 1}, // annular solar eclipse
        {2024, 10, 17, 2, 0}, // full moon, no eclipse
        {2024, 10, 3, 1, 1},  // annular solar eclipse (2 October in UTC)
        {2024, 11, 1, 1, 0},  // new moon, no eclipse
        {2024, 10, 10, 0, 0},
    };
    for (const Case &c : cases) {
        const RLunarDay day = LunarDayOfDate(c.y, c.m, c.d);
        EXPECT_EQ(day.moonKind, c.kind) << dateText(c.y, c.m, c.d);
        EXPECT_EQ(day.eclipse, c.eclipse) << dateText(c.y, c.m, c.d);
        // A day with a new or full moon carries a time from 0 up to, but not including, 1. Other
        // days carry -1, because 0 is a valid time.
        if (c.kind)
            EXPECT_TRUE(day.moonTime >= 0 && day.moonTime < 1) << dateText(c.y, c.m, c.d);
        else
            EXPECT_EQ(day.moonTime, -1);
    }
}
