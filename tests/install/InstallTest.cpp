// The build installed under a temporary prefix the way a person installs it
// ("cmake --install <build> --prefix <folder>"), and the installed programs
// started from there in an empty home: the layout, the desktop's files (the
// launcher, the package type and its handler, the icons), and the programs
// finding their resources, the default theme, the designer and the browser
// module relative to themselves.
#include "foundation/AutoRun.h"
#include "foundation/FileAssoc.h"
#include "foundation/Paths.h"
#include "runtime/RuntimeServices.h"
#include "runtime/web/WebModule.h"
#include "themes/ProgramConfig.h"

#include "../runtime/XSession.h"
#include "../runtime/e2e/VantoraChild.h"
#include "../runtime/e2e/XScreen.h"
#include "support/PrivateHome.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QMimeDatabase>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using xsession::waitUntil;

// Result of one external tool. The exit code stays at -1 unless the tool ran to a normal end, so a
// failed start, a timeout and a crash all differ from the 0 that the tests compare it with.
struct ToolRun
{
    int exitCode = -1;
    QByteArray output;
};

// Runs a tool and blocks until it ends, allowing five seconds for the start and timeoutMs for the
// rest. Failures are not thrown or asserted here: they come back in the result, and the caller
// decides whether to go on.
ToolRun run(const QString &program, const QStringList &arguments, int timeoutMs = 60000)
{
    QProcess p;
    // Error output joins standard output, so a failed check prints the tool's own messages and a
    // test can demand that a tool said nothing on either channel.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    ToolRun r;
    if (!p.waitForStarted(5000)) {
        r.output = program.toUtf8() + " did not start";
        return r;
    }
    // A tool that overruns is killed and then waited for again, so that it is gone before the
    // QProcess is destroyed and what it printed until then can still be read.
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished(3000);
    }
    r.output = p.readAll();
    // A killed or crashed tool is reported as CrashExit, and its exit code has no meaning then;
    // the -1 is left in place.
    if (p.exitStatus() == QProcess::NormalExit)
        r.exitCode = p.exitCode();
    return r;
}

// The name comes from the same function the programs link, so the installed files are compared
// with the code's own idea of the type and not with a second spelling of it.
QString packageMime()
{
    return FileTypeMimeName(QStringLiteral("ThemePackage"), QStringLiteral("Vantora"));
}

// The top-level window of a process whose title matches; 0 when none.
unsigned long windowOf(qint64 pid, const QRegularExpression &title)
{
    // Unmanaged windows are skipped, and the first match wins. The pattern may match anywhere in
    // the title, so callers anchor it with ^ and, for an exact title, with $.
    for (const xscreen::OwnedWindow &w : xscreen::WindowsOf(pid))
        if (w.managed && title.match(w.title).hasMatch())
            return w.id;
    return 0;
}

// The prefix, the install log and the success flag are static and shared by the tests. The suite
// set-up fills them once, before the first test; afterwards the tests find their files through
// file() and do not reinstall.
class Installed : public ::testing::Test
{
protected:
    // One installation for every test: it is what they look at. Stripped,
    // as a package is (and a debug build's programs are large).
    static void SetUpTestSuite()
    {
        // Held by pointer so that the folder is deleted in TearDownTestSuite, at a known time, and
        // not during the destruction of static objects.
        s_prefix = new QTemporaryDir;
        const ToolRun install = run(QStringLiteral(VT_CMAKE_COMMAND),
                                    {QStringLiteral("--install"), QStringLiteral(VT_BUILD_DIR),
                                     QStringLiteral("--strip"), QStringLiteral("--prefix"), s_prefix->path()},
                                    120000);
        // The result is only stored here. SetUp asserts it for each test, so a failed installation
        // makes every test fail with the install log in its message.
        s_installed = install.exitCode == 0;
        s_log = new QByteArray(install.output);
    }
    static void TearDownTestSuite()
    {
        delete s_prefix;
        delete s_log;
    }
    // A fatal failure in SetUp keeps googletest from running the test body, so the bodies may take
    // an installed tree for granted.
    void SetUp() override { ASSERT_TRUE(s_installed) << "cmake --install failed:\n" << s_log->toStdString(); }

    // Symbolic links in the temporary path are resolved, because the tests compare these paths as
    // strings with paths that the code under test returns. The folder has to exist:
    // canonicalFilePath gives an empty string otherwise.
    static QString prefix() { return QFileInfo(s_prefix->path()).canonicalFilePath(); }
    // Takes a path without a leading slash. A trailing slash is kept, which the folder comparisons
    // rely on: "bin/" gives the prefix followed by "/bin/".
    static QString file(const QString &relative) { return prefix() + QLatin1Char('/') + relative; }
    static QString program() { return file(QStringLiteral("bin/vantora")); }

    static QTemporaryDir *s_prefix;
    static QByteArray *s_log;
    static bool s_installed;
};

QTemporaryDir *Installed::s_prefix = nullptr;
QByteArray *Installed::s_log = nullptr;
bool Installed::s_installed = false;

} // namespace

TEST_F(Installed, PutsTheProgramsInBinAndTheirResourcesUnderShare)
{
    // The flag is compared both ways: a program without its execute bit fails, and so does a data
    // file that has one. The browser module is listed as not executable, since a shared library is
    // loaded and not started.
    const struct
    {
        const char *path;
        bool executable;
    } expected[] = {
        {"bin/vantora", true},
        {"bin/quillmark", true},
        {"lib/vantora/vantora-firstframe", true},
        {"lib/vantora/modules/vantora-web.so", false},
        {"share/vantora/Res/Images/tray.ico", false},
        {"share/vantora/Res/Images/ThemePackage.ico", false},
        {"share/vantora/Lang/en_US.txt", false},
        {"share/vantora/Designer/Lang/en_US.txt", false},
        {"share/vantora/Designer/Res/Strings/strings.json", false},
        {"share/vantora/Themes/Default/theme.vnt", false},
        {"share/vantora/Themes/Default/layout.jui", false},
        {"share/applications/vantora.desktop", false},
        {"share/applications/vantora-themepackage.desktop", false},
        {"share/mime/packages/vantora-themepackage.xml", false},
        {"share/applications/quillmark.desktop", false},
        {"share/metainfo/org.vantora.Vantora.metainfo.xml", false},
        {"share/metainfo/org.vantora.Quillmark.metainfo.xml", false},
        {"share/icons/hicolor/scalable/apps/vantora.svg", false},
        {"share/icons/hicolor/scalable/apps/quillmark.svg", false},
        {"share/icons/hicolor/scalable/mimetypes/application-x-vantora-themepackage.svg", false},
        {"share/man/man1/vantora.1.gz", false},
        {"share/man/man1/quillmark.1.gz", false},
        {"share/doc/vantora/copyright", false},
        {"share/doc/vantora/changelog.gz", false},
        {"share/doc/vantora-web/copyright", false},
    };
    // The checks do not stop at the first failure, so one run names every missing file; the trace
    // adds the path to each message.
    for (const auto &e : expected) {
        SCOPED_TRACE(e.path);
        const QFileInfo info(file(QString::fromLatin1(e.path)));
        EXPECT_TRUE(info.isFile());
        EXPECT_EQ(info.isExecutable(), e.executable);
    }
    // The designer's images are checked only as a folder, with no file of it named.
    EXPECT_TRUE(QFileInfo(file(QStringLiteral("share/vantora/Designer/Res/Images"))).isDir());

    // No program leans on the build tree it came from.
    for (const char *name : {"bin/vantora", "bin/quillmark"}) {
        SCOPED_TRACE(name);
        // The program is searched as raw bytes, which finds the build folder in a library search
        // path as well as in a string constant. The slash at the end keeps a sibling folder from
        // matching: "/b/out/" is not found in "/b/out2/x".
        EXPECT_FALSE(ReadTestFile(file(QString::fromLatin1(name))).contains(QByteArrayLiteral(VT_BIN_DIR "/")));
    }
}

TEST_F(Installed, TheRuntimeFindsItsResourcesTheDesignerAndTheBrowserModule)
{
    PrivateHome home;
    ASSERT_TRUE(home.isValid());
    InitPaths();
    // The test program does not lie in the prefix, so the program folder is set by hand, after
    // InitPaths and before InitDirs. The resource folders expected below are then those that
    // belong to this bin folder.
    SetExePath(file(QStringLiteral("bin/")));
    InitDirs();
    EXPECT_EQ(AppPath(), file(QStringLiteral("share/vantora/")));
    EXPECT_EQ(DesignerResPath(), file(QStringLiteral("share/vantora/Designer/Res/")));
    // The tray's "Edit Theme" starts the designer beside the program.
    EXPECT_TRUE(SocketPeerLink().hasDesigner());
    // The folder is passed without a trailing slash here, unlike in SetExePath above.
    EXPECT_EQ(WebModulePath(file(QStringLiteral("bin"))), file(QStringLiteral("lib/vantora/modules/vantora-web.so")));
}

TEST_F(Installed, DesktopEntriesAreValidAndRunTheInstalledProgram)
{
    // The leading line break ties the match to the start of a line, so a TryExec key with the same
    // path cannot satisfy it. DesktopExecArgument writes the path in the form an Exec line needs.
    const QString exec = QStringLiteral("\nExec=") + DesktopExecArgument(program());
    // Each expected line also ends with a line break, so nothing may follow the command. That
    // tells the launcher from the package handler: both run the same program, but only the handler
    // goes on with " unpack:%f".
    const struct
    {
        const char *entry;
        QString execLine;
        const char *icon;
    } entries[] = {
        {"vantora.desktop", exec + QStringLiteral("\n"), "vantora"},
        {"vantora-themepackage.desktop", exec + QStringLiteral(" unpack:%f\n"), "vantora"},
        {"quillmark.desktop",
         QStringLiteral("\nExec=") + DesktopExecArgument(file(QStringLiteral("bin/quillmark"))) + QStringLiteral("\n"),
         "quillmark"},
    };
    for (const auto &e : entries) {
        SCOPED_TRACE(e.entry);
        const QString path = file(QStringLiteral("share/applications/") + QLatin1String(e.entry));
        // Exit code and output are both checked, because the validator can print warnings and
        // still exit with 0.
        const ToolRun check = run(QStringLiteral("desktop-file-validate"), {path});
        EXPECT_EQ(check.exitCode, 0);
        EXPECT_EQ(check.output.toStdString(), "");
        const QString text = QString::fromUtf8(ReadTestFile(path));
        EXPECT_TRUE(text.contains(e.execLine)) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("\nIcon=%1\n").arg(QLatin1String(e.icon))));
    }
    // The handler opens the type the runtime registers for a user's own copy.
    const QString handler =
        QString::fromUtf8(ReadTestFile(file(QStringLiteral("share/applications/vantora-themepackage.desktop"))));
    // With the line breaks around it, the text matches only if this type is the sole entry of the
    // key.
    EXPECT_TRUE(handler.contains(QStringLiteral("\nMimeType=") + packageMime() + QStringLiteral(";\n")))
        << handler.toStdString();
}

TEST_F(Installed, PackageFilesAreOfTheTypeWithItsIcon)
{
    // What the package tools' trigger does once the files are in place.
    const ToolRun update = run(QStringLiteral("update-mime-database"), {file(QStringLiteral("share/mime"))});
    // Without the generated database the lookup below could only fail in a less telling way, so
    // the test ends here.
    ASSERT_EQ(update.exitCode, 0) << update.output.toStdString();

    PrivateHome home;
    ASSERT_TRUE(home.isValid());
    // QMimeDatabase looks for its data in these folders. With the installed share folder as the
    // only one, a type known to the system cannot answer in place of the installed one.
    qputenv("XDG_DATA_DIRS", file(QStringLiteral("share")).toUtf8());
    // The match goes by the file name alone, so no file called Blue.vnp has to exist.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(QStringLiteral("Blue.vnp"), QMimeDatabase::MatchExtension);
    qunsetenv("XDG_DATA_DIRS");
    EXPECT_EQ(type.name(), packageMime());
    EXPECT_EQ(type.iconName(), QStringLiteral("application-x-vantora-themepackage"));

    // Paths are built as size, group and name: size 16 with "apps/vantora" gives
    // "share/icons/hicolor/16x16/apps/vantora.png". The one arg() call fills both places of %1.
    const QString icons = file(QStringLiteral("share/icons/hicolor/"));
    for (const QString &icon : {QStringLiteral("apps/vantora"), QStringLiteral("apps/quillmark"),
                                QStringLiteral("mimetypes/") + type.iconName()}) {
        SCOPED_TRACE(icon.toStdString());
        // A file that is missing or cannot be read gives a null image of size 0 by 0, so comparing
        // the size covers existence, readability and the right scale at once.
        for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
            EXPECT_EQ(QImage(icons + QStringLiteral("%1x%1/").arg(size) + icon + QStringLiteral(".png")).size(),
                      QSize(size, size));
        // The scalable icon has no size to compare; it is enough that Qt can render it, which
        // takes Qt's SVG image plugin on the test machine.
        EXPECT_FALSE(QImage(icons + QStringLiteral("scalable/") + icon + QStringLiteral(".svg")).isNull());
    }
}

// What software centres, the manual and the package tools read of the
// installation is accepted by their own checkers.
TEST_F(Installed, MetainfoManualPagesAndCopyrightAreWhatTheirToolsAccept)
{
    for (const char *name : {"org.vantora.Vantora", "org.vantora.Quillmark"}) {
        SCOPED_TRACE(name);
        // With --no-net the checker does not fetch the links named in the metainfo, so the result
        // does not depend on a network.
        const ToolRun check = run(QStringLiteral("appstreamcli"),
                                  {QStringLiteral("validate"), QStringLiteral("--no-net"),
                                   file(QStringLiteral("share/metainfo/%1.metainfo.xml").arg(QLatin1String(name)))});
        EXPECT_EQ(check.exitCode, 0) << check.output.toStdString();
    }
    // Each manual page is the program's own help: its options and commands.
    const struct
    {
        // Texts the rendered page has to contain. Each page must also name the other program,
        // which keeps the two pages pointing at one another.
        const char *program;
        QStringList says;
    } pages[] = {
        {"vantora", {"unpack:FILE", "loadTheme:NAME", "reload", "--version", "quillmark"}},
        {"quillmark", {"editTheme:NAME", "--help", "--version", "vantora"}},
    };
    for (const auto &page : pages) {
        SCOPED_TRACE(page.program);
        QProcess man;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The width is fixed because man otherwise follows the terminal, and a searched text
        // broken across two lines would not be found.
        env.insert(QStringLiteral("MANWIDTH"), QStringLiteral("100"));
        man.setProcessEnvironment(env);
        // -l reads the given file and not a page from the system's manual path, and cat takes the
        // place of a pager that would wait for keys.
        man.start(QStringLiteral("man"),
                  {QStringLiteral("-l"), QStringLiteral("-P"), QStringLiteral("cat"),
                   file(QStringLiteral("share/man/man1/%1.1.gz").arg(QLatin1String(page.program)))});
        // This is also false when man could not be started at all; the test then ends, as there is
        // no page to search.
        ASSERT_TRUE(man.waitForFinished(30000));
        const QString text = QString::fromUtf8(man.readAllStandardOutput());
        EXPECT_EQ(man.exitCode(), 0) << man.readAllStandardError().toStdString();
        for (const QString &said : page.says)
            EXPECT_TRUE(text.contains(said)) << said.toStdString() << " not in:\n" << text.toStdString();
        // Not the home of whoever built it.
        EXPECT_FALSE(text.contains(QDir::homePath() + QLatin1Char('/'))) << text.toStdString();
    }
    // The format line has to be the very first bytes of the file, while the licence may stand
    // anywhere as a line of its own.
    const QByteArray copyright = ReadTestFile(file(QStringLiteral("share/doc/vantora/copyright")));
    EXPECT_TRUE(copyright.startsWith("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"));
    EXPECT_TRUE(copyright.contains("\nLicense: Apache-2.0\n"));
}

TEST_F(Installed, VantoraStartsFromThePrefixInAnEmptyHome)
{
    VantoraChild child;
    ASSERT_TRUE(child.isValid());
    // Installed in a data folder the desktop reads, as under /usr.
    child.setEnvironment(QStringLiteral("XDG_DATA_DIRS"),
                         file(QStringLiteral("share")) + QStringLiteral(":/usr/share"));
    // The program is passed explicitly so that the installed copy runs. It gets no arguments, as
    // when started from the launcher.
    ASSERT_TRUE(child.start({}, program()));
    const qint64 pid = child.processId();

    // The first start opens the theme gallery; Escape closes it.
    const QRegularExpression galleryTitle(QStringLiteral("^Change Theme$"));
    unsigned long gallery = 0;
    // The condition stores the window as it polls, so the id is ready for xdotool once the wait
    // succeeds.
    ASSERT_TRUE(waitUntil([&] { return (gallery = windowOf(pid, galleryTitle)) != 0; }, 60000))
        << "the first start opened no gallery";
    // --sync waits until the gallery is really the active window; without it the key could reach
    // whichever window had the focus before.
    xsession::xdotool({"windowactivate", "--sync", QString::number(gallery), "key", "Escape"});
    EXPECT_TRUE(waitUntil([&] { return windowOf(pid, galleryTitle) == 0; }, 10000));
    // The socket is awaited only after the gallery has closed, so the commands sent below do not
    // meet a start that still waits for the user.
    ASSERT_TRUE(child.waitForSocket(30000)) << "the program never answered on " << child.socketPath().toStdString();

    // The shipped default theme came from share/vantora, whole, and shows.
    const QString shipped = file(QStringLiteral("share/vantora/Themes/Default/"));
    const QString copied = child.dataRoot() + QStringLiteral("Themes/Default/");
    // Counted in the loop header and checked after the loop. An empty shipped folder would compare
    // nothing and pass, so at least six files are demanded.
    int files = 0;
    // The walk goes from the shipped theme to the copy and includes subfolders, so each shipped
    // file is compared byte for byte. Additional files in the copy are not noticed.
    for (QDirIterator it(shipped, QDir::Files, QDirIterator::Subdirectories); it.hasNext(); ++files) {
        const QString relative = QDir(shipped).relativeFilePath(it.next());
        SCOPED_TRACE(relative.toStdString());
        EXPECT_EQ(ReadTestFile(copied + relative), ReadTestFile(shipped + relative));
    }
    EXPECT_GT(files, 5);
    const TextCommandClient::Reply reply = child.send(QStringLiteral("loadtheme:Default"));
    // Two separate facts: that a reply arrived at all, and, in the next check, that the command's
    // result was true.
    EXPECT_EQ(reply.status, TextCommandClient::Status::Answered);
    EXPECT_TRUE(reply.result);
    EXPECT_TRUE(waitUntil(
        [&] {
            // The list is read afresh on each poll, since the desktop window appears some time
            // after the reply. One managed window of the desktop type is enough.
            const QList<xscreen::OwnedWindow> windows = xscreen::WindowsOf(pid);
            return std::any_of(windows.begin(), windows.end(),
                               [](const xscreen::OwnedWindow &w) { return w.managed && w.desktopType; });
        },
        20000))
        << "no desktop window was shown";

    // The session starts the installed program; the package type is the
    // installation's, not a copy in the home that would outlive it.
    const QString home = child.home();
    // Read only now, after the program has answered commands.
    const QString autostart =
        QString::fromUtf8(ReadTestFile(home + QStringLiteral("/.config/autostart/vantora.desktop")));
    EXPECT_TRUE(autostart.contains(QStringLiteral("\nExec=") + DesktopExecArgument(program()) + QStringLiteral("\n")))
        << autostart.toStdString();
    // The installed share folder is on the child's data path, so the type is already known there
    // and no copy in the home is expected.
    EXPECT_FALSE(QFileInfo::exists(home + QStringLiteral("/.local/share/applications/vantora-themepackage.desktop")));
    EXPECT_FALSE(QFileInfo::exists(home + QStringLiteral("/.local/share/mime/packages/vantora-themepackage.xml")));

    // terminate() sends SIGTERM. A program that did not handle it would be reported as crashed, so
    // a normal exit with code 0 shows an orderly shutdown.
    child.process().terminate();
    ASSERT_TRUE(child.waitForExit(30000));
    EXPECT_EQ(child.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.process().exitCode(), 0);
}

TEST_F(Installed, QuillmarkOpensTheDefaultThemeFromThePrefix)
{
    VantoraChild child;
    ASSERT_TRUE(child.isValid());
    ASSERT_TRUE(child.start({QStringLiteral("editTheme:Default")}, file(QStringLiteral("bin/quillmark"))));
    // The designer is reached through a socket of this name in the child's runtime folder, so the
    // path is handed to sendTo directly.
    const QString socket = child.runtimeFolder() + QStringLiteral("FMTFrmQuillmark");
    // The wait also ends when the process is gone, so a designer that dies at start fails at once
    // and does not use up the full minute.
    ASSERT_TRUE(waitUntil(
        [&] {
            return child.process().state() == QProcess::NotRunning
                   || TextCommandClient::sendTo(socket, QStringLiteral("disabled_debug:"), 10000).status
                          == TextCommandClient::Status::Answered;
        },
        60000));
    // Tells the two ways out of the wait apart: only a designer that is still running can have
    // answered.
    ASSERT_EQ(child.process().state(), QProcess::Running);
    // Anchored at the start only, so the title may go on after the theme's name. The window is
    // polled for, since an answering socket does not mean that it is shown yet.
    EXPECT_TRUE(waitUntil([&] { return windowOf(child.processId(), QRegularExpression("^Quillmark - Default")) != 0; },
                          30000))
        << "the designer shows no theme";
    // The runtime has not run in this home, so opening the theme in the designer must be enough to
    // put it there.
    EXPECT_TRUE(QFileInfo(child.dataRoot() + QStringLiteral("Themes/Default/theme.vnt")).isFile());

    child.process().terminate();
    // Only the end of the process is awaited; how it exits is not checked here, unlike in the test
    // of the runtime.
    EXPECT_TRUE(child.waitForExit(30000));
}
