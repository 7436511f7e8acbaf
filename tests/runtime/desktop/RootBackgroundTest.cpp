// The theme as the root window's background, with a real icon host that
// draws the root's background under its icons (idesk, in a home of its
// own): the theme shows on the screen with the icons over it, a click on
// the theme's object still runs its action through the hook, the picture is
// uploaded only when the scene changed and at most twice a second, and the
// wallpaper that was there before comes back when the route ends; also with
// the program itself.
#include "runtime/desktop/DeskPlacement.h"
#include "runtime/desktop/FrmVantora.h"
#include "runtime/desktop/RootBackground.h"

#include "DeskRig.h"
#include "DeskTheme.h"
#include "support/ThemeFixture.h"

#include "foundation/IniStore.h"
#include "platform/x11/RootPixmap.h"
#include "themes/ProgramConfig.h"
#include "themes/ThemeLoader.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <gtest/gtest.h>

#include <memory>

using deskrig::waitUntil;
using deskrig::xdotool;
using vt::x11::DesktopHost;
using vt::x11::RootPixmap;

namespace {

const QPoint ButtonCentre(250, 140);
// Where idesk shows its one icon: away from the theme's texts.
const QRect IconRect(1600, 600, 48, 48);
const QColor ThemeBackground(30, 30, 60);

// idesk in a home of its own, with one icon.
class Idesk
{
public:
    Idesk()
    {
        const QString home = m_home.path();
        QDir(home).mkpath(QStringLiteral(".idesktop"));
        write(home + QStringLiteral("/.ideskrc"), "table Config\n  FontName: DejaVu Sans\n  FontSize: 11\n"
                                                 "  FontColor: #FFFFFF\n  Locked: true\n  Transparency: 0\n"
                                                 "  Shadow: false\n  IconSnap: false\n  ClickDelay: 300\n"
                                                 "  Background.Delay: 0\n  Background.Source: None\n"
                                                 "  Background.File: None\n  Background.Mode: Center\n"
                                                 "  Background.Color: #000000\nend\n"
                                                 "table Actions\n  Reload: middle doubleClk\n"
                                                 "  Execute[0]: left doubleClk\nend\n");
        write(home + QStringLiteral("/.idesktop/one.lnk"),
              QStringLiteral("table Icon\n  Caption: One\n  Command: true\n"
                             "  Icon: /usr/share/idesk/folder_home.xpm\n  Width: %1\n  Height: %2\n"
                             "  X: %3\n  Y: %4\nend\n")
                  .arg(IconRect.width())
                  .arg(IconRect.height())
                  .arg(IconRect.x())
                  .arg(IconRect.y())
                  .toUtf8());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home);
        m_process.setProcessEnvironment(env);
        m_process.setWorkingDirectory(home);
        m_process.start(QStringLiteral("idesk"), {});
        m_process.waitForStarted(5000);
        waitUntil([this] { return hasIcon(); }, 5000);
    }
    ~Idesk() { stop(); }

    void stop()
    {
        xsession::stopProcess(m_process);
        waitUntil([this] { return !hasIcon(); }, 3000);
    }
    // An icon window of idesk is on the screen.
    bool hasIcon() const
    {
        RootPixmap x;
        for (const DesktopHost &h : x.desktopHosts({}))
            if (!h.managed)
                return true;
        return false;
    }

private:
    static void write(const QString &path, const QByteArray &text)
    {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(text);
    }

    QTemporaryDir m_home;
    QProcess m_process;
};

// A wallpaper set the way wallpaper setters leave it: a pixmap of a flat
// colour as the root's background, named by _XROOTPMAP_ID and
// ESETROOT_PMAP_ID. It lives on a connection of its own, for the life of
// the object.
class PreviousWallpaper
{
public:
    explicit PreviousWallpaper(unsigned long rgb)
    {
        m_d = XOpenDisplay(nullptr);
        if (!m_d)
            return;
        const int s = DefaultScreen(m_d);
        const Window root = RootWindow(m_d, s);
        pixmap = XCreatePixmap(m_d, root, unsigned(DisplayWidth(m_d, s)), unsigned(DisplayHeight(m_d, s)),
                               unsigned(DefaultDepth(m_d, s)));
        GC gc = XCreateGC(m_d, pixmap, 0, nullptr);
        XSetForeground(m_d, gc, rgb);
        XFillRectangle(m_d, pixmap, gc, 0, 0, unsigned(DisplayWidth(m_d, s)), unsigned(DisplayHeight(m_d, s)));
        XFreeGC(m_d, gc);
        XSetWindowBackgroundPixmap(m_d, root, pixmap);
        XClearWindow(m_d, root);
        for (const char *name : {"_XROOTPMAP_ID", "ESETROOT_PMAP_ID"})
            XChangeProperty(m_d, root, XInternAtom(m_d, name, False), XA_PIXMAP, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char *>(&pixmap), 1);
        XSync(m_d, False);
    }
    ~PreviousWallpaper()
    {
        if (!m_d)
            return;
        const Window root = DefaultRootWindow(m_d);
        for (const char *name : {"_XROOTPMAP_ID", "ESETROOT_PMAP_ID"})
            XDeleteProperty(m_d, root, XInternAtom(m_d, name, False));
        XSetWindowBackgroundPixmap(m_d, root, None);
        XClearWindow(m_d, root);
        XFreePixmap(m_d, pixmap);
        XCloseDisplay(m_d);
    }
    unsigned long pixmap = 0;

private:
    Display *m_d = nullptr;
};

QImage screenShot()
{
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage();
}

// The pointer comes to rest on the theme's button before the click, as a
// person's does. Each new root picture makes idesk map a window over the
// whole screen for a moment (it reads the picture through it): a press in
// that moment lands on idesk's window, not on the desktop. The hover's
// picture is shown by the time the click comes.
void pointAtTheButtonAndSettle()
{
    xdotool({"mousemove", QString::number(ButtonCentre.x()), QString::number(ButtonCentre.y())});
    deskrig::pump(RootBackground::MinFeedIntervalMs + 500);
}

// The icon shows: more than one colour inside its rectangle.
bool iconShows(const QImage &shot)
{
    QSet<QRgb> colours;
    for (int y = IconRect.top(); y <= IconRect.bottom(); y += 2)
        for (int x = IconRect.left(); x <= IconRect.right(); x += 2)
            colours.insert(shot.pixel(x, y));
    return colours.size() > 3;
}

class RootBackgroundTest : public deskrig::DeskSessionTest<TFrmVantora>
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("idesk")).isEmpty()) << "idesk is not installed";
        ASSERT_TRUE(deskTheme::install(env));
        ThemeName = QStringLiteral("Desk");
        SetCurThemeFolder(ThemeName);
        DeskSessionTest::SetUp();
    }
    void showTheme(bool behind = true)
    {
        IsShowDeskIcons = behind;
        window = std::make_unique<TFrmVantora>(placement);
        window->showWindow();
        ASSERT_TRUE(waitUntil([&] { return placement->isInPlace(window.get()); }));
        ASSERT_NE(object("Label"), nullptr) << "the theme did not load";
        ASSERT_NE(route(), nullptr);
    }
    RootBackground *route() const { return window->rootBackground(); }
    bool routeFed() const { return route()->isActive() && route()->uploads() > 0; }
    QObject *object(const char *name) const { return window->themeLoader()->FindObject(QString::fromLatin1(name)); }
    QString label() const { return object("Label")->property("Text").toString(); }

    ThemeFixture env;
    RootPixmap x;
};

TEST_F(RootBackgroundTest, TheThemeShowsUnderTheIconsAndTheWallpaperComesBackAtTheEnd)
{
    PreviousWallpaper previous(0x205020);
    ASSERT_NE(previous.pixmap, 0ul);
    Idesk idesk;
    ASSERT_TRUE(idesk.hasIcon()) << "idesk showed no icon";
    showTheme();
    ASSERT_TRUE(waitUntil([&] { return routeFed(); }));

    // Ours is the root's pixmap now; the setters' own property is left alone.
    const QList<unsigned long> ours = route()->rootPixmap()->ownPixmaps();
    EXPECT_TRUE(ours.contains(x.rootPixmapId()));
    EXPECT_EQ(x.esetrootPixmapId(), previous.pixmap);
    // The screen shows the theme, and idesk's icon over it, on the theme's
    // background (the root's, which it draws under the icon).
    EXPECT_TRUE(waitUntil(deskTheme::screenShowsIt)) << "the theme is not on the screen";
    EXPECT_TRUE(waitUntil([] { return iconShows(screenShot()); })) << "the icon is covered";
    EXPECT_EQ(screenShot().pixelColor(IconRect.topLeft() + QPoint(1, 1)), ThemeBackground);

    window.reset();
    EXPECT_EQ(x.rootPixmapId(), previous.pixmap);
    EXPECT_EQ(x.esetrootPixmapId(), previous.pixmap);
    for (unsigned long p : ours)
        EXPECT_FALSE(x.pixmapExists(p)) << "a pixmap of ours was left behind";
    EXPECT_TRUE(x.pixmapExists(previous.pixmap));
    EXPECT_TRUE(waitUntil([] { return screenShot().pixelColor(1500, 900) == QColor(0x20, 0x50, 0x20); }));
}

TEST_F(RootBackgroundTest, AWallpaperSetMeanwhileIsTheOneThatComesBack)
{
    PreviousWallpaper previous(0x205020);
    Idesk idesk;
    showTheme();
    ASSERT_TRUE(waitUntil([&] { return routeFed(); }));
    {
        // The user sets another wallpaper while the theme is the root's.
        PreviousWallpaper newer(0x202050);
        const int before = route()->uploads();
        object("Label")->setProperty("Text", QStringLiteral("changed"));
        ASSERT_TRUE(waitUntil([&] { return route()->uploads() > before; }));
        EXPECT_TRUE(route()->rootPixmap()->ownPixmaps().contains(x.rootPixmapId()));
        window.reset();
        EXPECT_EQ(x.rootPixmapId(), newer.pixmap);
    }
}

TEST_F(RootBackgroundTest, AClickOnTheThemesObjectStillRunsItsAction)
{
    Idesk idesk;
    showTheme();
    ASSERT_TRUE(waitUntil([&] { return routeFed(); }));
    // Clicked once the person sees the theme and the icon.
    ASSERT_TRUE(waitUntil(deskTheme::screenShowsIt));
    ASSERT_TRUE(waitUntil([] { return iconShows(screenShot()); }));
    pointAtTheButtonAndSettle();
    const int before = route()->uploads();
    xdotool({"click", "1"});
    EXPECT_TRUE(waitUntil([&] { return label() == QLatin1String("Hit"); })) << label().toStdString();
    // The changed text reaches the root's picture.
    EXPECT_TRUE(waitUntil([&] { return route()->uploads() > before; }));
}

TEST_F(RootBackgroundTest, AnUnchangedSceneUploadsNothingAndChangesAreCapped)
{
    Idesk idesk;
    showTheme();
    ASSERT_TRUE(waitUntil([&] { return routeFed(); }));
    deskrig::pump(1200); // the theme's first frames settle
    const int settled = route()->uploads();
    deskrig::pump(1500);
    EXPECT_EQ(route()->uploads(), settled) << "uploads without a change";

    // A repaint of an unchanged scene renders, finds the same picture and
    // uploads nothing.
    const int unchanged = route()->unchangedFeeds();
    window->view()->viewport()->update();
    EXPECT_TRUE(waitUntil([&] { return route()->unchangedFeeds() > unchanged; }));
    EXPECT_EQ(route()->uploads(), settled);

    // A text that changes every 40 ms for two seconds: at most two uploads a
    // second, and more than the one after the last change.
    int n = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { object("Label")->setProperty("Text", QString::number(++n)); });
    ticker.start(40);
    deskrig::pump(2000);
    ticker.stop();
    deskrig::pump(700);
    const int uploads = route()->uploads() - settled;
    EXPECT_GE(uploads, 2);
    EXPECT_LE(uploads, 2000 / RootBackground::MinFeedIntervalMs + 2);
}

TEST_F(RootBackgroundTest, TheRouteFollowsTheHostAndTheIconSetting)
{
    PreviousWallpaper previous(0x502020);
    showTheme();
    deskrig::pump(500);
    EXPECT_FALSE(route()->isActive()) << "no host that draws the root's background";
    EXPECT_EQ(x.rootPixmapId(), previous.pixmap);

    auto idesk = std::make_unique<Idesk>();
    ASSERT_TRUE(waitUntil([&] { return routeFed(); }));

    // Covering the icons, the theme window shows itself and the wallpaper
    // comes back.
    placement->DoDblClickDesk();
    ASSERT_TRUE(waitUntil([&] { return !route()->isActive(); }));
    EXPECT_EQ(x.rootPixmapId(), previous.pixmap);
    EXPECT_TRUE(waitUntil(deskTheme::screenShowsIt)) << "the theme window is not on the screen";
    EXPECT_TRUE(waitUntil([] { return !iconShows(screenShot()); })) << "the theme window does not cover the icon";

    placement->DoDblClickDesk();
    ASSERT_TRUE(waitUntil([&] { return routeFed(); }));

    idesk.reset();
    EXPECT_TRUE(waitUntil([&] { return !route()->isActive(); }));
    EXPECT_EQ(x.rootPixmapId(), previous.pixmap);
}

// The program itself, started beside idesk: the theme is on the screen
// with the icon over it, a click on the theme's object changes what the
// screen shows, and at the end nothing of ours is left on the root.
TEST(RootBackgroundProgram, ShowsTheThemeUnderIdesksIconsAndTakesAClick)
{
    ThemeFixture env;
    ASSERT_TRUE(deskTheme::install(env));
    // Not the first start, which opens the theme gallery.
    WriteSettingBool(QString::fromLatin1(RootSection), QStringLiteral("isFirstRun"), false, true);
    Idesk idesk;
    ASSERT_TRUE(idesk.hasIcon()) << "idesk showed no icon";

    QProcess vantora;
    ASSERT_TRUE(deskTheme::startVantora(vantora));
    EXPECT_TRUE(waitUntil(deskTheme::screenShowsIt, 20000)) << "the theme is not on the screen";
    EXPECT_TRUE(waitUntil([] { return iconShows(screenShot()); })) << "the icon is covered";

    const QRect labelArea(100, 300, 600, 60);
    pointAtTheButtonAndSettle();
    const QImage before = screenShot().copy(labelArea);
    xdotool({"click", "1"});
    EXPECT_TRUE(waitUntil([&] { return screenShot().copy(labelArea) != before; }, 5000))
        << "the click changed nothing on the screen";
    EXPECT_TRUE(waitUntil([] { return iconShows(screenShot()); })) << "the icon is covered";

    vantora.terminate();
    EXPECT_TRUE(vantora.waitForFinished(20000));
    EXPECT_EQ(vantora.exitStatus(), QProcess::NormalExit);
    RootPixmap x;
    EXPECT_EQ(x.rootPixmapId(), 0ul) << "the root still names a pixmap of the program";
}

TEST(RootBackgroundTable, HostsThatDrawTheRootsBackground)
{
    struct Case
    {
        const char *instance, *cls;
        bool managed, draws;
    } cases[] = {
        {"idesk", "idesk", true, true},
        {"IDesk", "", false, true},        // without case
        {"", "Idesk", true, true},         // the class name alone
        {"", "", false, true},             // icons laid on the root, no name
        {"", "", true, false},             // a managed window of its own
        {"pcmanfm", "Pcmanfm", true, false},
        {"vt-iconhost", "vt-iconhost", false, false}, // a name not in the table
    };
    for (const Case &c : cases) {
        DesktopHost h;
        h.instanceName = QString::fromLatin1(c.instance);
        h.className = QString::fromLatin1(c.cls);
        h.managed = c.managed;
        EXPECT_EQ(RootBackground::hostDrawsRootBackground(h), c.draws) << c.instance << "/" << c.cls << " " << c.managed;
    }
}

} // namespace
