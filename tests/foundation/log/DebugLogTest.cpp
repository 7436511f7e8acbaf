/*
 * Exercises the debug log end to end: lines go out through DebugLog and DebugTrace and are read
 * back from a TextCommandServer in the same process, from captured stderr or from a log file. The
 * socket tests share a fixture that points the runtime folder at a temporary directory and keeps
 * stderr quiet. Received lines are collected while waitForLines turns the event loop, so a test
 * has to listen first, log next, then wait, and only then look at the list. The file tests need no
 * server and read the log straight from disk.
 */
#include "foundation/DebugLog.h"
#include "platform/ipc/RuntimeFolder.h"
#include "platform/ipc/TextCommandServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// A log window of our own on a private runtime folder.
class LogWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(runtime.isValid());
        qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
        SetDebugLogToStderr(false);
    }
    void TearDown() override
    {
        // Lines still queued are given up to five seconds to leave before the runtime folder is
        // deleted and the next test opens a server of the same name.
        FlushDebugLog(5000);
        SetDebugLogToStderr(true);
    }

    // Keeps the event loop running until n lines arrived or time ran out.
    void waitForLines(const QStringList &lines, int n, int timeoutMs = 5000)
    {
        // Running out of time is not reported here, so callers check the size of the list
        // themselves afterwards.
        QElapsedTimer clock;
        clock.start();
        while (lines.size() < n && clock.elapsed() < timeoutMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    QTemporaryDir runtime;
};

} // namespace

// First of the file: the sending thread, once made, stays.
TEST_F(LogWindow, WithoutALogWindowNoSendingThreadWakes)
{
    // On Linux /proc/self/task holds one folder per thread of the process, so the number of
    // entries is the number of threads.
    const auto threads = [] {
        return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
    };
    const auto before = threads();
    for (int i = 0; i < 20; ++i)
        DebugLog(QStringLiteral("each second %1").arg(i));
    EXPECT_TRUE(FlushDebugLog(1000));
    EXPECT_EQ(threads(), before);
}

TEST_F(LogWindow, ALineArrivesWithItsDateAndTime)
{
    // Declared before the server, whose callback holds a reference to it, so the list is destroyed
    // after the server.
    QStringList lines;
    TextCommandServer server([&](const QString &text) {
        lines << text;
        return true;
    });
    QString error;
    ASSERT_TRUE(server.listen(QStringLiteral("TfrmNubrickLog"), &error)) << error.toStdString();

    DebugLog(QStringLiteral("LangIniFilePath=/x/zh_CN.txt"));
    waitForLines(lines, 1);
    ASSERT_EQ(lines.size(), 1);
    // The date may have any form, but the time must be three pairs of digits right before the
    // bracket, as in "[... 09:05:03]: LangIniFilePath=...".
    static const QRegularExpression shape(QStringLiteral(R"(^\[.+ \d\d:\d\d:\d\d\]: LangIniFilePath=/x/zh_CN.txt$)"));
    EXPECT_TRUE(shape.match(lines.first()).hasMatch()) << lines.first().toStdString();
    EXPECT_EQ(DebugLogLine(QStringLiteral("t")).right(4), QStringLiteral("]: t"));
}

TEST_F(LogWindow, LinesFromManyThreadsAllArriveInEachThreadsOrder)
{
    QStringList lines;
    TextCommandServer server([&](const QString &text) {
        lines << text;
        return true;
    });
    ASSERT_TRUE(server.listen(QStringLiteral("TfrmNubrickLog")));

    constexpr int threads = 4;
    constexpr int perThread = 25;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([t] {
            // The thread number is captured by value because the loop variable moves on while the
            // worker runs.
            for (int i = 0; i < perThread; ++i)
                DebugLog(QStringLiteral("w%1 %2").arg(t).arg(i));
        });
    // No events are processed during the joins, so this also needs DebugLog to return without
    // waiting for the window to read.
    for (auto &w : workers)
        w.join();
    waitForLines(lines, threads * perThread, 20000);
    ASSERT_EQ(lines.size(), threads * perThread);
    for (int t = 0; t < threads; ++t) {
        int expected = 0;
        for (const QString &line : lines) {
            // For "...]: w2 7" the tag "]: w2 " is cut off and 7 is left to compare. Lines of
            // other threads do not match and leave the counter alone, so the threads may
            // interleave freely.
            const QString tag = QStringLiteral("]: w%1 ").arg(t);
            const qsizetype at = line.indexOf(tag);
            if (at >= 0) {
                EXPECT_EQ(line.mid(at + tag.size()).toInt(), expected++);
            }
        }
        EXPECT_EQ(expected, perThread);
    }
}

TEST_F(LogWindow, WithoutALogWindowNothingBlocks)
{
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < 200; ++i)
        DebugLog(QStringLiteral("nobody listens %1").arg(i));
    // Measured before the flush, so it covers just the 200 calls: 2.5 ms each on average at most.
    EXPECT_LT(clock.elapsed(), 500);
    EXPECT_TRUE(FlushDebugLog(10000));
}

TEST_F(LogWindow, TracesReachTheLogWindowButNeverStderr)
{
    QStringList lines;
    TextCommandServer server([&](const QString &text) {
        lines << text;
        return true;
    });
    ASSERT_TRUE(server.listen(QStringLiteral("TfrmNubrickLog")));
    // SetUp turned stderr off; without this the last check would find nothing.
    SetDebugLogToStderr(true);

    testing::internal::CaptureStderr();
    DebugTrace(QStringLiteral("clock OnDataUpdated"));
    DebugLog(QStringLiteral("clock picture: cannot read"));
    waitForLines(lines, 2);
    const std::string err = testing::internal::GetCapturedStderr();

    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("]: clock OnDataUpdated")));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("]: clock picture: cannot read")));
    EXPECT_EQ(err.find("OnDataUpdated"), std::string::npos) << err;
    EXPECT_NE(err.find("clock picture: cannot read"), std::string::npos) << err;
}

// A trace whose text costs something to build is built only while a log
// window listens: the question follows the window as it comes and goes.
TEST_F(LogWindow, TracesAreWantedOnlyWhileALogWindowListens)
{
    EXPECT_FALSE(DebugTraceWanted());
    {
        // The inner block ends the server's life, so the question after it is asked with the
        // window gone.
        TextCommandServer server([](const QString &) { return true; });
        ASSERT_TRUE(server.listen(QStringLiteral("TfrmNubrickLog")));
        EXPECT_TRUE(DebugTraceWanted());
    }
    EXPECT_FALSE(DebugTraceWanted());
}

// The answer is kept for a moment between the questions of one refresh: a
// log window of another program (a socket that no server of this program
// made) is heard within a second, not at once.
TEST_F(LogWindow, ALogWindowOfAnotherProgramIsHeardWithinASecond)
{
    // Asked once before the socket exists, so the wait below starts from a fresh "no".
    EXPECT_FALSE(DebugTraceWanted());
    QLocalServer other;
    ASSERT_TRUE(other.listen(RuntimeFolder::socketPath(QStringLiteral("TfrmNubrickLog"))));
    QElapsedTimer clock;
    clock.start();
    // The loop gives up after 3 seconds, later than the 1.5 seconds allowed below, so a late
    // answer fails the test instead of hanging it.
    while (!DebugTraceWanted() && clock.elapsed() < 3000)
        QThread::msleep(20);
    EXPECT_TRUE(DebugTraceWanted());
    EXPECT_LT(clock.elapsed(), 1500);
}

namespace {

// Gives an empty list if the file cannot be opened. The empty piece after the last line break is
// skipped, so the size is the number of lines written.
QStringList fileLines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

// The log a user can read after the session: problems, not traces, in a file
// that stays small however long the program runs.
TEST(DebugLogFile, KeepsProblemsInASmallRotatedFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("state/vantora/vantora.log"));
    SetDebugLogToStderr(false);
    SetDebugLogFile(path);
    DebugLog(QStringLiteral("the first problem"));
    DebugTrace(QStringLiteral("a routine trace"));
    // Read without a flush: the line has to be in the file by the time DebugLog returns.
    QStringList lines = fileLines(path);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("]: the first problem"))) << lines[0].toStdString();
    // The folder is made for its user alone.
    EXPECT_EQ(QFileInfo(QFileInfo(path).absolutePath()).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
              QFileDevice::Permissions());

    // 2000 lines of more than 200 characters come to over 400,000 bytes, enough to pass the limit.
    // The full file moves to ".1" once it has reached the limit, and no ".2" is ever kept.
    const QString filler(200, QLatin1Char('x'));
    for (int i = 0; i < 2000; ++i)
        DebugLog(QStringLiteral("line %1 %2").arg(i).arg(filler));
    EXPECT_LT(QFileInfo(path).size(), DebugLogFileLimit);
    EXPECT_GE(QFileInfo(path + QStringLiteral(".1")).size(), DebugLogFileLimit);
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".2")));
    lines = fileLines(path);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.last().contains(QStringLiteral("line 1999 "))) << lines.last().toStdString();

    // An empty path ends the writing; the file itself stays and can still be read.
    SetDebugLogFile(QString());
    DebugLog(QStringLiteral("after the file was closed"));
    EXPECT_FALSE(fileLines(path).last().contains(QStringLiteral("after the file")));
    SetDebugLogToStderr(true);
}

TEST(DebugLogFile, LivesInTheUsersStateFolder)
{
    // The argument names just the file, the folder stays "vantora". A relative XDG_STATE_HOME does
    // not count, and the path falls back to .local/state in the home folder.
    qputenv("XDG_STATE_HOME", "/somewhere/state");
    EXPECT_EQ(DefaultDebugLogFile(QStringLiteral("quillmark")), QStringLiteral("/somewhere/state/vantora/quillmark.log"));
    qputenv("XDG_STATE_HOME", "relative/is/ignored");
    EXPECT_EQ(DefaultDebugLogFile(QStringLiteral("vantora")),
              QDir::homePath() + QStringLiteral("/.local/state/vantora/vantora.log"));
    qunsetenv("XDG_STATE_HOME");
}
