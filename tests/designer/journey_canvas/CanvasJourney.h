#pragma once
// The design canvas against the runtime: a theme drawn by the built
// quillmark's canvas, at the original size and fitted, looks as the built
// vantora shows the same theme at the same scale. Both programs run one
// after the other in the test's X session, each in an empty home of its
// own; the canvas is found on the accessibility bus, its zoom changed with
// the pointer, and both pictures are taken from the screen.
#include "runtime/e2e/LayoutRects.h"
#include "support/Journey.h"
#include <QTemporaryDir>
#include "support/ThemeFixture.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace canvasjourney {

inline const QString App = QStringLiteral("quillmark");
// The canvas's own background around the theme.
inline const QRgb CanvasBack = qRgb(40, 40, 40);
// The ratio bar covers the bottom of the canvas.
constexpr int RatioBarHeight = 30;

// Objects of the shipped theme whose looks change by themselves besides the
// texts bound to a data source: the script sets the greeting and its
// picture by the hour, words the days to the next solar term and sizes the
// fill bars by the seconds and the load.
inline const QStringList ScriptDriven{"Greeting", "GreetIcon", "LunarLine", "SecondsTrack", "CpuTrack", "MemTrack"};

struct Theme
{
    QString name;
    QString folder; // the source folder
    int designWidth = 0;
    int designHeight = 0;
};

inline Theme shippedDefault()
{
    return {QStringLiteral("Default"), QStringLiteral(VT_SOURCE_DIR "/resources/Themes/Default"), 1920, 1080};
}

// A blue wallpaper picture stretched over the theme and a translucent red
// card with rounded corners.
inline Theme roundedFixture()
{
    return {QStringLiteral("Rounded"), QStringLiteral(VT_TEST_DATA_DIR "/designer/canvas/data/Rounded"), 1280, 720};
}

// A data root with the theme installed and the settings given.
inline bool prepareHome(const QString &home, const Theme &theme, const QString &settings)
{
    const QString root = home + QStringLiteral("/Documents/Vantora/");
    if (!ThemeFixture::CopyFolder(theme.folder, root + QStringLiteral("Themes/") + theme.name,
                                  QDir::Files | QDir::Hidden))
        return false;
    if (theme.name != QLatin1String("Default")
        && !ThemeFixture::CopyFolder(shippedDefault().folder, root + QStringLiteral("Themes/Default"),
                                     QDir::Files | QDir::Hidden))
        return false;
    // A runtime folder of its own: the single-instance lock and the command
    // sockets of programs in other sessions are not this test's.
    if (!QDir().mkpath(home + QStringLiteral("/run"))
        || !QFile::setPermissions(home + QStringLiteral("/run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                                   | QFileDevice::ExeOwner))
        return false;
    QFile ini(root + QStringLiteral("settings.ini"));
    return ini.open(QIODevice::WriteOnly) && ini.write(settings.toUtf8()) > 0;
}

// The program's environment beyond the home: its own folders, whatever the
// test's are.
inline QProcessEnvironment extraEnvironment(const QString &home)
{
    QProcessEnvironment env;
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/run"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    return env;
}

// The screen once two pictures a moment apart agree (loading and paints
// are over), outside the given rectangles.
inline QImage settledScreen(const QList<QRect> &changing, int timeoutMs = 15000)
{
    QElapsedTimer clock;
    clock.start();
    QImage last = journey::screenshot();
    while (clock.elapsed() < timeoutMs) {
        vt_test::pump(400);
        QImage next = journey::screenshot();
        bool same = next.size() == last.size();
        for (int y = 0; same && y < next.height(); y += 2)
            for (int x = 0; same && x < next.width(); x += 2) {
                bool masked = false;
                for (const QRect &r : changing)
                    masked = masked || r.contains(x, y);
                same = masked || next.pixel(x, y) == last.pixel(x, y);
            }
        if (same)
            return next;
        last = next;
    }
    return last;
}

// The rectangles (design pixels) whose looks change by themselves.
inline QList<QRect> changingRects(const QString &installedTheme, int designWidth)
{
    QList<QRect> out;
    QString error;
    for (const layoutrects::LayoutObject &o : layoutrects::FirstPageObjects(installedTheme, designWidth, &error))
        if (o.shown && (o.bound || ScriptDriven.contains(o.name)))
            out << o.rect.adjusted(-10, -10, 10, 10);
    return out;
}

struct Match
{
    double meanLevels = std::numeric_limits<double>::max(); // mean difference per channel
    double farShare = 1;  // share of pixels off by more than 48 levels
    QPoint shift;         // the best of the small shifts tried
    qint64 compared = 0;
};

// The canvas's picture of a design area against vantora's, both reduced by
// box averages of 2 x 2 (antialiased seams and sub-pixel placement differ
// between the two roads without a person seeing it); masked areas skipped.
// Small shifts of the canvas picture are tried: the canvas's place is found
// from the screen to a pixel or so.
inline Match compare(const QImage &canvasShot, const QImage &runtimeShot, const QList<QRect> &masked, int maxShift)
{
    Match best;
    const QImage a = canvasShot.scaled(canvasShot.size() / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage b = runtimeShot.scaled(canvasShot.size() / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    std::vector<char> skip(size_t(a.width()) * size_t(std::max(0, a.height())), 0);
    for (const QRect &r : masked) {
        const QRect half = QRect(r.topLeft() / 2, r.size() / 2 + QSize(2, 2)).intersected(a.rect());
        for (int y = half.top(); y <= half.bottom(); ++y)
            for (int x = half.left(); x <= half.right(); ++x)
                skip[size_t(y) * size_t(a.width()) + size_t(x)] = 1;
    }
    for (int dy = -maxShift; dy <= maxShift; ++dy)
        for (int dx = -maxShift; dx <= maxShift; ++dx) {
            qint64 sum = 0, far = 0, n = 0;
            for (int y = 2; y < a.height() - 2; ++y)
                for (int x = 2; x < a.width() - 2; ++x) {
                    const int ax = x + dx, ay = y + dy;
                    if (ax < 0 || ay < 0 || ax >= a.width() || ay >= a.height())
                        continue;
                    if (skip[size_t(y) * size_t(a.width()) + size_t(x)])
                        continue;
                    const QRgb p = a.pixel(ax, ay), q = b.pixel(x, y);
                    const int d = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                            std::abs(qBlue(p) - qBlue(q))});
                    sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
                    far += d > 48 ? 1 : 0;
                    ++n;
                }
            if (n == 0)
                continue;
            const double mean = double(sum) / double(3 * n);
            if (mean < best.meanLevels)
                best = {mean, double(far) / double(n), QPoint(dx, dy), n};
        }
    return best;
}

// Where the theme lies in a screenshot of the canvas: the box of what is
// not the canvas's own background inside the canvas (the ratio bar left
// out).
inline QRect themeArea(const QImage &shot, const QRect &canvas)
{
    // Inside the frame that shows the canvas has the keyboard.
    const QRect area = canvas.adjusted(3, 3, -3, -RatioBarHeight - 2);
    int left = area.right(), right = area.left(), top = area.bottom(), bottom = area.top();
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = shot.pixel(x, y);
            if (std::abs(qRed(p) - qRed(CanvasBack)) + std::abs(qGreen(p) - qGreen(CanvasBack))
                    + std::abs(qBlue(p) - qBlue(CanvasBack)) <= 6)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    return right >= left && bottom >= top ? QRect(QPoint(left, top), QPoint(right, bottom)) : QRect();
}

inline QString outputFolder()
{
    const QString dir = QDir::tempPath() + QStringLiteral("/journey_canvas/");
    QDir().mkpath(dir);
    return dir;
}

// The whole journey for one theme on this session's screen.
inline void canvasLooksAsTheRuntime(const Theme &theme)
{
    const QSize screen = QGuiApplication::primaryScreen()->size();
    const QString tag = theme.name + QString::number(screen.width());
    const double runtimeScale = double(screen.width()) / theme.designWidth;

    // ---- vantora's picture -------------------------------------------------
    QTemporaryDir vantoraHome;
    ASSERT_TRUE(prepareHome(vantoraHome.path(), theme,
                            QStringLiteral("[Root]\nThemeName=%1\nisFirstRun=0\n").arg(theme.name)));
    const QString installed = vantoraHome.path() + QStringLiteral("/Documents/Vantora/Themes/") + theme.name + QLatin1Char('/');
    const QList<QRect> changingDesign = changingRects(installed, theme.designWidth);
    QList<QRect> changingOnScreen;
    for (const QRect &r : changingDesign)
        changingOnScreen << QRect(QPoint(int(r.left() * runtimeScale), int(r.top() * runtimeScale)),
                                  QSize(int(std::ceil(r.width() * runtimeScale)), int(std::ceil(r.height() * runtimeScale))));
    journey::moveTo(QPoint(screen.width() - 2, screen.height() - 2));
    QImage runtime;
    {
        journey::Program vantora(QStringLiteral(VT_BIN_DIR "/vantora"), {}, vantoraHome.path(),
                                 extraEnvironment(vantoraHome.path()));
        ASSERT_TRUE(vantora.running());
        // The theme's wallpaper covers the screen once it is shown.
        ASSERT_TRUE(vt_test::waitUntil([&] {
            const QImage s = journey::screenshot();
            return !s.isNull() && s.pixel(screen.width() / 2, 4) != qRgb(0, 0, 0);
        }, 20000)) << "vantora showed nothing";
        runtime = settledScreen(changingOnScreen);
        vantora.stop();
    }
    runtime.save(outputFolder() + tag + QStringLiteral("-vantora.png"));
    // Vantora's picture of the whole design area, at the scale of 1.
    const QImage runtimeDesign = runtime.copy(0, 0, int(std::lround(theme.designWidth * runtimeScale)),
                                              int(std::lround(theme.designHeight * runtimeScale)));

    // ---- the canvas ----------------------------------------------------------
    QTemporaryDir designerHome;
    ASSERT_TRUE(prepareHome(designerHome.path(), theme, QStringLiteral("[Root]\nIsShowBgGrid=0\n")));
    journey::Program quillmark(QStringLiteral(VT_BIN_DIR "/quillmark"),
                               {QStringLiteral("editTheme:") + theme.name}, designerHome.path(),
                               extraEnvironment(designerHome.path()));
    ASSERT_TRUE(quillmark.running());
    const std::optional<QRect> canvas = journey::find(App, {QStringLiteral("Design canvas")}, 30000);
    ASSERT_TRUE(canvas && !canvas->isEmpty()) << journey::dump(App).toStdString();
    // The pointer rests where the theme reacts to nothing.
    journey::moveTo(QPoint(2, screen.height() / 2));
    const QImage fitShot = settledScreen({});
    fitShot.save(outputFolder() + tag + QStringLiteral("-fit.png"));
    const QRect area = themeArea(fitShot, *canvas);
    ASSERT_FALSE(area.isEmpty()) << "no theme on the canvas";
    const double fitScale = double(area.width()) / theme.designWidth;
    EXPECT_NEAR(double(area.height()) / theme.designHeight, fitScale, 0.02) << "the fitted theme is out of shape";

    const auto scaledMasks = [&](double scale, QPoint origin) {
        QList<QRect> out;
        for (const QRect &r : changingDesign)
            out << QRect(origin + QPoint(int(r.left() * scale), int(r.top() * scale)),
                         QSize(int(std::ceil(r.width() * scale)), int(std::ceil(r.height() * scale))));
        return out;
    };
    {
        SCOPED_TRACE("fitted");
        const QImage shown = fitShot.copy(area);
        const QImage expected = runtimeDesign.scaled(area.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const Match m = compare(shown, expected, scaledMasks(fitScale, QPoint()), 2);
        EXPECT_LT(m.meanLevels, 6.0) << "see " << outputFolder().toStdString() << tag.toStdString() << "-fit.png";
        EXPECT_LT(m.farShare, 0.02);
    }

    // ---- 1:1 ----------------------------------------------------------------------
    ASSERT_TRUE(journey::clickOn(App, {QStringLiteral("Zoom Org"), QStringLiteral("push button")}))
        << journey::dump(App).toStdString();
    journey::moveTo(QPoint(2, screen.height() / 2));
    const QImage orgShot = settledScreen({});
    orgShot.save(outputFolder() + tag + QStringLiteral("-org.png"));
    // The theme's point in the middle of the canvas stays there.
    const QPointF middle = QPointF(canvas->center() - area.topLeft()) / fitScale;
    const QPoint origin = canvas->center() - middle.toPoint();
    const QRect seen = QRect(origin, QSize(theme.designWidth, theme.designHeight))
                           .intersected(canvas->adjusted(4, 4, -4, -RatioBarHeight - 6));
    ASSERT_FALSE(seen.isEmpty());
    {
        SCOPED_TRACE("original size");
        const QImage shown = orgShot.copy(seen);
        const QRect design = seen.translated(-origin);
        const QImage expected =
            runtimeScale == 1.0
                ? runtimeDesign.copy(design)
                : runtimeDesign.scaled(QSize(theme.designWidth, theme.designHeight), Qt::IgnoreAspectRatio,
                                       Qt::SmoothTransformation)
                      .copy(design);
        const Match m = compare(shown, expected, scaledMasks(1.0, -design.topLeft()), 3);
        EXPECT_LT(m.meanLevels, 6.0) << "see " << outputFolder().toStdString() << tag.toStdString() << "-org.png";
        EXPECT_LT(m.farShare, 0.02);
    }
    quillmark.stop();
}

} // namespace canvasjourney
