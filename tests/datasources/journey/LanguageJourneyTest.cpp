// The real Vantora under each of C.UTF-8, en_GB.UTF-8 and zh_CN.UTF-8: a
// right click on its tray icon opens the menu, its Settings item (reached
// with the keys) the settings dialog, and a click on a theme's button the weather settings
// page, where Enter in the city search searches. Every text shown on the
// way must come from the language table of the locale (the program notes
// each text the table lacks, VT_LANG_MISSES) and the controls carry the
// words of that language. Screenshots are kept in the build's tests folder.
#include "../../runtime/XSession.h"
#include "support/Journey.h"
#include "support/LocalHttpServer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "support/PrivateHome.h"

#include <gtest/gtest.h>

namespace {

QString readFile(const QString &path)
{
    return QString::fromUtf8(ReadTestFile(path));
}

// Types into the weather dialog's city search and presses Enter, once the
// dialog (its window title) has the keyboard: it has just opened.
void searchCities(const QString &app, const QString &dialog, const QString &text)
{
    const auto field = journey::find(app, {QStringLiteral("edtSearch")}, 10000);
    ASSERT_TRUE(field) << journey::dump(app).toStdString();
    journey::click(*field);
    journey::type(text, app, dialog);
    journey::key(QStringLiteral("Return"));
}

// A theme with a weather source and a button that opens its settings.
const QByteArray kLayout = R"({
  "dataSource": [{"type": "weatherData", "name": "weather"}],
  "layout": {"color": "20,30,60,255", "pages": {"p": {"controls": [
    {"type": "text", "name": "OpenWeather", "left": 660, "top": 440, "width": 600, "height": 200,
     "text": "Weather", "font.size": 40, "font.color": "255,255,255,255",
     "background.kind": 1, "background.color": "60,90,160,255",
     "mouseThrough": false, "onClick": "openWeather"}]}}},
  "actions": {"openWeather": {"enabled": true, "commands": [{"cmd": "ShowSetting", "target": "weather"}]}}
})";

struct Words
{
    const char *locale;
    const char *settingsTitle; // the settings dialog
    const char *autoRun;       // its first switch
    const char *cancel;
    const char *weatherTitle; // the weather settings dialog
};

class LanguageJourney : public ::testing::TestWithParam<Words>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        const QString root = home.path() + QStringLiteral("/Documents/Vantora/");
        ASSERT_TRUE(WriteTestFile(root + "settings.ini", "[Root]\r\nisFirstRun=0\r\nThemeName=Words\r\nAutoRun=0\r\n"));
        ASSERT_TRUE(WriteTestFile(root + "Themes/Words/theme.vnt", R"({"name":"Words","width":1920,"height":1080})"));
        ASSERT_TRUE(WriteTestFile(root + "Themes/Words/layout.jui", kLayout));
        tray = std::make_unique<xsession::TrayHost>();
        ASSERT_TRUE(tray->started());
    }

    void shot(const QString &name) const
    {
        const QString out = QStringLiteral(VT_BIN_DIR "/../tests/words-") + QLatin1String(GetParam().locale)
            + QLatin1Char('-') + name + QStringLiteral(".png");
        journey::screenshot().save(out);
    }

    QTemporaryDir home;
    std::unique_ptr<xsession::TrayHost> tray;
};

TEST_P(LanguageJourney, TrayMenuSettingsAndWeatherPageSpeakTheLocalesLanguage)
{
    const Words w = GetParam();
    const QString misses = home.path() + QStringLiteral("/misses.txt");
    QProcessEnvironment env;
    env.insert(QStringLiteral("LANG"), QLatin1String(w.locale));
    env.insert(QStringLiteral("LC_ALL"), QLatin1String(w.locale));
    env.insert(QStringLiteral("LANGUAGE"), QString());
    env.insert(QStringLiteral("VT_LANG_MISSES"), misses);
    // A runtime folder of its own: another Vantora of this user elsewhere
    // must not answer for this one.
    const QString runtime = home.path() + QStringLiteral("/run");
    ASSERT_TRUE(QDir().mkpath(runtime));
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    journey::Program vantora(QStringLiteral(VT_BIN_DIR "/vantora"), {}, home.path(), env);
    ASSERT_TRUE(vantora.running());
    const QString app = QStringLiteral("vantora");

    // The tray icon, then its menu by a right click.
    ASSERT_TRUE(xsession::waitUntil([] { return xsession::trayPanel(QStringLiteral("vantora")).holdsIcon; }, 20000))
        << "the icon never reached the tray";
    ASSERT_TRUE(xsession::openTrayMenu(app)) << "the right click on the icon opened no menu";
    shot(QStringLiteral("tray-menu"));
    // The bus does not show the tray's pop-up menu: Settings, the fourth
    // item from its end (About, Reload and Exit follow it, always enabled,
    // while the items above it are greyed or not by the data folder and the
    // programs installed), is reached with the keys, as a person without a
    // mouse would.
    for (int i = 0; i < 4; ++i)
        journey::key(QStringLiteral("Up"));
    journey::key(QStringLiteral("Return"));

    // The settings dialog, in the locale's words; Cancel closes it.
    const auto cancel = journey::find(
        app, {QString::fromUtf8(w.cancel), QStringLiteral("push button"), QString::fromUtf8(w.settingsTitle)}, 10000);
    ASSERT_TRUE(cancel) << journey::dump(app).toStdString();
    EXPECT_TRUE(journey::find(app, {QString::fromUtf8(w.autoRun), QStringLiteral("label")}, 3000))
        << journey::dump(app).toStdString();
    shot(QStringLiteral("settings"));
    journey::click(*cancel);
    vt_test::pump(500);

    // The theme's button opens the weather settings page.
    journey::click(QPoint(960, 540));
    const auto search = journey::find(app, {QStringLiteral("edtSearch"), QString(), QString::fromUtf8(w.weatherTitle)}, 10000);
    const auto notice = journey::find(app, {QStringLiteral("lbService")}, 10000);
    ASSERT_TRUE(notice) << "no word that the service is not set up\n" << journey::dump(app).toStdString();
    shot(QStringLiteral("weather"));
    const QString dialogTree = journey::dump(app);
    EXPECT_TRUE(dialogTree.contains(QString::fromUtf8(w.weatherTitle))) << dialogTree.toStdString();
    EXPECT_FALSE(dialogTree.contains(QStringLiteral("\"vantora\""))) << dialogTree.toStdString();

    // Auto location off shows the search; Enter there keeps the dialog open.
    if (!search) {
        const auto autoLocation = journey::find(app, {QStringLiteral("swAutolocation")}, 5000);
        ASSERT_TRUE(autoLocation) << dialogTree.toStdString();
        journey::click(*autoLocation);
    }
    ASSERT_NO_FATAL_FAILURE(searchCities(app, QString::fromUtf8(w.weatherTitle), QStringLiteral("lis")));
    vt_test::pump(800);
    EXPECT_TRUE(journey::find(app, {QStringLiteral("edtSearch")}, 3000)) << "Enter closed the dialog";
    shot(QStringLiteral("weather-search"));
    const auto cancelWeather =
        journey::find(app, {QString::fromUtf8(w.cancel), QStringLiteral("push button"), QString::fromUtf8(w.weatherTitle)}, 5000);
    ASSERT_TRUE(cancelWeather);
    journey::click(*cancelWeather);
    vt_test::pump(300);

    // Nothing was shown that the locale's table does not hold.
    EXPECT_TRUE(vantora.running());
    vantora.stop();
    const QString missed = readFile(misses);
    EXPECT_TRUE(missed.isEmpty()) << w.locale << " showed texts its table lacks:\n" << missed.toStdString();
    // The search was not taken for OK: the theme's settings were not saved.
    EXPECT_FALSE(QFileInfo::exists(home.path() + QStringLiteral("/Documents/Vantora/Themes/Words/config.ini")));
}

QByteArray fixture(const char *name)
{
    QFile f(QStringLiteral(VT_TEST_DATA_DIR "/datasources/weather/fixtures/") + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// With a weather service (a local one): the city search lists what the
// service knows when Enter is pressed, a click chooses a city and OK keeps it.
TEST(WeatherJourney, EnterListsTheCitiesAClickChoosesOneAndOkSavesIt)
{
    LocalHttpServer service;
    ASSERT_TRUE(service.start());
    service.setText("/weather/findcitybyip.php", fixture("locate-lisbon.json"));
    service.setText("/locations/v1/cities/autocomplete.json", fixture("search-lis.json"));

    QTemporaryDir home;
    const QString root = home.path() + QStringLiteral("/Documents/Vantora/");
    const QByteArray base = service.url(QString()).toUtf8();
    ASSERT_TRUE(WriteTestFile(root + "settings.ini", "[Root]\r\nisFirstRun=0\r\nThemeName=Words\r\nAutoRun=0\r\n"
                                                 "[Weather]\r\nApiBase=" + base + "\r\nLocateBase=" + base
                                                     + "\r\nApiKey=k3yK3yk3yK3yk3yK3yk3yK3yk3yK3y42\r\n"));
    ASSERT_TRUE(WriteTestFile(root + "Themes/Words/theme.vnt", R"({"name":"Words","width":1920,"height":1080})"));
    ASSERT_TRUE(WriteTestFile(root + "Themes/Words/layout.jui", kLayout));
    const QString runtime = home.path() + QStringLiteral("/run");
    ASSERT_TRUE(QDir().mkpath(runtime));
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env;
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    journey::Program vantora(QStringLiteral(VT_BIN_DIR "/vantora"), {}, home.path(), env);
    ASSERT_TRUE(vantora.running());
    const QString app = QStringLiteral("vantora");
    ASSERT_TRUE(xsession::waitUntil([&] { return !journey::dump(app).isEmpty(); }, 20000));
    vt_test::pump(1500);

    journey::click(QPoint(960, 540));
    const auto autoLocation = journey::find(app, {QStringLiteral("swAutolocation")}, 10000);
    ASSERT_TRUE(autoLocation) << journey::dump(app).toStdString();
    // A service is set up: no word that it is not.
    EXPECT_FALSE(journey::find(app, {QStringLiteral("lbService")}, 1000));
    journey::click(*autoLocation);
    ASSERT_NO_FATAL_FAILURE(searchCities(app, QStringLiteral("Weather - Vantora"), QStringLiteral("lis")));
    const auto second = journey::find(app, {QStringLiteral("Brazil,Paraná,Lisboa Nova"), QStringLiteral("list item")}, 10000);
    ASSERT_TRUE(second) << "Enter did not search\n" << journey::dump(app).toStdString();
    const auto first = journey::find(app, {QStringLiteral("Portugal,Lisbon"), QStringLiteral("list item")}, 3000);
    ASSERT_TRUE(first);
    // Rows of 30 pixels, one under the other.
    EXPECT_EQ(second->top() - first->top(), 30);
    journey::click(*second);
    journey::screenshot().save(QStringLiteral(VT_BIN_DIR "/../tests/words-weather-chosen.png"));
    EXPECT_TRUE(journey::find(app, {QStringLiteral("Current city: Brazil,Paraná,Lisboa Nova"), QStringLiteral("label")}, 3000))
        << journey::dump(app).toStdString();
    ASSERT_TRUE(journey::clickOn(app, {QStringLiteral("OK"), QStringLiteral("push button"), QStringLiteral("Weather - Vantora")}));
    ASSERT_TRUE(xsession::waitUntil([&] { return !journey::find(app, {QStringLiteral("edtSearch")}, 500); }, 10000));

    // The chosen city is the theme's and the program's.
    const QString config = readFile(root + "Themes/Words/config.ini");
    EXPECT_TRUE(config.contains(QStringLiteral("citycode=2181744"))) << config.toStdString();
    EXPECT_TRUE(config.contains(QStringLiteral("isAutoLocation=0"))) << config.toStdString();
    vantora.stop();
    EXPECT_TRUE(readFile(root + "settings.ini").contains(QStringLiteral("cityCode=2181744")));
}

INSTANTIATE_TEST_SUITE_P(
    Locales, LanguageJourney,
    ::testing::Values(Words{"C.UTF-8", "Settings", "Start with the desktop session", "Cancel", "Weather - Vantora"},
                      Words{"en_GB.UTF-8", "Settings", "Start with the desktop session", "Cancel", "Weather - Vantora"},
                      Words{"zh_CN.UTF-8", "设置", "随系统启动", "取消", "天气 - Vantora"}),
    [](const ::testing::TestParamInfo<Words> &param) {
        return QString::fromLatin1(param.param.locale).section(QLatin1Char('.'), 0, 0).remove(QLatin1Char('_')).toStdString();
    });

} // namespace
