// A theme whose script runs past the time limit once is stopped for the rest
// of the theme's session, whichever road called it: the first overlong call
// is stopped at the limit and told in one message naming the theme and the
// function; no later call by any road runs the script again, and each one
// returns at once. Loading the theme again gives the script a new start.
#include "support/EventLoopWait.h"
#include "support/QtPrinters.h"
#include "support/ThemeFixture.h"

#include "datasources/DataSource.h"
#include "scene/Actions.h"
#include "scene/YControlBase.h"
#include "scene/lua/LuaEngine.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace vt::scene;

namespace {

constexpr int LimitMs = 300;

const QByteArray kVnt = R"({"name":"T","width":400,"height":300,"ratio":"4:3"})";

// Every road leads to the action "go", whose script command calls spin();
// the script counts its calls and loops at the first one.
const QByteArray kScript = R"(
calls = 0
function spin(sender)
  calls = calls + 1
  if calls == 1 then while true do end end
end
function other() calls = calls + 100 end
)";

QByteArray layout(const QByteArray &loadAction, const QByteArray &delay)
{
    return R"({
      "onLoad": ")" + loadAction + R"(",
      "dataSource": [{"type": "DateTimeData", "name": "Clock", "interval": 3600000, "onDataUpdated": "tick"}],
      "layout": {"pages": {"p": {"controls": [
        {"type": "text", "name": "Box", "left": 10, "top": 10, "width": 100, "height": 20, "text": "x",
         "onMouseEnter": "go", "menu": {"Spin": {"onClick": "go"}}}]}}},
      "actions": {
        "go": {"enabled": true, "commands": [{"cmd": "script", "target": "spin", "delay": )" + delay + R"(}]},
        "tick": {"enabled": false, "commands": [{"cmd": "script", "target": "spin"}]}
      }
    })";
}

struct Road {
    const char *name;
    const char *loadAction; // the layout's onLoad action
    const char *delay;      // of the go action's script command
    // Calls the script once by this road; the theme is loaded.
    std::function<void(TThemeLoader &)> call;
};

TvtDataSource *clock(TThemeLoader &loader)
{
    return qobject_cast<TvtDataSource *>(loader.GetDSbyName(QStringLiteral("Clock")));
}

YControlBase *box(TThemeLoader &loader)
{
    return GetYControlBase(loader.FindObject(QStringLiteral("Box")));
}

void enableTick(TThemeLoader &loader)
{
    for (const auto &a : loader.actions())
        if (a->name == QLatin1String("tick"))
            a->enabled = true;
}

const Road kRoads[] = {
    {"the load action", "go", "0", [](TThemeLoader &l) { l.DoAction(&l, QStringLiteral("go")); }},
    {"the clock's tick", "", "0",
     [](TThemeLoader &l) {
         enableTick(l);
         clock(l)->DoOnTimer();
     }},
    {"an action's script command", "", "0", [](TThemeLoader &l) { l.DoAction(&l, QStringLiteral("go")); }},
    {"a delayed call", "", "0.05",
     [](TThemeLoader &l) {
         const int before = l.lua()->GetValue(QStringLiteral("calls")).toInt();
         l.DoAction(&l, QStringLiteral("go"));
         // The queue runs it later; nothing more runs after the stop.
         vt_test::waitUntil([&] { return l.lua()->GetValue(QStringLiteral("calls")).toInt() != before; }, 400);
     }},
    {"a menu item", "", "0",
     [](TThemeLoader &l) {
         TYMenuItem *item = box(l)->miList().value(0);
         l.DoAction(item, item->OnClick);
     }},
    {"an event of an object", "", "0",
     [](TThemeLoader &l) {
         box(l)->DoMouseEnter();
         box(l)->DoMouseLeave();
     }},
};

class ScriptLimitTest : public ::testing::Test
{
protected:
    int calls() const { return stage.loader->lua()->GetValue(QStringLiteral("calls")).toInt(); }
    int stopMessages() const
    {
        int n = 0;
        for (const QString &m : stage.messages)
            if (m.contains(QLatin1String("was stopped")))
                ++n;
        return n;
    }

    ThemeFixture env;
    ThemeStage stage;
};

} // namespace

TEST_F(ScriptLimitTest, EveryRoadStopsTheScriptForGoodAfterItsFirstOverlongCall)
{
    stage.loader->SetScriptTimeLimitMs(LimitMs);
    for (const Road &road : kRoads) {
        SCOPED_TRACE(road.name);
        stage.messages.clear();
        stage.summaries.clear();
        const QString theme = QStringLiteral("Spin");
        ASSERT_TRUE(env.write(theme, {{"theme.vnt", kVnt},
                                      {"layout.jui", layout(road.loadAction, road.delay)},
                                      {"script.lua", kScript}}));
        stage.loader->loadTheme(theme);
        ASSERT_NE(stage.loader->lua(), nullptr);
        ASSERT_NE(clock(*stage.loader), nullptr);
        ASSERT_NE(box(*stage.loader), nullptr);
        ASSERT_EQ(box(*stage.loader)->miList().size(), 1);

        QElapsedTimer watch;
        watch.start();
        if (QLatin1String(road.loadAction).isEmpty()) {
            ASSERT_EQ(calls(), 0);
            road.call(*stage.loader); // the first call, stopped at the limit
            EXPECT_GE(watch.elapsed(), LimitMs);
        }
        ASSERT_EQ(calls(), 1);
        EXPECT_TRUE(stage.loader->lua()->Retired());

        // No road calls it again, and none waits for it.
        for (int i = 0; i < 3; ++i)
            for (const Road &again : kRoads) {
                SCOPED_TRACE(again.name);
                watch.restart();
                again.call(*stage.loader);
                if (QLatin1String(again.delay) == QLatin1String("0")) {
                    EXPECT_LT(watch.elapsed(), LimitMs / 2);
                }
            }
        vt_test::pump(100); // delayed calls that were queued
        EXPECT_EQ(calls(), 1);
        EXPECT_FALSE(stage.loader->lua()->FunctionExists(QStringLiteral("other")));
        stage.loader->lua()->ExecuteCmd(QStringLiteral("calls = 1000"));
        EXPECT_EQ(calls(), 1);

        // Told once, naming the theme and the function.
        EXPECT_EQ(stopMessages(), 1) << stage.messages.join(QLatin1Char('\n')).toStdString();
        const QString said = stage.messages.filter(QStringLiteral("was stopped")).value(0);
        EXPECT_TRUE(said.contains(QLatin1String("\"Spin\""))) << said.toStdString();
        EXPECT_TRUE(said.contains(QLatin1String("\"spin\""))) << said.toStdString();
        EXPECT_FALSE(stage.messages.join(QLatin1Char('\n')).contains(QLatin1String("Lua Script Error")))
            << stage.messages.join(QLatin1Char('\n')).toStdString();
        // At load the message is one of the load's problems.
        EXPECT_EQ(stage.summaries.size(), QLatin1String(road.loadAction).isEmpty() ? 0 : 1);
    }

    // A new load of the theme starts its script afresh.
    stage.messages.clear();
    ASSERT_TRUE(env.write(QStringLiteral("Spin"), {{"layout.jui", layout("", "0")}}));
    stage.loader->loadTheme(QStringLiteral("Spin"));
    EXPECT_FALSE(stage.loader->lua()->Retired());
    EXPECT_TRUE(stage.loader->lua()->FunctionExists(QStringLiteral("other")));
    stage.loader->Call(QStringLiteral("other"), nullptr);
    EXPECT_EQ(calls(), 100);
}

// A script whose body loops while the theme loads is stopped the same way:
// none of its functions is called afterwards, and the load names the file.
TEST_F(ScriptLimitTest, AScriptThatLoopsWhileItLoadsIsNotCalledAfterwards)
{
    stage.loader->SetScriptTimeLimitMs(LimitMs);
    ASSERT_TRUE(env.write(QStringLiteral("Body"),
                          {{"theme.vnt", kVnt},
                           {"layout.jui", layout("", "0")},
                           {"script.lua", "calls = 0\nfunction spin() calls = calls + 1 end\nwhile true do end\n"}}));
    stage.loader->loadTheme(QStringLiteral("Body"));
    ASSERT_NE(stage.loader->lua(), nullptr);
    EXPECT_TRUE(stage.loader->lua()->Retired());
    for (const Road &road : kRoads)
        road.call(*stage.loader);
    vt_test::pump(100);
    EXPECT_EQ(calls(), 0);
    EXPECT_EQ(stopMessages(), 1) << stage.messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(stage.messages.filter(QStringLiteral("was stopped")).value(0).contains(QLatin1String("\"Body\"")));
    EXPECT_EQ(stage.summaries.size(), 1);
}
