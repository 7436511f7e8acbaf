// Time stamps of services made local, and the names of months and weekdays.
#include "foundation/DateUtils.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

// Runs the body with the process's local zone set to the given one.
class LocalZone
{
public:
    // The old value is copied into a string before setenv runs, because the pointer from getenv
    // may no longer be valid once the environment changes.
    explicit LocalZone(const char *zone)
    {
        const char *old = std::getenv("TZ");
        // An unset TZ and an empty one are different states, so the flag records which it was and
        // the destructor can bring back exactly that.
        hadOld_ = old != nullptr;
        if (hadOld_)
            old_ = old;
        setenv("TZ", zone, 1);
        // The C library keeps the zone it has already read; tzset makes it read TZ again.
        tzset();
    }
    ~LocalZone()
    {
        if (hadOld_)
            setenv("TZ", old_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    bool hadOld_ = false;
    std::string old_;
};

} // namespace

TEST(DateUtils, IsoParts)
{
    // The text is split at the "T". The time keeps only hour and minute, so ":00+08:00" is dropped
    // and no zone conversion takes place. A side that is absent comes back empty: "T9" gives time
    // "9" and no date.
    const std::tuple<const char *, const char *, const char *> cases[] = {
        {"2024-05-01T14:30:00+08:00", "14:30", "2024-05-01"},
        {"2024-05-01", "", "2024-05-01"},
        {"T9", "9", ""},
        {"   ", "", ""},
        {"", "", ""},
    };
    for (const auto &[text, time, date] : cases) {
        EXPECT_EQ(GetTimeFromIso(QString::fromLatin1(text)).toStdString(), time) << text;
        EXPECT_EQ(GetDateFromIso(QString::fromLatin1(text)).toStdString(), date) << text;
    }
}

TEST(DateUtils, UtcOffsetOfAZone)
{
    // A July instant puts Berlin in summer time, so its offset is 1 + 1 = 2 hours. Kolkata covers
    // an offset that is not a whole hour.
    const QDateTime instant = QDateTime(QDate(2024, 7, 1), QTime(12, 0), Qt::UTC);
    EXPECT_DOUBLE_EQ(GetUtcOffsetHours(instant.toTimeZone(QTimeZone("Asia/Shanghai"))), 8.0);
    EXPECT_DOUBLE_EQ(GetUtcOffsetHours(instant.toTimeZone(QTimeZone("Asia/Kolkata"))), 5.5);
    // Daylight saving is part of the offset while it is in force.
    EXPECT_DOUBLE_EQ(GetUtcOffsetHours(instant.toTimeZone(QTimeZone("Europe/Berlin"))), 2.0);
    // Without an argument the function uses the process's zone, so this object must exist before
    // the call.
    LocalZone zone("Asia/Shanghai");
    EXPECT_DOUBLE_EQ(GetUtcOffsetHours(), 8.0);
}

TEST(DateUtils, UnixTimesMadeLocal)
{
    LocalZone zone("Asia/Shanghai");
    // 2024-05-01 01:05 UTC is 09:05 in China.
    EXPECT_EQ(UnixToLocalTimeText("1714525500").toStdString(), "9:05");
    // Unreadable text counts as 0 seconds, which is midnight UTC and so 8:00 in this zone.
    EXPECT_EQ(UnixToLocalTimeText("not a number").toStdString(), "8:00"); // the epoch
    EXPECT_EQ(UnixToLocalDateTime(1714525500), QDate(2024, 5, 1));
    EXPECT_EQ(UnixToLocalDateTime(1714579200 - 1), QDate(2024, 5, 1)); // 23:59:59 in China
    // The sum is 1714579200 + 8 h. Since 1714579200 is midnight in China, this is 08:00 on 2 May
    // there.
    EXPECT_EQ(UnixToLocalDateTime(1714579200 - 8 * 3600 + 16 * 3600), QDate(2024, 5, 2));

    // The gap is 75 minutes and 30 seconds; the spare seconds are dropped, not rounded up to 76.
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1714525500 + 75 * 60 + 30);
    EXPECT_EQ(UnixToMinutesAgoText("1714525500", now).toStdString(), "75");
    EXPECT_EQ(UnixToMinutesAgoText("1714525500", QDateTime::fromSecsSinceEpoch(1714525500)).toStdString(), "0");
}

TEST(DateUtils, NamesOfMonthsAndWeekdays)
{
    const QDate tuesday(2024, 9, 3);
    // Indices run from Sunday = 1 to Saturday = 7, unlike Qt's dayOfWeek, where Monday is 1 and
    // Sunday 7.
    EXPECT_EQ(WeekdayIndexOfDate(tuesday), 3);
    EXPECT_EQ(WeekdayIndexOfDate(QDate(2024, 9, 1)), 1); // Sunday
    EXPECT_EQ(MonthNameOfDate(tuesday).toStdString(), "September");
    EXPECT_EQ(MonthShortNameOfDate(tuesday).toStdString(), "Sept");
    EXPECT_EQ(DayNameOfDate(tuesday).toStdString(), "Tuesday");
    EXPECT_EQ(DayShortNameOfDate(tuesday).toStdString(), "Tues");
    EXPECT_EQ(DayNameOfIndex(1).toStdString(), "Sunday");
    EXPECT_EQ(DayShortNameOfIndex(5).toStdString(), "Thur");
    // An index past 7 gives an empty name, as does an invalid date below.
    EXPECT_TRUE(DayNameOfIndex(8).isEmpty());
    EXPECT_EQ(DayCharCnOfIndex(1), QStringLiteral("日"));
    EXPECT_EQ(DayCharCnOfDate(tuesday), QStringLiteral("二"));
    EXPECT_TRUE(MonthNameOfDate(QDate()).isEmpty());
    // These two functions take their names from the given locale, hence "Tue" here against the
    // fixed "Tues" above.
    const QLocale german(QLocale::German, QLocale::Germany);
    EXPECT_EQ(FormatLongDayName(tuesday, german), QStringLiteral("Dienstag"));
    EXPECT_EQ(FormatShortDayName(tuesday, QLocale::c()), QStringLiteral("Tue"));
}

TEST(DateUtils, DatePatterns)
{
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    // Single-digit parts and 45 milliseconds show the padding: "zzz" gives 045, "z" gives 45.
    const QDateTime pm(QDate(2024, 3, 5), QTime(13, 7, 9, 45), Qt::UTC);
    const QDateTime midnight(QDate(2024, 3, 5), QTime(0, 30, 0), Qt::UTC);
    // A day-half marker anywhere in the pattern switches "h" to the 12-hour clock, so 13 becomes 1
    // and 0 becomes 12. The marker keeps the letter case of the pattern, while "ampm" takes the
    // locale's text. Quoted runs are copied without their quotes, and two adjacent runs simply
    // join.
    const std::tuple<const char *, QDateTime, const char *> cases[] = {
        {"yyyy-mm-dd hh:nn:ss.zzz", pm, "2024-03-05 13:07:09.045"},
        {"yy/m/d z", pm, "24/3/5 45"},
        {"h:mm", pm, "13:07"}, // "m" right after an hour is a minute
        {"hh:m", midnight, "00:30"},
        {"h:n:s", pm, "13:7:9"},
        {"mmm d, yyyy", pm, "Mar 5, 2024"},
        {"dddd d mmmm", pm, "Tuesday 5 March"},
        {"ddd", pm, "Tue"},
        {"ddddd", pm, "3/5/24"},
        {"dddddd", pm, "Tuesday, March 5, 2024"},
        {"h:nn am/pm", pm, "1:07 pm"},
        {"h:nn AM/PM", midnight, "12:30 AM"},
        {"hh:nn A/P", pm, "01:07 P"},
        {"h:nn a/p", midnight, "12:30 a"},
        {"h ampm", pm, "1 PM"},
        {"\"at\" h 'o''clock'", pm, "at 13 oclock"},
    };
    for (const auto &[pattern, at, want] : cases)
        EXPECT_EQ(FormatDateTimePattern(QString::fromUtf8(pattern), at, us).toStdString(), want) << pattern;
}
