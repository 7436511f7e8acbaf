#pragma once
// Helpers of the desktop tests, which run in a private X session (Xvfb and
// openbox): the icon-host stand-in as a child process, xdotool, and waiting
// on the event loop for something to become true.
#include "runtime/desktop/DeskHook.h"
#include "runtime/desktop/DeskPlacement.h"

#include "platform/x11/X11Desktop.h"
#include "themes/ProgramConfig.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace deskrig {

// Runs the event loop for a while.
inline void pump(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the event loop until the predicate holds; false after the timeout.
inline bool waitUntil(const std::function<bool()> &predicate, int timeoutMs = 3000)
{
    QElapsedTimer clock;
    clock.start();
    while (!predicate()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        pump(10);
    }
    return true;
}

// Runs xdotool with the arguments and waits for it.
inline void xdotool(const QStringList &arguments)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), arguments);
    p.waitForFinished(5000);
}

// The stand-in for a file manager's desktop: a desktop-type window that logs
// the buttons it receives.
class IconHost
{
public:
    // icons: "x,y,w,h;..." cuts the window to those rectangles; empty: the
    // whole screen.
    explicit IconHost(const QString &icons = {})
    {
        m_log = m_dir.filePath(QStringLiteral("host.log"));
        QStringList args{QStringLiteral("--log"), m_log};
        if (!icons.isEmpty())
            args << QStringLiteral("--icons") << icons;
        m_process.start(QStringLiteral(VT_BIN_DIR "/../tests/vt_iconhost"), args);
        m_process.waitForStarted(5000);
        waitUntil([this] { return windowId() != 0 && isManaged(); }, 5000);
    }
    ~IconHost() { stop(); }

    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }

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

// The program's desktop side as a test needs it: the placement and the
// running hook, double clicks allowed to toggle the icons, no full-screen
// window; the icon settings come back as they were afterwards.
class DeskSession
{
public:
    DeskSession()
        : m_icons(IsShowDeskIcons), m_toggle(IsDblClickShowHideDeskIcon),
          placement(std::make_unique<DeskPlacement>()), hook(std::make_unique<DeskHook>(placement.get()))
    {
        IsDblClickShowHideDeskIcon = true;
        FullScreenActive = false;
        hookRuns = hook->startHook();
    }
    ~DeskSession()
    {
        hook.reset();
        placement.reset();
        IsShowDeskIcons = m_icons;
        IsDblClickShowHideDeskIcon = m_toggle;
        FullScreenActive = false;
    }

private:
    bool m_icons;
    bool m_toggle;

public:
    std::unique_ptr<DeskPlacement> placement;
    std::unique_ptr<DeskHook> hook;
    bool hookRuns = false;
};

// A test of a theme window of type Window in a desktop session; the window
// goes before the session.
template <class Window>
class DeskSessionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        session = std::make_unique<DeskSession>();
        placement = session->placement.get();
        ASSERT_TRUE(session->hookRuns);
    }
    void TearDown() override
    {
        window.reset();
        session.reset();
    }

    std::unique_ptr<DeskSession> session;
    DeskPlacement *placement = nullptr;
    std::unique_ptr<Window> window;
};

} // namespace deskrig
