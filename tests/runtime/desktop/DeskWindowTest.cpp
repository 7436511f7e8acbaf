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
#include "support/QtPrinters.h"
#include "support/ThemeFixture.h"

#include "platform/ui/Control.h"
#include "platform/ui/Scene.h"
#include "scene/controls/VtViewPager.h"
#include "themes/ProgramConfig.h"
#include "themes/ThemeLoader.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QSet>

#include <gtest/gtest.h>

#include <memory>

using deskrig::IconHost;
using deskrig::waitUntil;
using deskrig::xdotool;

namespace {

// Two pages at the screen's size (1920 x 1080, so the theme is not scaled).
// "Button" changes "Label" when clicked and has a menu of two items, one of
// which names no action.
const QByteArray ThemeVnt = R"({ "name": "Desk", "width": 1920, "height": 1080, "pageCount": 2,
  "pageScroll": true, "themeType": 0 })";
const QByteArray LayoutJui = R"({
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

const QPoint ButtonCentre(250, 140);

class DeskWindowTest : public deskrig::DeskSessionTest<TFrmVantora>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(env.write(QStringLiteral("Desk"), {{"theme.vnt", ThemeVnt}, {"layout.jui", LayoutJui}}));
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
    // Painted and on the screen: the screen's picture is the theme's, not
    // the host's colour and not one flat colour.
    QImage shot;
    const QColor hostColour(0x30, 0x60, 0xa0);
    const QPoint empty(1500, 900);
    EXPECT_TRUE(waitUntil([&] {
        shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        return !shot.isNull() && shot.pixelColor(empty) != hostColour;
    })) << "the host's desktop is on top";
    QSet<QRgb> colours;
    for (int y = 100; y < 360; y += 4)
        for (int x = 100; x < 700; x += 4)
            colours.insert(shot.pixel(x, y));
    EXPECT_GT(colours.size(), 3);
    EXPECT_EQ(shot.pixelColor(empty), QColor(30, 30, 60));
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

} // namespace
