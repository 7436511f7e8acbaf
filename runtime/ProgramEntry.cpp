#include "runtime/ProgramEntry.h"

#include "runtime/FrmVTMain.h"

#include "foundation/DebugLog.h"
#include "foundation/IniStore.h"
#include "foundation/Lang.h"
#include "foundation/MsgBox.h"
#include "foundation/Paths.h"
#include "foundation/ScreenInfo.h"
#include "foundation/SystemVersion.h"
#include "foundation/ThemePackage.h"
#include "foundation/ValueText.h"
#include "platform/ipc/LocalSocket.h"
#include "platform/ipc/RuntimeFolder.h"
#include "platform/ipc/SingleInstance.h"
#include "platform/ipc/TextCommandClient.h"
#include "platform/ipc/TextCommandServer.h"
#include "platform/os/AtomicFile.h"
#include "platform/x11/XlibErrors.h"
#include "platform/os/ProgramStart.h"
#include "themes/ProgramConfig.h"
#include "themes/ThemeCatalogue.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QThread>
#include <QThreadPool>

#include <X11/Xlib.h>
// Xlib's macros would rename words of the code below.
#undef Status
#undef Bool
#undef None

#include <atomic>
#include <chrono>
#include <cerrno>
#include <clocale>
#include <cstring>
#include <csignal>
#include <cstdio>
#include <optional>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

int g_signalPipe[2] = {-1, -1};
bool g_quitRequested = false;

void onTerminateSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[0], &byte, 1);
}

// The session's end (SIGTERM, SIGINT, SIGHUP) closes the program the orderly
// way: the event loop ends and every window and the lock are released.
void quitOnTerminateSignals(QObject *context)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return;
    auto notifier = new QSocketNotifier(g_signalPipe[1], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context, [] {
        char byte = 0;
        [[maybe_unused]] const ssize_t n = ::read(g_signalPipe[1], &byte, 1);
        g_quitRequested = true;
        // exit, not quit: every event loop ends, also that of an open box.
        QCoreApplication::exit(0);
    });
    struct sigaction action {};
    action.sa_handler = onTerminateSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &action, nullptr);
}

// ---- the display going away ---------------------------------------------
//
// When the X server ends (the session ends, the server crashes) both X
// libraries end the process from wherever they notice: Qt's xcb plugin calls
// exit(1) on the user-interface thread after its warning, Xlib's default
// handler calls exit(1) on whichever thread made the call (the mouse hook's
// thread among them). exit() then runs the static destructors while the
// windows, the threads and the theme still live, and the program dies of a
// segmentation fault with its last settings unsaved. Instead the program
// saves its settings on the user-interface thread, releases its lock and
// socket, and ends with exit code 0.

SingleInstance *g_instance = nullptr;
TextCommandServer *g_server = nullptr;
std::atomic<bool> g_displayLost{false};
QtMessageHandler g_previousMessageHandler = nullptr;
int g_displayLostPipe[2] = {-1, -1};

[[noreturn]] void endWithoutDisplay()
{
    AppClosing = true;
    // No note at the tray now: there is no display to show it on.
    SettingIni().setFailureListener({});
    SaveSettingIni();
    std::fputs("vantora: the X display went away; settings saved, ending.\n", stderr);
    std::fflush(stderr);
    if (g_server)
        g_server->close();
    if (g_instance)
        g_instance->unlock();
    // No destructor may run now: they would talk to the display that is gone.
    ::_exit(0);
}

bool onUiThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// A connection of a worker thread broke: the user-interface thread is told
// and ends the program; the worker's call returns and its thread ends (a
// thread display, platform/x11/XlibErrors.h). Parking the worker instead
// would hold the program for good when the user-interface thread has left
// its loop already (the session's end asked it to stop a moment before) and
// waits for that worker to finish.
void tellUiThreadDisplayLost()
{
    g_displayLost = true;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_displayLostPipe[0], &byte, 1);
}

// From any thread; on another thread than the user-interface thread the
// caller is held here until that thread has ended the process, or until the
// shutdown guard does.
void displayLost()
{
    if (onUiThread())
        endWithoutDisplay();
    tellUiThreadDisplayLost();
    for (;;)
        std::this_thread::sleep_for(std::chrono::hours(1));
}

int onXlibIOError(Display *display)
{
    if (vt::x11::IsThreadDisplay(display)) {
        tellUiThreadDisplayLost();
        return 0;
    }
    displayLost();
    return 0;
}

// Once the event loop has ended and the settings are saved, nothing the
// program still does on its way out (its threads, the libraries' own ends)
// may keep it from ending: the session waits for it, and a process left
// behind would hold the lock that the next start asks for.
void guardTheEnd()
{
    std::thread([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(ShutdownGraceMs));
        std::fputs("vantora: the program did not end within its grace time after the settings were saved; "
                   "ending now.\n",
                   stderr);
        std::fflush(stderr);
        ::_exit(0);
    }).detach();
}

void onQtMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (g_previousMessageHandler)
        g_previousMessageHandler(type, context, message);
    // The xcb plugin's last words before it calls exit().
    if (type == QtWarningMsg && message.startsWith(QLatin1String("The X11 connection broke")))
        displayLost();
}

void endCleanlyWhenTheDisplayGoes(QObject *context)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_displayLostPipe) == 0) {
        auto notifier = new QSocketNotifier(g_displayLostPipe[1], QSocketNotifier::Read, context);
        QObject::connect(notifier, &QSocketNotifier::activated, context, [] { endWithoutDisplay(); });
    }
    XSetIOErrorHandler(onXlibIOError);
    g_previousMessageHandler = qInstallMessageHandler(onQtMessage);
}

// ---- the command line ---------------------------------------------------

void printLine(FILE *stream, const QString &text)
{
    PrintLine(stream, text);
}

QStringList argumentsOf(int argc, char **argv)
{
    QStringList list;
    for (int i = 0; i < argc; ++i)
        list << QString::fromLocal8Bit(argv[i]);
    return list;
}

bool stderrIsTerminal()
{
    return ::isatty(STDERR_FILENO) == 1;
}

// Empty when the data folder takes a write of the size of a small theme
// file; otherwise the system's reason. A full or read-only data folder would
// otherwise show as a gallery without themes and settings that never stick.
QString dataFolderProblem()
{
    const QString root = DataRootPath();
    const QString probe = root + QStringLiteral(".vantora-write-probe");
    QString error;
    const bool written = vt::os::WriteFileAtomic(probe, QByteArray(64 * 1024, '\0'), &error);
    QFile::remove(probe);
    if (written)
        return QString();
    const QString prefix = QDir::toNativeSeparators(probe) + QStringLiteral(": ");
    return error.startsWith(prefix) ? error.mid(prefix.size()) : error;
}

} // namespace

CommandLine ParseCommandLine(const QStringList &arguments)
{
    CommandLine line;
    const QStringList given = arguments.mid(1);
    if (given.contains(QLatin1String("--help")) || given.contains(QLatin1String("-h"))) {
        line.kind = CommandLine::Kind::Help;
        return line;
    }
    if (given.contains(QLatin1String("--version"))) {
        line.kind = CommandLine::Kind::Version;
        return line;
    }
    if (given.isEmpty())
        return line;
    auto invalid = [&line](const QString &why) {
        line.kind = CommandLine::Kind::Invalid;
        line.error = why + QStringLiteral("; see \"vantora --help\"");
        return line;
    };
    if (given.size() > 1)
        return invalid(QStringLiteral("one argument is taken, %1 were given").arg(given.size()));
    const QString first = given.first();
    line.argument = first;
    // Exactly "reload", as the program starts itself.
    if (first == QLatin1String("reload")) {
        line.kind = CommandLine::Kind::Reload;
        return line;
    }
    if (StartsTextTrim(first, QStringLiteral("unpack:"))) {
        const QString path = first.mid(first.indexOf(QLatin1Char(':')) + 1).trimmed();
        if (path.isEmpty())
            return invalid(QStringLiteral("\"unpack:\" needs the path of a theme package"));
        line.kind = CommandLine::Kind::Unpack;
        line.file = QFileInfo(path).absoluteFilePath();
        line.argument = QStringLiteral("unpack:") + line.file;
        return line;
    }
    const qsizetype colon = first.indexOf(QLatin1Char(':'));
    if (colon > 0 && TFrmVTMain::IsKnownCommand(first.left(colon).trimmed())) {
        line.kind = CommandLine::Kind::TextCommand;
        return line;
    }
    return invalid(QStringLiteral("unknown argument \"%1\"").arg(first));
}

QString UsageText()
{
    QString runtime = RuntimeFolder::location();
    return QStringLiteral(
               "Usage: vantora [COMMAND]\n"
               "Shows the current theme on the desktop, with its menu in the notification area.\n"
               "One Vantora runs per user; a second start hands \"unpack:\" and \"reload\" to it.\n"
               "\n"
               "Commands:\n"
               "  unpack:FILE        install the theme package FILE (.vnp) and show it\n"
               "  loadTheme:NAME     start with the installed theme NAME\n"
               "  debugTheme:NAME    the same\n"
               "  showMsg:TEXT       start by showing TEXT in a message box\n"
               "  reload             make the running Vantora start afresh\n"
               "  -h, --help         show this help and end\n"
               "      --version      show the version and end\n"
               "\n"
               "Data folder:    %1 (settings.ini, Themes, Backup)\n"
               "Runtime folder: %2 (the lock and the sockets %3, %4)\n")
        .arg(ChooseDataRootPath(), runtime, QString::fromLatin1(RuntimeWindowClass),
             QString::fromLatin1(DesignerWindowClass));
}

QString UnreadablePackageReason(const QString &file)
{
    const QFileInfo info(file);
    if (!info.exists())
        return QStringLiteral("it does not exist");
    if (!info.isFile())
        return QStringLiteral("it is no file");
    QFile probe(file);
    if (!probe.open(QIODevice::ReadOnly))
        return QStringLiteral("it cannot be read: %1").arg(probe.errorString());
    return QString();
}

void ReportStartFailure(const QString &text, bool terminal)
{
    printLine(stderr, QStringLiteral("vantora: ") + text);
    if (!terminal && qobject_cast<QApplication *>(QCoreApplication::instance()))
        ShowMsgBox(text, 1);
}

int VantoraMain(int argc, char **argv, RuntimeServices services)
{
    LocalSocket::ignoreBrokenPipes();
    CommandLine line = ParseCommandLine(argumentsOf(argc, argv));
    switch (line.kind) {
    case CommandLine::Kind::Help:
    case CommandLine::Kind::Version: {
        // Without a display and without writing anything.
        QCoreApplication core(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("vantora"));
        InitPaths();
        // The package's version, as every program of the system tells it.
        if (!PrintLine(stdout, line.kind == CommandLine::Kind::Help ? UsageText().chopped(1)
                                                                    : QStringLiteral("vantora " VT_VERSION_TEXT))) {
            printLine(stderr, QStringLiteral("vantora: cannot write to standard output: %1")
                                  .arg(QString::fromLocal8Bit(std::strerror(errno))));
            return 1;
        }
        return 0;
    }
    case CommandLine::Kind::Invalid:
        printLine(stderr, QStringLiteral("vantora: ") + line.error);
        return 2;
    default:
        break;
    }

    // One line rather than the toolkit's abort.
    if (const QString problem = DisplayProblem(); !problem.isEmpty()) {
        printLine(stderr, QStringLiteral("vantora: ") + problem);
        return 1;
    }
    QApplication app(argc, argv);
    EndDisplayCheck();
    QApplication::setApplicationName(QStringLiteral("vantora"));
    QApplication::setQuitOnLastWindowClosed(false);
    // Number texts of the libraries underneath must not follow the locale.
    std::setlocale(LC_NUMERIC, "C");

    SetDebugLogFile(DefaultDebugLogFile(QStringLiteral("vantora")));
    InitUserLocale();
    InitPaths();
    InitScreen();

    if (line.kind == CommandLine::Kind::Unpack) {
        const QString reason = UnreadablePackageReason(line.file);
        if (!reason.isEmpty()) {
            ReportStartFailure(QStringLiteral("cannot install the theme package \"%1\": %2").arg(line.file, reason),
                               stderrIsTerminal());
            return 1;
        }
        // A package that would be refused is told here, where it was given,
        // rather than only in a box of the running Vantora.
        const QString problem = ThemePackageProblem(line.file);
        if (!problem.isEmpty()) {
            ReportStartFailure(QStringLiteral("cannot install the theme package \"%1\": %2").arg(line.file, problem),
                               stderrIsTerminal());
            return 1;
        }
    }
    const QStringList arguments = line.kind == CommandLine::Kind::Start
                                      ? QStringList{QApplication::applicationFilePath()}
                                      : QStringList{QApplication::applicationFilePath(), line.argument};

    // A package opened while an instance runs goes to that instance, and
    // "reload" typed by hand makes it start afresh: the exit code once it
    // answered, nothing while none took it.
    auto handOver = [&]() -> std::optional<int> {
        if (line.kind == CommandLine::Kind::Reload) {
            const auto reply =
                TextCommandClient::send(QString::fromLatin1(RuntimeWindowClass), QStringLiteral("reload:"));
            return reply.status == TextCommandClient::Status::Answered && reply.result ? std::optional<int>(0)
                                                                                      : std::nullopt;
        }
        bool handedOver = false;
        bool declined = false;
        ForwardUnpackCmdLine(arguments, &handedOver, &declined);
        if (handedOver)
            return 0;
        if (declined) {
            // The running instance told its user why (or asked, and was
            // told to keep the installed theme).
            printLine(stderr,
                      QStringLiteral("vantora: the running Vantora did not install the theme package \"%1\".")
                          .arg(line.file));
            return 1;
        }
        return std::nullopt;
    };
    if (line.kind != CommandLine::Kind::Reload)
        if (const auto code = handOver())
            return *code;

    SingleInstance instance(QString::fromLatin1(RuntimeInstanceLock));
    bool locked = instance.tryLock(0);
    // The holder of the lock may not listen: an instance that is starting
    // takes the lock a moment before it listens (the first start and a
    // double click on a package at once), and one that starts itself afresh
    // has closed its socket already. A package or "reload" waits until that
    // instance takes it, or ends and leaves the start to this one.
    if (!locked && instance.heldByAnother()
        && (line.kind == CommandLine::Kind::Unpack || line.kind == CommandLine::Kind::Reload)) {
        const QDeadlineTimer waited(RuntimeInstanceWaitMs);
        for (;;) {
            if (const auto code = handOver())
                return *code;
            locked = instance.tryLock(0);
            if (locked || !instance.heldByAnother() || waited.hasExpired())
                break;
            QThread::msleep(50);
        }
    }
    if (!locked) {
        if (!instance.heldByAnother()) {
            // The lock cannot be made at all (a runtime folder refused).
            ReportStartFailure(QStringLiteral("cannot start: %1").arg(instance.errorString()), true);
            return 1;
        }
        if (line.kind == CommandLine::Kind::Start) {
            printLine(stderr, QStringLiteral("vantora: Vantora runs already."));
            return 0;
        }
        ReportStartFailure(QStringLiteral("Vantora runs already and did not take \"%1\".").arg(line.argument),
                           line.kind != CommandLine::Kind::Unpack || stderrIsTerminal());
        return 1;
    }

    // The first window's show asks the session bus about accessibility, and
    // the tray icon registers on it: the connection (with a bus to launch
    // where the session has none) is made meanwhile on another thread, while
    // this one makes and loads the theme window.
    QThreadPool::globalInstance()->start([] { QDBusConnection::sessionBus(); });

    // Only the instance that runs reads and writes the data folder.
    LoadCfg();

    const QString dataProblem = dataFolderProblem();

    TFrmVTMain form(std::move(services));
    TextCommandServer server([&form](const QString &text) { return form.HandleTextCommand(text); });
    // While a command waits (its message box, its "Replace Theme?"), the
    // next ones are promised at once and their senders let go.
    server.setQueuedAnswer([](const QString &text) {
        const qsizetype colon = text.indexOf(QLatin1Char(':'));
        return colon >= 0 && TFrmVTMain::IsKnownCommand(text.left(colon).trimmed());
    });
    int refusedInARow = 0;
    QObject::connect(&server, &TextCommandServer::commandRefused, &server, [&refusedInARow](const QString &text) {
        if (refusedInARow++ == 0)
            DebugLog(QStringLiteral("the text command \"%1\" was refused: %2 commands wait already for the one "
                                    "that runs; later ones are refused too")
                         .arg(text.left(text.indexOf(QLatin1Char(':'))).trimmed().left(64))
                         .arg(TextCommandServer::MaxQueued));
    });
    QObject::connect(&server, &TextCommandServer::commandHandled, &server, [&refusedInARow] { refusedInARow = 0; });
    QString error;
    if (!server.listen(QString::fromLatin1(RuntimeWindowClass), &error))
        DebugLog(QStringLiteral("text commands cannot be received: %1").arg(error));
    // Starting afresh: the new instance must not find this one listening.
    form.setStopListening([&server] { server.close(); });
    quitOnTerminateSignals(&app);
    g_instance = &instance;
    g_server = &server;
    endCleanlyWhenTheDisplayGoes(&app);

    if (!dataProblem.isEmpty()) {
        const QString text =
            Lang(QStringLiteral("Vantora cannot write in its data folder \"%1\": %2. Themes cannot be installed "
                                "there and settings are not kept. Free some space on the disk or make the folder "
                                "writable, then start Vantora again."))
                .arg(QDir::toNativeSeparators(DataRootPath()), dataProblem);
        printLine(stderr, QStringLiteral("vantora: ") + text);
        form.setDataFolderProblemTold();
        ShowMsgBox(text, 1);
    }

    // The theme window appears first; the tray icon, the mouse hook and the
    // watcher follow from the event loop.
    if (!g_quitRequested)
        form.FormCreate(arguments, TFrmVTMain::StartOrder::WindowFirst);
    // Asked to end while start-up still waited in a message box: a new event
    // loop would not know.
    const int code = g_quitRequested ? 0 : QApplication::exec();
    // The program is ending: a save that fails now is only logged.
    SettingIni().setFailureListener({});
    SaveSettingIni();
    guardTheEnd();
    g_instance = nullptr;
    g_server = nullptr;
    return code;
}
