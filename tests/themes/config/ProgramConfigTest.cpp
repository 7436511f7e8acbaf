// Start-up configuration in a private HOME: the data-root rule, the folders
// made, the "Root" keys read (never added), the language file chosen, the
// autostart entry re-applied, the default theme, and theme names refused.
#include "themes/ProgramConfig.h"

#include "foundation/AutoRun.h"
#include "foundation/EditMode.h"
#include "foundation/IniStore.h"
#include "foundation/Lang.h"
#include "foundation/Paths.h"
#include "platform/json/JsonNode.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include "support/PrivateHome.h"

namespace {

// Each test runs LoadCfg against a private home and a program folder of its own, then checks the
// global settings, the path functions and the files on disk. What a user would already have, such
// as settings.ini, an AppData folder or a theme, is written before the load, because LoadCfg acts
// on what it finds. Paths, settings, language and the designer flag are shared by the whole
// process, so SetUp points them at the new folders and TearDown undoes them. A test that loads
// twice closes SettingIni() in between.
class ConfigTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes gtest skip the test body, so no test goes on without its
        // private home.
        ASSERT_TRUE(m_home.isValid());
        InitPaths();
        // A program folder of our own, so that no other test sees an AppData.
        m_exe = m_home.path() + QStringLiteral("/prog/");
        QDir().mkpath(m_exe + QStringLiteral("Res"));
        SetExePath(m_exe);
        SetDesignerBuild(false);
    }
    void TearDown() override
    {
        // m_home is destroyed only after TearDown, so the store is closed while its folder still
        // exists.
        SettingIni().close();
        ResetLang();
        // The auto-run test ends with this flag on, and it would otherwise carry over into
        // whatever runs next in the process.
        SetDesignerBuild(false);
    }
    QString documentsRoot() const { return m_home.path() + QStringLiteral("/Documents/Vantora/"); }

    PrivateHome m_home;
    // Ends in a slash, so names are appended directly: m_exe + "Lang/" gives the folder prog/Lang/
    // under the private home.
    QString m_exe;
};

} // namespace

TEST_F(ConfigTest, DataRootInDocumentsWithItsFoldersAndSettingsDefaults)
{
    LoadCfg();
    EXPECT_EQ(DataRootPath(), documentsRoot());
    for (const char *folder : {"Themes", "Data", "Cache"})
        EXPECT_TRUE(QFileInfo(documentsRoot() + folder).isDir()) << folder;
    // These two are not made at start, although PackagedPath() below already names its folder.
    for (const char *folder : {"Packaged", "Backup"})
        EXPECT_FALSE(QFileInfo(documentsRoot() + folder).exists()) << folder;
    EXPECT_EQ(ThemesPath(), documentsRoot() + "Themes/");
    EXPECT_EQ(PackagedPath(), documentsRoot() + "Packaged/");
    EXPECT_EQ(AppPath(), m_exe);
    EXPECT_EQ(ResPath(), m_exe + "Res/");
    EXPECT_EQ(LangPath(), m_exe + "Lang/");
    EXPECT_EQ(LibPath(), m_exe + "Res/Lib/");
    EXPECT_EQ(StringsJsonPath(), m_exe + "Designer/Res/Strings/strings.json");

    // A missing settings.ini: every key reads as its default, none is added.
    EXPECT_TRUE(isFirstRun);
    EXPECT_EQ(AppTitle, QStringLiteral("Vantora"));
    EXPECT_EQ(ThemeName, QStringLiteral("Default"));
    EXPECT_EQ(CurThemePath(), documentsRoot() + "Themes/Default/");
    EXPECT_EQ(CurThemeInfoFile(), documentsRoot() + "Themes/Default/theme.vnt");
    EXPECT_TRUE(AutoRun);
    EXPECT_TRUE(IsShowDeskIcons);
    EXPECT_TRUE(IsDblClickShowHideDeskIcon);
    EXPECT_FALSE(IsHighPerformanceMode);
    EXPECT_TRUE(IsAutoPauseWhenHaveFullScreenWin);
    EXPECT_FALSE(IsGlobalMute);
    EXPECT_EQ(DefaultVolume, 40);
    EXPECT_TRUE(IsShowBgGrid);
    EXPECT_TRUE(IsTestThemeWithLocal);
    EXPECT_FALSE(AppClosing);
    EXPECT_TRUE(SettingIni().document()->keys(RootSection).isEmpty());
    // The check above sees only the document in memory; saving first lets the next one look at
    // what reaches the disk.
    SaveSettingIni();
    EXPECT_FALSE(ReadTestFile(documentsRoot() + "settings.ini").contains("ThemeName"));

    // The language file is named after the user locale.
    EXPECT_EQ(LangName(), UserLocale());
    EXPECT_EQ(LangIniFilePath(), m_exe + "Lang/" + UserLocale() + ".txt");
}

TEST_F(ConfigTest, PortableAppDataBesideTheProgramHoldsEverything)
{
    // An empty folder is enough to move the data root here.
    QDir().mkpath(m_exe + QStringLiteral("AppData"));
    LoadCfg();
    EXPECT_EQ(DataRootPath(), m_exe + "AppData/");
    EXPECT_TRUE(QFileInfo(m_exe + "AppData/Themes").isDir());
    EXPECT_FALSE(QFileInfo(m_home.path() + "/Documents/Vantora").exists());
    EXPECT_EQ(SettingIni().path(), m_exe + "AppData/settings.ini");
}

TEST_F(ConfigTest, StoredKeysAreReadAndDefaultsRemoved)
{
    // Of the eight Root keys, ThemeName, AutoRun and DefaultVolume hold their defaults and must
    // go, which leaves five. The comparison below is between lists, so it also requires those five
    // to keep the order they have here.
    ASSERT_TRUE(WriteTestFile(documentsRoot() + "settings.ini", "[Root]\r\n"
                                                "isFirstRun=0\r\n"
                                                "ThemeName=Default\r\n"
                                                "LangName=zh_CN\r\n"
                                                "AutoRun=1\r\n"
                                                "IsGlobalMute=1\r\n"
                                                "DefaultVolume=40\r\n"
                                                "IsShowBgGrid=0\r\n"
                                                "IsHighQualityRendering=0\r\n"
                                                "[Weather]\r\n"
                                                "City=Paris\r\n"));
    // The file begins with a UTF-8 byte order mark, which must not hide the [Lang] header. Its
    // name comes from the stored LangName, and the LangName inside it is the text shown to the
    // user.
    ASSERT_TRUE(WriteTestFile(m_exe + "Lang/zh_CN.txt", "\xEF\xBB\xBF[Lang]\r\nLangName=简体中文\r\n"));
    LoadCfg();
    EXPECT_FALSE(isFirstRun);
    EXPECT_EQ(ThemeName, QStringLiteral("Default"));
    EXPECT_TRUE(IsGlobalMute);
    EXPECT_FALSE(IsShowBgGrid);
    EXPECT_EQ(DefaultVolume, 40);
    EXPECT_EQ(LangDisplayName(), QString::fromUtf8("简体中文"));

    // What equals its default is gone; the rest, and what is not read at
    // start, stays.
    EXPECT_EQ(SettingIni().document()->keys(RootSection),
              (QStringList{"isFirstRun", "LangName", "IsGlobalMute", "IsShowBgGrid",
                           "IsHighQualityRendering"}));
    EXPECT_EQ(SettingIni().document()->value("Weather", "City"), QStringLiteral("Paris"));
}

TEST_F(ConfigTest, AutoRunIsReappliedByTheRuntimeOnly)
{
    const QString entry = AutoRunEntryPath(QStringLiteral("Vantora"));
    ASSERT_TRUE(WriteTestFile(documentsRoot() + "settings.ini", "[Root]\r\nAutoRun=0\r\n"));
    // A stale entry: the first load must delete it, and the second must write a new one that names
    // the running program.
    ASSERT_TRUE(WriteTestFile(entry, "[Desktop Entry]\nExec=/old/vantora\n"));
    LoadCfg();
    EXPECT_FALSE(AutoRun);
    EXPECT_FALSE(QFile::exists(entry));

    ASSERT_TRUE(WriteTestFile(documentsRoot() + "settings.ini", "[Root]\r\nAutoRun=1\r\n"));
    // Closing makes the next LoadCfg start from the file just written instead of the document with
    // AutoRun=0.
    SettingIni().close();
    LoadCfg();
    EXPECT_TRUE(AutoRun);
    const QByteArray written = ReadTestFile(entry);
    EXPECT_TRUE(written.contains(QCoreApplication::applicationFilePath().toUtf8())) << written.constData();

    // The designer leaves the entry alone and reads its own language folder.
    QFile::remove(entry);
    SettingIni().close();
    // AutoRun is still on, so if no entry appears after this load, designer mode is the reason.
    SetDesignerBuild(true);
    LoadCfg();
    EXPECT_FALSE(QFile::exists(entry));
    EXPECT_EQ(LangPath(), m_exe + "Designer/Lang/");
}

TEST_F(ConfigTest, ShippedDefaultThemeIsCopiedOnceIntoANewDataRoot)
{
    ASSERT_TRUE(WriteTestFile(m_exe + "Themes/Default/theme.vnt", "{\"name\":\"Default\"}"));
    // A file in a subfolder shows that the copy goes below the top level of the theme.
    ASSERT_TRUE(WriteTestFile(m_exe + "Themes/Default/Images/bg.png", "png"));
    LoadCfg();
    EXPECT_EQ(ReadTestFile(ThemesPath() + "Default/theme.vnt"), QByteArray("{\"name\":\"Default\"}"));
    EXPECT_TRUE(QFile::exists(ThemesPath() + "Default/Images/bg.png"));

    // The user's own copy is never replaced.
    ASSERT_TRUE(WriteTestFile(ThemesPath() + "Default/theme.vnt", "{\"name\":\"Mine\"}"));
    SettingIni().close();
    LoadCfg();
    EXPECT_EQ(ReadTestFile(ThemesPath() + "Default/theme.vnt"), QByteArray("{\"name\":\"Mine\"}"));
}

TEST_F(ConfigTest, TheShippedStringsAreWhereTheConfigurationLooks)
{
    // The program folder of the build, as the programs see it at start.
    SetExePath(QStringLiteral(VT_BIN_DIR "/"));
    // Such a folder would become the data root, as in the portable test, and the load would then
    // work on data outside the private home.
    if (QFileInfo::exists(QStringLiteral(VT_BIN_DIR "/AppData")))
        GTEST_SKIP() << "a portable data folder beside the build";
    SetStringsJsonPath(QString());
    LoadCfg();
    ASSERT_TRUE(QFileInfo(StringsJsonPath()).isFile()) << StringsJsonPath().toStdString();
    ASSERT_TRUE(LoadStringRes());
    // Fatal, because the next line dereferences the result.
    ASSERT_NE(GetStringRes(QStringLiteral("shortcut_list")), nullptr);
    EXPECT_TRUE(GetStringRes(QStringLiteral("shortcut_list"))->isArray());
    FreeStringRes();
}

TEST_F(ConfigTest, ThemeNamesMustBeOneFolderUnderThemes)
{
    // Must come first, since ThemesPath() depends on the data root chosen here.
    LoadCfg();
    QDir().mkpath(ThemesPath() + "Aqua");
    QDir().mkpath(ThemesPath() + "With Space");
    ASSERT_TRUE(WriteTestFile(ThemesPath() + "afile", "x"));
    // The folder really exists and holds a theme file, so "../Outside" has to be refused for
    // leaving Themes, not for being missing.
    ASSERT_TRUE(WriteTestFile(DataRootPath() + "Outside/theme.vnt", "{}"));
    // "Aqua/.." leads back to Themes itself, and the backslash form is refused like the slash one.
    // A space inside a name is fine, but " Aqua" is not trimmed to match the existing folder.
    const struct
    {
        const char *name;
        bool accepted;
    } cases[] = {
        {"Aqua", true},        {"With Space", true},   {"", false},
        {"Missing", false},    {"afile", false},       {"..", false},
        {".", false},          {"../Outside", false},  {"Aqua/..", false},
        {"..\\Outside", false}, {"/etc", false},        {" Aqua", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsThemeFolderName(QString::fromUtf8(c.name)), c.accepted) << c.name;
}
