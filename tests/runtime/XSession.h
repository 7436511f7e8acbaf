#pragma once
// Helpers of the tests that run in a private X session (Xvfb and openbox):
// waiting on the event loop, xdotool, the icon-host stand-in and a tray host
// as child processes.
#include "platform/x11/X11Desktop.h"
#include "support/EventLoopWait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace xsession {

// Runs the event loop for a while.
using vt_test::pump;

// Runs the event loop until the predicate holds; false after the timeout.
inline bool waitUntil(const std::function<bool()> &predicate, int timeoutMs = 3000)
{
    return vt_test::waitUntil(predicate, timeoutMs);
}

// Runs xdotool with the arguments and waits for it.
inline void xdotool(const QStringList &arguments)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), arguments);
    p.waitForFinished(5000);
}

// Ends a child process: asked first, killed when it does not listen.
inline void stopProcess(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(3000);
    }
}

// The stand-in for a file manager's desktop: a desktop-type window that logs
// the buttons it receives.
class IconHost
{
public:
    // icons: "x,y,w,h;..." cuts the window to those rectangles; empty: the
    // whole screen. name: its WM_CLASS, as a file manager's.
    explicit IconHost(const QString &icons = {}, const QString &name = {})
    {
        m_log = m_dir.filePath(QStringLiteral("host.log"));
        QStringList args{QStringLiteral("--log"), m_log};
        if (!icons.isEmpty())
            args << QStringLiteral("--icons") << icons;
        if (!name.isEmpty())
            args << QStringLiteral("--name") << name;
        m_process.start(QStringLiteral(VT_BIN_DIR "/../tests/vt_iconhost"), args);
        m_process.waitForStarted(5000);
        waitUntil([this] { return windowId() != 0 && isManaged(); }, 5000);
    }
    ~IconHost() { stop(); }

    void stop() { stopProcess(m_process); }
    qint64 processId() const { return m_process.processId(); }

    QStringList logLines() const
    {
        QFile f(m_log);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // The lines after "window <id>": what the host received.
    QStringList clicks() const
    {
        QStringList lines = logLines();
        if (!lines.isEmpty() && lines.first().startsWith(QLatin1String("window ")))
            lines.removeFirst();
        return lines;
    }
    unsigned long windowId() const
    {
        const QStringList lines = logLines();
        if (lines.isEmpty() || !lines.first().startsWith(QLatin1String("window ")))
            return 0;
        return lines.first().mid(7).toULong();
    }
    bool isManaged() const
    {
        vt::x11::X11Desktop x;
        return x.clientList().contains(windowId());
    }

private:
    QTemporaryDir m_dir;
    QString m_log;
    QProcess m_process;
};

// The tray host's panel as X sees it: its rectangle on the screen, and
// whether a window of the named client is embedded in it.
struct TrayPanel
{
    QRect rect;
    bool holdsIcon = false;
};

inline QString xwininfo(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("xwininfo"), arguments);
    process.waitForFinished(5000);
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

// clientName: the WM_CLASS name of the program whose icon is looked for.
inline TrayPanel trayPanel(const QString &clientName)
{
    TrayPanel panel;
    int x = 0, y = 0, w = 0, h = 0;
    for (const QString &line : xwininfo({"-name", "panel"}).split(QLatin1Char('\n'))) {
        const QString t = line.trimmed();
        const int value = t.section(QLatin1Char(':'), 1).trimmed().toInt();
        if (t.startsWith(QLatin1String("Absolute upper-left X:")))
            x = value;
        else if (t.startsWith(QLatin1String("Absolute upper-left Y:")))
            y = value;
        else if (t.startsWith(QLatin1String("Width:")))
            w = value;
        else if (t.startsWith(QLatin1String("Height:")))
            h = value;
    }
    panel.rect = QRect(x, y, w, h);
    panel.holdsIcon = xwininfo({"-name", "panel", "-tree"}).contains(QLatin1Char('"') + clientName + QLatin1Char('"'));
    return panel;
}

// The pop-ups of the client (its WM_CLASS name) that are shown: its mapped
// windows that the window manager does not manage (menus, tooltips).
inline QStringList shownPopups(const QString &clientName)
{
    QProcess search;
    search.start(QStringLiteral("xdotool"), {"search", "--onlyvisible", "--classname", clientName});
    search.waitForFinished(5000);
    QStringList popups;
    const QString ids = QString::fromLocal8Bit(search.readAllStandardOutput());
    for (const QString &id : ids.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (xwininfo({"-id", id, "-all"}).contains(QLatin1String("Override Redirect State: yes")))
            popups << id;
    return popups;
}

// Waits until the listing of windows holds one that `before` did not;
// false when none came in time.
inline bool waitForNewWindow(const std::function<QStringList()> &listing, const QStringList &before,
                             int timeoutMs)
{
    return waitUntil(
        [&] {
            const QStringList now = listing();
            return std::any_of(now.begin(), now.end(), [&](const QString &id) { return !before.contains(id); });
        },
        timeoutMs);
}

// Right-clicks at `at` (a point on the screen), as a person opens a
// context menu, and waits until a new pop-up window of the client is shown.
// A pop-up menu has the keyboard from the moment it maps, so keys typed
// after this go to the menu, not to whichever window has the focus; false
// when no menu came.
inline bool openMenuAt(const QString &clientName, QPoint at, int timeoutMs = 15000)
{
    const auto menus = [&] { return shownPopups(clientName); };
    const QStringList before = menus();
    xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "3"});
    return waitForNewWindow(menus, before, timeoutMs);
}

// The top-level windows shown that have no name and cover the point: the
// window manager's frames, its own menus (which belong to no client) and
// its pop-ups (the desktop switcher's, in the middle of the screen).
inline QStringList namelessTopLevelsAt(QPoint at)
{
    QProcess search;
    search.start(QStringLiteral("xdotool"), {"search", "--onlyvisible", "--maxdepth", "1", "--name", "^$"});
    search.waitForFinished(5000);
    QStringList covering;
    for (const QString &id :
         QString::fromLocal8Bit(search.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        QProcess geometry;
        geometry.start(QStringLiteral("xdotool"), {"getwindowgeometry", "--shell", id});
        geometry.waitForFinished(5000);
        QRect r;
        for (const QString &line : QString::fromLocal8Bit(geometry.readAllStandardOutput()).split(QLatin1Char('\n'))) {
            const int value = line.section(QLatin1Char('='), 1).toInt();
            if (line.startsWith(QLatin1String("X=")))
                r.moveLeft(value);
            else if (line.startsWith(QLatin1String("Y=")))
                r.moveTop(value);
            else if (line.startsWith(QLatin1String("WIDTH=")))
                r.setWidth(value);
            else if (line.startsWith(QLatin1String("HEIGHT=")))
                r.setHeight(value);
        }
        if (r.contains(at))
            covering << id;
    }
    return covering;
}

// Waits until a menu of the window manager's, opened by a right click at
// `at` on the bare root window, is shown there: a nameless window that
// covers the point and was not among `before`. From then on it has the
// keyboard. False when none came (a window manager set up without one).
inline bool waitForWindowManagerMenu(QPoint at, const QStringList &before, int timeoutMs = 10000)
{
    return waitForNewWindow([at] { return namelessTopLevelsAt(at); }, before, timeoutMs);
}

// The menu of the client's tray icon, opened that way.
inline bool openTrayMenu(const QString &clientName, int timeoutMs = 15000)
{
    return openMenuAt(clientName, trayPanel(clientName).rect.center(), timeoutMs);
}

// A tray host (trayer) in the top right corner of the screen, for the life
// of the object.
class TrayHost
{
public:
    TrayHost()
    {
        m_process.start(QStringLiteral("trayer"),
                        {"--edge", "top", "--align", "right", "--widthtype", "request", "--height", "32",
                         "--SetDockType", "true", "--transparent", "false"});
        m_process.waitForStarted(5000);
    }
    ~TrayHost() { stopProcess(m_process); }

    bool started() const { return m_process.state() == QProcess::Running; }
    qint64 processId() const { return m_process.processId(); }

private:
    QProcess m_process;
};

} // namespace xsession
