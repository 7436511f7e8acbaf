// The desktop theme window with a small theme of its own, in a real
// session: clicks made by xdotool run an object's action behind the icons
// (the icon host gets them too) and in front of them (the host gets
// nothing); nothing reaches the theme while a full-screen window exists;
// pages are dragged through the window; a right click opens the object's
// menu only when press and release lie close together.
#include "runtime/desktop/DeskHook.h"
#include "runtime/desktop/DeskPlacement.h"
#include "runtime/desktop/FrmVantora.h"

#include "DeskRig.h"
#include "DeskTheme.h"
#include "support/QtPrinters.h"
#include "support/ThemeFixture.h"

#include "foundation/ModalWait.h"
#include "platform/ui/Control.h"
#include "platform/ui/Scene.h"
#include "scene/controls/VtViewPager.h"
#include "themes/ProgramConfig.h"
#include "themes/ThemeLoader.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QPaintEvent>
#include <QPointer>

#include <gtest/gtest.h>

#include <memory>

using deskrig::IconHost;
using deskrig::waitUntil;
using deskrig::xdotool;

namespace {

const QPoint ButtonCentre(250, 140);

class DeskWindowTest : public deskrig::DeskSessionTest<TFrmVantora>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(deskTheme::install(env));
        ThemeName = QStringLiteral("Desk");
        SetCurThemeFolder(ThemeName);
        DeskSessionTest::SetUp();
    }
    void showTheme(bool behind)
    {
        IsShowDeskIcons = behind;
        window = std::make_unique<TFrmVantora>(placement);
        window->showWindow();
        ASSERT_TRUE(waitUntil([&] { return placement->isInPlace(window.get()); }));
        ASSERT_NE(object("Button"), nullptr) << "the theme did not load";
    }
    QObject *object(const char *name) const { return window->themeLoader()->FindObject(QString::fromLatin1(name)); }
    QString label() const { return object("Label")->property("Text").toString(); }
    void click(QPoint at) { xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"}); }

    ThemeFixture env;
};

TEST_F(DeskWindowTest, BehindTheIconsAClickRunsTheObjectsActionAndReachesTheHost)
{
    IconHost host;
    showTheme(true);
    EXPECT_EQ(label(), QStringLiteral("idle"));
    click(ButtonCentre);
    EXPECT_TRUE(waitUntil([&] { return label() == QLatin1String("Hit"); })) << label().toStdString();
    EXPECT_TRUE(waitUntil([&] { return host.clicks().size() == 2; }));
}

TEST_F(DeskWindowTest, InFrontOfTheIconsAClickRunsTheActionAndTheHostGetsNothing)
{
    IconHost host;
    showTheme(false);
    click(ButtonCentre);
    EXPECT_TRUE(waitUntil([&] { return label() == QLatin1String("Hit"); })) << label().toStdString();
    deskrig::pump(200);
    EXPECT_TRUE(host.clicks().isEmpty());
}

TEST_F(DeskWindowTest, DoubleClickOnEmptyDesktopTogglesTheIconsAndBack)
{
    IconHost host;
    showTheme(true);
    xdotool({"mousemove", "1500", "800", "click", "--repeat", "2", "--delay", "80", "1"});
    ASSERT_TRUE(waitUntil([] { return !IsShowDeskIcons; }));
    EXPECT_TRUE(waitUntil([&] { return placement->isInPlace(window.get()); }));
    deskrig::pump(500);
    xdotool({"click", "--repeat", "2", "--delay", "80", "1"});
    ASSERT_TRUE(waitUntil([] { return IsShowDeskIcons; }));
    EXPECT_TRUE(waitUntil([&] { return placement->isInPlace(window.get()); }));
}

TEST_F(DeskWindowTest, NothingReachesTheThemeWhileAFullScreenWindowExists)
{
    IconHost host;
    showTheme(true);
    FullScreenActive = true;
    click(ButtonCentre);
    EXPECT_TRUE(waitUntil([&] { return host.clicks().size() == 2; }));
    deskrig::pump(300);
    EXPECT_EQ(label(), QStringLiteral("idle"));
}

TEST_F(DeskWindowTest, TheThemeShowsOnTheDesktopInFrontOfTheIcons)
{
    IconHost host;
    showTheme(false);
    EXPECT_TRUE(waitUntil(deskTheme::screenShowsIt)) << "the host's desktop is on top";
}

TEST_F(DeskWindowTest, CoveringTheIconsARightClickWithoutAnObjectMenuOpensTheDesktopsMenu)
{
    IconHost host;
    showTheme(false);
    xdotool({"mousemove", "1500", "900", "click", "3"});
    // The host gets the right click, at the same place, and opens its menu.
    EXPECT_TRUE(waitUntil([&] { return host.clicks().size() == 2; }));
    EXPECT_EQ(host.clicks(), (QStringList{"press 3 1500 900", "release 3 1500 900"}));
    // The theme is back over the host and takes its input again.
    EXPECT_TRUE(waitUntil([&] { return placement->isInPlace(window.get()); }, 1000));
    click(ButtonCentre);
    EXPECT_TRUE(waitUntil([&] { return label() == QLatin1String("Hit"); }));
    EXPECT_EQ(host.clicks().size(), 2);
}

TEST_F(DeskWindowTest, BesideTheHostsIconsARightClickIsHandedToNobody)
{
    // Beside the icons lies the bare root window: its menu is the window
    // manager's, not the desktop's.
    IconHost host(QStringLiteral("1700,100,64,64"));
    showTheme(false);
    xdotool({"mousemove", "1500", "900", "click", "3"});
    deskrig::pump(300);
    EXPECT_TRUE(host.clicks().isEmpty());
    click(ButtonCentre);
    EXPECT_TRUE(waitUntil([&] { return label() == QLatin1String("Hit"); })) << "a menu took the pointer";
}

TEST_F(DeskWindowTest, APressInsideThePagerDragsItsPages)
{
    showTheme(true);
    vt::scene::TvtViewPager *pager = window->themeLoader()->pager();
    ASSERT_NE(pager, nullptr);
    ASSERT_EQ(pager->PageIndex(), 0);
    window->FormMouseDown(Qt::LeftButton, ButtonCentre);
    EXPECT_EQ(window->nowViewPager(), pager);
    EXPECT_FALSE(pager->BgHandlersInstalled());
    for (int x = 240; x >= -900; x -= 60)
        window->FormMouseMove(QPointF(x, 140));
    EXPECT_TRUE(pager->IsDragging());
    window->FormMouseUp(Qt::LeftButton, QPointF(-900, 140));
    EXPECT_EQ(window->nowViewPager(), nullptr);
    EXPECT_TRUE(pager->BgHandlersInstalled());
    EXPECT_EQ(pager->PageIndex(), 1);
}

TEST_F(DeskWindowTest, ADragWhoseReleaseNeverCameEndsAtTheNextPress)
{
    showTheme(true);
    vt::scene::TvtViewPager *pager = window->themeLoader()->pager();
    ASSERT_NE(pager, nullptr);
    window->FormMouseDown(Qt::LeftButton, ButtonCentre);
    for (int x = 240; x >= 0; x -= 40)
        window->FormMouseMove(QPointF(x, 140));
    ASSERT_TRUE(pager->IsDragging());
    // The release happened over another program and was never seen.
    window->FormMouseDown(Qt::RightButton, QPointF(500, 500));
    EXPECT_FALSE(pager->IsDragging());
    EXPECT_TRUE(pager->BgHandlersInstalled());
    EXPECT_EQ(window->nowViewPager(), nullptr);
}

TEST_F(DeskWindowTest, RightClickOpensTheObjectMenuOnlyWhenPressAndReleaseLieClose)
{
    showTheme(true);
    QStringList shown;
    QObject::connect(window.get(), &TFrmVantora::objectMenuShown, [&](QMenu *menu) {
        QStringList items;
        for (QAction *a : menu->actions())
            items << a->text();
        shown << items.join(QLatin1Char(','));
        menu->close();
    });
    struct Case
    {
        QPoint press, release;
        QStringList expected;
    } cases[] = {
        {ButtonCentre, ButtonCentre + QPoint(12, 0), {}},
        {ButtonCentre, ButtonCentre + QPoint(3, 4), {"Say,Nothing"}},
        {QPoint(1500, 900), QPoint(1500, 900), {}}, // no object with a menu there
    };
    for (const Case &c : cases) {
        shown.clear();
        window->FormMouseDown(Qt::RightButton, c.press);
        window->FormMouseUp(Qt::RightButton, c.release);
        EXPECT_EQ(shown, c.expected);
    }

    QMenu *menu = window->objectMenu();
    ASSERT_NE(menu, nullptr);
    menu->actions().at(1)->trigger(); // names no action
    EXPECT_EQ(label(), QStringLiteral("idle"));
    menu->actions().at(0)->trigger();
    EXPECT_EQ(label(), QStringLiteral("Said"));
}

// What the view repaints: the area of every paint and whether the viewport
// still filled its palette under the theme.
class PaintArea : public QObject
{
public:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint) {
            ++paints;
            for (const QRect &r : static_cast<QPaintEvent *>(e)->region())
                pixels += qint64(r.width()) * r.height();
            united |= static_cast<QPaintEvent *>(e)->region();
        }
        return false;
    }
    int paints = 0;
    qint64 pixels = 0;
    QRegion united;
};

// A frame of an animation moving one small object repaints where the object
// was and is, not the whole screen under it: 50 such objects must not cost
// a full-screen repaint each frame.
TEST_F(DeskWindowTest, MovingOneSmallObjectRepaintsOnlyItsOldAndNewPlace)
{
    showTheme(false);
    auto *label = qobject_cast<vt::ui::Control *>(object("Label"));
    ASSERT_NE(label, nullptr);
    ASSERT_TRUE(waitUntil([&] { return deskTheme::screenShowsIt(); }));
    // The first move after the theme is shown repaints the whole pager once
    // (the view learns where its clipped pages were painted); an animation's
    // frames are the moves after it.
    label->setPosition(label->position()->point() + QPointF(3, 3));
    xsession::pump(300);
    PaintArea painted;
    window->view()->viewport()->installEventFilter(&painted);
    const QRectF before = label->sceneBoundingRect();
    label->setPosition(label->position()->point() + QPointF(7, 5));
    const QRectF after = label->sceneBoundingRect();
    ASSERT_TRUE(waitUntil([&] { return painted.paints > 0; }));
    const qint64 screen = qint64(window->width()) * window->height();
    EXPECT_LT(painted.pixels, screen / 20) << "painted " << painted.pixels << " of " << screen << " pixels";
    EXPECT_TRUE(painted.united.contains(before.toAlignedRect().adjusted(1, 1, -1, -1)));
    EXPECT_TRUE(painted.united.contains(after.toAlignedRect().adjusted(1, 1, -1, -1)));
}

// A screen change that comes while the theme waits (its script, a message
// box) does not free the theme under the waiting code: the theme is laid
// out anew once the wait is over.
TEST_F(DeskWindowTest, AScreenChangeDuringAThemesWaitIsTakenAfterIt)
{
    showTheme(false);
    // Watched, not compared by address: a new loader may well be made where
    // the old one was freed.
    const QPointer<TThemeLoader> before(window->themeLoader());
    {
        ModalWaitScope wait;
        window->screenChanged();
        xsession::pump(500);
        EXPECT_FALSE(before.isNull()) << "the theme was replaced inside its wait";
    }
    EXPECT_TRUE(waitUntil([&] { return before.isNull(); }));
    ASSERT_TRUE(waitUntil([&] { return object("Button") != nullptr; })) << "the theme did not load again";
}

} // namespace
