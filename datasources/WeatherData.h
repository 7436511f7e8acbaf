#pragma once
// The weather source ("WeatherData"): the city (looked up by the machine's
// network address, or chosen by the user), its current conditions and a
// 15-day daily forecast from a weather web service, turned into labels:
// city and unit texts, the current conditions, 36 labels for each day and a
// few for today. The labels of the last complete update are kept in a cache
// file per city, so a theme shows weather before the first fetch ends.
//
// The service is configured in settings.ini, section "Weather":
//   ApiBase       base address of the weather service ("https://…")
//   LocateBase    base address of the city-by-address lookup
//   LocateBaseCn  the same, used when the interface is Simplified Chinese
//                 (LocateBase when empty)
//   ApiKey        the service key; without it nothing is fetched
// None of them is built in. The key is sent only over https (or to the
// loopback address) and never written to a log, a label or a theme file;
// settings.ini is kept readable by its owner only once it holds a key.
//
// The per-theme settings live in the theme's config.ini section named after
// the source; the program-wide ones (units, language, the city) in
// settings.ini section "Weather", so a city chosen once serves every theme.
// A city found by the network address stays in settings.ini only: a theme
// package never carries where its user lives.
#include "datasources/DataSource.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <memory>

class JsonNode;

// ---- service settings -------------------------------------------------------

inline constexpr char WeatherSection[] = "Weather";

struct WeatherServiceSettings
{
    QString apiBase;
    QString locateBase;
    QString locateBaseCn;
    QString apiKey;

    // settings.ini section "Weather" as it stands (UI thread).
    static WeatherServiceSettings read();
};

// Makes settings.ini readable and writable by its owner only when it holds a
// service key; true when it does not hold one or the mode is set.
bool ProtectSettingIniHoldingKey();

// ---- language, city codes, addresses ----------------------------------------

// The service's language code of a Windows locale identifier ("en" for any
// not listed): 2052 "zh-cn", 1028 "zh-tw", 1031 "de", 1036 "fr", 3079 "de"…
QString GetWeatherLangCodeOfLcid(int lcid);
// The Windows locale identifier of a locale (1033 when none is known).
int WindowsLcidOfLocale(const QLocale &locale);
// The language code of the user's locale.
QString GetWeatherLangCode();

// A city code is one or more ASCII letters, digits, "_" or "-": it goes into
// addresses and names the city's cache file.
bool IsValidCityCode(const QString &code);

// The template with its first "#citycode#" and first "#lang#" (case-sensitive)
// replaced by the percent-encoded city code and language.
QString FormatURL(const QString &urlTemplate, const QString &citycode, const QString &lang);

// The search text trimmed and URL-encoded, blanks as "+".
QString EncodeSearchText(const QString &text);

// ---- icon names ---------------------------------------------------------------

// The theme's icon name of a service icon number ("sun", "moon_cloudy", "na"):
// at night sun turns into moon and cloudy into moon_cloudy.
QString GetThemeWeatherIconName(int icon, bool isDayTime);
// The simple icon name; at night only 7 differs (moon_cloudy).
QString GetSimpleWeatherIcon(int icon, bool isDayTime);
// The detailed icon name of a number text (one leading "0" ignored).
QString GetWeatherIconName(const QString &iconText);
// The icon number read from a text; -1 when it is none.
int WeatherIconNumber(const QString &iconText);

// ---- locations ----------------------------------------------------------------

struct WeatherCity
{
    QString key;           // the service's location key (a valid city code)
    QString localizedName; // the city's name
    QString fullName;      // country, region and city joined by commas
};

// The city of a location object; an empty key when it has none or an
// unusable one.
WeatherCity ParseWeatherCity(JsonNode *location);
// The cities of a search reply (an array of location objects), those with
// an unusable key left out; empty when it does not parse.
QList<WeatherCity> ParseWeatherCities(const QString &reply);

// The city search of the settings page, blocking (run it on a worker): the
// cities the service knows for the text; empty without a key, an address or
// an answer, and then `failure` (when given) says why in the user's words.
QList<WeatherCity> SearchWeatherCities(const WeatherServiceSettings &service, const QString &text,
                                       const QString &lang,
                                       std::shared_ptr<const std::atomic<bool>> cancel = {},
                                       QString *failure = nullptr);

// ---- the source ---------------------------------------------------------------

class TvtWeatherData : public TvtAsynDataSource
{
    Q_OBJECT
    Q_PROPERTY(QString displayCityName READ displayCityName WRITE SetdisplayCityName)
    Q_PROPERTY(QString lang READ lang WRITE Setlang)
    Q_PROPERTY(QString citycode READ citycode WRITE Setcitycode)
    Q_PROPERTY(QString cityName READ cityName WRITE SetcityName)
    Q_PROPERTY(QString fullCityName READ fullCityName WRITE SetfullCityName)
    Q_PROPERTY(bool IsMetric READ IsMetric WRITE SetIsMetric)
    Q_PROPERTY(bool IsAutoLocation READ IsAutoLocation WRITE SetIsAutoLocation)
    Q_PROPERTY(QString sun READ sun WRITE Setsun)
    Q_PROPERTY(QString sun_cloudy READ sun_cloudy WRITE Setsun_cloudy)
    Q_PROPERTY(QString cloudy READ cloudy WRITE Setcloudy)
    Q_PROPERTY(QString haze READ haze WRITE Sethaze)
    Q_PROPERTY(QString fog READ fog WRITE Setfog)
    Q_PROPERTY(QString windy READ windy WRITE Setwindy)
    Q_PROPERTY(QString rain READ rain WRITE Setrain)
    Q_PROPERTY(QString lightning READ lightning WRITE Setlightning)
    Q_PROPERTY(QString snow READ snow WRITE Setsnow)
    Q_PROPERTY(QString moon READ moon WRITE Setmoon)
    Q_PROPERTY(QString moon_cloudy READ moon_cloudy WRITE Setmoon_cloudy)

public:
    static constexpr int kDefaultInterval = 10800000; // 3 hours
    static constexpr int kDayCount = 15;
    // The first try again after a failed fetch; each further failure doubles
    // it, up to the update interval.
    static constexpr int kFirstRetryMs = 60000;
    // For tests and embedders that cannot wait a minute; 0 restores it.
    static void SetFirstRetryDelay(int ms);
    // Milliseconds until the next try after a failure, 0 when none waits.
    int RetryDelay() const;

    // What the user is told of the weather shown: why the last update gave
    // none (empty when it did) and when; when the next try comes (invalid
    // when none waits sooner than the update interval); and which city and
    // update the figures shown belong to (empty before any update).
    QString LastProblem() const { return m_problem; }
    QDateTime LastProblemTime() const { return m_problemAt; }
    QDateTime NextTryTime() const { return m_nextTryAt; }
    QString FiguresCity() const { return m_figuresCity; }
    QDateTime FiguresTime() const { return m_figuresAt; }
    // The lines of the settings page about the state above, in the user's
    // words; empty when the weather shown is that of the city and fresh.
    QString StatusText() const;

    explicit TvtWeatherData(QObject *AOwner = nullptr);
    ~TvtWeatherData() override;

    // Every live weather source, in creation order.
    static const QList<TvtWeatherData *> &AllWeatherSources();

    // Every label the source publishes, day labels with their numbers.
    static QStringList LabelNames();
    // The names of the per-icon picture overrides, in the order a theme
    // file lists them.
    static QStringList IconOverrideNames();

    int DefaultInterval() const override { return kDefaultInterval; }

    QString displayCityName() const { return m_displayCityName; }
    void SetdisplayCityName(const QString &v) { m_displayCityName = v; }
    QString lang() const { return m_lang; }
    void Setlang(const QString &v) { m_lang = v; }
    QString citycode() const { return m_citycode; }
    // Takes an empty code or a valid one (IsValidCityCode); anything else is
    // refused (logged, the code unchanged) and gives false.
    bool Setcitycode(const QString &v);
    QString cityName() const { return m_cityName; }
    void SetcityName(const QString &v) { m_cityName = v; }
    QString fullCityName() const { return m_fullCityName; }
    void SetfullCityName(const QString &v) { m_fullCityName = v; }
    bool IsMetric() const { return m_isMetric; }
    void SetIsMetric(bool v) { m_isMetric = v; }
    bool IsAutoLocation() const { return m_isAutoLocation; }
    // Switching it on looks the city up at once.
    void SetIsAutoLocation(bool v);

    QString sun() const { return m_sun; }
    void Setsun(const QString &v) { m_sun = v; }
    QString sun_cloudy() const { return m_sun_cloudy; }
    void Setsun_cloudy(const QString &v) { m_sun_cloudy = v; }
    QString cloudy() const { return m_cloudy; }
    void Setcloudy(const QString &v) { m_cloudy = v; }
    QString haze() const { return m_haze; }
    void Sethaze(const QString &v) { m_haze = v; }
    QString fog() const { return m_fog; }
    void Setfog(const QString &v) { m_fog = v; }
    // Saved with the theme; no icon uses it.
    QString windy() const { return m_windy; }
    void Setwindy(const QString &v) { m_windy = v; }
    QString rain() const { return m_rain; }
    void Setrain(const QString &v) { m_rain = v; }
    QString lightning() const { return m_lightning; }
    void Setlightning(const QString &v) { m_lightning = v; }
    QString snow() const { return m_snow; }
    void Setsnow(const QString &v) { m_snow = v; }
    QString moon() const { return m_moon; }
    void Setmoon(const QString &v) { m_moon = v; }
    QString moon_cloudy() const { return m_moon_cloudy; }
    void Setmoon_cloudy(const QString &v) { m_moon_cloudy = v; }

    // "d" or "n" of the last current conditions, and the same as a truth.
    QString dayOrNight() const { return m_dayOrNight; }
    bool IsDayTime() const { return m_isDayTime; }
    // The last replies (trimmed), empty before the first or after a failure.
    QString strSK() const { return m_strSK; }
    QString strFC() const { return m_strFC; }

    // Unit texts, metric first: "C"/"F", "km/h"/"mph", "mb"/"inHg", "km"/"mi".
    QString getTempUnit() const;
    QString getWindSpeedUnit() const;
    QString getPressureUnit() const;
    QString getVisibilityUnit() const;
    // A temperature text in the chosen unit ("--" stays).
    QString TransTemp(const QString &text) const;
    // The picture of an icon number: the theme's override of its theme
    // name, else the program's weather picture of that name.
    QString IconPath(int icon, bool isDayTime) const;

    void InitFinished() override;
    void UpdateLabels() override;
    // settings.ini "Weather" first, then the theme's section (which wins).
    void LoadConfig() override;
    // The theme's section (the city only when the user chose it), then
    // settings.ini "Weather"; both saved.
    void SaveConfig() override;
    TFmSettingPageBase *InitSettingPage() override;

signals:
    // After every update that asked the service, good or failed.
    void StatusChanged();

protected:
    Fetch DoGetData() override;
    void TakeFetchResult(const QVariant &result) override;

private:
    void setCurrentLabels(JsonNode *current);
    void setDayLabels(JsonNode *days);
    QString overrideOf(const QString &themeName) const;
    void scheduleRetry(bool failed);

    QString m_citycode;
    QString m_fullCityName;
    QString m_cityName;
    QString m_displayCityName;
    QString m_lang;
    bool m_isAutoLocation = true;
    QString m_windy, m_lightning, m_rain, m_haze, m_cloudy, m_moon, m_moon_cloudy, m_sun, m_snow, m_fog,
        m_sun_cloudy;
    bool m_isMetric = true;
    QString m_dayOrNight;
    bool m_isDayTime = true;
    QString m_strSK;
    QString m_strFC;
    // The last fetch asked the service (a key and an address were there).
    bool m_attempted = false;
    // Why the last fetch gave no weather, empty when it did (in the user's
    // words), and when.
    QString m_problem;
    QDateTime m_problemAt;
    QDateTime m_nextTryAt;
    // The city and time of the figures the labels show.
    QString m_figuresCity;
    QDateTime m_figuresAt;
    int m_failures = 0;
    QTimer m_retry;
};
