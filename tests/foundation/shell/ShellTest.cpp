#include "foundation/Lang.h"
#include "foundation/MsgBox.h"
#include "foundation/Paths.h"
#include "foundation/Shell.h"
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
    void SetUp() override
    {
        SetLauncher(&launcher);
        SetAsker(&asker);
        ResetLang();
        ASSERT_TRUE(theme.isValid());
        SetBasePath(theme.path());
        SetDesktopPath(theme.path() + QStringLiteral("/Desktop"));
    }
    void TearDown() override
    {
        SetLauncher(nullptr);
        SetAsker(nullptr);
        SetBasePath(QString());
        InitPaths();
    }

    RecordingLauncher launcher;
    ScriptedAsker asker;
    QTemporaryDir theme;
};

} // namespace

TEST_F(ShellCommands, TargetsOpenTheirPlaceAndCommandsDoTheirAction)
{
    QFile program(theme.filePath(QStringLiteral("Tools/run me.sh")));
    QDir(theme.path()).mkdir(QStringLiteral("Tools"));
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    program.close();
    program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile document(theme.filePath(QStringLiteral("readme.txt")));
    ASSERT_TRUE(document.open(QIODevice::WriteOnly));
    document.close();

    struct Case {
        QString target;
        QString parameters;
        int answer;
        QStringList calls;
    };
    const QString tools = theme.path() + QStringLiteral("/Tools");
    const Case cases[] = {
        {QStringLiteral("My Computer"), {}, 1, {QStringLiteral("open computer:///")}},
        {QString(), {}, 1, {QStringLiteral("open computer:///")}},
        {QStringLiteral("  recycle bin "), {}, 1, {QStringLiteral("open trash:///")}},
        {QStringLiteral("回收站"), {}, 1, {QStringLiteral("open trash:///")}},
        {QStringLiteral("网络"), {}, 1, {QStringLiteral("open network:///")}},
        {QStringLiteral("Desktop"), {}, 1, {QStringLiteral("open file://") + theme.path() + QStringLiteral("/Desktop/")}},
        {QStringLiteral("http://example.invalid/x"), {}, 1, {QStringLiteral("open http://example.invalid/x")}},
        {QStringLiteral("https://example.invalid/"), {}, 1, {QStringLiteral("open https://example.invalid/")}},
        {QStringLiteral("www.example.invalid"), {}, 1, {QStringLiteral("open http://www.example.invalid")}},
        {QStringLiteral("Browser"), {}, 1, {QStringLiteral("open https://www.bing.com/")}},
        {QStringLiteral("Readme.TXT"), {}, 1, {QStringLiteral("open file://") + theme.path() + QStringLiteral("/readme.txt")}},
        {QStringLiteral("tools\\Run Me.sh"), QStringLiteral("a b; rm -rf ~"), 1,
         {QStringLiteral("start ") + tools + QStringLiteral("/run me.sh [a b; rm -rf ~] in ") + tools}},
        {QStringLiteral("Run"), QString(), 1, {}},
        {QStringLiteral("运行"), QStringLiteral("prog \"a b\" c;d"), 1, {QStringLiteral("start prog [a b|c;d] in ")}},
        {QStringLiteral("ShowDesktop"), {}, 1, {QStringLiteral("toggle desktop")}},
        {QStringLiteral("Shutdown"), {}, 1, {QStringLiteral("power poweroff 0")}},
        {QStringLiteral("Shutdown"), QStringLiteral("30"), 1, {QStringLiteral("power poweroff 30")}},
        {QStringLiteral("Shutdown"), QStringLiteral("30 -r"), 1, {QStringLiteral("power poweroff 0")}},
        {QStringLiteral("Shutdown"), {}, 2, {}},
        {QStringLiteral("Restart"), QStringLiteral("5"), 1, {QStringLiteral("power reboot 5")}},
        {QStringLiteral("Logout"), {}, 1, {QStringLiteral("power logout 0")}},
        {QStringLiteral("Sleep"), {}, 1, {QStringLiteral("power suspend 0")}},
        {QStringLiteral("Sleep"), {}, 2, {}},
        {QStringLiteral("Close Monitor"), {}, 1, {QStringLiteral("monitor off")}},
        {QStringLiteral("Control Panel"), {}, 1, {}},
        {QStringLiteral("Shutdown Dialog"), {}, 1, {}},
        {QStringLiteral("no such thing"), {}, 1, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.target + QStringLiteral(" / ") + c.parameters).toStdString());
        launcher.clear();
        asker.setAnswer(c.answer);
        RunShellCommand(c.target, c.parameters, QString());
        EXPECT_EQ(launcher.calls(), c.calls);
    }
}

TEST_F(ShellCommands, PowerActionsAskFirst)
{
    SetLangIniFilePath(QStringLiteral(VT_BIN_DIR "/Lang/zh_CN.txt"));
    asker.setAnswer(2);
    RunShellCommand(QStringLiteral("Restart"), QString(), QString());
    ASSERT_EQ(asker.requests().size(), 1);
    const AskRequest request = asker.requests().first();
    EXPECT_EQ(request.text, QStringLiteral("确定要重新启动吗？"));
    EXPECT_EQ(request.icon, AskRequest::Icon::Question);
    ASSERT_EQ(request.buttons.size(), 2);
    EXPECT_EQ(request.buttons[0].first, int(AskRequest::Ok));
    EXPECT_EQ(request.buttons[1].second, QStringLiteral("取消"));
    EXPECT_TRUE(launcher.calls().isEmpty());
}

TEST_F(ShellCommands, MonitorOffWithADelayReturnsAtOnce)
{
    QElapsedTimer clock;
    clock.start();
    RunShellCommand(QStringLiteral("CloseMonitor"), QStringLiteral("0.3"), QString());
    EXPECT_LT(clock.elapsed(), 100);
    EXPECT_TRUE(launcher.calls().isEmpty());
    spin(3000, [&] { return !launcher.calls().isEmpty(); });
    EXPECT_GE(clock.elapsed(), 290);
    EXPECT_EQ(launcher.calls(), QStringList{QStringLiteral("monitor off")});

    // from a worker thread without an event loop of its own
    launcher.clear();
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
    EXPECT_EQ(ApplicationTitle(), QStringLiteral("Vantora"));
    SetApplicationTitle(QStringLiteral("Quillmark"));
    asker.clear();
    ShowMsgBox(QStringLiteral("text"), 0);
    ASSERT_EQ(asker.requests().size(), 1);
    EXPECT_EQ(asker.requests().first().caption, QStringLiteral("Quillmark"));
    SetApplicationTitle(QString());
    QGuiApplication::setApplicationName(name);
    asker.clear();
    EXPECT_EQ(ShowMsgBox(QStringLiteral("text"), 5), 0);
    EXPECT_EQ(ShowMsgBox(QStringLiteral("text"), -1), 0);
    EXPECT_TRUE(asker.requests().isEmpty());
}

TEST(MessageBox, AWorkerThreadAsksThroughATopMostBoxOnTheUserInterfaceThread)
{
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
                topMost = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
                text = box->text();
                for (QAbstractButton *b : box->buttons())
                    if (b->text() == QStringLiteral("No"))
                        b->click();
            }
        }
    });
    answerer.start(20);
    spin(5000, [&] { return answer.load() >= 0; });
    answerer.stop();
    worker.join();
    EXPECT_EQ(answer.load(), 7);
    EXPECT_TRUE(topMost);
    EXPECT_EQ(text, QStringLiteral("Replace Theme?"));
}

TEST(TextSender, SendsToTheProgramOfAWindowClass)
{
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    QStringList received;
    TextCommandServer server([&](const QString &text) {
        received << text;
        return text.startsWith(QStringLiteral("loadtheme:"));
    });
    ASSERT_TRUE(server.listen(QStringLiteral("TFrmVTMain")));
    std::atomic<int> result{-1};
    std::thread sender([&] {
        result = SendTextToWindowClass(QStringLiteral("TFrmVTMain"), QStringLiteral("loadtheme:Blue")) ? 1 : 0;
    });
    spin(5000, [&] { return result.load() >= 0; });
    sender.join();
    EXPECT_EQ(result.load(), 1);
    EXPECT_EQ(received, QStringList{QStringLiteral("loadtheme:Blue")});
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
    const Case cases[] = {{"1920x1080", "x", 1920, 1080}, {" 16 : 9 ", ":", 16, 9}, {"16", ":", 0, 0},
                          {":9", ":", 0, 0},           {"a:9", ":", 0, 9},     {"4:3:2", ":", 4, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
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
    EXPECT_GE(clock.elapsed(), 59);
    EXPECT_TRUE(ran); // events were handled while waiting
    EXPECT_FALSE(GetComputerNameText().isEmpty());
}

TEST(ShellHelpers, KillWindowProcessEndsNothingForAWindowNotOurs)
{
    // Only one of the program's own top-level windows ends the program; a
    // child widget, a null window or a pointer to no window ends nothing.
    QWidget top;
    QWidget *child = new QWidget(&top);
    KillWindowProcess(nullptr);
    KillWindowProcess(child);
    alignas(QWidget) static unsigned char notAWindow[sizeof(QWidget)] = {};
    KillWindowProcess(reinterpret_cast<QWidget *>(notAWindow));
    SUCCEED(); // still running
}
