/*
 * Fetches a city's weather over HTTP and publishes it as labels. DoGetData copies the settings and
 * returns a job that may first look up the city and then asks for the current conditions and the
 * forecast. The job touches no member and hands back a map; TakeFetchResult moves that map into
 * members, and UpdateLabels parses the kept replies, sets the labels and plans a retry after a
 * failure. The free functions map icon numbers, languages and city records, and also serve a city
 * search that works without a source.
 */
#include "datasources/WeatherData.h"

#include "datasources/SettingPageWeather.h"
#include "foundation/DateUtils.h"
#include "foundation/DebugLog.h"
#include "foundation/Http.h"
#include "foundation/IniStore.h"
#include "foundation/JsonRoutines.h"
#include "foundation/Lang.h"
#include "foundation/Paths.h"
#include "foundation/ValueText.h"
#include "platform/json/JsonNode.h"
#include "platform/os/CodePage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QVariantMap>

#include <algorithm>
#include <atomic>
#include <set>

namespace {

// The sources alive now, not owned: the constructor adds each one and the destructor takes it out.
// A local static is built on first use, so the list exists however early a source is made.
QList<TvtWeatherData *> &registry()
{
    static QList<TvtWeatherData *> sources;
    return sources;
}

// ---- service settings ---------------------------------------------------------

QString settingKeyText(const char *key)
{
    return ReadSettingStr(QString::fromLatin1(WeatherSection), QString::fromLatin1(key), QString()).trimmed();
}

// A base address the key may be sent to: https, or plain http to this
// machine (a local test service or proxy).
bool mayCarryKey(const QString &base)
{
    // An empty or malformed base is refused here. The host is compared without the brackets an
    // IPv6 address has in a URL, since QUrl strips them.
    const QUrl url(base);
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    const QString host = url.host().toLower();
    return scheme == QLatin1String("http")
        && (host == QLatin1String("127.0.0.1") || host == QLatin1String("localhost") || host == QLatin1String("::1"));
}

QString trimBase(QString base)
{
    base = base.trimmed();
    // The request paths begin with a slash, so every trailing one is removed to keep the joined
    // address from holding two in a row.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base;
}

// Each problem with the service settings is logged once per process, never
// with the key or an address that could hold it.
void logOnce(std::atomic<bool> &done, const QString &text)
{
    // The exchange sets the flag and reads its old value in one step, so of several threads
    // arriving together just one logs.
    if (!done.exchange(true))
        DebugLog(text);
}

std::atomic<bool> g_loggedNoKey{false};
std::atomic<bool> g_loggedNoBase{false};
std::atomic<bool> g_loggedPlainHttp{false};

// ---- request templates --------------------------------------------------------

const QString kLocatePath = QStringLiteral("/weather/findcitybyip.php?lang=#lang#");
// Ends where the key goes: the request is this path, the encoded key and then the query. FormatURL
// fills the two halves separately and never handles the key.
const QString kCurrentPath = QStringLiteral("/currentconditions/v1/#citycode#.json?apikey=");
const QString kCurrentQuery = QStringLiteral("&details=true&language=#lang#");
const QString kForecastPath = QStringLiteral("/forecasts/v1/daily/15day/#citycode#.json?apikey=");
// Metric figures are asked for whatever unit the user chose, because setDayLabels treats every
// figure as Celsius or km/h and converts it itself.
const QString kForecastQuery = QStringLiteral("&details=true&language=#lang#&metric=true");
const QString kSearchPath = QStringLiteral("/locations/v1/cities/autocomplete.json?apikey=");

QString encodedKey(const QString &key)
{
    // Percent-encoding keeps a key with reserved characters in one piece: "a+b&c" becomes
    // "a%2Bb%26c" and cannot start another query parameter.
    return QString::fromLatin1(QUrl::toPercentEncoding(key));
}

// Makes the limits for a request: 10 seconds to connect, 20 seconds in total and 4 MiB of reply.
// The cancel flag is shared with its owner, so it stays valid for as long as these options exist.
HttpOptions requestOptions(std::shared_ptr<const std::atomic<bool>> cancel)
{
    HttpOptions options;
    options.connectTimeoutMs = 10000;
    options.totalTimeoutMs = 20000;
    options.maxBytes = 4 * 1024 * 1024;
    options.cancel = std::move(cancel);
    return options;
}

// A reply's text: UTF-8 unless a byte-order mark says UTF-16 (either
// order) or UTF-8; bytes that are no UTF-8 are read in the legacy code page.
QString decodeReply(const QByteArray &body)
{
    return DecodeTextBytes(body).text;
}

// Exactly one of the two texts is filled after getText, so callers may test either one to tell
// success from failure.
struct GetResult
{
    QString text;  // trimmed; empty when the request failed
    QString error; // why it failed, without the address
};

GetResult getText(const QString &url, const HttpOptions &options)
{
    const HttpReply reply = HttpGetBytes(url, options);
    // A failure without a reason gets a general one, since an empty error text would read as
    // success.
    if (!reply.ok)
        return {QString(), reply.error.isEmpty() ? QStringLiteral("no answer") : reply.error};
    GetResult result{decodeReply(reply.body).trimmed(), QString()};
    // A reply of nothing but white space counts as a failure, so callers do not have to tell it
    // from a usable answer.
    if (result.text.isEmpty())
        result.error = QStringLiteral("the answer is empty");
    return result;
}

// The starting delay of scheduleRetry, shared by all sources of the process and changed through
// SetFirstRetryDelay.
int g_firstRetryMs = TvtWeatherData::kFirstRetryMs;

// Builds the name from the widest part to the narrowest, leaving out missing parts:
// "France,Brittany,Brest". An area named like the city is dropped, so the same word does not
// appear twice in a row.
QString fullNameOf(JsonNode *location, const QString &cityName)
{
    const QString country = GetJsonPathStr(location, QStringLiteral("Country.LocalizedName"), QString());
    const QString area = GetJsonPathStr(location, QStringLiteral("AdministrativeArea.LocalizedName"), QString());
    QString full;
    if (!country.isEmpty())
        full += country + QLatin1Char(',');
    if (!area.isEmpty() && area != cityName)
        full += area + QLatin1Char(',');
    return full + cityName;
}

// ---- icons --------------------------------------------------------------------

QString themeIconName(int icon)
{
    switch (icon) {
    case 1: case 2: case 30:
        return QStringLiteral("sun");
    case 3:
        return QStringLiteral("sun_cloudy");
    case 4: case 6: case 7: case 8: case 31:
        return QStringLiteral("cloudy");
    case 5:
        return QStringLiteral("haze");
    case 11:
        return QStringLiteral("fog");
    case 12: case 13: case 14: case 18: case 39: case 40: case 41:
        return QStringLiteral("rain");
    case 15: case 16: case 17: case 42:
        return QStringLiteral("lightning");
    case 19: case 20: case 21: case 22: case 23: case 24: case 25: case 26: case 29: case 43: case 44:
        return QStringLiteral("snow");
    case 32:
        return QStringLiteral("wind");
    case 33: case 34:
        return QStringLiteral("moon");
    case 35: case 36: case 37: case 38:
        return QStringLiteral("moon_cloudy");
    default:
        return QStringLiteral("na");
    }
}

// Folds the theme names into a smaller set: "sun_cloudy" and "wind" become "cloudy", and "haze"
// becomes "fog". The other names pass through unchanged.
QString simpleIconName(int icon)
{
    const QString theme = themeIconName(icon);
    if (theme == QLatin1String("sun_cloudy") || theme == QLatin1String("wind"))
        return QStringLiteral("cloudy");
    if (theme == QLatin1String("haze"))
        return QStringLiteral("fog");
    return theme;
}

// ---- label names --------------------------------------------------------------

const char *const kCityLabels[] = {"cityName",       "cityCode",      "fullCityName",   "displayCityName", "TempUnit",
                                   "windSpeedUnit",  "PressureUnit",  "VisibilityUnit", "lastRefreshTime"};
// These names must stay equal to the ones setCurrentLabels sets, including the leading percent
// sign of "%dayOrNight"; LabelNames announces them from here.
const char *const kCurrentLabels[] = {
    "curCityLink",          "curPressure",          "curPressureImp",        "curVisibility",
    "curVisibilityImp",     "curWindSpeed",         "curTemp",               "curTempWithUnit",
    "curRealFeel",          "curHumidity",          "%dayOrNight",           "curWeatherText",
    "curWeatherIconNum",    "curWeatherIcon",       "curSimpleWeatherIcon",  "curVtsWeatherIconName",
    "curWeatherIconPath",   "curWindDirection",     "curWindDirectionEn",    "curWindDirectionDegree",
    "curDewPoint",          "curUVIndex",           "curUVText",             "updateTime",
    "updateEpochTime",      "updateMinutesAgo"};
// Name stems: LabelNames and setDayLabels both append the day number counted from 1, so "highTemp"
// becomes "highTemp1" for the first forecast day.
const char *const kDayLabels[] = {
    "date",           "rainprobability",   "moonIcon",          "moonPhaseDesc",      "moonPhaseTxt",
    "moonRise",       "moonSet",           "sunRise",           "sunSet",             "week",
    "weekShort",      "weekEn",            "weekEnShort",       "weekCn",             "month",
    "monthText",      "monthEn",           "monthEnShort",      "dayNumb",            "dayNumb0",
    "dayText",        "weatherText",       "weatherDesc",       "weatherIconNum",     "weatherIcon",
    "simpleWeatherIcon", "weatherIconPath", "highTemp",         "lowTemp",            "%highRealFeelTemp",
    "%lowRealFeelTemp", "%windSpeed",       "%windSpeedWithUnit", "%windGustSpeed",   "%windGustSpeedWithUnit",
    "%windGustDirection"};
// These carry no day number. The moon and sun times are taken from the forecast day dated today,
// and the UV pair from that day or the first one.
const char *const kTodayLabels[] = {"moonRise", "moonSet", "sunRise", "sunSet", "UVindex", "UVText"};

// ---- languages ----------------------------------------------------------------

struct LcidCode
{
    int lcid;
    const char *code;
};

// Exact matches of a Windows language identifier, searched before the fallback by primary language
// in GetWeatherLangCodeOfLcid. A region needs an entry here only when that fallback would give it
// the wrong code.
const LcidCode kLangCodes[] = {
    {1026, "bg"},  {1027, "ca"},  {1028, "zh-tw"}, {3076, "zh-tw"}, {4100, "zh-tw"}, {5124, "zh-tw"},
    {1029, "cs"},  {1030, "da"},  {1032, "el"},    {1034, "es"},    {2058, "es"},    {4106, "es"},
    {5130, "es"},  {6154, "es"},  {7178, "es"},    {8202, "es"},    {9226, "es"},    {10250, "es"},
    {11274, "es"}, {12298, "es"}, {13322, "es"},   {14346, "es"},   {15370, "es"},   {16394, "es"},
    {17418, "es"}, {18442, "es"}, {19466, "es"},   {20490, "es"},   {1035, "fi"},    {1037, "he"},
    {1038, "hu"},  {1040, "it"},  {2064, "it"},    {1041, "ja"},    {1042, "ko"},    {1043, "nl"},
    {2067, "nl"},  {1044, "no"},  {2068, "no"},    {1045, "pl"},    {1046, "pt-br"}, {1048, "ro"},
    {2072, "ro"},  {1049, "ru"},  {2073, "ru"},    {1050, "hr"},    {1051, "sk"},    {1053, "sv"},
    {2077, "sv"},  {1054, "th"},  {1055, "tr"},    {1057, "id"},    {1058, "uk"},    {1060, "sl"},
    {1061, "et"},  {1062, "lv"},  {1063, "lt"},    {1066, "vi"},    {1081, "hi"},    {1087, "kk"},
    {1124, "ph"},  {2052, "zh-cn"}, {2070, "pt"},  {2074, "sr"},    {3098, "sr"},    {3079, "de"},
    {5121, "ar"},  {7180, "fr"},  {9228, "fr"},    {10252, "fr"},   {11276, "fr"},   {12300, "fr"},
    {13324, "fr"}, {14348, "fr"},
};

// One row of the table that leads from a Qt locale to a Windows language identifier. The order of
// rows matters within a language, since WindowsLcidOfLocale falls back to the first.
struct LocaleLcid
{
    QLocale::Language language;
    QLocale::Territory territory; // AnyTerritory: the language's default
    int lcid;
};

// The first entry of a language is its default.
const LocaleLcid kLocaleLcids[] = {
    {QLocale::Bulgarian, QLocale::AnyTerritory, 1026},
    {QLocale::Catalan, QLocale::AnyTerritory, 1027},
    {QLocale::Chinese, QLocale::China, 2052},
    {QLocale::Chinese, QLocale::Taiwan, 1028},
    {QLocale::Chinese, QLocale::HongKong, 3076},
    {QLocale::Chinese, QLocale::Singapore, 4100},
    {QLocale::Chinese, QLocale::Macao, 5124},
    {QLocale::Czech, QLocale::AnyTerritory, 1029},
    {QLocale::Danish, QLocale::AnyTerritory, 1030},
    {QLocale::German, QLocale::Germany, 1031},
    {QLocale::German, QLocale::Switzerland, 2055},
    {QLocale::German, QLocale::Austria, 3079},
    {QLocale::German, QLocale::Luxembourg, 4103},
    {QLocale::German, QLocale::Liechtenstein, 5127},
    {QLocale::Greek, QLocale::AnyTerritory, 1032},
    {QLocale::English, QLocale::UnitedStates, 1033},
    {QLocale::English, QLocale::UnitedKingdom, 2057},
    {QLocale::Spanish, QLocale::Spain, 1034},
    {QLocale::Spanish, QLocale::Mexico, 2058},
    {QLocale::Spanish, QLocale::Guatemala, 4106},
    {QLocale::Spanish, QLocale::CostaRica, 5130},
    {QLocale::Spanish, QLocale::Panama, 6154},
    {QLocale::Spanish, QLocale::DominicanRepublic, 7178},
    {QLocale::Spanish, QLocale::Venezuela, 8202},
    {QLocale::Spanish, QLocale::Colombia, 9226},
    {QLocale::Spanish, QLocale::Peru, 10250},
    {QLocale::Spanish, QLocale::Argentina, 11274},
    {QLocale::Spanish, QLocale::Ecuador, 12298},
    {QLocale::Spanish, QLocale::Chile, 13322},
    {QLocale::Spanish, QLocale::Uruguay, 14346},
    {QLocale::Spanish, QLocale::Paraguay, 15370},
    {QLocale::Spanish, QLocale::Bolivia, 16394},
    {QLocale::Spanish, QLocale::ElSalvador, 17418},
    {QLocale::Spanish, QLocale::Honduras, 18442},
    {QLocale::Spanish, QLocale::Nicaragua, 19466},
    {QLocale::Spanish, QLocale::PuertoRico, 20490},
    {QLocale::Finnish, QLocale::AnyTerritory, 1035},
    {QLocale::French, QLocale::France, 1036},
    {QLocale::French, QLocale::Belgium, 2060},
    {QLocale::French, QLocale::Canada, 3084},
    {QLocale::French, QLocale::Switzerland, 4108},
    {QLocale::French, QLocale::Luxembourg, 5132},
    {QLocale::French, QLocale::Monaco, 6156},
    {QLocale::French, QLocale::CongoKinshasa, 9228},
    {QLocale::French, QLocale::Senegal, 10252},
    {QLocale::French, QLocale::Cameroon, 11276},
    {QLocale::French, QLocale::IvoryCoast, 12300},
    {QLocale::French, QLocale::Mali, 13324},
    {QLocale::French, QLocale::Morocco, 14348},
    {QLocale::Hebrew, QLocale::AnyTerritory, 1037},
    {QLocale::Hungarian, QLocale::AnyTerritory, 1038},
    {QLocale::Italian, QLocale::Italy, 1040},
    {QLocale::Italian, QLocale::Switzerland, 2064},
    {QLocale::Japanese, QLocale::AnyTerritory, 1041},
    {QLocale::Korean, QLocale::AnyTerritory, 1042},
    {QLocale::Dutch, QLocale::Netherlands, 1043},
    {QLocale::Dutch, QLocale::Belgium, 2067},
    {QLocale::NorwegianBokmal, QLocale::AnyTerritory, 1044},
    {QLocale::NorwegianNynorsk, QLocale::AnyTerritory, 2068},
    {QLocale::Polish, QLocale::AnyTerritory, 1045},
    {QLocale::Portuguese, QLocale::Brazil, 1046},
    {QLocale::Portuguese, QLocale::Portugal, 2070},
    {QLocale::Romanian, QLocale::Romania, 1048},
    {QLocale::Romanian, QLocale::Moldova, 2072},
    {QLocale::Russian, QLocale::Russia, 1049},
    {QLocale::Russian, QLocale::Moldova, 2073},
    {QLocale::Croatian, QLocale::AnyTerritory, 1050},
    {QLocale::Slovak, QLocale::AnyTerritory, 1051},
    {QLocale::Swedish, QLocale::Sweden, 1053},
    {QLocale::Swedish, QLocale::Finland, 2077},
    {QLocale::Thai, QLocale::AnyTerritory, 1054},
    {QLocale::Turkish, QLocale::AnyTerritory, 1055},
    {QLocale::Indonesian, QLocale::AnyTerritory, 1057},
    {QLocale::Ukrainian, QLocale::AnyTerritory, 1058},
    {QLocale::Slovenian, QLocale::AnyTerritory, 1060},
    {QLocale::Estonian, QLocale::AnyTerritory, 1061},
    {QLocale::Latvian, QLocale::AnyTerritory, 1062},
    {QLocale::Lithuanian, QLocale::AnyTerritory, 1063},
    {QLocale::Vietnamese, QLocale::AnyTerritory, 1066},
    {QLocale::Hindi, QLocale::AnyTerritory, 1081},
    {QLocale::Kazakh, QLocale::AnyTerritory, 1087},
    {QLocale::Filipino, QLocale::AnyTerritory, 1124},
    {QLocale::Serbian, QLocale::AnyTerritory, 3098},
    {QLocale::Arabic, QLocale::SaudiArabia, 1025},
    {QLocale::Arabic, QLocale::Algeria, 5121},
};

// A date in the framework's date patterns ("mm-dd", "mmmm").
QString dateText(const QDate &date, const char *pattern)
{
    // The formatter takes a date with a time, so midnight is added; the patterns used here show
    // only date fields.
    return FormatDateTimePattern(QString::fromLatin1(pattern), QDateTime(date, QTime(0, 0)));
}

} // namespace

// ---- free functions -----------------------------------------------------------

WeatherServiceSettings WeatherServiceSettings::read()
{
    // The settings are read anew on each call, so a changed key or address takes effect with the
    // next fetch and needs no restart.
    WeatherServiceSettings s;
    s.apiBase = settingKeyText("ApiBase");
    s.locateBase = settingKeyText("LocateBase");
    s.locateBaseCn = settingKeyText("LocateBaseCn");
    s.apiKey = settingKeyText("ApiKey");
    return s;
}

// Limits settings.ini to its owner while it holds a service key. True means that nothing is left
// to do, which includes having no path, no key or no file yet; false means that the mode had to
// change and could not.
bool ProtectSettingIniHoldingKey()
{
    const QString path = SettingIni().path();
    if (path.isEmpty() || settingKeyText("ApiKey").isEmpty() || !QFileInfo::exists(path))
        return true;
    const QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
    // Qt reports the rights of the owner and of the current user in separate bits, so both sets
    // are masked out. Mode 0644 leaves the group and other read bits and leads to a change; mode
    // 0600 leaves nothing, and the file is not touched.
    if ((QFile::permissions(path) & ~(ownerOnly | QFile::ReadUser | QFile::WriteUser)) == 0)
        return true;
    if (QFile::setPermissions(path, ownerOnly))
        return true;
    DebugLog(QStringLiteral("weather: settings.ini holds a service key but its mode cannot be set to 0600"));
    return false;
}

QString GetWeatherLangCodeOfLcid(int lcid)
{
    for (const LcidCode &entry : kLangCodes)
        if (entry.lcid == lcid)
            return QString::fromLatin1(entry.code);
    // German and French of their home countries (and the other regions not
    // listed) get their language rather than English.
    switch (lcid & 0x3FF) {
    case 0x07:
        return QStringLiteral("de");
    case 0x0C:
        return QStringLiteral("fr");
    default:
        return QStringLiteral("en");
    }
}

int WindowsLcidOfLocale(const QLocale &locale)
{
    int languageDefault = 0;
    // An exact match of language and territory wins at once; otherwise the first row of the
    // language is remembered. German in Italy has no row of its own and so ends at 1031, the row
    // for Germany.
    for (const LocaleLcid &entry : kLocaleLcids) {
        if (entry.language != locale.language())
            continue;
        if (entry.territory == locale.territory())
            return entry.lcid;
        if (!languageDefault)
            languageDefault = entry.lcid;
    }
    // Chinese written in traditional characters outside the listed regions.
    if (locale.language() == QLocale::Chinese && locale.script() == QLocale::TraditionalChineseScript)
        return 1028;
    // A language without any row is treated as United States English.
    return languageDefault ? languageDefault : 1033;
}

QString GetWeatherLangCode()
{
    // Uses the application's default locale, which is the system's unless the program has set
    // another one.
    const QString code = GetWeatherLangCodeOfLcid(WindowsLcidOfLocale(QLocale()));
    return code.isEmpty() ? QStringLiteral("en") : code;
}

// The city code becomes part of a request path and of the name under which labels are kept. Only
// ASCII letters, digits, "_" and "-" pass, so a slash, a dot or an accented letter is refused, as
// are an empty code and one longer than 64 characters.
bool IsValidCityCode(const QString &code)
{
    if (code.isEmpty() || code.size() > 64)
        return false;
    for (const QChar c : code) {
        const ushort u = c.unicode();
        const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_'
            || u == '-';
        if (!ok)
            return false;
    }
    return true;
}

QString FormatURL(const QString &urlTemplate, const QString &citycode, const QString &lang)
{
    QString url = urlTemplate;
    // Replaces only the first occurrence of a tag, and does nothing when the template lacks it:
    // the lookup path has no city tag, so its code argument has no effect. Values are encoded, so
    // a "#" inside one turns into "%23" and cannot form a tag for the next replacement. The code
    // 12345 turns kCurrentPath into "/currentconditions/v1/12345.json?apikey=".
    auto replaceFirst = [&url](const QString &tag, const QString &value) {
        const int at = url.indexOf(tag);
        if (at >= 0)
            url.replace(at, tag.size(), QString::fromLatin1(QUrl::toPercentEncoding(value)));
    };
    replaceFirst(QStringLiteral("#citycode#"), citycode);
    replaceFirst(QStringLiteral("#lang#"), lang);
    return url;
}

QString EncodeSearchText(const QString &text)
{
    // Words are encoded one by one and joined by a plus sign, the query form of a space: "New
    // York" becomes "New+York". A plus typed by the user is encoded to "%2B" and stays distinct.
    // Two spaces in a row make an empty word and so two plus signs.
    QStringList words = text.trimmed().split(QLatin1Char(' '));
    for (QString &word : words)
        word = QString::fromLatin1(QUrl::toPercentEncoding(word));
    return words.join(QLatin1Char('+'));
}

int WeatherIconNumber(const QString &iconText)
{
    bool ok = false;
    const int n = iconText.trimmed().toInt(&ok);
    // Text that is not a whole number gives -1, which no icon table lists, so the name functions
    // answer "na" for it. Leading zeros and surrounding blanks are accepted: " 07 " gives 7.
    return ok ? n : -1;
}

QString GetThemeWeatherIconName(int icon, bool isDayTime)
{
    const QString name = themeIconName(icon);
    // At night the two names that have a moon counterpart are exchanged: icon 1 changes from "sun"
    // to "moon" and icon 7 from "cloudy" to "moon_cloudy". Every other name is the same by day and
    // by night.
    if (!isDayTime) {
        if (name == QLatin1String("sun"))
            return QStringLiteral("moon");
        if (name == QLatin1String("cloudy"))
            return QStringLiteral("moon_cloudy");
    }
    return name;
}

QString GetSimpleWeatherIcon(int icon, bool isDayTime)
{
    // Icon 7 alone depends on the time of day here; the other numbers go straight to the reduced
    // name set.
    if (!isDayTime && icon == 7)
        return QStringLiteral("moon_cloudy");
    return simpleIconName(icon);
}

// Gives a name from a third set, finer than the theme names, and works on the icon's text rather
// than its number. Text that matches no entry gives "na".
QString GetWeatherIconName(const QString &iconText)
{
    QString t = iconText;
    // One leading zero is dropped so that "07" matches "7". A lone "0" becomes empty and gives
    // "na".
    if (t.startsWith(QLatin1Char('0')))
        t.remove(0, 1);
    struct Entry {
        const char *names;
        const char *icon;
    };
    static const Entry kEntries[] = {
        {"1,2,30,31", "sun"},         {"3,4,6", "partlycloudy"},   {"5", "sun_haze"},
        {"7,8", "cloudy"},            {"11", "fog"},               {"12,18", "rain"},
        {"13,39,40", "rain_clouds"},  {"14", "rain_sun"},          {"15,16,17,41,42", "lightning"},
        {"19,20,21", "flurries"},     {"22,23,43,44", "snow"},     {"24", "ice"},
        {"25,26", "hail"},            {"29", "rain_snow"},         {"32", "wind"},
        {"33,34", "moon"},            {"35,36,38", "moon_partlycomboclouds"}, {"37", "moon_haze"},
    };
    if (t.isEmpty())
        return QStringLiteral("na");
    for (const Entry &e : kEntries)
        if (QString::fromLatin1(e.names).split(QLatin1Char(',')).contains(t))
            return QString::fromLatin1(e.icon);
    return QStringLiteral("na");
}

// Reads one location object. A returned city with an empty key means that there is none, and its
// names are then empty too; callers test the key alone.
WeatherCity ParseWeatherCity(JsonNode *location)
{
    WeatherCity city;
    if (!location || !location->isObject())
        return city;
    const QString key = GetJsonStr(location, QStringLiteral("Key"), QString()).trimmed();
    // The key comes from the network, so it must meet the same rule as a configured code before
    // anything uses it.
    if (!IsValidCityCode(key))
        return city;
    city.key = key;
    city.localizedName = GetJsonStr(location, QStringLiteral("LocalizedName"), QString());
    city.fullName = fullNameOf(location, city.localizedName);
    return city;
}

QList<WeatherCity> ParseWeatherCities(const QString &reply)
{
    QList<WeatherCity> cities;
    const std::unique_ptr<JsonNode> doc = JsonNode::parseText(reply);
    if (!doc || !doc->isArray())
        return cities;
    for (int i = 0; i < doc->count(); ++i) {
        const WeatherCity city = ParseWeatherCity(doc->at(i));
        // Entries without a usable key are left out, so the result can be shorter than the reply's
        // array. An unreadable reply and an empty array both give an empty list.
        if (!city.key.isEmpty())
            cities.append(city);
    }
    return cities;
}

// Sends one search request and returns when it is answered, so the caller waits for the network.
// An empty list always comes with a reason in failure, if that is not null; on success failure is
// not written. The checks before the request guarantee that the key goes only to a base that
// mayCarryKey accepts.
QList<WeatherCity> SearchWeatherCities(const WeatherServiceSettings &service, const QString &text,
                                       const QString &lang, std::shared_ptr<const std::atomic<bool>> cancel,
                                       QString *failure)
{
    auto fail = [failure](const QString &why) {
        if (failure)
            *failure = why;
        return QList<WeatherCity>();
    };
    const QString base = trimBase(service.apiBase);
    if (service.apiKey.isEmpty() || base.isEmpty() || !mayCarryKey(base))
        return fail(Lang(QStringLiteral("No weather service is set up, so no city can be searched.")));
    if (text.trimmed().isEmpty())
        return fail(Lang(QStringLiteral("Type a city name to search for.")));
    const QString url = base + kSearchPath + encodedKey(service.apiKey) + QStringLiteral("&q=")
        + EncodeSearchText(text) + QStringLiteral("&language=") + QString::fromLatin1(QUrl::toPercentEncoding(lang));
    const GetResult reply = getText(url, requestOptions(std::move(cancel)));
    if (!reply.error.isEmpty())
        return fail(Lang(QStringLiteral("The search failed: %1")).arg(reply.error));
    // The reply is parsed here before ParseWeatherCities does it again, because an empty list from
    // that function cannot tell an unreadable answer from one without cities, and the user gets a
    // different message for each.
    const std::unique_ptr<JsonNode> doc = JsonNode::parseText(reply.text);
    if (!doc || !doc->isArray())
        return fail(Lang(QStringLiteral("The search failed: the service's answer could not be read.")));
    const QList<WeatherCity> cities = ParseWeatherCities(reply.text);
    if (cities.isEmpty())
        return fail(Lang(QStringLiteral("No city of that name was found.")));
    return cities;
}

// ---- the source ---------------------------------------------------------------

TvtWeatherData::TvtWeatherData(QObject *AOwner) : TvtAsynDataSource(AOwner)
{
    registry().append(this);
    m_retry.setSingleShot(true);
    // The state is asked when the timer fires, not when it is started: a source that was disabled
    // or is being freed in the meantime does not fetch.
    connect(&m_retry, &QTimer::timeout, this, [this] {
        if (!IsFreeing() && GetEnabled())
            Refresh();
    });
    SetInterval(kDefaultInterval);
    m_lang = GetWeatherLangCode();
    if (m_lang.isEmpty())
        m_lang = QStringLiteral("en");
}

TvtWeatherData::~TvtWeatherData()
{
    // Freeing is announced before anything is taken down, so that UpdateLabels and the retry
    // handler, which both ask for it, do nothing from here on.
    BeginFreeing();
    m_retry.stop();
    registry().removeOne(this);
}

const QList<TvtWeatherData *> &TvtWeatherData::AllWeatherSources()
{
    // This is the live list and not a copy, so it changes as sources come and go; copy it before a
    // loop that creates or deletes sources.
    return registry();
}

QStringList TvtWeatherData::LabelNames()
{
    QStringList names;
    for (const char *n : kCityLabels)
        names << QString::fromLatin1(n);
    for (const char *n : kCurrentLabels)
        names << QString::fromLatin1(n);
    // The day loop is the outer one, so all labels of day 1 come before those of day 2.
    for (int day = 1; day <= kDayCount; ++day)
        for (const char *n : kDayLabels)
            names << QString::fromLatin1(n) + QString::number(day);
    for (const char *n : kTodayLabels)
        names << QString::fromLatin1(n);
    return names;
}

QStringList TvtWeatherData::IconOverrideNames()
{
    return {QStringLiteral("sun"),  QStringLiteral("sun_cloudy"), QStringLiteral("cloudy"),
            QStringLiteral("haze"), QStringLiteral("fog"),        QStringLiteral("windy"),
            QStringLiteral("rain"), QStringLiteral("lightning"),  QStringLiteral("snow"),
            QStringLiteral("moon"), QStringLiteral("moon_cloudy")};
}

bool TvtWeatherData::Setcitycode(const QString &v)
{
    const QString code = v.trimmed();
    // An empty code is accepted and clears the city. A refused code leaves the present one in
    // place, and the log shows at most its first 80 characters.
    if (!code.isEmpty() && !IsValidCityCode(code)) {
        DebugLog(QStringLiteral("weather: the city code \"%1\" of source %2 is refused: only letters, digits, "
                                "\"_\" and \"-\" are allowed")
                     .arg(code.left(80), objectName()));
        return false;
    }
    m_citycode = code;
    return true;
}

void TvtWeatherData::SetIsAutoLocation(bool v)
{
    if (v == m_isAutoLocation)
        return;
    m_isAutoLocation = v;
    // Only switching the lookup on calls for a fetch, since the city may then change. While the
    // source is initialising, the value is just stored.
    if (v && !IsIniting())
        ForceRefresh();
}

QString TvtWeatherData::getTempUnit() const
{
    return m_isMetric ? QStringLiteral("C") : QStringLiteral("F");
}

QString TvtWeatherData::getWindSpeedUnit() const
{
    return m_isMetric ? QStringLiteral("km/h") : QStringLiteral("mph");
}

QString TvtWeatherData::getPressureUnit() const
{
    return m_isMetric ? QStringLiteral("mb") : QStringLiteral("inHg");
}

// The units choose only the unit label. Both the metric and the imperial visibility are published,
// in curVisibility and curVisibilityImp, and the same holds for pressure.
QString TvtWeatherData::getVisibilityUnit() const
{
    return m_isMetric ? QStringLiteral("km") : QStringLiteral("mi");
}

QString TvtWeatherData::TransTemp(const QString &text) const
{
    // The text must be in Celsius. Both requests see to that: current conditions are read from the
    // Metric branch, and the forecast is asked for with metric=true.
    return m_isMetric ? text : CelsiusToFahrenheitText(text);
}

QString TvtWeatherData::overrideOf(const QString &themeName) const
{
    const std::pair<const char *, const QString *> overrides[] = {
        {"sun", &m_sun},   {"sun_cloudy", &m_sun_cloudy}, {"cloudy", &m_cloudy}, {"haze", &m_haze},
        {"fog", &m_fog},   {"rain", &m_rain},             {"lightning", &m_lightning}, {"snow", &m_snow},
        {"moon", &m_moon}, {"moon_cloudy", &m_moon_cloudy},
    };
    // The comparison uses the name after the day or night exchange, so a clear night looks for the
    // moon override and not the sun one. A name without a row gives an empty text, which IconPath
    // takes as no override.
    for (const auto &[name, value] : overrides)
        if (themeName == QLatin1String(name))
            return *value;
    return QString();
}

// Chooses in three steps: the picture set for this source, then the weather folder below the
// resource path, then the bare file name. Only the folder is checked for existence, not the
// picture itself.
QString TvtWeatherData::IconPath(int icon, bool isDayTime) const
{
    const QString name = GetThemeWeatherIconName(icon, isDayTime);
    const QString own = overrideOf(name);
    if (!own.isEmpty())
        return own;
    const QString folder = ResPath() + QStringLiteral("Images/Weather");
    if (!ResPath().isEmpty() && QFileInfo(folder).isDir())
        return folder + QLatin1Char('/') + name + QStringLiteral(".png");
    return name + QStringLiteral(".png");
}

// ---- settings -----------------------------------------------------------------

void TvtWeatherData::LoadConfig()
{
    // A source without a name has no place for its settings, and in edit mode nothing is loaded;
    // SaveConfig refuses under the same two conditions.
    if (objectName().trimmed().isEmpty() || IsEditMode)
        return;
    const QString section = QString::fromLatin1(WeatherSection);
    // The present language serves as the default, so the one the constructor took from the locale
    // remains when the setting is missing.
    m_lang = ReadSettingStr(section, QStringLiteral("lang"), m_lang);
    m_isMetric = ReadSettingBool(section, QStringLiteral("IsMetric"), true);
    SetIsAutoLocation(ReadSettingBool(section, QStringLiteral("IsAutoLocation"), true));
    // Goes through the setter, so a stored code that breaks the rule is logged and not taken over.
    Setcitycode(ReadSettingStr(section, QStringLiteral("cityCode"), QString()));
    m_cityName = ReadSettingStr(section, QStringLiteral("cityName"), QString());
    m_displayCityName = ReadSettingStr(section, QStringLiteral("displayCityName"), QString());
    m_fullCityName = ReadSettingStr(section, QStringLiteral("fullCityName"), QString());
    // The base class loads last, when the fields already hold the values of the shared weather
    // section.
    TvtAsynDataSource::LoadConfig();
}

void TvtWeatherData::SaveConfig()
{
    const QString name = objectName().trimmed();
    if (name.isEmpty() || IsEditMode)
        return;
    // The values are written twice: first below the source's own name in its configuration, then
    // in the weather section of settings.ini that LoadConfig reads.
    WriteConfigBool(name, QStringLiteral("enabled"), GetEnabled());
    WriteConfigInt(name, QStringLiteral("interval"), int(Interval()), kDefaultInterval);
    WriteConfigBool(name, QStringLiteral("isMetric"), m_isMetric);
    WriteConfigBool(name, QStringLiteral("isAutoLocation"), m_isAutoLocation);
    WriteConfigStr(name, QStringLiteral("lang"), m_lang, QString());
    // A city the user chose belongs to the theme; one found by the network
    // address stays in settings.ini, out of theme packages.
    const bool keepCity = !m_isAutoLocation;
    // With automatic location an empty text is passed for the four city values, which is also
    // their default. The writes to settings.ini further down keep the real city in either case.
    WriteConfigStr(name, QStringLiteral("citycode"), keepCity ? m_citycode : QString(), QString());
    WriteConfigStr(name, QStringLiteral("cityName"), keepCity ? m_cityName : QString(), QString());
    WriteConfigStr(name, QStringLiteral("displayCityName"), keepCity ? m_displayCityName : QString(), QString());
    WriteConfigStr(name, QStringLiteral("fullCityName"), keepCity ? m_fullCityName : QString(), QString());
    SaveConfigIni();

    const QString section = QString::fromLatin1(WeatherSection);
    WriteSettingInt(section, QStringLiteral("interval"), int(Interval()), kDefaultInterval, false);
    WriteSettingBool(section, QStringLiteral("isMetric"), m_isMetric, false);
    WriteSettingBool(section, QStringLiteral("isAutoLocation"), m_isAutoLocation, false);
    WriteSettingStr(section, QStringLiteral("lang"), m_lang, QString(), false);
    WriteSettingStr(section, QStringLiteral("cityCode"), m_citycode, QString(), false);
    WriteSettingStr(section, QStringLiteral("displayCityName"), m_displayCityName, QString(), false);
    WriteSettingStr(section, QStringLiteral("cityName"), m_cityName, QString(), false);
    WriteSettingStr(section, QStringLiteral("fullCityName"), m_fullCityName, QString(), false);
    SaveSettingIni();
    // Runs after the save, when the file is sure to have been written if that succeeded, so its
    // mode is checked in the state the save left it in.
    ProtectSettingIniHoldingKey();
}

TFmSettingPageBase *TvtWeatherData::InitSettingPage()
{
    return TFmSettingPageBase::Create<TFmSettingPageWeather>(this);
}

// ---- life ---------------------------------------------------------------------

void TvtWeatherData::InitFinished()
{
    TvtAsynDataSource::InitFinished();
    if (!m_citycode.isEmpty()) {
        // Labels kept from an earlier run fill the view until the first fetch is done. They are
        // stored by city code, so without a code there is nothing to look for.
        LoadLabels(QString(), m_citycode + QStringLiteral(".~tmp"));
        // The kept labels name the city they were fetched for.
        m_figuresCity = GetLabel(QStringLiteral("displayCityName"));
        if (m_figuresCity.isEmpty())
            m_figuresCity = GetLabel(QStringLiteral("cityName"));
    }
}

// Checks the service settings and copies what the job needs. Returning an empty job means that
// nothing is fetched, and each such reason is logged once. The order of checks is key, address,
// then whether the address may receive the key.
TvtAsynDataSource::Fetch TvtWeatherData::DoGetData()
{
    const WeatherServiceSettings service = WeatherServiceSettings::read();
    if (service.apiKey.isEmpty()) {
        logOnce(g_loggedNoKey, QStringLiteral("weather: no service key (settings.ini, section \"Weather\", "
                                              "\"ApiKey\"): nothing is fetched"));
        return {};
    }
    ProtectSettingIniHoldingKey();
    const QString apiBase = trimBase(service.apiBase);
    // The Chinese lookup address is used only for a Chinese language setting and only when one is
    // given. It may remain empty, in which case the job skips the lookup. The key is not part of
    // the lookup request, so this base does not go through mayCarryKey.
    QString locateBase = trimBase(isChineseLang() && !service.locateBaseCn.isEmpty() ? service.locateBaseCn
                                                                                    : service.locateBase);
    if (apiBase.isEmpty()) {
        logOnce(g_loggedNoBase, QStringLiteral("weather: no service address (settings.ini, section \"Weather\", "
                                               "\"ApiBase\"): nothing is fetched"));
        return {};
    }
    if (!mayCarryKey(apiBase)) {
        logOnce(g_loggedPlainHttp, QStringLiteral("weather: the service address in settings.ini is not https: "
                                                  "the key is not sent, nothing is fetched"));
        return {};
    }
    // Copied before the job is made: it captures these by value, so later changes to the source do
    // not reach a running fetch, and the job does not need the source to be alive.
    const QString citycode = m_citycode;
    const QString lang = m_lang;
    const bool autoLocation = m_isAutoLocation;
    const QString key = encodedKey(service.apiKey);
    return [=](const FetchContext &context) -> QVariant {
        QVariantMap result;
        const HttpOptions options = requestOptions(context.cancelFlag());
        QString code = citycode;
        // A lookup is made when no city is known or when the location is automatic. A fixed city
        // goes straight to the weather requests.
        if ((code.isEmpty() || autoLocation) && !locateBase.isEmpty()) {
            const GetResult located = getText(locateBase + FormatURL(kLocatePath, code, lang), options);
            const QString &reply = located.text;
            // Set whether or not the request succeeds: UpdateLabels plans a retry only for a
            // result that is marked as attempted.
            result.insert(QStringLiteral("attempted"), true);
            if (!located.error.isEmpty())
                result.insert(QStringLiteral("locateError"), located.error);
            if (!reply.isEmpty()) {
                QString error;
                const std::unique_ptr<JsonNode> doc = JsonNode::parseText(reply, &error);
                // An unreadable reply leaves code alone, so the weather of the city known so far
                // is still fetched.
                if (!doc) {
                    result.insert(QStringLiteral("log"), QStringLiteral("解析location json失败：") + reply.left(2000));
                } else {
                    const WeatherCity city = ParseWeatherCity(doc.get());
                    // A readable reply without a usable city clears the code, both for the rest of
                    // this job and, through the empty "citycode" entry, in the source. No weather
                    // is then requested.
                    if (city.key.isEmpty()) {
                        result.insert(QStringLiteral("log"), QStringLiteral("从js获取cityCode为空：") + reply.left(2000));
                        code.clear();
                        result.insert(QStringLiteral("citycode"), QString());
                    } else {
                        // The weather requests below use the city just found, not the one the
                        // source had when the job was made.
                        code = city.key;
                        result.insert(QStringLiteral("located"), true);
                        result.insert(QStringLiteral("citycode"), city.key);
                        result.insert(QStringLiteral("cityName"), city.localizedName);
                        result.insert(QStringLiteral("fullCityName"), city.fullName);
                    }
                }
            }
        }
        // The cancel flag is asked between requests, so a cancelled job does not begin another
        // one. An entry that is absent from the map tells TakeFetchResult to keep its old text.
        if (!code.isEmpty() && !context.isCancelled()) {
            result.insert(QStringLiteral("attempted"), true);
            const GetResult sk = getText(
                apiBase + FormatURL(kCurrentPath, code, lang) + key + FormatURL(kCurrentQuery, code, lang), options);
            // Inserted even when empty: a failed request then replaces the previous reply, so
            // UpdateLabels does not parse old text again and the labels stay as last set.
            result.insert(QStringLiteral("sk"), sk.text);
            if (!sk.error.isEmpty())
                result.insert(QStringLiteral("skError"), sk.error);
            if (!context.isCancelled()) {
                const GetResult fc = getText(
                    apiBase + FormatURL(kForecastPath, code, lang) + key + FormatURL(kForecastQuery, code, lang),
                    options);
                result.insert(QStringLiteral("fc"), fc.text);
                if (!fc.error.isEmpty())
                    result.insert(QStringLiteral("fcError"), fc.error);
            }
        }
        return result;
    };
}

// Moves the job's map into members and settles which problem the user is told about. It sets no
// labels itself; UpdateLabels works from the texts and flags left here.
void TvtWeatherData::TakeFetchResult(const QVariant &value)
{
    const QVariantMap result = value.toMap();
    m_attempted = result.value(QStringLiteral("attempted")).toBool();
    m_problem.clear();
    if (result.contains(QStringLiteral("log"))) {
        DebugLog(result.value(QStringLiteral("log")).toString());
        m_problem = Lang(QStringLiteral("the city lookup gave no city"));
    }
    // Every failure goes to the log, but m_problem holds one text and a later row replaces an
    // earlier one: when both weather requests fail, the forecast's reason is shown.
    const std::pair<const char *, const char *> failures[] = {
        {"locateError", "the city lookup failed"},
        {"skError", "the current conditions could not be fetched"},
        {"fcError", "the forecast could not be fetched"},
    };
    for (const auto &[key, what] : failures) {
        const QString why = result.value(QLatin1String(key)).toString();
        if (why.isEmpty())
            continue;
        const QString problem = QLatin1String(what) + QStringLiteral(": ") + why;
        DebugLog(QStringLiteral("weather: ") + problem);
        // A failed lookup with the weather of the known city still fetched
        // is no failed update.
        if (qstrcmp(key, "locateError") != 0 || !result.contains(QStringLiteral("sk")))
            m_problem = Lang(QLatin1String(what)) + QStringLiteral(": ") + why;
    }
    // Tested by presence and not by value, because an empty code is a message of its own: the
    // lookup answered without a city, and the old code must go.
    if (result.contains(QStringLiteral("citycode")))
        Setcitycode(result.value(QStringLiteral("citycode")).toString());
    // The names are stored after the code has been set, so that SaveConfig writes code and names
    // of the same city. A display name chosen earlier is replaced by the found one.
    if (result.value(QStringLiteral("located")).toBool()) {
        m_cityName = result.value(QStringLiteral("cityName")).toString();
        m_displayCityName = m_cityName;
        m_fullCityName = result.value(QStringLiteral("fullCityName")).toString();
        SaveConfig();
    }
    if (result.contains(QStringLiteral("sk")))
        m_strSK = result.value(QStringLiteral("sk")).toString().trimmed();
    if (result.contains(QStringLiteral("fc")))
        m_strFC = result.value(QStringLiteral("fc")).toString().trimmed();
}

// ---- labels -------------------------------------------------------------------

void TvtWeatherData::UpdateLabels()
{
    TvtAsynDataSource::UpdateLabels();
    if (IsFreeing())
        return;
    SetLabel(QStringLiteral("cityName"), m_cityName);
    SetLabel(QStringLiteral("cityCode"), m_citycode);
    SetLabel(QStringLiteral("fullCityName"), m_fullCityName);
    SetLabel(QStringLiteral("displayCityName"), m_displayCityName);
    SetLabel(QStringLiteral("TempUnit"), getTempUnit());
    SetLabel(QStringLiteral("windSpeedUnit"), getWindSpeedUnit());
    SetLabel(QStringLiteral("PressureUnit"), getPressureUnit());
    SetLabel(QStringLiteral("VisibilityUnit"), getVisibilityUnit());
    SetLabel(QStringLiteral("lastRefreshTime"), lastRefreshTime().toString(QStringLiteral("hh:mm")));

    if (!m_strSK.isEmpty()) {
        QString error;
        const std::unique_ptr<JsonNode> sk = JsonNode::parseText(m_strSK, &error);
        // The unreadable text is dropped, so it is neither parsed again on the next update nor
        // counted as complete for the saving below.
        if (!sk) {
            m_strSK.clear();
            DebugLog(QStringLiteral("Parse weather SK error:") + error);
            m_problem = Lang(QStringLiteral("the current conditions are not readable"));
        } else if (sk->isArray() && sk->count() > 0) {
            setCurrentLabels(sk->at(0));
            // An update without a fetch behind it shows the same figures again and must not make
            // them look newer.
            if (m_attempted) {
                m_figuresCity = m_displayCityName.isEmpty() ? m_cityName : m_displayCityName;
                m_figuresAt = QDateTime::currentDateTime();
            }
        }
    }
    if (!m_strFC.isEmpty()) {
        QString error;
        const std::unique_ptr<JsonNode> fc = JsonNode::parseText(m_strFC, &error);
        if (!fc) {
            m_strFC.clear();
            DebugLog(QStringLiteral("Parse FC error:") + error);
            // Set before the retry decision below, so a reply that arrived but cannot be parsed
            // counts as a failed update, just like a request that failed.
            m_problem = Lang(QStringLiteral("the forecast is not readable"));
        } else if (JsonNode *days = fc->isObject() ? fc->find(QStringLiteral("DailyForecasts")) : nullptr;
                   days && days->isArray() && days->count() > 0) {
            setDayLabels(days);
        }
    }
    // Labels are kept for the next start only when both replies are present, so a fetch that
    // brought only one half does not replace a complete set.
    if (!m_citycode.isEmpty() && !m_strSK.isEmpty() && !m_strFC.isEmpty())
        SaveLabels(QString(), m_citycode + QStringLiteral(".~tmp"));
    if (m_attempted) {
        // Cleared at once, so that one fetch counts as at most one failure however often the
        // labels are updated afterwards.
        m_attempted = false;
        m_problemAt = m_problem.isEmpty() ? QDateTime() : QDateTime::currentDateTime();
        scheduleRetry(!m_problem.isEmpty());
        emit StatusChanged();
    }
}

QString TvtWeatherData::StatusText() const
{
    const QLocale locale;
    // Gives the time alone for today and puts the date before it for any other day.
    auto when = [&locale](const QDateTime &t) {
        const QString time = locale.toString(t.time(), QLocale::ShortFormat);
        return t.date() == QDate::currentDate() ? time : locale.toString(t.date(), QLocale::ShortFormat) + QLatin1Char(' ') + time;
    };
    QStringList lines;
    if (!m_problem.isEmpty() && m_problemAt.isValid()) {
        QString line = Lang(QStringLiteral("The last update failed at %1: %2.")).arg(when(m_problemAt), m_problem);
        // The next try is mentioned only while one is planned; scheduleRetry clears the time after
        // a success.
        if (m_nextTryAt.isValid())
            line += QLatin1Char(' ') + Lang(QStringLiteral("The next try is at %1.")).arg(when(m_nextTryAt));
        lines << line;
    }
    const QString city = m_displayCityName.isEmpty() ? m_cityName : m_displayCityName;
    // A different city comes first, since showing another town's weather matters more than its
    // age. The variant without a time is for labels loaded at start, whose time is not known. The
    // remaining lines appear only together with a problem, so a normal state gives an empty text.
    if (!m_figuresCity.isEmpty() && m_figuresCity != city && m_figuresAt.isValid())
        lines << Lang(QStringLiteral("The weather shown is still that of %1, from %2.")).arg(m_figuresCity, when(m_figuresAt));
    else if (!m_figuresCity.isEmpty() && m_figuresCity != city)
        lines << Lang(QStringLiteral("The weather shown is still that of %1.")).arg(m_figuresCity);
    else if (!m_problem.isEmpty() && m_figuresAt.isValid())
        lines << Lang(QStringLiteral("The weather shown is from %1.")).arg(when(m_figuresAt));
    else if (!m_problem.isEmpty())
        lines << Lang(QStringLiteral("No weather has been fetched yet."));
    return lines.join(QLatin1Char('\n'));
}

void TvtWeatherData::SetFirstRetryDelay(int ms)
{
    // A value of 0 or less restores the built-in delay. A retry that is already running keeps its
    // old time.
    g_firstRetryMs = ms > 0 ? ms : kFirstRetryMs;
}

int TvtWeatherData::RetryDelay() const
{
    // Gives the full length of the pending wait, not what remains of it; 0 means that no retry
    // timer is running.
    return m_retry.isActive() ? m_retry.interval() : 0;
}

void TvtWeatherData::scheduleRetry(bool failed)
{
    m_nextTryAt = QDateTime();
    if (!failed) {
        m_failures = 0;
        m_retry.stop();
        return;
    }
    // A start before the network is up must not leave hours of stale
    // weather: the next try comes soon, then later and later, never later
    // than the update interval itself.
    const qint64 interval = Interval();
    qint64 delay = g_firstRetryMs;
    // Doubles once per earlier failure and stops at the interval, which also keeps a long row of
    // failures from overflowing. With a first delay of 60 s and an interval of 600 s the waits are
    // 60, 120, 240 and 480 s; the fifth would be 960 s and is cut to 600 s.
    for (int i = 0; i < m_failures && delay < interval; ++i)
        delay *= 2;
    // Counted after the delay is worked out, so the first failure waits the undoubled time.
    ++m_failures;
    delay = std::min(delay, interval);
    m_nextTryAt = QDateTime::currentDateTime().addMSecs(delay);
    if (delay >= interval)
        return; // the timer's own tick is as soon
    m_retry.start(int(delay));
}

void TvtWeatherData::setCurrentLabels(JsonNode *c)
{
    // Missing numbers read "0" and missing texts are empty unless a fallback is given, so every
    // label gets a value even from an incomplete reply.
    auto number = [c](const char *path) { return GetJsonNumberText(c, QString::fromLatin1(path), QStringLiteral("0")); };
    auto text = [c](const char *path, const QString &fallback = QString()) {
        return GetJsonPathStr(c, QString::fromLatin1(path), fallback);
    };
    auto set = [this](const char *label, const QString &value) { SetLabel(QString::fromLatin1(label), value); };

    set("curCityLink", text("Link"));
    set("curPressure", number("Pressure.Metric.Value"));
    set("curPressureImp", number("Pressure.Imperial.Value"));
    set("curVisibility", number("Visibility.Metric.Value"));
    set("curVisibilityImp", number("Visibility.Imperial.Value"));
    // The metric speed is the only one read; the imperial figure is worked out from it, as
    // setDayLabels does for the forecast.
    const QString wind = number("Wind.Metric.Value");
    set("curWindSpeed", m_isMetric ? wind : KmToMilesText(wind));
    const QString temp = TransTemp(number("Temperature.Metric.Value"));
    set("curTemp", temp);
    set("curTempWithUnit", temp + QStringLiteral("°") + getTempUnit());
    set("curRealFeel", TransTemp(number("RealFeelTemperature.Metric.Value")));
    set("curHumidity", number("RelativeHumidity"));
    // A reply that does not say counts as day. This comes before the icon labels, which choose
    // between sun and moon pictures by it.
    m_isDayTime = GetJsonStr(c, QStringLiteral("IsDayTime"), QStringLiteral("true")) == QLatin1String("true");
    m_dayOrNight = m_isDayTime ? QStringLiteral("d") : QStringLiteral("n");
    set("%dayOrNight", m_dayOrNight);
    set("curWeatherText", GetJsonStr(c, QStringLiteral("WeatherText"), QString()));
    // The text is kept beside the number because GetWeatherIconName matches on text, while the
    // other icon functions take the parsed number.
    const QString iconText = number("WeatherIcon");
    const int icon = WeatherIconNumber(iconText);
    set("curWeatherIconNum", iconText);
    set("curWeatherIcon", GetWeatherIconName(iconText));
    set("curSimpleWeatherIcon", GetSimpleWeatherIcon(icon, m_isDayTime));
    set("curVtsWeatherIconName", GetThemeWeatherIconName(icon, m_isDayTime));
    set("curWeatherIconPath", IconPath(icon, m_isDayTime));
    set("curWindDirection", text("Wind.Direction.Localized"));
    set("curWindDirectionEn", text("Wind.Direction.English"));
    set("curWindDirectionDegree", text("Wind.Direction.Degrees", QStringLiteral("0")));
    set("curDewPoint", TransTemp(number("DewPoint.Metric.Value")));
    set("curUVIndex", GetJsonStr(c, QStringLiteral("UVIndex"), QString()));
    set("curUVText", GetJsonStr(c, QStringLiteral("UVIndexText"), QString()));
    // One time stamp feeds three labels: the local time, the raw value and the age in minutes. The
    // age is worked out when the labels are set, so it moves on with each update even without a
    // new reply.
    const QString epoch = GetJsonStr(c, QStringLiteral("EpochTime"), QString());
    set("updateTime", UnixToLocalTimeText(epoch));
    set("updateEpochTime", epoch);
    set("updateMinutesAgo", UnixToMinutesAgoText(epoch));
}

// Sets the numbered labels of up to kDayCount days and then those without a number for today. With
// fewer days in the reply, the labels of the missing ones are not touched.
void TvtWeatherData::setDayLabels(JsonNode *days)
{
    const QDate today = QDate::currentDate();
    JsonNode *uvDay = nullptr;
    try {
        for (int i = 1; i <= kDayCount && i <= days->count(); ++i) {
            // Labels count from 1 and the array from 0, so the label "date1" belongs to element 0.
            JsonNode *d = days->at(i - 1);
            const QString n = QString::number(i);
            auto number = [d](const char *path) {
                return GetJsonNumberText(d, QString::fromLatin1(path), QStringLiteral("0"));
            };
            auto text = [d](const char *path, const QString &fallback = QString()) {
                return GetJsonPathStr(d, QString::fromLatin1(path), fallback);
            };
            auto set = [this, &n](const char *label, const QString &value) {
                SetLabel(QString::fromLatin1(label) + n, value);
            };
            bool epochOk = false;
            // A date stamp that cannot be read is replaced by 0, which gives a day around the
            // start of 1970. Such an entry still gets its labels but is not taken for today.
            const qint64 epoch = GetJsonStr(d, QStringLiteral("EpochDate"), QString()).toLongLong(&epochOk);
            const QDate date = UnixToLocalDateTime(epochOk ? epoch : 0);

            set("date", GetDateFromIso(GetJsonStr(d, QStringLiteral("Date"), QString())));
            set("rainprobability", text("Day.RainProbability", QStringLiteral("0")));
            set("moonIcon", text("Moon.Age", QStringLiteral("0")));
            const QString phase = text("Moon.Phase");
            set("moonPhaseDesc", phase);
            set("moonPhaseTxt", phase);
            const QString moonRise = GetTimeFromIso(text("Moon.Rise"));
            const QString moonSet = GetTimeFromIso(text("Moon.Set"));
            const QString sunRise = GetTimeFromIso(text("Sun.Rise"));
            const QString sunSet = GetTimeFromIso(text("Sun.Set"));
            set("moonRise", moonRise);
            set("moonSet", moonSet);
            set("sunRise", sunRise);
            set("sunSet", sunSet);
            set("week", FormatLongDayName(date));
            set("weekShort", FormatShortDayName(date));
            set("weekEn", DayNameOfDate(date));
            set("weekEnShort", DayShortNameOfDate(date));
            set("weekCn", DayCharCnOfDate(date));
            set("month", dateText(date, "mm"));
            set("monthText", dateText(date, "mmmm"));
            set("monthEn", MonthNameOfDate(date));
            set("monthEnShort", MonthShortNameOfDate(date));
            set("dayNumb", dateText(date, "d"));
            set("dayNumb0", dateText(date, "dd"));
            set("dayText", dateText(date, "mm-dd"));
            set("weatherText", text("Day.ShortPhrase"));
            set("weatherDesc", text("Day.LongPhrase"));
            const QString iconText = number("Day.Icon");
            // The forecast icon describes the daytime half of the day, so the icon functions below
            // are given day and not the present time of day.
            const int icon = WeatherIconNumber(iconText);
            set("weatherIconNum", iconText);
            set("weatherIcon", GetWeatherIconName(iconText));
            set("simpleWeatherIcon", GetSimpleWeatherIcon(icon, true));
            set("weatherIconPath", IconPath(icon, true));
            set("highTemp", TransTemp(number("Temperature.Maximum.Value")));
            set("lowTemp", TransTemp(number("Temperature.Minimum.Value")));
            set("%highRealFeelTemp", TransTemp(number("RealFeelTemperature.Maximum.Value")));
            set("%lowRealFeelTemp", TransTemp(number("RealFeelTemperature.Minimum.Value")));
            const QString windText = number("Day.Wind.Speed.Value");
            const QString wind = m_isMetric ? windText : KmToMilesText(windText);
            set("%windSpeed", wind);
            set("%windSpeedWithUnit", wind + QLatin1Char(' ') + getWindSpeedUnit());
            const QString gustText = number("Day.WindGust.Speed.Value");
            const QString gust = m_isMetric ? gustText : KmToMilesText(gustText);
            set("%windGustSpeed", gust);
            set("%windGustSpeedWithUnit", gust + QLatin1Char(' ') + getWindSpeedUnit());
            set("%windGustDirection", text("Day.WindGust.Direction.Localized"));

            // The entry is recognised by its date and not by its position, since the first day of
            // a reply kept over midnight is yesterday. When no entry is today's, these four labels
            // keep their earlier values.
            if (date == today) {
                SetLabel(QStringLiteral("moonRise"), moonRise);
                SetLabel(QStringLiteral("moonSet"), moonSet);
                SetLabel(QStringLiteral("sunRise"), sunRise);
                SetLabel(QStringLiteral("sunSet"), sunSet);
                uvDay = d;
            }
            // Only a provisional choice: a later entry dated today replaces it in the block above.
            if (i == 1 && !uvDay)
                uvDay = d;
        }
    } catch (...) {
        // An exception ends the loop, so later days are skipped, while the labels already set
        // remain. The UV labels below still use a day chosen before it.
        DebugLog(QStringLiteral("Parse FC error:") + QStringLiteral("a day of the forecast could not be read"));
    }
    // Today's UV index (the first day when today is not in the forecast).
    if (uvDay) {
        // The entry is taken by its fixed position in the list and not by name; if the list is
        // shorter, the label becomes empty.
        SetLabel(QStringLiteral("UVindex"), GetJsonPathStr(uvDay, QStringLiteral("AirAndPollen[5].Value"), QString()));
        SetLabel(QStringLiteral("UVText"), GetJsonPathStr(uvDay, QStringLiteral("AirAndPollen[5].Category"), QString()));
    }
}
