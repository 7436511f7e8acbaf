// Text commands to the peer program over the local sockets, starting the peer
// when it is absent, and showing a package in the file manager over D-Bus.
#include "themes/ThemeCatalogue.h"
#include "foundation/Paths.h"
#include "platform/ipc/TextCommandServer.h"
#include "platform/os/Launcher.h"
#include "support/PrivateHome.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QProcess>
#include <QSysInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <future>

namespace {

// Turns the event loop (where the servers live) until the future is ready.
template <typename T>
T waitFor(std::future<T> &future)
{
    QElapsedTimer clock;
    clock.start();
    while (future.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready && clock.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return future.get();
}

bool spinUntil(const std::function<bool()> &done, int ms = 10000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

class PeerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(runtimeDir.isValid());
        QFile::setPermissions(runtimeDir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        oldRuntimeDir = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", runtimeDir.path().toUtf8());
        SetExePath("/opt/vantora/bin");
        SetLauncher(&launcher);
    }
    void TearDown() override
    {
        SetLauncher(nullptr);
        qputenv("XDG_RUNTIME_DIR", oldRuntimeDir);
    }

    // Sends from a worker thread: the server answers on this one.
    bool sendInBackground(bool (*send)(const QString &, bool), const QString &text, bool start)
    {
        auto done = std::async(std::launch::async, [=] { return send(text, start); });
        return waitFor(done);
    }

    QTemporaryDir runtimeDir;
    QByteArray oldRuntimeDir;
    RecordingLauncher launcher;
};

TEST_F(PeerTest, ARunningPeerGetsTheCommand)
{
    QStringList heard;
    TextCommandServer designer([&](const QString &text) {
        heard << text;
        return true;
    });
    ASSERT_TRUE(designer.listen(DesignerWindowClass));
    EXPECT_TRUE(sendInBackground(&SendToDesigner, "edittheme:Blue Sky", true));
    EXPECT_EQ(heard, QStringList{"edittheme:Blue Sky"});
    EXPECT_TRUE(launcher.calls().isEmpty());

    TextCommandServer runtime([&](const QString &text) {
        heard << "runtime " + text;
        return false; // an unknown command still reached the peer
    });
    ASSERT_TRUE(runtime.listen(RuntimeWindowClass));
    EXPECT_TRUE(sendInBackground(&SendToRuntime, "disabled_debug", true));
    EXPECT_EQ(heard.last(), "runtime disabled_debug");
    EXPECT_TRUE(launcher.calls().isEmpty());

    // A second runtime start hands its package on and goes on starting.
    auto forwarded = std::async(std::launch::async, [] {
        return ForwardUnpackCmdLine({"vantora", "  UNPACK:/home/u/x y.vnp"});
    });
    EXPECT_FALSE(waitFor(forwarded));
    EXPECT_EQ(heard.last(), "runtime   UNPACK:/home/u/x y.vnp");
    const int count = int(heard.size());
    auto other = std::async(std::launch::async, [] { return ForwardUnpackCmdLine({"vantora", "reload"}); });
    EXPECT_FALSE(waitFor(other));
    EXPECT_EQ(heard.size(), count);
}

TEST_F(PeerTest, AnAbsentPeerIsStartedWithTheCommandAsOneArgument)
{
    EXPECT_FALSE(SendToDesigner("edittheme:Blue", false));
    EXPECT_TRUE(launcher.calls().isEmpty());

    EXPECT_TRUE(SendToDesigner("edittheme:My \"Theme\"; rm -rf ~", true));
    EXPECT_TRUE(SendToRuntime("debugtheme:Blue", true));
    EXPECT_TRUE(SendToRuntime("disabled_debug", true));
    EXPECT_FALSE(ForwardUnpackCmdLine({"vantora", "unpack:/x.vnp"}));
    EXPECT_EQ(launcher.calls(),
              (QStringList{"start /opt/vantora/bin/quillmark [edittheme:My \"Theme\"; rm -rf ~] in /opt/vantora/bin/",
                           "start /opt/vantora/bin/vantora [debugtheme:Blue] in /opt/vantora/bin/",
                           "start /opt/vantora/bin/vantora [] in /opt/vantora/bin/"}));
}

// A runtime that holds its lock but does not listen yet is starting: a
// command waits for it instead of starting a second runtime (which would
// find the first running and end without the command); a lock whose holder
// is gone is no reason to wait, and a holder that never listens is given
// up on.
TEST_F(PeerTest, ACommandForARuntimeThatIsStartingWaitsForIt)
{
    QProcess alive;
    alive.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    ASSERT_TRUE(alive.waitForStarted(5000));
    QProcess gone;
    gone.start(QStringLiteral("true"));
    ASSERT_TRUE(gone.waitForFinished(5000));
    const struct
    {
        const char *what;
        qint64 holder; // the process the lock file names
        bool listensLater;
        bool sent;
        QStringList started;
        int atLeastMs, atMostMs;
    } cases[] = {
        {"starting, then listening", alive.processId(), true, true, {}, 400, 8000},
        {"a lock left by a process that ended", gone.processId(), false, true,
         {"start /opt/vantora/bin/vantora [debugtheme:Blue] in /opt/vantora/bin/"}, 0, 3000},
        {"holding the lock but never listening", alive.processId(), false, false, {}, RuntimeInstanceWaitMs - 500,
         RuntimeInstanceWaitMs + 8000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        launcher.clear();
        ASSERT_TRUE(WriteTestFile(runtimeDir.path() + "/vantora/" + RuntimeInstanceLock,
                                  QByteArray::number(c.holder) + "\nvantora\n" + QSysInfo::machineHostName().toUtf8()
                                      + "\n"));
        QStringList heard;
        TextCommandServer runtime([&](const QString &text) {
            heard << text;
            return true;
        });
        QElapsedTimer clock;
        clock.start();
        auto sent = std::async(std::launch::async, [] { return SendToRuntime("debugtheme:Blue", true); });
        if (c.listensLater) {
            spinUntil([] { return false; }, 500);
            ASSERT_TRUE(runtime.listen(RuntimeWindowClass));
        }
        EXPECT_EQ(waitFor(sent), c.sent);
        EXPECT_GE(clock.elapsed(), c.atLeastMs);
        EXPECT_LE(clock.elapsed(), c.atMostMs);
        EXPECT_EQ(heard, c.listensLater ? QStringList{"debugtheme:Blue"} : QStringList{});
        EXPECT_EQ(launcher.calls(), c.started);
        runtime.close();
    }
    alive.kill();
    alive.waitForFinished(5000);
}

// The file manager's D-Bus object, as file managers publish it.
class FakeFileManager : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QStringList shown;
public Q_SLOTS:
    void ShowItems(const QStringList &uris, const QString &startupId)
    {
        Q_UNUSED(startupId);
        shown += uris;
    }
};

// Where neither a file manager nor anything that opens a folder is
// installed, the caller hears of it, so that the user can be told where the
// package went; where one opens, nothing else is said.
TEST_F(PeerTest, APackageNoFileManagerShowsIsReported)
{
    class NothingOpens : public RecordingLauncher
    {
    public:
        bool openUrl(const QUrl &url) override
        {
            RecordingLauncher::openUrl(url);
            return false;
        }
    } nothingOpens;
    const QDBusConnection none = QDBusConnection::connectToBus("unix:path=/nonexistent/bus", "no-bus-2");
    for (const bool opens : {true, false}) {
        SetLauncher(opens ? static_cast<Launcher *>(&launcher) : &nothingOpens);
        int told = 0;
        ShowInFileManager("/data/Packaged/Blue.vnp", none, [&told] { ++told; });
        EXPECT_EQ(told, opens ? 0 : 1) << (opens ? "a folder opens" : "nothing opens");
    }
    SetLauncher(&launcher);
    QDBusConnection::disconnectFromBus("no-bus-2");
}

TEST_F(PeerTest, PackagesAreShownInTheFileManager)
{
    // Without a bus the folder is opened.
    const QDBusConnection none = QDBusConnection::connectToBus("unix:path=/nonexistent/bus", "no-bus");
    ShowInFileManager("/data/Packaged/Blue.vnp", none);
    EXPECT_EQ(launcher.calls(), QStringList{"open file:///data/Packaged"});
    QDBusConnection::disconnectFromBus("no-bus");

    const QString daemon = QStandardPaths::findExecutable("dbus-daemon");
    if (daemon.isEmpty())
        GTEST_SKIP() << "no dbus-daemon to run a private session bus";
    QProcess bus;
    bus.start(daemon, {"--session", "--nofork", "--print-address=1"});
    ASSERT_TRUE(bus.waitForReadyRead(10000));
    const QString address = QString::fromUtf8(bus.readLine()).trimmed();
    {
        QDBusConnection client = QDBusConnection::connectToBus(address, "client");
        QDBusConnection service = QDBusConnection::connectToBus(address, "service");
        ASSERT_TRUE(client.isConnected());
        FakeFileManager manager;
        ASSERT_TRUE(service.registerObject("/org/freedesktop/FileManager1", &manager,
                                           QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(service.registerService("org.freedesktop.FileManager1"));

        launcher.clear();
        ShowInFileManager("/data/Packaged/Blue Sky.vnp", client);
        EXPECT_TRUE(spinUntil([&] { return !manager.shown.isEmpty(); }));
        EXPECT_EQ(manager.shown, QStringList{QUrl::fromLocalFile("/data/Packaged/Blue Sky.vnp").toString()});

        // A bus without a file manager: the folder is opened after all.
        service.unregisterService("org.freedesktop.FileManager1");
        ShowInFileManager("/data/Packaged/Red.vnp", client);
        EXPECT_TRUE(spinUntil([&] { return !launcher.calls().isEmpty(); }));
        EXPECT_EQ(launcher.calls(), QStringList{"open file:///data/Packaged"});
        EXPECT_EQ(manager.shown.size(), 1);
    }
    QDBusConnection::disconnectFromBus("client");
    QDBusConnection::disconnectFromBus("service");
    bus.terminate();
    bus.waitForFinished(5000);
}

} // namespace

#include "PeerTest.moc"
