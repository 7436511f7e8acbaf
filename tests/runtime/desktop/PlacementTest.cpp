// Placement of a theme window in a real X session: desktop type before
// mapping, stacking just below or just above the icon host, input passing
// through only behind the icons, the re-pin check after the host restarts,
// the double-click toggle, and "show desktop" leaving the window shown.
#include "runtime/desktop/DeskPlacement.h"

#include "DeskRig.h"

#include "platform/x11/X11Desktop.h"
#include "themes/ProgramConfig.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

using deskrig::IconHost;
using deskrig::waitUntil;
using vt::x11::X11Desktop;

namespace {

class PlacementTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        m_savedIcons = IsShowDeskIcons;
        placement = std::make_unique<DeskPlacement>();
        ASSERT_NE(placement->x11(), nullptr);
        repin.setInterval(500);
        QObject::connect(&repin, &QTimer::timeout, placement.get(), [this] { placement->repinTick(); });
    }
    void TearDown() override
    {
        repin.stop();
        window.reset();
        placement.reset();
        IsShowDeskIcons = m_savedIcons;
    }

    // A theme window as the theme windows make theirs: frameless, the
    // screen's size, announced before it is shown, pinned after.
    void showThemeWindow(bool poll = true)
    {
        window = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint);
        window->setGeometry(QGuiApplication::primaryScreen()->geometry());
        placement->prepareWindow(window.get(), ThemeWindowKind::Desktop);
        window->show();
        placement->DoPinToDesk(window.get());
        if (poll)
            repin.start();
    }
    unsigned long ourId() const { return static_cast<unsigned long>(window->winId()); }

    // Our index in the stacking (bottom first) relative to another window's.
    qsizetype offsetFrom(unsigned long other)
    {
        const QList<unsigned long> s = x.stackingList();
        if (!s.contains(ourId()) || !s.contains(other))
            return 1000;
        return s.indexOf(ourId()) - s.indexOf(other);
    }

    X11Desktop x;
    std::unique_ptr<DeskPlacement> placement;
    std::unique_ptr<QWidget> window;
    QTimer repin;

private:
    bool m_savedIcons = true;
};

TEST_F(PlacementTest, ThemeWindowIsAStickyDesktopWindowOutOfTaskBars)
{
    IconHost host;
    IsShowDeskIcons = true;
    showThemeWindow();
    ASSERT_TRUE(waitUntil([&] { return placement->isInPlace(window.get()); }));
    const vt::x11::ClientInfo info = x.clientInfo(ourId());
    EXPECT_TRUE(info.desktopType);
    EXPECT_EQ(info.workspace, 0xFFFFFFFFll);
    EXPECT_EQ(info.frame, QGuiApplication::primaryScreen()->geometry());
    EXPECT_FALSE(info.maximizedHorz || info.maximizedVert || info.fullScreen);
}

TEST_F(PlacementTest, BehindTheIconsJustBelowTheHostWithInputPassingThrough)
{
    IconHost host;
    IsShowDeskIcons = true;
    showThemeWindow();
    ASSERT_TRUE(waitUntil([&] { return offsetFrom(host.windowId()) == -1; }))
        << "our offset from the host: " << offsetFrom(host.windowId());
    EXPECT_TRUE(x.isInputPassThrough(ourId()));
    EXPECT_EQ(placement->iconHost(), host.windowId());
    EXPECT_TRUE(placement->isInPlace(window.get()));
}

TEST_F(PlacementTest, InFrontOfTheIconsJustAboveTheHostTakingInput)
{
    IconHost host;
    IsShowDeskIcons = false;
    showThemeWindow();
    ASSERT_TRUE(waitUntil([&] { return offsetFrom(host.windowId()) == 1; }))
        << "our offset from the host: " << offsetFrom(host.windowId());
    EXPECT_FALSE(x.isInputPassThrough(ourId()));
}

TEST_F(PlacementTest, BackInPlaceWithinASecondAfterTheHostRestarts)
{
    for (const bool behind : {true, false}) {
        SCOPED_TRACE(behind ? "behind the icons" : "in front of the icons");
        IsShowDeskIcons = behind;
        auto host = std::make_unique<IconHost>();
        showThemeWindow();
        const int wanted = behind ? -1 : 1;
        ASSERT_TRUE(waitUntil([&] { return offsetFrom(host->windowId()) == wanted; }));
        host.reset();
        host = std::make_unique<IconHost>();
        ASSERT_NE(host->windowId(), 0u);
        // Within the half-second pace plus the window manager's own delay,
        // which the sanitizer build under a parallel test run stretches.
        EXPECT_TRUE(waitUntil([&] { return offsetFrom(host->windowId()) == wanted; }, 3000))
            << "our offset from the new host: " << offsetFrom(host->windowId());
        repin.stop();
        window.reset();
    }
}

// The program polls nothing: the window manager's new lists alone bring the
// window back, and a desktop where nothing moves asks nothing.
TEST_F(PlacementTest, TheCheckFollowsTheWindowManagersListsWithoutPolling)
{
    ASSERT_TRUE(placement->followsDesktopChanges());
    for (const bool behind : {true, false}) {
        SCOPED_TRACE(behind ? "behind the icons" : "in front of the icons");
        IsShowDeskIcons = behind;
        auto host = std::make_unique<IconHost>();
        showThemeWindow(false);
        const int wanted = behind ? -1 : 1;
        ASSERT_TRUE(waitUntil([&] { return offsetFrom(host->windowId()) == wanted; }));
        // Settled: a still desktop runs checks at most at the pace of the
        // half-second poll they replace (none where the window manager
        // leaves the window where it is put).
        waitUntil([] { return false; }, 300);
        const int settled = placement->checksOnChanges();
        waitUntil([] { return false; }, 1000);
        EXPECT_LE(placement->checksOnChanges() - settled, 2);

        host.reset();
        host = std::make_unique<IconHost>();
        ASSERT_NE(host->windowId(), 0u);
        // Within the half-second pace plus the window manager's own delay,
        // which the sanitizer build under a parallel test run stretches.
        EXPECT_TRUE(waitUntil([&] { return offsetFrom(host->windowId()) == wanted; }, 3000))
            << "our offset from the new host: " << offsetFrom(host->windowId());
        EXPECT_GT(placement->checksOnChanges(), settled);
        window.reset();
    }
}

TEST_F(PlacementTest, WithoutAHostAtTheBottomInBothModes)
{
    for (const bool behind : {true, false}) {
        SCOPED_TRACE(behind ? "behind the icons" : "in front of the icons");
        IsShowDeskIcons = behind;
        // Another desktop window of ours is no host.
        showThemeWindow();
        ASSERT_TRUE(waitUntil([&] { return placement->isInPlace(window.get()); }));
        EXPECT_EQ(x.stackingList().value(0), ourId());
        EXPECT_EQ(placement->iconHost(), 0u);
        // Nothing above to let the input through to but the root window.
        EXPECT_FALSE(x.isInputPassThrough(ourId()));
        repin.stop();
        window.reset();
    }
}

TEST_F(PlacementTest, DoubleClickToggleSwapsPlacementAndBackAgain)
{
    IconHost host;
    IsShowDeskIcons = true;
    showThemeWindow();
    ASSERT_TRUE(waitUntil([&] { return offsetFrom(host.windowId()) == -1; }));
    QList<bool> signalled;
    QObject::connect(placement.get(), &DeskPlacement::iconsShownChanged, [&](bool shown) { signalled << shown; });

    placement->DoDblClickDesk();
    EXPECT_FALSE(IsShowDeskIcons);
    EXPECT_TRUE(waitUntil([&] { return offsetFrom(host.windowId()) == 1; }));
    EXPECT_FALSE(x.isInputPassThrough(ourId()));

    placement->DoDblClickDesk();
    EXPECT_TRUE(IsShowDeskIcons);
    EXPECT_TRUE(waitUntil([&] { return offsetFrom(host.windowId()) == -1; }));
    EXPECT_TRUE(x.isInputPassThrough(ourId()));
    EXPECT_EQ(signalled, (QList<bool>{false, true}));
}

TEST_F(PlacementTest, ShowDesktopLeavesTheThemeWindowShown)
{
    IconHost host;
    IsShowDeskIcons = true;
    showThemeWindow();
    ASSERT_TRUE(waitUntil([&] { return x.isViewable(ourId()); }));
    x.setShowingDesktop(true);
    ASSERT_TRUE(waitUntil([&] { return x.showingDesktop(); }));
    deskrig::pump(200);
    EXPECT_TRUE(x.isViewable(ourId()));
    EXPECT_TRUE(x.isViewable(host.windowId()));
    x.setShowingDesktop(false);
    waitUntil([&] { return !x.showingDesktop(); });
}

} // namespace

// A file manager's desktop that paints its own background over the whole
// screen (the stand-in named as pcmanfm's) would hide the theme behind its
// icons: the theme goes in front of them once, the user is told why, and
// the check keeps it there. A double click puts it back behind the icons,
// where the check keeps it from then on, also when the host restarts.
TEST_F(PlacementTest, AnOpaqueHostOverTheScreenPutsTheThemeInFrontOnceAndSaysWhy)
{
    ASSERT_TRUE(placement->followsDesktopChanges());
    QStringList told;
    QObject::connect(placement.get(), &DeskPlacement::themeInFrontOfHost, [&](const QString &host) { told << host; });
    QList<bool> shown;
    QObject::connect(placement.get(), &DeskPlacement::iconsShownChanged, [&](bool s) { shown << s; });
    auto host = std::make_unique<IconHost>(QString(), QStringLiteral("Pcmanfm"));
    ASSERT_NE(host->windowId(), 0u);
    IsShowDeskIcons = true;
    showThemeWindow(false);

    // A new window comes above the host by itself: the decision comes first.
    ASSERT_TRUE(waitUntil([&] { return placement->themeBroughtInFront(); }));
    ASSERT_TRUE(waitUntil([&] { return offsetFrom(host->windowId()) == 1; }))
        << "our offset from the host: " << offsetFrom(host->windowId());
    EXPECT_FALSE(IsShowDeskIcons);
    EXPECT_FALSE(x.isInputPassThrough(ourId()));
    EXPECT_TRUE(placement->themeBroughtInFront());
    EXPECT_EQ(told, QStringList{QStringLiteral("Pcmanfm")});
    EXPECT_EQ(shown, QList<bool>{false});
    // The checks that follow the window manager's lists keep it in front.
    waitUntil([] { return false; }, 1500);
    EXPECT_EQ(offsetFrom(host->windowId()), 1);

    // The user's double click: behind the icons, and kept there.
    placement->DoDblClickDesk();
    EXPECT_TRUE(IsShowDeskIcons);
    ASSERT_TRUE(waitUntil([&] { return offsetFrom(host->windowId()) == -1; }));
    waitUntil([] { return false; }, 1500);
    EXPECT_EQ(offsetFrom(host->windowId()), -1);

    host.reset();
    host = std::make_unique<IconHost>(QString(), QStringLiteral("Pcmanfm"));
    ASSERT_NE(host->windowId(), 0u);
    EXPECT_TRUE(waitUntil([&] { return offsetFrom(host->windowId()) == -1; }, 3000))
        << "our offset from the new host: " << offsetFrom(host->windowId());
    waitUntil([] { return false; }, 1000);
    EXPECT_EQ(offsetFrom(host->windowId()), -1);
    EXPECT_TRUE(IsShowDeskIcons);
    EXPECT_EQ(told.size(), 1);
}

// A host of another name is not known to paint over the theme: without a
// root background picture to tell by, the theme stays behind its icons.
TEST_F(PlacementTest, AnUnknownHostWithoutARootPictureKeepsTheThemeBehind)
{
    IconHost host;
    IsShowDeskIcons = true;
    showThemeWindow(false);
    ASSERT_TRUE(waitUntil([&] { return offsetFrom(host.windowId()) == -1; }));
    waitUntil([] { return false; }, 700);
    EXPECT_EQ(offsetFrom(host.windowId()), -1);
    EXPECT_TRUE(IsShowDeskIcons);
    EXPECT_FALSE(placement->themeBroughtInFront());
    EXPECT_EQ(placement->iconHostFacts().showsRootPicture, -1);
    EXPECT_TRUE(placement->iconHostFacts().coversScreen);
}
