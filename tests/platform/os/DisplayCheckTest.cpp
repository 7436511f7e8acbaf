// The check that the X display can be reached, made before the toolkit
// connects: an X server that nothing else is connected to yet (no window
// manager, a session's first program) must not be made to start afresh by
// it, as its last client leaving would, for a connection made in that
// moment is refused.
#include "platform/os/ProgramStart.h"
#include "support/PrivateXServer.h"

#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

// Last: its macros (None, Bool, True...) would rename the test library's.
#include <X11/Xlib.h>

namespace {

// An X server of the test's own, without a window manager or any client.
class PrivateXServer
{
public:
    PrivateXServer()
    {
        m_server.setStandardErrorFile(QProcess::nullDevice());
        const QString number = StartPrivateXServer(m_server, QStringLiteral("640x480x24"));
        if (!number.isEmpty())
            m_name = ":" + number.toLatin1();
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
