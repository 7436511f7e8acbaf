#pragma once
// The built vantora program as a child process of a test, as a person who
// has just installed it runs it: an empty home of its own (HOME, the XDG
// folders and the runtime folder all inside one temporary folder), so its
// data root, settings and sockets are the test's alone, and a session bus of
// its own, as every desktop session has (without one, the first D-Bus client
// would launch a bus daemon that outlives the program).
//
// Its standard error is read as it comes, kept line by line and echoed to
// the test's own standard error with a "vantora| " prefix. Qt's messages
// carry their level through QT_MESSAGE_PATTERN, so that the test can tell a
// warning from a debug line.
#include "platform/ipc/TextCommandClient.h"

#include <QObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

// The pattern the child prints Qt's messages with: "[qt warning] ...".
inline constexpr char ChildMessagePattern[] = "[qt %{type}] %{if-category}%{category}: %{endif}%{message}";

// Whether a line of the child's standard error reports a problem: Qt's
// warnings, critical and fatal messages, the program's own debug log lines
// ("[date time]: text"; routine traces go to the log window only, so what
// reaches stderr reports a problem), sanitizer reports, and any other line
// that speaks of an error, a warning or a failure.
bool IsProblemLine(const QString &line);

// The problem lines that no pattern of `expected` matches.
QStringList UnexpectedProblems(const QStringList &lines, const QList<QRegularExpression> &expected);

class VantoraChild : public QObject
{
public:
    VantoraChild();
    ~VantoraChild() override;

    bool isValid() const { return m_home.isValid(); }
    QString home() const { return m_home.path(); }
    // Where an empty home's data root lies: the documents folder's Vantora.
    QString dataRoot() const { return home() + QStringLiteral("/Documents/Vantora/"); }
    QString runtimeFolder() const { return home() + QStringLiteral("/run/vantora/"); }
    QString socketPath() const { return runtimeFolder() + QStringLiteral("TFrmVTMain"); }

    // Starts the program (VT_BIN_DIR/vantora when none is named) on the
    // test's display.
    bool start(const QStringList &arguments = {}, const QString &program = {});
    // A variable of the program's environment beyond those of an empty home,
    // for the next start.
    void setEnvironment(const QString &name, const QString &value) { m_extraEnv.insert(name, value); }
    qint64 processId() const { return m_pid; }
    qint64 busProcessId() const { return m_bus.processId(); }
    QProcess &process() { return m_process; }

    // True once the program answers on its command socket.
    bool waitForSocket(int timeoutMs);
    // One text command, as the designer or a second instance sends it.
    TextCommandClient::Reply send(const QString &text);
    // Waits for the program to end; false when it still runs.
    bool waitForExit(int timeoutMs);
    // Ends it hard when a test stops half-way.
    void kill();

    // Every complete line of its standard error so far.
    QStringList errorLines();

private:
    void readErrors();

    bool startBus(QString *address);

    QTemporaryDir m_home;
    QProcess m_bus;
    QProcess m_process;
    QProcessEnvironment m_extraEnv;
    qint64 m_pid = 0;
    QByteArray m_partial;
    QStringList m_lines;
};
