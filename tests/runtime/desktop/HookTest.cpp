// The session-wide mouse hook and the desktop input it feeds, driven by
// xdotool in a real session: the hook hears clicks, wheel steps and moves
// made anywhere; a theme window behind the icons gets a click on the desktop
// as posted input while the icon host gets it too; in front of the icons,
// and wherever no host lies over it, the theme takes real input and the
// host gets nothing; a double click on
// the desktop toggles the icons; nothing reaches the theme while a
// full-screen window exists.
#include "runtime/desktop/DeskHook.h"
#include "runtime/desktop/DeskPlacement.h"

#include "DeskRig.h"
#include "RootPicture.h"
#include "support/QtPrinters.h"

#include "platform/x11/GlobalMouseHook.h"
#include "themes/ProgramConfig.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

using deskrig::IconHost;
using deskrig::waitUntil;
using deskrig::xdotool;
using vt::x11::GlobalMouseHook;

namespace {

// A theme window that writes down the mouse events it gets.
class RecordingWindow : public QWidget
{
public:
    RecordingWindow() : QWidget(nullptr, Qt::FramelessWindowHint)
    {
        setGeometry(QGuiApplication::primaryScreen()->geometry());
        setMouseTracking(true);
    }
    QStringList events;
    QList<Qt::MouseButton> pressed; // the button of each press
    QStringList pressesAndReleases() const
    {
        QStringList out;
        for (const QString &e : events)
            if (!e.startsWith(QLatin1String("move")))
                out << e;
        return out;
    }

protected:
    void record(const char *what, QMouseEvent *e)
    {
        events << QStringLiteral("%1 %2,%3").arg(QLatin1String(what)).arg(e->position().x()).arg(e->position().y());
    }
    void mousePressEvent(QMouseEvent *e) override
    {
        pressed << e->button();
        record("press", e);
    }
    void mouseReleaseEvent(QMouseEvent *e) override { record("release", e); }
    void mouseDoubleClickEvent(QMouseEvent *e) override { record("double", e); }
    void mouseMoveEvent(QMouseEvent *e) override { record("move", e); }
    void wheelEvent(QWheelEvent *e) override { events << QStringLiteral("wheel %1").arg(e->angleDelta().y()); }
};

TEST(GlobalHook, HearsClicksWheelAndMovesAnywhereInOrder)
{
    GlobalMouseHook hook;
    ASSERT_TRUE(hook.start());
    QStringList heard;
    QObject::connect(&hook, &GlobalMouseHook::pointerEvent, [&](GlobalMouseHook::Kind kind, QPoint pos, int button, quint32) {
        static const char *names[] = {"press", "release", "wheel"};
        heard << QStringLiteral("%1 %2 %3,%4").arg(QLatin1String(names[kind])).arg(button).arg(pos.x()).arg(pos.y());
    });
    QObject::connect(&hook, &GlobalMouseHook::moved, [&] {
        const QPoint p = hook.takeMove();
        heard << QStringLiteral("move %1,%2").arg(p.x()).arg(p.y());
    });
    deskrig::pump(200);
    const QPoint at(300, 400);
    const QStringList shown = xsession::namelessTopLevelsAt(at);
    xdotool({"mousemove", "300", "400", "click", "1", "click", "4", "click", "5", "click", "3"});
    // The right click opened the window manager's desktop menu: close it,
    // or it keeps the pointer for itself (and the next tests' clicks). An
    // Escape sent before the menu is shown would reach nothing.
    xsession::waitForWindowManagerMenu(at, shown);
    xdotool({"key", "Escape"});
    ASSERT_TRUE(waitUntil([&] { return heard.filter("press 3").size() == 1 && heard.size() >= 7; }));
    heard.removeAll(QStringLiteral("move 300,400"));
    EXPECT_EQ(heard, (QStringList{"press 1 300,400", "release 1 300,400", "wheel 1 300,400", "wheel -1 300,400",
                                  "press 3 300,400", "release 3 300,400"}));

    // A burst of moves ends at the last position.
    heard.clear();
    for (int x = 500; x <= 600; x += 10)
        xdotool({"mousemove", QString::number(x), "50"});
    EXPECT_TRUE(waitUntil([&] { return heard.contains("move 600,50"); }));
    hook.stop();
    hook.stop();
    EXPECT_FALSE(hook.isRunning());
}

class DeskInputTest : public deskrig::DeskSessionTest<RecordingWindow>
{
protected:
    void showTheme(bool behind)
    {
        IsShowDeskIcons = behind;
        window = std::make_unique<RecordingWindow>();
        placement->prepareWindow(window.get(), ThemeWindowKind::Desktop);
        window->show();
        placement->DoPinToDesk(window.get());
        ASSERT_TRUE(waitUntil([&] { return placement->isInPlace(window.get()); }));
    }
};

TEST_F(DeskInputTest, BehindTheIconsAClickReachesBothTheThemeAndTheHost)
{
    IconHost host;
    showTheme(true);
    xdotool({"mousemove", "640", "360", "click", "1"});
    EXPECT_TRUE(waitUntil([&] { return window->pressesAndReleases().size() == 2; }))
        << window->events.join("; ").toStdString();
    EXPECT_EQ(window->pressesAndReleases(), (QStringList{"press 640,360", "release 640,360"}));
    EXPECT_TRUE(waitUntil([&] { return host.clicks().size() == 2; }));
    EXPECT_EQ(host.clicks(), (QStringList{"press 1 640 360", "release 1 640 360"}));

    // Wheel steps arrive as steps of 120.
    xdotool({"click", "4", "click", "5"});
    EXPECT_TRUE(waitUntil([&] { return window->events.filter("wheel").size() == 2; }));
    EXPECT_EQ(window->events.filter("wheel"), (QStringList{"wheel 120", "wheel -120"}));
}

TEST_F(DeskInputTest, LeftAndRightClicksReachTheThemeOnceWhereverItLies)
{
    // Without a host nothing lies over the theme: were the clicks let
    // through, they would reach the bare root window (the window manager's
    // menu) and the theme's menus could never open.
    const struct
    {
        const char *name;
        bool host;
        bool behind;
        QStringList hostGets;
    } cases[] = {
        {"no host, icons shown", false, true, {}},
        {"no host, icons hidden", false, false, {}},
        {"behind a host", true, true, {"press 1 700 500", "release 1 700 500", "press 3 700 500", "release 3 700 500"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<IconHost> host = c.host ? std::make_unique<IconHost>() : nullptr;
        showTheme(c.behind);
        xdotool({"mousemove", "700", "500", "click", "1", "click", "3"});
        EXPECT_TRUE(waitUntil([&] { return window->pressesAndReleases().size() >= 4; }))
            << window->events.join("; ").toStdString();
        deskrig::pump(300);
        EXPECT_EQ(window->pressesAndReleases(),
                  (QStringList{"press 700,500", "release 700,500", "press 700,500", "release 700,500"}));
        EXPECT_EQ(window->pressed, (QList<Qt::MouseButton>{Qt::LeftButton, Qt::RightButton}));
        if (host) {
            EXPECT_TRUE(waitUntil([&] { return host->clicks().size() >= 4; }));
            EXPECT_EQ(host->clicks(), c.hostGets);
        }
        // A menu of the window manager's would keep the pointer.
        xdotool({"key", "Escape"});
        window.reset();
        host.reset();
        deskrig::pump(200);
    }
}

TEST_F(DeskInputTest, InFrontOfTheIconsTheThemeTakesTheClickItselfAndTheHostNothing)
{
    IconHost host;
    showTheme(false);
    xdotool({"mousemove", "200", "100", "click", "1"});
    EXPECT_TRUE(waitUntil([&] { return window->pressesAndReleases().size() == 2; }));
    deskrig::pump(200);
    // Once, from the window system: the hook adds nothing in front.
    EXPECT_EQ(window->pressesAndReleases(), (QStringList{"press 200,100", "release 200,100"}));
    EXPECT_TRUE(host.clicks().isEmpty()) << host.clicks().join("; ").toStdString();
}

TEST_F(DeskInputTest, DoubleClickOnTheDesktopTogglesTheIconsBothWays)
{
    IconHost host;
    showTheme(true);
    xdotool({"mousemove", "700", "500", "click", "--repeat", "2", "--delay", "80", "1"});
    ASSERT_TRUE(waitUntil([] { return !IsShowDeskIcons; }));
    EXPECT_TRUE(waitUntil([&] { return placement->isInPlace(window.get()); }));
    EXPECT_FALSE(placement->x11()->isInputPassThrough(static_cast<unsigned long>(window->winId())));

    // Now the theme covers the icons and gets the double click itself.
    deskrig::pump(500);
    xdotool({"click", "--repeat", "2", "--delay", "80", "1"});
    ASSERT_TRUE(waitUntil([] { return IsShowDeskIcons; }));
    EXPECT_TRUE(waitUntil([&] { return placement->isInPlace(window.get()); }));
}

TEST_F(DeskInputTest, TwoSlowClicksDoNotToggle)
{
    IconHost host;
    showTheme(true);
    xdotool({"mousemove", "700", "500", "click", "--repeat", "2", "--delay", "600", "1"});
    EXPECT_TRUE(waitUntil([&] { return window->pressesAndReleases().size() == 4; }));
    EXPECT_TRUE(IsShowDeskIcons);
}

TEST_F(DeskInputTest, NothingReachesTheThemeWhileAFullScreenWindowExists)
{
    IconHost host;
    showTheme(true);
    FullScreenActive = true;
    xdotool({"mousemove", "300", "300", "click", "1", "click", "4", "mousemove", "310", "320"});
    // The host gets the left click and the wheel step, press and release.
    EXPECT_TRUE(waitUntil([&] { return host.clicks().size() == 4; }));
    deskrig::pump(300);
    EXPECT_TRUE(window->events.isEmpty()) << window->events.join("; ").toStdString();
}

} // namespace

// Behind a host that shows the root background picture (the stand-in paints
// the picture's colour), the theme is seen through the host's desktop, and a
// click there reaches both; where the host shows something other than the
// background, as it does over an icon (here the picture holds a patch of
// another colour where the host has an "icon" drawn over it), the click is
// the host's alone.
TEST_F(DeskInputTest, BehindAHostShowingTheRootPictureAClickOnAnIconReachesTheHostAlone)
{
    const QColor desk(0x30, 0x60, 0xa0); // the stand-in's own colour
    const QRect icon(300, 300, 100, 100);
    RootPicture picture(desk, {{icon, Qt::white}});
    ASSERT_TRUE(picture.isSet());
    IconHost host;
    showTheme(true);
    EXPECT_EQ(placement->iconHostFacts().showsRootPicture, 1);
    EXPECT_TRUE(IsShowDeskIcons) << "a host showing the root picture was taken for opaque";

    xdotool({"mousemove", "350", "350", "click", "1"});
    EXPECT_TRUE(waitUntil([&] { return host.clicks().size() == 2; }));
    deskrig::pump(300);
    EXPECT_EQ(window->pressesAndReleases().filter("press"), QStringList()) << "the icon's click reached the theme";

    xdotool({"mousemove", "640", "360", "click", "1"});
    EXPECT_TRUE(waitUntil([&] { return window->pressesAndReleases().filter("press").size() == 1; }))
        << window->events.join("; ").toStdString();
    EXPECT_EQ(window->pressesAndReleases().filter("press"), QStringList{"press 640,360"});
    EXPECT_TRUE(waitUntil([&] { return host.clicks().size() == 4; }));
}
