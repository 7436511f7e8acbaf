/*
 * Checks how commands from a theme are planned, confirmed and carried out, without starting a
 * program or powering anything down. The fixture puts a recording launcher and a scripted asker in
 * place of the real ones, so a test runs a command and then compares the recorded calls and
 * questions. Questions and timers belong to the user interface thread, which is the thread the
 * tests run on, so tests with a worker thread must keep handling events until the worker has its
 * answer. The tests outside the fixture cover the real message box, text sent between programs,
 * and small helpers.
 */
#include "foundation/IniStore.h"
#include "foundation/Lang.h"
#include "foundation/MsgBox.h"
#include "foundation/Paths.h"
#include "foundation/Shell.h"
#include "platform/ini/IniDocument.h"
#include "platform/ipc/TextCommandServer.h"
#include "platform/os/Asker.h"
#include "platform/os/Launcher.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Handles events for at most the given time, or until the condition holds. It reports nothing on a
// timeout, so the caller has to check the outcome itself. The condition is tested before each
// round, and an empty one means waiting the full time.
void spin(int ms, const std::function<bool()> &until = {})
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms && !(until && until()))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Every launch is recorded, every question answered by the test.
class ShellCommands : public ::testing::Test
{
protected:
    // Launcher and asker go in first, so nothing later in the test can reach the real desktop.
    void SetUp() override
    {
        SetLauncher(&launcher);
        SetAsker(&asker);
        ResetLang();
        ASSERT_TRUE(theme.isValid());
        SetBasePath(theme.path());
        // Redirected into the theme folder so the expected "Desktop" address does not depend on
        // the user running the tests.
        SetDesktopPath(theme.path() + QStringLiteral("/Desktop"));
        ASSERT_TRUE(settings.isValid());
        // Remembered answers are written here. A fresh file for each test keeps an earlier OK from
        // silencing a question that a later test expects.
        OpenSettingIni(settings.filePath(QStringLiteral("settings.ini")));
    }
    void TearDown() override
    {
        // The installed pointers refer to members of the fixture, so they must be taken out before
        // those are destroyed.
        SetLauncher(nullptr);
        SetAsker(nullptr);
        SetBasePath(QString());
        InitPaths();
    }

    RecordingLauncher launcher;
    ScriptedAsker asker;
    QTemporaryDir theme;
    QTemporaryDir settings;
};

} // namespace

TEST_F(ShellCommands, EachTargetIsOpenedAskedForOrRefusedByWhoStartedIt)
{
    QDir(theme.path()).mkdir(QStringLiteral("Tools"));
    QDir(theme.path()).mkdir(QStringLiteral("Desktop"));
    // The executable bit has to be set explicitly, as a newly written file does not have it. It
    // decides whether a script is started directly or handed to the desktop to open.
    const auto makeFile = [&](const QString &name, const QByteArray &text, bool executable) {
        QFile f(theme.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        f.close();
        if (executable)
            f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    };
    makeFile(QStringLiteral("Tools/run me.sh"), "#!/bin/sh\n", true);
    makeFile(QStringLiteral("readme.txt"), "words\n", false);
    // Not executable, yet still treated as a program: opening it could run its code, so it needs
    // the same question.
    makeFile(QStringLiteral("Tools/setup.sh"), "#!/bin/sh\necho\n", false);
    makeFile(QStringLiteral("Tools/app.desktop"), "[Desktop Entry]\nType=Application\nExec=x\n", false);

    const QString tools = theme.path() + QStringLiteral("/Tools");
    // Short names for the table; the lambda further down maps the real decisions onto them.
    enum Decision { Open, Ask, Refuse };
    struct Case {
        QString target;
        QString parameters;
        ShellTargetKind kind;
        Decision click;
        Decision onLoad;
        QStringList calls; // from a click, every question answered OK
    };
    using K = ShellTargetKind;
    const QString computer = QStringLiteral("open computer:///");
    // Arguments are never handed to a shell. For a program "a b; rm -rf ~" arrives as one
    // argument, while a run line is split at spaces outside quotes, so "prog "a b" c;d" becomes
    // prog with "a b" and "c;d". A power delay counts only if the whole parameter is a number:
    // "30" gives 30, "30 -r" gives 0. Run without a line has nothing to start and is refused even
    // from a click.
    const Case cases[] = {
        // documents, folders and addresses: from anywhere
        {QStringLiteral("My Computer"), {}, K::Folder, Open, Open, {computer}},
        {QString(), {}, K::Folder, Open, Open, {computer}},
        {QStringLiteral("  recycle bin "), {}, K::Folder, Open, Open, {QStringLiteral("open trash:///")}},
        {QStringLiteral("回收站"), {}, K::Folder, Open, Open, {QStringLiteral("open trash:///")}},
        {QStringLiteral("网络"), {}, K::Folder, Open, Open, {QStringLiteral("open network:///")}},
        {QStringLiteral("Desktop"), {}, K::Folder, Open, Open,
         {QStringLiteral("open file://") + theme.path() + QStringLiteral("/Desktop/")}},
        {QStringLiteral("Tools"), {}, K::Folder, Open, Open, {QStringLiteral("open file://") + tools}},
        {QStringLiteral("http://example.invalid/x"), {}, K::Address, Open, Open,
         {QStringLiteral("open http://example.invalid/x")}},
        {QStringLiteral("https://example.invalid/"), {}, K::Address, Open, Open,
         {QStringLiteral("open https://example.invalid/")}},
        {QStringLiteral("www.example.invalid"), {}, K::Address, Open, Open,
         {QStringLiteral("open http://www.example.invalid")}},
        {QStringLiteral("Browser"), {}, K::Address, Open, Open, {QStringLiteral("open https://www.bing.com/")}},
        {QStringLiteral("Readme.TXT"), {}, K::Document, Open, Open,
         {QStringLiteral("open file://") + theme.path() + QStringLiteral("/readme.txt")}},
        // programs and files that run code: asked for, and only from a click
        {QStringLiteral("tools\\Run Me.sh"), QStringLiteral("a b; rm -rf ~"), K::Program, Ask, Refuse,
         {QStringLiteral("start ") + tools + QStringLiteral("/run me.sh [a b; rm -rf ~] in ") + tools}},
        {QStringLiteral("Tools/setup.sh"), {}, K::Program, Ask, Refuse,
         {QStringLiteral("open file://") + tools + QStringLiteral("/setup.sh")}},
        {QStringLiteral("Tools/app.desktop"), {}, K::Program, Ask, Refuse,
         {QStringLiteral("open file://") + tools + QStringLiteral("/app.desktop")}},
        {QStringLiteral("运行"), QStringLiteral("prog \"a b\" c;d"), K::RunLine, Ask, Refuse,
         {QStringLiteral("start prog [a b|c;d] in ")}},
        {QStringLiteral("Run"), QString(), K::RunLine, Refuse, Refuse, {}},
        // power words ask, session words need only the click
        {QStringLiteral("Shutdown"), {}, K::Power, Ask, Refuse, {QStringLiteral("power poweroff 0")}},
        {QStringLiteral("Shutdown"), QStringLiteral("30"), K::Power, Ask, Refuse, {QStringLiteral("power poweroff 30")}},
        {QStringLiteral("Shutdown"), QStringLiteral("30 -r"), K::Power, Ask, Refuse, {QStringLiteral("power poweroff 0")}},
        {QStringLiteral("Restart"), QStringLiteral("5"), K::Power, Ask, Refuse, {QStringLiteral("power reboot 5")}},
        {QStringLiteral("Logout"), {}, K::Power, Ask, Refuse, {QStringLiteral("power logout 0")}},
        {QStringLiteral("Sleep"), {}, K::Power, Ask, Refuse, {QStringLiteral("power suspend 0")}},
        {QStringLiteral("ShowDesktop"), {}, K::Session, Open, Refuse, {QStringLiteral("toggle desktop")}},
        {QStringLiteral("Close Monitor"), {}, K::Session, Open, Refuse, {QStringLiteral("monitor off")}},
        // no equivalent here, or nothing at all: refused with a reason
        {QStringLiteral("Control Panel"), {}, K::None, Refuse, Refuse, {}},
        {QStringLiteral("RasLink"), {}, K::None, Refuse, Refuse, {}},
        {QStringLiteral("Shutdown Dialog"), {}, K::None, Refuse, Refuse, {}},
        {QStringLiteral("no such thing"), {}, K::None, Refuse, Refuse, {}},
    };
    const auto decision = [](ShellDecision d) {
        return d == ShellDecision::Open ? Open : d == ShellDecision::Ask ? Ask : Refuse;
    };
    // The first field tells a click by the user from a start by the theme itself; the second is
    // the theme's name.
    const ShellContext click{true, QStringLiteral("T")};
    const ShellContext onLoad{false, QStringLiteral("T")};
    for (const Case &c : cases) {
        SCOPED_TRACE((c.target + QStringLiteral(" / ") + c.parameters).toStdString());
        // Planning only decides. Both plans are made and compared before anything is run.
        const ShellPlan byClick = PlanShellCommand(c.target, c.parameters, QString(), click);
        const ShellPlan byLoad = PlanShellCommand(c.target, c.parameters, QString(), onLoad);
        EXPECT_EQ(byClick.kind, c.kind);
        EXPECT_EQ(decision(byClick.decision), c.click);
        EXPECT_EQ(decision(byLoad.decision), c.onLoad);
        if (c.click == Refuse || c.onLoad == Refuse) {
            // Where both contexts refuse, the plan from the click is the one checked for a reason.
            EXPECT_FALSE((c.click == Refuse ? byClick : byLoad).reason.isEmpty());
        }

        // From the theme's load nothing but documents, folders and
        // addresses starts, and nobody is asked.
        launcher.clear();
        asker.clear();
        RunShellCommand(c.target, c.parameters, QString(), 1, onLoad);
        // A target that needs a question is not asked about here but dropped, since no click
        // stands behind it.
        EXPECT_EQ(launcher.calls(), c.onLoad == Open ? c.calls : QStringList());
        EXPECT_TRUE(asker.requests().isEmpty());

        // From a click, with every question answered OK.
        launcher.clear();
        asker.setAnswer(AskRequest::Ok);
        RunShellCommand(c.target, c.parameters, QString(), 1, click);
        EXPECT_EQ(launcher.calls(), c.calls);
        // The load run above asked nothing, so this count starts from zero. Settings last for the
        // whole loop, so a program row repeated with the same arguments would find its stored OK
        // and ask no question.
        EXPECT_EQ(asker.requests().size(), c.click == Ask ? 1 : 0);
    }
}

TEST_F(ShellCommands, AProgramAsksOnceNamingItsArgumentsAndTheAnswerIsKeptPerThemeAndTarget)
{
    // An empty file is enough, as the launcher only records the start.
    QFile program(theme.filePath(QStringLiteral("tool")));
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    program.close();
    program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString tool = theme.filePath(QStringLiteral("tool"));
    const ShellContext blue{true, QStringLiteral("Blue")};

    asker.setAnswer(AskRequest::Cancel);
    EXPECT_FALSE(RunShellCommand(QStringLiteral("tool"), QStringLiteral("--x \"y\""), QString(), 1, blue));
    ASSERT_EQ(asker.requests().size(), 1);
    // A copy, since the asker is cleared further down while the question is still being examined.
    const AskRequest question = asker.requests().first();
    EXPECT_TRUE(question.text.contains(tool)) << question.text.toStdString();
    // The arguments are shown exactly as given, inner quotes included, so the user sees what would
    // be run.
    EXPECT_TRUE(question.text.contains(QStringLiteral("\"--x \"y\"\""))) << question.text.toStdString();
    // Pressing Enter without reading must not start a program.
    EXPECT_EQ(question.defaultButton, int(AskRequest::Cancel));
    EXPECT_TRUE(launcher.calls().isEmpty());

    // Cancel is not remembered: the next click asks again; OK is.
    asker.clear();
    asker.setAnswer(AskRequest::Ok);
    EXPECT_TRUE(RunShellCommand(QStringLiteral("tool"), QStringLiteral("--x \"y\""), QString(), 1, blue));
    EXPECT_TRUE(RunShellCommand(QStringLiteral("tool"), QStringLiteral("--x \"y\""), QString(), 1, blue));
    // Two starts but one question: the second click found the stored answer.
    EXPECT_EQ(asker.requests().size(), 1);
    EXPECT_EQ(launcher.calls().size(), 2);

    // Kept in settings.ini, on disk at once.
    IniDocument saved;
    // Read through a separate document from the file itself, so an answer held only in memory
    // would fail here.
    ASSERT_TRUE(saved.load(settings.filePath(QStringLiteral("settings.ini"))));
    EXPECT_EQ(saved.keys(ShellConfirmSection()).size(), 1);

    // Another argument, another theme, or a delayed start from the theme
    // itself: asked again, or refused.
    asker.clear();
    // The arguments are part of what was agreed to, so the OK given for "--x" does not cover
    // "--other".
    RunShellCommand(QStringLiteral("tool"), QStringLiteral("--other"), QString(), 1, blue);
    RunShellCommand(QStringLiteral("tool"), QStringLiteral("--x \"y\""), QString(), 1, {true, QStringLiteral("Red")});
    EXPECT_EQ(asker.requests().size(), 2);
    launcher.clear();
    // Blue has a stored OK for this very command, yet it is refused: who started it is judged
    // before any remembered answer counts.
    EXPECT_FALSE(RunShellCommand(QStringLiteral("tool"), QStringLiteral("--x \"y\""), QString(), 1,
                                 {false, QStringLiteral("Blue")}));
    EXPECT_TRUE(launcher.calls().isEmpty());

    // Power words ask every time.
    asker.clear();
    // Even an OK is not stored for power actions, so two clicks mean two questions.
    RunShellCommand(QStringLiteral("Sleep"), QString(), QString(), 1, blue);
    RunShellCommand(QStringLiteral("Sleep"), QString(), QString(), 1, blue);
    EXPECT_EQ(asker.requests().size(), 2);
}

TEST_F(ShellCommands, AWorkerThreadAsksAndRemembersOnTheUserInterfaceThread)
{
    QFile program(theme.filePath(QStringLiteral("tool")));
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    program.close();
    program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Minus one means not finished; the worker stores 0 or 1, which is what the wait below looks
    // for.
    std::atomic<int> started{-1};
    std::thread worker([&] {
        started = RunShellCommand(QStringLiteral("tool"), QString(), QString(), 1, {true, QStringLiteral("T")}) ? 1 : 0;
    });
    // The question has to be answered on this thread. Joining straight away would block it and
    // leave both threads waiting for each other.
    spin(5000, [&] { return started.load() >= 0; });
    worker.join();
    EXPECT_EQ(started.load(), 1);
    EXPECT_EQ(asker.requests().size(), 1);
    // The key is rebuilt from a new plan for the same target and theme, which works only if equal
    // commands give equal keys.
    EXPECT_FALSE(ReadSettingStr(ShellConfirmSection(),
                                ShellConfirmKey(QStringLiteral("T"), PlanShellCommand(QStringLiteral("tool"), {}, {},
                                                                                     {true, QStringLiteral("T")})),
                                QString())
                     .isEmpty());
}

TEST_F(ShellCommands, PowerActionsAskFirst)
{
    // Must come before the command, because the question is worded when it is asked. The next
    // fixture setup resets the language.
    SetLangIniFilePath(QStringLiteral(VT_BIN_DIR "/Lang/zh_CN.txt"));
    asker.setAnswer(2);
    RunShellCommand(QStringLiteral("Restart"), QString(), QString(), 1, {true, QString()});
    ASSERT_EQ(asker.requests().size(), 1);
    const AskRequest request = asker.requests().first();
    EXPECT_EQ(request.text, QStringLiteral("确定要重新启动吗？"));
    EXPECT_EQ(request.icon, AskRequest::Icon::Question);
    ASSERT_EQ(request.buttons.size(), 2);
    EXPECT_EQ(request.buttons[0].first, int(AskRequest::Ok));
    EXPECT_EQ(request.buttons[1].second, QStringLiteral("取消"));
    // The answer given was not OK, so the question alone must have had no effect.
    EXPECT_TRUE(launcher.calls().isEmpty());
}

TEST_F(ShellCommands, MonitorOffWithADelayReturnsAtOnce)
{
    QElapsedTimer clock;
    clock.start();
    // The delay is in seconds and may have a fraction: 0.3 is 300 milliseconds.
    RunShellCommand(QStringLiteral("CloseMonitor"), QStringLiteral("0.3"), QString(), 1, {true, QString()});
    // The call must only arm a timer. Sleeping here would freeze the user interface for the whole
    // delay.
    EXPECT_LT(clock.elapsed(), 100);
    EXPECT_TRUE(launcher.calls().isEmpty());
    spin(3000, [&] { return !launcher.calls().isEmpty(); });
    // Measured from before the call, with 10 milliseconds of slack because timers may fire
    // slightly early.
    EXPECT_GE(clock.elapsed(), 290);
    EXPECT_EQ(launcher.calls(), QStringList{QStringLiteral("monitor off")});

    // from a worker thread without an event loop of its own
    launcher.clear();
    // The worker ends long before the 50 milliseconds are over, so the timer cannot live on that
    // thread. It is also joined without events being handled, so the call must not wait for this
    // thread either.
    std::thread worker([] { CloseMonitor(0.05); });
    worker.join();
    spin(3000, [&] { return !launcher.calls().isEmpty(); });
    EXPECT_EQ(launcher.calls(), QStringList{QStringLiteral("monitor off")});
}

TEST_F(ShellCommands, MessageBoxKindsAndAnswers)
{
    struct Case {
        int kind;
        AskRequest::Icon icon;
        QList<int> buttons;
        int defaultButton;
    };
    // Kinds 2 and 4 show the same buttons and differ only in the default, OK for the first and
    // Cancel for the second.
    const Case cases[] = {
        {0, AskRequest::Icon::Information, {AskRequest::Ok}, AskRequest::Ok},
        {1, AskRequest::Icon::Error, {AskRequest::Ok}, AskRequest::Ok},
        {2, AskRequest::Icon::Question, {AskRequest::Ok, AskRequest::Cancel}, AskRequest::Ok},
        {3, AskRequest::Icon::Question, {AskRequest::Yes, AskRequest::No, AskRequest::Cancel}, AskRequest::Cancel},
        {4, AskRequest::Icon::Question, {AskRequest::Ok, AskRequest::Cancel}, AskRequest::Cancel},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        asker.clear();
        // Answering with the last button shows that the code is passed back unchanged; for kind 3
        // that is Cancel, not the first choice.
        asker.setAnswer(c.buttons.last());
        EXPECT_EQ(ShowMsgBox(QStringLiteral("text"), c.kind), c.buttons.last());
        ASSERT_EQ(asker.requests().size(), 1);
        const AskRequest r = asker.requests().first();
        EXPECT_EQ(r.icon, c.icon);
        QList<int> codes;
        for (const auto &b : r.buttons)
            codes << b.first;
        EXPECT_EQ(codes, c.buttons);
        EXPECT_EQ(r.defaultButton, c.defaultButton);
        EXPECT_EQ(r.caption, ApplicationTitle());
    }
    // The caption is the program's title, not its lower-case file name.
    const QString name = QGuiApplication::applicationName();
    QGuiApplication::setApplicationName(QStringLiteral("vantora"));
    // With no title set, the title is the application name with its first letter in upper case.
    EXPECT_EQ(ApplicationTitle(), QStringLiteral("Vantora"));
    // A title that has been set wins over the application name, and an empty one brings the
    // derived title back.
    SetApplicationTitle(QStringLiteral("Quillmark"));
    asker.clear();
    ShowMsgBox(QStringLiteral("text"), 0);
    ASSERT_EQ(asker.requests().size(), 1);
    EXPECT_EQ(asker.requests().first().caption, QStringLiteral("Quillmark"));
    SetApplicationTitle(QString());
    QGuiApplication::setApplicationName(name);
    asker.clear();
    // Kinds outside 0 to 4 show no box and return 0, on both sides of the range.
    EXPECT_EQ(ShowMsgBox(QStringLiteral("text"), 5), 0);
    EXPECT_EQ(ShowMsgBox(QStringLiteral("text"), -1), 0);
    EXPECT_TRUE(asker.requests().isEmpty());
}

TEST(MessageBox, AWorkerThreadAsksThroughATopMostBoxOnTheUserInterfaceThread)
{
    // Without a scripted asker the real message box is shown, which is what this test needs.
    SetAsker(nullptr);
    std::atomic<int> answer{-1};
    std::thread worker([&] { answer = ShowMsgBox(QStringLiteral("Replace Theme?"), 3); });
    bool topMost = false;
    QString text;
    // the box runs its own event loop: a timer answers it from inside
    QTimer answerer;
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(w);
            if (box && box->isVisible()) {
                // Flags and text are read before the click, because the click closes the box.
                topMost = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
                text = box->text();
                // The button is found by its caption, so this works only while the box uses the
                // English text.
                for (QAbstractButton *b : box->buttons())
                    if (b->text() == QStringLiteral("No"))
                        b->click();
            }
        }
    });
    // Repeats every 20 milliseconds, since the first rounds may come before the worker's box is on
    // screen and then find nothing to click.
    answerer.start(20);
    spin(5000, [&] { return answer.load() >= 0; });
    answerer.stop();
    worker.join();
    // The code for No, as Windows numbers its message box answers.
    EXPECT_EQ(answer.load(), 7);
    EXPECT_TRUE(topMost);
    EXPECT_EQ(text, QStringLiteral("Replace Theme?"));
}

TEST(TextSender, SendsToTheProgramOfAWindowClass)
{
    QTemporaryDir runtime;
    // Set before the server listens, so that server and sender meet in a private folder and not in
    // that of a running session.
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    QStringList received;
    // The return value is the answer the sender gets back: only text beginning with "loadtheme:"
    // counts as accepted.
    TextCommandServer server([&](const QString &text) {
        received << text;
        return text.startsWith(QStringLiteral("loadtheme:"));
    });
    ASSERT_TRUE(server.listen(QStringLiteral("TFrmVTMain")));
    std::atomic<int> result{-1};
    // Sending waits for the answer, and the server needs this thread's event loop to give one, so
    // the sender gets a thread of its own.
    std::thread sender([&] {
        result = SendTextToWindowClass(QStringLiteral("TFrmVTMain"), QStringLiteral("loadtheme:Blue")) ? 1 : 0;
    });
    spin(5000, [&] { return result.load() >= 0; });
    sender.join();
    EXPECT_EQ(result.load(), 1);
    EXPECT_EQ(received, QStringList{QStringLiteral("loadtheme:Blue")});
    // A blank class name, a class nobody listens for and an empty window name all fail with false
    // rather than waiting for an answer.
    EXPECT_FALSE(SendTextToWindowClass(QStringLiteral("  "), QStringLiteral("x")));
    EXPECT_FALSE(SendTextToWindowClass(QStringLiteral("FMTFrmQuillmark"), QStringLiteral("x")));
    EXPECT_FALSE(SendWindowText(QString(), QStringLiteral("x")));
}

TEST(ShellHelpers, IntPairsAndWaits)
{
    struct Case {
        const char *text;
        const char *separator;
        int first, second;
    };
    // Spaces around the numbers are ignored and a part that is no number becomes 0. In "4:3:2" the
    // split is at the first separator, so the second part is "3:2" and gives 0. A separator at the
    // very start counts as none: ":9" gives 0 and 0, while "a:9" still gives 9.
    const Case cases[] = {{"1920x1080", "x", 1920, 1080}, {" 16 : 9 ", ":", 16, 9}, {"16", ":", 0, 0},
                          {":9", ":", 0, 0},           {"a:9", ":", 0, 9},     {"4:3:2", ":", 4, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // Starting from minus one shows that both results are written even when the text cannot be
        // split.
        int a = -1, b = -1;
        ParseIntPair(QString::fromLatin1(c.text), a, b, QString::fromLatin1(c.separator));
        EXPECT_EQ(a, c.first);
        EXPECT_EQ(b, c.second);
    }

    bool ran = false;
    QTimer::singleShot(10, [&] { ran = true; });
    QElapsedTimer clock;
    clock.start();
    DelayMs(60);
    // One millisecond of slack for the rounding of the clock.
    EXPECT_GE(clock.elapsed(), 59);
    EXPECT_TRUE(ran); // events were handled while waiting
    EXPECT_FALSE(GetComputerNameText().isEmpty());
}

TEST(ShellHelpers, KillWindowProcessEndsNothingForAWindowNotOurs)
{
    // Only one of the program's own top-level windows ends the program; a
    // child widget, a null window or a pointer to no window ends nothing.
    QWidget top;
    // Owned by its parent on the stack, so it needs no delete and is valid throughout the test.
    QWidget *child = new QWidget(&top);
    KillWindowProcess(nullptr);
    KillWindowProcess(child);
    // Raw zeroed memory with the size and alignment of a widget, in which none was ever
    // constructed. The function must settle the question by comparing addresses with the known
    // windows, since calling anything through this pointer would be undefined.
    alignas(QWidget) static unsigned char notAWindow[sizeof(QWidget)] = {};
    KillWindowProcess(reinterpret_cast<QWidget *>(notAWindow));
    // Reaching this line is the result: had one of the calls ended the process, the test would not
    // get here.
    SUCCEED(); // still running
}
