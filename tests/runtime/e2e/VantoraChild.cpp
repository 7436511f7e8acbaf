/*
 * Runs the program as a child process with a home and a D-Bus session bus of its own, and gathers
 * what it prints on stderr. start() brings up the bus first, because its address goes into the
 * child's environment; waitForSocket() then tells when the program answers commands. Output
 * collects in one list of whole lines, fed by the ready signal and by explicit reads, and the free
 * functions pick the problems out of such a list.
 */
#include "VantoraChild.h"

#include "../XSession.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstdio>

namespace {

const QRegularExpression QtLevel(QStringLiteral("^\\[qt (debug|info|warning|critical|fatal)\\] "));
// Needs a digit inside the brackets: "[12:30:01]: text" matches, "[main]: text" does not.
const QRegularExpression DebugLogLine(QStringLiteral("^\\[[^\\]]*\\d[^\\]]*\\]: "));
const QRegularExpression SanitizerReport(
    QStringLiteral("(AddressSanitizer|LeakSanitizer|UndefinedBehaviorSanitizer|runtime error:)"));
// Whole words in any case: "Failed" matches, "failover" does not.
const QRegularExpression Alarming(QStringLiteral("\\b(error|warning|critical|fatal|fail(ed|ure)?|abort(ed)?)\\b"),
                                  QRegularExpression::CaseInsensitiveOption);

} // namespace

bool IsProblemLine(const QString &line)
{
    const QRegularExpressionMatch qt = QtLevel.match(line);
    // A Qt prefix settles the matter by its level alone, so an info message that contains the word
    // "error" is no problem.
    if (qt.hasMatch())
        return qt.captured(1) != QLatin1String("debug") && qt.captured(1) != QLatin1String("info");
    if (DebugLogLine.match(line).hasMatch() || SanitizerReport.match(line).hasMatch())
        return true;
    return Alarming.match(line).hasMatch();
}

QStringList UnexpectedProblems(const QStringList &lines, const QList<QRegularExpression> &expected)
{
    QStringList out;
    for (const QString &line : lines) {
        if (!IsProblemLine(line))
            continue;
        // A pattern may match anywhere in the line unless it is anchored; an empty list excuses
        // nothing.
        const bool known =
            std::any_of(expected.cbegin(), expected.cend(), [&](const auto &e) { return e.match(line).hasMatch(); });
        if (!known)
            out << line;
    }
    return out;
}

VantoraChild::VantoraChild()
{
    QObject::connect(&m_process, &QProcess::readyReadStandardError, this, [this] { readErrors(); });
}

VantoraChild::~VantoraChild()
{
    // The program goes before the bus, so it does not live on to report a lost connection.
    kill();
    xsession::stopProcess(m_bus);
}

bool VantoraChild::startBus(QString *address)
{
    // Without forking, the daemon stays the process that m_bus can stop. It prints its address on
    // stdout, where readLine() below picks it up.
    m_bus.start(QStringLiteral("dbus-daemon"),
                {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                 QStringLiteral("--address=unix:path=") + home() + QStringLiteral("/run/bus")});
    if (!m_bus.waitForStarted(5000))
        return false;
    // The result is not needed: after a timeout or an early exit without output the address is
    // empty, and the return value says so.
    xsession::waitUntil([this] { return m_bus.canReadLine() || m_bus.state() == QProcess::NotRunning; }, 5000);
    *address = QString::fromUtf8(m_bus.readLine()).trimmed();
    return !address->isEmpty();
}

bool VantoraChild::start(const QStringList &arguments, const QString &program)
{
    if (!m_home.isValid())
        return false;
    const QString h = home();
    // This has to exist before startBus(), which puts the bus socket in it. Qt warns about a
    // runtime directory open to others, and that would land among the child's error lines.
    QDir().mkpath(h + QStringLiteral("/run"));
    QFile::setPermissions(h + QStringLiteral("/run"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    QString bus;
    if (!startBus(&bus))
        return false;

    // Starting from the current environment lets a DISPLAY set by the test reach the child.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus);
    env.insert(QStringLiteral("HOME"), h);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), h + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), h + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), h + QStringLiteral("/.cache"));
    env.insert(QStringLiteral("XDG_STATE_HOME"), h + QStringLiteral("/.local/state"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), h + QStringLiteral("/run"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("QT_MESSAGE_PATTERN"), QString::fromLatin1(ChildMessagePattern));
    // A person's own session settings have no say in what the test sees.
    for (const char *name : {"XDG_DOCUMENTS_DIR", "QT_LOGGING_RULES", "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS",
                             "QT_FONT_DPI", "QT_STYLE_OVERRIDE", "LANGUAGE"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    // Inserted last, so a test's own variables win over all of the above.
    env.insert(m_extraEnv);
    m_process.setProcessEnvironment(env);
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.setStandardOutputFile(QProcess::nullDevice());
    m_process.start(program.isEmpty() ? QStringLiteral(VT_BIN_DIR "/vantora") : program, arguments);
    if (!m_process.waitForStarted(5000))
        return false;
    // Kept because QProcess reports 0 once the process has ended.
    m_pid = m_process.processId();
    return true;
}

bool VantoraChild::waitForSocket(int timeoutMs)
{
    return xsession::waitUntil(
        [this] {
            // A dead child ends the wait at once; the state check after the wait turns that into
            // false.
            if (m_process.state() == QProcess::NotRunning)
                return true;
            // The socket file alone is not enough; the program must also answer a command with
            // success.
            return QFile::exists(socketPath()) && send(QStringLiteral("disabled_debug:")).result;
        },
        timeoutMs)
           && m_process.state() != QProcess::NotRunning;
}

TextCommandClient::Reply VantoraChild::send(const QString &text)
{
    return TextCommandClient::sendTo(socketPath(), text, 10000);
}

bool VantoraChild::waitForExit(int timeoutMs)
{
    const bool ended =
        xsession::waitUntil([this] { return m_process.state() == QProcess::NotRunning; }, timeoutMs);
    // Picks up what was written just before the exit, including a last line without a newline.
    // After a timeout the child keeps running.
    readErrors();
    return ended;
}

void VantoraChild::kill()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QStringList VantoraChild::errorLines()
{
    // The ready signal comes only while events are processed, so output may still be waiting here.
    readErrors();
    return m_lines;
}

void VantoraChild::readErrors()
{
    // A read can end in mid-line: "ab\ncd" yields the line "ab" and keeps "cd" for the next call.
    // Decoding whole lines also keeps a multi-byte character from being split.
    m_partial += m_process.readAllStandardError();
    qsizetype end = 0;
    while ((end = m_partial.indexOf('\n')) >= 0) {
        const QString line = QString::fromUtf8(m_partial.left(end));
        m_partial.remove(0, end + 1);
        m_lines << line;
        std::fprintf(stderr, "vantora| %s\n", line.toUtf8().constData());
    }
    // Only after the exit is it certain that the rest of the line will not follow.
    if (m_process.state() == QProcess::NotRunning && !m_partial.isEmpty()) {
        m_lines << QString::fromUtf8(m_partial);
        std::fprintf(stderr, "vantora| %s\n", m_partial.constData());
        m_partial.clear();
    }
}
