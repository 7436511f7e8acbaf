#include "runtime/ProgramEntry.h"

#include "runtime/FrmVTMain.h"

#include "foundation/DebugLog.h"
#include "foundation/Lang.h"
#include "foundation/Paths.h"
#include "foundation/ScreenInfo.h"
#include "platform/ipc/SingleInstance.h"
#include "platform/ipc/TextCommandServer.h"
#include "themes/ProgramConfig.h"
#include "themes/ThemeCatalogue.h"

#include <QApplication>
#include <QSocketNotifier>

#include <clocale>
#include <csignal>
#include <sys/socket.h>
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

} // namespace

int VantoraMain(int argc, char **argv, RuntimeServices services)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vantora"));
    QApplication::setQuitOnLastWindowClosed(false);
    // Number texts of the libraries underneath must not follow the locale.
    std::setlocale(LC_NUMERIC, "C");

    InitUserLocale();
    InitPaths();
    InitScreen();
    LoadCfg();

    const QStringList arguments = QApplication::arguments();
    const QString first = arguments.value(1);

    // A package opened while an instance runs goes to that instance.
    ForwardUnpackCmdLine(arguments);

    SingleInstance instance(QStringLiteral("VantoraMutexFlag"));
    // Only "reload" (exactly) may wait for the running instance to end.
    if (!instance.tryLock(first == QLatin1String("reload") ? ReloadWaitMs : 0)) {
        // A second instance ends silently; a lock that cannot be made at all
        // (a runtime folder refused) is worth a word.
        if (!instance.heldByAnother())
            DebugLog(QStringLiteral("cannot start: %1").arg(instance.errorString()));
        return 0;
    }

    TFrmVTMain form(std::move(services));
    TextCommandServer server([&form](const QString &text) { return form.HandleTextCommand(text); });
    QString error;
    if (!server.listen(QString::fromLatin1(RuntimeWindowClass), &error))
        DebugLog(QStringLiteral("text commands cannot be received: %1").arg(error));
    quitOnTerminateSignals(&app);

    form.FormCreate(arguments);
    // Asked to end while start-up still waited in a message box: a new event
    // loop would not know.
    if (g_quitRequested)
        return 0;
    return QApplication::exec();
}
