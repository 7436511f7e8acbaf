#include "foundation/DateUtils.h"

#include "foundation/ChineseCalendar.h"
#include "foundation/ValueText.h"

#include <QTimeZone>

QString GetTimeFromIso(const QString &text)
{
    const int t = text.indexOf(QLatin1Char('T'));
    return t < 0 ? QString() : text.mid(t + 1, 5);
}

QString GetDateFromIso(const QString &text)
{
    if (text.trimmed().isEmpty())
        return {};
    const int t = text.indexOf(QLatin1Char('T'));
    return t < 0 ? text : text.left(t);
}

double GetUtcOffsetHours(const QDateTime &moment) { return moment.offsetFromUtc() / 3600.0; }

double GetUtcOffsetHours() { return GetUtcOffsetHours(QDateTime::currentDateTime()); }

namespace {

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
    const qint64 seconds = now.toSecsSinceEpoch() - unixTimeOf(text);
    return QString::number(seconds / 60);
}

QString UnixToMinutesAgoText(const QString &text)
{
    return UnixToMinutesAgoText(text, QDateTime::currentDateTimeUtc());
}

QDate UnixToLocalDateTime(qint64 unixTime) { return QDateTime::fromSecsSinceEpoch(unixTime).toLocalTime().date(); }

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
    return date.isValid() ? locale.dayName(date.dayOfWeek(), QLocale::LongFormat) : QString();
}

QString FormatShortDayName(const QDate &date, const QLocale &locale)
{
    return date.isValid() ? locale.dayName(date.dayOfWeek(), QLocale::ShortFormat) : QString();
}

QDateTime LocalToUtc() { return QDateTime::currentDateTimeUtc(); }
