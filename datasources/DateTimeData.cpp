/*
 * Turns the present moment into the text labels of a clock and calendar, and holds the data source
 * that publishes them. DateTimeLabels shifts UTC by the settings and hands each label to a setter:
 * the clock labels at every update, the calendar labels only when the date has changed. Texts that
 * change slowly are cached by day, minute, uptime minute and zone period, so a tick mostly joins
 * ready pieces. The shifted time stays marked as UTC, so its date() and time() are the wall clock
 * to show and the computer's own zone is not applied to them. TvtDateTimeData keeps the settings
 * and runs the update from UpdateLabels, with SetLabel as the setter.
 */
#include "datasources/DateTimeData.h"

#include "platform/ui/CheckedNumber.h"

#include "datasources/SettingPageDateTime.h"
#include "foundation/ChineseCalendar.h"
#include "foundation/DateUtils.h"
#include "foundation/IniStore.h"
#include "foundation/Lang.h"
#include "foundation/ValueText.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// Shortest general text, up to 15 significant digits.
QString percentText(double value) { return QString::number(value, 'g', 15); }

// Pads to at least two characters: 7 gives "07", while a longer number is kept whole.
QString twoDigits(int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }

struct HourTexts {
    QString time, time0, hour, hour0;
};

HourTexts hourTexts(const QDateTime &t, const DateTimeSettings &settings, const QLocale &locale)
{
    struct Patterns {
        const char *time, *time0, *hour, *hour0;
    };
    // Rows are indexed by prefixZeroStyle. At 9:05 row 0 gives "9:05" and "09:05", row 1 gives
    // "9:05" for both, and row 2 "09:05" for both.
    static const Patterns kStyles[3] = {
        {"h:nn", "hh:nn", "h", "hh"},
        {"h:nn", "h:nn", "h", "h"},
        {"hh:nn", "hh:nn", "hh", "hh"},
    };
    const int style = int(settings.prefixZeroStyle);
    // A style outside 0 to 2 reads row 0 instead of running past the table.
    const Patterns &p = kStyles[style >= 0 && style <= 2 ? style : 0];
    // The marker switches the formatter to the 12-hour clock; it is then cut
    // off again, the AM and PM labels carry it.
    auto format = [&](const char *pattern) {
        if (!settings.is12hr)
            return FormatDateTimePattern(QString::fromLatin1(pattern), t, locale);
        QString text = FormatDateTimePattern(QString::fromLatin1(pattern) + QStringLiteral(" a/p"), t, locale);
        // Two characters are the blank and the one-letter marker: "3:07 p" becomes "3:07". A
        // longer marker in the pattern would need a longer cut.
        text.chop(2);
        return text;
    };
    return {format(p.time), format(p.time0), format(p.hour), format(p.hour0)};
}

// The six labels of a minute or a second value, made once for all 60.
struct SixtiethTexts {
    QString number, percent, cn, padded, tens, digits;
};

const SixtiethTexts &sixtieth(int value)
{
    // Built at the first call and kept for the whole run, so the references handed out stay valid.
    // Entry 15 holds "15", percent "25", tens "1" and digits "5".
    static const std::vector<SixtiethTexts> table = [] {
        std::vector<SixtiethTexts> texts;
        for (int v = 0; v < 60; ++v) {
            const QString padded = twoDigits(v);
            texts.push_back({QString::number(v), percentText(v / 60.0 * 100.0), MinuteNumberCn(v), padded,
                             padded.left(1), padded.mid(1, 1)});
        }
        return texts;
    }();
    // The clamp also covers an invalid QTime, whose parts read as -1: it gets entry 0.
    return table[size_t(std::clamp(value, 0, 59))];
}

// Three digits with leading zeros, for 0 to 999.
QString threeDigits(int value)
{
    // The text starts uninitialized, so all three places must be written. For 47 they get 47 / 100
    // = 0, 47 / 10 % 10 = 4 and 47 % 10 = 7.
    QString text(3, Qt::Uninitialized);
    text[0] = QLatin1Char(char('0' + value / 100));
    text[1] = QLatin1Char(char('0' + value / 10 % 10));
    text[2] = QLatin1Char(char('0' + value % 10));
    return text;
}

} // namespace

// The sign is taken from the offset and the digits from its absolute value, so that negative
// offsets split correctly: 28800 gives "GMT+08", 19800 "GMT+05:30" and -12600 "GMT-03:30". Seconds
// beyond a whole minute are dropped.
QString GmtAbbreviation(int offsetSeconds)
{
    if (offsetSeconds == 0)
        return QStringLiteral("GMT");
    const int minutes = std::abs(offsetSeconds) / 60;
    QString text = QStringLiteral("GMT") + (offsetSeconds < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        + twoDigits(minutes / 60);
    if (minutes % 60)
        text += QLatin1Char(':') + twoDigits(minutes % 60);
    return text;
}

// The moment, the uptime and the translation are reached through stored functions, called at each
// use. The system zone, in contrast, is read once here, and zoneText works from that copy.
DateTimeLabels::DateTimeLabels()
    : utcNow_([] { return QDateTime::currentDateTimeUtc(); }),
      uptimeMs_(&SystemUptimeMs),
      translate_([](const QString &text) { return Lang(text); }),
      localZone_(QTimeZone::systemTimeZone())
{
}

QDateTime DateTimeLabels::zoneDateTime(const DateTimeSettings &settings) const
{
    const double offset = settings.timeZoneOffset;
    // An offset that is not finite or too large gives a fixed date at midnight. The test must come
    // before the casts below, which are undefined for such values.
    if (!std::isfinite(offset) || std::fabs(offset) > kMaxTimeZoneOffsetHours)
        return QDateTime(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
    const qint64 hours = qint64(std::trunc(offset)) - (settings.dst ? 1 : 0);
    // Both parts are cut toward zero, so hours and minutes carry the same sign: 5.5 gives 5 and
    // 30, -3.5 gives -3 and -30.
    const qint64 minutes = qint64(std::trunc((offset - std::trunc(offset)) * 60.0));
    QDateTime utc = utcNow_();
    // Keeps the clock digits and marks them as UTC, so that addSecs moves them plainly, without
    // any daylight-saving jump of the computer's zone.
    utc.setTimeSpec(Qt::UTC);
    return utc.addSecs(hours * 3600 + minutes * 60);
}

// The counterpart of the addDays in update(): the days from today in the configured zone, without
// offsetDay, to the wanted date. With today the 10th, the 13th gives 3 and the 8th gives -2. The
// limit is the one update() applies.
int DateTimeLabels::offsetDayFor(const QDate &date, const DateTimeSettings &settings) const
{
    const qint64 days = zoneDateTime(settings).date().daysTo(date);
    return int(std::clamp<qint64>(days, -kMaxOffsetDays, kMaxOffsetDays));
}

QDateTime DateTimeLabels::update(const DateTimeSettings &settings, const Setter &set)
{
    const QDateTime t = zoneDateTime(settings).addDays(std::clamp(settings.offsetDay, -kMaxOffsetDays, kMaxOffsetDays));
    setClockLabels(t, settings, set);
    // The date compared is the shifted one, so a new zone offset or offsetDay that lands on
    // another day renews the calendar labels just as midnight does.
    if (t.date() != lastDate_) {
        lastDate_ = t.date();
        setCalendarLabels(t, set);
    }
    return t;
}

// Returns a reference to the single cached day, which the next call with another date overwrites.
const DateTimeLabels::DayTexts &DateTimeLabels::dayTexts(const QDateTime &t)
{
    const QDate date = t.date();
    // An invalid date must not count as a hit, since it could equal a cache that was never filled.
    if (date == day_.date && date.isValid())
        return day_;
    const QString year = QString::number(date.year());
    day_.date = date;
    // The texts end in a blank so that setClockLabels can append the time directly.
    day_.shortDate = FormatDateTimePattern(QStringLiteral("ddddd "), t, locale_);
    day_.longDate = FormatDateTimePattern(QStringLiteral("dddddd "), t, locale_);
    day_.dateCn = year + QStringLiteral("年") + MonthNumberCn(date.month()) + QStringLiteral("月")
        + DayNumberCn(date.day()) + QStringLiteral("日") + QLatin1Char(' ');
    return day_;
}

// Keeps one set of texts, keyed by hour, minute, clock type and zero style. A further setting that
// changes these texts must join both the comparison and the stored key, or the old texts would
// stay until the minute turns.
const DateTimeLabels::MinuteTexts &DateTimeLabels::minuteTexts(const QDateTime &t, const DateTimeSettings &settings)
{
    const QTime time = t.time();
    const int hour = time.hour();
    const int minute = time.minute();
    MinuteTexts &m = minute_;
    if (m.valid && m.hour == hour && m.minute == minute && m.is12hr == settings.is12hr
        && m.style == settings.prefixZeroStyle)
        return m;
    // Runs from 0 to 11, so both noon and midnight give 0 and the 12-hour hand starts its round
    // there.
    const int h12 = hour > 11 ? hour - 12 : hour;
    HourTexts texts = hourTexts(t, settings, locale_);
    bool isNumber = false;
    // Read back from the shown text, so that HourCn follows the clock in use: at 15:00 it gets 3
    // on the 12-hour clock and 15 on the other. This must happen before the texts are moved out
    // below.
    int h24 = texts.hour.toInt(&isNumber);
    if (!isNumber)
        h24 = hour;
    m.valid = true;
    m.hour = hour;
    m.minute = minute;
    m.is12hr = settings.is12hr;
    m.style = settings.prefixZeroStyle;
    m.time = std::move(texts.time);
    m.time0 = std::move(texts.time0);
    m.hour12or24 = std::move(texts.hour);
    m.hour0 = std::move(texts.hour0);
    // Style 1 can leave a single digit: "9" gives tens "0" and digits "9", while "15" gives "1"
    // and "5".
    m.hourTens = m.hour0.size() < 2 ? QStringLiteral("0") : m.hour0.left(1);
    m.hourDigits = m.hour0.right(1);
    m.hourCn = HourNumberCn(h24);
    // The minutes move the hand on between the hours: 720 and 1440 are the minutes in 12 and 24
    // hours. At 15:30 this is 3/12 + 30/720, about 29.17 percent, and the 24-hour value is about
    // 64.58.
    m.hourPercent = percentText((h12 / 12.0 + minute / 720.0) * 100.0);
    m.hourPercent24 = percentText((hour / 24.0 + minute / 1440.0) * 100.0);
    // The same hand on a dial of 60 steps, cut to a whole step: 15:30 gives 17.5 and so 17.
    m.hour12Per60 = QString::number(int((h12 / 12.0 + minute / 720.0) * 60.0));
    // Day runs from 6:00 to 18:59, as hour 18 still counts as day.
    m.dayOrNight = (hour > 18 || hour < 6) ? QStringLiteral("n") : QStringLiteral("d");
    return m;
}

// Caches everything but the seconds, which the caller appends to the heads. 90061000 ms gives 1
// day, 1 hour and 1 minute, so the head "1d 1:1:"; without whole days that part is left out. The
// numbers are not padded.
const DateTimeLabels::UptimeTexts &DateTimeLabels::uptimeTexts(qint64 upMs)
{
    const qint64 wholeMinutes = upMs / 60000;
    UptimeTexts &u = uptime_;
    if (u.wholeMinutes == wholeMinutes)
        return u;
    const qint64 days = upMs / 86400000;
    const qint64 hours = upMs % 86400000 / 3600000;
    const qint64 minutes = upMs % 3600000 / 60000;
    u.wholeMinutes = wholeMinutes;
    u.days = QString::number(days);
    u.hours = QString::number(hours);
    u.minutes = QString::number(minutes);
    u.head = (days ? u.days + QStringLiteral("d ") : QString()) + u.hours + QLatin1Char(':') + u.minutes
        + QLatin1Char(':');
    u.headCn = (days ? u.days + QStringLiteral("天") : QString()) + u.hours + QStringLiteral("小时") + u.minutes
        + QStringLiteral("分");
    return u;
}

// Names the offset that the computer's zone has at the wall time shown, not the offset set for the
// source. The text is kept with the range of wall times it surely holds for, fromMs included and
// untilMs excluded, as zone lookups are too much work for every tick.
const QString &DateTimeLabels::zoneText(const QDateTime &t)
{
    // As t is marked UTC, this counts its wall-clock digits, and the cached range is in the same
    // measure.
    const qint64 wallMs = t.toMSecsSinceEpoch();
    if (wallMs >= zone_.fromMs && wallMs < zone_.untilMs)
        return zone_.gmt;
    const QDateTime asLocal(t.date(), t.time(), localZone_);
    const int offset = localZone_.offsetFromUtc(asLocal);
    constexpr qint64 kEarliest = std::numeric_limits<qint64>::min();
    constexpr qint64 kLatest = std::numeric_limits<qint64>::max();
    // The range starts empty, so each early return below gives the right text now but has it
    // worked out again at the next call.
    zone_ = {0, 0, GmtAbbreviation(offset)};
    if (!localZone_.hasTransitions()) {
        // A fixed offset (UTC, a zone given as an offset, or none at all).
        if (!localZone_.hasDaylightTime())
            zone_.fromMs = kEarliest, zone_.untilMs = kLatest;
        return zone_.gmt;
    }
    if (!asLocal.isValid())
        return zone_.gmt;
    // Between two transitions the offset stays. A wall time can read as two
    // moments, or as none, only within a day or so of a transition (zone
    // offsets lie less than two days apart), so the wall times that keep
    // this offset for certain are those more than two days from both.
    constexpr qint64 kMarginMs = 2LL * 86400000;
    const qint64 instant = asLocal.toMSecsSinceEpoch();
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(instant, Qt::UTC);
    // If the moment found does not lead back to the same offset, the wall time is too near a
    // transition to say which period it belongs to, and nothing is cached.
    if (localZone_.offsetFromUtc(at) != offset)
        return zone_.gmt;
    // previousTransition looks strictly before its argument, so the extra millisecond lets a
    // transition exactly at this moment count as the start of the period.
    const QTimeZone::OffsetData before = localZone_.previousTransition(at.addMSecs(1));
    const QTimeZone::OffsetData after = localZone_.nextTransition(at);
    // No earlier or later transition leaves that end of the range open.
    const qint64 from = before.atUtc.isValid() ? before.atUtc.toMSecsSinceEpoch() + kMarginMs : kEarliest;
    const qint64 until = after.atUtc.isValid() ? after.atUtc.toMSecsSinceEpoch() - kMarginMs : kLatest;
    if (instant < from || instant >= until)
        return zone_.gmt;
    const qint64 offsetMs = qint64(offset) * 1000;
    // Turns the UTC limits into wall time by adding the offset: at one hour ahead, both move
    // 3600000 ms later. The open ends are left alone, since adding to them could overflow.
    zone_.fromMs = from == kEarliest ? kEarliest : from + offsetMs;
    zone_.untilMs = until == kLatest ? kLatest : until + offsetMs;
    return zone_.gmt;
}

// Runs at every update, so it mostly joins cached texts. day and m refer to the caches themselves,
// which stay as they are until the next update.
void DateTimeLabels::setClockLabels(const QDateTime &t, const DateTimeSettings &settings, const Setter &set)
{
    const QTime time = t.time();
    const DayTexts &day = dayTexts(t);
    const MinuteTexts &m = minuteTexts(t, settings);
    const SixtiethTexts &second = sixtieth(time.second());
    const QString secondSuffix = QLatin1Char(':') + second.padded;
    const QString timeSec = m.time + secondSuffix;

    set(QStringLiteral("TimeZoneName"), settings.timeZoneName);
    set(QStringLiteral("TimeZoneGMT"), zoneText(t));
    set(QStringLiteral("is12hr"), settings.is12hr ? QStringLiteral("true") : QStringLiteral("false"));
    set(QStringLiteral("DateTimeShort"), day.shortDate + timeSec);
    set(QStringLiteral("DateTime"), day.longDate + timeSec);
    set(QStringLiteral("DateTimeCn"), day.dateCn + timeSec);
    set(QStringLiteral("Time"), m.time);
    set(QStringLiteral("TimeSec0"), m.time0 + secondSuffix);
    set(QStringLiteral("TimeSec"), timeSec);
    set(QStringLiteral("Time0"), m.time0);
    set(QStringLiteral("Hour"), m.hour12or24);
    set(QStringLiteral("HourPercent"), m.hourPercent);
    // The hand of a 24-hour dial, whichever clock the texts show.
    set(QStringLiteral("HourPercent24"), m.hourPercent24);
    set(QStringLiteral("Hour12Per60"), m.hour12Per60);
    set(QStringLiteral("Hour0"), m.hour0);
    set(QStringLiteral("HourTens"), m.hourTens);
    set(QStringLiteral("HourDigits"), m.hourDigits);
    set(QStringLiteral("HourCn"), m.hourCn);
    // Minutes and seconds get the same six labels each.
    auto sixtieths = [&](const QString (&keys)[6], const SixtiethTexts &value) {
        set(keys[0], value.number);
        set(keys[1], value.percent);
        set(keys[2], value.cn);
        set(keys[3], value.padded);
        set(keys[4], value.tens);
        set(keys[5], value.digits);
    };
    // Static, so the key texts are built once and not at each tick. The order must match the six
    // set calls in sixtieths, and kSecondKeys must keep the same order.
    static const QString kMinuteKeys[6] = {
        QStringLiteral("Minute"),  QStringLiteral("MinutePercent"), QStringLiteral("MinuteCn"),
        QStringLiteral("Minute0"), QStringLiteral("MinuteTens"),    QStringLiteral("MinuteDigits"),
    };
    static const QString kSecondKeys[6] = {
        QStringLiteral("Second"),  QStringLiteral("SecondPercent"), QStringLiteral("SecondCn"),
        QStringLiteral("Second0"), QStringLiteral("SecondTens"),    QStringLiteral("SecondDigits"),
    };
    sixtieths(kMinuteKeys, sixtieth(time.minute()));
    sixtieths(kSecondKeys, second);
    set(QStringLiteral("Millisecond0"), threeDigits(time.msec()));
    set(QStringLiteral("Millisecond"), QString::number(time.msec()));

    // A negative uptime counts as 0, which keeps the divisions and remainders below from giving
    // negative parts.
    const qint64 up = std::max<qint64>(0, uptimeMs_());
    const UptimeTexts &u = uptimeTexts(up);
    // Only the seconds within the minute: 90061000 ms gives 1.
    const SixtiethTexts &upSeconds = sixtieth(int(up % 60000 / 1000));
    set(QStringLiteral("UpTime"), u.head + upSeconds.number);
    set(QStringLiteral("UpTimeCn"), u.headCn + upSeconds.number + QStringLiteral("秒"));
    set(QStringLiteral("UpTimeD"), u.days);
    set(QStringLiteral("UpTimeH"), u.hours);
    set(QStringLiteral("UpTimeM"), u.minutes);
    set(QStringLiteral("UpTimeS"), upSeconds.number);

    set(QStringLiteral("dayOrNight"), m.dayOrNight);
    set(QStringLiteral("dn"), m.dayOrNight);
    // Noon counts as PM and midnight as AM. The four labels built on this are empty on the 24-hour
    // clock, so a layout can show them without a test.
    const bool pm = time.hour() >= 12;
    set(QStringLiteral("AMPM"), settings.is12hr ? (pm ? QStringLiteral("PM") : QStringLiteral("AM")) : QString());
    set(QStringLiteral("AP"), settings.is12hr ? (pm ? QStringLiteral("P") : QStringLiteral("A")) : QString());
    set(QStringLiteral("AP01"), settings.is12hr ? (pm ? QStringLiteral("1") : QStringLiteral("0")) : QString());
    set(QStringLiteral("AMPMCn"), settings.is12hr ? (pm ? QStringLiteral("下午") : QStringLiteral("上午")) : QString());
}

// Sets the labels that depend on the date; update() calls it once per shown date, so a label that
// changes within the day belongs in setClockLabels. The percentages count the present unit as
// complete: June gives 6/12 = 50, and the last day of a month gives 100.
void DateTimeLabels::setCalendarLabels(const QDateTime &t, const Setter &set) const
{
    const QDate date = t.date();
    const QString year = QString::number(date.year());
    const QString monthCn = MonthNumberCn(date.month()) + QStringLiteral("月");
    const QString dayCn = DayNumberCn(date.day()) + QStringLiteral("日");
    RLunarTexts lunar;
    GetLunarDateTexts(date, t.time(), lunar);
    // Two weekday counts are published. This one feeds WeekNumInt, WeekNum, WeekPercent and the
    // Chinese and English names, while WeekNumInt2 and WeekNum2 use Qt's dayOfWeek, with Monday as
    // 1 and Sunday as 7.
    const int weekday = WeekdayIndexOfDate(date);

    set(QStringLiteral("Date"), FormatDateTimePattern(QStringLiteral("dddddd"), t, locale_));
    set(QStringLiteral("DateShort"), FormatDateTimePattern(QStringLiteral("ddddd"), t, locale_));
    set(QStringLiteral("DateCn"), year + QStringLiteral("年") + monthCn + dayCn);
    set(QStringLiteral("Year"), year);
    set(QStringLiteral("YearShort"), year.mid(2, 2));
    set(QStringLiteral("YearCn"), YearDigitsCn(date.year()));
    // The stem and branch of the lunar year itself, so that they always go
    // with its animal (between 立春 and the new year they differ from the
    // year counted from 立春).
    const QString lunarYearCycle = lunar.yearNumber.isEmpty()
        ? QString()
        : CycleName(YearCycleIndex(lunar.yearNumber.toInt()));
    set(QStringLiteral("YearLunar"), lunarYearCycle + lunar.zodiac + QStringLiteral("年"));
    set(QStringLiteral("LunarAnimal"), lunar.zodiac);
    set(QStringLiteral("Month"), QString::number(date.month()));
    set(QStringLiteral("MonthPercent"), percentText(date.month() / 12.0 * 100.0));
    set(QStringLiteral("Month0"), twoDigits(date.month()));
    set(QStringLiteral("MonthTxtShort"), FormatDateTimePattern(QStringLiteral("mmm"), t, locale_));
    set(QStringLiteral("MonthTxt"), FormatDateTimePattern(QStringLiteral("mmmm"), t, locale_));
    set(QStringLiteral("MonthLunar"), lunar.monthName);
    set(QStringLiteral("MonthCn"), monthCn);
    set(QStringLiteral("MonthDayCn"), monthCn + dayCn);
    set(QStringLiteral("MonthEnShort"), MonthShortNameEn(QString::number(date.month())));
    set(QStringLiteral("MonthEn"), MonthNameEn(QString::number(date.month())));
    set(QStringLiteral("Day"), QString::number(date.day()));
    set(QStringLiteral("DayPercent"), percentText(double(date.dayOfYear()) / date.daysInYear() * 100.0));
    set(QStringLiteral("DayInMonthPercent"), percentText(double(date.day()) / date.daysInMonth() * 100.0));
    set(QStringLiteral("DaysInMonth"), QString::number(date.daysInMonth()));
    set(QStringLiteral("DayOfTheYear"), QString::number(date.dayOfYear()));
    set(QStringLiteral("Day0"), twoDigits(date.day()));
    set(QStringLiteral("DayCn"), dayCn);
    set(QStringLiteral("DayLunar"), lunar.dayName);
    set(QStringLiteral("Week"), FormatDateTimePattern(QStringLiteral("dddd"), t, locale_));
    set(QStringLiteral("WeekPercent"), percentText(weekday / 7.0 * 100.0));
    set(QStringLiteral("WeekShort"), FormatDateTimePattern(QStringLiteral("ddd"), t, locale_));
    set(QStringLiteral("WeekOfYear"), QString::number(date.weekNumber()));
    set(QStringLiteral("WeekNumInt"), QString::number(weekday));
    set(QStringLiteral("WeekNumInt2"), QString::number(date.dayOfWeek()));
    set(QStringLiteral("WeekNum2"), QString::number(date.dayOfWeek() - 1));
    set(QStringLiteral("WeekNum"), QString::number(weekday - 1));
    set(QStringLiteral("WeekCn"), WeekDayCharCn(weekday, false));
    set(QStringLiteral("WeekEnShort"), DayShortNameEn(weekday));
    set(QStringLiteral("WeekEn"), DayNameEn(weekday));
    set(QStringLiteral("Constellation"), translate_(GetConstellationText(date)));
    set(QStringLiteral("Jieqi"), GetSolarTermText(date));
}

// ---- the data source -------------------------------------------------------

namespace {

QList<TvtDateTimeData *> &dateTimeSources()
{
    // Created at first use, so it exists before the first source adds itself, whatever the order
    // of static objects.
    static QList<TvtDateTimeData *> list;
    return list;
}

} // namespace

TvtDateTimeData::TvtDateTimeData(QObject *AOwner) : TvtDataSource(AOwner)
{
    dateTimeSources().append(this);
    // A new source starts at the computer's own offset, and the moment is worked out at once so
    // that it can be read before the first refresh.
    m_settings.timeZoneOffset = GetUtcOffsetHours();
    m_curDateTime = m_labels.zoneDateTime(m_settings);
}

TvtDateTimeData::~TvtDateTimeData()
{
    // Comes first so that a refresh during the teardown finds IsFreeing() true and sets no labels.
    BeginFreeing();
    dateTimeSources().removeAll(this);
}

const QList<TvtDateTimeData *> &TvtDateTimeData::AllDateTimeSources()
{
    // The live list itself: creating or destroying such a source changes it, so a loop that may do
    // so needs a copy.
    return dateTimeSources();
}

void TvtDateTimeData::SetDateTime(const QDateTime &v)
{
    if (v == m_curDateTime)
        return;
    m_curDateTime = v;
    Refresh();
}

// Stores the date as a distance from today, not as a fixed day, so the clock runs on and the shown
// date moves on at midnight. An invalid date changes nothing.
void TvtDateTimeData::SetDate(const QDate &v)
{
    if (!v.isValid())
        return;
    m_settings.offsetDay = m_labels.offsetDayFor(v, m_settings);
    Refresh();
}

void TvtDateTimeData::SetTimeZoneOffset(float v)
{
    // The setting changes only when the check yields a value. No refresh is started, so the labels
    // follow at the next one.
    if (const auto h = vt::ui::CheckedNumber(double(v), -kMaxTimeZoneOffsetHours, kMaxTimeZoneOffsetHours,
                                             u"timeZoneOffset"))
        m_settings.timeZoneOffset = *h;
}

void TvtDateTimeData::SetOffsetDay(int v)
{
    if (const auto d = vt::ui::CheckedInt(double(v), -kMaxOffsetDays, kMaxOffsetDays, u"offsetDay"))
        m_settings.offsetDay = *d;
}

void TvtDateTimeData::SetPrefixZeroStyle(int v)
{
    // A number outside the three styles becomes Auto, so the cast cannot produce an unknown style.
    m_settings.prefixZeroStyle = v >= 0 && v <= 2 ? TPrefixZeroStyle(v) : TPrefixZeroStyle::Auto;
}

void TvtDateTimeData::UpdateLabels()
{
    TvtDataSource::UpdateLabels();
    if (IsFreeing())
        return;
    // The setter is called only while update() runs, so capturing this is enough. The moment
    // returned is the one the labels were made from.
    m_curDateTime = m_labels.update(m_settings, [this](const QString &key, const QString &value) {
        // This one value is also kept in the source, so that it can be read without asking the
        // label store.
        if (key == QLatin1String("dayOrNight"))
            m_dayOrNight = value;
        SetLabel(key, value);
    });
}

void TvtDateTimeData::SaveConfig()
{
    // The name is the config.ini section, so a source without one has nowhere to write; in edit
    // mode nothing is saved.
    if (objectName().trimmed().isEmpty() || IsEditMode)
        return;
    TvtDataSource::SaveConfig();
    setcfg(QStringLiteral("DST"), m_settings.dst);
    setcfg(QStringLiteral("Is12hr"), m_settings.is12hr);
    setcfg(QStringLiteral("PrefixZeroStyle"), PrefixZeroStyle(), 0);
    // Must come last: the lines above set the values, and the base leaves saving the file to kinds
    // that write more. The zone offset and offsetDay are not among them; they are written with the
    // layout.
    SaveConfigIni();
}

TFmSettingPageBase *TvtDateTimeData::InitSettingPage()
{
    return TFmSettingPageBase::Create<TFmSettingPageDateTime>(this);
}
