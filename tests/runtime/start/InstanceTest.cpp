// Several vantora processes with one HOME: a second start ends, a package
// given to it reaches the running one, and "reload" takes over only once the
// running instance has gone (or gives up after 10 s).
#include "foundation/ThemePackage.h"
#include "platform/ipc/SingleInstance.h"
#include "platform/ipc/TextCommandClient.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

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

    // A package made the way the designer packs a theme.
    const QString source = m_home.path() + "/src/";
    ASSERT_TRUE(WriteTestFile(source + "Themes/Foo/theme.vnt", R"({"name":"Foo"})"));
    ASSERT_TRUE(WriteTestFile(source + "Themes/Foo/layout.jui", "{}"));
    const QString package = m_home.path() + "/Foo.vnp";
    QString error;
    ASSERT_TRUE(ZipFiles(package, {source + "Themes/Foo"}, source, ZipCompression::Deflate, &error))
        << error.toStdString();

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
