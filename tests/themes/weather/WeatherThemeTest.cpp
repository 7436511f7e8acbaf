// A theme with a weather source and a text bound to its current conditions,
// against the fake weather service: the text shows the service's weather,
// the labels of the last update come back from the city's cache file when
// the theme starts again with the service down, and a service that never
// answers does not hold up closing the theme.
#include "support/QtPrinters.h"
#include "support/ThemeFixture.h"

#include "datasources/WeatherData.h"
#include "datasources/weather/WeatherFake.h"
#include "foundation/IniStore.h"
#include "platform/ui/Shapes.h"
#include "support/EventLoopWait.h"

#include <QElapsedTimer>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <memory>

using namespace weather_test;

namespace {

const QByteArray kVnt = R"({"name":"Weather","width":400,"height":300})";
const QByteArray kLayout = R"({
  "dataSource": [{"type": "weatherData", "name": "weather"}],
  "layout": {"pages": {"page1": {"controls": [
    {"type": "text", "name": "now", "left": 10, "top": 10, "width": 300, "height": 30,
     "text": "${weather.curWeatherText}, ${weather.curTempWithUnit}"},
    {"type": "text", "name": "city", "left": 10, "top": 50, "width": 300, "height": 30,
     "text": "${weather.cityName}"}
  ]}}}
})";

QString shown(ThemeStage &stage, const QString &name)
{
    auto *t = qobject_cast<vt::ui::Text *>(stage.loader->FindObject(name));
    return t ? t->text() : QStringLiteral("<none>");
}

} // namespace

TEST(WeatherTheme, ATextBoundToTheSourceShowsTheWeatherAndItsCacheAfterARestart)
{
    ThemeFixture env;
    ASSERT_TRUE(env.write(QStringLiteral("Weather"), {{"theme.vnt", kVnt}, {"layout.jui", kLayout}}));
    const QString expected = QStringLiteral("Partly sunny, 17°C");
    {
        WeatherFake fake;
        ASSERT_TRUE(fake.start());
        fake.configure();
        fake.serveCity(QStringLiteral("lisbon"), "274087");
        ThemeStage stage;
        stage.loader->loadTheme(QStringLiteral("Weather"));
        ASSERT_TRUE(vt_test::waitUntil([&] { return shown(stage, QStringLiteral("now")) == expected; }, 30000))
            << shown(stage, QStringLiteral("now")).toStdString();
        EXPECT_EQ(shown(stage, QStringLiteral("city")), QStringLiteral("Lisbon"));
        stage.loader->closeTheme();
    }
    EXPECT_TRUE(QFileInfo::exists(CachePath() + QStringLiteral("274087.~tmp")));
    // The located city is the program's, not the theme's.
    EXPECT_FALSE(ReadConfigStr(QStringLiteral("weather"), QStringLiteral("citycode"), QString()) == QStringLiteral("274087"));
    QFile config(ThemesPath() + QStringLiteral("Weather/config.ini"));
    if (config.open(QIODevice::ReadOnly)) {
        const QByteArray text = config.readAll();
        EXPECT_FALSE(text.contains("274087")) << text.toStdString();
        EXPECT_FALSE(text.contains(kKey.toLatin1()));
    }

    // The service is gone: the cached weather shows from the start.
    ThemeStage again;
    again.loader->loadTheme(QStringLiteral("Weather"));
    EXPECT_EQ(shown(again, QStringLiteral("now")), expected);
    EXPECT_EQ(shown(again, QStringLiteral("city")), QStringLiteral("Lisbon"));
    vt_test::pump(300);
    EXPECT_EQ(shown(again, QStringLiteral("now")), expected);
}

TEST(WeatherTheme, AServiceThatNeverAnswersDoesNotHoldUpClosingTheTheme)
{
    ThemeFixture env;
    ASSERT_TRUE(env.write(QStringLiteral("Weather"), {{"theme.vnt", kVnt}, {"layout.jui", kLayout}}));
    WeatherFake fake;
    ASSERT_TRUE(fake.start());
    fake.configure();
    fake.server.setText("/weather/findcitybyip.php", fixture(QStringLiteral("locate-lisbon.json")));
    fake.serveStall("274087");
    auto stage = std::make_unique<ThemeStage>();
    stage->loader->loadTheme(QStringLiteral("Weather"));
    ASSERT_TRUE(vt_test::waitUntil([&] { return fake.server.requests().size() >= 2; }, 30000));
    QElapsedTimer clock;
    clock.start();
    stage->loader->closeTheme();
    stage.reset();
    EXPECT_LT(clock.elapsed(), 2000);
    vt_test::pump(1500);
}
