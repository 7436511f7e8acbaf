// Clock and calendar labels of the date-and-time source at fixed instants.
#include "datasources/DateTimeData.h"

#include <QMap>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Stands in for the receiver of the labels. The map keeps the last value of a key, while the list
// keeps each call in order, repeats included, so tests can check both the values and what a
// refresh published.
struct Recorder {
    QMap<QString, QString> labels;
    QStringList keys;
    // The lambda holds this recorder's address, so it must not be called once the recorder is
    // gone.
    DateTimeLabels::Setter setter()
    {
        return [this](const QString &k, const QString &v) {
            labels[k] = v;
            keys << k;
        };
    }
    // A missing key fails the test but does not stop it, and reads as empty. An expected empty
    // value, such as AMPM on a 24-hour clock, therefore still requires that the label was set.
    std::string operator[](const char *key) const
    {
        EXPECT_TRUE(labels.contains(QLatin1String(key))) << key;
        return labels.value(QLatin1String(key)).toStdString();
    }
};

// A source whose clock reads `utc` and whose zone is UTC+offset.
struct Fixture {
    DateTimeLabels maker;
    QDateTime now;
    qint64 uptime = 3723000; // 1:02:03
    DateTimeSettings settings;
    Fixture(const QDateTime &utc, double offset)
    {
        now = utc;
        settings.timeZoneOffset = offset;
        // The clock and uptime lambdas read the members through this, so a test moves time by
        // assigning now or uptime before the next refresh. For the same reason a Fixture must not
        // be copied or moved.
        maker.setClock([this] { return now; });
        maker.setUptime([this] { return uptime; });
        // Locale, local zone and translator are pinned so that the expected texts do not depend on
        // the machine running the test. The local zone is separate from settings.timeZoneOffset,
        // which shifts the displayed time.
        maker.setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        maker.setLocalZone(QTimeZone("Asia/Shanghai"));
        maker.setTranslator([](const QString &text) { return text; });
    }
    // Uses a new recorder per call, so the result holds just what this refresh set, while maker
    // keeps its state between calls.
    Recorder refresh()
    {
        Recorder r;
        maker.update(settings, r.setter());
        return r;
    }
};

QDateTime utc(int y, int mo, int d, int h, int mi, int s, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
}

} // namespace

TEST(DateTimeLabels, ClockLabelsAtInstants)
{
    // The time is the one the labels should show, in the zone of the source; want lists just the
    // labels of interest for that case.
    struct Case {
        int h, mi, s, ms;
        bool is12hr;
        TPrefixZeroStyle style;
        std::vector<std::pair<const char *, const char *>> want;
    };
    using S = TPrefixZeroStyle;
    // The hour percentages count minutes but not seconds: 13:05:09 is 65 of 720 minutes on a
    // 12-hour dial, 9.03 percent, and 785 of 1440 in the day, 54.51 percent. HourPercent stays on
    // the 12-hour dial even when is12hr is false. The last rows pin the edges of day and night:
    // 5:59 is night, 6:00 is day, 18:59:59 is still day and 19:00 is night.
    const Case cases[] = {
        {13, 5, 9, 42, true, S::Auto,
         {{"Time", "1:05"}, {"Time0", "01:05"}, {"TimeSec", "1:05:09"}, {"TimeSec0", "01:05:09"},
          {"Hour", "1"}, {"Hour0", "01"}, {"HourTens", "0"}, {"HourDigits", "1"}, {"HourCn", "一"},
          {"HourPercent", "9.02777777777778"}, {"HourPercent24", "54.5138888888889"}, {"Hour12Per60", "5"},
          {"AMPM", "PM"}, {"AP", "P"}, {"AP01", "1"}, {"AMPMCn", "下午"}, {"is12hr", "true"},
          {"Minute", "5"}, {"Minute0", "05"}, {"MinuteTens", "0"}, {"MinuteDigits", "5"},
          {"MinutePercent", "8.33333333333333"}, {"MinuteCn", "五"}, {"Second", "9"}, {"Second0", "09"},
          {"SecondTens", "0"}, {"SecondDigits", "9"}, {"SecondPercent", "15"}, {"SecondCn", "九"},
          {"Millisecond0", "042"}, {"Millisecond", "42"}, {"dayOrNight", "d"}, {"dn", "d"},
          {"DateTimeCn", "2024年九月三日 1:05:09"}, {"DateTimeShort", "9/3/24 1:05:09"},
          {"DateTime", "Tuesday, September 3, 2024 1:05:09"}}},
        {13, 5, 9, 0, false, S::Auto,
         {{"Time", "13:05"}, {"Hour", "13"}, {"HourCn", "十三"}, {"HourPercent", "9.02777777777778"},
          {"HourPercent24", "54.5138888888889"}, {"AMPM", ""}, {"AP", ""}, {"AP01", ""}, {"AMPMCn", ""},
          {"is12hr", "false"}}},
        {0, 30, 0, 0, true, S::Auto,
         {{"Hour", "12"}, {"Hour0", "12"}, {"Time", "12:30"}, {"HourPercent", "4.16666666666667"},
          {"AMPM", "AM"}, {"AP01", "0"}, {"AMPMCn", "上午"}, {"dn", "n"}, {"HourCn", "十二"}}},
        {7, 0, 0, 0, false, S::AlwaysNoZero,
         {{"Hour0", "7"}, {"HourTens", "0"}, {"HourDigits", "7"}, {"Time0", "7:00"}, {"TimeSec0", "7:00:00"}}},
        {7, 8, 9, 0, false, S::AlwaysZero,
         {{"Time", "07:08"}, {"Hour", "07"}, {"TimeSec", "07:08:09"}, {"Hour0", "07"}, {"HourTens", "0"}}},
        {19, 0, 0, 0, false, S::Auto, {{"dayOrNight", "n"}, {"HourTens", "1"}, {"HourDigits", "9"}}},
        {18, 59, 59, 0, false, S::Auto, {{"dayOrNight", "d"}}},
        {5, 59, 0, 0, false, S::Auto, {{"dayOrNight", "n"}}},
        {6, 0, 0, 0, false, S::Auto, {{"dayOrNight", "d"}, {"Minute0", "00"}}},
    };
    for (const Case &c : cases) {
        // The clock reads UTC; the zone is UTC+8.
        Fixture f(utc(2024, 9, 3, c.h, c.mi, c.s, c.ms).addSecs(-8 * 3600), 8);
        f.settings.is12hr = c.is12hr;
        f.settings.prefixZeroStyle = c.style;
        const Recorder r = f.refresh();
        for (const auto &[key, value] : c.want)
            EXPECT_EQ(r[key], value) << key << " at " << c.h << ":" << c.mi << (c.is12hr ? " 12h" : "");
    }
}

TEST(DateTimeLabels, EveryRefreshSetsTheClockLabelsInOrder)
{
    Fixture f(utc(2024, 9, 3, 1, 2, 3), 0);
    f.settings.timeZoneName = "Home";
    Recorder r = f.refresh();
    // An assertion that stops the test, since the indexed reads below need the full list: 44 clock
    // labels at 0 to 43, then 39 calendar labels from 44.
    ASSERT_EQ(r.keys.size(), 44 + 39);
    EXPECT_EQ(r.keys.first(), "TimeZoneName");
    EXPECT_EQ(r.keys[43], "AMPMCn");
    EXPECT_EQ(r.keys[44], "Date");
    EXPECT_EQ(r.keys.last(), "Jieqi");
    EXPECT_EQ(r["TimeZoneName"], "Home");
    // Comes from the local zone set in the fixture, Shanghai, and not from the zero offset given
    // to the source.
    EXPECT_EQ(r["TimeZoneGMT"], "GMT+08");
    EXPECT_EQ(r["UpTime"], "1:2:3");
    EXPECT_EQ(r["UpTimeCn"], "1小时2分3秒");
    // One second later the date is the same, so just the clock labels are set again.
    f.now = f.now.addSecs(1);
    r = f.refresh();
    EXPECT_EQ(r.keys.size(), 44) << "the calendar labels stay until the date changes";
}

TEST(DateTimeLabels, ZoneOffsetsAndDaylightSwitch)
{
    // Late in the evening UTC, so that the larger positive offsets cross into the next day: 22:30
    // plus 5.75 hours is 4:15 on the 11th.
    const QDateTime at = utc(2024, 3, 10, 22, 30, 0);
    struct Case {
        double offset;
        bool dst;
        int offsetDay;
        const char *time;
        const char *day;
    };
    // With dst set, the expected time is one hour earlier: offset 8 gives 5:30 instead of 6:30.
    // The day offset moves the date and leaves the time alone; 30 days after March 10 is April 9,
    // hence day 9.
    const Case cases[] = {
        {0, false, 0, "22:30", "10"},   {8, false, 0, "6:30", "11"},   {-3.5, false, 0, "19:00", "10"},
        {5.75, false, 0, "4:15", "11"}, {8, true, 0, "5:30", "11"},    {1, true, 0, "22:30", "10"},
        {8, false, -1, "6:30", "10"},   {0, false, 30, "22:30", "9"},
    };
    for (const Case &c : cases) {
        Fixture f(at, c.offset);
        f.settings.dst = c.dst;
        f.settings.offsetDay = c.offsetDay;
        const Recorder r = f.refresh();
        EXPECT_EQ(r["Time"], c.time) << c.offset << (c.dst ? " dst" : "") << " +" << c.offsetDay << "d";
        EXPECT_EQ(r["Day"], c.day) << c.offset << (c.dst ? " dst" : "") << " +" << c.offsetDay << "d";
    }
}

TEST(DateTimeLabels, MidnightPublishesTheNewDate)
{
    // The last evening of a lunar year, half a second before midnight, so the solar day and the
    // lunar day, month and year change together.
    Fixture f(utc(2024, 2, 9, 23, 59, 59, 500), 0);
    Recorder r = f.refresh();
    EXPECT_EQ(r["Day"], "9");
    EXPECT_EQ(r["DayLunar"], "三十");
    EXPECT_EQ(r["MonthLunar"], "腊月");
    EXPECT_EQ(r["YearLunar"], "癸卯兔年");
    f.now = f.now.addMSecs(400);
    // At 23:59:59.900 the date has not changed, so the calendar labels must not be sent again.
    EXPECT_FALSE(f.refresh().labels.contains("Day"));
    f.now = f.now.addMSecs(200); // 00:00:00.100
    r = f.refresh();
    EXPECT_EQ(r["Day"], "10");
    EXPECT_EQ(r["Time"], "0:00");
    EXPECT_EQ(r["DayLunar"], "初一");
    EXPECT_EQ(r["MonthLunar"], "正月");
    EXPECT_EQ(r["YearLunar"], "甲辰龙年");
    EXPECT_EQ(r["LunarAnimal"], "龙");
    EXPECT_EQ(r["Week"], "Saturday");
    // Moving the day offset to another date publishes it on the next refresh.
    f.settings.offsetDay = f.maker.offsetDayFor(QDate(2024, 2, 4), f.settings);
    // From February 10, the date now shown, back to the 4th is six days.
    EXPECT_EQ(f.settings.offsetDay, -6);
    // The clock has not moved since the last refresh; the changed day offset alone must bring the
    // calendar labels out again.
    r = f.refresh();
    EXPECT_EQ(r["Day"], "4");
    EXPECT_EQ(r["Jieqi"], "立春");
    // Between 立春 and the new year the lunar year is still the old one.
    EXPECT_EQ(r["YearLunar"], "癸卯兔年");
}

TEST(DateTimeLabels, LastDayOfALeapYear)
{
    Fixture f(utc(2024, 12, 31, 12, 0, 0), 0);
    const Recorder r = f.refresh();
    // The weekday labels number Tuesday differently: WeekNumInt counts from Sunday as 1, WeekNum
    // from Sunday as 0, WeekNumInt2 from Monday as 1 and WeekNum2 from Monday as 0. WeekPercent is
    // 3 of 7. WeekOfYear is 1 because this Tuesday falls in the ISO week that holds the first
    // Thursday of 2025. Between two solar terms Jieqi names the next one with the days left, here
    // five until January 5.
    const std::pair<const char *, const char *> want[] = {
        {"Date", "Tuesday, December 31, 2024"}, {"DateShort", "12/31/24"}, {"DateCn", "2024年十二月三十一日"},
        {"Year", "2024"}, {"YearShort", "24"}, {"YearCn", "二零二四"}, {"YearLunar", "甲辰龙年"},
        {"Month", "12"}, {"MonthPercent", "100"}, {"Month0", "12"}, {"MonthTxtShort", "Dec"},
        {"MonthTxt", "December"}, {"MonthLunar", "腊月"}, {"MonthCn", "十二月"}, {"MonthDayCn", "十二月三十一日"},
        {"MonthEnShort", "Dec"}, {"MonthEn", "December"}, {"Day", "31"}, {"DayPercent", "100"},
        {"DayInMonthPercent", "100"}, {"DaysInMonth", "31"}, {"DayOfTheYear", "366"}, {"Day0", "31"},
        {"DayCn", "三十一日"}, {"DayLunar", "初一"}, {"Week", "Tuesday"}, {"WeekShort", "Tue"},
        {"WeekPercent", "42.8571428571429"}, {"WeekOfYear", "1"}, {"WeekNumInt", "3"}, {"WeekNumInt2", "2"},
        {"WeekNum2", "1"}, {"WeekNum", "2"}, {"WeekCn", "二"}, {"WeekEnShort", "Tues"}, {"WeekEn", "Tuesday"},
        {"Constellation", "Capricorn"}, {"Jieqi", "小寒[5天]"},
    };
    for (const auto &[key, value] : want)
        EXPECT_EQ(r[key], value) << key;
}

TEST(DateTimeLabels, SundayNumbers)
{
    // Sunday is where the numberings part: first of the week for WeekNumInt and WeekNum, last for
    // WeekNumInt2 and WeekNum2. WeekPercent follows the first kind, 1 of 7.
    Fixture f(utc(2024, 9, 1, 9, 0, 0), 0);
    const Recorder r = f.refresh();
    EXPECT_EQ(r["WeekNumInt"], "1");
    EXPECT_EQ(r["WeekNumInt2"], "7");
    EXPECT_EQ(r["WeekNum2"], "6");
    EXPECT_EQ(r["WeekNum"], "0");
    EXPECT_EQ(r["WeekCn"], "日");
    EXPECT_EQ(r["WeekEn"], "Sunday");
    EXPECT_EQ(r["WeekPercent"], "14.2857142857143");
}

TEST(DateTimeLabels, UptimeBeyondFortyNineDays)
{
    Fixture f(utc(2024, 9, 1, 9, 0, 0), 0);
    f.uptime = 4294967296LL + 1000; // past the wrap of a 32-bit millisecond count
    const Recorder r = f.refresh();
    // 4294968 whole seconds are 49 days (4233600), 17 hours (61200), 2 minutes and 48 seconds. A
    // count that wrapped at 32 bits would show one second instead.
    EXPECT_EQ(r["UpTime"], "49d 17:2:48");
    EXPECT_EQ(r["UpTimeCn"], "49天17小时2分48秒");
    EXPECT_EQ(r["UpTimeD"], "49");
    EXPECT_EQ(r["UpTimeH"], "17");
    EXPECT_EQ(r["UpTimeM"], "2");
    EXPECT_EQ(r["UpTimeS"], "48");
}

TEST(DateTimeLabels, ZoneAbbreviations)
{
    // The argument is in seconds east of UTC. Zero gives no number at all, and minutes appear when
    // the offset is not a whole hour.
    EXPECT_EQ(GmtAbbreviation(0).toStdString(), "GMT");
    EXPECT_EQ(GmtAbbreviation(8 * 3600).toStdString(), "GMT+08");
    EXPECT_EQ(GmtAbbreviation(-(3 * 3600 + 1800)).toStdString(), "GMT-03:30");
    Fixture f(utc(2024, 7, 1, 12, 0, 0), 0);
    // Berlin is on summer time on July 1, so GMT+02 shows that the offset is taken for the clock's
    // date rather than as the zone's standard one.
    f.maker.setLocalZone(QTimeZone("Europe/Berlin"));
    EXPECT_EQ(f.refresh()["TimeZoneGMT"], "GMT+02");
}
