// The gallery over 100 themes whose preview pictures are 1920x1080 JPEG
// files, without cached thumbnails: the time to open it, to the first and to
// the last thumbnail, and the longest pause of the event loop meanwhile (the
// window never waits for the thumbnails); then the second opening, with
// every thumbnail cached. Run offscreen:
//   QT_QPA_PLATFORM=offscreen build-release/bin/bench_runtime_gallery
#include "runtime/gallery/FrmChangeTheme.h"

#include "foundation/EditMode.h"
#include "foundation/IniStore.h"
#include "foundation/Paths.h"
#include "themes/ProgramConfig.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toUtf8());
    qputenv("XDG_CACHE_HOME", (home.path() + "/.cache").toUtf8());
    QApplication app(argc, argv);
    InitPaths();
    SetExePath(home.path() + "/prog/");
    SetDesignerBuild(false);
    LoadCfg();

    constexpr int themes = 100;
    QImage picture(1920, 1080, QImage::Format_RGB32);
    for (int i = 0; i < themes; ++i) {
        const QString folder = ThemesPath() + QStringLiteral("Theme%1/").arg(i, 3, 10, QLatin1Char('0'));
        QDir().mkpath(folder);
        QFile vnt(folder + "theme.vnt");
        vnt.open(QIODevice::WriteOnly);
        vnt.write(QStringLiteral("{\"name\":\"Theme %1\",\"themeType\":0}").arg(i).toUtf8());
        picture.fill(QColor::fromHsv(i * 3 % 360, 160, 200));
        QPainter(&picture).fillRect(200, 200, 800, 400, Qt::white);
        picture.save(folder + "preview.jpg", "JPG", 85);
    }

    qint64 maxGap = 0;
    QElapsedTimer gap;
    QTimer ticker;
    // The window's first paint is not counted: the gap runs from the first tick.
    bool ticking = false;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (ticking)
            maxGap = std::max(maxGap, gap.elapsed());
        ticking = true;
        gap.restart();
    });

    QElapsedTimer clock;
    clock.start();
    auto *gallery = new TFrmChangeTheme(nullptr);
    gallery->show();
    const qint64 opened = clock.elapsed();
    qint64 first = -1;
    qint64 last = -1;
    int shown = 0;
    QObject::connect(gallery, &TFrmChangeTheme::thumbnailShown, [&] {
        if (++shown == 1)
            first = clock.elapsed();
        if (shown == themes) {
            last = clock.elapsed();
            app.quit();
        }
    });
    gap.start();
    ticker.start(0);
    QTimer::singleShot(120000, &app, &QApplication::quit);
    app.exec();
    ticker.stop();
    delete gallery;

    clock.restart();
    auto *again = new TFrmChangeTheme(nullptr);
    again->show();
    const qint64 cached = clock.elapsed();
    delete again;

    std::printf("gallery, %d themes with 1920x1080 previews (%s build): opens in %lld ms, first thumbnail "
                "%lld ms, last %lld ms, longest event-loop pause after the first paint %lld ms; opened again with "
                "every thumbnail cached: %lld ms\n",
                themes, VT_BUILD_TYPE, static_cast<long long>(opened), static_cast<long long>(first),
                static_cast<long long>(last), static_cast<long long>(maxGap), static_cast<long long>(cached));
    SettingIni().close();
    return shown == themes ? 0 : 1;
}
