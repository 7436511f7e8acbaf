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

#include <gtest/gtest.h>

#include "support/PrivateHome.h"

#include <memory>

namespace {

const QString MainClass = QStringLiteral("TFrmVTMain");

template <typename Predicate>
bool waitUntil(Predicate predicate, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!predicate()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QThread::msleep(50);
    }
    return true;
}

class InstanceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        m_runtime = m_home.useRuntimeFolder();

        m_dataRoot = m_home.path() + QStringLiteral("/Documents/Vantora/");
        // Themes that load without a word: a message box would hold the program.
        ASSERT_TRUE(WriteTestFile(m_dataRoot + "Themes/Default/theme.vnt", R"({"name":"Default"})"));
        ASSERT_TRUE(WriteTestFile(m_dataRoot + "Themes/Default/layout.jui", "{}"));
        ASSERT_TRUE(WriteTestFile(m_dataRoot + "settings.ini", "[Root]\r\nisFirstRun=0\r\nAutoRun=0\r\n"));
    }
    void TearDown() override
    {
        for (auto &p : m_processes) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
        }
    }

    QProcess *start(const QStringList &arguments)
    {
        auto process = std::make_unique<QProcess>();
        // The private home's variables are in this process's environment.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        process->setProcessEnvironment(env);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(QStringLiteral(VT_BIN_DIR "/vantora"), arguments);
        EXPECT_TRUE(process->waitForStarted(5000));
        m_processes.push_back(std::move(process));
        return m_processes.back().get();
    }
    static bool running() { return TextCommandClient::isRunning(MainClass); }
    static bool ended(QProcess *p, int timeoutMs)
    {
        return p->state() == QProcess::NotRunning || p->waitForFinished(timeoutMs);
    }
    QString storedThemeName() const
    {
        const QByteArray ini = ReadTestFile(m_dataRoot + "settings.ini");
        const qsizetype at = ini.indexOf("ThemeName=");
        return at < 0 ? QString() : QString::fromUtf8(ini.mid(at + 10, ini.indexOf('\r', at) - at - 10));
    }

    PrivateHome m_home;
    QString m_runtime;
    QString m_dataRoot;
    std::vector<std::unique_ptr<QProcess>> m_processes;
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
