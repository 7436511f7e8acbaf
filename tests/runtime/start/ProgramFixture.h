#pragma once
// The vantora program run as a child process in a private home: its data
// folder, its runtime folder (lock and sockets), and the processes started,
// which are killed at the end of the test.
#include "platform/ipc/TextCommandClient.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <gtest/gtest.h>

#include "support/EventLoopWait.h"
#include "support/PrivateHome.h"

#include <memory>
#include <vector>

using vt_test::waitUntil;

class ProgramFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        m_runtime = m_home.useRuntimeFolder();
        m_dataRoot = m_home.path() + QStringLiteral("/Documents/Vantora/");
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

    // Themes that load without a word (a message box would hold the
    // program), past the first run, without autostart.
    void prepareDataFolder()
    {
        ASSERT_TRUE(WriteTestFile(m_dataRoot + "Themes/Default/theme.vnt", R"({"name":"Default"})"));
        ASSERT_TRUE(WriteTestFile(m_dataRoot + "Themes/Default/layout.jui", "{}"));
        ASSERT_TRUE(WriteTestFile(m_dataRoot + "settings.ini", "[Root]\r\nisFirstRun=0\r\nAutoRun=0\r\n"));
    }

    // The private home's variables are in this process's environment.
    static QProcessEnvironment environment(const char *platform = "offscreen")
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", platform);
        return env;
    }

    // errorFile: where its standard error goes (the test's own when empty).
    QProcess *start(const QStringList &arguments, const QProcessEnvironment &env = environment(),
                    const QString &workingFolder = QString(), const QString &errorFile = QString())
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(env);
        if (!workingFolder.isEmpty())
            process->setWorkingDirectory(workingFolder);
        if (errorFile.isEmpty())
            process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        else
            process->setStandardErrorFile(errorFile);
        process->start(QStringLiteral(VT_BIN_DIR "/vantora"), arguments);
        EXPECT_TRUE(process->waitForStarted(5000));
        m_processes.push_back(std::move(process));
        return m_processes.back().get();
    }
    static bool running() { return TextCommandClient::isRunning(QStringLiteral("TFrmVTMain")); }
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
