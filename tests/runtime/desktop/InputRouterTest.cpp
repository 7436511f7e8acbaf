// The routing of hook events to the theme window, as a pure state machine
// over a scripted environment and a manual clock.
#include "runtime/desktop/DeskInputRouter.h"

#include "themes/ProgramConfig.h"

#include <QRect>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Tests set the fields and the query methods return them. What the router does goes into one
// journal, so the order of deliveries, toggles and menu closings is compared too. The defaults
// describe a desktop theme behind the icons with the pointer on bare desktop, where a click is
// delivered without further setup.
struct ScriptedEnv : IDeskInputEnv
{
    bool fullScreen = false;
    bool icons = true;
    bool toggles = true;
    // 0 is a desktop theme, 1 a video theme and 2 a web theme.
    int type = 0;
    bool onDesktop = true;
    int selected = 0;
    bool onWeb = false;
    // The icon host's icons, where it shows them over the theme.
    QRect icon;
    QStringList journal;

    bool fullScreenActive() override { return fullScreen; }
    bool iconsShown() override { return icons; }
    bool dblClickTogglesIcons() override { return toggles; }
    int themeType() override { return type; }
    bool cursorOnDesktop() override { return onDesktop; }
    int selectedIconCount() override { return selected; }
    bool cursorOnWebWindow() override { return onWeb; }
    bool cursorOnIcon(QPoint pos) override { return icon.contains(pos); }
    void deliver(const DeskInput &in) override
    {
        // Indexed by the kind, so this order must match the values of DeskInput's kinds. The held
        // mark is written for moves alone; leftHeld in another kind does not show in the journal.
        static const char *names[] = {"press", "move", "release", "wheel"};
        QString line = QStringLiteral("%1 %2,%3").arg(QLatin1String(names[in.kind])).arg(in.pos.x()).arg(in.pos.y());
        if (in.kind == DeskInput::Wheel)
            line += QStringLiteral(" %1").arg(in.wheelDelta);
        if (in.kind == DeskInput::Move && in.leftHeld)
            line += QStringLiteral(" held");
        if (in.right)
            line += QStringLiteral(" right");
        journal << line;
    }
    // Only noted: icons keeps its value, so events after a toggle are still routed as before it.
    void dblClickDesk() override { journal << QStringLiteral("toggle icons"); }
    void closeDeskMenu() override { journal << QStringLiteral("close menu"); }
};

HookEvent ev(HookMsg msg, int x, int y, int data = 0, bool held = false)
{
    // With the time 0 the router goes by the test's clock, which at() sets; events with a time of
    // their own are built by hand.
    return HookEvent{int(msg), QPoint(x, y), data, held, 0};
}

class RouterTest : public ::testing::Test
{
protected:
    void SetUp() override { router.reset(); }
    // The clock never advances by itself: two clicks with no at() between them are 0 ms apart and
    // count as quick.
    void at(std::int64_t ms) { clock = ms; }
    void click(int x, int y)
    {
        router.handle(ev(HookMsg::LButtonDown, x, y));
        router.handle(ev(HookMsg::LButtonUp, x, y));
    }

    ScriptedEnv env;
    std::int64_t clock = 1000;
    // Must stay below env and clock: members are constructed in the order of their declaration,
    // and the router is given access to both.
    DeskInputRouter router{env, [this] { return clock; }};
};

TEST_F(RouterTest, ClickOnTheDesktopReachesTheThemeAsPressAndRelease)
{
    click(100, 200);
    EXPECT_EQ(env.journal, (QStringList{"press 100,200", "release 100,200"}));
    EXPECT_FALSE(router.deskMouseDown());
}

TEST_F(RouterTest, PressesOffTheDesktopOrWithAnIconSelectedAreNotDelivered)
{
    struct Case
    {
        const char *name;
        bool onDesktop;
        int selected;
    } cases[] = {{"over another window", false, 0}, {"an icon selected", true, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        env.journal.clear();
        env.onDesktop = c.onDesktop;
        env.selected = c.selected;
        router.handle(ev(HookMsg::LButtonDown, 5, 5));
        EXPECT_FALSE(router.deskMouseDown());
        router.handle(ev(HookMsg::LButtonUp, 5, 5));
        // A release over the desktop is still given (the theme may be
        // waiting for one); off the desktop nothing.
        EXPECT_EQ(env.journal, c.onDesktop ? QStringList{"release 5,5"} : QStringList{});
    }
}

TEST_F(RouterTest, MovesReachTheThemeEverywhereWithTheRealButtonState)
{
    env.onDesktop = false;
    router.handle(ev(HookMsg::MouseMove, 1, 2));
    router.handle(ev(HookMsg::NcMouseMove, 3, 4));
    // No press came before, so the held mark can only come from the event's own flag, not from
    // presses the router has seen.
    router.handle(ev(HookMsg::MouseMove, 5, 6, 0, true));
    EXPECT_EQ(env.journal, (QStringList{"move 1,2", "move 3,4", "move 5,6 held"}));
}

TEST_F(RouterTest, ReleaseOfADeliveredPressArrivesWhereverItHappens)
{
    // The delivered press is what lets the release through: off the desktop, a release without one
    // is dropped, as the test of undelivered presses shows.
    router.handle(ev(HookMsg::LButtonDown, 10, 10));
    env.onDesktop = false; // a page drag ends over another window
    router.handle(ev(HookMsg::LButtonUp, 900, 10));
    EXPECT_EQ(env.journal, (QStringList{"press 10,10", "release 900,10"}));
}

TEST_F(RouterTest, DoubleClickTogglesTheIconsOnlyQuickAndClose)
{
    struct Case
    {
        const char *name;
        int gapMs;
        int dx;
        bool toggles;
        bool settingOn;
    } cases[] = {
        {"quick and close", 150, 0, true, true},
        {"399 ms, 9 px", 399, 9, true, true},
        {"600 ms apart", 600, 0, false, true},
        {"400 ms apart", 400, 0, false, true},
        {"15 px apart", 100, 15, false, true},
        {"10 px apart", 100, 10, false, true},
        {"setting off", 100, 0, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts again at 5000 ms, earlier than the last click of the case before it, so
        // that click has to be forgotten first.
        router.reset();
        env.journal.clear();
        env.toggles = c.settingOn;
        at(5000);
        click(300, 300);
        // Both limits are exclusive: 399 ms with 9 px still toggles, while 400 ms or 10 px does
        // not. In the 399 ms case the clicks come at 5000 and 5399 ms, at x 300 and 309.
        at(5000 + c.gapMs);
        click(300 + c.dx, 300);
        EXPECT_EQ(env.journal.contains("toggle icons"), c.toggles);
        // Both clicks still reach the theme.
        EXPECT_EQ(env.journal.filter("press").size(), 2);
        EXPECT_EQ(env.journal.filter("release").size(), 2);
    }
}

TEST_F(RouterTest, EventTimesDecideOverTheTimeOfHandling)
{
    // Two clicks 600 ms apart that are handled in one burst do not toggle;
    // two 100 ms apart handled late do, also across the clock's wrap.
    struct Case
    {
        // The gap has to be taken in 32 bits: from 0xFFFFFFF0 to 60 it is 16 + 60 = 76 ms, and to
        // 700 it is 716 ms.
        quint32 first, second;
        bool toggles;
    } cases[] = {{1000, 1600, false}, {1000, 1100, true}, {0xFFFFFFF0u, 60, true}, {0xFFFFFFF0u, 700, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << " then " << c.second);
        router.reset();
        env.journal.clear();
        for (quint32 t : {c.first, c.second}) {
            router.handle(HookEvent{int(HookMsg::LButtonDown), QPoint(9, 9), 0, false, t});
            router.handle(HookEvent{int(HookMsg::LButtonUp), QPoint(9, 9), 0, false, t});
            // Sets the clock against the event times: 5000 ms pass where the clicks must toggle
            // and none where they must not, so a router going by the clock would fail every row.
            at(clock + (c.toggles ? 5000 : 0));
        }
        EXPECT_EQ(env.journal.contains("toggle icons"), c.toggles);
    }
}

TEST_F(RouterTest, TheToggleComesBeforeTheSecondRelease)
{
    click(50, 50);
    click(50, 50);
    EXPECT_EQ(env.journal,
              (QStringList{"press 50,50", "release 50,50", "press 50,50", "toggle icons", "release 50,50"}));
}

TEST_F(RouterTest, ThreeQuickClicksToggleOnce)
{
    click(50, 50);
    click(50, 50);
    click(50, 50);
    EXPECT_EQ(env.journal.filter("toggle").size(), 1);
    // The toggle uses up the first two clicks, and the third counts as the first of a new pair.
    EXPECT_EQ(router.deskClickCount(), 1);
}

TEST_F(RouterTest, WheelStepsOfExactly120ForDesktopAndWebThemesOnly)
{
    struct Case
    {
        int type;
        // Only the sign counts: 360 becomes a single step of 120, and -1 a full step of -120.
        int data;
        bool onDesktop;
        QStringList expected;
    } cases[] = {
        {0, 360, true, {"wheel 7,8 120"}},
        {0, -1, true, {"wheel 7,8 -120"}},
        {2, -240, true, {"wheel 7,8 -120"}},
        {1, 120, true, {}},
        {0, 120, false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " data " << c.data);
        env.journal.clear();
        env.type = c.type;
        env.onDesktop = c.onDesktop;
        router.handle(ev(HookMsg::MouseWheel, 7, 8, c.data));
        EXPECT_EQ(env.journal, c.expected);
    }
}

TEST_F(RouterTest, NothingReachesAnyThemeWhileAFullScreenWindowExists)
{
    env.fullScreen = true;
    for (int type : {0, 1, 2}) {
        env.type = type;
        for (bool icons : {true, false}) {
            env.icons = icons;
            // With this set, two clicks on a web theme with hidden icons would otherwise toggle,
            // so the empty journal covers that path as well.
            env.onWeb = true;
            click(1, 1);
            click(1, 1);
            router.handle(ev(HookMsg::MouseMove, 1, 1));
            router.handle(ev(HookMsg::MouseWheel, 1, 1, 120));
        }
    }
    EXPECT_TRUE(env.journal.isEmpty()) << env.journal.join("; ").toStdString();
    EXPECT_FALSE(router.deskMouseDown());
}

// Behind the icons the theme gets no input of its own: a right click over
// the desktop reaches a desktop theme, so that its objects' menus open.
TEST_F(RouterTest, RightClicksReachADesktopThemeOverTheDesktop)
{
    const struct
    {
        const char *what;
        int type;
        bool onDesktop;
        QRect icon;
        QStringList delivered;
    } cases[] = {
        {"on the desktop", 0, true, {}, {"press 30,40 right", "release 30,40 right"}},
        {"over another window", 0, false, {}, {}},
        {"on an icon", 0, true, {QRect(20, 30, 20, 20)}, {}},
        {"a video theme", 1, true, {}, {}},
        {"a web theme", 2, true, {}, {}},
    };
    for (const auto &c : cases) {
        env.journal.clear();
        env.type = c.type;
        env.onDesktop = c.onDesktop;
        env.icon = c.icon;
        router.handle(ev(HookMsg::RButtonDown, 30, 40));
        router.handle(ev(HookMsg::RButtonUp, 30, 40));
        EXPECT_EQ(env.journal, c.delivered) << c.what;
        // Never the start of a double click.
        EXPECT_FALSE(router.deskMouseDown()) << c.what;
        EXPECT_EQ(router.deskClickCount(), 0) << c.what;
    }
}

TEST_F(RouterTest, OtherButtonsAndMessagesAreIgnored)
{
    router.handle(HookEvent{0x207, QPoint(1, 1), 0, false, 0}); // middle press
    router.handle(HookEvent{0x208, QPoint(1, 1), 0, false, 0});
    router.handle(HookEvent{0x20E, QPoint(1, 1), 120, false, 0}); // sideways wheel
    EXPECT_TRUE(env.journal.isEmpty());
}

TEST_F(RouterTest, IconsHiddenDesktopAndVideoThemesTakeRealInput)
{
    // In front of the icons the window system gives the theme its input, and passing on the hook's
    // copy would deliver each click twice. onWeb is set below to show that it changes nothing for
    // these two types.
    env.icons = false;
    for (int type : {0, 1}) {
        env.type = type;
        env.onWeb = true;
        click(1, 1);
        click(1, 1);
        router.handle(ev(HookMsg::MouseMove, 1, 1));
    }
    EXPECT_TRUE(env.journal.isEmpty());
    EXPECT_FALSE(router.deskMouseDown());
}

TEST_F(RouterTest, IconsHiddenWebThemeCountsPressesOnItAndClosesTheDeskMenu)
{
    env.icons = false;
    env.type = 2;
    env.onWeb = true;
    // The first press on the web window closes the menu and clears this flag, so the second click,
    // 0 ms later and 1 px away, adds only the toggle. The presses are counted but not delivered:
    // the journal holds no press line.
    router.setDeskMenuShown(true);
    click(20, 20);
    EXPECT_EQ(env.journal, QStringList{"close menu"});
    EXPECT_FALSE(router.deskMenuShown());
    click(21, 20);
    EXPECT_EQ(env.journal, (QStringList{"close menu", "toggle icons"}));

    // A press beside the web window counts nothing.
    env.journal.clear();
    env.onWeb = false;
    // onDesktop is still true here, so being over the desktop is not enough for a press to count.
    click(20, 20);
    click(20, 20);
    EXPECT_TRUE(env.journal.isEmpty());
}

} // namespace

// A click on an icon the host shows over the theme is the icon's alone: no
// press, no release, and a double click on an icon (opening it) does not
// toggle the icons; a drag begun on the desktop still ends over an icon.
TEST_F(RouterTest, ClicksOnAnIconAreTheIconsAlone)
{
    env.icon = QRect(40, 40, 64, 64);
    // On bare desktop even a release without a delivered press is passed on; over an icon it is
    // held back too.
    click(60, 60);
    // Only 100 ms after the first click, a gap that toggles on bare desktop.
    at(1100);
    click(60, 60);
    EXPECT_EQ(env.journal, QStringList());
    EXPECT_EQ(router.deskClickCount(), 0);

    at(2000);
    router.handle(ev(HookMsg::LButtonDown, 300, 300));
    router.handle(ev(HookMsg::LButtonUp, 60, 60));
    EXPECT_EQ(env.journal, (QStringList{"press 300,300", "release 60,60"}));
}
