// The clock labels keep the texts that cannot have changed from one refresh
// to the next; here a source lives through a run of instants and setting
// changes, and at every step what it sets is compared with the labels made
// from scratch: the clock labels as they were worked out before any text was
// kept (below), and everything a new DateTimeLabels sets.
#include "datasources/DateTimeData.h"

#include "foundation/ChineseCalendar.h"
#include "foundation/DateUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

using Labels = std::vector<std::pair<QString, QString>>;

QString percentText(double value) { return QString::number(value, 'g', 15); }
QString twoDigits(int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }

// Every clock label of the wall time `t`, each formatted in full.
Labels referenceClockLabels(const QDateTime &t, const DateTimeSettings &settings, const QLocale &locale,
                            const QTimeZone &localZone, qint64 uptimeMs)
{
    Labels out;
    auto set = [&](const QString &k, const QString &v) { out.emplace_back(k, v); };
    const QDate date = t.date();
    const QTime time = t.time();
    const int hour = time.hour();
    const int minute = time.minute();
    const int second = time.second();
    const QString year = QString::number(date.year());
    const QString monthCn = MonthNumberCn(date.month()) + QStringLiteral("月");
    const QString dayCn = DayNumberCn(date.day()) + QStringLiteral("日");
    const int h12 = hour > 11 ? hour - 12 : hour;
    static const char *const kStyles[3][6] = {
        {"h:nn", "hh:nn", "h:nn:ss", "hh:nn:ss", "h", "hh"},
        {"h:nn", "h:nn", "h:nn:ss", "h:nn:ss", "h", "h"},
        {"hh:nn", "hh:nn", "hh:nn:ss", "hh:nn:ss", "hh", "hh"},
    };
    auto format = [&](int which) {
        const QString pattern = QString::fromLatin1(kStyles[int(settings.prefixZeroStyle)][which]);
        if (!settings.is12hr)
            return FormatDateTimePattern(pattern, t, locale);
        QString text = FormatDateTimePattern(pattern + QStringLiteral(" a/p"), t, locale);
        text.chop(2);
        return text;
    };
    const QString timeText = format(0), time0 = format(1), timeSec = format(2), timeSec0 = format(3);
    const QString hourText = format(4), hour0 = format(5);
    bool isNumber = false;
    int h24 = hourText.toInt(&isNumber);
    if (!isNumber)
        h24 = hour;

    set("TimeZoneName", settings.timeZoneName);
    set("TimeZoneGMT", GmtAbbreviation(localZone.offsetFromUtc(QDateTime(date, time, localZone))));
    set("is12hr", settings.is12hr ? "true" : "false");
    set("DateTimeShort", FormatDateTimePattern("ddddd ", t, locale) + timeSec);
    set("DateTime", FormatDateTimePattern("dddddd ", t, locale) + timeSec);
    set("DateTimeCn", year + "年" + monthCn + dayCn + ' ' + timeSec);
    set("Time", timeText);
    set("TimeSec0", timeSec0);
    set("TimeSec", timeSec);
    set("Time0", time0);
    set("Hour", hourText);
    set("HourPercent", percentText((h12 / 12.0 + minute / 720.0) * 100.0));
    set("HourPercent24", percentText((hour / 24.0 + minute / 1440.0) * 100.0));
    set("Hour12Per60", QString::number(int((h12 / 12.0 + minute / 720.0) * 60.0)));
    set("Hour0", hour0);
    set("HourTens", hour0.size() < 2 ? QStringLiteral("0") : hour0.left(1));
    set("HourDigits", hour0.right(1));
    set("HourCn", HourNumberCn(h24));
    const std::pair<QString, int> sixtieths[] = {{QStringLiteral("Minute"), minute}, {QStringLiteral("Second"), second}};
    for (const auto &[name, value] : sixtieths) {
        const QString padded = twoDigits(value);
        set(name, QString::number(value));
        set(name + "Percent", percentText(value / 60.0 * 100.0));
        set(name + "Cn", MinuteNumberCn(value));
        set(name + "0", padded);
        set(name + "Tens", padded.left(1));
        set(name + "Digits", padded.mid(1, 1));
    }
    set("Millisecond0", QStringLiteral("%1").arg(time.msec(), 3, 10, QLatin1Char('0')));
    set("Millisecond", QString::number(time.msec()));

    const qint64 up = std::max<qint64>(0, uptimeMs);
    const qint64 days = up / 86400000;
    const qint64 upHours = up % 86400000 / 3600000;
    const qint64 upMinutes = up % 3600000 / 60000;
    const qint64 upSeconds = up % 60000 / 1000;
    const QString hms = QStringLiteral("%1:%2:%3").arg(upHours).arg(upMinutes).arg(upSeconds);
    const QString hmsCn = QStringLiteral("%1小时%2分%3秒").arg(upHours).arg(upMinutes).arg(upSeconds);
    set("UpTime", days ? QStringLiteral("%1d ").arg(days) + hms : hms);
    set("UpTimeCn", days ? QStringLiteral("%1天").arg(days) + hmsCn : hmsCn);
    set("UpTimeD", QString::number(days));
    set("UpTimeH", QString::number(upHours));
    set("UpTimeM", QString::number(upMinutes));
    set("UpTimeS", QString::number(upSeconds));

    const QString dayOrNight = (hour > 18 || hour < 6) ? QStringLiteral("n") : QStringLiteral("d");
    set("dayOrNight", dayOrNight);
    set("dn", dayOrNight);
    const bool pm = hour >= 12;
    set("AMPM", settings.is12hr ? (pm ? "PM" : "AM") : "");
    set("AP", settings.is12hr ? (pm ? "P" : "A") : "");
    set("AP01", settings.is12hr ? (pm ? "1" : "0") : "");
    set("AMPMCn", settings.is12hr ? (pm ? "下午" : "上午") : "");
    return out;
}

constexpr size_t kClockLabels = 44;

// One source through all the steps, its clock, uptime, locale and zone
// moved by the test.
struct KeptSource {
    QDateTime now;
    qint64 uptime = 0;
    DateTimeSettings settings;
    QLocale locale{QLocale::English, QLocale::UnitedStates};
    QTimeZone zone{"Asia/Shanghai"};
    DateTimeLabels kept;
    QDate lastPublished;
    int steps = 0;

    KeptSource() { configure(kept); }
    void configure(DateTimeLabels &l)
    {
        l.setClock([this] { return now; });
        l.setUptime([this] { return uptime; });
        l.setLocale(locale);
        l.setLocalZone(zone);
        l.setTranslator([](const QString &text) { return text; });
    }
    void setLocale(const QLocale &l)
    {
        locale = l;
        kept.setLocale(l);
    }
    void setZone(const QTimeZone &z)
    {
        zone = z;
        kept.setLocalZone(z);
    }

    // Refreshes at `utc` and compares.
    void at(const QDateTime &utc, qint64 upMs)
    {
        now = utc;
        uptime = upMs;
        ++steps;
        Labels got, fresh;
        const QDateTime t = kept.update(settings, [&](const QString &k, const QString &v) { got.emplace_back(k, v); });
        DateTimeLabels scratch;
        configure(scratch);
        EXPECT_EQ(scratch.update(settings, [&](const QString &k, const QString &v) { fresh.emplace_back(k, v); }), t);
        const Labels want = referenceClockLabels(t, settings, locale, zone, uptime);
        const std::string where = t.toString(Qt::ISODateWithMs).toStdString() + " up " + std::to_string(uptime)
            + (settings.is12hr ? " 12h" : " 24h") + " style " + std::to_string(int(settings.prefixZeroStyle))
            + " " + zone.id().toStdString() + " " + locale.name().toStdString();
        ASSERT_EQ(want.size(), kClockLabels);
        ASSERT_GE(got.size(), kClockLabels) << where;
        ASSERT_EQ(fresh.size(), got.size() == kClockLabels ? kClockLabels + 39 : got.size()) << where;
        for (size_t i = 0; i < kClockLabels; ++i) {
            EXPECT_EQ(got[i].first, want[i].first) << where;
            EXPECT_EQ(got[i].second.toStdString(), want[i].second.toStdString())
                << want[i].first.toStdString() << " at " << where;
            EXPECT_EQ(fresh[i], want[i]) << want[i].first.toStdString() << " at " << where;
        }
        const bool newDate = t.date() != lastPublished;
        EXPECT_EQ(got.size(), newDate ? fresh.size() : kClockLabels) << where;
        if (newDate && got.size() == fresh.size()) {
            for (size_t i = kClockLabels; i < got.size(); ++i)
                EXPECT_EQ(got[i], fresh[i]) << got[i].first.toStdString() << " at " << where;
        }
        lastPublished = t.date();
    }
    // `count` refreshes `stepMs` apart, the uptime moving along.
    void walk(QDateTime utc, qint64 upMs, int count, qint64 stepMs)
    {
        for (int i = 0; i < count && !::testing::Test::HasFatalFailure(); ++i)
            at(utc.addMSecs(i * stepMs), upMs + i * stepMs);
    }
};

QDateTime utc(int y, int mo, int d, int h, int mi, int s, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
}

} // namespace

TEST(DateTimeLabelsKept, AcrossMinutesHoursDaysMonthsAndYears)
{
    KeptSource r;
    r.settings.timeZoneOffset = 8;
    // 23:59:55 on the last day of 2024 in the zone, the uptime crossing its
    // first whole day at the same time, at uneven milliseconds.
    r.walk(utc(2024, 12, 31, 15, 59, 55, 250), 86395000 + 7, 12, 1000);
    // Refreshes off the second: two in one second, then a skipped one.
    r.walk(utc(2025, 1, 1, 0, 0, 30, 999), 90000000 + 999, 3, 1001);
    r.walk(utc(2025, 1, 1, 0, 0, 40, 0), 90000000, 3, 2000);
    // A month end that is not a year end, in the 12-hour clock, and noon.
    r.settings.is12hr = true;
    r.walk(utc(2024, 2, 29, 15, 59, 58), 3599000, 5, 1000);
    r.walk(utc(2024, 3, 1, 3, 59, 58), 3599000, 5, 1000);
    // Every hour of a day, each style of leading zero.
    for (int style = 0; style < 3; ++style) {
        r.settings.prefixZeroStyle = TPrefixZeroStyle(style);
        r.walk(utc(2024, 6, 10, 0, 59, 59, 500), 0, 26, 3600000);
    }
    r.settings.is12hr = false;
    r.walk(utc(2024, 6, 10, 0, 59, 59, 500), 0, 26, 3600000);
}

TEST(DateTimeLabelsKept, AcrossSolarTermsAndWeeks)
{
    KeptSource r;
    r.settings.timeZoneOffset = 8;
    // 立春 2024 falls on February 4th; "[n天]" counts the days to it.
    r.walk(utc(2024, 1, 31, 15, 59, 59), 1000, 6, 86400000);
    r.walk(utc(2024, 2, 3, 15, 59, 58), 1000, 4, 1000);
    // Sunday to Monday: a new week of the year.
    r.walk(utc(2024, 12, 29, 15, 59, 58), 1000, 4, 1000);
    // Every day of a year, for the lunar months and the signs.
    r.walk(utc(2023, 1, 1, 4, 0, 0), 1000, 370, 86400000);
}

TEST(DateTimeLabelsKept, WhenTheSettingsChange)
{
    KeptSource r;
    const QDateTime start = utc(2024, 9, 3, 13, 5, 9, 42);
    r.walk(start, 5000, 2, 1000);
    r.settings.timeZoneName = QStringLiteral("Home");
    r.walk(start.addSecs(2), 7000, 2, 1000);
    r.settings.is12hr = true;
    r.walk(start.addSecs(4), 9000, 2, 1000);
    r.settings.prefixZeroStyle = TPrefixZeroStyle::AlwaysZero;
    r.walk(start.addSecs(6), 11000, 2, 1000);
    r.settings.timeZoneOffset = 5.75;
    r.walk(start.addSecs(8), 13000, 2, 1000);
    r.settings.dst = true;
    r.walk(start.addSecs(10), 15000, 2, 1000);
    r.settings.timeZoneOffset = -3.5;
    r.walk(start.addSecs(12), 17000, 2, 1000);
    r.settings.offsetDay = 1;
    r.walk(start.addSecs(14), 19000, 2, 1000);
    r.settings.offsetDay = -400;
    r.walk(start.addSecs(16), 21000, 2, 1000);
    r.settings.offsetDay = kMaxOffsetDays;
    r.walk(start.addSecs(18), 23000, 2, 1000);
    r.settings.offsetDay = 0;
    r.settings.dst = false;
    r.walk(start.addSecs(20), 25000, 2, 1000);
    r.setLocale(QLocale(QLocale::German, QLocale::Germany));
    r.walk(start.addSecs(22), 27000, 2, 1000);
    r.setLocale(QLocale(QLocale::Chinese, QLocale::China));
    r.walk(start.addSecs(24), 29000, 2, 1000);
    // The clock set back a day and a minute.
    r.walk(start.addSecs(-86460), 31000, 2, 1000);
    // An uptime that is not there.
    r.walk(start.addSecs(30), -5, 2, 1000);
}

TEST(DateTimeLabelsKept, AcrossDaylightSavingChanges)
{
    KeptSource r;
    r.setZone(QTimeZone("Europe/Berlin"));
    r.settings.timeZoneOffset = 1;
    // Berlin moves from +01 to +02 at 02:00 wall time on March 31st 2024
    // and back at 03:00 on October 27th: days up to it, then the hours
    // around it in steps of 13 minutes, then days after it.
    for (const QDateTime &change : {utc(2024, 3, 31, 1, 0, 0), utc(2024, 10, 27, 1, 0, 0)}) {
        r.walk(change.addDays(-5), 0, 5, 86400000);
        r.walk(change.addSecs(-4 * 3600), 0, 40, 13 * 60000);
        r.walk(change.addSecs(-2), 0, 5, 1000);
        r.walk(change.addSecs(3600 - 2), 0, 5, 1000);
        r.walk(change.addDays(1), 0, 5, 86400000);
    }
    // Another zone, and back to one without changes.
    r.setZone(QTimeZone("America/New_York"));
    r.walk(utc(2024, 11, 3, 4, 0, 0), 0, 20, 13 * 60000);
    r.setZone(QTimeZone::utc());
    r.walk(utc(2024, 11, 3, 4, 0, 0), 0, 3, 1000);
    r.setZone(QTimeZone(-(3 * 3600 + 1800)));
    r.walk(utc(2024, 11, 3, 4, 0, 0), 0, 3, 1000);
    // The day offset reaching back before the zone's first change.
    r.setZone(QTimeZone("Europe/Berlin"));
    r.settings.offsetDay = -kMaxOffsetDays;
    r.walk(utc(2024, 11, 3, 4, 0, 0), 0, 3, 1000);
}
