/*
 * Runs the screen, version, autostart, file-type and font helpers and checks what they leave
 * behind: returned texts, files on disk and Qt's font database. The autostart and file-type tests
 * use a fixture that turns the XDG folders to a temporary home before the body runs, so entries
 * are written there and read back as bytes. Some tests lean on the machine: a primary screen,
 * Python with the GLib bindings, and the DejaVu fonts, without which one test is skipped. The font
 * tests share process-wide state, so the first removes what it registers and both measure the
 * change counter from a starting value.
 */
#include "foundation/AutoRun.h"
#include "foundation/FileAssoc.h"
#include "foundation/ScreenInfo.h"
#include "foundation/SystemVersion.h"
#include "foundation/ThemeFonts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QProcess>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A missing file and an empty one both give an empty array; makeFixtureFont() takes that as "font
// not installed".
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates the parent folders and replaces what the file held, since WriteOnly truncates. The bytes
// are on disk once it returns. A failed open ends only this helper, not the test.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Points the XDG folders at a temporary home for the test's life.
class XdgHome : public ::testing::Test
{
protected:
    // The old values have to be read before they are overwritten, as the environment belongs to
    // the whole process and later tests would otherwise keep the temporary paths.
    void SetUp() override
    {
        oldConfig = qgetenv("XDG_CONFIG_HOME");
        oldData = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
        qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
    }
    // GoogleTest runs this after a fatal failure in the body as well, so the environment is put
    // back either way.
    void TearDown() override
    {
        restore("XDG_CONFIG_HOME", oldConfig);
        restore("XDG_DATA_HOME", oldData);
    }
    static void restore(const char *name, const QByteArray &value)
    {
        // qgetenv() returns an empty array for an unset variable, so empty is turned back into
        // unset; the XDG rules treat the two alike.
        if (value.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, value);
    }

    // Each test gets a new fixture object and with it an empty home, which is deleted after
    // TearDown().
    QTemporaryDir home;
    QByteArray oldConfig, oldData;
};

} // namespace

TEST(Screen, SizePercentAndRatio)
{
    struct Case {
        int w, h;
        const char *text;
        int percent;
        float ratio;
    };
    // The percentage is width * 100 / height with the fraction cut off: 192000 / 1080 = 177.7
    // gives 177, and 108000 / 1920 = 56.25 gives 56.
    const Case cases[] = {
        {1920, 1080, "1920x1080", 177, 1920.0f / 1080.0f},
        {1024, 768, "1024x768", 133, 1024.0f / 768.0f},
        {1080, 1920, "1080x1920", 56, 1080.0f / 1920.0f},
        {0, 1080, "0x1080", 0, 0.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // Has to come first: it sets the size that the four getters below report.
        ApplyScreenSize(c.w, c.h);
        EXPECT_EQ(ResolutionText(), QString::fromLatin1(c.text));
        EXPECT_EQ(ScreenPercent(), c.percent);
        EXPECT_FLOAT_EQ(ScreenRatio(), c.ratio);
        EXPECT_EQ(ScreenWidth(), c.w);
    }
    // A zero divisor gives 0 and no division error.
    EXPECT_EQ(PercentOf(3, 0), 0);
    EXPECT_EQ(PercentOf(0, 3), 0);

    QScreen *screen = QGuiApplication::primaryScreen();
    ASSERT_TRUE(screen);
    // geometry() is in device-independent pixels, so it is scaled up to the physical pixels that
    // GetResolutionText() reports. A 960x540 screen at ratio 2 reads as 1920x1080.
    const QSize size = screen->geometry().size() * screen->devicePixelRatio();
    EXPECT_EQ(GetResolutionText(), QStringLiteral("%1x%2").arg(size.width()).arg(size.height()));
    EXPECT_FLOAT_EQ(GetScreenScale(), float(screen->devicePixelRatio()));
}

TEST(Versions, NamesAndVersionTexts)
{
    QTemporaryDir dir;
    struct Case {
        const char *content; // nullptr: no file
        const char *name;
    };
    // The order of choice: PRETTY_NAME if present, then NAME joined with VERSION, then NAME alone,
    // and "Linux" when there is no name or no file. Double and single quotes are both stripped.
    const Case cases[] = {
        {"NAME=\"Debian GNU/Linux\"\nVERSION=\"12 (bookworm)\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n",
         "Debian GNU/Linux 12 (bookworm)"},
        {"NAME=Fedora\nVERSION='39 (Workstation)'\n", "Fedora 39 (Workstation)"},
        {"# comment\nNAME=Arch Linux\n", "Arch Linux"},
        {"ID=x\n", "Linux"},
        {nullptr, "Linux"},
    };
    int i = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A separate name for each case keeps the nullptr case truly without a file. The first
        // one, os-release0, is used again below as a file that carries no version.
        const QString path = dir.filePath(QStringLiteral("os-release%1").arg(i++));
        if (c.content)
            writeFile(path, c.content);
        EXPECT_EQ(OSNameFromFile(path), QString::fromUtf8(c.name));
    }
    EXPECT_EQ(GetWindowsVersionCode(), 0);
    EXPECT_FALSE(GetWindowsVersionName().isEmpty());

    EXPECT_EQ(FormatVersionText(2, 3, 0, 15, true), QStringLiteral("2.3"));
    EXPECT_EQ(FormatVersionText(2, 3, 4, 15, true), QStringLiteral("2.3.4"));
    EXPECT_EQ(FormatVersionText(2, 3, 4, 15, false), QStringLiteral("2.3.4.15"));
    EXPECT_EQ(GetFileVersionText(dir.filePath(QStringLiteral("os-release0")), false), QStringLiteral("1.0.0.0"));
    EXPECT_EQ(GetFileVersionText(dir.filePath(QStringLiteral("os-release0")), true), QString());
    // Only the first two parts are tied to the build's version text; the dot count then asks for
    // four parts in all.
    const QStringList own = QStringLiteral(VT_VERSION_TEXT).split(QLatin1Char('.'));
    EXPECT_TRUE(GetAppVersion().startsWith(own.value(0) + QLatin1Char('.') + own.value(1)));
    EXPECT_EQ(GetAppVersion().count(QLatin1Char('.')), 3);
    EXPECT_FALSE(IsWow64);
}

// The steps build on one another: each call meets the entry file that the step before it left.
TEST_F(XdgHome, AutostartEntryIsWrittenOnceAndRemoved)
{
    const QString program = QStringLiteral("/opt/My Apps/vantora");
    SetAutoRun(QStringLiteral("Vantora"), program, true);
    // The name is lower-cased for the file, so "Vantora" becomes vantora.desktop.
    const QString entry = home.path() + QStringLiteral("/config/autostart/vantora.desktop");
    EXPECT_EQ(AutoRunEntryPath(QStringLiteral("Vantora")), entry);
    const QByteArray first = readFile(entry);
    // The newline on both sides makes this match a whole line, so extra arguments after the path
    // would fail.
    EXPECT_TRUE(first.contains("\nExec=\"/opt/My Apps/vantora\"\n")) << first.toStdString();
    EXPECT_TRUE(first.startsWith("[Desktop Entry]\n"));

    // an entry that differs only in letter case or blanks is left as it is
    QByteArray edited = first;
    edited.replace("Exec=\"/opt/My Apps/vantora\"", "Exec= \"/OPT/My Apps/vantora\" ");
    writeFile(entry, edited);
    SetAutoRun(QStringLiteral("Vantora"), program, true);
    EXPECT_EQ(readFile(entry), edited);

    // A new argument makes the command differ in more than case or blanks, so this time the entry
    // is rewritten. The argument gets quotes of its own.
    SetAutoRun(QStringLiteral("Vantora"), program, true, QStringLiteral("reload"));
    EXPECT_TRUE(readFile(entry).contains("\nExec=\"/opt/My Apps/vantora\" \"reload\"\n"));

    SetAutoRun(QStringLiteral("Vantora"), program, false);
    EXPECT_FALSE(QFileInfo::exists(entry));
}

// The session's own reader of desktop entries (GLib's, as the desktops'
// autostart uses) takes the entry while the program is there and skips it
// once the program is gone, so an uninstalled program is not started at
// every login. The program's path is written so that the reader finds it
// whatever characters it holds.
TEST_F(XdgHome, AutostartEntryIsSkippedOnceTheProgramIsGone)
{
    // GLib returns no object for an entry whose TryExec program can't be found, and the Python
    // binding reports that as a TypeError, which the script turns into "skipped".
    const QString reader = QStringLiteral(
        "import sys, gi\n"
        "gi.require_version('Gio', '2.0')\n"
        "from gi.repository import Gio\n"
        "try:\n"
        "    info = Gio.DesktopAppInfo.new_from_filename(sys.argv[1])\n"
        "except TypeError:\n"
        "    info = None\n"
        "print('started' if info else 'skipped')\n");
    // If Python can't start or the script fails, the output is empty. That equals neither expected
    // word, so the check fails and is not mistaken for "skipped".
    auto sessionReads = [&reader](const QString &entry) {
        QProcess p;
        p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), reader, entry});
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    };
    // A blank in a folder name, a blank at the start of a file name and a backslash each test how
    // the path is escaped in the entry.
    for (const char *name : {"vantora", "My Apps/vantora", " lead", "back\\slash"}) {
        SCOPED_TRACE(name);
        const QString program = home.filePath(QStringLiteral("bin/") + QString::fromUtf8(name));
        writeFile(program, "#!/bin/sh\n");
        // GLib looks for an executable file, and writeFile() sets no execute bit. Without this the
        // entry would be skipped while the program is still there.
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The application name is the same in each round, so one entry file is rewritten with the
        // next program's path.
        SetAutoRun(QStringLiteral("Vantora"), program, true);
        const QString entry = AutoRunEntryPath(QStringLiteral("Vantora"));
        EXPECT_EQ(sessionReads(entry), QStringLiteral("started")) << readFile(entry).toStdString();
        QFile::remove(program);
        EXPECT_EQ(sessionReads(entry), QStringLiteral("skipped")) << readFile(entry).toStdString();
    }

    // An entry written before the program said so gets the check too.
    const QString program = home.filePath(QStringLiteral("bin/vantora"));
    const QString entry = AutoRunEntryPath(QStringLiteral("Vantora"));
    // The Exec line already names the right program, so a matching command alone must not be
    // enough for SetAutoRun() to leave the file alone.
    writeFile(entry, "[Desktop Entry]\nType=Application\nName=Vantora\nExec=\"" + program.toUtf8() + "\"\n");
    SetAutoRun(QStringLiteral("Vantora"), program, true);
    EXPECT_TRUE(readFile(entry).contains("\nTryExec=" + program.toUtf8() + "\n")) << readFile(entry).toStdString();
}

TEST(DesktopEntry, ExecArgumentsAreQuotedByTheRules)
{
    struct Case {
        const char *argument;
        const char *written;
    };
    // Two layers of escaping add up. Quoting puts a backslash before a quote, dollar, backtick or
    // backslash, and the entry's string rules then double each backslash: a quote ends up behind
    // two, and the one backslash in C:\dir becomes four. A percent sign is doubled because it
    // would start a field code, and a line break becomes a blank because a value has to stay on
    // one line.
    const Case cases[] = {
        {"/usr/bin/vantora", "\"/usr/bin/vantora\""},
        {"a b", "\"a b\""},
        {"say \"hi\"", "\"say \\\\\"hi\\\\\"\""},
        {"$HOME`x`", "\"\\\\$HOME\\\\`x\\\\`\""},
        {"C:\\dir", "\"C:\\\\\\\\dir\""},
        {"100%", "\"100%%\""},
        {"two\nlines", "\"two lines\""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.argument);
        EXPECT_EQ(DesktopExecArgument(QString::fromUtf8(c.argument)).toStdString(), std::string(c.written));
    }
}

TEST_F(XdgHome, PackageTypeIsRegisteredAndRemoved)
{
    // The program to run is not passed: the Exec line checked below joins the folder given last
    // with the lower-cased application name, giving /opt/vantora/vantora.
    RegisterFileType(QStringLiteral(".vnp"), QStringLiteral("ThemePackage"), QStringLiteral("Vantora"),
                     QStringLiteral("unpack:"), QStringLiteral("/opt/vantora/Res/Images/ThemePackage.png"),
                     QStringLiteral("/opt/vantora"));
    const QString mime = home.path() + QStringLiteral("/data/mime/packages/vantora-themepackage.xml");
    const QString desktop = home.path() + QStringLiteral("/data/applications/vantora-themepackage.desktop");
    EXPECT_EQ(FileTypeMimePath(QStringLiteral("ThemePackage"), QStringLiteral("Vantora")), mime);
    const QByteArray xml = readFile(mime);
    EXPECT_TRUE(xml.contains("<mime-type type=\"application/x-vantora-themepackage\">")) << xml.toStdString();
    EXPECT_TRUE(xml.contains("<glob pattern=\"*.vnp\"/>"));
    const QByteArray entry = readFile(desktop);
    // The prefix "unpack:" stands directly before %f, and both are outside the quotes, because a
    // field code inside a quoted argument is not expanded reliably.
    EXPECT_TRUE(entry.contains("\nExec=\"/opt/vantora/vantora\" unpack:%f\n")) << entry.toStdString();
    EXPECT_TRUE(entry.contains("\nMimeType=application/x-vantora-themepackage;\n"));
    EXPECT_TRUE(entry.contains("\nIcon=/opt/vantora/Res/Images/ThemePackage.png\n"));

    // Takes no folder or icon: type and application name are enough to find both files again.
    UnregisterFileType(QStringLiteral(".vnp"), QStringLiteral("ThemePackage"), QStringLiteral("Vantora"));
    EXPECT_FALSE(QFileInfo::exists(mime));
    EXPECT_FALSE(QFileInfo::exists(desktop));
}

namespace {

// A font of a family no system has: a free system font with its names
// changed (same length, so the tables stay valid).
QString makeFixtureFont(const QString &folder, const QString &fileName)
{
    QByteArray bytes = readFile(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"));
    if (bytes.isEmpty())
        return {};
    // Font names are stored both as single bytes and as big-endian UTF-16, so both forms are
    // replaced; changing one would leave the old family name in the other.
    bytes.replace(QByteArray("DejaVu"), QByteArray("VtFixt"));
    // The length is given because the text starts with a NUL: six characters of two bytes make 12.
    const QByteArray wideFrom("\0D\0e\0j\0a\0V\0u", 12);
    const QByteArray wideTo("\0V\0t\0F\0i\0x\0t", 12);
    bytes.replace(wideFrom, wideTo);
    const QString path = folder + QLatin1Char('/') + fileName;
    writeFile(path, bytes);
    return path;
}

} // namespace

TEST(ThemeFonts, ARegisteredFontIsUsableAndGoneAfterRemoval)
{
    QTemporaryDir theme;
    // The subfolder and the upper-case ending are deliberate: the load below starts at Fonts and
    // has to find this file all the same.
    const QString file = makeFixtureFont(theme.path() + QStringLiteral("/Fonts/sub"), QStringLiteral("Mono.TTF"));
    if (file.isEmpty())
        GTEST_SKIP() << "the DejaVu fonts are not installed";
    const QString family = QStringLiteral("VtFixt Sans Mono");
    // If the family were already known, finding it after the load would prove nothing.
    ASSERT_FALSE(QFontDatabase::families().contains(family));
    EXPECT_EQ(GetFontFamilyName(file), family);

    const int before = FontChangeCount();
    // One folder load moves the change counter by exactly one.
    LoadFolderFonts(theme.path() + QStringLiteral("/Fonts"), true);
    EXPECT_EQ(FontChangeCount(), before + 1);
    EXPECT_TRUE(QFontDatabase::families().contains(family));
    // QFontInfo tells which font is really used, so this fails if the family is listed but text
    // would fall back to another font.
    EXPECT_EQ(QFontInfo(QFont(family)).family(), family);
    EXPECT_EQ(PrivateFontList(), QStringList{family + QLatin1Char('=') + file});
    EXPECT_TRUE(GetFontFamilyList().contains(family));
    // The list starts with an empty name, ahead of the real families.
    EXPECT_TRUE(GetFontFamilyList().first().isEmpty());

    // the same file again, or a second file of the family: still one font
    EXPECT_EQ(AddPrivateFont(file, true), family);
    const QString copy = makeFixtureFont(theme.path(), QStringLiteral("copy.ttf"));
    EXPECT_EQ(AddPrivateFont(copy, false), family);
    EXPECT_EQ(PrivateFontList().size(), 1);

    // Also clears the way for the next test, which expects an empty private list.
    RemovePrivateFonts();
    EXPECT_FALSE(QFontDatabase::families().contains(family));
    EXPECT_TRUE(PrivateFontList().isEmpty());
    EXPECT_NE(QFontInfo(QFont(family)).family(), family);
}

TEST(ThemeFonts, FoldersWithoutFontsSendNoNotification)
{
    QTemporaryDir theme;
    // One file has the wrong ending and one has the right ending but no font inside.
    writeFile(theme.path() + QStringLiteral("/Fonts/readme.txt"), "no fonts here");
    writeFile(theme.path() + QStringLiteral("/Fonts/broken.ttf"), "not a font");
    const int before = FontChangeCount();
    LoadFolderFonts(theme.path() + QStringLiteral("/Missing"), true);
    EXPECT_EQ(FontChangeCount(), before);
    // A file that can't be read as a font gives an empty family name and, as the counter check
    // below shows, no change is announced.
    EXPECT_EQ(AddPrivateFont(theme.path() + QStringLiteral("/Fonts/broken.ttf"), true), QString());
    EXPECT_EQ(AddPrivateFont(theme.path() + QStringLiteral("/none.ttf"), true), QString());
    EXPECT_EQ(FontChangeCount(), before);
    EXPECT_TRUE(PrivateFontList().isEmpty());
}
