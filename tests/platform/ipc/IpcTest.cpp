// The runtime folder, the single-instance lock and the text-command wire
// format, in process: the server runs on the test's event loop, clients on
// other threads (a blocking client on the server's own thread would only
// time out).
#include "platform/ipc/LocalSocket.h"
#include "platform/ipc/RuntimeFolder.h"
#include "platform/ipc/SingleInstance.h"
#include "platform/ipc/TextCommandClient.h"
#include "platform/ipc/TextCommandInbox.h"
#include "platform/ipc/TextCommandServer.h"
#include "platform/ipc/TextCommandWire.h"
#include "support/PrivateHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Keeps the event loop turning until the future is ready.
template <typename T>
T waitFor(std::future<T> &future, int timeoutMs = 20000)
{
    QElapsedTimer clock;
    clock.start();
    while (future.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready
           && clock.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return future.get();
}

void spin(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// A client that writes raw bytes and reports whether a reply byte came back
// (-1: the connection was closed without one).
int rawExchange(const QString &path, const QByteArray &bytes, bool closeAfterWrite = false)
{
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(2000))
        return -2;
    socket.write(bytes);
    socket.waitForBytesWritten(2000);
    if (closeAfterWrite) {
        socket.disconnectFromServer();
        return -1;
    }
    if (!socket.waitForReadyRead(3000) || socket.bytesAvailable() < 1)
        return -1;
    char c = 0;
    socket.read(&c, 1);
    return c;
}

QByteArray header(quint32 length)
{
    QByteArray h(4, Qt::Uninitialized);
    qToBigEndian<quint32>(length, h.data());
    return h;
}

class RuntimeDirFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_saved = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", m_dir.path().toUtf8());
    }
    void TearDown() override { qputenv("XDG_RUNTIME_DIR", m_saved); }
    QTemporaryDir m_dir;
    QByteArray m_saved;
};

} // namespace

using RuntimeFolderTest = RuntimeDirFixture;

TEST_F(RuntimeFolderTest, IsCreatedPrivateAndRefusedWhenNotOurs)
{
    const QString folder = m_dir.path() + QStringLiteral("/vantora");
    QString error;
    EXPECT_EQ(RuntimeFolder::path(&error), folder + QLatin1Char('/')) << error.toStdString();
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // Widened by someone: made private again.
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    EXPECT_FALSE(RuntimeFolder::path().isEmpty());
    ::stat(QFile::encodeName(folder).constData(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    EXPECT_EQ(RuntimeFolder::socketPath(QStringLiteral("TFrmVTMain")),
              folder + QStringLiteral("/TFrmVTMain"));

    // Owned by another user: refused, nothing to listen on.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), 65534, 65534), 0);
        error.clear();
        EXPECT_TRUE(RuntimeFolder::path(&error).isEmpty());
        EXPECT_TRUE(error.contains(QStringLiteral("another user"))) << error.toStdString();
        TextCommandServer server([](const QString &) { return true; });
        EXPECT_FALSE(server.listen(QStringLiteral("TFrmVTMain")));
        SingleInstance instance(QStringLiteral("test.lock"));
        EXPECT_FALSE(instance.tryLock());
        EXPECT_FALSE(instance.heldByAnother());
        ::chown(QFile::encodeName(folder).constData(), 0, 0);
    }

    // A link planted in its place is refused too.
    QDir(folder).removeRecursively();
    QDir().mkpath(m_dir.path() + QStringLiteral("/elsewhere"));
    ASSERT_TRUE(QFile::link(m_dir.path() + QStringLiteral("/elsewhere"), folder));
    EXPECT_TRUE(RuntimeFolder::path().isEmpty());
}

using SingleInstanceTest = RuntimeDirFixture;

TEST_F(SingleInstanceTest, SecondHolderFailsAndWaitsForRelease)
{
    SingleInstance first(QStringLiteral("test.lock"));
    ASSERT_TRUE(first.tryLock()) << first.errorString().toStdString();
    SingleInstance second(QStringLiteral("test.lock"));
    EXPECT_FALSE(second.tryLock());
    EXPECT_TRUE(second.heldByAnother());
    EXPECT_FALSE(second.errorString().isEmpty());

    // A waiting lock succeeds once the holder lets go inside the wait.
    std::thread releaser([&] {
        QThread::msleep(300);
        first.unlock();
    });
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(second.tryLock(5000));
    EXPECT_LT(clock.elapsed(), 4000);
    releaser.join();
    EXPECT_TRUE(second.isLocked());
}

TEST_F(SingleInstanceTest, ALockFileThatNoProcessHoldsIsTakenOver)
{
    // What a holder writes into its lock file, taken from a lock of this
    // process in a folder of its own.
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    QByteArrayList lines;
    {
        QLockFile own(scratch.path() + QStringLiteral("/own.lock"));
        ASSERT_TRUE(own.tryLock(0));
        QFile f(scratch.path() + QStringLiteral("/own.lock"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        lines = f.readAll().split('\n');
    }
    ASSERT_GE(lines.size(), 3);
    QProcess ended;
    ended.start(QStringLiteral("true"), {});
    ASSERT_TRUE(ended.waitForFinished(5000));
    const QByteArray deadPid = QByteArray::number(ended.processId());

    auto with = [&](int line, const QByteArray &text) {
        QByteArrayList changed = lines;
        changed[line] = text;
        return changed.join('\n');
    };
    struct Case
    {
        const char *name;
        QByteArray content;
    };
    const Case cases[] = {
        // The id of a process that has ended.
        {"EndedProcess", with(0, deadPid)},
        // The id that this very process (of the same name) now has, as after
        // a restart of the machine.
        {"IdGivenToARunningProcess", lines.join('\n')},
        // Another host's name: the id cannot be asked about.
        {"OtherHost", with(2, "some-other-host")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SingleInstance probe(QStringLiteral("left.lock"));
        ASSERT_TRUE(probe.tryLock()) << probe.errorString().toStdString();
        const QString path = probe.lockPath();
        probe.unlock();
        ASSERT_TRUE(WriteTestFile(path, c.content));

        SingleInstance next(QStringLiteral("left.lock"));
        EXPECT_TRUE(next.tryLock(0)) << next.errorString().toStdString();
        EXPECT_TRUE(next.isLocked());
        // And it is truly held: a third start is refused.
        SingleInstance third(QStringLiteral("left.lock"));
        EXPECT_FALSE(third.tryLock(0));
        EXPECT_TRUE(third.heldByAnother());
    }
}

class WireTest : public RuntimeDirFixture
{
protected:
    void SetUp() override
    {
        RuntimeDirFixture::SetUp();
        m_server = std::make_unique<TextCommandServer>([this](const QString &text) {
            m_received << text;
            return text == QStringLiteral("loadtheme:Default");
        });
        QString error;
        ASSERT_TRUE(m_server->listen(QStringLiteral("TFrmVTMain"), &error)) << error.toStdString();
        m_path = m_server->socketPath();
    }
    std::unique_ptr<TextCommandServer> m_server;
    QStringList m_received;
    QString m_path;
};

TEST_F(WireTest, AnswersOneForAKnownCommandAndZeroOtherwise)
{
    struct Case
    {
        QString text;
        TextCommandClient::Status status;
        bool result;
    };
    const QList<Case> cases = {
        {QStringLiteral("loadtheme:Default"), TextCommandClient::Status::Answered, true},
        {QStringLiteral("nosuchcommand:x"), TextCommandClient::Status::Answered, false},
        {QString(), TextCommandClient::Status::Answered, false},
        {QString::fromUtf8("showMsg:\u4e2d\u6587"), TextCommandClient::Status::Answered, false},
        {QString(TextCommandWire::MaxTextBytes + 1, QLatin1Char('x')),
         TextCommandClient::Status::Refused, false},
    };
    for (const Case &c : cases) {
        auto future = std::async(std::launch::async, [&] {
            return TextCommandClient::send(QStringLiteral("TFrmVTMain"), c.text);
        });
        const TextCommandClient::Reply reply = waitFor(future);
        EXPECT_EQ(reply.status, c.status) << c.text.left(40).toStdString();
        EXPECT_EQ(reply.result, c.result) << c.text.left(40).toStdString();
    }
    // The long text never reached the receiver; the others arrived intact.
    EXPECT_EQ(m_received, (QStringList{QStringLiteral("loadtheme:Default"),
                                       QStringLiteral("nosuchcommand:x"), QString(),
                                       QString::fromUtf8("showMsg:\u4e2d\u6587")}));
}

TEST_F(WireTest, ClientWithoutServerSeesNoWindow)
{
    m_server->close();
    EXPECT_FALSE(QFile::exists(m_path));
    EXPECT_FALSE(TextCommandClient::isRunning(QStringLiteral("TFrmVTMain")));
    const auto reply = TextCommandClient::send(QStringLiteral("TFrmVTMain"), QStringLiteral("a:b"));
    EXPECT_EQ(reply.status, TextCommandClient::Status::NotRunning);
}

TEST_F(WireTest, MalformedFramesAreDroppedWithoutEffect)
{
    const QByteArray valid = TextCommandWire::encodeFrame(QStringLiteral("loadtheme:Default"));
    struct Case
    {
        const char *what;
        QByteArray bytes;
        bool closeAfterWrite;
    };
    const QList<Case> cases = {
        {"length above 64 KiB", header(TextCommandWire::MaxTextBytes + 1) + QByteArray(100, 'x'),
         false},
        {"huge length", header(0xFFFFFFFFu), false},
        {"bytes beyond the frame", valid + QByteArray("junk"), false},
        {"cut short, then closed", header(40) + QByteArray("loadtheme:Default"), true},
        {"not UTF-8", header(4) + QByteArray("\xFF\xFE\xFD\xFC", 4), false},
    };
    for (const Case &c : cases) {
        auto future = std::async(std::launch::async,
                                 [&] { return rawExchange(m_path, c.bytes, c.closeAfterWrite); });
        EXPECT_EQ(waitFor(future), -1) << c.what;
    }
    spin(100);
    EXPECT_TRUE(m_received.isEmpty()) << m_received.join(QLatin1Char('|')).toStdString();

    // A frame that never completes is dropped after the frame timeout.
    m_server->setFrameTimeout(200);
    auto stalled = std::async(std::launch::async, [&] {
        QLocalSocket socket;
        socket.connectToServer(m_path);
        socket.waitForConnected(2000);
        socket.write(header(10) + QByteArray("abc"));
        socket.waitForBytesWritten(1000);
        return socket.waitForDisconnected(3000);
    });
    EXPECT_TRUE(waitFor(stalled));
    EXPECT_TRUE(m_received.isEmpty());

    // The server still works after all that; a text ends at its first NUL.
    auto good = std::async(std::launch::async, [&] {
        return rawExchange(m_path, TextCommandWire::encodeFrame(
                                       QStringLiteral("loadtheme:Default") + QChar(u'\0') + "x"));
    });
    EXPECT_EQ(waitFor(good), 1);
    EXPECT_EQ(m_received, QStringList{QStringLiteral("loadtheme:Default")});
}

// A sender that gives up before its reply (a command line killed while the
// program asks the user something) still has its command run, and the
// server, whose reply finds the socket closed, answers the next.
TEST_F(WireTest, ASenderThatLeavesBeforeItsReplyStillHasItsCommandRun)
{
    // Only this user may use the socket.
    EXPECT_EQ(QFile::permissions(m_path) & (QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther),
              QFileDevice::Permissions());
    m_server = std::make_unique<TextCommandServer>([this](const QString &text) {
        m_received << text;
        QEventLoop loop; // the sender leaves meanwhile
        QTimer::singleShot(200, &loop, &QEventLoop::quit);
        loop.exec();
        return true;
    });
    ASSERT_TRUE(m_server->listen(QStringLiteral("TFrmVTMain")));
    auto leaving = std::async(std::launch::async, [&] {
        return rawExchange(m_path, TextCommandWire::encodeFrame(QStringLiteral("loadtheme:Default")), true);
    });
    EXPECT_EQ(waitFor(leaving), -1);
    spin(400);
    EXPECT_EQ(m_received, QStringList{QStringLiteral("loadtheme:Default")});
    auto next = std::async(std::launch::async, [] {
        return TextCommandClient::send(QStringLiteral("TFrmVTMain"), QStringLiteral("second:"));
    });
    const TextCommandClient::Reply reply = waitFor(next);
    EXPECT_EQ(reply.status, TextCommandClient::Status::Answered);
    EXPECT_TRUE(reply.result);
}

TEST_F(WireTest, CommandsRunOneAtATimeEvenFromInsideAModalWait)
{
    int depth = 0;
    int maxDepth = 0;
    QStringList order;
    m_server = std::make_unique<TextCommandServer>([&](const QString &text) {
        ++depth;
        maxDepth = std::max(maxDepth, depth);
        order << text;
        if (text == QStringLiteral("first:")) {
            // A modal prompt: a nested loop during which more commands arrive.
            QEventLoop loop;
            QTimer::singleShot(400, &loop, &QEventLoop::quit);
            loop.exec();
        }
        --depth;
        return true;
    });
    ASSERT_TRUE(m_server->listen(QStringLiteral("TFrmVTMain")));

    auto first = std::async(std::launch::async, [] {
        return TextCommandClient::send(QStringLiteral("TFrmVTMain"), QStringLiteral("first:"));
    });
    spin(100);
    auto second = std::async(std::launch::async, [] {
        return TextCommandClient::send(QStringLiteral("TFrmVTMain"), QStringLiteral("second:"));
    });
    auto third = std::async(std::launch::async, [] {
        QThread::msleep(50);
        return TextCommandClient::send(QStringLiteral("TFrmVTMain"), QStringLiteral("third:"));
    });
    EXPECT_TRUE(waitFor(first).result);
    EXPECT_TRUE(waitFor(second).result);
    EXPECT_TRUE(waitFor(third).result);
    EXPECT_EQ(maxDepth, 1);
    EXPECT_EQ(order, (QStringList{QStringLiteral("first:"), QStringLiteral("second:"),
                                  QStringLiteral("third:")}));
}

// A sender that keeps sending while a command waits in a prompt: each one
// is promised (or refused) at once and let go, so that no connection stays
// open meanwhile, and no more than MaxQueued wait; the promised ones run
// afterwards in order.
TEST_F(WireTest, CommandsArrivingWhileOneWaitsAreAnsweredAtOnceWithinABound)
{
    constexpr int Sent = 3 * TextCommandServer::MaxQueued;
    QStringList order;
    QList<int> answers;
    int mostConnections = 0;
    int mostQueued = 0;
    m_server = std::make_unique<TextCommandServer>([&](const QString &text) {
        order << text;
        if (text != QStringLiteral("first:"))
            return true;
        // Its prompt is open while a sender sends one command after another.
        auto flood = std::async(std::launch::async, [] {
            QList<int> got;
            for (int i = -1; i < Sent; ++i) {
                const QString sent = i < 0 ? QStringLiteral("other:x") : QStringLiteral("known:%1").arg(i);
                const auto reply = TextCommandClient::send(QStringLiteral("TFrmVTMain"), sent, 3000);
                got << (reply.status == TextCommandClient::Status::Answered ? int(reply.result) : -1);
            }
            return got;
        });
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            mostConnections = std::max(mostConnections, m_server->connectionCount());
            mostQueued = std::max(mostQueued, m_server->queuedCount());
            if (flood.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
                loop.quit();
        });
        poll.start(5);
        loop.exec();
        answers = flood.get();
        return true;
    });
    m_server->setQueuedAnswer([](const QString &text) { return text.startsWith(QLatin1String("known:")); });
    QStringList refused;
    QObject::connect(m_server.get(), &TextCommandServer::commandRefused,
                     [&](const QString &text) { refused << text; });
    ASSERT_TRUE(m_server->listen(QStringLiteral("TFrmVTMain")));

    auto first = std::async(std::launch::async, [] {
        return TextCommandClient::send(QStringLiteral("TFrmVTMain"), QStringLiteral("first:"), 60000);
    });
    EXPECT_TRUE(waitFor(first, 60000).result);

    QList<int> expected{0}; // not a command the receiver knows
    for (int i = 0; i < Sent; ++i)
        expected << (i < TextCommandServer::MaxQueued ? 1 : 0);
    EXPECT_EQ(answers, expected);
    EXPECT_EQ(refused.size(), Sent - TextCommandServer::MaxQueued);
    // The one that waits, and the one just arriving.
    EXPECT_LE(mostConnections, 2);
    EXPECT_LE(mostQueued, TextCommandServer::MaxQueued);
    spin(300);
    ASSERT_EQ(order.size(), 1 + TextCommandServer::MaxQueued);
    EXPECT_EQ(order.value(1), QStringLiteral("known:0"));
    EXPECT_EQ(order.last(), QStringLiteral("known:%1").arg(TextCommandServer::MaxQueued - 1));
}

TEST_F(WireTest, LiveServerIsKeptAndStaleSocketReplaced)
{
    TextCommandServer intruder([](const QString &) { return false; });
    QString error;
    EXPECT_FALSE(intruder.listen(QStringLiteral("TFrmVTMain"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("another program")));

    // A socket file whose listener died.
    const QString stale = m_dir.path() + QStringLiteral("/vantora/Stale");
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr {};
        addr.sun_family = AF_UNIX;
        const QByteArray native = QFile::encodeName(stale);
        std::memcpy(addr.sun_path, native.constData(), static_cast<size_t>(native.size()));
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)), 0);
        ::listen(fd, 1);
        ::close(fd);
    }
    ASSERT_TRUE(QFile::exists(stale));
    TextCommandServer revived([](const QString &) { return true; });
    EXPECT_TRUE(revived.listen(QStringLiteral("Stale"), &error)) << error.toStdString();
    auto reply = std::async(std::launch::async, [] {
        return TextCommandClient::send(QStringLiteral("Stale"), QStringLiteral("x:y"));
    });
    EXPECT_TRUE(waitFor(reply).result);
}

// A sender may look for the socket at any moment of the listener's start
// (a package opened while the program starts): once the path is there, a
// connection to it must be taken, never refused. A watcher connects the
// moment each new path appears; the socket file is private from its first
// moment, and nothing of the listener's own is left beside it.
TEST_F(RuntimeDirFixture, APathAppearsOnlyWithAListenerBehindIt)
{
    constexpr int Rounds = 200;
    std::atomic<int> round{-1};
    auto pathOf = [this](int i) { return QFile::encodeName(m_dir.path() + QStringLiteral("/s%1").arg(i)); };
    auto watcher = std::async(std::launch::async, [&] {
        QStringList faults;
        for (int i = 0; i < Rounds; ++i) {
            const QByteArray path = pathOf(i);
            QElapsedTimer clock;
            clock.start();
            struct stat st;
            while (::stat(path.constData(), &st) != 0 && clock.elapsed() < 5000) {
            }
            const int fd = LocalSocket::connectTo(QFile::decodeName(path), 0);
            if (fd < 0)
                faults << QStringLiteral("round %1: refused (%2)").arg(i).arg(QString::fromLocal8Bit(strerror(errno)));
            else
                ::close(fd);
            if ((st.st_mode & 0777) != (S_IRUSR | S_IWUSR))
                faults << QStringLiteral("round %1: mode %2").arg(i).arg(st.st_mode & 0777, 0, 8);
            round = i;
        }
        return faults;
    });
    for (int i = 0; i < Rounds; ++i) {
        LocalListener listener;
        QString error;
        ASSERT_TRUE(listener.listen(QFile::decodeName(pathOf(i)), &error)) << error.toStdString();
        QElapsedTimer clock;
        clock.start();
        while (round < i && clock.elapsed() < 10000)
            QThread::yieldCurrentThread();
    }
    const QStringList faults = watcher.get();
    EXPECT_TRUE(faults.isEmpty()) << faults.mid(0, 5).join(QLatin1Char('\n')).toStdString() << "\n("
                                  << faults.size() << " faults in " << Rounds << " rounds)";
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList{});

    // A path that is taken is never replaced.
    const QString taken = m_dir.path() + QStringLiteral("/taken");
    ASSERT_TRUE(WriteTestFile(taken, "x"));
    LocalListener listener;
    QString error;
    EXPECT_FALSE(listener.listen(taken, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(ReadTestFile(taken), QByteArray("x"));
}

TEST_F(WireTest, AnotherUserGetsNothingRun)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    // Even with the folder opened up, the socket and the peer check keep a
    // process of another user out.
    ::chmod(QFile::encodeName(m_dir.path()).constData(), 0755);
    ::chmod(QFile::encodeName(m_dir.path() + QStringLiteral("/vantora")).constData(), 0755);
    const QByteArray native = QFile::encodeName(m_path);
    const QByteArray frame = TextCommandWire::encodeFrame(QStringLiteral("loadtheme:Default"));
    const pid_t child = ::fork();
    if (child == 0) {
        // Only system calls here: this is a child of a threaded process.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(3);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr {};
        addr.sun_family = AF_UNIX;
        std::memcpy(addr.sun_path, native.constData(), static_cast<size_t>(native.size()));
        if (::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)) != 0)
            ::_exit(0);
        if (::write(fd, frame.constData(), static_cast<size_t>(frame.size())) != frame.size())
            ::_exit(0);
        char reply = 0;
        ::_exit(::read(fd, &reply, 1) == 1 ? 1 : 0);
    }
    int status = 0;
    QElapsedTimer clock;
    clock.start();
    while (::waitpid(child, &status, WNOHANG) == 0 && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    spin(100);
    EXPECT_TRUE(m_received.isEmpty());
}

// The inbox both programs keep text commands in while they cannot run them.
TEST(TextCommandInboxTest, KeepsCommandsInOrderWithinItsBoundAndRunsThemWhenReady)
{
    bool ready = false;
    QStringList ran;
    QStringList log;
    TextCommandInbox inbox([&] { return ready; }, [&](const QString &line) { log << line; }, 10);
    constexpr int Sent = TextCommandInbox::MaxWaiting + 5;
    int taken = 0;
    for (int i = 0; i < Sent; ++i)
        taken += inbox.post([&ran, i] { ran << QString::number(i); }, QStringLiteral("command %1").arg(i)) ? 1 : 0;
    // The program's own work is never refused, also beyond the bound.
    inbox.keep([&ran] { ran << QStringLiteral("own"); }, QStringLiteral("own work"));
    EXPECT_EQ(taken, TextCommandInbox::MaxWaiting);
    EXPECT_EQ(inbox.size(), TextCommandInbox::MaxWaiting + 1);
    spin(60);
    EXPECT_TRUE(ran.isEmpty()) << "nothing runs while the program is busy";
    // The refusal is told once, not once per refused command.
    EXPECT_EQ(log.filter(QStringLiteral("was refused")).size(), 1);

    ready = true;
    spin(60);
    QStringList expected;
    for (int i = 0; i < TextCommandInbox::MaxWaiting; ++i)
        expected << QString::number(i);
    expected << QStringLiteral("own");
    EXPECT_EQ(ran, expected);
    EXPECT_TRUE(inbox.isEmpty());
    EXPECT_EQ(log.filter(QStringLiteral("5 text commands were refused")).size(), 1);
    // Emptied, it takes commands again, and runs one taken while ready at once
    // from the event loop, without a log line.
    log.clear();
    EXPECT_TRUE(inbox.post([&ran] { ran << QStringLiteral("late"); }, QStringLiteral("late")));
    EXPECT_NE(ran.last(), QStringLiteral("late")) << "never inside the caller's own step";
    spin(30);
    EXPECT_EQ(ran.last(), QStringLiteral("late"));
    EXPECT_TRUE(log.isEmpty());
}

TEST(TextCommandInboxTest, WorkThatEndsTheProgramEndsTheRun)
{
    auto *inbox = new TextCommandInbox([] { return true; }, {}, 10);
    int ran = 0;
    inbox->post([&] { ++ran; delete inbox; }, QStringLiteral("exit"));
    inbox->post([&] { ++ran; }, QStringLiteral("after exit"));
    spin(40);
    EXPECT_EQ(ran, 1);
}

TEST(TextCommandInboxTest, WorkThatWaitsInsideItselfDoesNotRunTheRestNested)
{
    QStringList ran;
    TextCommandInbox inbox([] { return true; }, {}, 5);
    inbox.post([&] {
        ran << QStringLiteral("first begins");
        spin(40); // a modal box of the command turns the event loop
        ran << QStringLiteral("first ends");
    }, QStringLiteral("first"));
    inbox.post([&] { ran << QStringLiteral("second"); }, QStringLiteral("second"));
    spin(120);
    EXPECT_EQ(ran, (QStringList{"first begins", "first ends", "second"}));
}
