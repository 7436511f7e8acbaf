#pragma once
// The built program as a child process in a home of its own, with the
// default theme stubbed, started offscreen, and asked by text commands how
// soon it answers.
#include "platform/ipc/TextCommandClient.h"
#include "support/PrivateHome.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

class VantoraChildTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        m_home.useRuntimeFolder();
        m_dataRoot = m_home.path() + QStringLiteral("/Documents/Vantora/");
        ASSERT_TRUE(WriteTestFile(m_dataRoot + "Themes/Default/theme.vnt", R"({"name":"Default"})"));
        ASSERT_TRUE(WriteTestFile(m_dataRoot + "Themes/Default/layout.jui", "{}"));
    }
    void TearDown() override
    {
        if (m_process && m_process->state() != QProcess::NotRunning) {
            m_process->kill();
            m_process->waitForFinished(5000);
        }
    }
    // settings.ini of a program that ran before, with the theme current.
    void settings(const QString &themeName)
    {
        ASSERT_TRUE(WriteTestFile(m_dataRoot + "settings.ini",
                                  "[Root]\r\nisFirstRun=0\r\nAutoRun=0\r\nThemeName=" + themeName.toUtf8() + "\r\n"));
    }
    void start()
    {
        m_process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        m_process->setProcessEnvironment(env);
        m_process->start(QStringLiteral(VT_BIN_DIR "/vantora"), {});
        ASSERT_TRUE(m_process->waitForStarted(5000));
    }
    // Milliseconds from now until the program answers a text command; -1
    // when it did not within the timeout.
    static qint64 answerTime(int timeoutMs)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < timeoutMs) {
            const auto reply = TextCommandClient::send(MainClass(), QStringLiteral("action:ping"), 1000);
            if (reply.status == TextCommandClient::Status::Answered)
                return clock.elapsed();
            QThread::msleep(50);
        }
        return -1;
    }
    // Ends the program the way the session does; its stderr.
    QString stop()
    {
        m_process->terminate();
        EXPECT_TRUE(m_process->waitForFinished(20000));
        return QString::fromUtf8(m_process->readAllStandardError());
    }
    // The slowest reply to a text command over `ms`, and the most memory the
    // program held meanwhile.
    void watch(int ms, qint64 &worstMs, qint64 &peakMb)
    {
        worstMs = 0;
        peakMb = 0;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms) {
            QElapsedTimer one;
            one.start();
            const auto reply = TextCommandClient::send(MainClass(), QStringLiteral("action:ping"), 20000);
            ASSERT_EQ(reply.status, TextCommandClient::Status::Answered);
            worstMs = std::max(worstMs, one.elapsed());
            peakMb = std::max(peakMb, residentMb());
            QThread::msleep(100);
        }
    }
    qint64 residentMb() const
    {
        QFile f(QStringLiteral("/proc/%1/status").arg(m_process->processId()));
        if (!f.open(QIODevice::ReadOnly))
            return 0;
        for (const QByteArray &line : f.readAll().split('\n'))
            if (line.startsWith("VmRSS:"))
                return line.mid(6).trimmed().split(' ').first().toLongLong() / 1024;
        return 0;
    }
    // How the program answers and what it holds: its first answer, the
    // slowest reply over a watch and the most memory meanwhile.
    struct Answers
    {
        qint64 firstMs = 0;
        qint64 worstMs = 0;
        qint64 peakMb = 0;
    };
    // The same watch with the default theme, in this run.
    Answers baseline()
    {
        Answers a;
        settings(QStringLiteral("Default"));
        start();
        a.firstMs = answerTime(60000);
        EXPECT_GE(a.firstMs, 0);
        watch(3000, a.worstMs, a.peakMb);
        stop();
        return a;
    }
    // Shows the theme that `write` puts into its folder: the program answers
    // its first command within 1.5 s of the baseline's, every later one over
    // `watchMs` within a second of the baseline's slowest, and holds at most
    // `budgetMb` more than the baseline did; its stderr.
    QString expectAnswering(const QString &name, const std::function<bool(const QString &folder)> &write,
                            const Answers &base, int watchMs, qint64 budgetMb)
    {
        const QString folder = m_dataRoot + "Themes/" + name + "/";
        EXPECT_TRUE(QDir().mkpath(folder));
        EXPECT_TRUE(write(folder));
        EXPECT_TRUE(WriteTestFile(folder + "theme.vnt", R"({"name":")" + name.toUtf8() + "\"}"));
        settings(name);
        start();
        // The files are read while the program answers, not before its
        // first answer.
        const qint64 started = answerTime(60000);
        EXPECT_GE(started, 0);
        EXPECT_LT(started, base.firstMs + 1500) << "the first answer came after " << started << " ms";
        qint64 worstMs = 0, peakMb = 0;
        watch(watchMs, worstMs, peakMb);
        EXPECT_LT(worstMs, base.worstMs + 1000) << "the program held a command for " << worstMs << " ms";
        EXPECT_LT(peakMb, base.peakMb + budgetMb) << "resident " << peakMb << " MB";
        RecordProperty(QStringLiteral("%1WorstReplyMs").arg(name).toStdString(), int(worstMs));
        RecordProperty(QStringLiteral("%1PeakMb").arg(name).toStdString(), int(peakMb));
        return stop();
    }
    static QString MainClass() { return QStringLiteral("TFrmVTMain"); }

    PrivateHome m_home;
    QString m_dataRoot;
    std::unique_ptr<QProcess> m_process;
};
