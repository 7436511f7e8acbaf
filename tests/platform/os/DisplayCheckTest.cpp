// The check that the X display can be reached, made before the toolkit
// connects: an X server that nothing else is connected to yet (no window
// manager, a session's first program) must not be made to start afresh by
// it, as its last client leaving would, for a connection made in that
// moment is refused.
#include "platform/os/ProgramStart.h"

#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QThread>

#include <gtest/gtest.h>

#include <unistd.h>

// Last: its macros (None, Bool, True...) would rename the test library's.
#include <X11/Xlib.h>

namespace {

// An X server of the test's own, without a window manager or any client.
class PrivateXServer
{
public:
    PrivateXServer()
    {
        QTemporaryFile displayFile;
        if (!displayFile.open())
            return;
        m_server.setChildProcessModifier([fd = displayFile.handle()] { ::dup2(fd, 3); });
        m_server.setStandardErrorFile(QProcess::nullDevice());
        m_server.start(QStringLiteral("Xvfb"), {"-displayfd", "3", "-screen", "0", "640x480x24", "-nolisten", "tcp"});
        if (!m_server.waitForStarted(5000))
            return;
        for (int i = 0; i < 200 && m_name.isEmpty(); ++i) {
            QThread::msleep(50);
            QFile f(displayFile.fileName());
            if (f.open(QIODevice::ReadOnly))
                m_name = ":" + f.readAll().trimmed();
        }
        if (m_name == ":")
            m_name.clear();
    }
    ~PrivateXServer()
    {
        m_server.kill();
        m_server.waitForFinished(5000);
    }
    QByteArray name() const { return m_name; }

private:
    QProcess m_server;
    QByteArray m_name;
};

class ScopedEnv
{
public:
    ScopedEnv(const char *name, const QByteArray &value) : m_name(name), m_had(qEnvironmentVariableIsSet(name))
    {
        m_old = qgetenv(name);
        qputenv(name, value);
    }
    ~ScopedEnv()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char *m_name;
    bool m_had;
    QByteArray m_old;
};

} // namespace

TEST(DisplayCheck, AServerWithNoOtherClientIsNotMadeToStartAfresh)
{
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
        GTEST_SKIP() << "no Xvfb";
    PrivateXServer server;
    ASSERT_FALSE(server.name().isEmpty()) << "Xvfb did not start";
    const ScopedEnv display("DISPLAY", server.name());
    const ScopedEnv platform("QT_QPA_PLATFORM", "xcb");

    // A server starting afresh forgets every atom: one made by a client
    // that leaves after the check, while nothing else is connected, tells
    // whether the server started afresh before the toolkit's connection.
    ::Display *before = XOpenDisplay(server.name().constData());
    ASSERT_NE(before, nullptr);
    XInternAtom(before, "VT_DISPLAY_CHECK", False);
    XSync(before, False);
    EXPECT_EQ(DisplayProblem(), QString());
    XCloseDisplay(before);

    ::Display *toolkit = XOpenDisplay(server.name().constData());
    ASSERT_NE(toolkit, nullptr) << "the toolkit's connection after the check was refused";
    EXPECT_NE(XInternAtom(toolkit, "VT_DISPLAY_CHECK", True), Atom(0))
        << "the check left no client connected: the server started afresh";
    EndDisplayCheck();
    XCloseDisplay(toolkit);
}
