// Several vantora processes with one HOME: a second start ends, a package
// given to it reaches the running one, and "reload" takes over only once the
// running instance has gone (or gives up after 10 s).
#include "foundation/ThemePackage.h"
#include "platform/ipc/SingleInstance.h"
#include "platform/ipc/TextCommandClient.h"
#include "platform/ipc/TextCommandServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <memory>

#include "ProgramFixture.h"

namespace {

class InstanceTest : public ProgramFixture
{
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        prepareDataFolder();
    }
    // A package made the way the designer packs a theme.
    QString makePackage(const QString &theme)
    {
        const QString source = m_home.path() + "/src/";
        const QString folder = source + "Themes/" + theme;
        const QString package = m_home.path() + "/" + theme + ".vnp";
        QString error;
        if (!WriteTestFile(folder + "/theme.vnt", QStringLiteral(R"({"name":"%1"})").arg(theme).toUtf8())
            || !WriteTestFile(folder + "/layout.jui", "{}")
            || !ZipFiles(package, {folder}, source, ZipCompression::Deflate, &error)) {
            ADD_FAILURE() << "no package: " << error.toStdString();
            return {};
        }
        return package;
    }
};

} // namespace

TEST_F(InstanceTest, SecondStartEndsAndAPackageGivenToItReachesTheFirst)
{
    QProcess *first = start({});
    ASSERT_TRUE(waitUntil(running, 30000)) << "the first instance never listened";
    EXPECT_TRUE(waitUntil([&] { return storedThemeName() == "Default"; }, 10000));

    QProcess *second = start({});
    ASSERT_TRUE(ended(second, 20000));
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(first->state(), QProcess::Running);

    const QString package = makePackage("Foo");
    ASSERT_FALSE(package.isEmpty());

    QProcess *third = start({"unpack:" + package});
    ASSERT_TRUE(ended(third, 20000));
    EXPECT_EQ(third->exitCode(), 0);
    EXPECT_TRUE(waitUntil([&] { return storedThemeName() == "Foo"; }, 15000)) << storedThemeName().toStdString();
    EXPECT_TRUE(QFile::exists(m_dataRoot + "Themes/Foo/theme.vnt"));
    EXPECT_EQ(first->state(), QProcess::Running);

    // The session's end closes it the orderly way, lock and socket released.
    first->terminate();
    ASSERT_TRUE(ended(first, 20000));
    EXPECT_EQ(first->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first->exitCode(), 0);
    EXPECT_FALSE(running());
    EXPECT_FALSE(QFile::exists(m_runtime + "/vantora/TFrmVTMain"));
}

TEST_F(InstanceTest, ReloadTakesOverOnlyOnceTheRunningInstanceIsGone)
{
    // The lock of an instance that is ending: it no longer takes commands
    // (an instance that restarts itself closes its socket first).
    auto ending = std::make_unique<SingleInstance>(QStringLiteral("VantoraMutexFlag"));
    ASSERT_TRUE(ending->tryLock(0));

    QProcess *reload = start({"reload"});
    QThread::msleep(1500);
    EXPECT_EQ(reload->state(), QProcess::Running); // waiting for the lock
    EXPECT_FALSE(running());

    ending.reset();
    // The new instance holds the lock and answers on the socket.
    EXPECT_TRUE(waitUntil(running, 20000));
    EXPECT_EQ(reload->state(), QProcess::Running);

    // Exactly one instance: another plain start ends at once.
    QProcess *extra = start({});
    ASSERT_TRUE(ended(extra, 20000));
    EXPECT_EQ(reload->state(), QProcess::Running);
    reload->terminate();
    EXPECT_TRUE(ended(reload, 20000));
}

TEST_F(InstanceTest, ReloadGivesUpOnAnInstanceThatNeitherAnswersNorEnds)
{
    // The lock of an instance whose socket is gone (one that is ending).
    SingleInstance held(QStringLiteral("VantoraMutexFlag"));
    ASSERT_TRUE(held.tryLock(0));
    QElapsedTimer clock;
    clock.start();
    QProcess *reload = start({"reload"});
    ASSERT_TRUE(ended(reload, 40000));
    EXPECT_GE(clock.elapsed(), 9000);
    EXPECT_EQ(reload->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(reload->exitCode(), 1);
    EXPECT_TRUE(held.isLocked());
    EXPECT_FALSE(running());
}

TEST_F(InstanceTest, ACommandSentTheMomentTheSocketAppearsRunsAfterTheStartLoadedItsTheme)
{
    ASSERT_TRUE(WriteTestFile(m_dataRoot + "Themes/Other/theme.vnt", R"({"name":"Other"})"));
    ASSERT_TRUE(WriteTestFile(m_dataRoot + "Themes/Other/layout.jui", "{}"));
    QProcess *first = start({});
    const QString socket = m_runtime + "/vantora/TFrmVTMain";
    QElapsedTimer clock;
    clock.start();
    while (!QFile::exists(socket) && clock.elapsed() < 30000 && first->state() == QProcess::Running)
        QThread::usleep(200);
    ASSERT_TRUE(QFile::exists(socket)) << "the instance never listened";

    const auto reply = TextCommandClient::send(QStringLiteral("TFrmVTMain"), QStringLiteral("loadTheme:Other"), 20000);
    EXPECT_EQ(reply.status, TextCommandClient::Status::Answered);
    EXPECT_TRUE(reply.result);
    // The start's own load of the stored theme came before the command, so
    // the command's theme is the one that stays.
    EXPECT_TRUE(waitUntil([&] { return storedThemeName() == "Other"; }, 10000)) << storedThemeName().toStdString();
    QThread::msleep(700);
    EXPECT_EQ(storedThemeName(), QStringLiteral("Other"));
    EXPECT_EQ(first->state(), QProcess::Running);
}

// A package opened, or "reload" typed, while the instance that holds the
// lock does not listen (it is starting: the first start and a double click
// on a package at once; or it is ending) waits for that instance: the
// command goes to it once it listens, or this start becomes the instance
// once that one has ended; an instance that does neither is given up on
// after the wait.
TEST_F(InstanceTest, APackageOrReloadGivenWhileTheInstanceStartsWaitsForIt)
{
    const QString package = makePackage("Foo");
    ASSERT_FALSE(package.isEmpty());
    enum class Holder { Listens, ListensAndDeclines, Ends, NeitherListensNorEnds };
    const struct
    {
        const char *what;
        QString argument;
        Holder holder;
        QString heard; // what the instance is sent
        int exitCode;
    } cases[] = {
        {"a package; it starts listening", "unpack:" + package, Holder::Listens, "unpack:" + package, 0},
        {"a package; it listens and installs nothing", "unpack:" + package, Holder::ListensAndDeclines,
         "unpack:" + package, 1},
        {"a package; it ends", "unpack:" + package, Holder::Ends, {}, 0},
        {"reload; it starts listening", "reload", Holder::Listens, "reload:", 0},
        {"a package; it neither listens nor ends", "unpack:" + package, Holder::NeitherListensNorEnds, {}, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        auto holder = std::make_unique<SingleInstance>(QStringLiteral("VantoraMutexFlag"));
        ASSERT_TRUE(holder->tryLock(0));
        QElapsedTimer clock;
        clock.start();
        const QString told = m_home.path() + "/told.txt";
        QFile::remove(told);
        QProcess *opened = start({c.argument}, environment(), QString(), told);
        waitUntil([] { return false; }, 1500);
        EXPECT_EQ(opened->state(), QProcess::Running) << "it did not wait for the starting instance";

        QStringList heard;
        TextCommandServer server([&](const QString &text) {
            heard << text;
            return c.holder == Holder::Listens;
        });
        switch (c.holder) {
        case Holder::Listens:
        case Holder::ListensAndDeclines:
            ASSERT_TRUE(server.listen(QStringLiteral("TFrmVTMain")));
            EXPECT_TRUE(waitUntil([&] { return opened->state() == QProcess::NotRunning; }, 20000));
            EXPECT_EQ(heard, QStringList{c.heard});
            EXPECT_EQ(opened->exitCode(), c.exitCode);
            break;
        case Holder::Ends:
            holder.reset();
            // This start is the instance now, and installed the package.
            EXPECT_TRUE(waitUntil([&] { return storedThemeName() == "Foo"; }, 30000)) << storedThemeName().toStdString();
            EXPECT_TRUE(QFile::exists(m_dataRoot + "Themes/Foo/theme.vnt"));
            EXPECT_EQ(opened->state(), QProcess::Running);
            opened->terminate();
            EXPECT_TRUE(ended(opened, 20000));
            EXPECT_EQ(opened->exitCode(), c.exitCode);
            break;
        case Holder::NeitherListensNorEnds:
            // Said on its standard error and in a box (opened from a file
            // manager, nobody reads the former).
            EXPECT_TRUE(waitUntil([&] { return ReadTestFile(told).contains("did not take"); }, 40000))
                << ReadTestFile(told).toStdString();
            EXPECT_GE(clock.elapsed(), 9000);
            EXPECT_TRUE(holder->isLocked());
            break;
        }
    }
}
