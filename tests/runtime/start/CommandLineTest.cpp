// The vantora program's command line, run as a user types it: help and
// version touch nothing, a wrong argument is refused with exit code 2, a
// package path is made absolute before it reaches the running instance, a
// missing package is told, "reload" typed by hand restarts the running one,
// and the program ends cleanly when its X server goes away.
#include "runtime/ProgramEntry.h"

#include "foundation/ThemePackage.h"
#include "platform/ipc/TextCommandClient.h"
#include "platform/ipc/TextCommandServer.h"
#include "platform/os/Asker.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include "ProgramFixture.h"
#include "support/PrivateXServer.h"
#include "support/SmallDisk.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

const QString MainClass = QStringLiteral("TFrmVTMain");

// A terminal for the program's stderr, as when a user types the command:
// the program then prints its failures and shows no message box.
class PseudoTerminal
{
public:
    PseudoTerminal()
    {
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0)
            return;
        m_slaveName = QString::fromLocal8Bit(::ptsname(m_master));
        // Held open here too, so the program's end never hangs the line up
        // before its text has been read.
        m_slave = ::open(::ptsname(m_master), O_RDWR | O_NOCTTY);
        ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    }
    ~PseudoTerminal()
    {
        if (m_slave >= 0)
            ::close(m_slave);
        if (m_master >= 0)
            ::close(m_master);
    }
    bool isValid() const { return m_slave >= 0; }
    QString slaveName() const { return m_slaveName; }
    // Everything written so far, with the terminal's CR LF as LF.
    QString take()
    {
        QByteArray bytes;
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(m_master, buffer, sizeof buffer);
            if (n <= 0)
                break;
            bytes.append(buffer, n);
        }
        return QString::fromLocal8Bit(bytes).remove(QLatin1Char('\r'));
    }

private:
    int m_master = -1;
    int m_slave = -1;
    QString m_slaveName;
};

struct RunResult
{
    int exitCode = -1;
    bool crashed = false;
    QString out;
    QString err;
};

class CommandLineTest : public ProgramFixture
{
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        m_work = m_home.path() + QStringLiteral("/work");
        ASSERT_TRUE(QDir().mkpath(m_work));
    }
    void TearDown() override
    {
        ProgramFixture::TearDown();
        // An instance that a reload started is no child of ours.
        if (const qint64 pid = lockHolder(); pid > 0) {
            ::kill(pid_t(pid), SIGTERM);
            if (!waitUntil([] { return !running(); }, 20000))
                ::kill(pid_t(pid), SIGKILL);
        }
    }

    // Runs the program to its end with stdout read and stderr on a terminal,
    // answering the test's own servers meanwhile.
    // program is one of the build's programs; stdoutFile, when given, takes
    // the standard output instead.
    RunResult run(const QStringList &arguments, int timeoutMs = 30000, const QString &program = "vantora",
                  const QProcessEnvironment &env = environment(), const QString &stdoutFile = {})
    {
        RunResult result;
        PseudoTerminal terminal;
        EXPECT_TRUE(terminal.isValid());
        QProcess process;
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(m_work);
        process.setStandardErrorFile(terminal.slaveName());
        if (!stdoutFile.isEmpty())
            process.setStandardOutputFile(stdoutFile);
        process.start(QStringLiteral(VT_BIN_DIR "/") + program, arguments);
        EXPECT_TRUE(process.waitForStarted(5000));
        QString err;
        const bool ended = waitUntil(
            [&] {
                err += terminal.take();
                return process.state() == QProcess::NotRunning;
            },
            timeoutMs);
        EXPECT_TRUE(ended) << arguments.join(' ').toStdString() << " did not end";
        if (!ended) {
            process.kill();
            process.waitForFinished(5000);
        }
        result.exitCode = process.exitCode();
        result.crashed = process.exitStatus() == QProcess::CrashExit;
        result.out = QString::fromLocal8Bit(process.readAllStandardOutput());
        result.err = err + terminal.take();
        return result;
    }

    // Every file and folder below the home, but the runtime folder itself
    // and the working folder.
    QStringList filesOfHome() const
    {
        QStringList found;
        QDir home(m_home.path());
        for (const QFileInfo &fi : home.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
            if (fi.fileName() == "run" || fi.fileName() == "work")
                continue;
            found << fi.fileName();
        }
        for (const QFileInfo &fi : QDir(m_runtime).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
            found << "run/" + fi.fileName();
        return found;
    }

    // A package made the way the designer packs a theme.
    bool makePackage(const QString &package)
    {
        const QString source = m_home.path() + "/src/";
        if (!WriteTestFile(source + "Themes/Foo/theme.vnt", R"({"name":"Foo"})")
            || !WriteTestFile(source + "Themes/Foo/layout.jui", "{}"))
            return false;
        QDir().mkpath(QFileInfo(package).absolutePath());
        return ZipFiles(package, {source + "Themes/Foo"}, source, ZipCompression::Deflate);
    }

    // A private X server for the program alone; its display number, empty
    // when it did not start.
    static QString startXServer(QProcess &xvfb)
    {
        xvfb.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        return StartPrivateXServer(xvfb);
    }

    qint64 lockHolder() const
    {
        const QByteArray lock = ReadTestFile(m_runtime + "/vantora/VantoraMutexFlag");
        return lock.isEmpty() ? 0 : lock.split('\n').first().toLongLong();
    }

    QString m_work;
};

} // namespace

TEST_F(CommandLineTest, OptionsAndWrongArgumentsEndWithoutStartingAnything)
{
    ASSERT_TRUE(QDir().mkpath(m_work + "/folder.vnp"));
    const QString help = "^Usage: vantora \\[COMMAND\\]\n";
    const struct Case
    {
        const char *what;
        QStringList arguments;
        int exitCode;
        QString out; // a pattern of stdout; empty: nothing printed there
        QString err; // a pattern of stderr, one line; empty: nothing printed there
    } cases[] = {
        {"help", {"--help"}, 0, help, {}},
        {"short help", {"-h"}, 0, help, {}},
        {"help beside a command", {"loadTheme:Default", "--help"}, 0, help, {}},
        {"version", {"--version"}, 0, "^vantora \\d+\\.\\d+\\.\\d+\\S*\n$", {}},
        {"unknown option", {"--bogus"}, 2, {}, "^vantora: unknown argument \"--bogus\"; see \"vantora --help\"\n$"},
        {"unknown command", {"play:song.mp3"}, 2, {}, "^vantora: unknown argument \"play:song.mp3\".*\n$"},
        {"a word", {"Default"}, 2, {}, "^vantora: unknown argument \"Default\".*\n$"},
        {"two arguments", {"loadTheme:A", "loadTheme:B"}, 2, {}, "^vantora: one argument is taken, 2 were given.*\n$"},
        {"unpack without a file", {"unpack:"}, 2, {}, "^vantora: \"unpack:\" needs the path of a theme package.*\n$"},
        // Made absolute against the working folder, and named.
        {"unpack of a missing file", {"unpack:missing.vnp"}, 1, {},
         "^vantora: cannot install the theme package \"" + QRegularExpression::escape(m_work)
             + "/missing.vnp\": it does not exist\n$"},
        {"unpack of a folder", {"unpack:folder.vnp"}, 1, {},
         "^vantora: cannot install the theme package \"" + QRegularExpression::escape(m_work)
             + "/folder.vnp\": it is no file\n$"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const RunResult r = run(c.arguments);
        EXPECT_FALSE(r.crashed);
        EXPECT_EQ(r.exitCode, c.exitCode);
        if (c.out.isEmpty())
            EXPECT_EQ(r.out, "");
        else
            EXPECT_TRUE(QRegularExpression(c.out).match(r.out).hasMatch()) << r.out.toStdString();
        if (c.err.isEmpty())
            EXPECT_EQ(r.err, "");
        else
            EXPECT_TRUE(QRegularExpression(c.err).match(r.err).hasMatch()) << r.err.toStdString();
        // No data folder, no default theme, no settings, no autostart entry,
        // no lock or socket.
        EXPECT_EQ(filesOfHome(), QStringList{}) << filesOfHome().join(", ").toStdString();
    }

    // The help names what a start takes and where the program keeps things.
    const RunResult r = run({"--help"});
    for (const QString &part : {QString("unpack:FILE"), QString("loadTheme:NAME"), QString("showMsg:TEXT"),
                                QString("reload"), QString("--version"), m_dataRoot, m_runtime + "/vantora/",
                                MainClass})
        EXPECT_TRUE(r.out.contains(part)) << part.toStdString();
}

// Both programs answer the options every command of the system takes the
// same way: the package's version, the usage, exit code 2 for an option
// they do not know, a failure to write said with a non-zero exit code, and
// one line rather than the toolkit's abort where no window can be shown.
TEST_F(CommandLineTest, BothProgramsFollowTheSystemsConventions)
{
    QProcessEnvironment noDisplay = environment();
    noDisplay.remove("QT_QPA_PLATFORM");
    noDisplay.remove("DISPLAY");
    QProcessEnvironment deadDisplay = noDisplay;
    deadDisplay.insert("DISPLAY", ":65001");
    const struct Case
    {
        const char *what;
        QStringList arguments;
        QProcessEnvironment env;
        QString stdoutFile;
        int exitCode;
        QString out; // a pattern of stdout (%1 the program); empty: nothing printed there
        QString err; // a pattern of stderr, one line; empty: nothing printed there
    } cases[] = {
        {"version", {"--version"}, environment(), {}, 0, "^%1 " VT_VERSION_TEXT "\n$", {}},
        {"help", {"--help"}, environment(), {}, 0, "^Usage: %1 \\[", {}},
        {"help without a display", {"-h"}, noDisplay, {}, 0, "^Usage: %1 \\[", {}},
        {"unknown option", {"--bogus"}, environment(), {}, 2, {}, "^%1: unknown \\S+ \"--bogus\"; see \"%1 --help\"\n$"},
        {"help into a full disk", {"--help"}, environment(), "/dev/full", 1, {},
         "^%1: cannot write to standard output: No space left on device\n$"},
        {"version into a full disk", {"--version"}, environment(), "/dev/full", 1, {}, "^%1: cannot write"},
        {"no display", {}, noDisplay, {}, 1, {}, "^%1: no X display to show windows on: DISPLAY is not set.*\n$"},
        {"a display that is not there", {}, deadDisplay, {}, 1, {},
         "^%1: cannot open the X display \":65001\"\n$"},
    };
    for (const char *program : {"vantora", "quillmark"}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(program) + ": " + c.what);
            const RunResult r = run(c.arguments, 30000, program, c.env, c.stdoutFile);
            EXPECT_FALSE(r.crashed);
            EXPECT_EQ(r.exitCode, c.exitCode);
            if (c.out.isEmpty())
                EXPECT_EQ(r.out, "");
            else
                EXPECT_TRUE(QRegularExpression(c.out.arg(program)).match(r.out).hasMatch()) << r.out.toStdString();
            if (c.err.isEmpty())
                EXPECT_EQ(r.err, "");
            else
                EXPECT_TRUE(QRegularExpression(c.err.arg(program)).match(r.err).hasMatch()) << r.err.toStdString();
            EXPECT_EQ(filesOfHome(), QStringList{}) << filesOfHome().join(", ").toStdString();
        }
    }
    // The designer's help names what it takes and where it keeps things.
    const RunResult r = run({"--help"}, 30000, "quillmark");
    for (const QString &part : {QString("editTheme:NAME"), QString("--version"), m_dataRoot, m_runtime + "/vantora/",
                                QString("FMTFrmQuillmark")})
        EXPECT_TRUE(r.out.contains(part)) << part.toStdString() << " in " << r.out.toStdString();
}

TEST_F(CommandLineTest, ARelativePackagePathReachesTheRunningInstanceAbsolute)
{
    // The running instance: a socket that answers like the program's.
    QStringList heard;
    TextCommandServer server([&heard](const QString &text) {
        heard << text;
        return true;
    });
    ASSERT_TRUE(server.listen(MainClass));
    ASSERT_TRUE(makePackage(m_work + "/themes/Foo.vnp"));

    const RunResult r = run({"unpack:themes/Foo.vnp"});
    EXPECT_EQ(r.exitCode, 0);
    // Handed over: nothing to say.
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(heard, QStringList{"unpack:" + m_work + "/themes/Foo.vnp"});
    // The program that handed it over never set up a data folder.
    EXPECT_FALSE(QFileInfo::exists(m_dataRoot));
}

// Typed in a terminal while Vantora runs: a package that would be refused,
// or one the running Vantora did not install, is told there with exit code
// 1, as a missing one is; one it installed is handed over without a word.
TEST_F(CommandLineTest, APackageTheRunningInstanceDoesNotInstallIsToldWithExitCodeOne)
{
    bool installs = true;
    QStringList heard;
    TextCommandServer server([&](const QString &text) {
        heard << text;
        return installs;
    });
    ASSERT_TRUE(server.listen(MainClass));
    ASSERT_TRUE(WriteTestFile(m_work + "/bad.vnp", "not a zip archive"));
    ASSERT_TRUE(makePackage(m_work + "/Foo.vnp"));
    const struct
    {
        const char *what;
        const char *argument;
        bool installs;
        int exitCode;
        QString err; // a pattern
        bool handedOver;
    } cases[] = {
        {"no zip archive", "unpack:bad.vnp", true, 1,
         "^vantora: cannot install the theme package \"" + QRegularExpression::escape(m_work)
             + "/bad.vnp\": The package \"bad.vnp\" is not a readable zip archive.*\n$",
         false},
        {"the running Vantora installs it", "unpack:Foo.vnp", true, 0, "^$", true},
        {"the running Vantora installs nothing", "unpack:Foo.vnp", false, 1,
         "^vantora: the running Vantora did not install the theme package \"" + QRegularExpression::escape(m_work)
             + "/Foo.vnp\"\\.\n$",
         true},
    };
    for (const auto &c : cases) {
        heard.clear();
        installs = c.installs;
        const RunResult r = run({c.argument});
        EXPECT_EQ(r.exitCode, c.exitCode) << c.what;
        EXPECT_TRUE(QRegularExpression(c.err).match(r.err).hasMatch()) << c.what << ": " << r.err.toStdString();
        EXPECT_EQ(heard.size(), c.handedOver ? 1 : 0) << c.what;
    }
}

TEST_F(CommandLineTest, ABadPackageTypedWhileVantoraRunsIsToldAndVantoraGoesOn)
{
    prepareDataFolder();
    QProcess *first = start({});
    ASSERT_TRUE(waitUntil(running, 30000)) << "the first instance never listened";
    ASSERT_TRUE(WriteTestFile(m_work + "/bad.vnp", "not a zip archive"));
    const RunResult r = run({"unpack:bad.vnp"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.startsWith("vantora: cannot install the theme package \"" + m_work + "/bad.vnp\": "))
        << r.err.toStdString();
    EXPECT_EQ(first->state(), QProcess::Running);
    EXPECT_EQ(storedThemeName(), QStringLiteral("Default"));
}

TEST_F(CommandLineTest, ReloadTypedByHandRestartsTheRunningInstance)
{
    prepareDataFolder();
    QProcess *first = start({}, environment(), m_work);
    ASSERT_TRUE(waitUntil(running, 30000));
    const qint64 firstPid = first->processId();
    EXPECT_EQ(lockHolder(), firstPid);

    // A second plain start says so and ends.
    const RunResult second = run({});
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_EQ(second.err, "vantora: Vantora runs already.\n");

    QElapsedTimer clock;
    clock.start();
    const RunResult reload = run({"reload"});
    EXPECT_EQ(reload.exitCode, 0);
    EXPECT_EQ(reload.err, "");
    // At once, not after the 10 s of waiting for a lock.
    EXPECT_LT(clock.elapsed(), 9000);

    // The running instance ends and a new one takes its place.
    EXPECT_TRUE(waitUntil([&] { return first->state() == QProcess::NotRunning; }, 20000));
    EXPECT_EQ(first->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first->exitCode(), 0);
    EXPECT_TRUE(waitUntil(
        [&] { return lockHolder() > 0 && lockHolder() != firstPid && running(); },
        30000));
    EXPECT_TRUE(waitUntil([&] { return storedThemeName() == "Default"; }, 20000));
}

TEST_F(CommandLineTest, ThePackageOfTheFileManagerIsToldMissingInABox)
{
    // Started from a file manager, stderr is no terminal: the user sees the box.
    ScriptedAsker asker;
    SetAsker(&asker);
    ReportStartFailure("cannot install the theme package \"/x/Foo.vnp\": it does not exist", false);
    ReportStartFailure("typed in a terminal", true);
    SetAsker(nullptr);
    ASSERT_EQ(asker.requests().size(), 1);
    EXPECT_EQ(asker.requests()[0].text, "cannot install the theme package \"/x/Foo.vnp\": it does not exist");
    EXPECT_EQ(asker.requests()[0].icon, AskRequest::Icon::Error);
}

TEST_F(CommandLineTest, TheProgramEndsCleanlyWhenItsXServerGoesAway)
{
    if (QStandardPaths::findExecutable("Xvfb").isEmpty())
        GTEST_SKIP() << "no Xvfb";
    prepareDataFolder();

    QProcess xvfb;
    const QString display = startXServer(xvfb);
    ASSERT_FALSE(display.isEmpty());

    QProcessEnvironment env = environment("xcb");
    env.insert("DISPLAY", ":" + display);
    QProcess *vantora = start({}, env, m_work);
    ASSERT_TRUE(waitUntil(running, 30000));
    // Its theme is up, the mouse hook and the watcher run.
    ASSERT_TRUE(waitUntil([&] { return storedThemeName() == "Default"; }, 20000));
    QThread::msleep(2000);

    const QDateTime gone = QDateTime::currentDateTime();
    QThread::msleep(20);
    xvfb.kill();
    xvfb.waitForFinished(5000);

    ASSERT_TRUE(waitUntil([&] { return vantora->state() == QProcess::NotRunning; }, 30000));
    EXPECT_EQ(vantora->exitStatus(), QProcess::NormalExit) << "ended by a signal";
    EXPECT_EQ(vantora->exitCode(), 0);
    // Its settings were written on the way out, and lock and socket are free.
    EXPECT_GE(QFileInfo(m_dataRoot + "settings.ini").lastModified(), gone);
    EXPECT_EQ(storedThemeName(), "Default");
    EXPECT_FALSE(running());
    EXPECT_EQ(lockHolder(), 0);
}

TEST_F(CommandLineTest, TheProgramEndsEveryTimeTheSessionEnds)
{
    // At logout the session asks the program to end and takes the X server
    // away a moment later, while the program is on its way out.
    if (QStandardPaths::findExecutable("Xvfb").isEmpty())
        GTEST_SKIP() << "no Xvfb";
    prepareDataFolder();
    const int runs = qEnvironmentVariableIsSet("VT_SESSION_END_RUNS")
                         ? qEnvironmentVariableIntValue("VT_SESSION_END_RUNS")
                         : 4;
    int endedInTime = 0;
    qint64 slowestMs = 0;
    for (int run = 0; run < runs; ++run) {
        SCOPED_TRACE(run);
        QProcess xvfb;
        const QString display = startXServer(xvfb);
        ASSERT_FALSE(display.isEmpty());
        QProcessEnvironment env = environment("xcb");
        env.insert("DISPLAY", ":" + display);
        QProcess vantora;
        vantora.setProcessEnvironment(env);
        vantora.setWorkingDirectory(m_work);
        vantora.start(QStringLiteral(VT_BIN_DIR "/vantora"), {});
        ASSERT_TRUE(vantora.waitForStarted(5000));
        // The next start is not told "Vantora runs already".
        ASSERT_TRUE(waitUntil(running, 30000))
            << "the program did not take commands; it is " << (vantora.state() == QProcess::NotRunning ? "ended" : "running")
            << " and wrote: " << vantora.readAllStandardError().toStdString();
        ASSERT_TRUE(waitUntil([&] { return storedThemeName() == "Default"; }, 20000));
        // The mouse hook and the watcher run from the event loop on.
        QThread::msleep(1500);

        ::kill(pid_t(vantora.processId()), SIGTERM);
        // A different moment each run, from at once to a quarter second.
        QThread::msleep((run * 53) % 250);
        xvfb.kill();
        QElapsedTimer clock;
        clock.start();
        const bool ended = vantora.waitForFinished(15000);
        slowestMs = std::max(slowestMs, clock.elapsed());
        xvfb.waitForFinished(5000);
        const QString err = QString::fromUtf8(vantora.readAllStandardError());
        EXPECT_TRUE(ended) << "the program hangs after the session ended";
        if (!ended) {
            vantora.kill();
            vantora.waitForFinished(5000);
            continue;
        }
        EXPECT_EQ(vantora.exitStatus(), QProcess::NormalExit) << qPrintable(err);
        EXPECT_EQ(vantora.exitCode(), 0) << qPrintable(err);
        // It ended on its own, not by its last-resort guard.
        EXPECT_FALSE(err.contains("grace time")) << qPrintable(err);
        EXPECT_EQ(storedThemeName(), "Default");
        if (ended && !err.contains("grace time"))
            ++endedInTime;
    }
    std::printf("the program ended by itself within %lld ms in %d of %d session ends\n",
                static_cast<long long>(slowestMs), endedInTime, runs);
    EXPECT_EQ(endedInTime, runs);
}

TEST_F(CommandLineTest, AStartOnAFullOrReadOnlyDataFolderSaysWhatIsWrong)
{
    SmallDisk disk(2 << 20);
    VT_REQUIRE_SMALL_DISK(disk);
    // The data folder on the small disk.
    const QString documents = m_home.path() + "/Documents";
    QDir(documents).removeRecursively();
    ASSERT_TRUE(QFile::link(disk.path(), documents));
    prepareDataFolder();
    const QByteArray settings = ReadTestFile(m_dataRoot + "settings.ini");
    const struct
    {
        const char *name;
        bool readOnly;
        const char *reason;
    } cases[] = {
        {"Full", false, "No space left on device"},
        {"ReadOnly", true, "Read-only file system"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.readOnly ? disk.setReadOnly(true) : disk.fill());
        QProcess vantora;
        vantora.setProcessEnvironment(environment());
        vantora.start(QStringLiteral(VT_BIN_DIR "/vantora"), {});
        ASSERT_TRUE(vantora.waitForStarted(5000));
        QString err;
        // The message comes before anything else of the start.
        EXPECT_TRUE(waitUntil(
            [&] {
                err += QString::fromUtf8(vantora.readAllStandardError());
                return err.contains("cannot write in its data folder");
            },
            30000))
            << qPrintable(err);
        EXPECT_TRUE(err.contains(QDir::toNativeSeparators(m_dataRoot))) << qPrintable(err);
        EXPECT_TRUE(err.contains(c.reason)) << qPrintable(err);
        EXPECT_EQ(err.count("cannot write in its data folder"), 1);
        ::kill(pid_t(vantora.processId()), SIGTERM);
        EXPECT_TRUE(vantora.waitForFinished(20000));
        EXPECT_EQ(ReadTestFile(m_dataRoot + "settings.ini"), settings);
        if (c.readOnly)
            ASSERT_TRUE(disk.setReadOnly(false));
        else
            disk.unfill();
    }
}
