/*
 * Passes documents, programs, power actions and display requests to the desktop through Qt, D-Bus
 * and X11, behind one replaceable process-wide launcher. SystemLauncher sends power actions to
 * logind through callManager() or terminateSession(), and opens a short-lived X connection for
 * each display request. RecordingLauncher turns the same calls into lines of text under a mutex
 * and reports success. A true result means at most that the request was handed over, not that its
 * effect was seen.
 */
#include "platform/os/Launcher.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDateTime>
#include <QDesktopServices>
#include <QProcess>
#include <QThread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/dpms.h>

#include <atomic>
#include <unistd.h>

namespace {

std::atomic<Launcher *> currentLauncher{nullptr};

const char *const loginService = "org.freedesktop.login1";
const char *const loginPath = "/org/freedesktop/login1";
const char *const loginManager = "org.freedesktop.login1.Manager";

// Blocks the calling thread until logind replies. An unreachable service and an error reply, such
// as a refused permission, both give false.
bool callManager(const QString &method, const QVariantList &arguments)
{
    QDBusInterface manager(QString::fromLatin1(loginService), QString::fromLatin1(loginPath),
                           QString::fromLatin1(loginManager), QDBusConnection::systemBus());
    if (!manager.isValid())
        return false;
    const QDBusMessage reply = manager.callWithArgumentList(QDBus::Block, method, arguments);
    return reply.type() != QDBusMessage::ErrorMessage;
}

// Takes the session from XDG_SESSION_ID when it is set; otherwise asks logind which session this
// process belongs to and terminates that session's object.
bool terminateSession()
{
    const QString session = qEnvironmentVariable("XDG_SESSION_ID");
    if (!session.isEmpty())
        return callManager(QStringLiteral("TerminateSession"), {session});
    QDBusInterface manager(QString::fromLatin1(loginService), QString::fromLatin1(loginPath),
                           QString::fromLatin1(loginManager), QDBusConnection::systemBus());
    if (!manager.isValid())
        return false;
    // The cast matters: logind declares this argument as an unsigned 32-bit value, and a signed
    // int would go out with a different D-Bus signature.
    QDBusReply<QDBusObjectPath> path = manager.call(QStringLiteral("GetSessionByPID"), uint(::getpid()));
    if (!path.isValid())
        return false;
    QDBusInterface sessionObject(QString::fromLatin1(loginService), path.value().path(),
                                 QStringLiteral("org.freedesktop.login1.Session"), QDBusConnection::systemBus());
    const QDBusMessage reply = sessionObject.call(QStringLiteral("Terminate"));
    return reply.type() != QDBusMessage::ErrorMessage;
}

// A display connection of our own, so this works from any thread and
// whichever Qt platform plugin runs.
struct XConnection {
    ::Display *display = XOpenDisplay(nullptr);
    // Closes the connection on every return path of the callers; the check is for a failed open,
    // as XCloseDisplay() does not accept null.
    ~XConnection()
    {
        if (display)
            XCloseDisplay(display);
    }
};

// These strings are used twice: "poweroff" and "reboot" are the types ScheduleShutdown expects,
// and all four appear in RecordingLauncher's lines.
const char *powerName(PowerAction action)
{
    switch (action) {
    case PowerAction::PowerOff: return "poweroff";
    case PowerAction::Reboot: return "reboot";
    case PowerAction::Suspend: return "suspend";
    case PowerAction::LogOut: return "logout";
    }
    return "";
}

} // namespace

Launcher &CurrentLauncher()
{
    static SystemLauncher system;
    // Loaded once, so the null test and the returned reference concern the same pointer even if
    // another thread swaps it.
    Launcher *launcher = currentLauncher.load();
    return launcher ? *launcher : system;
}

void SetLauncher(Launcher *launcher)
{
    currentLauncher.store(launcher);
}

// On the application's thread the result is that of the desktop services. From another thread the
// call is only queued, with its own copy of the URL, and true says no more than that.
bool SystemLauncher::openUrl(const QUrl &url)
{
    if (!url.isValid() || url.isEmpty())
        return false;
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread())
        return QDesktopServices::openUrl(url);
    // the desktop services belong to the user-interface thread
    QMetaObject::invokeMethod(app, [url] { QDesktopServices::openUrl(url); }, Qt::QueuedConnection);
    return true;
}

bool SystemLauncher::startProgram(const QString &program, const QStringList &arguments, const QString &workFolder)
{
    if (program.isEmpty())
        return false;
    return QProcess::startDetached(program, arguments, workFolder);
}

bool SystemLauncher::power(PowerAction action, int delaySeconds)
{
    switch (action) {
    case PowerAction::PowerOff:
    case PowerAction::Reboot:
        if (delaySeconds > 0) {
            // logind takes an absolute time in microseconds since the epoch. With the clock at
            // 1,000,000 ms and a delay of 30 s: 1,000,000 + 30,000 = 1,030,000 ms, times 1000 is
            // 1,030,000,000. Widening the delay first keeps the multiplication from overflowing an
            // int.
            const quint64 at = quint64(QDateTime::currentMSecsSinceEpoch() + qint64(delaySeconds) * 1000) * 1000;
            return callManager(QStringLiteral("ScheduleShutdown"), {QString::fromLatin1(powerName(action)),
                                                                    QVariant::fromValue<quint64>(at)});
        }
        // The argument is logind's interactive flag: true lets the system ask the user for
        // authorization where it is required.
        return callManager(action == PowerAction::PowerOff ? QStringLiteral("PowerOff") : QStringLiteral("Reboot"),
                           {true});
    case PowerAction::Suspend:
        return callManager(QStringLiteral("Suspend"), {true});
    case PowerAction::LogOut:
        return terminateSession();
    }
    return false;
}

// Reads the state from the root window, then asks the window manager for the opposite. True means
// the message was sent; a window manager may still ignore it.
bool SystemLauncher::toggleDesktop()
{
    XConnection d;
    if (!d.display)
        return false;
    const Window root = DefaultRootWindow(d.display);
    const Atom showing = XInternAtom(d.display, "_NET_SHOWING_DESKTOP", False);
    // Xlib returns items of format 32 as C longs, even where a long has 64 bits, so the value is
    // read as one.
    long current = 0;
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(d.display, root, showing, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) == Success
        && data) {
        // A missing property gives count 0 and format 0; current then stays 0 and the message asks
        // to show the desktop.
        if (count == 1 && format == 32)
            current = *reinterpret_cast<long *>(data);
        XFree(data);
    }
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = root;
    event.xclient.message_type = showing;
    event.xclient.format = 32;
    event.xclient.data.l[0] = current ? 0 : 1;
    // The window manager selects these events on the root window, so this mask is what makes the
    // message reach it.
    XSendEvent(d.display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(d.display);
    return true;
}

bool SystemLauncher::monitorOff()
{
    XConnection d;
    if (!d.display)
        return false; // no X display (Wayland or none): nothing to switch off
    int eventBase = 0;
    int errorBase = 0;
    if (!DPMSQueryExtension(d.display, &eventBase, &errorBase) || !DPMSCapable(d.display))
        return false;
    // Has to precede DPMSForceLevel(), which the server rejects while DPMS is disabled.
    DPMSEnable(d.display);
    const bool done = DPMSForceLevel(d.display, DPMSModeOff);
    XFlush(d.display);
    return done;
}

void RecordingLauncher::record(const QString &line)
{
    QMutexLocker lock(&mutex_);
    calls_ << line;
}

bool RecordingLauncher::openUrl(const QUrl &url)
{
    record(QStringLiteral("open ") + url.toString());
    return true;
}

bool RecordingLauncher::startProgram(const QString &program, const QStringList &arguments, const QString &workFolder)
{
    // The three values are substituted in one step, so a "%1" inside an argument stays as it is.
    // Program "app" with arguments "-f" and "a b" in "/tmp" gives "start app [-f|a b] in /tmp".
    record(QStringLiteral("start %1 [%2] in %3").arg(program, arguments.join(QLatin1Char('|')), workFolder));
    return true;
}

bool RecordingLauncher::power(PowerAction action, int delaySeconds)
{
    record(QStringLiteral("power %1 %2").arg(QString::fromLatin1(powerName(action))).arg(delaySeconds));
    return true;
}

bool RecordingLauncher::toggleDesktop()
{
    record(QStringLiteral("toggle desktop"));
    return true;
}

bool RecordingLauncher::monitorOff()
{
    record(QStringLiteral("monitor off"));
    return true;
}

// Returns a copy made under the lock, so the caller can go through it while other threads record.
QStringList RecordingLauncher::calls() const
{
    QMutexLocker lock(&mutex_);
    return calls_;
}

void RecordingLauncher::clear()
{
    QMutexLocker lock(&mutex_);
    calls_.clear();
}
