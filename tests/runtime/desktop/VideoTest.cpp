// The video wallpaper: the cover fit, the loop and pause rule of its tick
// over a scripted player, the theme's sound settings on every video, and a
// generated ten-second clip played by libmpv without an audio device.
#include "runtime/video/FrmVtVideo.h"
#include "runtime/video/MMTimer.h"
#include "runtime/video/MpvLibrary.h"
#include "runtime/video/MpvPlayer.h"
#include "runtime/video/SleepWatch.h"

#include "DeskRig.h"
#include "support/QtPrinters.h"
#include "support/TestClip.h"

#include "foundation/IniStore.h"
#include "themes/ProgramConfig.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <list>
#include <memory>

using deskrig::pump;
using deskrig::waitUntil;

namespace {

// A player whose state the test sets; it writes down what it is asked.
class ScriptedPlayer : public VideoPlayer
{
public:
    QStringList calls;
    State st = Stopped;
    double dur = 10;
    double pos = 0;
    QSize size{640, 480};
    bool muted = false;
    int vol = 0;
    double speed = 1;
    QWidget widget;

    void open(const QString &file) override
    {
        calls << QStringLiteral("open ") + file;
        st = Playing;
    }
    void play() override
    {
        calls << QStringLiteral("play");
        st = Playing;
    }
    void pause() override
    {
        calls << QStringLiteral("pause");
        st = Paused;
    }
    void stop() override
    {
        calls << QStringLiteral("stop");
        st = Stopped;
    }
    State state() const override { return st; }
    double duration() const override { return dur; }
    double position() const override { return pos; }
    void setPosition(double s) override
    {
        calls << QStringLiteral("seek %1").arg(s);
        pos = s;
    }
    QSize videoSize() const override { return size; }
    void setMute(bool on) override { muted = on; }
    bool mute() const override { return muted; }
    void setVolume(int v) override { vol = v; }
    int volume() const override { return vol; }
    void setRate(double r) override { speed = r; }
    double rate() const override { return speed; }
    QWidget *surface() const override { return const_cast<QWidget *>(&widget); }
};

// A theme folder whose config.ini holds the given "Theme" section lines.
class ThemeConfig
{
public:
    explicit ThemeConfig(const QString &themeSection = {})
    {
        const QString path = m_dir.filePath(QStringLiteral("config.ini"));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        if (!themeSection.isEmpty())
            f.write(("[Theme]\n" + themeSection + "\n").toUtf8());
        f.close();
        OpenConfigIni(path);
    }
    // What reading left to write goes while the folder is still there.
    ~ThemeConfig() { SaveConfigIni(); }
    QString file(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};

// An existing file that the scripted player "plays".
QString existingFile(const ThemeConfig &theme)
{
    const QString path = theme.file(QStringLiteral("clip.mp4"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("x");
    return path;
}

class VideoRuleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FullScreenActive = false;
        m_savedMute = IsGlobalMute;
        m_savedVolume = DefaultVolume;
        auto p = std::make_unique<ScriptedPlayer>();
        player = p.get();
        window = std::make_unique<TFrmVtVideo>(std::move(p));
    }
    void TearDown() override
    {
        window.reset();
        FullScreenActive = false;
        IsGlobalMute = m_savedMute;
        DefaultVolume = m_savedVolume;
    }
    // Plays a file and lets the player report that it started.
    void start(const QString &file)
    {
        window->playVideo(file);
        Q_EMIT player->started();
        player->calls.clear();
    }

    ScriptedPlayer *player = nullptr;
    std::unique_ptr<TFrmVtVideo> window;

private:
    bool m_savedMute = false;
    int m_savedVolume = 40;
};

TEST(VideoFit, CoversTheAreaAndCutsBothSidesEqually)
{
    struct Case
    {
        QSize picture, area;
        QRect expected;
    } cases[] = {
        {{640, 480}, {1920, 1080}, {0, -180, 1920, 1440}},   // 4:3 on 16:9: full width, top and bottom cut
        {{1920, 1080}, {1920, 1080}, {0, 0, 1920, 1080}},
        {{1080, 1920}, {1920, 1080}, {0, -1166, 1920, 3413}}, // upright video
        {{1280, 720}, {1920, 1200}, {-106, 0, 2133, 1200}},   // 106.5 to even
        {{1000, 1000}, {800, 600}, {0, -100, 800, 800}},      // scaled down
        {{0, 0}, {800, 600}, {0, 0, 800, 600}},               // no picture yet
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.picture.width() << "x" << c.picture.height());
        EXPECT_EQ(TFrmVtVideo::FitCover(c.picture, c.area), c.expected);
    }
}

TEST_F(VideoRuleTest, LoopsBySeekingToTheStartAtTheLoopPoint)
{
    ThemeConfig theme;
    start(existingFile(theme));
    EXPECT_DOUBLE_EQ(window->dur(), 10 - TFrmVtVideo::LoopMargin);
    EXPECT_TRUE(window->tmpos()->Enabled());
    EXPECT_EQ(window->tmpos()->Internal(), 10u);

    player->pos = 9.8;
    window->tick();
    EXPECT_TRUE(player->calls.isEmpty());
    player->pos = 9.85;
    window->tick();
    EXPECT_EQ(player->calls, (QStringList{"seek 0", "play"}));
}

TEST_F(VideoRuleTest, PausesWhileAFullScreenWindowExistsAndResumesUnlessPausedByRequest)
{
    ThemeConfig theme;
    start(existingFile(theme));
    FullScreenActive = true;
    window->tick();
    window->tick();
    EXPECT_EQ(player->calls, QStringList{"pause"});
    FullScreenActive = false;
    window->tick();
    EXPECT_EQ(player->calls, (QStringList{"pause", "play"}));

    // A pause asked for outlasts the full-screen window.
    player->calls.clear();
    window->VideoPause();
    EXPECT_FALSE(window->tmpos()->Enabled());
    FullScreenActive = true;
    window->tick();
    FullScreenActive = false;
    window->tick();
    EXPECT_EQ(player->calls, QStringList{"pause"});
    EXPECT_EQ(window->WmpStateUserSet(), QStringLiteral("pause"));
    window->VideoPlay();
    EXPECT_TRUE(window->tmpos()->Enabled());
    EXPECT_EQ(player->state(), VideoPlayer::Playing);
}

TEST_F(VideoRuleTest, MissingFileLeavesThePlayerEmptyButAppliesTheSound)
{
    ThemeConfig theme(QStringLiteral("mute=1\nvolume=70\nspeed=50"));
    for (const QString &source : {theme.file(QStringLiteral("gone.mp4")), QStringLiteral("http://example.com/a.mp4"),
                                  QStringLiteral("relative.mp4")}) {
        SCOPED_TRACE(source.toStdString());
        player->calls.clear();
        window->playVideo(source);
        EXPECT_TRUE(player->calls.filter("open").isEmpty()) << player->calls.join("; ").toStdString();
        EXPECT_EQ(window->dur(), 0);
        player->pos = 100;
        window->tick();
        EXPECT_TRUE(player->calls.isEmpty());
        EXPECT_TRUE(player->muted);
        EXPECT_EQ(player->vol, 70);
        EXPECT_DOUBLE_EQ(player->speed, 0.5);
    }
}

TEST_F(VideoRuleTest, EveryVideoTakesItsThemesSoundSettings)
{
    struct Case
    {
        const char *name;
        QString section;
        bool globalMute;
        bool mute;
        int volume;
        double rate;
    } cases[] = {
        {"nothing set", {}, false, false, 33, 1.0},
        {"theme values", QStringLiteral("mute=0\nvolume=80\nspeed=150"), false, false, 80, 1.5},
        {"theme mute", QStringLiteral("mute=1"), false, true, 33, 1.0},
        {"program mute", {}, true, true, 33, 1.0},
    };
    DefaultVolume = 33;
    std::list<ThemeConfig> themes; // kept until the ini store lets go of them
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ThemeConfig &theme = themes.emplace_back(c.section);
        IsGlobalMute = c.globalMute;
        start(existingFile(theme));
        EXPECT_EQ(player->muted, c.mute);
        EXPECT_EQ(player->vol, c.volume);
        EXPECT_DOUBLE_EQ(player->speed, c.rate);
    }
}

TEST_F(VideoRuleTest, TheLoopPointComesFromTheFirstOfStartOrTimeout)
{
    ThemeConfig theme;
    player->dur = 4;
    window->playVideo(existingFile(theme));
    EXPECT_EQ(window->dur(), 0);
    // The player never says it started: the timeout takes what it reports.
    EXPECT_TRUE(waitUntil([&] { return window->dur() > 0; }, TFrmVtVideo::StartTimeoutMs + 1000));
    EXPECT_DOUBLE_EQ(window->dur(), 4 - TFrmVtVideo::LoopMargin);
    // A late start signal of that video changes nothing more.
    player->dur = 8;
    Q_EMIT player->started();
    EXPECT_DOUBLE_EQ(window->dur(), 4 - TFrmVtVideo::LoopMargin);
}

TEST_F(VideoRuleTest, WakingFromSleepStopsAndPlaysAgain)
{
    ThemeConfig theme;
    start(existingFile(theme));
    SleepWatch::instance().onPrepareForSleep(true);
    EXPECT_TRUE(player->calls.isEmpty());
    SleepWatch::instance().onPrepareForSleep(false);
    EXPECT_EQ(player->calls, (QStringList{"stop", "play"}));
}

TEST(MMTimer, TicksAtItsPeriodAndRestartsOnANewOne)
{
    TMMTimer timer;
    EXPECT_FALSE(timer.Enabled());
    EXPECT_EQ(timer.Internal(), 1000u);
    int ticks = 0;
    timer.OnTimer = [&](TMMTimer *sender) {
        EXPECT_EQ(sender, &timer);
        ++ticks;
    };
    timer.SetInternal(10);
    timer.SetEnabled(true);
    timer.SetEnabled(true);
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(waitUntil([&] { return ticks >= 20; }, 2000));
    EXPECT_LT(clock.elapsed(), 1000);
    timer.SetInternal(1000);
    const int before = ticks;
    pump(300);
    EXPECT_LE(ticks - before, 1);
    timer.SetEnabled(false);
}

// ---- a real clip ------------------------------------------------------------

class MpvVideoTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        s_clip = vt_test::MakeTestClip(s_dir->path(), 10, QSize(640, 480));
        MpvPlayer::setAudioOutput(QStringLiteral("null"));
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(QFile::exists(s_clip)) << "ffmpeg made no clip";
        FullScreenActive = false;
    }
    void TearDown() override { FullScreenActive = false; }

    // Starts the clip (or another file) in a new window with the given
    // "Theme" section.
    void play(const QString &section = {}, const QString &file = {})
    {
        config = std::make_unique<ThemeConfig>(section);
        auto p = std::make_unique<MpvPlayer>();
        ASSERT_TRUE(p->isValid());
        mpv = p.get();
        window = std::make_unique<TFrmVtVideo>(std::move(p));
        window->show();
        bool started = false;
        const auto connection =
            QObject::connect(window.get(), &TFrmVtVideo::videoStarted, [&] { started = true; });
        window->playVideo(file.isEmpty() ? s_clip : file);
        const bool ok = waitUntil([&] { return started; }, 8000);
        QObject::disconnect(connection);
        ASSERT_TRUE(ok);
    }

    static QTemporaryDir *s_dir;
    static QString s_clip;
    std::unique_ptr<ThemeConfig> config;
    std::unique_ptr<TFrmVtVideo> window;
    MpvPlayer *mpv = nullptr;
};

QTemporaryDir *MpvVideoTest::s_dir = nullptr;
QString MpvVideoTest::s_clip;

// The program links no libmpv: it is mapped when the first player is made.
TEST_F(MpvVideoTest, LibmpvIsMappedWithTheFirstPlayerOnly)
{
    const auto mapped = [] {
        QFile maps(QStringLiteral("/proc/self/maps"));
        return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/libmpv.so");
    };
    if (!IsMpvLoaded()) {
        EXPECT_FALSE(mapped()) << "libmpv is mapped before any player was made";
    }
    MpvPlayer player;
    EXPECT_TRUE(player.isValid());
    EXPECT_TRUE(IsMpvLoaded());
    EXPECT_TRUE(mapped());
}

TEST_F(MpvVideoTest, PlaysCroppedToCoverAndLoopsNearTheEnd)
{
    play();
    EXPECT_NEAR(window->dur(), 9.85, 0.05);
    EXPECT_EQ(mpv->videoSize(), QSize(640, 480));
    // The player crops the picture itself (see CoveredPicture below).
    EXPECT_EQ(mpv->surface()->geometry(), window->rect());
    EXPECT_TRUE(waitUntil([&] {
        const QImage f = mpv->lastFrame();
        return !f.isNull() && f.pixel(f.width() / 4, f.height() / 2) != f.pixel(3 * f.width() / 4, f.height() / 2);
    })) << "the picture is drawn";

    mpv->setPosition(9.3);
    ASSERT_TRUE(waitUntil([&] { return mpv->position() > 9.4; }, 3000));
    bool sawStop = false;
    EXPECT_TRUE(waitUntil([&] {
        sawStop = sawStop || mpv->state() != VideoPlayer::Playing;
        return mpv->position() < 1.0;
    }, 3000));
    EXPECT_FALSE(sawStop);
    EXPECT_EQ(mpv->state(), VideoPlayer::Playing);
}

TEST_F(MpvVideoTest, SpeedFromTheThemeIsApplied)
{
    play(QStringLiteral("speed=50"));
    EXPECT_DOUBLE_EQ(mpv->rate(), 0.5);
    pump(300);
    const double from = mpv->position();
    QElapsedTimer clock;
    clock.start();
    pump(1500);
    const double played = mpv->position() - from;
    const double seconds = clock.elapsed() / 1000.0;
    EXPECT_NEAR(played / seconds, 0.5, 0.15);
}

TEST_F(MpvVideoTest, PausesWhileFullScreenAndResumesAfter)
{
    play();
    FullScreenActive = true;
    EXPECT_TRUE(waitUntil([&] { return mpv->state() == VideoPlayer::Paused; }, 500));
    const double at = mpv->position();
    pump(400);
    EXPECT_NEAR(mpv->position(), at, 0.05);
    FullScreenActive = false;
    EXPECT_TRUE(waitUntil([&] { return mpv->state() == VideoPlayer::Playing; }, 500));
    EXPECT_TRUE(waitUntil([&] { return mpv->position() > at + 0.3; }, 2000));
}

// ---- what reaches the screen --------------------------------------------------

// A still picture of known colours in a clip: blue, with red bands along
// the top, bottom, left and right tenth (a cover crop of a picture that is
// not the screen's shape cuts the red of two sides away), a yellow row band
// and a lime column band; and where each colour lies.
struct ColourClip
{
    QSize size;
    QString file;

    static QRect rows(QSize s, double from, double to)
    {
        return QRect(0, int(s.height() * from), s.width(), int(s.height() * (to - from)));
    }
    static QRect columns(QSize s, double from, double to)
    {
        return QRect(int(s.width() * from), 0, int(s.width() * (to - from)), s.height());
    }
    // Painted in this order, the last on top.
    QList<std::pair<QRect, QColor>> bands() const
    {
        return {
            {rows(size, 0.0, 0.1), Qt::red},       {rows(size, 0.9, 1.0), Qt::red},
            {columns(size, 0.0, 0.1), Qt::red},    {columns(size, 0.9, 1.0), Qt::red},
            {rows(size, 0.30, 0.42), Qt::yellow}, {columns(size, 0.22, 0.35), Qt::green},
        };
    }
    QColor colourAt(QPointF p) const
    {
        QColor c = Qt::blue;
        for (const auto &[rect, colour] : bands())
            if (rect.contains(p.toPoint()))
                c = colour;
        return c;
    }
    // Far enough from a band's edge that the encoder's blur does not reach.
    bool clearOfEdges(QPointF p, double margin) const
    {
        const QRectF inside = QRectF(QPointF(0, 0), QSizeF(size)).adjusted(margin, margin, -margin, -margin);
        if (!inside.contains(p))
            return false;
        for (const auto &band : bands()) {
            const QRectF r(band.first);
            if (r.adjusted(-margin, -margin, margin, margin).contains(p)
                && !r.adjusted(margin, margin, -margin, -margin).contains(p))
                return false;
        }
        return true;
    }

    static ColourClip make(const QString &folder, QSize size, int seconds, int fps)
    {
        const QString name = QStringLiteral("colours-%1x%2.mp4").arg(size.width()).arg(size.height());
        ColourClip clip{size, QDir(folder).filePath(name)};
        QString graph = QStringLiteral("color=c=blue:s=%1x%2:r=%3:d=%4")
                            .arg(size.width())
                            .arg(size.height())
                            .arg(fps)
                            .arg(seconds);
        for (const auto &[r, colour] : clip.bands())
            graph += QStringLiteral(",drawbox=x=%1:y=%2:w=%3:h=%4:color=%5:t=fill")
                         .arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height())
                         .arg(colour.name());
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-f", "lavfi", "-i", graph, "-pix_fmt", "yuv420p",
                                                "-c:v", "libx264", "-preset", "ultrafast", clip.file});
        ffmpeg.waitForFinished(60000);
        return clip;
    }
};

// The clip's colour that c is nearest to (the encoder shifts colours a little).
QColor nearestClipColour(QColor c)
{
    const QColor palette[] = {Qt::blue, Qt::red, Qt::yellow, Qt::green};
    const auto distance = [&](QColor p) {
        return std::abs(p.red() - c.red()) + std::abs(p.green() - c.green()) + std::abs(p.blue() - c.blue());
    };
    return *std::min_element(std::begin(palette), std::end(palette),
                             [&](QColor a, QColor b) { return distance(a) < distance(b); });
}

// Compares a picture of the window with the clip cropped to cover it: at a
// grid of points, the colour of the clip at the point that the cover fit
// puts there. Answers the points that differ.
QStringList coverMismatches(const ColourClip &clip, const QImage &shown)
{
    const QRect fit = TFrmVtVideo::FitCover(clip.size, shown.size());
    const double scale = double(fit.width()) / clip.size.width();
    QStringList wrong;
    for (int gy = 1; gy < 40 && wrong.size() < 8; ++gy) {
        for (int gx = 1; gx < 40; ++gx) {
            const QPoint at(shown.width() * gx / 40, shown.height() * gy / 40);
            const QPointF source = QPointF(at - fit.topLeft()) / scale;
            if (!clip.clearOfEdges(source, 3))
                continue;
            const QColor want = clip.colourAt(source);
            const QColor got = shown.pixelColor(at);
            if (nearestClipColour(got) != want)
                wrong << QStringLiteral("(%1,%2) %3 for %4").arg(at.x()).arg(at.y()).arg(got.name(), want.name());
        }
    }
    return wrong;
}

// Counts the paints a widget receives.
class PaintCount : public QObject
{
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

class VideoScreenTest : public MpvVideoTest
{
protected:
    static constexpr int Fps = 25;

    // Plays the clip in a new video window until its picture is shown.
    void show(const ColourClip &clip)
    {
        ASSERT_TRUE(QFile::exists(clip.file)) << "ffmpeg made no clip";
        ASSERT_NO_FATAL_FAILURE(play({}, clip.file));
        ASSERT_TRUE(waitUntil([&] { return mpv->framesDrawn() > 5; }, 5000));
    }
    QImage screen() const
    {
        const QPoint at = window->mapToGlobal(QPoint(0, 0));
        return QGuiApplication::primaryScreen()
            ->grabWindow(0, at.x(), at.y(), window->width(), window->height())
            .toImage();
    }
};


// A picture of another shape than the screen is cut on two sides only, by
// the same amount, in what reaches the screen, in what the player keeps as
// its last picture, and in a grab of the surface (which paints it anew, not
// into the window).
TEST_F(VideoScreenTest, CoveredPictureReachesTheScreenCroppedOnBothSidesEqually)
{
    for (const QSize shape : {QSize(640, 480), QSize(800, 240)}) {
        SCOPED_TRACE(testing::Message() << shape.width() << "x" << shape.height());
        const ColourClip clip = ColourClip::make(s_dir->path(), shape, 6, Fps);
        show(clip);
        ASSERT_EQ(mpv->surface()->geometry(), window->rect());
        QStringList wrong;
        EXPECT_TRUE(waitUntil([&] { return (wrong = coverMismatches(clip, screen())).isEmpty(); }, 3000))
            << "on the screen: " << wrong.mid(0, 8).join("; ").toStdString();
        const QImage last = mpv->lastFrame();
        ASSERT_EQ(last.size(), window->size() * window->devicePixelRatioF());
        EXPECT_EQ(coverMismatches(clip, last), QStringList());
        EXPECT_EQ(qAlpha(last.pixel(last.width() / 2, last.height() / 2)), 255);
        const QImage grabbed = mpv->surface()->grab().toImage();
        EXPECT_EQ(coverMismatches(clip, grabbed), QStringList()) << "in a grab";
        // The grab drew into its own picture, not over the window.
        pump(200);
        EXPECT_EQ(coverMismatches(clip, screen()), QStringList()) << "after the grab";
        window.reset();
    }
}

// Each frame of the clip is drawn once: as many frames over a while as the
// clip has in it, and a paint of the surface for each, none more.
TEST_F(VideoScreenTest, EachFrameIsDrawnOnce)
{
    const ColourClip clip = ColourClip::make(s_dir->path(), QSize(320, 240), 8, Fps);
    show(clip);
    PaintCount count;
    mpv->surface()->installEventFilter(&count);
    const qint64 before = mpv->framesDrawn();
    QElapsedTimer clock;
    clock.start();
    pump(3000);
    const double seconds = clock.elapsed() / 1000.0;
    const double drawn = double(mpv->framesDrawn() - before);
    mpv->surface()->removeEventFilter(&count);
    EXPECT_LE(drawn, seconds * Fps + 2);
    EXPECT_GE(drawn, seconds * Fps * 0.8);
    EXPECT_LE(count.paints, drawn + 2);
}

} // namespace
