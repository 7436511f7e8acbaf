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

namespace {

// Shortest general text, up to 15 significant digits.
QString percentText(double value) { return QString::number(value, 'g', 15); }

QString twoDigits(int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }

struct HourTexts {
    QString time, time0, timeSec, timeSec0, hour, hour0;
};

HourTexts hourTexts(const QDateTime &t, const DateTimeSettings &settings, const QLocale &locale)
{
    struct Patterns {
        const char *time, *time0, *timeSec, *timeSec0, *hour, *hour0;
    };
    static const Patterns kStyles[3] = {
        {"h:nn", "hh:nn", "h:nn:ss", "hh:nn:ss", "h", "hh"},
        {"h:nn", "h:nn", "h:nn:ss", "h:nn:ss", "h", "h"},
        {"hh:nn", "hh:nn", "hh:nn:ss", "hh:nn:ss", "hh", "hh"},
    };
    const int style = int(settings.prefixZeroStyle);
    const Patterns &p = kStyles[style >= 0 && style <= 2 ? style : 0];
    // The marker switches the formatter to the 12-hour clock; it is then cut
    // off again, the AM and PM labels carry it.
    auto format = [&](const char *pattern) {
        if (!settings.is12hr)
            return FormatDateTimePattern(QString::fromLatin1(pattern), t, locale);
        QString text = FormatDateTimePattern(QString::fromLatin1(pattern) + QStringLiteral(" a/p"), t, locale);
        text.chop(2);
        return text;
    };
    return {format(p.time), format(p.time0), format(p.timeSec), format(p.timeSec0), format(p.hour), format(p.hour0)};
}

} // namespace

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
    if (!std::isfinite(offset) || std::fabs(offset) > kMaxTimeZoneOffsetHours)
        return QDateTime(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
    const qint64 hours = qint64(std::trunc(offset)) - (settings.dst ? 1 : 0);
    const qint64 minutes = qint64(std::trunc((offset - std::trunc(offset)) * 60.0));
    QDateTime utc = utcNow_();
    utc.setTimeSpec(Qt::UTC);
    return utc.addSecs(hours * 3600 + minutes * 60);
}

int DateTimeLabels::offsetDayFor(const QDate &date, const DateTimeSettings &settings) const
{
    const qint64 days = zoneDateTime(settings).date().daysTo(date);
    return int(std::clamp<qint64>(days, -kMaxOffsetDays, kMaxOffsetDays));
}

QDateTime DateTimeLabels::update(const DateTimeSettings &settings, const Setter &set)
{
    const QDateTime t = zoneDateTime(settings).addDays(std::clamp(settings.offsetDay, -kMaxOffsetDays, kMaxOffsetDays));
    setClockLabels(t, settings, set);
    if (t.date() != lastDate_) {
        lastDate_ = t.date();
        setCalendarLabels(t, set);
    }
    return t;
}

void DateTimeLabels::setClockLabels(const QDateTime &t, const DateTimeSettings &settings, const Setter &set) const
{
    const QDate date = t.date();
    const QTime time = t.time();
    const int hour = time.hour();
    const int minute = time.minute();
    const int second = time.second();
    const QString year = QString::number(date.year());
    const QString monthCn = MonthNumberCn(date.month()) + QStringLiteral("月");
    const QString dayCn = DayNumberCn(date.day()) + QStringLiteral("日");
    const int h12 = hour > 11 ? hour - 12 : hour;
    const HourTexts texts = hourTexts(t, settings, locale_);
    bool isNumber = false;
    int h24 = texts.hour.toInt(&isNumber);
    if (!isNumber)
        h24 = hour;

    const QDateTime asLocal(date, time, localZone_);
    set(QStringLiteral("TimeZoneName"), settings.timeZoneName);
    set(QStringLiteral("TimeZoneGMT"), GmtAbbreviation(localZone_.offsetFromUtc(asLocal)));
    set(QStringLiteral("is12hr"), settings.is12hr ? QStringLiteral("true") : QStringLiteral("false"));
    set(QStringLiteral("DateTimeShort"), FormatDateTimePattern(QStringLiteral("ddddd "), t, locale_) + texts.timeSec);
    set(QStringLiteral("DateTime"), FormatDateTimePattern(QStringLiteral("dddddd "), t, locale_) + texts.timeSec);
    set(QStringLiteral("DateTimeCn"), year + QStringLiteral("年") + monthCn + dayCn + QLatin1Char(' ') + texts.timeSec);
    set(QStringLiteral("Time"), texts.time);
    set(QStringLiteral("TimeSec0"), texts.timeSec0);
    set(QStringLiteral("TimeSec"), texts.timeSec);
    set(QStringLiteral("Time0"), texts.time0);
    set(QStringLiteral("Hour"), texts.hour);
    set(QStringLiteral("HourPercent"), percentText((h12 / 12.0 + minute / 720.0) * 100.0));
    // The hand of a 24-hour dial, whichever clock the texts show.
    set(QStringLiteral("HourPercent24"), percentText((hour / 24.0 + minute / 1440.0) * 100.0));
    set(QStringLiteral("Hour12Per60"), QString::number(int((h12 / 12.0 + minute / 720.0) * 60.0)));
    set(QStringLiteral("Hour0"), texts.hour0);
    set(QStringLiteral("HourTens"), texts.hour0.size() < 2 ? QStringLiteral("0") : texts.hour0.left(1));
    set(QStringLiteral("HourDigits"), texts.hour0.right(1));
    set(QStringLiteral("HourCn"), HourNumberCn(h24));
    // Minutes and seconds get the same six labels each.
    auto sixtieths = [&](const QString &name, int value) {
        const QString padded = twoDigits(value);
        set(name, QString::number(value));
        set(name + QStringLiteral("Percent"), percentText(value / 60.0 * 100.0));
        set(name + QStringLiteral("Cn"), MinuteNumberCn(value));
        set(name + QStringLiteral("0"), padded);
        set(name + QStringLiteral("Tens"), padded.left(1));
        set(name + QStringLiteral("Digits"), padded.mid(1, 1));
    };
    sixtieths(QStringLiteral("Minute"), minute);
    sixtieths(QStringLiteral("Second"), second);
    set(QStringLiteral("Millisecond0"), QStringLiteral("%1").arg(time.msec(), 3, 10, QLatin1Char('0')));
    set(QStringLiteral("Millisecond"), QString::number(time.msec()));

    const qint64 up = std::max<qint64>(0, uptimeMs_());
    const qint64 days = up / 86400000;
    const qint64 upHours = up % 86400000 / 3600000;
    const qint64 upMinutes = up % 3600000 / 60000;
    const qint64 upSeconds = up % 60000 / 1000;
    const QString hms = QStringLiteral("%1:%2:%3").arg(upHours).arg(upMinutes).arg(upSeconds);
    const QString hmsCn = QStringLiteral("%1小时%2分%3秒").arg(upHours).arg(upMinutes).arg(upSeconds);
    set(QStringLiteral("UpTime"), days ? QStringLiteral("%1d ").arg(days) + hms : hms);
    set(QStringLiteral("UpTimeCn"), days ? QStringLiteral("%1天").arg(days) + hmsCn : hmsCn);
    set(QStringLiteral("UpTimeD"), QString::number(days));
    set(QStringLiteral("UpTimeH"), QString::number(upHours));
    set(QStringLiteral("UpTimeM"), QString::number(upMinutes));
    set(QStringLiteral("UpTimeS"), QString::number(upSeconds));

    const QString dayOrNight = (hour > 18 || hour < 6) ? QStringLiteral("n") : QStringLiteral("d");
    set(QStringLiteral("dayOrNight"), dayOrNight);
    set(QStringLiteral("dn"), dayOrNight);
    const bool pm = hour >= 12;
    set(QStringLiteral("AMPM"), settings.is12hr ? (pm ? QStringLiteral("PM") : QStringLiteral("AM")) : QString());
    set(QStringLiteral("AP"), settings.is12hr ? (pm ? QStringLiteral("P") : QStringLiteral("A")) : QString());
    set(QStringLiteral("AP01"), settings.is12hr ? (pm ? QStringLiteral("1") : QStringLiteral("0")) : QString());
    set(QStringLiteral("AMPMCn"), settings.is12hr ? (pm ? QStringLiteral("下午") : QStringLiteral("上午")) : QString());
}

void DateTimeLabels::setCalendarLabels(const QDateTime &t, const Setter &set) const
{
    const QDate date = t.date();
    const QString year = QString::number(date.year());
    const QString monthCn = MonthNumberCn(date.month()) + QStringLiteral("月");
    const QString dayCn = DayNumberCn(date.day()) + QStringLiteral("日");
    RLunarTexts lunar;
    GetLunarDateTexts(date, t.time(), lunar);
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
    static QList<TvtDateTimeData *> list;
    return list;
}

} // namespace

TvtDateTimeData::TvtDateTimeData(QObject *AOwner) : TvtDataSource(AOwner)
{
    dateTimeSources().append(this);
    m_settings.timeZoneOffset = GetUtcOffsetHours();
    m_curDateTime = m_labels.zoneDateTime(m_settings);
}

TvtDateTimeData::~TvtDateTimeData()
{
    BeginFreeing();
    dateTimeSources().removeAll(this);
}

const QList<TvtDateTimeData *> &TvtDateTimeData::AllDateTimeSources()
{
    return dateTimeSources();
}

void TvtDateTimeData::SetDateTime(const QDateTime &v)
{
    if (v == m_curDateTime)
        return;
    m_curDateTime = v;
    Refresh();
}

void TvtDateTimeData::SetDate(const QDate &v)
{
    if (!v.isValid())
        return;
    m_settings.offsetDay = m_labels.offsetDayFor(v, m_settings);
    Refresh();
}

void TvtDateTimeData::SetTimeZoneOffset(float v)
{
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
    m_settings.prefixZeroStyle = v >= 0 && v <= 2 ? TPrefixZeroStyle(v) : TPrefixZeroStyle::Auto;
}

void TvtDateTimeData::UpdateLabels()
{
    TvtDataSource::UpdateLabels();
    if (IsFreeing())
        return;
    m_curDateTime = m_labels.update(m_settings, [this](const QString &key, const QString &value) {
        if (key == QLatin1String("dayOrNight"))
            m_dayOrNight = value;
        SetLabel(key, value);
    });
}

void TvtDateTimeData::SaveConfig()
{
    if (objectName().trimmed().isEmpty() || IsEditMode)
        return;
    TvtDataSource::SaveConfig();
    setcfg(QStringLiteral("DST"), m_settings.dst);
    setcfg(QStringLiteral("Is12hr"), m_settings.is12hr);
    setcfg(QStringLiteral("PrefixZeroStyle"), PrefixZeroStyle(), 0);
    SaveConfigIni();
}

TFmSettingPageBase *TvtDateTimeData::InitSettingPage()
{
    return TFmSettingPageBase::Create<TFmSettingPageDateTime>(this);
}
