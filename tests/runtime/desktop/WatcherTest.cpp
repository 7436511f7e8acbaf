// The full-screen rule over window snapshots, and the watcher in a real
// session: a maximised window sets the flag within a second, unmaximising
// clears it, a window covering only part of the screen leaves it clear, and
// our own windows never count.
#include "runtime/desktop/DeskPlacement.h"
#include "runtime/desktop/FullScreenWatcher.h"

#include "DeskRig.h"

#include "platform/x11/FullScreenWatch.h"
#include "themes/ProgramConfig.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

using deskrig::waitUntil;
using vt::x11::ClientInfo;
using vt::x11::coversScreen;

namespace {

const QRect Work(0, 0, 1920, 1050); // a panel below

ClientInfo shown(unsigned long id, QRect frame)
{
    ClientInfo c;
    c.window = id;
    c.viewable = true;
    c.workspace = 0;
    c.frame = frame;
    return c;
}

TEST(FullScreenRule, WhichClientsCoverTheScreen)
{
    struct Case
    {
        const char *name;
        std::function<void(ClientInfo &)> change;
        bool covers;
    } cases[] = {
        {"maximised both ways, taskbar still visible", [](ClientInfo &c) { c.maximizedVert = c.maximizedHorz = true; }, true},
        {"maximised one way only", [](ClientInfo &c) { c.maximizedVert = true; }, false},
        {"full screen", [](ClientInfo &c) { c.fullScreen = true; }, true},
        {"frame covering the work area", [](ClientInfo &c) { c.frame = QRect(-4, -20, 1930, 1080); }, true},
        {"frame equal to the work area", [](ClientInfo &c) { c.frame = Work; }, true},
        {"one pixel short", [](ClientInfo &c) { c.frame = Work.adjusted(0, 0, 0, -1); }, false},
        {"partly covering", [](ClientInfo &c) { c.frame = QRect(100, 100, 800, 600); }, false},
        {"maximised but minimised", [](ClientInfo &c) { c.maximizedVert = c.maximizedHorz = c.hidden = true; }, false},
        {"maximised but unmapped", [](ClientInfo &c) { c.maximizedVert = c.maximizedHorz = true; c.viewable = false; }, false},
        {"maximised on another workspace", [](ClientInfo &c) { c.maximizedVert = c.maximizedHorz = true; c.workspace = 1; }, false},
        {"maximised on every workspace", [](ClientInfo &c) { c.maximizedVert = c.maximizedHorz = true; c.workspace = 0xFFFFFFFFll; }, true},
        {"a desktop window covering the screen", [](ClientInfo &c) { c.desktopType = true; c.frame = QRect(0, 0, 1920, 1080); }, false},
        {"a dock covering the screen", [](ClientInfo &c) { c.dockType = true; c.frame = QRect(0, 0, 1920, 1080); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ClientInfo client = shown(7, QRect(10, 10, 300, 200));
        c.change(client);
        EXPECT_EQ(coversScreen({client}, {}, 0, Work), c.covers);
    }
}

TEST(FullScreenRule, OurWindowsNeverCountAnyOtherDoes)
{
    ClientInfo ours = shown(1, QRect(0, 0, 1920, 1080));
    ClientInfo small = shown(2, QRect(0, 0, 10, 10));
    ClientInfo big = shown(3, QRect(0, 0, 1920, 1080));
    EXPECT_FALSE(coversScreen({ours, small}, {1}, 0, Work));
    // Not only the active or the top-most one: any client counts.
    EXPECT_TRUE(coversScreen({big, small}, {1}, 0, Work));
}

TEST(FullScreenRule, FirstMonitorWorkArea)
{
    const QRect monitor(0, 0, 1920, 1080);
    // The published area spans two monitors: it is cut to the first.
    EXPECT_EQ(vt::x11::firstMonitorWorkArea(QRect(0, 0, 3840, 1050), monitor), QRect(0, 0, 1920, 1050));
    EXPECT_EQ(vt::x11::firstMonitorWorkArea(QRect(), monitor), monitor);
}

class WatcherSessionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        m_savedAutoPause = IsAutoPauseWhenHaveFullScreenWin;
        IsAutoPauseWhenHaveFullScreenWin = true;
        FullScreenActive = false;
    }
    void TearDown() override
    {
        IsAutoPauseWhenHaveFullScreenWin = m_savedAutoPause;
        FullScreenActive = false;
    }

private:
    bool m_savedAutoPause = true;
};

TEST_F(WatcherSessionTest, MaximisedWindowSetsTheFlagUnmaximisingClearsIt)
{
    DeskPlacement placement;
    // Our own theme window covers the screen: it never counts.
    QWidget theme(nullptr, Qt::FramelessWindowHint);
    theme.setGeometry(QGuiApplication::primaryScreen()->geometry());
    placement.prepareWindow(&theme, ThemeWindowKind::Desktop);
    theme.show();
    placement.DoPinToDesk(&theme);

    FullScreenWatcher watcher(placement.ourWindows());
    QList<bool> changes;
    QObject::connect(&watcher, &FullScreenWatcher::changed, [&](bool on) { changes << on; });
    watcher.start();
    deskrig::pump(300);
    EXPECT_FALSE(FullScreenActive.load());

    QWidget editor;
    editor.setWindowTitle(QStringLiteral("an editor"));
    editor.setGeometry(100, 100, 500, 300);
    editor.show();
    deskrig::pump(300);
    EXPECT_FALSE(FullScreenActive.load()) << "a window covering part of the screen";

    editor.showMaximized();
    EXPECT_TRUE(waitUntil([] { return FullScreenActive.load(); }, 1000));

    editor.showNormal();
    EXPECT_TRUE(waitUntil([] { return !FullScreenActive.load(); }, 1000));

    editor.showFullScreen();
    // The flag is set on the watcher's thread before the signal is queued to
    // this one: the settings below must not overtake that signal.
    EXPECT_TRUE(waitUntil([&] { return FullScreenActive.load() && changes.size() == 3; }, 1000));

    // Automatic pausing off: the flag clears at once, whatever is shown.
    IsAutoPauseWhenHaveFullScreenWin = false;
    watcher.settingsChanged();
    EXPECT_FALSE(FullScreenActive.load());
    EXPECT_TRUE(watcher.covered());
    IsAutoPauseWhenHaveFullScreenWin = true;
    watcher.settingsChanged();
    EXPECT_TRUE(FullScreenActive.load());

    editor.hide();
    EXPECT_TRUE(waitUntil([] { return !FullScreenActive.load(); }, 1000));
    deskrig::pump(50);
    EXPECT_EQ(changes, (QList<bool>{true, false, true, false, true, false}));
    watcher.terminate();
}

} // namespace
