#pragma once
// The values of the date-and-time source ("DateTimeData"): the time of its
// zone (an offset from UTC, a daylight-saving switch and a day offset),
// published on every refresh as 44 clock labels, and, whenever the date of
// that time changes, as 39 calendar labels with the Chinese calendar texts.
//
// DateTimeLabels does the work; the data source (TvtDateTimeData) drives it
// from its refresh timer and stores what it sets as its labels. The clock,
// the uptime, the locale and the local zone can be replaced, for tests.
#include "datasources/DataSource.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>
#include <QTimeZone>

#include <functional>

// Leading zero of the hour texts; stored as 0, 1, 2.
enum class TPrefixZeroStyle : quint8 { Auto = 0, AlwaysNoZero = 1, AlwaysZero = 2 };

// The zone offsets and day offsets a source takes: the widest real zone
// lies 14 hours from UTC, and a hundred years either way covers every clock
// a theme shows (and the calendar tables). Beyond them the offsets are
// clamped, NaN and the infinities refused, each logged.
constexpr double kMaxTimeZoneOffsetHours = 24;
constexpr int kMaxOffsetDays = 36525;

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
    void setLocale(const QLocale &locale)
    {
        locale_ = locale;
        day_ = {};
        minute_ = {};
    }
    // The zone whose abbreviation the TimeZoneGMT label shows.
    void setLocalZone(const QTimeZone &zone)
    {
        localZone_ = zone;
        zone_ = {};
    }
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
    // The clock labels are set on every refresh, but most of their texts
    // change once a minute or once a day: each part below is made again
    // only when the part of the moment it shows (or what it is made with)
    // differs from the one it was made for.
    struct DayTexts {
        QDate date;
        // The date part of DateTimeShort, DateTime and DateTimeCn, with the
        // space before the time.
        QString shortDate, longDate, dateCn;
    };
    struct MinuteTexts {
        bool valid = false;
        int hour = 0, minute = 0;
        bool is12hr = false;
        TPrefixZeroStyle style = TPrefixZeroStyle::Auto;
        QString time, time0, hour12or24, hour0, hourTens, hourDigits, hourCn;
        QString hourPercent, hourPercent24, hour12Per60, dayOrNight;
    };
    struct UptimeTexts {
        qint64 wholeMinutes = -1;
        // UpTime and UpTimeCn up to their seconds.
        QString head, headCn, days, hours, minutes;
    };
    // The abbreviation of the local zone for the wall times from fromMs up
    // to untilMs (milliseconds of the wall time read as UTC).
    struct ZoneText {
        qint64 fromMs = 0, untilMs = 0;
        QString gmt;
    };

    void setClockLabels(const QDateTime &t, const DateTimeSettings &settings, const Setter &set);
    void setCalendarLabels(const QDateTime &t, const Setter &set) const;
    const DayTexts &dayTexts(const QDateTime &t);
    const MinuteTexts &minuteTexts(const QDateTime &t, const DateTimeSettings &settings);
    const UptimeTexts &uptimeTexts(qint64 upMs);
    const QString &zoneText(const QDateTime &t);

    std::function<QDateTime()> utcNow_;
    std::function<qint64()> uptimeMs_;
    std::function<QString(const QString &)> translate_;
    QLocale locale_;
    QTimeZone localZone_;
    QDate lastDate_;
    DayTexts day_;
    MinuteTexts minute_;
    UptimeTexts uptime_;
    ZoneText zone_;
};

// "GMT" for offset 0, else "GMT+08", "GMT-03:30".
QString GmtAbbreviation(int offsetSeconds);

// The "DateTimeData" source. Its members are the zone settings above; the
// time it last computed reads as DateTime (and Date). Writing Date moves
// the day offset so that the given date is shown.
class TvtDateTimeData : public TvtDataSource
{
    Q_OBJECT
    Q_PROPERTY(QString TimeZoneName READ TimeZoneName WRITE SetTimeZoneName)
    Q_PROPERTY(float TimeZoneOffset READ TimeZoneOffset WRITE SetTimeZoneOffset)
    Q_PROPERTY(QString TimeZoneGMT READ TimeZoneGMT WRITE SetTimeZoneGMT)
    Q_PROPERTY(bool Is12hr READ Is12hr WRITE SetIs12hr)
    Q_PROPERTY(bool DST READ DST WRITE SetDST)
    Q_PROPERTY(QDateTime DateTime READ DateTime WRITE SetDateTime)
    Q_PROPERTY(QDate Date READ Date WRITE SetDate STORED false)
    Q_PROPERTY(int OffsetDay READ OffsetDay WRITE SetOffsetDay)
    // TPrefixZeroStyle as its stored integer.
    Q_PROPERTY(int PrefixZeroStyle READ PrefixZeroStyle WRITE SetPrefixZeroStyle)

public:
    explicit TvtDateTimeData(QObject *AOwner = nullptr);
    ~TvtDateTimeData() override;

    // Every live date-and-time source, in creation order.
    static const QList<TvtDateTimeData *> &AllDateTimeSources();

    QString TimeZoneName() const { return m_settings.timeZoneName; }
    void SetTimeZoneName(const QString &v) { m_settings.timeZoneName = v; }
    float TimeZoneOffset() const { return float(m_settings.timeZoneOffset); }
    void SetTimeZoneOffset(float v);
    // Kept for the theme; no label shows it.
    QString TimeZoneGMT() const { return m_timeZoneGMT; }
    void SetTimeZoneGMT(const QString &v) { m_timeZoneGMT = v; }
    bool Is12hr() const { return m_settings.is12hr; }
    void SetIs12hr(bool v) { m_settings.is12hr = v; }
    bool DST() const { return m_settings.dst; }
    void SetDST(bool v) { m_settings.dst = v; }
    // The zone time plus the day offset, as last computed (fields are the
    // wall time, in Qt::UTC spec).
    QDateTime DateTime() const { return m_curDateTime; }
    // A different value is taken, then the refresh computes it anew.
    void SetDateTime(const QDateTime &v);
    QDate Date() const { return m_curDateTime.date(); }
    // Shows that date from the next refresh on (an invalid date is ignored).
    void SetDate(const QDate &v);
    int OffsetDay() const { return m_settings.offsetDay; }
    void SetOffsetDay(int v);
    int PrefixZeroStyle() const { return int(m_settings.prefixZeroStyle); }
    // Values outside 0..2 give Auto.
    void SetPrefixZeroStyle(int v);

    const DateTimeSettings &settings() const { return m_settings; }
    // "d" by day (06:00 to 18:59), "n" by night, as last computed.
    QString dayOrNight() const { return m_dayOrNight; }
    // The date of the last calendar labels (invalid before the first).
    QDate LastDate() const { return m_labels.lastDate(); }
    // Where the clock, uptime, locale and zone can be replaced.
    DateTimeLabels &labels() { return m_labels; }

    // Declared for themes that want them; nothing fires them.
    Notify OnShowSelectDate;
    Notify OnShowSetting;

    void UpdateLabels() override;
    // The base keys, then "DST", "Is12hr" and "PrefixZeroStyle"; the
    // theme's config.ini is saved.
    void SaveConfig() override;
    TFmSettingPageBase *InitSettingPage() override;

private:
    DateTimeSettings m_settings;
    DateTimeLabels m_labels;
    QDateTime m_curDateTime;
    QString m_timeZoneGMT;
    QString m_dayOrNight;
};
