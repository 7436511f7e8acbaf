// Loading and closing themes: the fixture's scene and render, clicks running
// actions, the load order, broken themes reported by file and problem, the
// script surface, and switching themes over and over.
#include "platform/json/JsonNode.h"
#include "platform/ui/Control.h"
#include "platform/ui/Scene.h"
#include "platform/ui/Shapes.h"
#include "scene/KindRegistry.h"
#include "scene/controls/VtViewPager.h"
#include "scene/lua/LuaEngine.h"
#include "scene/lua/LuaObject.h"
#include "support/ThemeFixture.h"
#include "themes/SettingPage.h"
#include "themes/ThemeCatalogue.h"
#include "themes/ThemeInfo.h"
#include "themes/ThemeLoader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>

#include <gtest/gtest.h>

#include <memory>

using namespace vt::scene;

namespace {

// Drives a theme loader over small themes on disk and reads the outcome from the object tree, the
// rendered picture, the script's globals and the collected messages. SetUp installs two themes
// that can switch to each other, and the tests for broken or unusual themes write their own
// folders through env. The loader, the scene and the message list belong to stage, and the fixture
// reaches them through references. A test loads a theme first, because the helpers look things up
// in whichever theme is current at the time of the call.
class LoaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(env.install(QStringLiteral("Fixture")));
        ASSERT_TRUE(env.install(QStringLiteral("Second")));
    }

    void load(const QString &name) { loader->loadTheme(name); }
    QImage render() { return scene.renderToImage(QSize(400, 300), Qt::black, QRectF(0, 0, 400, 300)); }
    // Press and release at the same point make a click. The events are processed before returning,
    // so work that the action queued is done when the caller checks its result. The point is in
    // scene coordinates, which match the pixels of render() one to one.
    void click(QPointF p)
    {
        scene.handleMouseDown(p, vt::ui::MouseButton::Left, {});
        scene.handleMouseUp(p, vt::ui::MouseButton::Left, {});
        QCoreApplication::processEvents();
    }
    // Needs a loaded theme with a script engine. The engine is asked for anew on each call, so no
    // pointer is kept from before a reload.
    QVariant luaGlobal(const char *name) { return loader->lua()->GetValue(QString::fromLatin1(name)); }
    // Gives null both when the name is unknown and when the object found is not a Control.
    vt::ui::Control *control(const char *name) { return qobject_cast<vt::ui::Control *>(loader->FindObject(name)); }

    // Members are destroyed in reverse order, so the stage with its loader goes before the theme
    // folders in env.
    ThemeFixture env;
    ThemeStage stage;
    // These references must stay below stage, which has to exist when they are bound. root and
    // loader refer to the pointers themselves, so they follow if the stage's pointer changes.
    vt::ui::Scene &scene = stage.scene;
    vt::ui::Layout *&root = stage.root;
    std::unique_ptr<TThemeLoader> &loader = stage.loader;
    QStringList &messages = stage.messages;
};

// Share of pixels whose colour differs by more than a small amount.
double differingShare(const QImage &a, const QImage &b)
{
    // Pictures of different size count as wholly different, which also keeps the loop from reading
    // outside the smaller one.
    if (a.size() != b.size())
        return 1;
    // A picture read from PNG may have another pixel format than a fresh render, so both are
    // brought to the same one first.
    const QImage x = a.convertToFormat(QImage::Format_ARGB32), y = b.convertToFormat(QImage::Format_ARGB32);
    qint64 off = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row), q = y.pixel(col, row);
            // The largest difference among red, green and blue decides, and alpha is ignored. A
            // pixel that is off by 24 in one channel still counts as equal, one that is off by 25
            // does not.
            const int d = qMax(qMax(qAbs(qRed(p) - qRed(q)), qAbs(qGreen(p) - qGreen(q))), qAbs(qBlue(p) - qBlue(q)));
            if (d > 24)
                ++off;
        }
    return double(off) / double(x.width() * x.height());
}

TEST_F(LoaderTest, FixtureBuildsItsSceneInOrderAndRecordsTheTheme)
{
    load(QStringLiteral("Fixture"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    ASSERT_NE(loader->pager(), nullptr);
    EXPECT_EQ(loader->pager()->PageCount(), 2);
    EXPECT_EQ(loader->pager()->Pages().at(1)->name(), QStringLiteral("page2"));
    for (const char *n : {"Title", "Logo", "Panel", "Badge", "Caption", "Stage", "Deep", "Second"})
        EXPECT_NE(loader->FindObject(n), nullptr) << n;
    // First in "controls" is front-most.
    const QList<vt::ui::Control *> kids = loader->pager()->Pages().at(0)->controls();
    // controls() runs from back to front, the reverse of the layout file: Title is written first
    // there and comes last here.
    ASSERT_EQ(kids.size(), 4);
    EXPECT_EQ(kids.last()->name(), QStringLiteral("Title"));
    EXPECT_EQ(kids.first()->name(), QStringLiteral("Stage"));
    EXPECT_FLOAT_EQ(loader->winScale(), 1.0f);
    ASSERT_EQ(SettingPageList().size(), 1u);
    EXPECT_EQ(SettingPageList().front()->Caption, QStringLiteral("Look"));
    // onBeforeLoad and onLoad ran once each, through the script.
    ASSERT_NE(loader->lua(), nullptr);
    EXPECT_EQ(luaGlobal("beforeCalls").toInt(), 1);
    EXPECT_EQ(luaGlobal("loadedCalls").toInt(), 1);
    EXPECT_EQ(ReadSettingStr(QStringLiteral("Root"), QStringLiteral("ThemeName"), QString()), QStringLiteral("Fixture"));
    // Reloading makes everything again and runs the load actions again.
    QPointer<QObject> oldTitle = loader->FindObject(QStringLiteral("title"));
    load(QStringLiteral("Fixture"));
    // The QPointer turns null when its object is destroyed, so this proves that the reload did not
    // keep the old title.
    EXPECT_TRUE(oldTitle.isNull());
    // Still 1 and not 2: the reload starts with fresh script globals, and onLoad then counts once
    // in them.
    EXPECT_EQ(luaGlobal("loadedCalls").toInt(), 1);
    EXPECT_NE(loader->FindObject(QStringLiteral("title")), nullptr);
}

TEST_F(LoaderTest, WindowScaleFollowsTheScreenWidth)
{
    // The fixture is designed 400 wide, so a screen width of 750 gives 750 / 400 = 1.875.
    TThemeLoader wide(nullptr, QString(), root, false, 750, -1);
    wide.messageSink = [](const QString &) {};
    wide.loadTheme(QStringLiteral("Fixture"));
    EXPECT_FLOAT_EQ(wide.winScale(), 1.875f);
    // The same width with the designer flag set: the scale stays 1, so objects keep their design
    // size.
    TThemeLoader designer(nullptr, QString(), root, true, 750, -1);
    designer.messageSink = [](const QString &) {};
    designer.loadTheme(QStringLiteral("Fixture"));
    EXPECT_FLOAT_EQ(designer.winScale(), 1.0f);
    // Passes in two cases: the designer's loader has no script engine, or it has one in which no
    // global Title was made for the theme's object.
    EXPECT_EQ(designer.lua() ? designer.lua()->GetValue(QStringLiteral("Title")).isNull() : true, true);
}

TEST_F(LoaderTest, RenderMatchesTheReferenceAndClicksChangeIt)
{
    load(QStringLiteral("Fixture"));
    const QImage shot = render();
    const QString refFile = ThemeFixture::dataDir() + QStringLiteral("fixture-reference.png");
    // With the variable set, the new render replaces the reference before it is read below, so
    // that run updates the picture and compares it with itself.
    if (qEnvironmentVariableIsSet("VT_UPDATE_REFERENCE"))
        shot.save(refFile);
    const QImage ref(refFile);
    ASSERT_FALSE(ref.isNull()) << "no reference picture " << refFile.toStdString();
    // One percent of 400 x 300 is 1200 pixels, which leaves room for small differences at edges
    // and in text.
    EXPECT_LT(differingShare(shot, ref), 0.01);

    // The logo turns by 45 degrees when clicked.
    vt::ui::Control *logo = control("Logo");
    ASSERT_NE(logo, nullptr);
    click(QPointF(80, 120));
    EXPECT_DOUBLE_EQ(logo->rotationAngle(), 45.0);
    const QImage turned = render();
    // At least a visible change: 0.002 of the picture is 240 pixels.
    EXPECT_GT(differingShare(shot, turned), 0.002);

    // The title's action hides the logo, changes a caption and calls the script.
    click(QPointF(200, 30));
    EXPECT_FALSE(logo->isControlVisible());
    EXPECT_EQ(control("Caption")->property("Text").toString(), QStringLiteral("Changed"));
    EXPECT_EQ(luaGlobal("titleClicks").toInt(), 1);
    EXPECT_EQ(luaGlobal("lastSender").toString(), QStringLiteral("Title"));
    EXPECT_EQ(control("Title")->property("Text").toString(), QStringLiteral("Clicked 1"));

    // The badge inside the panel doubles in size (a scale effect).
    const QImage beforeGrow = render();
    click(QPointF(210, 110));
    EXPECT_GT(differingShare(beforeGrow, render()), 0.002);
}

// One broken theme: the folder name, the files to write into it, and two texts that have to appear
// together in a single message.
struct BrokenCase {
    const char *name;
    QMap<QString, QByteArray> files;
    const char *file;    // named in the message
    const char *problem; // part of the message
};

// Builds the nesting from the inside out: L0 is the innermost layer and each pass wraps one more
// around it. With levels = 3 the page holds L2, which holds L1, which holds L0.
QByteArray deepLayout(int levels)
{
    QByteArray inner = "{\"type\":\"layer\",\"name\":\"L0\"}";
    for (int i = 1; i < levels; ++i)
        inner = "{\"type\":\"layer\",\"name\":\"L" + QByteArray::number(i) + "\",\"controls\":[" + inner + "]}";
    return "{\"layout\":{\"pages\":{\"p\":{\"controls\":[" + inner + "]}}}}";
}

// The same size as the stage, so themes that use it load at scale 1.
const QByteArray kVnt = "{\"width\":400,\"height\":300}";

TEST_F(LoaderTest, BrokenThemesLoadWithAMessageNamingFileAndProblem)
{
    const BrokenCase cases[] = {
        {"NoInfo", {{"layout.jui", "{}"}}, "theme.vnt", ""},
        {"BadJson", {{"theme.vnt", kVnt}, {"layout.jui", "{\"layout\": [1, 2"}}, "layout.jui", ""},
        {"UnknownType",
         {{"theme.vnt", kVnt},
          {"layout.jui", "{\"layout\":{\"pages\":{\"p\":{\"controls\":[{\"type\":\"gizmo\",\"name\":\"G\"},"
                         "{\"type\":\"text\",\"name\":\"T\"}]}}}}"}},
         "layout.jui", "unknown type \"gizmo\""},
        {"NoPicture",
         {{"theme.vnt", kVnt},
          {"layout.jui", "{\"layout\":{\"pages\":{\"p\":{\"controls\":[{\"type\":\"image\",\"name\":\"I\","
                         "\"src\":\"nothere.png\"}]}}}}"}},
         "layout.jui", "picture \"nothere.png\" not found"},
        {"ScriptSyntax", {{"theme.vnt", kVnt}, {"layout.jui", "{}"}, {"script.lua", "function broken( end"}},
         "script.lua", "Lua Script Error"},
        {"ScriptLoops",
         {{"theme.vnt", kVnt},
          {"layout.jui", "{\"onLoad\":\"go\",\"actions\":{\"go\":{\"enabled\":true,\"commands\":"
                         "[{\"cmd\":\"script\",\"target\":\"spin\"}]}}}"},
          {"script.lua", "function spin() while true do end end"}},
         "script.lua", "ran longer than"},
        {"TooDeep", {{"theme.vnt", kVnt}, {"layout.jui", deepLayout(100)}}, "layout.jui", "nested deeper than"},
        {"ScriptElsewhere",
         {{"theme.vnt", kVnt}, {"layout.jui", "{\"script\":{\"src\":\"../Fixture/script.lua\"}}"}},
         "../Fixture/script.lua", "outside the theme folder"},
    };
    // Set before the loop because ScriptLoops never returns by itself: its endless function is
    // stopped after 300 ms. The other cases run under the same limit.
    loader->SetScriptTimeLimitMs(300);
    for (const BrokenCase &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(env.write(QString::fromLatin1(c.name), c.files));
        // Emptied for each case, so that a message left by the theme before cannot satisfy the
        // search.
        messages.clear();
        QElapsedTimer t;
        t.start();
        load(QString::fromLatin1(c.name));
        // Far above the script limit of 300 ms, so a slow machine passes while a load that hangs
        // for long is noticed.
        EXPECT_LT(t.elapsed(), 5000);
        bool found = false;
        // File and problem must be in the same message; finding them in two separate ones is not
        // enough.
        for (const QString &m : messages)
            found = found || (m.contains(QString::fromLatin1(c.file)) && m.contains(QString::fromLatin1(c.problem)));
        EXPECT_TRUE(found) << messages.join(QLatin1Char('\n')).toStdString();
        EXPECT_NE(loader->pager(), nullptr);
        // Even a theme without a usable layout ends up with a page, so code that asks for the
        // first page has one.
        EXPECT_GE(loader->pager()->PageCount(), 1);
    }
    // The object after the unknown one still loaded.
    load(QStringLiteral("UnknownType"));
    EXPECT_NE(loader->FindObject(QStringLiteral("t")), nullptr);
}

TEST_F(LoaderTest, APictureBoundToADataSourceIsNoMissingFile)
{
    // Sky's source is a placeholder as a whole and Day's has one in the middle of a path. Neither
    // is a file name until the data arrives, while Gone is a plain path and acts as the control.
    ASSERT_TRUE(env.write(
        QStringLiteral("Bound"),
        {{"theme.vnt", kVnt},
         {"layout.jui", "{\"layout\":{\"pages\":{\"p\":{\"controls\":["
                        "{\"type\":\"image\",\"name\":\"Sky\",\"src\":\"${weather.curWeatherIconPath}\"},"
                        "{\"type\":\"image\",\"name\":\"Day\",\"src\":\"icons/${weather.weatherIcon1}.png\"},"
                        "{\"type\":\"image\",\"name\":\"Gone\",\"src\":\"icons/none.png\"}]}}}}"}}));
    messages.clear();
    load(QStringLiteral("Bound"));
    const QString all = messages.join(QLatin1Char('\n'));
    EXPECT_FALSE(all.contains(QStringLiteral("curWeatherIconPath"))) << all.toStdString();
    EXPECT_FALSE(all.contains(QStringLiteral("weatherIcon1"))) << all.toStdString();
    // A plain file name that is missing is still told.
    EXPECT_TRUE(all.contains(QStringLiteral("picture \"icons/none.png\" not found"))) << all.toStdString();
}

TEST_F(LoaderTest, ZeroDesignSizeFallsBack)
{
    ASSERT_TRUE(env.write(QStringLiteral("Zero"), {{"theme.vnt", "{\"width\":0,\"height\":0}"}, {"layout.jui", "{}"}}));
    load(QStringLiteral("Zero"));
    // A design width of 0 cannot be divided by, so 1024 takes its place: the stage's 400 / 1024
    // gives 0.390625.
    EXPECT_FLOAT_EQ(loader->winScale(), 400.0f / 1024.0f);
}

TEST_F(LoaderTest, ScriptSurface)
{
    load(QStringLiteral("Fixture"));
    vt::lua::TLua *lua = loader->lua();
    ASSERT_NE(lua, nullptr);
    // The steps build on each other. Title is renamed first, so eval(' heading ') can find it,
    // ignoring the spaces and the case. Text(Theme) makes an object that has no parent yet; once
    // it is put into Panel it serves as the child that Panel must not be moved into.
    lua->ExecuteCmd(QStringLiteral(
        // a renamed object stays reachable through its old global
        "Title.name = 'Heading'\n"
        "renamed = Title.name\n"
        "Logo:moveTo(5, 6)\n"
        "found = eval(' heading ') ~= nil\n"
        // a script-made text shows only once it has a parent
        "made = Text(Theme)\n"
        "made.name = 'Made'\n"
        "madeParentBefore = made.parent == nil\n"
        "made.parent = Panel\n"
        "madeParentAfter = made.parent ~= nil\n"
        // a layer cannot go inside itself or its own child
        "Panel.parent = Panel\n"
        "Panel.parent = made\n"
        "panelParentIsPage = Panel.parent == nil\n"
        "Theme:doAction('spin')\n"
        "plain = TThemeLoader()\n"
        "plain:doAction('spin')\n"));
    EXPECT_EQ(lua->GetValue(QStringLiteral("renamed")).toString(), QStringLiteral("Heading"));
    EXPECT_TRUE(lua->GetValue(QStringLiteral("found")).toBool());
    EXPECT_EQ(control("Logo")->left(), 5);
    EXPECT_EQ(control("Logo")->top(), 6);
    EXPECT_TRUE(lua->GetValue(QStringLiteral("madeParentBefore")).toBool());
    EXPECT_TRUE(lua->GetValue(QStringLiteral("madeParentAfter")).toBool());
    auto *panel = control("Panel");
    // Both forbidden moves, into itself and into its own child, left Panel where it was, on the
    // first page.
    EXPECT_EQ(panel->parentControl(), loader->pager()->Pages().at(0));

    // Freeing a theme object takes it out of the theme first.
    QPointer<QObject> badge = loader->FindObject(QStringLiteral("badge"));
    // The script global Badge outlives the object, and reading a property through it then gives
    // nil.
    lua->ExecuteCmd(QStringLiteral("Badge:free()\nafterFree = Badge.name\n"));
    EXPECT_TRUE(lua->GetValue(QStringLiteral("afterFree")).isNull());
    EXPECT_EQ(loader->FindObject(QStringLiteral("badge")), nullptr);
    EXPECT_EQ(loader->GetCmdIntfObj(QStringLiteral("badge")), nullptr);
    // The object leaves the theme's lookups at once but is deleted later. Deferred deletes are
    // sent by hand here, as processEvents() alone does not reliably run them outside an event
    // loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(badge.isNull());
    // The same point that enlarged the badge in the click test, so a leftover entry for the freed
    // object would be hit here.
    click(QPointF(210, 110)); // where the badge was: nothing to run
}

TEST_F(LoaderTest, ScriptNamesStayUniqueAndANilParentTakesTheObjectOffTheDesktop)
{
    load(QStringLiteral("Fixture"));
    vt::lua::TLua *lua = loader->lua();
    ASSERT_NE(lua, nullptr);
    auto *logo = control("Logo");
    // Checked first, so that the null scene further down is known to come from setting the parent
    // to nil.
    ASSERT_NE(logo->scene(), nullptr);
    lua->ExecuteCmd(QStringLiteral(
        // another object's name, in any case, is refused; a free one is taken
        "Logo.name = 'PANEL'\n"
        "refused = Logo.name\n"
        "Title.name = 'Heading'\n"
        "Logo.name = 'Title'\n"
        "taken = Logo.name\n"
        "Logo.parent = nil\n"
        "detached = Logo.parent == nil\n"));
    // PANEL equals Panel when case is ignored, so the assignment changes nothing and Logo keeps
    // its name.
    EXPECT_EQ(lua->GetValue(QStringLiteral("refused")).toString(), QStringLiteral("Logo"));
    // Title is free by now because its owner became Heading one step earlier, so the name can be
    // taken over.
    EXPECT_EQ(lua->GetValue(QStringLiteral("taken")).toString(), QStringLiteral("Title"));
    EXPECT_TRUE(lua->GetValue(QStringLiteral("detached")).toBool());
    // Neither drawn nor hit: it is in no scene until it gets a parent again.
    EXPECT_EQ(logo->parentControl(), nullptr);
    EXPECT_EQ(logo->scene(), nullptr);
    lua->ExecuteCmd(QStringLiteral("Logo.parent = Panel\n"));
    // The detached object was kept alive, not freed: the same pointer is back in the tree under
    // its new parent.
    EXPECT_EQ(logo->parentControl(), control("Panel"));
    EXPECT_NE(logo->scene(), nullptr);
}

TEST_F(LoaderTest, ChangeThemeAcceptsOnlyInstalledThemesAndSurvivesAHundredSwitches)
{
    load(QStringLiteral("Fixture"));
    ASSERT_TRUE(env.write(QStringLiteral("NoVnt"), {{"layout.jui", "{}"}}));
    // Covers a path that climbs out of the themes folder, a folder that does not exist, one
    // without theme.vnt, and a path that does lead to an installed theme but is not its plain
    // name.
    for (const char *bad : {"../Fixture", "Nope", "NoVnt", "Fixture/../Second", ""}) {
        SCOPED_TRACE(bad);
        loader->DoCmd(nullptr, QStringLiteral("changeTheme"), {{QStringLiteral("themeName"), QString::fromLatin1(bad)}});
        // Events are processed before the check, so a switch that was accepted and merely queued
        // would show up too.
        QCoreApplication::processEvents();
        EXPECT_EQ(loader->CurThemeName(), QStringLiteral("Fixture"));
    }
    // Starts from Fixture: even rounds go to Second and odd ones back, so round 99 ends on Fixture
    // again.
    for (int i = 0; i < 100; ++i) {
        const QString next = i % 2 ? QStringLiteral("Fixture") : QStringLiteral("Second");
        // Through an action of the theme, as a click would run it.
        if (i % 2 == 0)
            loader->DoAction(loader.get(), QStringLiteral("toSecond"));
        else
            loader->DoAction(loader.get(), QStringLiteral("back"));
        // The switch may be carried out from the event loop, after the action that asked for it
        // has returned, since it removes the very theme that action belongs to.
        QCoreApplication::processEvents();
        // Stops at the first failed switch, because the next round runs an action that the other
        // theme defines.
        ASSERT_EQ(loader->CurThemeName(), next) << i;
    }
}

} // namespace
