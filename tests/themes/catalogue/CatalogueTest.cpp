/*
 * Checks how themes are listed, how a layout is picked for a screen, how packages are exported and
 * imported, and where helper programs and web pages are looked up. Each test writes its own files
 * below a temporary program folder, calls the catalogue and compares lists, files and answers. The
 * catalogue's lists and ini stores are global, so the fixture sets them up and empties them around
 * every test. Questions to the user and opened addresses end in a scripted asker and a recording
 * launcher, whose records the tests read back.
 */
#include "themes/ThemeCatalogue.h"
#include "foundation/ThemePackage.h"
#include "platform/ini/IniDocument.h"
#include "foundation/IniStore.h"
#include "foundation/Lang.h"
#include "foundation/Paths.h"
#include "platform/os/Asker.h"
#include "platform/os/Launcher.h"
#include "themes/ProgramConfig.h"
#include "themes/ThemeInfo.h"

#include "support/PrivateHome.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// No session bus: the file manager is reached through the launcher, the
// same on every machine that runs the tests.
class NoSessionBus : public ::testing::Environment
{
public:
    // Nothing listens at this path, so a connection to the session bus fails at once.
    void SetUp() override { qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus"); }
};
// The initializer registers the environment before main() runs, so SetUp() comes ahead of the
// first test. GoogleTest owns and deletes the object.
const auto *const noBus = ::testing::AddGlobalTestEnvironment(new NoSessionBus);

// Opening for reading and writing keeps the content; setFileTime() needs an open file. A failed
// ASSERT leaves only this helper: the calling test goes on, but is marked as failed.
void setModified(const QString &path, const QDateTime &when)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
}

class CatalogueTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        QDir().mkpath(tmp.path() + "/AppData");
        SetExePath(tmp.path());
        InitDirs();
        SetResPath(tmp.path() + "/Res/");
        SetAsker(&asker);
        SetLauncher(&launcher);
        SetLangName("en_US");
        SettingIni().open(DataRootPath() + "settings.ini");
    }
    void TearDown() override
    {
        // The asker and launcher are members of this fixture, so the global pointers to them must
        // go before they are destroyed. The stores are closed while the temporary folder still
        // exists.
        SetAsker(nullptr);
        SetLauncher(nullptr);
        ThemeList().clear();
        SubLayoutList().clear();
        FreeAppsIni();
        SettingIni().close();
    }

    QTemporaryDir tmp;
    ScriptedAsker asker{AskRequest::Ok};
    RecordingLauncher launcher;
};

TEST_F(CatalogueTest, ThemeListHoldsThemeFoldersNewestFirst)
{
    // Ten days back, so that even the newest date below, five days later, lies in the past.
    const QDateTime base = QDateTime::currentDateTime().addDays(-10);
    ASSERT_TRUE(WriteTestFile(ThemesPath() + "Old/theme.vnt", R"({"name": "old one"})"));
    ASSERT_TRUE(WriteTestFile(ThemesPath() + "New/theme.vnt", R"({"name": "new one"})"));
    // The different case of the file name must not hide the theme on a case-sensitive file system.
    ASSERT_TRUE(WriteTestFile(ThemesPath() + "Mid/Theme.VNT", R"({"name": "made on Windows"})"));
    ASSERT_TRUE(WriteTestFile(ThemesPath() + "Alpha/theme.vnt", R"({"name": "same date as Mid"})"));
    ASSERT_TRUE(WriteTestFile(ThemesPath() + "NoInfo/layout.jui", "{}"));
    ASSERT_TRUE(WriteTestFile(ThemesPath() + "stray.txt", "not a theme"));
    setModified(ThemesPath() + "Old/theme.vnt", base);
    setModified(ThemesPath() + "New/theme.vnt", base.addDays(5));
    setModified(ThemesPath() + "Mid/Theme.VNT", base.addDays(2));
    // With the same time as Mid, only the name can decide: Alpha has to come first although it was
    // written later.
    setModified(ThemesPath() + "Alpha/theme.vnt", base.addDays(2));

    LoadThemeList();
    QStringList order;
    for (const auto &info : ThemeList())
        order << info->folderName + "=" + info->name;
    // NoInfo has no theme.vnt and stray.txt is no folder, so four of the six entries remain.
    EXPECT_EQ(order, (QStringList{"New=new one", "Alpha=same date as Mid", "Mid=made on Windows", "Old=old one"}));

    // Rebuilt, not appended to.
    LoadThemeList();
    EXPECT_EQ(ThemeList().size(), 4u);
}

TEST_F(CatalogueTest, SubLayoutsAreParsedAndSortedByExactRatio)
{
    const QString theme = ThemesPath() + "Ratios/";
    // Only four names qualify. The others have no size, letters for a size, a zero width, no
    // underscore before the size, or the wrong extension.
    for (const char *name : {"layout.jui", "Layout.JUI", "layout_1920x1080.jui", "layout_1080x1920.jui",
                             "layout_1280x1024.jui", "layout_1400x800.jui", "layout_abc.jui",
                             "layout_0x768.jui", "layout1024x768.jui", "notes_800x600.txt"})
        ASSERT_TRUE(WriteTestFile(theme + name, "{}"));
    LoadSubLayoutList(theme);
    QStringList names;
    for (const TSubLayoutInfo &s : SubLayoutList())
        names << s.fileName;
    // 1.7778, 1.75, 1.25, 0.5625: 1400x800 and 1920x1080 differ by less than
    // a half and must still keep a defined order.
    EXPECT_EQ(names, (QStringList{"layout_1920x1080.jui", "layout_1400x800.jui", "layout_1280x1024.jui",
                                  "layout_1080x1920.jui"}));
    const TSubLayoutInfo &first = SubLayoutList().first();
    EXPECT_EQ(first.path, theme + "layout_1920x1080.jui");
    // The text keeps the numbers from the file name; it is not reduced to 16:9.
    EXPECT_EQ(first.strRatio, "1920:1080");
    EXPECT_EQ(first.w, 1920);
    EXPECT_EQ(first.h, 1080);
    EXPECT_FLOAT_EQ(first.ratio, 1920.0f / 1080.0f);

    TSubLayoutInfo info;
    for (const char *name : {"layout.jui", "", "layout_abc.jui", "layout_1920.jui", "layout_x1080.jui"}) {
        // An empty fileName is how the parser says no, so an old value must not survive a rejected
        // name.
        info.fileName = "stale";
        ParseSubLayoutFileName(name, info, theme);
        EXPECT_TRUE(info.fileName.isEmpty()) << name;
    }
    // The part before the underscore is free, and spaces around the numbers are ignored, while
    // fileName keeps the name as it was given.
    ParseSubLayoutFileName("skin_ 800 x 600 .jui", info, theme);
    EXPECT_EQ(info.fileName, "skin_ 800 x 600 .jui");
    EXPECT_EQ(info.w, 800);
    EXPECT_EQ(info.h, 600);
}

// One screen and the layout expected for it. themeRatio is the ratio of the main layout, which has
// no entry of its own in the list; "layout.jui" in chosen stands for it.
struct ChoiceCase
{
    const char *label;
    float themeRatio;
    int screenW, screenH;
    QString chosen;
};

TEST_F(CatalogueTest, TheLayoutNearestTheScreenRatioIsChosen)
{
    const QString theme = ThemesPath() + "Ratios/";
    for (const char *name : {"layout.jui", "layout_1280x1024.jui", "layout_1400x800.jui", "layout_1920x1080.jui",
                             "layout_1080x1920.jui"})
        ASSERT_TRUE(WriteTestFile(theme + name, "{}"));
    LoadSubLayoutList(theme);
    const float fourThree = 1024.0f / 768.0f;
    // At 0.5625 the main layout is 0.9375 away from a 1.5 screen, so the tie below is between the
    // two variants alone.
    const float portrait = 1080.0f / 1920.0f;
    const QList<ChoiceCase> cases = {
        {"16:9 screen, 4:3 theme", fourThree, 1920, 1080, "layout_1920x1080.jui"},
        {"5:4 screen, 4:3 theme", fourThree, 1280, 1024, "layout_1280x1024.jui"},
        {"4:3 screen, 4:3 theme: the main layout without a look at the list", fourThree, 1024, 768, "layout.jui"},
        // 1.5 lies 0.25 from both 1.75 and 1.25: the earlier entry, the larger ratio, wins.
        {"two equally near variants", portrait, 1440, 960, "layout_1400x800.jui"},
        // 1.5 is nearer to the 4:3 main layout (0.1667) than to any variant.
        {"main layout nearer than every variant", fourThree, 1440, 960, "layout.jui"},
        {"portrait screen", fourThree, 1080, 1920, "layout_1080x1920.jui"},
    };
    for (const ChoiceCase &c : cases) {
        TSubLayoutInfo info;
        // The main layout is answered with an empty path, and the old value shows whether it was
        // really cleared.
        info.path = "stale";
        GetBestSubLayout(info, c.themeRatio, float(c.screenW) / float(c.screenH));
        EXPECT_EQ(info.fileName, c.chosen) << c.label;
        if (c.chosen == "layout.jui") {
            EXPECT_FLOAT_EQ(info.ratio, c.themeRatio) << c.label;
            EXPECT_TRUE(info.path.isEmpty()) << c.label;
        } else {
            EXPECT_EQ(info.path, theme + c.chosen) << c.label;
        }
    }

    // A tie between the main layout and a variant keeps the main layout.
    SubLayoutList().clear();
    // A folder that does not exist gives an empty list.
    LoadSubLayoutList(ThemesPath() + "none/");
    EXPECT_TRUE(SubLayoutList().isEmpty());
    ASSERT_TRUE(WriteTestFile(ThemesPath() + "Tie/layout_1600x1000.jui", "{}")); // 1.6
    LoadSubLayoutList(ThemesPath() + "Tie/");
    TSubLayoutInfo info;
    // The screen's 1.5 lies 0.1 from the main layout's 1.4 and 0.1 from the variant's 1.6.
    GetBestSubLayout(info, 1.4f, 1.5f);
    EXPECT_EQ(info.fileName, "layout.jui");
}

TEST_F(CatalogueTest, ExportAndImportOfAPackage)
{
    const QString theme = ThemesPath() + "Blue Sky/";
    QByteArray picture;
    // Since 31 is odd, the pattern runs through all 256 byte values before it repeats, zero and
    // line ends included, so a text conversion on the way would show.
    for (int i = 0; i < 50000; ++i)
        picture.append(char((i * 31) & 0xFF));
    const QMap<QString, QByteArray> files = {
        {"theme.vnt", R"({"name": "Blue Sky"})"}, {"layout.jui", "{}"}, {"Images/sky.png", picture},
        {"Fonts/a.ttf", QByteArray(2000, 'f')}, {"config.ini", "[clock]\r\nvisible=0\r\n"}};
    for (auto it = files.begin(); it != files.end(); ++it)
        ASSERT_TRUE(WriteTestFile(theme + it.key(), it.value()));

    // The program maps the zip library with its first package, not at start
    // (no test before this one touches a package).
    const auto zipMapped = [] {
        // Linux lists every file mapped into the process here, shared libraries among them.
        QFile maps(QStringLiteral("/proc/self/maps"));
        return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/libzip.so");
    };
    EXPECT_FALSE(zipMapped()) << "libzip is mapped before any package was made";
    QString package;
    ASSERT_TRUE(ExportThemePackage("Blue Sky", package));
    EXPECT_TRUE(zipMapped());
    // The space in the folder name becomes an underscore in the package name.
    EXPECT_EQ(package, PackagedPath() + "Blue_Sky.vnp");
    // Shown in the file manager; without one, its folder is opened.
    EXPECT_EQ(launcher.calls(), QStringList{"open " + QUrl::fromLocalFile(PackagedPath().chopped(1)).toString()});
    QString second;
    ASSERT_TRUE(ExportThemePackage("Blue Sky", second));
    // An existing package is not overwritten: the next one gets a number.
    EXPECT_EQ(second, PackagedPath() + "Blue_Sky(1).vnp");

    // Installed afresh, every file comes back byte for byte.
    QDir(theme).removeRecursively();
    QString folder;
    ASSERT_TRUE(ImportThemePackage(package, folder));
    // The folder gets its space back although the package file is called Blue_Sky.
    EXPECT_EQ(folder, "Blue Sky");
    for (auto it = files.begin(); it != files.end(); ++it)
        EXPECT_EQ(ReadTestFile(theme + it.key()), it.value()) << it.key().toStdString();
    EXPECT_TRUE(asker.requests().isEmpty()); // nothing was there to replace

    // Over an installed theme the user is asked first; Cancel keeps it.
    ASSERT_TRUE(WriteTestFile(theme + "theme.vnt", "edited by the user"));
    asker.setAnswer(AskRequest::Cancel);
    EXPECT_FALSE(ImportThemePackage(package, folder));
    // A cancelled import also clears the folder name left by the successful one.
    EXPECT_TRUE(folder.isEmpty());
    ASSERT_EQ(asker.requests().size(), 1);
    // The question names the installed theme (its theme.vnt has no name now).
    EXPECT_EQ(asker.requests()[0].text, "Replace Theme?\r\n\"Blue Sky\"");
    EXPECT_EQ(ReadTestFile(theme + "theme.vnt"), "edited by the user");
}

TEST_F(CatalogueTest, AReinstalledDefaultThemeKeepsTheUsersClockAndThreeBackups)
{
    // The shipped default theme, packed with settings of its own.
    const QString source = tmp.path() + "/src/";
    // VT_SOURCE_DIR is set by the build, so the test reads the theme from the source tree and
    // packs a copy.
    const QString shipped = QStringLiteral(VT_SOURCE_DIR "/resources/Themes/Default");
    QDirIterator it(shipped, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        ASSERT_TRUE(WriteTestFile(source + "Themes/Default/" + QDir(shipped).relativeFilePath(file),
                                  ReadTestFile(file)));
    }
    // Two settings with different fates: the user will change Is12hr, while PrefixZeroStyle stays
    // as packed.
    ASSERT_TRUE(WriteTestFile(source + "Themes/Default/config.ini",
                              "[DateTime]\r\nIs12hr=0\r\nPrefixZeroStyle=1\r\n"));
    const QString package = tmp.path() + "/Default.vnp";
    QString error;
    // Names in the package are relative to source, so they begin with Themes/Default/.
    ASSERT_TRUE(ZipFiles(package, {source + "Themes/Default"}, source, ZipCompression::Deflate, &error))
        << error.toStdString();

    QString folder;
    ASSERT_TRUE(ImportThemePackage(package, folder));
    ASSERT_EQ(folder, "Default");
    // The user switches the clock to 12 hours, as its settings page does.
    const QString config = ThemesPath() + "Default/config.ini";
    OpenConfigIni(config);
    WriteConfigBool("DateTime", "Is12hr", true);
    SaveConfigIni();

    asker.setAnswer(AskRequest::Ok);
    // Four rounds are one more than the backups kept: the count must go 1, 2, 3, 3.
    for (int reinstall = 1; reinstall <= 4; ++reinstall) {
        SCOPED_TRACE(reinstall);
        // Forgets the last round's question, so that exactly one is counted in each.
        asker.clear();
        ASSERT_TRUE(ImportThemePackage(package, folder));
        ASSERT_EQ(asker.requests().size(), 1);
        EXPECT_EQ(asker.requests()[0].text, "Replace Theme?\r\n\"Default\"");
        // A separate document reads the file on disk, past the program's store, which is checked
        // further down.
        IniDocument doc;
        ASSERT_TRUE(doc.load(config));
        EXPECT_EQ(doc.value("DateTime", "Is12hr"), "1");
        // What the user never set comes from the package.
        EXPECT_EQ(doc.value("DateTime", "PrefixZeroStyle"), "1");
        // The store reads the new copy, and never writes the old one over it.
        EXPECT_TRUE(ReadConfigBool("DateTime", "Is12hr", false));
        EXPECT_TRUE(QFileInfo::exists(ThemesPath() + "Default/layout.jui"));
        const QStringList backups = QDir(BackupPath()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        EXPECT_EQ(backups.size(), qMin(reinstall, 3)) << backups.join(", ").toStdString();
    }
    // Leaving the theme writes nothing old back over the new copy.
    OpenConfigIni(ThemesPath() + "Elsewhere/config.ini");
    EXPECT_TRUE(ReadTestFile(config).contains("PrefixZeroStyle=1"));
    // TearDown() does not close this store, and its file lies in the temporary folder.
    ConfigIni().close();
}

TEST_F(CatalogueTest, ExportTellsWhatIsMissing)
{
    QString package = "stale";
    // A blank name fails without a message, unlike the two cases that follow.
    EXPECT_FALSE(ExportThemePackage("  ", package));
    EXPECT_TRUE(package.isEmpty());
    EXPECT_TRUE(asker.requests().isEmpty());

    EXPECT_FALSE(ExportThemePackage("Nowhere", package));
    // The folder exists but lacks theme.vnt, which gives a different message from a missing
    // folder.
    ASSERT_TRUE(WriteTestFile(ThemesPath() + "Bare/layout.jui", "{}"));
    EXPECT_FALSE(ExportThemePackage("Bare", package));
    ASSERT_EQ(asker.requests().size(), 2);
    EXPECT_EQ(asker.requests()[0].text, "Folder not Exists \"" + ThemesPath() + "Nowhere/\"");
    EXPECT_EQ(asker.requests()[1].text, "Theme not Exists \"" + ThemesPath() + "Bare/theme.vnt\"");
    EXPECT_TRUE(package.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(PackagedPath() + "Bare.vnp"));
    EXPECT_TRUE(launcher.calls().isEmpty());
}

TEST_F(CatalogueTest, AppsIniIsReadOnceAndKept)
{
    ASSERT_TRUE(WriteTestFile(tmp.path() + "/Res/strings/apps.ini", "[Root]\r\nnotepad=gedit\r\nempty=\r\n"));
    // Spaces around the key and its case do not matter; an unknown or blank key gives an empty
    // text.
    EXPECT_EQ(GetAppsIniValue(" notepad "), "gedit");
    EXPECT_EQ(GetAppsIniValue("NOTEPAD"), "gedit");
    EXPECT_EQ(GetAppsIniValue("missing"), "");
    EXPECT_EQ(GetAppsIniValue("   "), "");
    // The file changes behind the cache, so the old value must stay until FreeAppsIni() drops it.
    ASSERT_TRUE(WriteTestFile(tmp.path() + "/Res/strings/apps.ini", "[Root]\r\nnotepad=changed\r\n"));
    EXPECT_EQ(GetAppsIniValue("notepad"), "gedit");
    FreeAppsIni();
    EXPECT_EQ(GetAppsIniValue("notepad"), "changed");
}

TEST_F(CatalogueTest, WebPagesComeFromTheSettings)
{
    // The settings are still empty here.
    OpenHomePage();
    OpenThemeDownloadPage();
    EXPECT_TRUE(launcher.calls().isEmpty()); // no address is built in

    SettingIni().writeStr("Web", "HomePage", "https://example.org/home", "");
    SettingIni().writeStr("Web", "HomePageZh", "https://example.cn/home", "");
    // A file address is a valid URL but no web page, and must not reach the launcher.
    SettingIni().writeStr("Web", "ThemeDownloadPage", "file:///etc/passwd", "");
    OpenHomePage();
    OpenThemeDownloadPage();
    // The fixture starts in en_US; Chinese switches to the HomePageZh entry.
    SetLangName("zh_CN");
    OpenHomePage();
    // Three pages were asked for after the settings were written, but only the two home pages were
    // opened.
    EXPECT_EQ(launcher.calls(), (QStringList{"open https://example.org/home", "open https://example.cn/home"}));
}

} // namespace
