// The tray icon in a real X session with a tray host (trayer): it shows, a
// right click opens its menu, a left click the gallery, and the menu holds the items in their order
// with their translated captions.
#include "runtime/FrmVTMain.h"
#include "runtime/TrayMenu.h"

#include "../XSession.h"
#include "support/PrivateHome.h"
#include "support/RuntimeFakes.h"

#include "foundation/IniStore.h"
#include "foundation/Lang.h"
#include "foundation/Paths.h"
#include "platform/os/Asker.h"
#include "themes/ProgramConfig.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QRect>
#include <QSystemTrayIcon>

#include <gtest/gtest.h>

namespace {

using xsession::waitUntil;

xsession::TrayPanel trayPanel()
{
    return xsession::trayPanel(QCoreApplication::applicationName());
}

class TrayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        InitPaths();
        // The build's program folder: its Res and Lang are the shipped ones.
        SetExePath(QStringLiteral(VT_BIN_DIR "/"));
        SetAsker(&m_asker);
        LoadCfg();
        isFirstRun = false;
        ASSERT_TRUE(WriteTestFile(ThemesPath() + "Default/theme.vnt", R"({"name":"Default"})"));

        m_trayer = std::make_unique<xsession::TrayHost>();
        ASSERT_TRUE(m_trayer->started());
        ASSERT_TRUE(waitUntil([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 15000))
            << "no tray host came up";
    }
    void TearDown() override
    {
        m_form.reset();
        m_trayer.reset();
        SetAsker(nullptr);
        ConfigIni().close();
        SettingIni().close();
        ResetLang();
    }

    PrivateHome m_home;
    std::unique_ptr<xsession::TrayHost> m_trayer;
    ScriptedAsker m_asker;
    FakeRuntime m_fakes;
    std::unique_ptr<TFrmVTMain> m_form;
};

} // namespace

TEST_F(TrayTest, IconShowsWithTheMenuInOrder)
{
    m_form = std::make_unique<TFrmVTMain>(m_fakes.services());
    bool terminated = false;
    m_form->setTerminate([&] { terminated = true; });
    m_form->FormCreate({"vantora"});

    QSystemTrayIcon *icon = m_form->tray()->icon();
    EXPECT_FALSE(icon->icon().isNull()) << "Res/Images/tray.ico was not loaded";
    EXPECT_TRUE(icon->isVisible());
    // The icon is embedded in the host's panel.
    ASSERT_TRUE(waitUntil([] { return trayPanel().holdsIcon; }, 15000)) << "the icon never reached the tray";
    EXPECT_TRUE(icon->toolTip().startsWith(QStringLiteral("Vantora ")));

    // The menu: the items in the fixed order, the hidden one hidden.
    QMenu *menu = m_form->tray()->menu();
    QStringList names, captions;
    for (QAction *a : menu->actions()) {
        names << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
        if (!a->isSeparator() && a->isVisible())
            captions << a->text();
    }
    EXPECT_EQ(names, (QStringList{"test11", "miChangeTheme", "miEditTheme", "miDownloadTheme", "miCreateTheme",
                                  "-", "miSettings", "miAbout", "-", "miReload", "miExit"}));
    EXPECT_EQ(names, TrayMenu::itemNames());
    EXPECT_FALSE(m_form->tray()->action("test11")->isVisible());
    EXPECT_EQ(menu->defaultAction(), m_form->tray()->action("miChangeTheme"));
    EXPECT_EQ(captions, (QStringList{"Change Theme...", "Edit Theme...", "Download Theme...", "Make Theme",
                                     "Settings...", "About", "Reload", "Exit"}));

    // A right click on the icon opens that menu.
    const QPoint centre = trayPanel().rect.center();
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), {"mousemove", QString::number(centre.x()),
                                             QString::number(centre.y()), "sleep", "0.3", "click", "3"});
    waitUntil([&] { return xdotool.state() == QProcess::NotRunning; }, 10000);
    EXPECT_TRUE(waitUntil([&] { return menu->isVisible(); }, 10000)) << "the right click opened no menu";
    menu->hide();

    // A left click opens the gallery.
    m_fakes.journal->take();
    xdotool.start(QStringLiteral("xdotool"), {"sleep", "0.3", "click", "1"});
    EXPECT_TRUE(waitUntil([&] { return m_fakes.journal->lines.contains("gallery opened"); }, 10000));

    // The captions follow the language file.
    SetLangIniFilePath(LangPath() + "zh_CN.txt");
    m_form->refreshlang();
    EXPECT_EQ(m_form->tray()->action("miChangeTheme")->text(), QString::fromUtf8("更换主题..."));
    EXPECT_EQ(m_form->tray()->action("miCreateTheme")->text(), QString::fromUtf8("制作主题"));
    EXPECT_EQ(m_form->tray()->action("miExit")->text(), QString::fromUtf8("退出"));

    // Exit from the menu hides the icon and ends the program.
    m_form->tray()->action("miExit")->trigger();
    EXPECT_TRUE(terminated);
    EXPECT_FALSE(icon->isVisible());
    AppClosing = false;
}
