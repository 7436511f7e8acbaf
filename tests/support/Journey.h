#pragma once
// Journeys through the real programs: a test starts the built `vantora` or
// `quillmark` as a child process in its private X session, finds controls by
// their accessible names over the accessibility bus (tests/tools/a11y.py),
// and presses them with real pointer and key events sent through the X
// server (xdotool), so the window manager sees them as it sees a person's.
// Results are read from the files the program saves and from screenshots.
#include "support/EventLoopWait.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <QThread>

#include <cstdio>

#include <cstdlib>
#include <optional>

namespace journey {

// The environment of a program under test: the test's own (a PrivateHome
// sets HOME and the XDG folders), the given HOME, the X display of the
// session, and Qt speaking to the accessibility bus.
inline QProcessEnvironment environment(const QString &home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_ACCESSIBILITY"), QStringLiteral("1"));
    return env;
}

// Runs a helper program to its end and gives its standard output; empty when
// it failed or did not end in time.
inline QString run(const QString &program, const QStringList &arguments, int timeoutMs = 30000,
                   int *exitCode = nullptr)
{
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForStarted(5000))
        return {};
    // The event loop of the test goes on meanwhile: the program under test
    // may be a child whose output the test reads.
    vt_test::waitUntil([&p] { return p.state() == QProcess::NotRunning; }, timeoutMs);
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished(2000);
        return {};
    }
    if (exitCode)
        *exitCode = p.exitCode();
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 ? QString::fromUtf8(p.readAllStandardOutput())
                                                                       : QString();
}

// What a control is asked for: its accessible name (whole, without case, or
// "re:pattern"), its role as the bus names it ("push button", "menu item",
// "combo box", "page tab", "text", "spin button", "check box", "list item",
// "tree item", "dialog"...), and the name of a control it lies within (a
// window title, a group box). index picks among several matches.
struct Query
{
    QString name;
    QString role = {};
    QString within = {};
    int index = 0;
};

inline QStringList queryArguments(const QString &command, const QString &app, const Query &q, double timeoutS)
{
    QStringList args{QStringLiteral(VT_TEST_DATA_DIR "/tools/a11y.py"), command, QStringLiteral("--app"), app,
                     QStringLiteral("--timeout"), QString::number(timeoutS)};
    if (!q.name.isEmpty())
        args << QStringLiteral("--name") << q.name;
    if (!q.role.isEmpty())
        args << QStringLiteral("--role") << q.role;
    if (!q.within.isEmpty())
        args << QStringLiteral("--within") << q.within;
    if (q.index > 0)
        args << QStringLiteral("--index") << QString::number(q.index);
    return args;
}

// The screen rectangle of the control, waiting up to timeoutMs for it to show.
inline std::optional<QRect> find(const QString &app, const Query &q, int timeoutMs = 10000)
{
    const QString out = run(QStringLiteral("/usr/bin/python3"), queryArguments(QStringLiteral("find"), app, q, timeoutMs / 1000.0),
                            timeoutMs + 20000);
    const QStringList parts = out.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() < 4)
        return std::nullopt;
    return QRect(parts[0].toInt(), parts[1].toInt(), parts[2].toInt(), parts[3].toInt());
}

// The control's text (an edit box's content, a label's text, a spin box's value).
inline QString text(const QString &app, const Query &q, int timeoutMs = 10000)
{
    return run(QStringLiteral("/usr/bin/python3"), queryArguments(QStringLiteral("text"), app, q, timeoutMs / 1000.0),
               timeoutMs + 20000)
        .trimmed();
}

// The tree of the program's controls as the bus shows it, for a failure message.
inline QString dump(const QString &app)
{
    return run(QStringLiteral("/usr/bin/python3"),
               {QStringLiteral(VT_TEST_DATA_DIR "/tools/a11y.py"), QStringLiteral("dump"), QStringLiteral("--app"), app});
}

// xdotool with the arguments, waited for while the event loop runs.
inline void xdotool(const QStringList &arguments)
{
    run(QStringLiteral("xdotool"), arguments, 30000);
    vt_test::pump(150);
}

inline void moveTo(QPoint p)
{
    xdotool({QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())});
}

// A press and release of the button at the point (1 left, 3 right); count 2
// is a double click.
inline void click(QPoint p, int button = 1, int count = 1)
{
    xdotool({QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y()), QStringLiteral("sleep"),
             QStringLiteral("0.15"), QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(count),
             QStringLiteral("--delay"), QStringLiteral("80"), QString::number(button)});
    vt_test::pump(250);
}

inline void click(const QRect &r, int button = 1, int count = 1)
{
    click(r.center(), button, count);
}

// Finds the control and clicks its middle; false when it did not show.
inline bool clickOn(const QString &app, const Query &q, int button = 1, int count = 1, int timeoutMs = 10000)
{
    const std::optional<QRect> r = find(app, q, timeoutMs);
    if (!r || r->isEmpty())
        return false;
    click(*r, button, count);
    return true;
}

// A drag with the left button held, in steps, as a hand moves.
inline void drag(QPoint from, QPoint to, int steps = 8)
{
    QStringList args{QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y()),
                     QStringLiteral("sleep"), QStringLiteral("0.2"), QStringLiteral("mousedown"), QStringLiteral("1")};
    for (int i = 1; i <= steps; ++i) {
        const QPoint p = from + (to - from) * i / steps;
        args << QStringLiteral("sleep") << QStringLiteral("0.08") << QStringLiteral("mousemove")
             << QString::number(p.x()) << QString::number(p.y());
    }
    args << QStringLiteral("sleep") << QStringLiteral("0.3") << QStringLiteral("mouseup") << QStringLiteral("1");
    xdotool(args);
    vt_test::pump(250);
}

// Waits until a window of the program (the window of that name: whole,
// without case, or "re:pattern") is the active one as the program itself
// sees it, that is until keys typed now reach it; false when none became
// active in time.
inline bool waitForActive(const QString &app, const QString &window = {}, int timeoutMs = 20000)
{
    QStringList args{QStringLiteral(VT_TEST_DATA_DIR "/tools/a11y.py"), QStringLiteral("active"),
                     QStringLiteral("--app"), app, QStringLiteral("--timeout"), QString::number(timeoutMs / 1000.0)};
    if (!window.isEmpty())
        args << QStringLiteral("--name") << window;
    int code = -1;
    run(QStringLiteral("/usr/bin/python3"), args, timeoutMs + 20000, &code);
    return code == 0;
}

// The designer's own window (its title names the theme it shows): the one
// that has the keyboard again once a dialog or picker of it has closed.
inline const QString DesignerWindow = QStringLiteral("re:^Quillmark - ");

// Keys as xdotool names them ("Return", "ctrl+s", "Escape", "Tab"). With a
// program (and a window of it), typed once that has the keyboard, as a
// person looks before typing.
inline void key(const QString &keys, const QString &app = {}, const QString &window = {})
{
    if (!app.isEmpty() && !waitForActive(app, window))
        std::fprintf(stderr, "journey: no window of %s has the keyboard; typing %s anyway\n", qPrintable(app),
                     qPrintable(keys));
    xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("--delay"), QStringLiteral("60"),
             keys});
}

// Text typed key by key into the control that has the focus (of the window
// of the program, as for key()).
inline void type(const QString &text, const QString &app = {}, const QString &window = {})
{
    if (!app.isEmpty() && !waitForActive(app, window))
        std::fprintf(stderr, "journey: no window of %s has the keyboard; typing anyway\n", qPrintable(app));
    xdotool({QStringLiteral("type"), QStringLiteral("--clearmodifiers"), QStringLiteral("--delay"), QStringLiteral("40"),
             text});
}

// The addresses the session's folder and address handler was given so far
// (tests/tools/xsession.sh), one per call.
inline QStringList openedInSession()
{
    QFile file(qEnvironmentVariable("VT_SESSION_OPENED"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// How the program told where a file it made lies: in a box that names it
// ("packed into ...", when nothing can show the folder), or by handing its
// folder to the session's handler. Both are right; which one the platform
// chose is printed.
enum class Told { Nothing, Box, FolderShown };

inline Told toldWhereFileIs(const QString &app, const QString &boxPattern, const QString &file, int timeoutMs = 20000)
{
    const QString folder = QUrl::fromLocalFile(QFileInfo(file).absolutePath()).toString();
    QElapsedTimer clock;
    clock.start();
    do {
        if (openedInSession().contains(folder)) {
            std::fprintf(stderr, "journey: the folder of %s was handed to the folder handler\n", qPrintable(file));
            return Told::FolderShown;
        }
        if (find(app, {boxPattern}, 1000)) {
            std::fprintf(stderr, "journey: a box said where %s is\n", qPrintable(file));
            return Told::Box;
        }
    } while (clock.elapsed() < timeoutMs);
    return Told::Nothing;
}

// An environment for a program that finds no folder or address handler at
// all: the session's stand-in and every folder that holds an xdg-open are
// out of its PATH.
inline QProcessEnvironment withoutFolderHandler()
{
    QProcessEnvironment env;
    QStringList kept;
    for (const QString &folder : qEnvironmentVariable("PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (folder != qEnvironmentVariable("VT_SESSION_BIN") && !QFileInfo(folder + QStringLiteral("/xdg-open")).exists())
            kept << folder;
    env.insert(QStringLiteral("PATH"), kept.join(QLatin1Char(':')));
    return env;
}

// The whole screen as the X server shows it.
inline QImage screenshot()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("screen.png"));
    run(QStringLiteral("/usr/bin/import"), {QStringLiteral("-window"), QStringLiteral("root"), file}, 30000);
    return QImage(file).convertToFormat(QImage::Format_RGB32);
}

// How many pixels of the rectangle of a screenshot (every second one, each
// way) are within the tolerance (the sum of the channels' differences) of the
// colour.
inline int pixelsLike(const QImage &shot, const QRect &area, QRgb colour, int tolerance = 45)
{
    int n = 0;
    const QRect r = area.intersected(shot.rect());
    for (int y = r.top(); y <= r.bottom(); y += 2)
        for (int x = r.left(); x <= r.right(); x += 2) {
            const QRgb c = shot.pixel(x, y);
            if (std::abs(qRed(c) - qRed(colour)) + std::abs(qGreen(c) - qGreen(colour))
                    + std::abs(qBlue(c) - qBlue(colour))
                < tolerance)
                ++n;
        }
    return n;
}

// The bounding box of the pixels of the rectangle of a screenshot that are
// `like` what is looked for.
template <typename Like>
QRect boxWhere(const QImage &shot, const QRect &area, Like like)
{
    QRect box;
    const QRect r = area.intersected(shot.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (like(shot.pixel(x, y)))
                box = box.united(QRect(x, y, 1, 1));
    return box;
}

// The designer's selection frame inside the rectangle: the bounding box of
// its blue handles and dashes (its rotation dot sits beyond the top right
// corner).
inline QRect selectionFrame(const QImage &shot, const QRect &area)
{
    return boxWhere(shot, area, [](QRgb c) {
        return (qRed(c) < 150 && qGreen(c) > 140 && qBlue(c) > 200) ||
               (qRed(c) < 100 && qBlue(c) > 150 && qBlue(c) > qRed(c) + 80);
    });
}

// The objects of a page of a saved layout.
inline QJsonArray pageControls(const QJsonObject &layout, const QString &page = QStringLiteral("page1"))
{
    return layout.value(QStringLiteral("layout"))
        .toObject()
        .value(QStringLiteral("pages"))
        .toObject()
        .value(page)
        .toObject()
        .value(QStringLiteral("controls"))
        .toArray();
}

// A program under test, started with the journey environment and ended
// (asked, then killed) when the object goes.
class Program
{
public:
    Program(const QString &program, const QStringList &arguments, const QString &home,
            const QProcessEnvironment &extra = {})
    {
        QProcessEnvironment env = environment(home);
        for (const QString &k : extra.keys())
            env.insert(k, extra.value(k));
        m_process.setProcessEnvironment(env);
        // Standard error is kept (the program's log lines) and still shown.
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        QObject::connect(&m_process, &QProcess::readyReadStandardError, &m_process, [this] {
            const QByteArray bytes = m_process.readAllStandardError();
            m_errors += bytes;
            std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
        });
        m_process.start(program, arguments);
        m_process.waitForStarted(10000);
    }
    ~Program() { stop(); }
    Program(const Program &) = delete;
    Program &operator=(const Program &) = delete;

    QProcess &process() { return m_process; }
    // Everything it wrote to standard error so far (its log lines among it).
    QString errorText() const { return QString::fromUtf8(m_errors); }
    bool running() const { return m_process.state() != QProcess::NotRunning; }

    // Waits for the program to end by itself; its exit code, or -1.
    int waitForExit(int timeoutMs)
    {
        vt_test::waitUntil([this] { return !running(); }, timeoutMs);
        return running() ? -1 : m_process.exitCode();
    }

    void stop()
    {
        if (!running())
            return;
        m_process.terminate();
        if (!vt_test::waitUntil([this] { return !running(); }, 8000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }

private:
    QByteArray m_errors; // before the process, which may still read into it as it goes
    QProcess m_process;
};

} // namespace journey
