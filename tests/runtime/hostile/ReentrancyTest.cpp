// Text commands, theme switches and desktop clicks that arrive while a
// theme's script waits in a message box (its own showMessage, or the box of
// its Lua error): nothing runs under the waiting script. A command is
// answered at once and runs when the box has closed, a switch asked for by
// the tray or by the theme itself waits the same way, a click is dropped
// (the box blocks the theme's window). A click during a move with wait
// reaches the theme; a switch it asks for follows the wait.
// Under the sanitizer build a theme closed under its running script would
// be reported as a use after free.
#include "runtime/FrmVTMain.h"
#include "runtime/ThemeWindows.h"
#include "runtime/desktop/FrmVantora.h"

#include "support/EventLoopWait.h"
#include "support/PrivateHome.h"
#include "support/RuntimeFakes.h"

#include "foundation/EditMode.h"
#include "foundation/IniStore.h"
#include "foundation/ModalWait.h"
#include "foundation/Paths.h"
#include "platform/os/Asker.h"
#include "platform/ui/Scene.h"
#include "scene/lua/LuaEngine.h"
#include "themes/ProgramConfig.h"
#include "themes/ThemeLoader.h"

#include <QDialog>
#include <QEventLoop>
#include <QMouseEvent>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// A box that stays open until the test closes it; while it is open the
// test's step runs inside its event loop, as the user's world does. Like
// the program's own box it blocks every window while it is open.
class ModalAsker : public Asker
{
public:
    int ask(const AskRequest &request) override
    {
        texts << request.text;
        QDialog box;
        box.setWindowModality(Qt::ApplicationModal);
        box.show();
        QEventLoop loop;
        m_loop = &loop;
        if (onOpen)
            QTimer::singleShot(0, &loop, [this] {
                auto step = std::move(onOpen);
                onOpen = nullptr;
                step();
            });
        loop.exec();
        m_loop = nullptr;
        return AskRequest::Ok;
    }
    void close()
    {
        if (m_loop)
            m_loop->quit();
    }
    bool isOpen() const { return m_loop != nullptr; }

    QStringList texts;
    std::function<void()> onOpen;

private:
    QEventLoop *m_loop = nullptr;
};

class RealDesktopFactory : public IThemeWindowFactory
{
public:
    std::unique_ptr<IDesktopThemeWindow> createDesktopWindow() override
    {
        auto window = std::make_unique<TFrmVantora>(nullptr);
        last = window.get();
        return window;
    }
    std::unique_ptr<IVideoWindow> createVideoWindow() override { return nullptr; }
    std::unique_ptr<IWebWindow> createWebWindow() override { return nullptr; }
    TFrmVantora *last = nullptr;
};

const QByteArray kInfo = R"({"name":"t","width":400,"height":300})";

// One object over the whole theme whose click switches to "Elsewhere".
const QByteArray kClickable = R"({
  "layout": {"pages": {"p": {"controls": [
    {"type": "layer", "name": "Pad", "left": 0, "top": 0, "width": 400, "height": 300, "onClick": "away"}]}}},
  "actions": {
    "away": {"enabled": true, "commands": [{"cmd": "changeTheme", "target": "global", "themeName": "Elsewhere"}]},
    "toPlain": {"enabled": true, "commands": [{"cmd": "changeTheme", "target": "global", "themeName": "Plain"}]}}
})";

class ReentrancyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        InitPaths();
        SetExePath(m_home.path() + QStringLiteral("/prog/"));
        SetDesignerBuild(false);
        LoadCfg();
        WriteSettingBool(RootSection, "isFirstRun", false, true);
        isFirstRun = false;
        SetAsker(&m_box);
        theme("Plain", "{}", "");
        theme("Elsewhere", "{}", "");
        RuntimeServices services = m_fakes.services();
        services.windows = m_factory;
        m_form = std::make_unique<TFrmVTMain>(services);
        m_form->setTerminate([] {});
    }
    void TearDown() override
    {
        m_form.reset();
        SetAsker(nullptr);
        ConfigIni().close();
        SettingIni().close();
    }
    void theme(const char *name, const QByteArray &layout, const QByteArray &script)
    {
        const QString folder = ThemesPath() + QString::fromLatin1(name) + QLatin1Char('/');
        ASSERT_TRUE(WriteTestFile(folder + "theme.vnt", kInfo));
        ASSERT_TRUE(WriteTestFile(folder + "layout.jui", layout));
        if (!script.isEmpty()) {
            ASSERT_TRUE(WriteTestFile(folder + "script.lua", script));
        }
    }
    QString shownTheme() const
    {
        TFrmVantora *w = m_factory->last;
        return w && w->themeLoader() ? w->themeLoader()->CurThemeName() : QString();
    }
    void clickMiddle()
    {
        TFrmVantora *w = m_factory->last;
        QWidget *viewport = w->view()->viewport();
        const QPointF at(viewport->width() / 2.0, viewport->height() / 2.0);
        const QPointF global = viewport->mapToGlobal(at);
        QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &press);
        QCoreApplication::sendEvent(viewport, &release);
    }

    PrivateHome m_home;
    ModalAsker m_box;
    FakeRuntime m_fakes;
    std::shared_ptr<RealDesktopFactory> m_factory = std::make_shared<RealDesktopFactory>();
    std::unique_ptr<TFrmVTMain> m_form;
};

TEST_F(ReentrancyTest, ACommandDuringTheThemesMessageBoxRunsAfterIt)
{
    theme("Boxer", kClickable, "showMessage('hello from the theme')");
    bool answered = false;
    QString shownInBox;
    int pendingInBox = -1;
    m_box.onOpen = [&] {
        shownInBox = shownTheme();
        // As the text-command server calls it for a client.
        answered = m_form->HandleTextCommand(QStringLiteral("loadTheme:Plain"));
        pendingInBox = m_form->pendingCount();
        // A desktop click behind the box: its action must not run.
        clickMiddle();
        vt_test::pump(200);
        m_box.close();
    };
    m_form->LoadTheme(QStringLiteral("Boxer"), true);
    EXPECT_EQ(m_box.texts, QStringList{QStringLiteral("hello from the theme")});
    EXPECT_TRUE(answered);
    EXPECT_EQ(pendingInBox, 1);
    EXPECT_TRUE(vt_test::waitUntil([&] { return shownTheme() == QLatin1String("Plain"); }, 5000)) << shownTheme().toStdString();
    vt_test::pump(300);
    EXPECT_EQ(shownTheme(), QStringLiteral("Plain")); // the dropped click switched nothing
    EXPECT_EQ(m_form->pendingCount(), 0);
    EXPECT_EQ(ModalWaitDepth(), 0);
    EXPECT_EQ(vt::lua::TLua::ActiveCalls(), 0);
}

TEST_F(ReentrancyTest, AClickDuringAMoveWithWaitReachesTheThemeAndItsSwitchFollowsTheWait)
{
    theme("Mover",
          R"({"onLoad":"go","layout":{"pages":{"p":{"controls":[)"
          R"({"type":"layer","name":"Pad","left":0,"top":0,"width":400,"height":300,"onClick":"away"},)"
          R"({"type":"text","name":"M","left":0,"top":0,"width":40,"height":20,"text":"m"}]}}},)"
          R"("actions":{"go":{"enabled":true,"commands":[)"
          R"({"cmd":"move","target":"M","mode":"to","x":300,"y":200,"duration":1.5,"wait":true},)"
          R"({"cmd":"move","target":"M","mode":"to","x":0,"y":0,"duration":1.5,"wait":true}]},)"
          R"("away":{"enabled":true,"commands":[{"cmd":"changeTheme","target":"global","themeName":"Elsewhere"}]}}})",
          "");
    int depthAtClick = 0;
    QString shownAtClick, shownAfterClick;
    QTimer::singleShot(500, [&] {
        depthAtClick = ModalWaitDepth();
        shownAtClick = shownTheme();
        clickMiddle();
        vt_test::pump(300);
        // Not under the waiting load.
        shownAfterClick = shownTheme();
        // The tray's switch meanwhile waits too, and comes after the click's.
        m_form->LoadTheme(QStringLiteral("Plain"), true);
    });
    m_form->LoadTheme(QStringLiteral("Mover"), true);
    EXPECT_GT(depthAtClick, 0) << "the click came after the wait";
    EXPECT_EQ(shownAtClick, QStringLiteral("Mover"));
    EXPECT_EQ(shownAfterClick, QStringLiteral("Mover"));
    // Both switches ran once the waits were over; the program's own came last.
    EXPECT_TRUE(vt_test::waitUntil([&] { return m_form->pendingCount() == 0 && ModalWaitDepth() == 0; }, 10000));
    EXPECT_TRUE(vt_test::waitUntil([&] { return shownTheme() == QLatin1String("Plain"); }, 10000))
        << shownTheme().toStdString();
    EXPECT_EQ(vt::lua::TLua::ActiveCalls(), 0);
}

TEST_F(ReentrancyTest, ExitDuringAMoveWithWaitClosesTheThemeOnceTheWaitIsOver)
{
    theme("Mover",
          R"({"onLoad":"go","layout":{"pages":{"p":{"controls":[)"
          R"({"type":"text","name":"M","left":0,"top":0,"width":40,"height":20,"text":"m"}]}}},)"
          R"("actions":{"go":{"enabled":true,"commands":[)"
          R"({"cmd":"move","target":"M","mode":"to","x":300,"y":200,"duration":1.5,"wait":true}]}}})",
          "");
    bool terminated = false;
    m_form->setTerminate([&] { terminated = true; });
    bool endedInWait = true;
    QTimer::singleShot(400, [&] {
        m_form->miExitClick();
        endedInWait = terminated || !m_form->desktopWindow();
    });
    m_form->LoadTheme(QStringLiteral("Mover"), true);
    EXPECT_FALSE(endedInWait) << "the theme closed under its waiting load";
    EXPECT_TRUE(vt_test::waitUntil([&] { return terminated; }, 10000));
    EXPECT_EQ(m_form->desktopWindow(), nullptr);
    EXPECT_EQ(ModalWaitDepth(), 0);
}

TEST_F(ReentrancyTest, ACommandDuringTheBoxOfALuaErrorRunsAfterIt)
{
    theme("Oops", "{}", "function onLater() error('boom') end");
    m_form->LoadTheme(QStringLiteral("Oops"), true);
    ASSERT_EQ(shownTheme(), QStringLiteral("Oops"));
    bool answered = false;
    int callsInBox = 0;
    m_box.onOpen = [&] {
        callsInBox = vt::lua::TLua::ActiveCalls();
        answered = m_form->HandleTextCommand(QStringLiteral("loadTheme:Plain"));
        // The tray's switch waits the same way.
        m_form->LoadTheme(QStringLiteral("Elsewhere"), true);
        EXPECT_EQ(m_form->pendingCount(), 2);
        EXPECT_EQ(shownTheme(), QStringLiteral("Oops"));
        m_box.close();
    };
    // A handler of the theme that fails: its error box opens inside the call.
    QTimer::singleShot(0, [this] { m_factory->last->themeLoader()->Call(QStringLiteral("onLater"), nullptr); });
    ASSERT_TRUE(vt_test::waitUntil([&] { return !m_box.texts.isEmpty() && !m_box.isOpen(); }, 5000));
    ASSERT_EQ(m_box.texts.size(), 1);
    EXPECT_TRUE(m_box.texts.first().contains(QStringLiteral("boom"))) << m_box.texts.first().toStdString();
    EXPECT_GT(callsInBox, 0);
    EXPECT_TRUE(answered);
    // Both in the order they came.
    EXPECT_TRUE(vt_test::waitUntil([&] { return m_form->pendingCount() == 0; }, 5000));
    EXPECT_EQ(shownTheme(), QStringLiteral("Elsewhere"));
}

TEST_F(ReentrancyTest, CommandsDuringTheLoadProblemsBoxRunAfterIt)
{
    // A script error at load is one of the load's problems, shown in one box
    // once the load returned.
    theme("Broken", "{}", "error('boom at load')");
    bool answered = false;
    m_box.onOpen = [&] {
        answered = m_form->HandleTextCommand(QStringLiteral("loadTheme:Plain"));
        m_form->LoadTheme(QStringLiteral("Elsewhere"), true);
        EXPECT_EQ(m_form->pendingCount(), 2);
        m_box.close();
    };
    m_form->LoadTheme(QStringLiteral("Broken"), true);
    ASSERT_TRUE(vt_test::waitUntil([&] { return !m_box.texts.isEmpty() && !m_box.isOpen(); }, 5000));
    EXPECT_TRUE(m_box.texts.first().contains(QStringLiteral("boom at load"))) << m_box.texts.first().toStdString();
    EXPECT_TRUE(answered);
    EXPECT_TRUE(vt_test::waitUntil([&] { return m_form->pendingCount() == 0; }, 5000));
    EXPECT_EQ(shownTheme(), QStringLiteral("Elsewhere"));
}

TEST_F(ReentrancyTest, AThemeSwitchingItselfBeforeItsBoxWaitsForTheBox)
{
    // From the load handler: the actions exist by then.
    theme("Chain",
          R"({"onLoad":"go","actions":{"go":{"enabled":true,"commands":[{"cmd":"script","target":"onLoaded"}]},)"
          R"("toPlain":{"enabled":true,"commands":[{"cmd":"changeTheme","target":"global","themeName":"Plain"}]}}})",
          "function onLoaded() Theme:doAction('toPlain') showMessage('still here') end");
    QString shownInBox;
    m_box.onOpen = [&] {
        vt_test::pump(300); // the switch's own turn of the event loop passes
        shownInBox = shownTheme();
        m_box.close();
    };
    m_form->LoadTheme(QStringLiteral("Chain"), true);
    EXPECT_EQ(shownInBox, QStringLiteral("Chain"));
    EXPECT_TRUE(vt_test::waitUntil([&] { return shownTheme() == QLatin1String("Plain"); }, 5000)) << shownTheme().toStdString();
}

} // namespace
