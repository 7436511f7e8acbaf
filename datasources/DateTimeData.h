#pragma once
// The values of the date-and-time source ("DateTimeData"): the time of its
// zone (an offset from UTC, a daylight-saving switch and a day offset),
// published on every refresh as 44 clock labels, and, whenever the date of
// that time changes, as 39 calendar labels with the Chinese calendar texts.
//
// DateTimeLabels does the work; the data source drives it from its refresh
// timer and stores what it sets as its labels. The clock, the uptime, the
// locale and the local zone can be replaced, for tests.
#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTimeZone>

#include <functional>

// Leading zero of the hour texts; stored as 0, 1, 2.
enum class TPrefixZeroStyle : quint8 { Auto = 0, AlwaysNoZero = 1, AlwaysZero = 2 };

struct DateTimeSettings {
    double timeZoneOffset = 0; // hours from UTC; the fraction is part of an hour
    bool dst = false;          // takes one hour off the offset
    int offsetDay = 0;         // days added to the zone time
    bool is12hr = false;
    TPrefixZeroStyle prefixZeroStyle = TPrefixZeroStyle::Auto;
    QString timeZoneName;
};

class DateTimeLabels
{
public:
    using Setter = std::function<void(const QString &key, const QString &value)>;

    DateTimeLabels();

    // The present moment in UTC.
    void setClock(std::function<QDateTime()> utcNow) { utcNow_ = std::move(utcNow); }
    // Milliseconds since the system started.
    void setUptime(std::function<qint64()> uptimeMs) { uptimeMs_ = std::move(uptimeMs); }
    // Names of months and weekdays and the date forms.
    void setLocale(const QLocale &locale) { locale_ = locale; }
    // The zone whose abbreviation the TimeZoneGMT label shows.
    void setLocalZone(const QTimeZone &zone) { localZone_ = zone; }
    // Translation of the western sign names (the language table by default).
    void setTranslator(std::function<QString(const QString &)> translate) { translate_ = std::move(translate); }

    // The wall time of the zone, without the day offset, as a date and time
    // of Qt::UTC spec whose fields are that wall time.
    QDateTime zoneDateTime(const DateTimeSettings &settings) const;
    // The day offset that shows the given date.
    int offsetDayFor(const QDate &date, const DateTimeSettings &settings) const;

    // Sets the clock labels, and the calendar labels when the date differs
    // from the last one published; gives the time it computed.
    QDateTime update(const DateTimeSettings &settings, const Setter &set);
    QDate lastDate() const { return lastDate_; }
    // The next update publishes the calendar labels again.
    void forgetDate() { lastDate_ = QDate(); }

private:
    void setClockLabels(const QDateTime &t, const DateTimeSettings &settings, const Setter &set) const;
    void setCalendarLabels(const QDateTime &t, const Setter &set) const;

    std::function<QDateTime()> utcNow_;
    std::function<qint64()> uptimeMs_;
    std::function<QString(const QString &)> translate_;
    QLocale locale_;
    QTimeZone localZone_;
    QDate lastDate_;
};

// "GMT" for offset 0, else "GMT+08", "GMT-03:30".
QString GmtAbbreviation(int offsetSeconds);
