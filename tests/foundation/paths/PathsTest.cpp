/*
 * Checks the path helpers against real files and links made in temporary folders, so the results
 * depend on what the disk holds and not just on text. Base path, resource path, deletable root and
 * read listener are process-wide settings: a test sets them, calls the helpers, then clears them
 * so that the next test starts clean. The tests that share a theme folder get it from a fixture,
 * which builds the tree and makes it the base path before each body runs. Most expectations sit in
 * tables of input and result, walked by a loop that names the failing row.
 */
#include "foundation/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Leaves an empty file at the path; a file already there is truncated. The assertion only returns
// from this helper, so a failed open is reported but the calling test carries on.
void touch(const QString &path)
{
    // Opening for writing creates the file but not its folders, so the parents must exist first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
}

// A theme folder laid out as on a Linux disk, in lower case.
class ThemeFolder : public ::testing::Test
{
protected:
    // A fatal failure here makes the test framework skip the test body, so no test runs without
    // its temporary folder.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The closing slash matters: the tests append names straight to this string.
        theme = dir.path() + QStringLiteral("/Themes/Blue/");
        touch(theme + QStringLiteral("images/bg.png"));
        // The mixed case on disk lets a test prove that a lookup returns the spelling of the disk,
        // not the one that was asked for.
        touch(theme + QStringLiteral("images/icons/Clock.PNG"));
        // One level above the theme, the target for a stored name that climbs with "..".
        touch(dir.path() + QStringLiteral("/Themes/shared.png"));
        SetBasePath(theme);
    }
    // The base path outlives the fixture, while the folder it names is removed with it.
    void TearDown() override { SetBasePath(QString()); }

    QTemporaryDir dir;
    QString theme;
};

} // namespace

TEST_F(ThemeFolder, FullPathsResolveWindowsPathsAndLetterCase)
{
    struct Case {
        QString stored;
        QString full;
    };
    // Each row goes from a stored name to a disk path. "IMAGES\ICONS\clock.png" is matched part by
    // part: IMAGES finds images, ICONS finds icons, clock.png finds Clock.PNG. Names with a drive,
    // a web scheme or a leading slash are already full and come back unchanged, as do empty and
    // blank names.
    const Case cases[] = {
        {QStringLiteral("Images\\Bg.PNG"), theme + QStringLiteral("images/bg.png")},
        {QStringLiteral("images/bg.png"), theme + QStringLiteral("images/bg.png")},
        {QStringLiteral("IMAGES\\ICONS\\clock.png"), theme + QStringLiteral("images/icons/Clock.PNG")},
        {QStringLiteral(".\\Images\\.\\bg.png"), theme + QStringLiteral("images/bg.png")},
        {QStringLiteral("..\\Shared.png"), dir.path() + QStringLiteral("/Themes/shared.png")},
        // a file still to be made keeps the parts that match nothing as written
        {QStringLiteral("Images\\New.png"), theme + QStringLiteral("images/New.png")},
        {QStringLiteral("Cache\\x.txt"), theme + QStringLiteral("Cache/x.txt")},
        {QStringLiteral("D:\\Themes\\Blue\\a.png"), QStringLiteral("D:\\Themes\\Blue\\a.png")},
        {QStringLiteral("http://example.invalid/a.png"), QStringLiteral("http://example.invalid/a.png")},
        {QStringLiteral("/usr/share/x.png"), QStringLiteral("/usr/share/x.png")},
        {QString(), QString()},
        {QStringLiteral("  "), QStringLiteral("  ")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        EXPECT_EQ(GetFullPath(c.stored).toStdString(), c.full.toStdString());
    }
    // Without a base path there is nothing to join to, so the name comes back as given, backslash
    // included.
    SetBasePath(QString());
    EXPECT_EQ(GetFullPath(QStringLiteral("Images\\a.png")), QStringLiteral("Images\\a.png"));
}

TEST_F(ThemeFolder, ShortPathsAreRelativeInsideTheThemeOnly)
{
    struct Case {
        QString full;
        QString shortPath;
    };
    // The upper-cased row shows that the folder part is compared without case while the rest keeps
    // its own spelling. The BlueSky row begins with the same letters as the theme folder but is a
    // different folder, so it has to stay a full path. A name that is already relative passes
    // through.
    const Case cases[] = {
        {theme + QStringLiteral("images/bg.png"), QStringLiteral("images/bg.png")},
        {theme.toUpper() + QStringLiteral("images/bg.png"), QStringLiteral("images/bg.png")},
        {dir.path() + QStringLiteral("/Themes/BlueSky/a.png"), dir.path() + QStringLiteral("/Themes/BlueSky/a.png")},
        {QStringLiteral("/elsewhere/a.png"), QStringLiteral("/elsewhere/a.png")},
        {QStringLiteral("images/bg.png"), QStringLiteral("images/bg.png")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.full.toStdString());
        EXPECT_EQ(GetShortPath(c.full).toStdString(), c.shortPath.toStdString());
    }
    // Windows spelling is handled as text, and the remainder keeps its backslashes.
    EXPECT_EQ(MakeRelativePath(QStringLiteral("D:\\Themes\\Blue\\"), QStringLiteral("D:\\Themes\\Blue\\Images\\a.png")),
              QStringLiteral("Images\\a.png"));
    // Here the base has no closing separator, so "D:\Themes\Blue" is a plain text prefix of the
    // second path. A match must end at a separator, or the result would be a piece of the name
    // such as "Sky\a.png".
    EXPECT_EQ(MakeRelativePath(QStringLiteral("D:\\Themes\\Blue"), QStringLiteral("D:\\Themes\\BlueSky\\a.png")),
              QStringLiteral("D:\\Themes\\BlueSky\\a.png"));
}

TEST(Paths, EnvironmentVariablesExpand)
{
    // The value holds a space, which has to survive expansion without quoting.
    qputenv("VT_TEST_FOLDER", "/tmp/vt folder");
    EXPECT_EQ(ExpandEnvVars(QStringLiteral("%VT_TEST_FOLDER%\\a.png")), QStringLiteral("/tmp/vt folder\\a.png"));
    // An unknown variable keeps its name and both percent signs instead of vanishing, which would
    // turn the path into "\a".
    EXPECT_EQ(ExpandEnvVars(QStringLiteral("%VT_NOT_SET_ANYWHERE%\\a")), QStringLiteral("%VT_NOT_SET_ANYWHERE%\\a"));
    EXPECT_EQ(ExpandEnvVars(QStringLiteral("100%")), QStringLiteral("100%"));
    // The expanded text is a full path, so the base folder is not put in front of it.
    EXPECT_EQ(ExpandPath(QStringLiteral("/base/"), QStringLiteral("%VT_TEST_FOLDER%\\a.png")),
              QStringLiteral("/tmp/vt folder\\a.png"));
    qunsetenv("VT_TEST_FOLDER");
}

TEST(Paths, DeleteFolderOnlyInsideTheDataRoot)
{
    QTemporaryDir dir;
    const QString root = dir.path() + QStringLiteral("/AppData");
    const QString outside = dir.path() + QStringLiteral("/Outside");
    touch(root + QStringLiteral("/Themes/Old/theme.vnt"));
    touch(root + QStringLiteral("/Themes/Keep/theme.vnt"));
    touch(outside + QStringLiteral("/precious.txt"));
    // The link lies inside the root but its target does not, so following it while deleting would
    // empty the outside folder.
    ASSERT_TRUE(QFile::link(outside, root + QStringLiteral("/Themes/Link")));
    SetDeletableRoot(root);

    struct Case {
        QString folder;
        bool deleted;
    };
    // Refusal must come before anything is removed, as two of these rows name real folders of the
    // machine. The root itself is refused with and without its closing slash.
    // "/Themes/../../Outside" starts with the root as text, yet its two climbs lead from Themes
    // past AppData to the outside folder, so a prefix test on the raw string is not enough.
    const Case refused[] = {
        {QString(), false},
        {QStringLiteral("   "), false},
        {QStringLiteral("Themes/Old"), false},
        {QStringLiteral("/"), false},
        {QDir::homePath(), false},
        {root, false},
        {root + QStringLiteral("/"), false},
        {outside, false},
        {root + QStringLiteral("/Themes/../../Outside"), false},
        {root + QStringLiteral("/Themes/Missing"), false},
    };
    for (const Case &c : refused) {
        SCOPED_TRACE(c.folder.toStdString());
        EXPECT_EQ(DeleteFolder(c.folder), c.deleted);
    }
    // A false result alone would not prove that nothing was touched, so the files are looked at as
    // well.
    EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("/precious.txt")));
    EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("/Themes/Old/theme.vnt")));

    // a link goes as a link; what it points at stays
    EXPECT_TRUE(DeleteFolder(root + QStringLiteral("/Themes/Link")));
    // Asking for a link rather than for existence matters: existence follows the link, and would
    // also be false for a link left dangling by a deleted target.
    EXPECT_FALSE(QFileInfo(root + QStringLiteral("/Themes/Link")).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("/precious.txt")));

    // A closing slash is accepted on a folder below the root, and its neighbour Keep is left
    // alone.
    EXPECT_TRUE(DeleteFolder(root + QStringLiteral("/Themes/Old/")));
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/Themes/Old")));
    EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("/Themes/Keep/theme.vnt")));

    // An empty root means that nothing may be deleted, not that everything may: a folder inside
    // the former root is now refused.
    SetDeletableRoot(QString());
    EXPECT_FALSE(DeleteFolder(root + QStringLiteral("/Themes/Keep")));
}

TEST(Paths, ListingsMatchWithoutCase)
{
    QTemporaryDir dir;
    const QString themes = dir.path() + QStringLiteral("/Themes");
    touch(themes + QStringLiteral("/b/theme.vnt"));
    touch(themes + QStringLiteral("/A/Theme.VNT"));
    touch(themes + QStringLiteral("/NoTheme/readme.txt"));
    touch(themes + QStringLiteral("/loose.txt"));

    QStringList list;
    // With a file name given, only folders holding that file count, whatever its letter case:
    // Theme.VNT qualifies A, while NoTheme and the loose file drop out.
    ListSubFolders(themes, list, QStringLiteral("theme.vnt"), false);
    EXPECT_EQ(list, (QStringList{QStringLiteral("A"), QStringLiteral("b")}));
    list.clear();
    // With no file name the loose file is listed too. The order ignores case, since a plain
    // character sort would put NoTheme before b.
    ListSubFolders(themes, list, QString(), false);
    EXPECT_EQ(list, (QStringList{QStringLiteral("A"), QStringLiteral("b"), QStringLiteral("loose.txt"),
                                 QStringLiteral("NoTheme")}));
    list.clear();
    // The last argument switches from bare names to full paths, and a folder then ends in a slash.
    ListSubFolders(themes, list, QStringLiteral("theme.vnt"), true);
    EXPECT_EQ(list.first(), themes + QStringLiteral("/A/"));

    const QString fonts = dir.path() + QStringLiteral("/fonts");
    touch(fonts + QStringLiteral("/a.TTF"));
    touch(fonts + QStringLiteral("/b.ttf"));
    touch(fonts + QStringLiteral("/c.otf"));
    list.clear();
    // The extension is passed without its dot and matches .TTF as well as .ttf.
    ListFilesByExt(fonts, list, QStringLiteral("ttf"), true);
    EXPECT_EQ(list, (QStringList{fonts + QStringLiteral("/a.TTF"), fonts + QStringLiteral("/b.ttf")}));
    list.clear();
    // A folder that does not exist gives an empty list.
    ListFilesByExt(dir.path() + QStringLiteral("/none"), list, QStringLiteral("ttf"), false);
    EXPECT_TRUE(list.isEmpty());
}

TEST(Paths, UniqueNames)
{
    QTemporaryDir dir;
    const QString pack = dir.filePath(QStringLiteral("blue.vnp"));
    // A free name is returned as it is; the number appears only once the file exists.
    EXPECT_EQ(GetUniqueFileName(pack), pack);
    touch(pack);
    EXPECT_EQ(GetUniqueFileName(pack), dir.filePath(QStringLiteral("blue(1).vnp")));
    touch(dir.filePath(QStringLiteral("blue(1).vnp")));
    // Counting goes on until a free name turns up: blue.vnp and blue(1).vnp are taken, so 2 is
    // next. The number goes before the extension.
    EXPECT_EQ(GetUniqueFileName(pack), dir.filePath(QStringLiteral("blue(2).vnp")));
    touch(dir.filePath(QStringLiteral("my.folder/noext")));
    // The dot belongs to the folder, so the number must go at the end of the file name and not
    // into "my.folder".
    EXPECT_EQ(GetUniqueFileName(dir.filePath(QStringLiteral("my.folder/noext"))),
              dir.filePath(QStringLiteral("my.folder/noext(1)")));

    EXPECT_EQ(GetUniqueFolderName(dir.path(), QStringLiteral("Video")), QStringLiteral("Video"));
    QDir(dir.path()).mkdir(QStringLiteral("Video"));
    QDir(dir.path()).mkdir(QStringLiteral("Video1"));
    // Folder names are numbered without brackets, and the bare name is returned rather than a
    // path. Video and Video1 exist, which leaves Video2.
    EXPECT_EQ(GetUniqueFolderName(dir.path(), QStringLiteral("Video")), QStringLiteral("Video2"));
}

TEST(Paths, NameHelpers)
{
    struct Case {
        const char *in;
        const char *out;
    };
    // Slashes of both kinds turn into an underscore, while the other characters Windows forbids
    // are dropped: "a/b:c?" loses the colon and question mark and becomes "a_bc". Text outside
    // ASCII has to pass unharmed.
    const Case sanitized[] = {{"a/b:c?", "a_bc"}, {"x\\y*\"<>|", "x_y"}, {"主题 1", "主题 1"}};
    for (const Case &c : sanitized)
        EXPECT_EQ(SanitizeFileName(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;

    QTemporaryDir dir;
    touch(dir.filePath(QStringLiteral("Blue/theme.vnt")));
    // A bare drive gives its letter in upper case, without the colon.
    EXPECT_EQ(GetFolderName(QStringLiteral("c:")), QStringLiteral("C"));
    EXPECT_EQ(GetFolderName(dir.filePath(QStringLiteral("Blue"))), QStringLiteral("Blue"));
    // A file yields the name of the folder holding it, whereas a folder yields its own name.
    EXPECT_EQ(GetFolderName(dir.filePath(QStringLiteral("Blue/theme.vnt"))), QStringLiteral("Blue"));
    EXPECT_EQ(GetFolderName(QStringLiteral("D:\\Themes\\Red\\theme.vnt")), QStringLiteral("Red"));
    EXPECT_EQ(TextAfterLastSlash(QStringLiteral("a/b/c.png")), QStringLiteral("c.png"));
    EXPECT_EQ(TextAfterLastSlash(QStringLiteral("c.png")), QStringLiteral("c.png"));
    EXPECT_EQ(GetDriveOfPath(QStringLiteral("C:\\Windows\\")), QStringLiteral("C:"));

    ForceFolder(QStringLiteral("/tm"));
    const QString one = dir.filePath(QStringLiteral("one"));
    ForceFolder(one);
    EXPECT_TRUE(QFileInfo(one).isDir());
    // Only the last level is created: the parent "two" is missing, so neither folder appears.
    ForceFolder(dir.filePath(QStringLiteral("two/three")));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("two"))));
}

TEST(Paths, WellKnownFoldersFollowTheUserFolders)
{
    QTemporaryDir home;
    // Saved before the redirection below, because later tests in the same process use the same
    // environment.
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toUtf8());
    // Of the user folders only this one is made, so documents and music take different branches in
    // the checks below.
    QDir(home.path()).mkdir(QStringLiteral("Documents"));
    SetBasePath(QStringLiteral("/themes/x"));
    // The folders are worked out here, so the environment has to be redirected first.
    InitPaths();
    EXPECT_EQ(MyDocumentsPath(), home.path() + QStringLiteral("/Documents/"));
    EXPECT_EQ(MyMusicPath(), TempPath()); // no music folder: the temporary folder
    EXPECT_TRUE(TempPath().endsWith(QLatin1Char('/')));
    EXPECT_EQ(ExePath(), QCoreApplication::applicationDirPath() + QLatin1Char('/'));
    // The closing slash is added when the base path is set.
    EXPECT_EQ(BasePath(), QStringLiteral("/themes/x/")); // not touched by the start
    SetBasePath(QString());
    qputenv("HOME", oldHome);
    // An unset variable and an empty one both read as empty, so an empty value is put back by
    // unsetting it.
    if (oldConfig.isEmpty())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", oldConfig);
    // Run again after the restore, or the stored folders would go on naming the temporary home.
    InitPaths();
}

TEST(Paths, ImportCopiesFilesFromOutsideTheFolder)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("Theme"));
    touch(target + QStringLiteral("/inside.png"));
    touch(dir.filePath(QStringLiteral("pics/outside.png")));
    // A file already in the folder is not copied; its path relative to the folder is returned.
    EXPECT_EQ(CopyFileIntoTheme(target + QStringLiteral("/inside.png"), target).path, QStringLiteral("inside.png"));
    // The copy lands directly in the target under its bare name, without the "pics" folder it came
    // from.
    EXPECT_EQ(CopyFileIntoTheme(dir.filePath(QStringLiteral("pics/outside.png")), target).path,
              QStringLiteral("outside.png"));
    EXPECT_TRUE(QFileInfo::exists(target + QStringLiteral("/outside.png")));
    // the same file again is the copy made before
    EXPECT_EQ(CopyFileIntoTheme(dir.filePath(QStringLiteral("pics/outside.png")), target).path,
              QStringLiteral("outside.png"));
}

// The read gate over every shape of name a downloaded theme can hold.
TEST_F(ThemeFolder, TheReadGateKeepsAThemeInsideItsFolderAndTheProgramsResources)
{
    const QString outside = dir.path() + QStringLiteral("/outside/");
    const QString res = dir.path() + QStringLiteral("/prog/Res/");
    touch(outside + QStringLiteral("secret.png"));
    touch(outside + QStringLiteral("fonts/a.ttf"));
    touch(res + QStringLiteral("Images/Weather/sun.png"));
    QDir().mkpath(theme + QStringLiteral("empty"));
    // Four kinds of link follow: to an outside file by full path, to a file inside, to a whole
    // outside folder, and to an outside file by a climbing relative path. Relative targets are
    // resolved from the folder of the link, so "../../outside" climbs from Blue past Themes.
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("secret.png"), theme + QStringLiteral("out.png")));
    ASSERT_TRUE(QFile::link(QStringLiteral("images/bg.png"), theme + QStringLiteral("in.png")));
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("fonts"), theme + QStringLiteral("Fonts")));
    ASSERT_TRUE(QFile::link(QStringLiteral("../../outside/secret.png"), theme + QStringLiteral("climb.png")));
    SetResPath(res);
    QStringList heard;
    // The listener holds a reference to the local list, so it has to be removed before the test
    // returns.
    SetThemeReadListener([&](const QString &line) { heard << line; });

    struct Case {
        QString name;
        QString file;       // what is read; empty: nothing
        const char *refusal; // part of the one line told; null: nothing told
    };
    // A name with ".." is refused even where it would end inside the folder, as in
    // "images/../images/bg.png". For links the destination decides instead: in.png is read under
    // its own name, while "fonts/A.TTF" is first matched without case to the Fonts link and then
    // refused.
    const Case cases[] = {
        {QStringLiteral("images/bg.png"), theme + QStringLiteral("images/bg.png"), nullptr},
        // made on Windows
        {QStringLiteral("Images\\Bg.PNG"), theme + QStringLiteral("images/bg.png"), nullptr},
        {QStringLiteral("IMAGES/ICONS/clock.png"), theme + QStringLiteral("images/icons/Clock.PNG"), nullptr},
        {QStringLiteral(" ./images/bg.png "), theme + QStringLiteral("images/bg.png"), nullptr},
        // a full path inside the folder, as the objects keep their sources
        {theme + QStringLiteral("images/bg.png"), theme + QStringLiteral("images/bg.png"), nullptr},
        // a link that stays inside is followed
        {QStringLiteral("in.png"), theme + QStringLiteral("in.png"), nullptr},
        // the program's own pictures (the weather icons)
        {res + QStringLiteral("Images/Weather/sun.png"), res + QStringLiteral("Images/Weather/sun.png"), nullptr},
        // missing, a folder, nothing: nothing to read and nothing to tell
        {QStringLiteral("images/none.png"), QString(), nullptr},
        {QStringLiteral("empty"), QString(), nullptr},
        {QStringLiteral("  "), QString(), nullptr},
        // refused, told once each
        {QStringLiteral("../../outside/secret.png"), QString(), "\"..\""},
        {QStringLiteral("..\\..\\outside\\secret.png"), QString(), "\"..\""},
        {QStringLiteral("images/../images/bg.png"), QString(), "\"..\""},
        {outside + QStringLiteral("secret.png"), QString(), "outside the theme folder"},
        {QStringLiteral("C:\\Windows\\win.ini"), QString(), "outside the theme folder"},
        {QStringLiteral("\\\\server\\share\\a.png"), QString(), "outside the theme folder"},
        {QStringLiteral("out.png"), QString(), "leads through a link"},
        {QStringLiteral("climb.png"), QString(), "leads through a link"},
        {QStringLiteral("fonts/A.TTF"), QString(), "leads through a link"},
        {QStringLiteral("http://example.invalid/a.png"), QString(), "web address"},
        {QStringLiteral("file:///etc/passwd"), QString(), "web address"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        heard.clear();
        QString reason;
        EXPECT_EQ(ThemeFileToRead(ThemeRead::Picture, c.name, QString(), &reason).toStdString(), c.file.toStdString());
        if (c.refusal) {
            // Fatal, because the lines below take the first entry and an empty list has none.
            ASSERT_EQ(heard.size(), 1) << heard.join(QLatin1Char('\n')).toStdString();
            EXPECT_TRUE(heard.first().contains(QString::fromUtf8(c.refusal))) << heard.first().toStdString();
            EXPECT_TRUE(heard.first().contains(c.name.trimmed())) << heard.first().toStdString();
            // The caller and the listener get the same sentence.
            EXPECT_EQ(reason, heard.first());
        } else {
            EXPECT_TRUE(heard.isEmpty()) << heard.join(QLatin1Char('\n')).toStdString();
            // A missing file returns an empty path just like a refusal; the empty reason is what
            // tells the two apart.
            EXPECT_TRUE(reason.isEmpty());
        }
    }
    // Named for its road; an explicit folder wins over BasePath.
    heard.clear();
    EXPECT_TRUE(ThemeFileToRead(ThemeRead::Font, QStringLiteral("Fonts/a.ttf")).isEmpty());
    ASSERT_EQ(heard.size(), 1);
    EXPECT_TRUE(heard.first().startsWith(QStringLiteral("The font \"Fonts/a.ttf\""))) << heard.first().toStdString();
    // The same folder that is refused as a full path above is readable when it is passed as the
    // folder to stay inside.
    EXPECT_EQ(ThemeFileToRead(ThemeRead::Layout, QStringLiteral("secret.png"), outside), outside + "secret.png");
    SetThemeReadListener(nullptr);
    SetResPath(QString());
    // No theme current: nothing to keep the name inside.
    SetBasePath(QString());
    EXPECT_EQ(ThemeFileToRead(ThemeRead::Picture, outside + QStringLiteral("secret.png")),
              outside + QStringLiteral("secret.png"));
}
