// A theme script that waits is not stopped for the time it waits: a 4 s move
// with waitFinish and a message box the user takes 5 s to close both let the
// script finish, under the loader's own 3 s limit.
#include "support/EventLoopWait.h"
#include "support/ThemeFixture.h"

#include "platform/os/Asker.h"
#include "platform/ui/Control.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// A user who takes their time to press OK.
class SlowUser : public Asker
{
public:
    explicit SlowUser(int ms) : m_ms(ms) {}
    int ask(const AskRequest &) override
    {
        vt_test::pump(m_ms);
        return AskRequest::Ok;
    }

private:
    int m_ms;
};

TEST(ScriptWait, AMoveWithWaitAndASlowMessageBoxFinishTheirScript)
{
    ThemeFixture env;
    ThemeStage stage;
    SlowUser user(5000);
    SetAsker(&user);
    ASSERT_TRUE(env.write(QStringLiteral("Waiter"),
                          {{"theme.vnt", R"({"width":400,"height":300})"},
                           {"layout.jui", R"({"onLoad":"go",
                              "layout":{"pages":{"p":{"controls":[
                                {"type":"text","name":"Mover","left":0,"top":0,"width":50,"height":20,"text":"m"}]}}},
                              "actions":{"go":{"enabled":true,"commands":[{"cmd":"script","target":"onLoaded"}]}}})"},
                           {"script.lua", "function onLoaded()\n"
                                          "  Mover:moveTo(120, 80, 4, 0, 0, 0, false, false, false, false, true)\n"
                                          "  moved = Mover.left\n"
                                          "  showMessage('take your time')\n"
                                          "  done = true\n"
                                          "end\n"}}));
    ASSERT_EQ(stage.loader->ScriptTimeLimitMs(), 3000);
    // A wait that never ended would hold the test: every loop ends then.
    QTimer::singleShot(60000, [] { QCoreApplication::exit(1); });
    QElapsedTimer clock;
    clock.start();
    stage.loader->loadTheme(QStringLiteral("Waiter"));
    SetAsker(nullptr);
    EXPECT_GE(clock.elapsed(), 8500); // both waits were waited for (the move ends on a frame)
    ASSERT_NE(stage.loader->lua(), nullptr);
    EXPECT_TRUE(stage.loader->lua()->GetValue(QStringLiteral("done")).toBool())
        << stage.messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(stage.loader->lua()->GetValue(QStringLiteral("moved")).toInt(), 120);
    for (const QString &m : std::as_const(stage.messages))
        EXPECT_FALSE(m.contains(QStringLiteral("script stopped"))) << m.toStdString();
}

} // namespace
