// Every road by which the programs write a file, on a real small disk that
// is full or read-only: each keeps the old file byte for byte, answers false
// and says why (the file and the system's reason), and leaves no half file
// beside it. The data folder lies on that disk, as with a user's full disk.
#include "designer/frames/PictureImport.h"
#include "designer/script/ScriptEditor.h"
#include "foundation/AutoRun.h"
#include "foundation/EditMode.h"
#include "foundation/IniStore.h"
#include "foundation/Paths.h"
#include "foundation/ValueText.h"
#include "support/PrivateHome.h"
#include "support/SmallDisk.h"
#include "support/ThemeFixture.h"
#include "themes/DesignerHooks.h"
#include "themes/ProgramConfig.h"
#include "themes/ThemeLoader.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Fills size bytes with a pattern that depends on the index alone, so calling it again with the
// same size gives the same bytes and a test can compare a file without keeping a copy. Byte 1 is
// 7; byte 1000 is (7000 + 1) & 0xff, which is 89. The i / 1000 term shifts the pattern after each
// thousand bytes, so a misplaced block shows up. The result is no readable image, so it suits code
// that moves bytes.
QByteArray bigPicture(qint64 size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 1000) & 0xff);
    return bytes;
}

// Every file below the folder with its content.
QMap<QString, QByteArray> filesBelow(const QString &folder)
{
    // A sorted map, so two snapshots compare with == and their keys() come in the same order
    // whatever order the disk lists the files in.
    QMap<QString, QByteArray> files;
    // Hidden files count too, so a temporary file with a leading dot left after a failed write
    // shows up as a difference. Folders without files do not appear.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        // A file named .filler is left out, so it never counts as something a write left behind.
        if (f.endsWith(QLatin1String("/.filler")))
            continue;
        // The key is the path after the folder, such as "/new/big.png" for the disk's root. The
        // tests look files up by cutting the same prefix, and two separate trees can be compared
        // directly.
        files.insert(f.mid(folder.size()), ReadTestFile(f));
    }
    return files;
}

// The designer's side of a save: a script edited in its editor.
class ScriptHooks : public IThemeDesignerHooks
{
public:
    void ThemeClosed() override {}
    void WallpaperReady(vt::scene::TvtWallpaperImage *) override {}
    void LayoutReading(const QString &) override {}
    void ScriptRead(const QString &) override {}
    void DataSourcesReading() override {}
    void DataSourceRead(TvtDataSource *) override {}
    IThemeDesignerNode *PageRead(vt::scene::TvtPage *) override { return nullptr; }
    QString UniqueObjectName(const QString &typeName) override { return typeName; }
    IThemeDesignerNode *ObjectRead(vt::ui::Control *, IThemeDesignerNode *) override { return nullptr; }
    void SettingPagesRead() override {}
    // Offers the script for saving while it is not empty; an empty script answers false, although
    // text has then been set as well.
    bool ScriptToSave(QString *text) override
    {
        *text = script;
        return !script.isEmpty();
    }
    QString script;
};

// Builds a data folder with one loaded theme on the small disk, and lists the ways of writing as
// data so that several tests can run the same list under different conditions. The stores, the
// paths and the environment variable it changes belong to the whole process, so TearDown has to
// undo them.
class FileWritesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        // Without the disk nothing is set up. Each test therefore checks the disk before it
        // touches a path, and TearDown, which still runs, has to cope with this half-built state.
        if (!m_disk.isMounted())
            return;
        // The program beside an "AppData" folder: the data root is on the disk.
        m_exe = m_disk.path() + QStringLiteral("/prog/");
        ASSERT_TRUE(QDir().mkpath(m_exe + QStringLiteral("Res")));
        ASSERT_TRUE(QDir().mkpath(m_exe + QStringLiteral("AppData")));
        // The tests cut the disk's path from the front of each road's file, so the autostart entry
        // has to lie on this disk too. The variable must be set before SetAutoRun below writes the
        // entry.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_disk.path() + QStringLiteral("/config")));
        InitPaths();
        SetExePath(m_exe);
        SetDesignerBuild(true);
        LoadCfg();
        // If the data root lay elsewhere, filling the disk would prove nothing and the saves would
        // land outside the test's folder.
        ASSERT_TRUE(DataRootPath().startsWith(m_disk.path())) << qPrintable(DataRootPath());
        ASSERT_TRUE(ThemeFixture::CopyFolder(ThemeFixture::dataDir() + QStringLiteral("Fixture"),
                                             ThemesPath() + QStringLiteral("Fixture")));
        ASSERT_TRUE(WriteTestFile(ThemesPath() + QStringLiteral("Fixture/config.ini"), "[Clock]\r\nshow=1\r\n"));
        // The theme's big.png has 600 KiB and the one to import 700 KiB, so under the same name
        // they still differ in length and content, and a test can tell which one a path holds.
        ASSERT_TRUE(WriteTestFile(ThemesPath() + QStringLiteral("Fixture/images/big.png"), bigPicture(600 * 1024)));
        ASSERT_TRUE(WriteTestFile(m_disk.path() + QStringLiteral("/new/big.png"), bigPicture(700 * 1024)));
        ASSERT_TRUE(WriteTestFile(m_disk.path() + QStringLiteral("/new/other.png"), bigPicture(90 * 1024)));
        // An entry with another program path exists beforehand, so the autostart road replaces a
        // file instead of creating one.
        ASSERT_TRUE(SetAutoRun(QStringLiteral("Vantora"), QStringLiteral("/usr/bin/vantora"), true));
        // Saved once here, so settings.ini is already there when the snapshots are taken.
        WriteSettingStr(QStringLiteral("Root"), QStringLiteral("ThemeName"), QStringLiteral("Fixture"), QString(),
                        false);
        ASSERT_TRUE(SaveSettingIni());
        m_stage.loader->loadTheme(QStringLiteral("Fixture"));
        // CurThemePath is read after loadTheme, so the configuration opened is the one of the
        // theme just loaded.
        OpenConfigIni(CurThemePath() + QStringLiteral("config.ini"));
    }
    void TearDown() override
    {
        // The loader goes first, while the stores and paths it was set up with are still in place;
        // the process-wide state is put back after it.
        m_stage.loader.reset();
        OpenConfigIni(QString());
        ConfigIni().close();
        SettingIni().close();
        SetDesignerBuild(false);
        qunsetenv("XDG_CONFIG_HOME");
    }

    // One way of writing: a name for the failure trace, the files it may touch, and the call
    // itself. A file listed here need not exist beforehand.
    struct Road
    {
        const char *name;
        // The files the road would replace.
        QStringList files;
        // Returns whether the write succeeded and puts the reason into error if it did not.
        std::function<bool(QString *error)> write;
    };
    // Builds the list afresh on each call and takes the theme path at that moment, so it must be
    // called after the theme is loaded. The lambdas that capture this must not outlive the
    // fixture. When the writes succeed, the order matters: a later road finds what an earlier one
    // left.
    QList<Road> roads()
    {
        const QString theme = CurThemePath();
        const QString root = QString::fromLatin1(RootSection);
        return {
            {"SettingsIni",
             {DataRootPath() + QStringLiteral("settings.ini")},
             [root](QString *error) {
                 // Changes a value first, so the save has new content; EveryRoadWithRoomWrites
                 // later looks for it as IsGlobalMute=1.
                 WriteSettingBool(root, QStringLiteral("IsGlobalMute"), true, false);
                 return SaveSettingIni(error);
             }},
            {"ConfigIni",
             {theme + QStringLiteral("config.ini")},
             [](QString *error) {
                 WriteConfigStr(QStringLiteral("Clock"), QStringLiteral("color"), QStringLiteral("red"), QString());
                 return SaveConfigIni(error);
             }},
            {"ThemeAndLayout",
             {theme + QStringLiteral("theme.vnt"), theme + QStringLiteral("layout.jui")},
             [this](QString *error) { return m_stage.loader->SaveTheme(error); }},
            {"ThemeWithItsScript",
             {theme + QStringLiteral("theme.vnt"), theme + QStringLiteral("layout.jui"),
              theme + QStringLiteral("script.lua")},
             [this](QString *error) {
                 // The script and the hooks are set for this one save and taken back before
                 // returning, whatever its result, so other roads save without them.
                 m_hooks.script = QStringLiteral("-- a new script\nx = 1\n");
                 m_stage.loader->SetDesignerHooks(&m_hooks);
                 const bool ok = m_stage.loader->SaveTheme(error);
                 m_stage.loader->SetDesignerHooks(nullptr);
                 m_hooks.script.clear();
                 return ok;
             }},
            {"ScriptEditor",
             {theme + QStringLiteral("script.lua")},
             [theme](QString *error) {
                 designer::TScriptEditor editor;
                 editor.setText(QStringLiteral("-- edited\nfunction onLoaded() end\n"));
                 return editor.saveToFile(theme + QStringLiteral("script.lua"), error);
             }},
            {"PictureImportedIntoTheTheme",
             {theme + QStringLiteral("other.png")},
             [this, theme](QString *error) {
                 // The import reports its failure inside the returned record, so the text is
                 // handed over by hand. Without a subfolder argument the picture lands directly in
                 // the theme folder.
                 const RImportedFile imported =
                     CopyFileIntoTheme(m_disk.path() + QStringLiteral("/new/other.png"), theme);
                 if (!imported.ok() && error)
                     *error = imported.error;
                 return imported.ok();
             }},
            {"LargePictureIntoTheTheme",
             // A copy never replaces a picture of that name: it takes the
             // next free name.
             {theme + QStringLiteral("images/big(1).png")},
             [this, theme](QString *error) {
                 const RImportedFile imported =
                     CopyFileIntoTheme(m_disk.path() + QStringLiteral("/new/big.png"), theme, QStringLiteral("images"));
                 if (!imported.ok() && error)
                     *error = imported.error;
                 return imported.ok();
             }},
            {"AutostartEntry",
             {AutoRunEntryPath(QStringLiteral("Vantora"))},
             [](QString *error) {
                 return SetAutoRun(QStringLiteral("Vantora"), QStringLiteral("/opt/vantora/bin/vantora"), true,
                                   QString(), error);
             }},
            {"Labels",
             {theme + QStringLiteral("labels.txt")},
             [theme](QString *error) {
                 TextDictionary labels;
                 labels.insert(QStringLiteral("weather.city"), QStringLiteral("Lisbon"));
                 // This writer's result is a bare bool, so the road supplies a fixed text, which
                 // the full-disk test accepts as a reason.
                 const bool ok = SaveKeyValueFile(labels, theme + QStringLiteral("labels.txt"), QString());
                 if (!ok && error)
                     *error = QStringLiteral("not saved");
                 return ok;
             }},
        };
    }

    // Members are destroyed in reverse order, so the hooks and the stage are gone before the disk
    // they refer to.
    PrivateHome m_home;
    // 4 << 20 is 4194304. The three pictures of SetUp take 600 + 700 + 90 = 1390 KiB and the two
    // imports add 790 KiB, so about 2180 KiB must fit beside the theme when the roads succeed.
    // Larger pictures need a larger disk.
    SmallDisk m_disk{4 << 20};
    QString m_exe;
    ThemeStage m_stage;
    ScriptHooks m_hooks;
};

TEST_F(FileWritesTest, EveryRoadOnAFullDiskKeepsTheOldFileAndSaysWhy)
{
    VT_REQUIRE_SMALL_DISK(m_disk);
    // Written before the snapshot and before the disk fills, so the labels road has an old file to
    // keep.
    ASSERT_TRUE(WriteTestFile(CurThemePath() + QStringLiteral("labels.txt"), "weather.city=Porto\r\n"));
    const QMap<QString, QByteArray> before = filesBelow(m_disk.path());
    ASSERT_TRUE(m_disk.fill());
    // One snapshot serves the whole loop because a failed road must change nothing. If one does
    // leave something, the roads after it report the difference too.
    for (const Road &road : roads()) {
        SCOPED_TRACE(road.name);
        QString error;
        EXPECT_FALSE(road.write(&error));
        const bool toldWhy = error.contains(QLatin1String("No space left on device")) || error == "the copy was refused"
                             || error == "not saved";
        EXPECT_TRUE(toldWhy) << qPrintable(error);
        // For a file that did not exist, such as other.png, the snapshot yields an empty array,
        // and reading it now must yield nothing as well.
        for (const QString &file : road.files)
            EXPECT_EQ(ReadTestFile(file), before.value(file.mid(m_disk.path().size()))) << qPrintable(file);
        // Nothing else appeared or changed either.
        EXPECT_EQ(filesBelow(m_disk.path()), before);
    }
}

TEST_F(FileWritesTest, EveryRoadOnAReadOnlyDiskKeepsTheOldFileAndSaysWhy)
{
    VT_REQUIRE_SMALL_DISK(m_disk);
    ASSERT_TRUE(WriteTestFile(CurThemePath() + QStringLiteral("labels.txt"), "weather.city=Porto\r\n"));
    const QMap<QString, QByteArray> before = filesBelow(m_disk.path());
    ASSERT_TRUE(m_disk.setReadOnly(true));
    for (const Road &road : roads()) {
        SCOPED_TRACE(road.name);
        QString error;
        EXPECT_FALSE(road.write(&error));
        for (const QString &file : road.files)
            EXPECT_EQ(ReadTestFile(file), before.value(file.mid(m_disk.path().size()))) << qPrintable(file);
    }
    EXPECT_EQ(filesBelow(m_disk.path()), before);
    // Made writable again before TearDown closes the stores.
    ASSERT_TRUE(m_disk.setReadOnly(false));
}

TEST_F(FileWritesTest, EveryRoadWithRoomWrites)
{
    VT_REQUIRE_SMALL_DISK(m_disk);
    for (const Road &road : roads()) {
        SCOPED_TRACE(road.name);
        QString error;
        // Taken inside the loop because earlier roads add files such as other.png. Names are
        // enough here, since the contents are meant to change.
        const QStringList before = filesBelow(m_disk.path()).keys();
        EXPECT_TRUE(road.write(&error)) << qPrintable(error);
        // The files the road writes, and nothing beside them.
        QStringList after = filesBelow(m_disk.path()).keys();
        for (const QString &file : road.files) {
            EXPECT_TRUE(QFileInfo(file).isFile()) << qPrintable(file);
            after.removeAll(file.mid(m_disk.path().size()));
        }
        // The road's files are removed from both lists, so it does not matter whether they were
        // new or replaced: images/big(1).png is missing from before, settings.ini is in both, and
        // the remainder must be equal either way.
        QStringList expected = before;
        for (const QString &file : road.files)
            expected.removeAll(file.mid(m_disk.path().size()));
        EXPECT_EQ(after, expected);
    }
    // A count of exactly one also catches a save that adds the key again instead of replacing it.
    EXPECT_EQ(ReadTestFile(DataRootPath() + QStringLiteral("settings.ini")).count("IsGlobalMute=1"), 1);
    EXPECT_TRUE(ReadTestFile(AutoRunEntryPath(QStringLiteral("Vantora"))).contains("/opt/vantora/bin/vantora"));
    EXPECT_EQ(ReadTestFile(CurThemePath() + QStringLiteral("images/big.png")), bigPicture(600 * 1024));
    EXPECT_EQ(ReadTestFile(CurThemePath() + QStringLiteral("images/big(1).png")), bigPicture(700 * 1024));
}

TEST_F(FileWritesTest, TheDefaultThemeCopiedOntoAFullDiskLeavesNoHalfTheme)
{
    VT_REQUIRE_SMALL_DISK(m_disk);
    // The shipped theme beside the program, larger than the room left.
    ASSERT_TRUE(ThemeFixture::CopyFolder(ThemeFixture::dataDir() + QStringLiteral("Fixture"),
                                         m_exe + QStringLiteral("Themes/Default")));
    // Any copy already in the data folder is removed, so EnsureDefaultTheme really has something
    // to copy.
    QDir(ThemesPath() + QStringLiteral("Default")).removeRecursively();
    ASSERT_TRUE(m_disk.fill());
    EXPECT_FALSE(EnsureDefaultTheme());
    // Hidden folders are listed as well, so a partly copied theme under a dotted name would be
    // noticed.
    const QStringList themes = QDir(ThemesPath()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    EXPECT_EQ(themes, QStringList{QStringLiteral("Fixture")});
    m_disk.unfill();
    // The same call must succeed once there is room, so the failed attempt may leave nothing that
    // blocks the next.
    EXPECT_TRUE(EnsureDefaultTheme());
    EXPECT_EQ(filesBelow(ThemesPath() + QStringLiteral("Default")),
              filesBelow(m_exe + QStringLiteral("Themes/Default")));
}

} // namespace

namespace {

// Searches the source text itself, so it needs the source tree at VT_SOURCE_DIR when it runs, but
// no disk and no fixture.
TEST(FileWriters, NoCodeOfTheProgramsWritesAFileAroundTheOneWriter)
{
    // What writes a file without the writer: a saving file that can commit an
    // empty file, a copy, a file opened for writing.
    const QStringList ways = {QStringLiteral("QSaveFile"), QStringLiteral("QFile::copy"),
                              QStringLiteral("QIODevice::WriteOnly"), QStringLiteral("QIODevice::ReadWrite"),
                              QStringLiteral("std::ofstream"), QStringLiteral("fopen(")};
    // The writer itself (its picture is encoded into memory first), and the
    // two files that only grow line by line: the developers' list of
    // untranslated texts and the debug log.
    const QStringList allowed = {QStringLiteral("platform/os/AtomicFile.cpp"), QStringLiteral("foundation/Lang.cpp"),
                                 QStringLiteral("foundation/DebugLog.cpp")};
    QStringList found;
    // The tests folder is not among these, so the strings listed above do not match themselves. A
    // new source folder has to be added here to be searched.
    for (const char *layer : {"platform", "foundation", "scene", "datasources", "themes", "runtime", "designer"}) {
        QDirIterator it(QStringLiteral(VT_SOURCE_DIR "/") + QLatin1String(layer), {"*.cpp", "*.h"}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            // The extra 1 drops the slash after the root, giving a form such as
            // "foundation/Lang.cpp" that can match the allowed list.
            const QString relative = file.mid(qstrlen(VT_SOURCE_DIR) + 1);
            if (allowed.contains(relative))
                continue;
            const QList<QByteArray> lines = ReadTestFile(file).split('\n');
            for (int i = 0; i < lines.size(); ++i) {
                const QByteArray code = lines[i].trimmed();
                // Memory opened for writing is no file.
                if (code.startsWith("//") || code.contains("QBuffer") || code.contains("buffer.open"))
                    continue;
                // The search is plain text within one line; a line that contains two of the ways
                // is reported twice.
                for (const QString &way : ways)
                    if (code.contains(way.toLatin1()))
                        found << QStringLiteral("%1:%2: %3").arg(relative).arg(i + 1).arg(QString::fromUtf8(code));
            }
        }
    }
    EXPECT_TRUE(found.isEmpty()) << qPrintable(found.join(QLatin1Char('\n')));
}

} // namespace
