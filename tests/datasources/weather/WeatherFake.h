#pragma once
// A fake weather service for tests: a local HTTP server on 127.0.0.1 that
// serves the fixture replies of tests/datasources/weather/fixtures by path
// (the city lookup, current conditions and forecast of a city, the city
// search), and the settings.ini keys that point the weather source at it.
//
// Fixture texts hold tokens for the moment they are served: "@NOW@" (quoted)
// becomes the Unix time now, "@EPOCH<n>@" (quoted) noon of day n (today is
// day 1) and @DATE<n>@ its date.
#include "datasources/WeatherData.h"
#include "foundation/IniStore.h"
#include "support/LocalHttpServer.h"

#include <QDateTime>
#include <QFile>

namespace weather_test {

// A key of the service's form; tests look for it where it must not be.
inline const QString kKey = QStringLiteral("k3yK3yk3yK3yk3yK3yk3yK3yk3yK3y42");

inline QByteArray fixture(const QString &name)
{
    QFile f(QStringLiteral(VT_TEST_DATA_DIR "/datasources/weather/fixtures/") + name);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    QByteArray text = f.readAll();
    text.replace("\"@NOW@\"", QByteArray::number(QDateTime::currentSecsSinceEpoch()));
    for (int day = 15; day >= 1; --day) {
        const QDate date = QDate::currentDate().addDays(day - 1);
        const QByteArray n = QByteArray::number(day);
        text.replace("\"@EPOCH" + n + "@\"", QByteArray::number(QDateTime(date, QTime(12, 0)).toSecsSinceEpoch()));
        text.replace("@DATE" + n + "@", date.toString(Qt::ISODate).toLatin1());
    }
    return text;
}

class WeatherFake
{
public:
    bool start() { return server.start(); }
    QString base() const { return server.url(QString()); }

    // The lookup answers with the city; its current conditions and forecast
    // are served under its key.
    void serveCity(const QString &city, const QByteArray &key)
    {
        server.setText("/weather/findcitybyip.php", fixture(QStringLiteral("locate-%1.json").arg(city)));
        serveWeather(city, key);
    }
    void serveWeather(const QString &city, const QByteArray &key)
    {
        server.setText(currentPath(key), fixture(QStringLiteral("current-%1.json").arg(city)));
        server.setText(forecastPath(key), fixture(QStringLiteral("forecast-%1.json").arg(city)));
    }
    void serveError(const QByteArray &key)
    {
        server.setText(currentPath(key), fixture(QStringLiteral("error-page.html")), 500);
        server.setText(forecastPath(key), fixture(QStringLiteral("error-page.html")), 500);
    }
    void serveStall(const QByteArray &key)
    {
        LocalHttpServer::Reply stall;
        stall.stallAfterBytes = 0;
        server.setReply(currentPath(key), stall);
        server.setReply(forecastPath(key), stall);
    }
    static QByteArray currentPath(const QByteArray &key) { return "/currentconditions/v1/" + key + ".json"; }
    static QByteArray forecastPath(const QByteArray &key) { return "/forecasts/v1/daily/15day/" + key + ".json"; }

    // settings.ini "Weather" pointing at this service, with the key.
    void configure(const QString &key = kKey) const
    {
        const QString s = QString::fromLatin1(WeatherSection);
        WriteSettingStr(s, QStringLiteral("ApiBase"), base(), QString(), false);
        WriteSettingStr(s, QStringLiteral("LocateBase"), base(), QString(), false);
        WriteSettingStr(s, QStringLiteral("ApiKey"), key, QString(), true);
    }

    QStringList requestTargets() const
    {
        QStringList out;
        for (const LocalHttpServer::Request &r : server.requests())
            out << QString::fromUtf8(r.target);
        return out;
    }

    LocalHttpServer server;
};

} // namespace weather_test
