// The vantora program with a hostile theme: whatever its script does at load
// or in its load handler, the program answers a text command a few seconds
// after the script limit, and a theme whose script a limit had to stop (or
// that ended the program while loading) is not loaded by itself at the next
// start: the default theme is shown and the skipped theme is named. A theme
// of huge pictures and texts does not keep it from answering either, nor
// one whose clock calls a handler that loops.
#include "foundation/ThemePackage.h"
#include "platform/ipc/TextCommandClient.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include "ChildProgram.h"

#include <algorithm>
#include <memory>

namespace {

constexpr int ScriptLimitMs = 3000; // the loader's default

struct Row {
    const char *name;
    const char *script;
    bool inHandler; // the loop is in the onLoad handler, not the script body
    bool skippedNextTime;
};

const Row kRows[] = {
    {"LoopAtLoad", "while true do end", false, true},
    {"LoopInHandler", "function onLoaded() while true do end end", true, true},
    {"PcallLoop", "while true do pcall(function() while true do end end) end", false, true},
    {"Backtracking", "string.find(string.rep('a', 60), string.rep('a*', 60) .. 'b')", false, true},
    {"MemoryBomb", "local t, s = {}, ('x'):rep(100000) for i = 1, 1e9 do t[i] = s .. i end", false, true},
    {"FinalizerLoop",
     "local p = newproxy(true) getmetatable(p).__gc = function() while true do end end p = nil collectgarbage()",
     false, true},
    {"FinalizerError",
     "local p = newproxy(true) getmetatable(p).__gc = function() error('boom') end p = nil collectgarbage()", false,
     true},
    // Stopped by the engine's own limits, which would overflow the stack.
    {"DeepPattern", "string.find(string.rep('a', 100000), string.rep('a?', 100000))", false, true},
    {"Recursion", "local function f() return 1 + f() end f()", false, true},
    // A plain error: the theme stays.
    {"PlainError", "error('a mistake of the author')", false, false},
};

class HostileThemeTest : public VantoraChildTest
{
protected:
    QString setting(const char *key) const
    {
        const QByteArray ini = ReadTestFile(m_dataRoot + "settings.ini");
        const QByteArray k = QByteArray(key) + '=';
        qsizetype at = ini.indexOf("\n" + k);
        if (at < 0)
            return QString();
        at += 1 + k.size();
        qsizetype end = ini.indexOf('\r', at);
        if (end < 0)
            end = ini.indexOf('\n', at);
        return QString::fromUtf8(ini.mid(at, end < 0 ? -1 : end - at));
    }
    // The slowest reply over `ms`, one command every 100 ms.
    qint64 worstReply(int ms)
    {
        qint64 worst = 0, peak = 0;
        watch(ms, worst, peak);
        return worst;
    }
};

TEST_F(HostileThemeTest, TheProgramAnswersAndTheNextStartSkipsTheTheme)
{
    // How long a start with a harmless theme takes here.
    settings(QStringLiteral("Default"));
    start();
    const qint64 baseline = answerTime(60000);
    ASSERT_GE(baseline, 0) << "the program never answered with the default theme";
    stop();

    for (const Row &row : kRows) {
        SCOPED_TRACE(row.name);
        const QString name = QString::fromLatin1(row.name);
        const QString folder = m_dataRoot + "Themes/" + name + "/";
        ASSERT_TRUE(WriteTestFile(folder + "theme.vnt", R"({"name":"hostile"})"));
        ASSERT_TRUE(WriteTestFile(folder + "layout.jui",
                                  row.inHandler ? R"({"onLoad":"go","actions":{"go":{"enabled":true,)"
                                                  R"("commands":[{"cmd":"script","target":"onLoaded"}]}}})"
                                                : "{}"));
        ASSERT_TRUE(WriteTestFile(folder + "script.lua", row.script));
        settings(name);

        start();
        const qint64 answered = answerTime(60000);
        EXPECT_GE(answered, 0) << "no answer at all";
        EXPECT_LT(answered, baseline + ScriptLimitMs + 5000);
        stop();
        if (row.skippedNextTime) {
            EXPECT_EQ(setting("LoadingTheme"), name);
        }

        start();
        ASSERT_GE(answerTime(60000), 0);
        const QString log = stop();
        if (row.skippedNextTime) {
            EXPECT_TRUE(log.contains(QStringLiteral("The theme \"%1\" was not loaded at start").arg(name)))
                << log.toStdString();
            EXPECT_EQ(setting("ThemeName"), QStringLiteral("Default"));
        } else {
            EXPECT_FALSE(log.contains(QStringLiteral("was not loaded at start"))) << log.toStdString();
            EXPECT_EQ(setting("ThemeName"), name);
        }
        // Told once: the mark is gone.
        EXPECT_TRUE(setting("LoadingTheme").isEmpty());
    }
}

TEST_F(HostileThemeTest, AThemeOfAHugePictureAndAHugeTextLeavesTheProgramAnswering)
{
    settings(QStringLiteral("Default"));
    start();
    const qint64 baseline = answerTime(60000);
    ASSERT_GE(baseline, 0);
    // How slow a reply gets here with a theme that holds nothing, on a
    // machine as busy as it is now.
    const qint64 baselineWorst = worstReply(3000);
    stop();

    // Twelve objects on one 8192 by 8192 picture, and a text of 4 MB.
    QImage big(8192, 8192, QImage::Format_RGB32);
    big.fill(QColor(30, 120, 200));
    const QString folder = m_dataRoot + "Themes/Heavy/";
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(big.save(folder + "big.png", "PNG"));
    big = QImage();
    QByteArray controls;
    for (int i = 0; i < 12; ++i)
        controls += QStringLiteral(R"({"type":"image","name":"P%1","left":%2,"top":10,"width":300,"height":300,)"
                                   R"("src":"big.png"},)")
                        .arg(i)
                        .arg(i * 40)
                        .toUtf8();
    QByteArray text;
    while (text.size() < 4 * 1024 * 1024)
        text += "lorem ipsum dolor sit amet ";
    controls += R"({"type":"text","name":"Long","left":0,"top":320,"width":800,"height":400,"text":")" + text + "\"}";
    ASSERT_TRUE(WriteTestFile(folder + "theme.vnt", R"({"name":"Heavy"})"));
    ASSERT_TRUE(WriteTestFile(folder + "layout.jui", R"({"layout":{"pages":{"p":{"controls":[)" + controls + "]}}}}"));
    settings(QStringLiteral("Heavy"));

    start();
    const qint64 first = answerTime(60000);
    ASSERT_GE(first, 0);
    // The picture is not decoded before the first answer; reading a layout
    // of 4 MB is, which takes a second or two in the sanitizer build.
    EXPECT_LT(first, baseline + 5000) << "the load held the program";
    RecordProperty("firstAnswerOverBaselineMs", int(first - baseline));
    // While the picture is decoded, scaled and shown, every command is
    // answered within a second of the slowest reply without the theme.
    const qint64 worst = worstReply(6000);
    EXPECT_LT(worst, baselineWorst + 1000) << "without the theme the slowest reply took " << baselineWorst << " ms";
    RecordProperty("worstReplyMs", int(worst));
    RecordProperty("baselineWorstReplyMs", int(baselineWorst));
    stop();
}

// A theme whose clock calls a handler that loops at every tick: the first
// call is stopped at the limit, the script runs no more, one message names
// the theme and the function, and for the next 40 s every text command is
// answered as soon as without the theme.
TEST_F(HostileThemeTest, AHandlerThatLoopsAtEveryTickIsStoppedOnceAndTheProgramAnswers)
{
    settings(QStringLiteral("Default"));
    start();
    ASSERT_GE(answerTime(60000), 0);
    const qint64 baselineWorst = worstReply(3000);
    stop();

    const QString folder = m_dataRoot + "Themes/Spinning/";
    ASSERT_TRUE(WriteTestFile(folder + "theme.vnt", R"({"name":"Spinning"})"));
    ASSERT_TRUE(WriteTestFile(folder + "layout.jui",
                              R"({"dataSource":[{"type":"DateTimeData","name":"Clock","onDataUpdated":"tick"}],)"
                              R"("actions":{"tick":{"enabled":true,"commands":[{"cmd":"script","target":"onTick"}]}}})"));
    ASSERT_TRUE(WriteTestFile(folder + "script.lua", "function onTick() while true do end end"));
    settings(QStringLiteral("Spinning"));
    start();
    ASSERT_GE(answerTime(60000), 0);
    QString log;
    QElapsedTimer clock;
    clock.start();
    m_process->setReadChannel(QProcess::StandardError);
    while (!log.contains(QLatin1String("was stopped")) && clock.elapsed() < 60000) {
        m_process->waitForReadyRead(100);
        log += QString::fromUtf8(m_process->readAllStandardError());
    }
    ASSERT_TRUE(log.contains(QLatin1String("was stopped"))) << log.toStdString();
    const qint64 worst = worstReply(40000);
    EXPECT_LT(worst, baselineWorst + 1000) << "without the theme the slowest reply took " << baselineWorst << " ms";
    RecordProperty("worstReplyMs", int(worst));
    log += stop();
    EXPECT_EQ(log.count(QLatin1String("was stopped")), 1) << log.toStdString();
    EXPECT_TRUE(log.contains(QLatin1String("The script of the theme \"Spinning\" was stopped: its function \"onTick\"")))
        << log.toStdString();
    EXPECT_FALSE(log.contains(QLatin1String("Lua Script Error"))) << log.toStdString();
}

TEST_F(HostileThemeTest, AProgramKilledWhileAThemeLoadsSkipsItAtTheNextStart)
{
    // A script that waits in a box nobody answers: the program is killed
    // in the middle of the load.
    const QString folder = m_dataRoot + "Themes/Stuck/";
    ASSERT_TRUE(WriteTestFile(folder + "theme.vnt", R"({"name":"Stuck"})"));
    ASSERT_TRUE(WriteTestFile(folder + "layout.jui", "{}"));
    ASSERT_TRUE(WriteTestFile(folder + "script.lua", "showMessage('nobody presses OK')"));
    settings(QStringLiteral("Stuck"));
    start();
    QElapsedTimer clock;
    clock.start();
    while (setting("LoadingTheme") != QLatin1String("Stuck") && clock.elapsed() < 60000)
        QThread::msleep(50);
    ASSERT_EQ(setting("LoadingTheme"), QStringLiteral("Stuck"));
    QThread::msleep(500);
    m_process->kill();
    m_process->waitForFinished(10000);

    start();
    ASSERT_GE(answerTime(60000), 0);
    const QString log = stop();
    EXPECT_TRUE(log.contains(QStringLiteral("The theme \"Stuck\" was not loaded at start"))) << log.toStdString();
    EXPECT_EQ(setting("ThemeName"), QStringLiteral("Default"));
}

} // namespace
