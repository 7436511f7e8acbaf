// The real Vantora under each of C.UTF-8, en_GB.UTF-8 and zh_CN.UTF-8: a
// right click on its tray icon opens the menu, its Settings item (reached
// with the keys) the settings dialog, and a click on a theme's button the weather settings
// page, where Enter in the city search searches. Every text shown on the
// way must come from the language table of the locale (the program notes
// each text the table lacks, VT_LANG_MISSES) and the controls carry the
// words of that language. Screenshots are kept in the build's tests folder.
#include "../../runtime/XSession.h"
#include "support/Journey.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QString readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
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
        ASSERT_TRUE(writeFile(root + "settings.ini", "[Root]\r\nisFirstRun=0\r\nThemeName=Words\r\nAutoRun=0\r\n"));
        ASSERT_TRUE(writeFile(root + "Themes/Words/theme.vnt", R"({"name":"Words","width":1920,"height":1080})"));
        ASSERT_TRUE(writeFile(root + "Themes/Words/layout.jui", kLayout));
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
    vt_test::pump(1000);
    const QRect panel = xsession::trayPanel(QStringLiteral("vantora")).rect;
    journey::click(panel.center(), 3);
    shot(QStringLiteral("tray-menu"));
    // The bus does not show the tray's pop-up menu: its third enabled item,
    // Settings, is reached with the keys, as a person without a mouse would.
    journey::key(QStringLiteral("Down"));
    journey::key(QStringLiteral("Down"));
    journey::key(QStringLiteral("Down"));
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
    const auto field = journey::find(app, {QStringLiteral("edtSearch")}, 10000);
    ASSERT_TRUE(field) << journey::dump(app).toStdString();
    journey::click(*field);
    journey::type(QStringLiteral("lis"));
    journey::key(QStringLiteral("Return"));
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

INSTANTIATE_TEST_SUITE_P(
    Locales, LanguageJourney,
    ::testing::Values(Words{"C.UTF-8", "Settings", "Start with the desktop session", "Cancel", "Weather - Vantora"},
                      Words{"en_GB.UTF-8", "Settings", "Start with the desktop session", "Cancel", "Weather - Vantora"},
                      Words{"zh_CN.UTF-8", "设置", "随系统启动", "取消", "天气 - Vantora"}),
    [](const ::testing::TestParamInfo<Words> &param) {
        return QString::fromLatin1(param.param.locale).section(QLatin1Char('.'), 0, 0).remove(QLatin1Char('_')).toStdString();
    });

} // namespace
