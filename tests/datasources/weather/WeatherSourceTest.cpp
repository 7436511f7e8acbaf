// The weather source against a fake weather service on 127.0.0.1: every
// label of a metric and an imperial city, a reply with missing members,
// error pages and stalled replies, refused city codes, the service key kept
// out of logs, labels and theme files, the settings it keeps per theme and
// program-wide, its settings page with the city search, its layout members
// and the designer's tag catalogue.
#include "datasources/DataSourceKinds.h"
#include "datasources/SettingPageWeather.h"
#include "datasources/WeatherData.h"
#include "datasources/weather/WeatherFake.h"

#include "foundation/DateUtils.h"
#include "foundation/DebugLog.h"
#include "foundation/EditMode.h"
#include "foundation/IniStore.h"
#include "foundation/JsonRoutines.h"
#include "foundation/Paths.h"
#include "platform/ini/IniDocument.h"
#include "platform/json/JsonNode.h"
#include "support/EventLoopWait.h"
#include "support/SceneHostFake.h"

#include "datasources/SettingsDialog.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <memory>

using namespace weather_test;

namespace {

// Everything written to stderr (where the debug log goes) while it lives.
class StderrCapture
{
public:
    // Works on descriptor 2 itself rather than on the stream, so text from any writer to that
    // descriptor lands in the file, not just text written through stdio.
    explicit StderrCapture(const QString &file) : m_file(file)
    {
        // Lines still buffered belong to the time before the capture. They are written out while
        // descriptor 2 is still the old stderr, otherwise they would turn up in the file.
        FlushDebugLog();
        fflush(stderr);
        // Keeps a second descriptor on the old stderr so that stop() can put it back. A value of 0
        // or more also marks the capture as running.
        m_saved = dup(2);
        // O_TRUNC lets several captures use one file name in turn, as the loop over failing
        // replies does: each starts empty.
        const int fd = ::open(file.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // From here descriptor 2 refers to the file in its own right, so the extra descriptor can
        // be closed without ending the capture.
        dup2(fd, 2);
        ::close(fd);
    }
    // A failed ASSERT leaves a test early, without its call of stop(); the destructor then gives
    // stderr back.
    ~StderrCapture() { stop(); }
    // Ends the capture and returns what was written. A second call finds m_saved at -1, skips the
    // restoring and just reads the file again, so calling it by hand before the destructor is
    // fine.
    QString stop()
    {
        if (m_saved >= 0) {
            // Must come before the dup2 below: lines flushed after it would go to the restored
            // stderr and be missing from the returned text.
            FlushDebugLog();
            fflush(stderr);
            dup2(m_saved, 2);
            ::close(m_saved);
            // Without this the destructor would try to restore from a descriptor that is already
            // closed.
            m_saved = -1;
        }
        QFile f(m_file);
        // A file that cannot be opened reads as an empty string.
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

private:
    QString m_file;
    int m_saved = -1;
};

// Gives each test its own folder, ini files and local server. The source is not made in SetUp,
// because tests first write the settings it is to find when it starts; they call make() when those
// are in place.
class Weather : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without
        // its folder or server.
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(fake.start());
        SetDesignerBuild(false);
        // The stores have to be open before anything is written to them; configure() at the end of
        // SetUp already writes to this one.
        OpenSettingIni(dir.filePath(QStringLiteral("settings.ini")));
        OpenConfigIni(dir.filePath(QStringLiteral("config.ini")));
        // The program's weather pictures.
        QDir().mkpath(dir.filePath(QStringLiteral("res/Images/Weather")));
        // The resource path is process-wide, which is why TearDown empties it again for the tests
        // that follow.
        SetResPath(dir.filePath(QStringLiteral("res/")));
        // Comes last because it needs both the address of the running server and the open
        // settings.ini.
        fake.configure();
    }
    void TearDown() override
    {
        // The source goes first, while the ini stores are still open and the server still answers;
        // only then are the things it uses taken away.
        source.reset();
        SetResPath(QString());
        SettingIni().close();
        ConfigIni().close();
    }

    // A source named weather1, initialised as the loader does.
    TvtWeatherData *make(const std::function<void(TvtWeatherData *)> &before = {})
    {
        // Assigning over a living source would build the new one before deleting the old one.
        // Tests that make a second source therefore call source.reset() first, so that two are
        // never alive together.
        source = std::make_unique<TvtWeatherData>();
        // The name is also the section of config.ini the source reads, so it has to match the
        // "weather1" that chooseCity() and the tests write to.
        source->SetName(QStringLiteral("weather1"));
        if (before)
            before(source.get());
        // The callback has run by now, so members it set and ini values it wrote are in place when
        // the source starts.
        source->InitFinished();
        return source.get();
    }

    // The city chosen in the theme's own section (which wins over the
    // program's settings when the source starts).
    static void chooseCity(const QString &code)
    {
        // Both values are needed: with auto location left on, the source would look its city up
        // instead of taking the code. An empty code is allowed and gives a source with no city
        // that does no lookup.
        WriteConfigBool(QStringLiteral("weather1"), QStringLiteral("isAutoLocation"), false);
        WriteConfigStr(QStringLiteral("weather1"), QStringLiteral("citycode"), code, QString());
    }

    // One refresh, waited for.
    bool refresh()
    {
        // A true result says only that the refresh has ended, not that it brought anything. It is
        // true as well after error pages, unreadable replies or a missing key, so tests check
        // labels or requests afterwards.
        source->ForceRefresh();
        return vt_test::waitUntil([this] { return !source->IsFetching() && !source->IsRefreshing(); }, 30000);
    }

    // Takes the mixed-case spelling of a name, while the keys of labelMap() are in lower case;
    // tests that read the map directly have to use the lower-case form.
    QString label(const QString &name) const { return source->GetLabel(name); }
    // Builds the full path expected in a label, for example <dir>/res/Images/Weather/moon.png. The
    // folder holds no pictures, so such checks compare paths and load nothing.
    QString icon(const char *name) const { return dir.filePath(QStringLiteral("res/Images/Weather/")) + QLatin1String(name) + ".png"; }

    QString fileText(const QString &name) const
    {
        QFile f(dir.filePath(name));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // Members are destroyed in reverse order: the source before the server it talks to, and the
    // folder with the ini files last.
    QTemporaryDir dir;
    WeatherFake fake;
    std::unique_ptr<TvtWeatherData> source;
};

// Uses the program's own pattern routine because its letters differ from Qt's: "mmmm" is the
// month's name here, where QDateTime::toString would read minutes.
QString localDate(const char *pattern, const QDate &date)
{
    return FormatDateTimePattern(QString::fromLatin1(pattern), QDateTime(date, QTime(0, 0)));
}

} // namespace

// ---- pure routines ------------------------------------------------------------

TEST(WeatherIcons, NumbersGiveTheThreeNamesByDayAndNight)
{
    // One icon number with the names expected from the three routines. The detailed name is asked
    // for without the day flag, so that flag has no bearing on it.
    struct Case {
        const char *number;
        bool day;
        const char *theme, *simple, *detailed;
    };
    // Icon 1 is "sun" by day and "moon" at night for themes, yet "sun" in the simple set both
    // times. Icon 33 stays "moon" even when day is true. "07" reads as 7, and the unused number 9,
    // an empty text and "x" all end at "na".
    const Case cases[] = {
        {"1", true, "sun", "sun", "sun"},
        {"1", false, "moon", "sun", "sun"},
        {"3", true, "sun_cloudy", "cloudy", "partlycloudy"},
        {"5", true, "haze", "fog", "sun_haze"},
        {"7", false, "moon_cloudy", "moon_cloudy", "cloudy"},
        {"07", true, "cloudy", "cloudy", "cloudy"},
        {"8", false, "moon_cloudy", "cloudy", "cloudy"},
        {"9", true, "na", "na", "na"},
        {"13", true, "rain", "rain", "rain_clouds"},
        {"16", true, "lightning", "lightning", "lightning"},
        {"24", true, "snow", "snow", "ice"},
        {"29", true, "snow", "snow", "rain_snow"},
        {"31", false, "moon_cloudy", "cloudy", "sun"},
        {"32", true, "wind", "cloudy", "wind"},
        {"33", true, "moon", "moon", "moon"},
        {"37", true, "moon_cloudy", "moon_cloudy", "moon_haze"},
        {"", true, "na", "na", "na"},
        {"x", true, "na", "na", "na"},
    };
    for (const Case &c : cases) {
        const QString text = QString::fromLatin1(c.number);
        // Two of the routines take the parsed number and the third takes the text itself, so each
        // row also checks that both ways of reading the number agree.
        const int n = WeatherIconNumber(text);
        EXPECT_EQ(GetThemeWeatherIconName(n, c.day), QLatin1String(c.theme)) << c.number << c.day;
        EXPECT_EQ(GetSimpleWeatherIcon(n, c.day), QLatin1String(c.simple)) << c.number << c.day;
        EXPECT_EQ(GetWeatherIconName(text), QLatin1String(c.detailed)) << c.number;
    }
}

// Uses the picture folder of the built program instead of the fixture's empty one, so a missing or
// renamed picture file fails here. The source is never started; it is only asked for paths.
TEST(WeatherIcons, EveryIconTheSourceNamesShipsAsAPicture)
{
    SetResPath(QStringLiteral(VT_BIN_DIR "/Res/"));
    TvtWeatherData source;
    // Runs past the numbers that have a picture of their own, since those must still lead to a
    // file that loads. The 52 numbers, by day and by night, make 104 paths.
    for (int icon = -1; icon <= 50; ++icon)
        for (const bool day : {true, false}) {
            const QString path = source.IconPath(icon, day);
            // QImage reports a missing or unreadable file only by being null, hence the check on
            // the next line.
            const QImage picture(path);
            EXPECT_FALSE(picture.isNull()) << icon << (day ? " by day: " : " at night: ") << path.toStdString();
            // A picture without transparency would show as a solid box on a theme's background.
            EXPECT_TRUE(picture.hasAlphaChannel()) << path.toStdString();
        }
    // The path is process-wide and would otherwise stay set for later tests.
    SetResPath(QString());
}

// Checks the mapping in two stages: first from a Windows language id to the service's code, then
// from a Qt locale through such an id to the code. A failure in the second table alone points at
// the step from locale to id.
TEST(WeatherLanguage, LocalesGiveTheServicesLanguageCodes)
{
    struct Case {
        int lcid;
        const char *code;
    };
    // 1031 and 1036 (German and French of their home countries) get their
    // language, as every other German and French region does.
    const Case lcids[] = {{2052, "zh-cn"}, {1028, "zh-tw"}, {3076, "zh-tw"}, {1033, "en"}, {1031, "de"},
                          {3079, "de"},    {1036, "fr"},    {3084, "fr"},    {9228, "fr"}, {1046, "pt-br"},
                          {2070, "pt"},    {11274, "es"},   {1124, "ph"},    {3082, "en"}, {0, "en"}};
    // Ids without a code of their own end at "en", as 0 does. Regions share their language's code
    // unless the service tells them apart: 1046 gives "pt-br" but 2070 gives "pt".
    for (const Case &c : lcids)
        EXPECT_EQ(GetWeatherLangCodeOfLcid(c.lcid), QLatin1String(c.code)) << c.lcid;

    struct LocaleCase {
        const char *name;
        const char *code;
    };
    // Hong Kong takes the same code as Taiwan, nb_NO becomes "no", and sw_KE shows the fallback to
    // "en" for a locale that has no code.
    const LocaleCase locales[] = {{"zh_CN", "zh-cn"}, {"zh_TW", "zh-tw"}, {"zh_HK", "zh-tw"}, {"de_DE", "de"},
                                  {"de_AT", "de"},    {"fr_CA", "fr"},    {"pt_BR", "pt-br"}, {"pt_PT", "pt"},
                                  {"es_AR", "es"},    {"nb_NO", "no"},    {"ja_JP", "ja"},    {"en_GB", "en"},
                                  {"sw_KE", "en"}};
    for (const LocaleCase &c : locales)
        EXPECT_EQ(GetWeatherLangCodeOfLcid(WindowsLcidOfLocale(QLocale(QString::fromLatin1(c.name)))),
                  QLatin1String(c.code))
            << c.name;
}

// A city code becomes part of a request path and of a file name, so its characters are checked
// strictly. Language and search text are free text and are percent-encoded instead.
TEST(WeatherAddresses, CityCodesAndLanguagesCannotChangeTheAddressOrTheCacheFile)
{
    struct Case {
        const char *code;
        bool ok;
    };
    // Letters, digits, "_" and "-" pass. Empty text, slashes, dots, blanks, "?" and "%" do not,
    // and neither do letters outside ASCII: the last row is an accented word in UTF-8 bytes.
    const Case codes[] = {{"274087", true},     {"zh_cn-1", true}, {"", false},      {"../../x", false},
                          {"a/b", false},       {"a b", false},    {"a?b=1", false}, {"a%2F", false},
                          {"x.json", false},    {"\xc3\xa9t\xc3\xa9", false}};
    for (const Case &c : codes)
        EXPECT_EQ(IsValidCityCode(QString::fromUtf8(c.code)), c.ok) << c.code;

    // The language is encoded as a value: "&" becomes %26, "=" becomes %3D and "#" becomes %23, so
    // it cannot add a parameter or cut the address short. Only the first #lang# is filled in; the
    // second stays as it stands.
    EXPECT_EQ(FormatURL(QStringLiteral("/c/#citycode#.json?l=#lang#&again=#lang#"), QStringLiteral("274087"),
                        QStringLiteral("zh-cn&x=1#")),
              QStringLiteral("/c/274087.json?l=zh-cn%26x%3D1%23&again=#lang#"));
    // Blanks at the ends are dropped and inner ones become "+". "%" turns into %25 and "&" into
    // %26, so the typed text stays one query value.
    EXPECT_EQ(EncodeSearchText(QStringLiteral("  New York 100%&x ")), QStringLiteral("New+York+100%25%26x"));
}

// ---- labels against the fake service --------------------------------------------

TEST_F(Weather, AMetricCityFoundByItsAddressGivesEveryLabel)
{
    // The weather is served under 274087 because that is the key the lookup's reply gives; under
    // another key the two following requests would find nothing. No city is chosen, so the source
    // starts with the lookup.
    fake.serveCity(QStringLiteral("lisbon"), "274087");
    make();
    ASSERT_TRUE(refresh());

    const QDate today = QDate::currentDate();
    // Read from the label instead of the clock, so the updateTime row below compares against the
    // very second the source was given. How close that second is to the real time is checked
    // separately.
    const QString now = label(QStringLiteral("updateEpochTime"));
    struct Row {
        const char *label;
        QString value;
    };
    // A leading "%" is part of a label's name. Pairs in two units have to agree as whole numbers:
    // 1021 mb is about 30.1 inHg and shows as 30, and 16 km is about 9.9 miles and shows as 10.
    const Row rows[] = {
        {"cityName", "Lisbon"},
        {"cityCode", "274087"},
        {"fullCityName", "Portugal,Lisbon"},
        {"displayCityName", "Lisbon"},
        {"TempUnit", "C"},
        {"windSpeedUnit", "km/h"},
        {"PressureUnit", "mb"},
        {"VisibilityUnit", "km"},
        {"lastRefreshTime", source->lastRefreshTime().toString(QStringLiteral("hh:mm"))},
        {"curCityLink", "http://weather.example/lisbon"},
        {"curPressure", "1021"},
        {"curPressureImp", "30"},
        {"curVisibility", "16"},
        {"curVisibilityImp", "10"},
        {"curWindSpeed", "19"},
        {"curTemp", "17"},
        {"curTempWithUnit", QStringLiteral("17°C")},
        {"curRealFeel", "15"},
        {"curHumidity", "72"},
        {"%dayOrNight", "d"},
        {"curWeatherText", "Partly sunny"},
        {"curWeatherIconNum", "3"},
        {"curWeatherIcon", "partlycloudy"},
        {"curSimpleWeatherIcon", "cloudy"},
        {"curVtsWeatherIconName", "sun_cloudy"},
        {"curWeatherIconPath", icon("sun_cloudy")},
        {"curWindDirection", "NW"},
        {"curWindDirectionEn", "NW"},
        {"curWindDirectionDegree", "315"},
        {"curDewPoint", "12"},
        {"curUVIndex", "2"},
        {"curUVText", "Low"},
        {"updateTime", UnixToLocalTimeText(now)},
        {"updateMinutesAgo", "0"},
        // Today is day 1 of the forecast.
        {"sunRise", "07:40"},
        {"sunSet", "17:10"},
        {"moonRise", "12:00"},
        {"moonSet", "23:50"},
        {"UVindex", "1"},
        {"UVText", "UV1"},
        {"date1", today.toString(Qt::ISODate)},
        {"rainprobability1", "0"},
        {"moonIcon1", "5"},
        {"moonPhaseDesc1", "WaxingCrescent"},
        {"moonPhaseTxt1", "WaxingCrescent"},
        {"moonRise1", "12:00"},
        {"moonSet1", "23:50"},
        {"sunRise1", "07:40"},
        {"sunSet1", "17:10"},
        {"week1", FormatLongDayName(today)},
        {"weekShort1", FormatShortDayName(today)},
        {"weekEn1", DayNameOfDate(today)},
        {"weekEnShort1", DayShortNameOfDate(today)},
        {"weekCn1", DayCharCnOfDate(today)},
        {"month1", today.toString(QStringLiteral("MM"))},
        {"monthText1", localDate("mmmm", today)},
        {"monthEn1", MonthNameOfDate(today)},
        {"monthEnShort1", MonthShortNameOfDate(today)},
        {"dayNumb1", QString::number(today.day())},
        {"dayNumb01", today.toString(QStringLiteral("dd"))},
        {"dayText1", today.toString(QStringLiteral("MM-dd"))},
        {"weatherText1", "Clouds 1"},
        {"weatherDesc1", "Clouds all day 1"},
        {"weatherIconNum1", "3"},
        {"weatherIcon1", "partlycloudy"},
        {"simpleWeatherIcon1", "cloudy"},
        {"weatherIconPath1", icon("sun_cloudy")},
        {"highTemp1", "18"},
        {"lowTemp1", "10"},
        {"%highRealFeelTemp1", "18"},
        {"%lowRealFeelTemp1", "8"},
        {"%windSpeed1", "15"},
        {"%windSpeedWithUnit1", "15 km/h"},
        {"%windGustSpeed1", "30"},
        {"%windGustSpeedWithUnit1", "30 km/h"},
        {"%windGustDirection1", "WSW"},
        // Later days follow their own members.
        {"weatherIcon2", "cloudy"},
        {"highTemp2", "19"},
        {"rainprobability3", "20"},
        // Icon 33 of a day reads as daytime: the theme's moon all the same.
        {"weatherIconPath6", icon("moon")},
        {"date15", today.addDays(14).toString(Qt::ISODate)},
        {"weekEn15", DayNameOfDate(today.addDays(14))},
        {"moonIcon15", "19"},
    };
    // EXPECT instead of ASSERT, so that one run reports every wrong label and not just the first.
    for (const Row &row : rows)
        EXPECT_EQ(label(QString::fromUtf8(row.label)), row.value) << row.label;
    EXPECT_LE(std::abs(now.toLongLong() - QDateTime::currentSecsSinceEpoch()), 60);

    // Every label of the list was published, and nothing else.
    QStringList published = source->labelMap().keys();
    // LabelNames() keeps the mixed-case spelling while the map's keys are lower case, so the names
    // are lowered first. Both lists are then sorted, as their orders need not match.
    QStringList expected;
    for (const QString &name : TvtWeatherData::LabelNames())
        expected << name.toLower();
    published.sort();
    expected.sort();
    EXPECT_EQ(published, expected);
    // The comparison above still holds when a label is added to or dropped from both sides at
    // once; the fixed count makes such a change show.
    EXPECT_EQ(expected.size(), 581);

    // The requests: the lookup, then the two replies of the city found, the
    // language and key as query values.
    // (The start's own refresh may have fetched once more.)
    const QStringList targets = fake.requestTargets();
    // A full round with auto location makes three requests: lookup, current conditions, forecast.
    // They run in that order, so the first three can be checked by position.
    ASSERT_GE(targets.size(), 3);
    EXPECT_TRUE(targets[0].startsWith(QStringLiteral("/weather/findcitybyip.php?lang=")));
    EXPECT_EQ(targets[1], QStringLiteral("/currentconditions/v1/274087.json?apikey=") + kKey
                              + QStringLiteral("&details=true&language=") + source->lang());
    // Differs from the request before it in its path and in the added metric=true, which only the
    // forecast carries.
    EXPECT_EQ(targets[2], QStringLiteral("/forecasts/v1/daily/15day/274087.json?apikey=") + kKey
                              + QStringLiteral("&details=true&language=") + source->lang()
                              + QStringLiteral("&metric=true"));
}

// Covers the other path through the source: the city comes from config.ini, the values are in
// Fahrenheit, miles and inches of mercury, and some pictures belong to the theme. The label names
// stay the same; the unit labels tell which system the numbers are in.
TEST_F(Weather, AnImperialCityChosenByTheUserConvertsItsValuesAndUsesTheThemesIcons)
{
    fake.serveWeather(QStringLiteral("denver"), "347810");
    make([](TvtWeatherData *w) {
        // The theme's own section, as the loader applies it.
        WriteConfigBool(QStringLiteral("weather1"), QStringLiteral("isAutoLocation"), false);
        // The same two values chooseCity() writes. They are written inside the callback, so they
        // are in place before InitFinished().
        WriteConfigStr(QStringLiteral("weather1"), QStringLiteral("citycode"), QStringLiteral("347810"), QString());
        WriteConfigBool(QStringLiteral("weather1"), QStringLiteral("isMetric"), false);
        // Paths set by a theme come back in the labels just as written, without the resource
        // folder in front. Icon 33 therefore gives "pics/moon.png" where the Lisbon test got the
        // full path to moon.png.
        w->Setmoon(QStringLiteral("pics/moon.png"));
        w->Setcloudy(QStringLiteral("pics/cloudy.png"));
        w->Setwindy(QStringLiteral("pics/windy.png"));
    });
    // Checked before the refresh, to show that the start alone has taken these values from the
    // theme's section.
    EXPECT_FALSE(source->IsAutoLocation());
    EXPECT_FALSE(source->IsMetric());
    ASSERT_TRUE(refresh());

    struct Row {
        const char *label;
        const char *value;
    };
    // 68 °F is 20 °C and 32 °F is 0 °C, so the day's high and low are easy to check by hand. The
    // speeds are whole miles per hour, with and without their unit.
    const Row rows[] = {
        {"TempUnit", "F"},
        {"windSpeedUnit", "mph"},
        {"PressureUnit", "inHg"},
        {"VisibilityUnit", "mi"},
        {"cityCode", "347810"},
        {"curTemp", "68"},
        {"curTempWithUnit", "68°F"},
        {"curRealFeel", "--"},
        {"curDewPoint", "23"},
        {"curWindSpeed", "6"},
        {"%dayOrNight", "n"},
        {"curWeatherIconNum", "33"},
        {"curVtsWeatherIconName", "moon"},
        {"curSimpleWeatherIcon", "moon"},
        {"curWeatherIconPath", "pics/moon.png"},
        {"highTemp1", "68"},
        {"lowTemp1", "32"},
        {"%windSpeed1", "6"},
        {"%windSpeedWithUnit1", "6 mph"},
        {"%windGustSpeed1", "16"},
        {"%windGustSpeedWithUnit1", "16 mph"},
        // Icon 7 by day is cloudy: the theme's picture; "windy" takes part in
        // no icon.
        {"weatherIconPath1", "pics/cloudy.png"},
    };
    for (const Row &row : rows)
        EXPECT_EQ(label(QString::fromUtf8(row.label)), QString::fromUtf8(row.value)) << row.label;
    // The same fact is open to callers in three forms, the label, this text and IsDayTime(), and
    // they must not contradict each other.
    EXPECT_EQ(source->dayOrNight(), QStringLiteral("n"));
    EXPECT_FALSE(source->IsDayTime());
    // A chosen city is not looked up.
    for (const QString &t : fake.requestTargets())
        EXPECT_FALSE(t.startsWith(QStringLiteral("/weather/"))) << t.toStdString();
}

// Absent numbers read as 0 and absent texts as empty. Without a day flag it counts as day, and
// icon number 0 leads to "na", so a theme gets a usable picture path even from a sparse reply.
TEST_F(Weather, MissingMembersReadAsTheirDefaults)
{
    fake.serveWeather(QStringLiteral("missing"), "1");
    // Has to come before make(), since the source takes up its stored city when it starts.
    chooseCity(QStringLiteral("1"));
    make();
    ASSERT_TRUE(refresh());
    struct Row {
        const char *label;
        const char *value;
    };
    const Row rows[] = {{"curWeatherText", "Fog"}, {"curTemp", "0"},           {"curHumidity", "0"},
                        {"%dayOrNight", "d"},      {"curWeatherIconNum", "0"}, {"curWeatherIcon", "na"},
                        {"curWindDirectionDegree", "0"}, {"curWindDirection", ""}, {"weatherText1", "Fog"},
                        {"highTemp1", "0"},        {"rainprobability1", "0"},  {"moonIcon1", "0"},
                        {"weatherIcon1", "na"},    {"sunRise1", ""},           {"weatherIconPath1", ""}};
    for (const Row &row : rows) {
        // The expected path depends on the temporary folder and so cannot stand in the table; the
        // empty value in that row is not what is compared. Icon number 0 gives the path to na.png.
        if (QByteArray(row.label) == "weatherIconPath1")
            EXPECT_EQ(label(QStringLiteral("weatherIconPath1")), icon("na")) << row.label;
        else
            EXPECT_EQ(label(QString::fromUtf8(row.label)), QString::fromUtf8(row.value)) << row.label;
    }
    // The forecast had one day only.
    EXPECT_TRUE(source->labelMap().value(QStringLiteral("weathertext2")).isNull());
}

// Checks the rule that a failed refresh never wipes what a theme shows. First the HTTP status is
// bad, then the status is good and the body is unreadable.
TEST_F(Weather, ErrorPagesAndBrokenRepliesLeaveTheLabelsAsTheyWere)
{
    fake.serveWeather(QStringLiteral("lisbon"), "274087");
    chooseCity(QStringLiteral("274087"));
    make();
    ASSERT_TRUE(refresh());
    ASSERT_EQ(label(QStringLiteral("curWeatherText")), QStringLiteral("Partly sunny"));

    // A 500 with an HTML page, then 200 replies that are no JSON.
    fake.serveError("274087");
    ASSERT_TRUE(refresh());
    // strSK and strFC are emptied by the failed replies while the labels keep their earlier
    // values, so the two must not be taken as a mirror of each other.
    EXPECT_TRUE(source->strSK().isEmpty());
    EXPECT_TRUE(source->strFC().isEmpty());
    EXPECT_EQ(label(QStringLiteral("curWeatherText")), QStringLiteral("Partly sunny"));
    EXPECT_EQ(label(QStringLiteral("highTemp1")), QStringLiteral("18"));

    fake.server.setText(WeatherFake::currentPath("274087"), "<html>maintenance</html>");
    // An array that breaks off in the middle, as a cut transfer would leave it. It begins like a
    // proper forecast, so a look at the first characters would not catch it.
    fake.server.setText(WeatherFake::forecastPath("274087"), "{\"DailyForecasts\": [");
    ASSERT_TRUE(refresh());
    EXPECT_TRUE(source->strSK().isEmpty());
    EXPECT_TRUE(source->strFC().isEmpty());
    EXPECT_EQ(label(QStringLiteral("curWeatherText")), QStringLiteral("Partly sunny"));
    EXPECT_EQ(label(QStringLiteral("highTemp1")), QStringLiteral("18"));
}

TEST_F(Weather, AStalledReplyNeitherChangesTheLabelsNorHoldsUpTheSourcesEnd)
{
    fake.serveWeather(QStringLiteral("lisbon"), "274087");
    chooseCity(QStringLiteral("274087"));
    make();
    ASSERT_TRUE(refresh());
    fake.serveStall("274087");
    // refresh() cannot be used here: it waits for the fetch to end, which a stalled reply puts
    // off.
    source->ForceRefresh();
    // The first refresh asks for two replies, current conditions and forecast. Waiting for a third
    // request lets the new fetch get as far as the server.
    ASSERT_TRUE(vt_test::waitUntil([this] { return fake.server.requests().size() >= 3; }, 10000));
    // Gives a fetch that wrongly gave up, or wrongly changed labels, time to do so before the
    // checks.
    vt_test::pump(200);
    EXPECT_TRUE(source->IsFetching());
    EXPECT_EQ(label(QStringLiteral("curWeatherText")), QStringLiteral("Partly sunny"));

    QElapsedTimer clock;
    clock.start();
    // Destroying the source must not wait for the stalled worker. Were the destructor to join it,
    // closing a theme would hang as long as the server stays silent.
    source.reset();
    EXPECT_LT(clock.elapsed(), 1000);
    // The worker stops on its own (cancelled), and its late end touches
    // nothing.
    vt_test::pump(1500);
}

// A city code can come in by the setter, config.ini, settings.ini or the lookup's reply, and each
// of these ways has to refuse a bad one by itself.
TEST_F(Weather, HostileCityCodesAreRefusedWherEverTheyComeFrom)
{
    // From the theme (layout member or config.ini) and the settings.
    make([](TvtWeatherData *w) {
        w->SetIsAutoLocation(false);
        // The setter tells of a refusal by its result. The three bad codes differ from one
        // another, so a wrong value in citycode() would show which way let it in.
        EXPECT_FALSE(w->Setcitycode(QStringLiteral("../../x")));
        WriteConfigStr(QStringLiteral("weather1"), QStringLiteral("citycode"), QStringLiteral("../../y"), QString());
        WriteSettingStr(QString::fromLatin1(WeatherSection), QStringLiteral("cityCode"), QStringLiteral("..\\z"),
                        QString(), false);
    });
    // With the theme's and the program's code both bad, the source ends with no city at all.
    EXPECT_TRUE(source->citycode().isEmpty());
    EXPECT_TRUE(source->Setcitycode(QStringLiteral("274087")));
    // A refused code leaves the good one from the line above in place; it does not clear it.
    EXPECT_FALSE(source->Setcitycode(QStringLiteral("../../x")));
    EXPECT_EQ(source->citycode(), QStringLiteral("274087"));

    // From the lookup's reply: refused, nothing fetched.
    source.reset();
    // A well-formed reply whose key has the wrong characters. It passes the JSON reader, so the
    // check on the code itself has to stop it.
    fake.server.setText("/weather/findcitybyip.php", R"({"Key":"../../x","LocalizedName":"Evil"})");
    // Forgets the requests made on behalf of the first source, so the loop below judges only the
    // second one.
    fake.server.clearRequests();
    make();
    ASSERT_TRUE(refresh());
    EXPECT_TRUE(source->citycode().isEmpty());
    // Only lookups (the start's refresh may have made one too).
    for (const QString &t : fake.requestTargets())
        EXPECT_TRUE(t.startsWith(QStringLiteral("/weather/findcitybyip.php"))) << t.toStdString();
    // The reply is refused as a whole: its name is not shown either, although that part is
    // readable.
    EXPECT_TRUE(label(QStringLiteral("cityName")).isEmpty());
}

// Runs one source through several settings in turn: no key, a key with good and then failing
// replies, and a foreign address. The key must not appear in the log or the labels at any stage.
TEST_F(Weather, WithoutAKeyNothingIsFetchedAndTheKeyIsNeverLogged)
{
    fake.serveCity(QStringLiteral("lisbon"), "274087");
    StderrCapture capture(dir.filePath(QStringLiteral("stderr.txt")));
    // Replaces the key SetUp has written with an empty one before the source is made.
    fake.configure(QString());
    make();
    ASSERT_TRUE(refresh());
    ASSERT_TRUE(refresh());
    // Covers the lookup as well: without a key not even the city is asked for.
    EXPECT_TRUE(fake.server.requests().isEmpty());

    // With a key, over a service that fails in every way it can.
    fake.configure(kKey);
    // The same source picks up the new key at its next refresh; it does not have to be made again.
    ASSERT_TRUE(refresh());
    fake.serveError("274087");
    ASSERT_TRUE(refresh());
    fake.server.setText("/weather/findcitybyip.php", "not json");
    ASSERT_TRUE(refresh());
    // Stopping here brings out lines still buffered, so the checks below see the complete log.
    const QString log = capture.stop();
    // Two refreshes ran without a key, but the message appears once; the log does not fill up
    // while the key is missing.
    EXPECT_EQ(log.count(QStringLiteral("no service key")), 1) << log.toStdString();
    EXPECT_FALSE(log.contains(kKey)) << log.toStdString();
    // Shows that the capture caught the failing lookup, so the missing key in the log is not
    // merely the result of an empty file.
    EXPECT_TRUE(log.contains(QStringLiteral("解析location json失败："))) << log.toStdString();
    for (const QString &name : source->labelMap().keys())
        EXPECT_FALSE(source->labelMap().value(name).contains(kKey)) << name.toStdString();

    // A key over plain http to another machine is not sent.
    WriteSettingStr(QString::fromLatin1(WeatherSection), QStringLiteral("ApiBase"),
                    QStringLiteral("http://weather.invalid"), QString(), true);
    // Only ApiBase has changed; the lookup's address still leads to the local server. That no
    // request arrives there shows the whole refresh is held back, the lookup included.
    fake.server.clearRequests();
    ASSERT_TRUE(refresh());
    EXPECT_TRUE(fake.server.requests().isEmpty());
}

// Each case breaks the current conditions alone while the forecast keeps answering, so one failed
// reply of the two is enough to bring on an early retry.
TEST_F(Weather, FailedRequestsAreLoggedWithTheReasonAndTriedAgainSoonerThanTheInterval)
{
    // In milliseconds and shared by all sources, as the setter is static. It is short so that the
    // retries happen within the test, and it is set back to 0 at the end.
    TvtWeatherData::SetFirstRetryDelay(100);
    fake.serveWeather(QStringLiteral("lisbon"), "274087");
    chooseCity(QStringLiteral("274087"));
    make();
    ASSERT_TRUE(refresh());
    // A delay of 0 means that no early retry is pending.
    EXPECT_EQ(source->RetryDelay(), 0);

    struct Case {
        const char *name;
        int status;
        QByteArray body;
        const char *reason; // part of the log line
    };
    const Case cases[] = {
        {"refused key", 401, "{\"Code\":\"Unauthorized\"}", "current conditions could not be fetched: the server answered with status 401"},
        {"server down", 503, "<html>busy</html>", "current conditions could not be fetched: the server answered with status 503"},
        {"unreadable answer", 200, "<html>maintenance</html>", "Parse weather SK error:"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StderrCapture capture(dir.filePath(QStringLiteral("stderr.txt")));
        fake.server.setText(WeatherFake::currentPath("274087"), c.body, c.status);
        // Starts the count for this case at zero, as the wait for four requests below relies on
        // it.
        fake.server.clearRequests();
        ASSERT_TRUE(refresh());
        const QString log = capture.stop();
        EXPECT_TRUE(log.contains(QLatin1String(c.reason))) << log.toStdString();
        EXPECT_FALSE(log.contains(kKey));
        // The next try comes long before the three hours, by itself.
        EXPECT_GT(source->RetryDelay(), 0);
        EXPECT_LT(source->RetryDelay(), source->Interval());
        // The refresh above makes two requests and one full retry makes two more. Reaching four
        // without another call of refresh() shows that the source tried again by itself.
        ASSERT_TRUE(vt_test::waitUntil([&] { return fake.server.requests().size() >= 4; }, 20000))
            << "no try again";
        // The retry may still be under way when its requests have arrived, and the delay is set
        // anew only when it ends.
        ASSERT_TRUE(vt_test::waitUntil([&] { return !source->IsFetching() && !source->IsRefreshing(); }, 30000));
        // It backs off: each failure waits longer, never beyond the interval.
        EXPECT_GT(source->RetryDelay(), 100);
        EXPECT_EQ(label(QStringLiteral("curWeatherText")), QStringLiteral("Partly sunny"));
    }
    const int before = source->RetryDelay();
    // Leaves almost no room for the next wait to grow. With a delay of 400 the interval becomes
    // 401, and the failure that follows may not wait longer than that. The server still gives the
    // unreadable answer of the last case.
    source->SetInterval(before + 1);
    ASSERT_TRUE(refresh());
    EXPECT_LE(source->RetryDelay(), before + 1);

    // A good answer ends the tries.
    source->SetInterval(TvtWeatherData::kDefaultInterval);
    fake.serveWeather(QStringLiteral("lisbon"), "274087");
    ASSERT_TRUE(refresh());
    EXPECT_EQ(source->RetryDelay(), 0);
    // The value is static and would otherwise shorten the retries of later tests.
    TvtWeatherData::SetFirstRetryDelay(0);
}

// The weather a theme shows keeps its labels' meaning; the settings page
// says when they are old, of another city, and when the next try comes.
TEST_F(Weather, ThePageTellsWhyTheWeatherShownIsOldAndWhenTheNextTryIs)
{
    // A minute is long enough that no retry comes in between: the status text and the time of the
    // next try hold still while they are checked.
    TvtWeatherData::SetFirstRetryDelay(60000);
    fake.serveWeather(QStringLiteral("lisbon"), "274087");
    chooseCity(QStringLiteral("274087"));
    make();
    // A chosen city is not looked up, so nothing else would supply these names. The status text
    // needs them later to say whose weather is still on show.
    source->SetcityName(QStringLiteral("Lisbon"));
    source->SetdisplayCityName(QStringLiteral("Lisbon"));
    ASSERT_TRUE(refresh());
    EXPECT_EQ(source->StatusText(), QString());
    std::unique_ptr<TFmSettingPageWeather> page(static_cast<TFmSettingPageWeather *>(source->InitSettingPage()));
    ASSERT_TRUE(page);
    page->UpdateData();
    // The page itself is never shown, so isVisible() would be false in any case. isVisibleTo()
    // tells whether the line would appear if the page were.
    EXPECT_FALSE(page->lbStatus->isVisibleTo(page.get()));
    const QString lisbon = QStringLiteral("Lisbon");

    // Another city is chosen while the service refuses the key.
    fake.server.setText(WeatherFake::currentPath("2181744"), "{\"Code\":\"Unauthorized\"}", 401);
    fake.server.setText(WeatherFake::forecastPath("2181744"), "{\"Code\":\"Unauthorized\"}", 401);
    // Sets code and names as choosing a city does. There is no weather under this code yet, just
    // the two refusals served above.
    source->Setcitycode(QStringLiteral("2181744"));
    source->SetcityName(QStringLiteral("Lisboa Nova"));
    source->SetdisplayCityName(QStringLiteral("Lisboa Nova"));
    ASSERT_TRUE(refresh());
    // The name changes at once but the weather stays that of the old city. That mix is what the
    // status text has to explain.
    EXPECT_EQ(label(QStringLiteral("cityName")), QStringLiteral("Lisboa Nova"));
    EXPECT_EQ(label(QStringLiteral("curWeatherText")), QStringLiteral("Partly sunny"));
    const QString status = source->StatusText();
    EXPECT_TRUE(status.contains(QStringLiteral("status 401"))) << status.toStdString();
    EXPECT_TRUE(status.contains(QStringLiteral("The next try is at"))) << status.toStdString();
    EXPECT_TRUE(status.contains(QStringLiteral("still that of ") + lisbon)) << status.toStdString();
    EXPECT_TRUE(source->NextTryTime().isValid());
    // The open page follows.
    EXPECT_TRUE(page->lbStatus->isVisibleTo(page.get()));
    // UpdateData() is not called again after the failure: the open page has to take up the change
    // from the source by itself.
    EXPECT_EQ(page->lbStatus->text(), status);

    // A good answer clears it all.
    fake.serveWeather(QStringLiteral("lisbon"), "2181744");
    ASSERT_TRUE(refresh());
    EXPECT_EQ(source->StatusText(), QString());
    EXPECT_FALSE(source->NextTryTime().isValid());
    EXPECT_FALSE(page->lbStatus->isVisibleTo(page.get()));
    TvtWeatherData::SetFirstRetryDelay(0);
}

// The same reply in four encodings has to give the same labels, with the byte order mark deciding
// between them and plain UTF-8 assumed when there is none.
TEST_F(Weather, RepliesAreReadAsTheirByteOrderMarkSays)
{
    // Mixes an accented letter, a symbol and a Chinese character, so reading the bytes in the
    // wrong encoding or order cannot give the right text by chance.
    const QString text = QStringLiteral("Céu limpo ☀ 晴");
    QString json = QString::fromUtf8(fixture(QStringLiteral("current-lisbon.json")));
    json.replace(QStringLiteral("Partly sunny"), text);
    struct Case {
        const char *name;
        QByteArray body;
    };
    // Both start with their mark, U+FEFF in the respective byte order, and the loop adds two bytes
    // per character. "é" (U+00E9) becomes E9 00 in the first and 00 E9 in the second; "☀" (U+2600)
    // becomes 00 26 and 26 00.
    QByteArray le("\xFF\xFE"), be("\xFE\xFF");
    for (const QChar c : json) {
        le.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
        be.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
    }
    const Case cases[] = {
        {"UTF-16 little-endian", le},
        {"UTF-16 big-endian", be},
        {"UTF-8 with a mark", "\xEF\xBB\xBF" + json.toUtf8()},
        {"UTF-8", json.toUtf8()},
    };
    fake.serveWeather(QStringLiteral("lisbon"), "274087");
    chooseCity(QStringLiteral("274087"));
    make();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fake.server.setText(WeatherFake::currentPath("274087"), c.body);
        ASSERT_TRUE(refresh());
        EXPECT_EQ(label(QStringLiteral("curWeatherText")), text);
        EXPECT_EQ(label(QStringLiteral("curTemp")), QStringLiteral("17"));
    }
}

// ---- settings -------------------------------------------------------------------

TEST_F(Weather, AFoundCityStaysInTheProgramsSettingsAndAChosenOneGoesWithTheTheme)
{
    fake.serveCity(QStringLiteral("lisbon"), "274087");
    make();
    ASSERT_TRUE(refresh());
    // The lookup saved the settings: the city in settings.ini only.
    IniDocument config, settings;
    // Loads the files afresh from disk and not through the open stores, so it sees what was really
    // saved.
    ASSERT_TRUE(config.load(dir.filePath(QStringLiteral("config.ini"))));
    ASSERT_TRUE(settings.load(dir.filePath(QStringLiteral("settings.ini"))));
    // The theme's section wins when a source starts. A looked-up city written there would stick to
    // the theme and shut out the one in settings.ini.
    for (const char *key : {"citycode", "cityName", "displayCityName", "fullCityName"})
        EXPECT_FALSE(config.hasKey(QStringLiteral("weather1"), QString::fromLatin1(key))) << key;
    EXPECT_EQ(settings.value(QStringLiteral("Weather"), QStringLiteral("cityCode")), QStringLiteral("274087"));
    EXPECT_EQ(settings.value(QStringLiteral("Weather"), QStringLiteral("fullCityName")), QStringLiteral("Portugal,Lisbon"));
    // Shows that the section was in fact saved, so the missing city keys above are not just the
    // sign of an unwritten file.
    EXPECT_TRUE(config.hasKey(QStringLiteral("weather1"), QStringLiteral("isAutoLocation")));
    // The key stays where the user put it, readable by the user only.
    EXPECT_FALSE(fileText(QStringLiteral("config.ini")).contains(kKey));
    // Masks out the group and other bits; none of them may be set on the file that holds the key.
    EXPECT_EQ(QFile::permissions(dir.filePath(QStringLiteral("settings.ini")))
                  & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
              QFile::Permissions());

    // Another theme's source starts with the city of settings.ini.
    source.reset();
    // A fresh file without a weather1 section, so the city can only come from settings.ini. The
    // old source is already gone and cannot write into it.
    OpenConfigIni(dir.filePath(QStringLiteral("other.ini")));
    make();
    EXPECT_EQ(source->citycode(), QStringLiteral("274087"));
    EXPECT_EQ(source->cityName(), QStringLiteral("Lisbon"));

    // A city the user chose is the theme's.
    source->SetIsAutoLocation(false);
    source->Setcitycode(QStringLiteral("347810"));
    source->SetcityName(QStringLiteral("Denver"));
    source->SetIsMetric(false);
    source->SetInterval(3600000);
    // Writes to the theme's file now open, other.ini. The interval is stored in milliseconds,
    // 3600000 for one hour, and a false value as "0".
    source->SaveConfig();
    ASSERT_TRUE(config.load(dir.filePath(QStringLiteral("other.ini"))));
    EXPECT_EQ(config.value(QStringLiteral("weather1"), QStringLiteral("citycode")), QStringLiteral("347810"));
    EXPECT_EQ(config.value(QStringLiteral("weather1"), QStringLiteral("interval")), QStringLiteral("3600000"));
    EXPECT_EQ(config.value(QStringLiteral("weather1"), QStringLiteral("isMetric")), QStringLiteral("0"));

    source.reset();
    make();
    // This time the theme's section has a city of its own, and it is taken in preference to the
    // program-wide one.
    EXPECT_EQ(source->citycode(), QStringLiteral("347810"));
    EXPECT_FALSE(source->IsAutoLocation());
    EXPECT_FALSE(source->IsMetric());
    EXPECT_EQ(source->Interval(), 3600000);
}

// The mode is tightened only when there is a key to protect: the same call leaves a file without
// one as it found it, and reports success both times.
TEST_F(Weather, SettingsHoldingAKeyAreMadeOwnerOnly)
{
    const QString path = dir.filePath(QStringLiteral("settings.ini"));
    // Starts from mode 0644, which other users can read, so a change is visible.
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    fake.configure(QString());
    EXPECT_TRUE(ProtectSettingIniHoldingKey());
    EXPECT_TRUE(QFile::permissions(path) & QFile::ReadOther);
    fake.configure(kKey);
    EXPECT_TRUE(ProtectSettingIniHoldingKey());
    // Qt also reports the rights of the current user, next to those of the owner. They are masked
    // out so that exactly owner read and write remain.
    EXPECT_EQ(QFile::permissions(path) & ~(QFile::ReadUser | QFile::WriteUser),
              QFile::ReadOwner | QFile::WriteOwner);
    // Saves keep the mode.
    WriteSettingStr(QStringLiteral("Root"), QStringLiteral("x"), QStringLiteral("1"), QString(), true);
    // A save that put a new file in place of the old one could bring back the default mode, which
    // is why this is checked after a further write.
    EXPECT_FALSE(QFile::permissions(path) & QFile::ReadOther);
}

// ---- settings page ----------------------------------------------------------------

TEST_F(Weather, ThePageSearchesCitiesAndSavesTheChoice)
{
    fake.server.setText("/locations/v1/cities/autocomplete.json", fixture(QStringLiteral("search-lis.json")));
    fake.serveWeather(QStringLiteral("lisbon"), "274087");
    // Auto location off and no city yet: the search shows, and no code is there before the first
    // hits arrive.
    chooseCity(QString());
    make();
    std::unique_ptr<TFmSettingPageWeather> page(
        static_cast<TFmSettingPageWeather *>(source->InitSettingPage()));
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->laySearch->isVisibleTo(page.get()));
    EXPECT_EQ(page->combIntev->currentIndex(), 4); // every 3 hours
    // The number field is open only with the first entry of the list, the custom interval, as
    // choosing index 0 further down shows.
    EXPECT_FALSE(page->nbInterval->isEnabled());

    page->edtSearch->setText(QStringLiteral(" lis boa "));
    // Returns at once with the search running; the hits come in through the event loop, so the
    // list must not be read before IsSearching() is false.
    page->Search();
    EXPECT_TRUE(page->IsSearching());
    ASSERT_TRUE(vt_test::waitUntil([&] { return !page->IsSearching(); }, 30000));
    // The hostile key and the item without one are left out.
    ASSERT_EQ(page->lboxCity->count(), 2);
    EXPECT_EQ(page->lboxCity->item(0)->text(), QStringLiteral("Portugal,Lisbon"));
    EXPECT_EQ(page->lboxCity->item(1)->text(), QStringLiteral("Brazil,Paraná,Lisboa Nova"));
    // The first hit is taken as the choice as soon as the list is filled, without a click.
    EXPECT_EQ(page->mCityCode, QStringLiteral("274087"));
    // (The source itself may be looking up its city meanwhile.)
    EXPECT_TRUE(fake.requestTargets().contains(QStringLiteral("/locations/v1/cities/autocomplete.json?apikey=") + kKey
                                               + QStringLiteral("&q=lis+boa&language=") + source->lang()))
        << fake.requestTargets().join(QLatin1Char(' ')).toStdString();

    page->lboxCity->setCurrentRow(1);
    // itemClicked comes from the mouse and setCurrentRow() does not cause it, so the click is
    // signalled by hand.
    emit page->lboxCity->itemClicked(page->lboxCity->item(1));
    EXPECT_TRUE(page->txtCurLocal->text().endsWith(QStringLiteral("Brazil,Paraná,Lisboa Nova")));
    page->combIntev->setCurrentIndex(0);
    EXPECT_TRUE(page->nbInterval->isEnabled());
    // The field's value is in milliseconds and reaches the source unchanged, though the field
    // shows its text in minutes.
    page->nbInterval->setValue(1234567);
    page->swMetric->setChecked(false);
    // Carries the page's choices over to the source: the second hit's code, the full name, and its
    // last part, "Lisboa Nova", as city and display name.
    page->SaveData();
    EXPECT_EQ(source->citycode(), QStringLiteral("2181744"));
    EXPECT_EQ(source->cityName(), QStringLiteral("Lisboa Nova"));
    EXPECT_EQ(source->displayCityName(), QStringLiteral("Lisboa Nova"));
    EXPECT_EQ(source->fullCityName(), QStringLiteral("Brazil,Paraná,Lisboa Nova"));
    EXPECT_EQ(source->Interval(), 1234567);
    EXPECT_FALSE(source->IsMetric());

    // A search that finds nothing says why in place of the empty list;
    // switching auto location on hides the search.
    const struct {
        const char *name;
        int status;
        QByteArray body;
        const char *told;
    } failures[] = {
        {"server error", 500, "oops", "status 500"},
        {"unreadable answer", 200, "<html>maintenance</html>", "could not be read"},
        {"no such city", 200, "[]", "No city of that name"},
    };
    for (const auto &f : failures) {
        SCOPED_TRACE(f.name);
        fake.server.setText("/locations/v1/cities/autocomplete.json", f.body, f.status);
        // The search text is still in the field, so the same search runs again against each
        // failing answer.
        page->Search();
        ASSERT_TRUE(vt_test::waitUntil([&] { return !page->IsSearching(); }, 30000));
        EXPECT_EQ(page->lboxCity->count(), 0);
        EXPECT_TRUE(page->lbLoading->isVisibleTo(page.get()));
        // An HTTP error, an unreadable body and an empty list of hits are told apart, because each
        // calls for something different from the user.
        EXPECT_TRUE(page->lbLoading->text().contains(QLatin1String(f.told))) << page->lbLoading->text().toStdString();
    }
    page->swAutolocation->setChecked(true);
    EXPECT_FALSE(page->laySearch->isVisibleTo(page.get()));

    // A page closed during a search drops the answer.
    LocalHttpServer::Reply stall;
    // Keeps the reply from completing, so the search is still running when the page is destroyed
    // below.
    stall.stallAfterBytes = 0;
    fake.server.setReply("/locations/v1/cities/autocomplete.json", stall);
    page->Search();
    page.reset();
    // Lets anything the abandoned search still sends be delivered; it must not reach the deleted
    // page.
    vt_test::pump(100);
}

TEST_F(Weather, ThePageSaysWhenNoServiceIsSetUpAndWhereToSetIt)
{
    struct Case {
        const char *name;
        QString key, base;
        bool told;
    };
    const Case cases[] = {
        {"no key", QString(), fake.base(), true},
        {"no address", kKey, QString(), true},
        {"both", kKey, fake.base(), false},
    };
    chooseCity(QStringLiteral("274087"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fake.configure(c.key);
        // configure() has just set both addresses to the server, so ApiBase is overwritten after
        // it. In the other order the case without an address would be lost.
        WriteSettingStr(QString::fromLatin1(WeatherSection), QStringLiteral("ApiBase"), c.base, QString(), false);
        source.reset();
        // A new source for each case, so that it starts with the settings just written.
        make();
        // The page ends with the round, before the next one resets the source it belongs to.
        std::unique_ptr<TFmSettingPageWeather> page(static_cast<TFmSettingPageWeather *>(source->InitSettingPage()));
        EXPECT_EQ(page->lbService->isVisibleTo(page.get()), c.told);
        if (c.told) {
            // The hint has to be enough to act on: it names the section, the full path of the file
            // and the entry to fill in, whichever of the two values is missing.
            EXPECT_TRUE(page->lbService->text().contains(QStringLiteral("[Weather]")));
            EXPECT_TRUE(page->lbService->text().contains(dir.filePath(QStringLiteral("settings.ini"))))
                << page->lbService->text().toStdString();
            EXPECT_TRUE(page->lbService->text().contains(QStringLiteral("ApiKey")));
        }
    }
}

TEST_F(Weather, ThePageIsReadableAndEnterInTheSearchSearchesInsteadOfClosingTheDialog)
{
    fake.server.setText("/locations/v1/cities/autocomplete.json", fixture(QStringLiteral("search-lis.json")));
    fake.serveWeather(QStringLiteral("lisbon"), "274087");
    chooseCity(QStringLiteral("274087"));
    // A city name with markup in it, as a service could send.
    WriteConfigStr(QStringLiteral("weather1"), QStringLiteral("cityName"), QStringLiteral("<b>Lis</b>bon"), QString());
    make();
    // This test needs the real dialog around the page, since the window title and the handling of
    // Enter belong to it. The page is handed to the dialog, so no unique_ptr holds it here.
    TFrmDsShowSetting dialog;
    auto *page = static_cast<TFmSettingPageWeather *>(source->InitSettingPage());
    dialog.InitFramePage(page);
    dialog.show();
    // Lets the window be laid out and shown before sizes, colours and focus are looked at.
    vt_test::pump(50);

    // The window says what it sets, not the program file's name.
    EXPECT_TRUE(dialog.windowTitle().startsWith(QStringLiteral("Weather"))) << dialog.windowTitle().toStdString();
    EXPECT_NE(dialog.windowTitle(), QStringLiteral("vantora"));

    // The markup shows as its characters.
    const QString shown = page->txtCurLocal->text();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("<b>Lis</b>bon")));
    // text() returns the same string whether or not the label treats it as markup, so it proves
    // little alone. Rendered as markup the tags would vanish and the line would be narrower than
    // its characters; this width check tells the two apart.
    EXPECT_GE(page->txtCurLocal->sizeHint().width(), page->txtCurLocal->fontMetrics().horizontalAdvance(shown));

    // The current city line stands out from the page it is on.
    auto luminance = [](QColor c) {
        auto lin = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * lin(c.redF()) + 0.7152 * lin(c.greenF()) + 0.0722 * lin(c.blueF());
    };
    const QColor back = page->palette().color(QPalette::Window);
    QColor text = page->txtCurLocal->palette().color(QPalette::WindowText);
    // A translucent text colour looks fainter than its red, green and blue say, so it is blended
    // with the background first. Black at alpha 0.5 on white counts as mid grey, 0.5 in each
    // channel.
    const double a = text.alphaF();
    text = QColor::fromRgbF(float(text.redF() * a + back.redF() * (1 - a)), float(text.greenF() * a + back.greenF() * (1 - a)),
                            float(text.blueF() * a + back.blueF() * (1 - a)));
    // The lighter value goes on top of the fraction, so the check works for light and dark
    // palettes alike. White on black gives 1.05 / 0.05 = 21; 4.5 is the WCAG minimum for normal
    // text.
    const double l1 = luminance(text), l2 = luminance(back);
    EXPECT_GE((std::max(l1, l2) + 0.05) / (std::min(l1, l2) + 0.05), 4.5);

    // The interval in minutes, not milliseconds.
    EXPECT_TRUE(page->nbInterval->text().startsWith(QStringLiteral("180"))) << page->nbInterval->text().toStdString();
    EXPECT_FALSE(page->nbInterval->text().contains(QStringLiteral("10800000")));

    // Enter in the search field searches; the dialog stays open and the
    // source keeps its settings.
    page->edtSearch->setFocus();
    page->edtSearch->setText(QStringLiteral("lis"));
    // Sends press and release as a keyboard does. A Return press the field lets through would
    // reach the dialog, where QDialog answers it with the default button.
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent enter(type, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QCoreApplication::sendEvent(page->edtSearch, &enter);
    }
    EXPECT_TRUE(dialog.isVisible());
    // 0 is QDialog's result as long as nobody has accepted it; accept() would have set 1.
    EXPECT_EQ(dialog.result(), 0);
    // IsSearching() alone would also be false if Enter had started nothing, so the hits are waited
    // for as well.
    ASSERT_TRUE(vt_test::waitUntil([&] { return !page->IsSearching() && page->lboxCity->count() > 0; }, 30000));
    EXPECT_FALSE(source->IsAutoLocation());
    // The hits are on the page only; the source keeps its city until the page is saved.
    EXPECT_EQ(source->citycode(), QStringLiteral("274087"));
    vt_test::pump(50);
    // Rows a finger can hit.
    EXPECT_EQ(page->lboxCity->visualItemRect(page->lboxCity->item(0)).height(), TFmSettingPageWeather::kCityRowHeight);
    // Closes the dialog without taking over the page's choices.
    dialog.reject();
}

// ---- layout members and the designer's catalogue ----------------------------------

TEST_F(Weather, TheKindReadsAndWritesItsLayoutMembers)
{
    // The registry knows the name "weatherData" only after this call, so it comes before Create().
    RegisterDataSourceKinds();
    FakeSceneHost host;
    std::unique_ptr<QObject> object(vt::scene::KindRegistry::Create(QStringLiteral("weatherData"), &host));
    ASSERT_TRUE(object);
    auto *w = qobject_cast<TvtWeatherData *>(object.get());
    ASSERT_TRUE(w);
    EXPECT_EQ(w->Interval(), TvtWeatherData::kDefaultInterval);
    vt::scene::YDataSourceBase *behaviour = vt::scene::GetYDataSourceBase(object.get());
    ASSERT_TRUE(behaviour);
    std::unique_ptr<JsonNode> node = JsonNode::parseText(QStringLiteral(
        R"({"name":"w1","isMetric":false,"rain":"pics/rain.png","windy":"pics/w.png","citycode":"../../x","lang":"de","interval":1000})"));
    ASSERT_TRUE(node);
    // A refused member does not stop the reading: the bad city code is dropped, while the language
    // and interval that follow it in the text are taken.
    behaviour->LoadAttr(node.get());
    EXPECT_FALSE(w->IsMetric());
    EXPECT_EQ(w->rain(), QStringLiteral("pics/rain.png"));
    EXPECT_TRUE(w->citycode().isEmpty());
    EXPECT_EQ(w->lang(), QStringLiteral("de"));
    EXPECT_EQ(w->Interval(), 1000);
    EXPECT_TRUE(behaviour->GetCmdList().contains(QStringLiteral("UpdateData")));

    // Saved into an empty node, so what is found there comes from the source and not from the text
    // loaded above. GetJsonStr gives the flag and the number as text, "false" and "1000".
    JsonNode out(JsonNode::Kind::Object);
    behaviour->SavePropertys(&out);
    EXPECT_EQ(GetJsonStr(&out, QStringLiteral("isMetric"), QString()), QStringLiteral("false"));
    EXPECT_EQ(GetJsonStr(&out, QStringLiteral("rain"), QString()), QStringLiteral("pics/rain.png"));
    // Kept through load and save although it takes part in no icon; otherwise saving a layout
    // would lose a member its author had set.
    EXPECT_EQ(GetJsonStr(&out, QStringLiteral("windy"), QString()), QStringLiteral("pics/w.png"));
    EXPECT_EQ(GetJsonStr(&out, QStringLiteral("interval"), QString()), QStringLiteral("1000"));
    // Layouts are passed on with a theme, so the service key has no member in them.
    EXPECT_EQ(out.find(QStringLiteral("apikey")), nullptr);
}

// The designer offers its tags from an ini file, apart from the source's own list. Comparing the
// two shows a label missing on one side, a spelling that differs and a tag listed twice.
TEST(WeatherCatalogue, TheDesignersTagCatalogueListsExactlyTheSourcesLabels)
{
    IniDocument catalogue;
    ASSERT_TRUE(catalogue.load(QStringLiteral(VT_BIN_DIR "/Designer/Res/Strings/WeatherData.ini")));
    QStringList tags;
    for (const QString &section : catalogue.sectionNames()) {
        // This section lists commands and not labels.
        if (SameTextTrim(section, QStringLiteral("cmd")))
            continue;
        const bool perDay = SameTextTrim(section, QStringLiteral("Forecasts Day %s"));
        for (const QString &key : catalogue.keys(section)) {
            // The ini reader hands out commented lines as keys too, so they are passed over here.
            if (key.trimmed().startsWith(QStringLiteral("//")))
                continue;
            // Outside the per-day section a key is the label's name as it stands.
            if (!perDay) {
                tags << key.trimmed();
                continue;
            }
            EXPECT_TRUE(key.contains(QStringLiteral("%s"))) << key.toStdString();
            // A per-day key stands for one label per forecast day: date%s would give date1, date2
            // and so on up to kDayCount.
            for (int day = 1; day <= TvtWeatherData::kDayCount; ++day)
                tags << QString(key.trimmed()).replace(QStringLiteral("%s"), QString::number(day));
        }
    }
    QStringList labels = TvtWeatherData::LabelNames();
    tags.sort();
    labels.sort();
    // Unlike the check of the published labels, this one keeps upper and lower case, so the
    // catalogue has to spell each name just as the source does.
    EXPECT_EQ(tags, labels);
}
