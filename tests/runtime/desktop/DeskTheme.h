#pragma once
// The small theme of the desktop window tests, and how to tell from the
// screen that it is shown.
#include "support/ThemeFixture.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScreen>
#include <QSet>

namespace deskTheme {

// Two pages at the screen's size (1920 x 1080, so the theme is not scaled).
// "Button" changes "Label" when clicked and has a menu of two items, one of
// which names no action.
inline const QByteArray ThemeVnt = R"({ "name": "Desk", "width": 1920, "height": 1080, "pageCount": 2,
  "pageScroll": true, "themeType": 0 })";
inline const QByteArray LayoutJui = R"({
  "layout": {
    "color": "30,30,60,255",
    "pages": {
      "page1": { "color": "0,0,0,0", "controls": [
        { "type": "text", "name": "Button", "left": 100, "top": 100, "width": 300, "height": 80,
          "text": "Press", "font.size": 30, "font.color": "255,255,255,255", "onClick": "hit",
          "menu": { "Say": { "onClick": "said" }, "Nothing": { "onClick": "noSuchAction" } } },
        { "type": "text", "name": "Label", "left": 100, "top": 300, "width": 600, "height": 60,
          "text": "idle", "font.size": 30, "font.color": "255,255,0,255" } ] },
      "page2": { "color": "60,0,0,255", "controls": [] }
    }
  },
  "actions": {
    "hit": { "enabled": true, "commands": [
      { "cmd": "changeProperty", "target": "Label", "property": "Text", "value": "Hit" } ] },
    "said": { "enabled": true, "commands": [
      { "cmd": "changeProperty", "target": "Label", "property": "Text", "value": "Said" } ] }
  }
})";

// Installs the theme as "Desk" in the fixture's data root.
inline bool install(const ThemeFixture &env)
{
    return env.write(QStringLiteral("Desk"), {{"theme.vnt", ThemeVnt}, {"layout.jui", LayoutJui}});
}

// The screen shows the theme: its background colour where no object lies,
// and more than a flat colour where its texts are.
inline bool screenShowsIt()
{
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    if (shot.isNull() || shot.pixelColor(1500, 900) != QColor(30, 30, 60))
        return false;
    QSet<QRgb> colours;
    for (int y = 100; y < 360; y += 4)
        for (int x = 100; x < 700; x += 4)
            colours.insert(shot.pixel(x, y));
    return colours.size() > 3;
}

// Starts the built program on this X session with the theme, its errors
// on the test's own stderr.
inline bool startVantora(QProcess &vantora)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    vantora.setProcessEnvironment(environment);
    vantora.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    vantora.start(QStringLiteral(VT_BIN_DIR "/vantora"), {QStringLiteral("loadTheme:Desk")});
    return vantora.waitForStarted(5000);
}

} // namespace deskTheme
