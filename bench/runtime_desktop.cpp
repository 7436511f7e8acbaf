// What the desktop runtime costs a person who runs it: the idle program, a
// scene full of animations, loading a large theme, and switching themes.
//
//   bench_runtime_desktop idle [seconds]   the vantora program, and conky beside it
//   bench_runtime_desktop startup          start to the mapped window, vantora and conky
//   bench_runtime_desktop repaint [seconds]
//   bench_runtime_desktop animation [frames] [live seconds]   600 and 5 unless told: the frames
//                                          over three rounds, the seconds per round, each round
//                                          pinned to one core and not pinned
//   bench_runtime_desktop load             1,000 objects; then 100, 1,000 and 5,000
//   bench_runtime_desktop switch
//   bench_runtime_desktop video [seconds]  a 1080p30 video theme, and mpv beside it
//   bench_runtime_desktop webidle [seconds]  vantora showing a static web page
//   bench_runtime_desktop spectrum [seconds]  20 bars in silence and with sound, and cava beside it
//
// Where Debian's conky-std and mpv are installed, the idle, start-up and
// video measures run them with the same content in the same X session (a
// clock, the date, CPU and memory once a second; the same video file) and
// print their figures and the ratio; without them only ours is printed.
//
// Each measure prints one line. Run them on an X display of 1920x1080 (see
// scripts/bench.sh, which makes a private one) and in a Release build. Every
// measure runs with an empty temporary home, so the shipped default theme is
// installed as on a first start; the generated themes are written there too.
#include "runtime/FrmVTMain.h"
#include "runtime/ThemeWindows.h"
#include "runtime/desktop/FrmVantora.h"
#include "runtime/video/FrmVtVideo.h"
#include "runtime/video/MpvPlayer.h"

#include "foundation/Lang.h"
#include "foundation/Paths.h"
#include "foundation/ScreenInfo.h"
#include "platform/ipc/TextCommandClient.h"
#include "platform/x11/XlibErrors.h"
#include "platform/json/JsonNode.h"
#include "platform/os/Asker.h"
#include "platform/ui/KeptShape.h"
#include "platform/ui/PictureCache.h"
#include "platform/ui/Scene.h"
#include "platform/ui/anim/AnimationTimer.h"
#include "themes/ProgramConfig.h"
#include "themes/ThemeCatalogue.h"
#include "themes/ThemeLoader.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLinearGradient>
#include <QLocalSocket>
#include <QMap>
#include <QPaintEvent>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QGuiApplication>
#include <QHash>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <numeric>
#include <vector>

#include <sched.h>
#include <sys/stat.h>
#include <malloc.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// ---- figures ----------------------------------------------------------------

struct Spread
{
    double mean = 0;
    double p99 = 0;
    double max = 0;
};

Spread spreadOf(std::vector<double> values)
{
    Spread s;
    if (values.empty())
        return s;
    std::sort(values.begin(), values.end());
    s.mean = std::accumulate(values.begin(), values.end(), 0.0) / double(values.size());
    const size_t rank = size_t(std::ceil(0.99 * double(values.size())));
    s.p99 = values[std::clamp<size_t>(rank, 1, values.size()) - 1];
    s.max = values.back();
    return s;
}

double elapsedMs(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// ---- /proc ------------------------------------------------------------------

// A "Key:   value kB" line of a status file, in kB; -1 when absent.
qint64 statusField(const QString &file, const char *key)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(key) + ':';
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

double selfMb(const char *key)
{
    return double(statusField(QStringLiteral("/proc/self/status"), key)) / 1024.0;
}

// CPU time and context switches of a process and all its threads.
struct ProcessSample
{
    double cpuSeconds = 0; // user + system in clock ticks, exited threads included
    // Time on a processor of each thread alive now, in nanoseconds, by
    // thread id: exact where the tick count above rounds a few milliseconds
    // of an idle minute to 10 ms steps.
    QMap<qint64, qint64> runNs;
    // Voluntary + involuntary switches of each thread alive now, by thread
    // id (unique across processes): a thread that ends takes its count with
    // it, so two samples are compared thread by thread.
    QMap<qint64, qint64> switches;
    // The name of each thread alive now, by thread id.
    QMap<qint64, QByteArray> names;
    int threads = 0;
    bool valid = false;
};

// Context switches a second from sample a to sample b: of the threads in b,
// each counted from its count in a (or from its start, for a thread that
// came after a); the switches of threads that ended meanwhile are not seen.
double wakeupsPerSecond(const ProcessSample &a, const ProcessSample &b, double seconds)
{
    qint64 n = 0;
    for (auto it = b.switches.cbegin(); it != b.switches.cend(); ++it)
        n += it.value() - a.switches.value(it.key(), 0);
    return seconds > 0 ? double(n) / seconds : 0;
}

// The wake-ups a second of the threads of sample b in four groups: the main
// thread (named as the process), Qt's X event thread, the pooled threads
// (the raster engine hands parts of a large fill or scaling to them) and
// the rest.
QString wakeupsByThread(const ProcessSample &a, const ProcessSample &b, double seconds, qint64 pid)
{
    double main = 0, x = 0, pooled = 0, rest = 0;
    for (auto it = b.switches.cbegin(); it != b.switches.cend(); ++it) {
        const double n = double(it.value() - a.switches.value(it.key(), 0)) / seconds;
        const QByteArray name = b.names.value(it.key());
        (it.key() == pid ? main : name == "QXcbEventQueue" ? x : name.startsWith("Thread (pooled)") ? pooled : rest) += n;
    }
    return QStringLiteral("main thread %1, X events %2, pooled helpers %3, other %4")
        .arg(main, 0, 'f', 1)
        .arg(x, 0, 'f', 1)
        .arg(pooled, 0, 'f', 1)
        .arg(rest, 0, 'f', 1);
}

// Processor time from sample a to sample b in seconds: thread by thread to
// the nanosecond where the kernel keeps scheduler statistics (a thread that
// ended meanwhile is not seen, as for the wake-ups), else in clock ticks.
double cpuSecondsBetween(const ProcessSample &a, const ProcessSample &b)
{
    if (a.runNs.isEmpty() || b.runNs.isEmpty())
        return b.cpuSeconds - a.cpuSeconds;
    qint64 ns = 0;
    for (auto it = b.runNs.cbegin(); it != b.runNs.cend(); ++it)
        ns += it.value() - a.runNs.value(it.key(), 0);
    return double(ns) / 1e9;
}

ProcessSample sampleProcess(qint64 pid)
{
    ProcessSample s;
    const QString dir = QStringLiteral("/proc/%1/").arg(pid);
    QFile stat(dir + QStringLiteral("stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return s;
    // The command name in parentheses may hold blanks: count after it.
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    // Fields 14 and 15 of stat (utime, stime) are the 12th and 13th after it.
    if (fields.size() < 13)
        return s;
    const double tick = double(::sysconf(_SC_CLK_TCK));
    s.cpuSeconds = (fields.at(11).toDouble() + fields.at(12).toDouble()) / tick;
    const QStringList tasks = QDir(dir + QStringLiteral("task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &task : tasks) {
        const QString status = dir + QStringLiteral("task/") + task + QStringLiteral("/status");
        const qint64 v = statusField(status, "voluntary_ctxt_switches");
        const qint64 n = statusField(status, "nonvoluntary_ctxt_switches");
        if (v >= 0 && n >= 0) {
            s.switches.insert(task.toLongLong(), v + n);
            ++s.threads;
        }
        QFile comm(dir + QStringLiteral("task/") + task + QStringLiteral("/comm"));
        if (comm.open(QIODevice::ReadOnly))
            s.names.insert(task.toLongLong(), comm.readAll().trimmed());
        QFile sched(dir + QStringLiteral("task/") + task + QStringLiteral("/schedstat"));
        if (sched.open(QIODevice::ReadOnly)) {
            bool ok = false;
            const qint64 ns = sched.readAll().split(' ').value(0).toLongLong(&ok);
            if (ok)
                s.runNs.insert(task.toLongLong(), ns);
        }
    }
    s.valid = true;
    return s;
}

// The processes started by a process, and theirs (the browser engine's
// helpers), read from /proc.
QList<qint64> descendantsOf(qint64 pid)
{
    QMap<qint64, QList<qint64>> children;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const qint64 child = entry.toLongLong(&number);
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(child));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1)
            children[fields.at(1).toLongLong()].append(child);
    }
    QList<qint64> out;
    QList<qint64> todo{pid};
    while (!todo.isEmpty()) {
        for (qint64 c : children.value(todo.takeFirst())) {
            out.append(c);
            todo.append(c);
        }
    }
    return out;
}

// The proportional set size of a process in MB (its share of shared pages).
double pssMb(qint64 pid)
{
    return double(statusField(QStringLiteral("/proc/%1/smaps_rollup").arg(pid), "Pss")) / 1024.0;
}

// The resident size of a process in MB.
double rssMb(qint64 pid)
{
    return double(statusField(QStringLiteral("/proc/%1/status").arg(pid), "VmRSS")) / 1024.0;
}

// The shared objects a process maps, and whether one of them is `name`.
struct Mapped
{
    int objects = 0;
    QStringList matching;
};

Mapped mappedObjects(qint64 pid, const QStringList &names)
{
    Mapped m;
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    if (!maps.open(QIODevice::ReadOnly))
        return m;
    QSet<QByteArray> files;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        const qsizetype at = line.indexOf('/');
        if (at >= 0 && line.contains(".so"))
            files.insert(line.mid(at));
    }
    m.objects = int(files.size());
    for (const QString &name : names)
        for (const QByteArray &f : std::as_const(files))
            if (f.contains(name.toUtf8())) {
                m.matching << name;
                break;
            }
    return m;
}

// ---- programs people would use instead -------------------------------------

QString otherProgram(const char *name)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

// A conky showing what the default theme shows: a large clock, the date, the
// processor load and the memory in use, once a second, in a desktop window.
bool writeConkyConfig(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(R"(conky.config = {
    out_to_x = true, out_to_console = false, background = false,
    own_window = true, own_window_type = 'desktop', own_window_transparent = false,
    double_buffer = true, use_xft = true, font = 'DejaVu Sans:size=28',
    update_interval = 1, total_run_times = 0, alignment = 'top_left', gap_x = 60, gap_y = 60,
    minimum_width = 600, minimum_height = 300,
}
conky.text = [[
${font DejaVu Sans:size=96}${time %H:%M}${font}
${time %A, %d %B %Y}
CPU ${cpu cpu0} %   RAM ${memperc} %  (${mem})
]]
)");
    return true;
}

double ratioOf(double ours, double theirs)
{
    return theirs > 0 ? ours / theirs : 0;
}

// Watches the window manager's client list for the first window a process
// maps (its _NET_WM_PID, or a new client without one), over a connection
// of its own.
class MapWatch
{
public:
    MapWatch() : m_display(XOpenDisplay(nullptr))
    {
        if (!m_display)
            return;
        // A listed window may be gone by the time it is asked about.
        vt::x11::InstallQuietXlibErrors();
        m_clientList = XInternAtom(m_display, "_NET_CLIENT_LIST", False);
        m_pid = XInternAtom(m_display, "_NET_WM_PID", False);
        for (Window w : clients())
            m_before.insert(w, windowPid(w));
    }
    ~MapWatch()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    bool isOpen() const { return m_display != nullptr; }

    // True once a new client of the process is viewable.
    bool mapped(qint64 pid)
    {
        for (Window w : clients()) {
            const qint64 owner = windowPid(w);
            // The server hands a window id of an ended client to the next
            // one, while the window manager may still list the old window.
            if (auto before = m_before.constFind(w); before != m_before.cend() && *before == owner)
                continue;
            if (owner > 0 && owner != pid)
                continue;
            XWindowAttributes a{};
            if (XGetWindowAttributes(m_display, w, &a) && a.map_state == IsViewable)
                return true;
        }
        return false;
    }

private:
    QList<Window> clients()
    {
        QList<Window> out;
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char *data = nullptr;
        if (XGetWindowProperty(m_display, DefaultRootWindow(m_display), m_clientList, 0, 4096, False, XA_WINDOW,
                               &type, &format, &count, &after, &data) == Success && data) {
            const auto *items = reinterpret_cast<const Window *>(data);
            for (unsigned long i = 0; i < count; ++i)
                out.append(items[i]);
            XFree(data);
        }
        return out;
    }
    qint64 windowPid(Window w)
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char *data = nullptr;
        qint64 pid = 0;
        if (XGetWindowProperty(m_display, w, m_pid, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data)
                == Success && data) {
            if (count == 1)
                pid = qint64(*reinterpret_cast<const unsigned long *>(data));
            XFree(data);
        }
        return pid;
    }

    Display *m_display;
    Atom m_clientList = None;
    Atom m_pid = None;
    QHash<Window, qint64> m_before;
};

// The root window painted one flat colour, so that what a program draws
// stands out from what lay there before it.
constexpr unsigned long kRootColour = 0x305070;

void paintRootFlat()
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return;
    const Window root = DefaultRootWindow(display);
    XSetWindowBackground(display, root, kRootColour);
    XClearWindow(display, root);
    XSync(display, False);
    XCloseDisplay(display);
}

// Whether the screen's region shows something drawn: colours other than the
// flat root colour, at least two of them over a noticeable part of the
// region. A window mapped but not yet painted shows black, its one fill
// colour or the root; text or a picture shows more than one colour.
bool regionShowsContent(Display *display, const QRect &region)
{
    XImage *image = XGetImage(display, DefaultRootWindow(display), region.x(), region.y(), unsigned(region.width()),
                              unsigned(region.height()), AllPlanes, ZPixmap);
    if (!image)
        return false;
    QHash<unsigned long, int> counts;
    int seen = 0;
    for (int y = 0; y < region.height(); y += 2)
        for (int x = 0; x < region.width(); x += 2) {
            ++seen;
            const unsigned long pixel = XGetPixel(image, x, y) & 0xffffff;
            if (pixel != kRootColour)
                ++counts[pixel];
        }
    XDestroyImage(image);
    int colours = 0;
    for (int n : std::as_const(counts))
        if (n * 2000 >= seen)
            ++colours;
    return colours >= 2;
}

struct StartTimes
{
    double mappedMs = -1;
    double drawnMs = -1;
};

// Starts the process and answers the milliseconds until it mapped its first
// window and until that window showed content in the region (not looked for
// when the region is empty); -1 for what did not happen within 20 s.
StartTimes startTimes(QProcess &process, const QRect &region)
{
    StartTimes times;
    MapWatch watch;
    Display *display = XOpenDisplay(nullptr);
    if (!watch.isOpen() || !display) {
        if (display)
            XCloseDisplay(display);
        return times;
    }
    QElapsedTimer t;
    t.start();
    process.start();
    if (process.waitForStarted(5000)) {
        while (t.elapsed() < 20000 && process.state() == QProcess::Running) {
            if (times.mappedMs < 0 && watch.mapped(process.processId())) {
                times.mappedMs = elapsedMs(t);
                if (region.isEmpty())
                    break;
            }
            if (times.mappedMs >= 0 && regionShowsContent(display, region)) {
                times.drawnMs = elapsedMs(t);
                break;
            }
            QThread::usleep(times.mappedMs < 0 ? 500 : 2000);
        }
    }
    XCloseDisplay(display);
    return times;
}

void endProcess(QProcess &p)
{
    if (p.state() == QProcess::NotRunning)
        return;
    p.terminate();
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished(5000);
    }
}

// ---- a first start ----------------------------------------------------------

// An empty home and a private runtime folder for the program under test, so
// that it installs the default theme and meets no instance of a person's.
class FreshHome
{
public:
    FreshHome()
    {
        m_home = m_dir.path() + QStringLiteral("/home");
        m_runtime = m_dir.path() + QStringLiteral("/run");
        QDir().mkpath(m_home);
        QDir().mkpath(m_runtime);
        ::chmod(QFile::encodeName(m_runtime).constData(), 0700);
        qputenv("HOME", QFile::encodeName(m_home));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime));
        for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_DOCUMENTS_DIR"})
            qunsetenv(name);
    }
    bool isValid() const { return m_dir.isValid(); }
    QString home() const { return m_home; }
    // Where the program keeps its themes with this home.
    QString themesFolder() const { return m_home + QStringLiteral("/Documents/Vantora/Themes/"); }
    // A person's steady state: the program has been started before, so the
    // theme gallery of the first start does not open.
    bool markStartedBefore() const
    {
        const QString folder = m_home + QStringLiteral("/Documents/Vantora");
        QFile settings(folder + QStringLiteral("/settings.ini"));
        return QDir().mkpath(folder) && settings.open(QIODevice::WriteOnly)
               && settings.write("[Root]\r\nisFirstRun=0\r\n") > 0;
    }

private:
    QTemporaryDir m_dir;
    QString m_home;
    QString m_runtime;
};

bool copyFolder(const QString &from, const QString &to)
{
    if (!QDir().mkpath(to))
        return false;
    const QDir source(from);
    for (const QFileInfo &e : source.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString target = to + QLatin1Char('/') + e.fileName();
        if (e.isDir() ? !copyFolder(e.filePath(), target) : !QFile::copy(e.filePath(), target))
            return false;
    }
    return true;
}

// Until a default theme is shipped beside the program, the tests' fixture
// theme stands in for it; the measure says so.
QString ensureDefaultTheme(const QString &binFolder, const QString &themesFolder)
{
    if (QFileInfo(binFolder + QStringLiteral("/Themes/Default/theme.vnt")).isFile())
        return QStringLiteral("default theme");
    const QString target = themesFolder + QStringLiteral("Default");
    if (!QFileInfo(target).isDir())
        copyFolder(QStringLiteral(VT_SOURCE_DIR "/tests/themes/data/Fixture"), target);
    return QStringLiteral("no default theme shipped: test fixture in its place");
}

// Message boxes would stop a measure until someone answers: each is printed
// and answered at once, and the measure reports that it met one.
class PrintingAsker : public Asker
{
public:
    int ask(const AskRequest &request) override
    {
        ++count;
        std::fprintf(stderr, "message box: %s\n", qPrintable(request.text));
        return request.buttons.isEmpty() ? int(AskRequest::Ok) : request.buttons.first().first;
    }
    int count = 0;
};

class NoMouseHook : public IMouseHook
{
public:
    bool startHook() override { return true; }
    void stopHook() override {}
};

class NoFullScreenWatcher : public IFullScreenWatcher
{
public:
    void start() override {}
    void terminate() override {}
};

// ---- generated themes -------------------------------------------------------

constexpr int ScreenW = 1920;
constexpr int ScreenH = 1080;

bool writePicture(const QString &file, QSize size, QColor from, QColor to, bool round)
{
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, size.width(), size.height());
    g.setColorAt(0, from);
    g.setColorAt(1, to);
    p.setBrush(g);
    p.setPen(Qt::NoPen);
    if (round)
        p.drawRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), size.width() / 6.0, size.height() / 6.0);
    else
        p.drawRect(img.rect());
    p.end();
    QDir().mkpath(QFileInfo(file).path());
    return img.save(file, "PNG");
}

// The folder, theme.vnt, a wallpaper and two object pictures of a theme
// designed for the full screen; the caller fills the layout.
class ThemeWriter
{
public:
    ThemeWriter(const QString &themesFolder, const QString &name, int pages)
        : m_folder(themesFolder + name + QLatin1Char('/')), m_layout(JsonNode::Kind::Object)
    {
        JsonNode info(JsonNode::Kind::Object);
        info.addString(QStringLiteral("name"), name);
        info.addString(QStringLiteral("ver"), QStringLiteral("1.0.0"));
        info.addInt(QStringLiteral("pageCount"), pages);
        info.addInt(QStringLiteral("defaultPage"), 0);
        info.addInt(QStringLiteral("width"), ScreenW);
        info.addInt(QStringLiteral("height"), ScreenH);
        info.addString(QStringLiteral("ratio"), QStringLiteral("16:9"));
        info.addBool(QStringLiteral("pageScroll"), true);
        info.addInt(QStringLiteral("themeType"), 0);
        m_ok = QDir().mkpath(m_folder) && info.saveFile(m_folder + QStringLiteral("theme.vnt"));
        m_ok = m_ok && writePicture(m_folder + QStringLiteral("images/wall.png"), {ScreenW, ScreenH},
                                    QColor(18, 32, 64), QColor(64, 24, 72), false);
        m_ok = m_ok && writePicture(m_folder + QStringLiteral("images/tile.png"), {128, 128},
                                    QColor(250, 180, 40), QColor(220, 60, 90), true);
        m_ok = m_ok && writePicture(m_folder + QStringLiteral("images/badge.png"), {64, 64},
                                    QColor(80, 200, 250), QColor(40, 90, 220), true);
        JsonNode *layout = m_layout.addObject(QStringLiteral("layout"));
        layout->addString(QStringLiteral("src"), QStringLiteral("images/wall.png"));
        m_pages = layout->addObject(QStringLiteral("pages"));
        m_actions = m_layout.addObject(QStringLiteral("actions"));
    }

    // The array of a new page's objects.
    JsonNode *addPage()
    {
        JsonNode *page = m_pages->addObject(QStringLiteral("page%1").arg(m_pages->count() + 1));
        page->addString(QStringLiteral("color"), QStringLiteral("0,0,0,0"));
        return page->addArray(QStringLiteral("controls"));
    }

    // The command list of a new action.
    JsonNode *addAction(const QString &name)
    {
        JsonNode *action = m_actions->addObject(name);
        action->addBool(QStringLiteral("enabled"), true);
        return action->addArray(QStringLiteral("commands"));
    }

    JsonNode &layoutDocument() { return m_layout; }

    bool addScript(const QByteArray &source)
    {
        JsonNode *script = m_layout.addObject(QStringLiteral("script"));
        script->addString(QStringLiteral("type"), QStringLiteral("text/lua"));
        script->addString(QStringLiteral("src"), QStringLiteral("script.lua"));
        QFile f(m_folder + QStringLiteral("script.lua"));
        return f.open(QIODevice::WriteOnly) && f.write(source) == source.size();
    }

    bool save() { return m_ok && m_layout.saveFile(m_folder + QStringLiteral("layout.jui")); }

private:
    QString m_folder;
    JsonNode m_layout;
    JsonNode *m_pages = nullptr;
    JsonNode *m_actions = nullptr;
    bool m_ok = false;
};

JsonNode *addObject(JsonNode *controls, const char *type, const QString &name, QRect r)
{
    JsonNode *o = controls->addObject(QString());
    o->addString(QStringLiteral("type"), QString::fromLatin1(type));
    o->addString(QStringLiteral("name"), name);
    o->addInt(QStringLiteral("left"), r.left());
    o->addInt(QStringLiteral("top"), r.top());
    o->addInt(QStringLiteral("width"), r.width());
    o->addInt(QStringLiteral("height"), r.height());
    return o;
}

JsonNode *addCommand(JsonNode *commands, const char *cmd, const char *target)
{
    JsonNode *c = commands->addObject(QString());
    c->addString(QStringLiteral("cmd"), QString::fromLatin1(cmd));
    c->addString(QStringLiteral("target"), QString::fromLatin1(target));
    return c;
}

// 50 pictures on one page, each moving to and fro and turning without end
// from its load action.
bool writeAnimationTheme(const QString &themesFolder, const QString &name)
{
    ThemeWriter theme(themesFolder, name, 1);
    JsonNode *controls = theme.addPage();
    for (int i = 0; i < 50; ++i) {
        const QRect r(80 + (i % 10) * 170, 90 + (i / 10) * 190, 128, 128);
        JsonNode *o = addObject(controls, "image", QStringLiteral("Tile%1").arg(i), r);
        o->addString(QStringLiteral("src"), QStringLiteral("images/tile.png"));
        o->addString(QStringLiteral("onLoad"), QStringLiteral("swing%1").arg(i % 5));
    }
    for (int k = 0; k < 5; ++k) {
        JsonNode *commands = theme.addAction(QStringLiteral("swing%1").arg(k));
        JsonNode *move = addCommand(commands, "move", "sender");
        move->addString(QStringLiteral("mode"), QStringLiteral("inc_move"));
        move->addInt(QStringLiteral("x"), k % 2 ? 60 : -60);
        move->addInt(QStringLiteral("y"), 40);
        move->addFloat(QStringLiteral("duration"), 1.5 + 0.25 * k);
        move->addInt(QStringLiteral("interpolation"), 1);
        move->addBool(QStringLiteral("loop"), true);
        move->addBool(QStringLiteral("autoReverse"), true);
        JsonNode *turn = addCommand(commands, "rotation", "sender");
        turn->addInt(QStringLiteral("angle"), 360);
        turn->addFloat(QStringLiteral("duration"), 2.0 + 0.5 * k);
        turn->addBool(QStringLiteral("loop"), true);
    }
    return theme.save();
}

// `perPage` objects on each of `pages` pages: layers of two texts and two
// pictures, with a click action each and a small script, as a large theme
// built in the designer looks.
bool writeLargeTheme(const QString &themesFolder, const QString &name, int pages, int perPage)
{
    ThemeWriter theme(themesFolder, name, pages);
    int n = 0;
    for (int p = 0; p < pages; ++p) {
        JsonNode *controls = theme.addPage();
        for (int l = 0; l < perPage / 5; ++l, ++n) {
            const QRect r(20 + (l % 10) * 188, 20 + (l / 10) * 200, 180, 190);
            JsonNode *layer = addObject(controls, "layer", QStringLiteral("Card%1").arg(n), r);
            JsonNode *kids = layer->addArray(QStringLiteral("controls"));
            JsonNode *title = addObject(kids, "text", QStringLiteral("Title%1").arg(n), {8, 8, 164, 30});
            title->addString(QStringLiteral("text"), QStringLiteral("Card %1").arg(n));
            title->addInt(QStringLiteral("font.size"), 20);
            title->addString(QStringLiteral("font.color"), QStringLiteral("255,255,255,255"));
            title->addString(QStringLiteral("onClick"), QStringLiteral("tap"));
            JsonNode *note = addObject(kids, "text", QStringLiteral("Note%1").arg(n), {8, 150, 164, 30});
            note->addString(QStringLiteral("text"), QStringLiteral("page %1, card %2").arg(p + 1).arg(l + 1));
            note->addString(QStringLiteral("font.color"), QStringLiteral("200,220,255,255"));
            JsonNode *tile = addObject(kids, "image", QStringLiteral("Tile%1").arg(n), {8, 44, 100, 100});
            tile->addString(QStringLiteral("src"), QStringLiteral("images/tile.png"));
            tile->addString(QStringLiteral("onClick"), QStringLiteral("spin"));
            JsonNode *badge = addObject(kids, "image", QStringLiteral("Badge%1").arg(n), {116, 60, 56, 56});
            badge->addString(QStringLiteral("src"), QStringLiteral("images/badge.png"));
        }
    }
    JsonNode *spin = addCommand(theme.addAction(QStringLiteral("spin")), "rotation", "sender");
    spin->addInt(QStringLiteral("angle"), 90);
    spin->addFloat(QStringLiteral("duration"), 0.5);
    addCommand(theme.addAction(QStringLiteral("tap")), "script", "onTap");
    return theme.addScript("taps = 0\nfunction onTap(sender)\n  taps = taps + 1\nend\n") && theme.save();
}

// ---- the program in this process -------------------------------------------

// The runtime's own start-up and main form, with the theme windows as the
// program makes them; only the desktop hook and the full-screen watcher are
// left out (they wait on the X server and cost nothing here).
class InProcessRuntime
{
public:
    InProcessRuntime()
    {
        SetAsker(&m_asker);
        std::setlocale(LC_NUMERIC, "C");
        InitUserLocale();
        InitPaths();
        InitScreen();
        LoadCfg();
        RuntimeServices services;
        services.hook = std::make_shared<NoMouseHook>();
        services.watcher = std::make_shared<NoFullScreenWatcher>();
        m_form = std::make_unique<TFrmVTMain>(std::move(services));
    }
    ~InProcessRuntime()
    {
        m_form.reset();
        SetAsker(nullptr);
    }

    // What "loadtheme:<name>" does.
    void loadTheme(const QString &name)
    {
        m_form->LoadTheme(name, true);
        if (TFrmVantora *w = window(); w && !m_watched) {
            w->view()->viewport()->installEventFilter(&m_paints);
            m_watched = true;
        }
    }

    TFrmVantora *window() const { return dynamic_cast<TFrmVantora *>(m_form->desktopWindow()); }
    TFrmVTMain *form() const { return m_form.get(); }
    int paints() const { return m_paints.count; }
    // Pixels repainted so far.
    qint64 paintedPixels() const { return m_paints.pixels; }
    int messageBoxes() const { return m_asker.count; }

    // Delivers what is pending (scene updates, the repaint and its flush to
    // the X server) until the window painted; false after `limitMs`.
    bool deliverUntilPainted(int limitMs = 2000)
    {
        const int before = m_paints.count;
        QElapsedTimer t;
        t.start();
        for (int round = 0; m_paints.count == before; ++round) {
            QCoreApplication::sendPostedEvents();
            if (m_paints.count != before)
                break;
            if (t.elapsed() > limitMs)
                return false;
            // Window-system events (the first map and expose) come this way.
            if (round > 2)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return true;
    }

    // Runs the event loop for a while, as the idle program does.
    static void run(int ms)
    {
        // A precise timer: a coarse one may end the wait up to 5 % early or
        // late, which a figure per second would take as more or less work.
        QEventLoop loop;
        QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
        loop.exec();
    }

private:
    class PaintCounter : public QObject
    {
    public:
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Paint) {
                ++count;
                for (const QRect &r : static_cast<QPaintEvent *>(e)->region())
                    pixels += qint64(r.width()) * r.height();
            }
            return false;
        }
        int count = 0;
        qint64 pixels = 0;
    };

    PrintingAsker m_asker;
    PaintCounter m_paints;
    std::unique_ptr<TFrmVTMain> m_form;
    bool m_watched = false;
};

QString binFolder()
{
    return QCoreApplication::applicationDirPath();
}

// ---- the measures -----------------------------------------------------------

// The setting of a measure in this process, made in this order: an empty
// home, the application object, the default theme, the runtime's start-up.
struct InProcessBench
{
    InProcessBench(int &argc, char **argv)
        : app(argc, argv), what(ensureDefaultTheme(binFolder(), home.themesFolder()))
    {
    }

    // Writes a generated theme into the program's themes folder; false, with
    // a word on stderr, when it cannot.
    bool writeTheme(const char *measure, const std::function<bool(const QString &themes)> &write) const
    {
        if (write(ThemesPath()))
            return true;
        std::fprintf(stderr, "%s: cannot write the theme into %s\n", measure, qPrintable(ThemesPath()));
        return false;
    }

    // The measure's result: a message box met on the way spoils it.
    int exitCode() const { return runtime.messageBoxes() ? 1 : 0; }

    FreshHome home;
    QApplication app;
    QString what; // which default theme the measure saw
    InProcessRuntime runtime;
};

// Starts the prepared program with its output discarded and its errors in a
// file beside the private home, and waits until its socket answers (at most
// 20 s). Answers the error file, or nothing when the program did not start.
QString startVantora(QProcess &vantora, const FreshHome &home, const char *measure)
{
    vantora.setStandardOutputFile(QProcess::nullDevice());
    const QString errors = QDir::cleanPath(home.home() + QStringLiteral("/../vantora.err"));
    vantora.setStandardErrorFile(errors);
    vantora.start();
    if (!vantora.waitForStarted(5000)) {
        std::fprintf(stderr, "%s: vantora did not start\n", measure);
        return QString();
    }
    QElapsedTimer waited;
    waited.start();
    while (!TextCommandClient::isRunning(QString::fromLatin1(RuntimeWindowClass)) && waited.elapsed() < 20000)
        QThread::msleep(100);
    return errors;
}

// The idle program: CPU time, wake-ups and memory of vantora, started with
// an empty home (as a person's second start: no theme gallery) on the
// display this bench runs on, after it settled; conky
// with the same content runs beside it over the same seconds.
int measureIdle(int seconds)
{
    FreshHome home;
    const QString program = binFolder() + QStringLiteral("/vantora");
    if (!home.isValid() || !QFileInfo(program).isExecutable()) {
        std::fprintf(stderr, "idle: %s not found\n", qPrintable(program));
        return 1;
    }
    const QString what = ensureDefaultTheme(binFolder(), home.themesFolder());
    if (!home.markStartedBefore()) {
        std::fprintf(stderr, "idle: cannot write the settings in %s\n", qPrintable(home.home()));
        return 1;
    }
    QProcess vantora;
    vantora.setProgram(program);
    const QString errors = startVantora(vantora, home, "idle");
    if (errors.isEmpty())
        return 1;
    QProcess conky;
    const QString conkyProgram = otherProgram("conky");
    const QString conkyConfig = QDir::cleanPath(home.home() + QStringLiteral("/../conky.conf"));
    if (!conkyProgram.isEmpty() && writeConkyConfig(conkyConfig)) {
        conky.setProgram(conkyProgram);
        conky.setArguments({QStringLiteral("-c"), conkyConfig});
        conky.setStandardOutputFile(QProcess::nullDevice());
        conky.setStandardErrorFile(QProcess::nullDevice());
        conky.start();
        conky.waitForStarted(5000);
    }
    const bool withConky = conky.state() == QProcess::Running;
    // The first paint, the first data-source refreshes and the fonts are
    // done by then; what follows is the steady state.
    QThread::sleep(5);
    const qint64 pid = vantora.processId();
    const ProcessSample a = sampleProcess(pid);
    const ProcessSample ca = withConky ? sampleProcess(conky.processId()) : ProcessSample();
    QThread::sleep(unsigned(seconds));
    const ProcessSample b = sampleProcess(vantora.processId());
    const ProcessSample cb = withConky ? sampleProcess(conky.processId()) : ProcessSample();
    const double rss = rssMb(vantora.processId());
    const double pss = pssMb(vantora.processId());
    const Mapped maps = mappedObjects(vantora.processId(), {QStringLiteral("libmpv"), QStringLiteral("WebEngine")});
    const double conkyRss = withConky ? rssMb(conky.processId()) : 0;
    const double conkyPss = withConky ? pssMb(conky.processId()) : 0;
    const bool ran = !vantora.waitForFinished(0) && a.valid && b.valid;
    const bool conkyRan = withConky && conky.state() == QProcess::Running && ca.valid && cb.valid;
    endProcess(vantora);
    endProcess(conky);
    if (!ran) {
        QFile log(errors);
        log.open(QIODevice::ReadOnly);
        std::fprintf(stderr, "idle: vantora ended during the measure:\n%s\n", log.readAll().right(2000).constData());
        return 1;
    }
    const double cpu = 100.0 * cpuSecondsBetween(a, b) / seconds;
    const double wakes = wakeupsPerSecond(a, b, seconds);
    std::printf("idle       cpu %.3f %% of one core, %.1f wake-ups/s (%s), %.0f MB resident (%.0f MB PSS), %d shared "
                "objects%s (over %d s, %d threads; %s)\n",
                cpu, wakes, qPrintable(wakeupsByThread(a, b, seconds, pid)), rss, pss, maps.objects,
                maps.matching.isEmpty() ? ", no video or web library"
                                        : qPrintable(QStringLiteral(", maps ") + maps.matching.join(QStringLiteral(", "))),
                seconds, b.threads, qPrintable(what));
    if (conkyRan) {
        const double conkyCpu = 100.0 * cpuSecondsBetween(ca, cb) / seconds;
        const double conkyWakes = wakeupsPerSecond(ca, cb, seconds);
        std::printf("idle       conky beside it: cpu %.3f %% of one core, %.1f wake-ups/s, %.0f MB resident "
                    "(%.0f MB PSS); vantora/conky: cpu %.2f, resident %.2f\n",
                    conkyCpu, conkyWakes, conkyRss, conkyPss, ratioOf(cpu, conkyCpu), ratioOf(rss, conkyRss));
    } else {
        std::printf("idle       conky %s\n", conkyProgram.isEmpty() ? "not installed (conky-std)" : "did not run");
    }
    return 0;
}

// From the start of the program to its mapped window and to its first drawn
// content: vantora showing the default theme, and conky with the content of
// the idle measure; the median of 5 starts each, after one start that fills
// the caches. The root is painted one flat colour first, so that a window
// mapped black (or not painted at all) does not count as drawn.
int measureStartup()
{
    FreshHome home;
    const QString program = binFolder() + QStringLiteral("/vantora");
    if (!home.isValid() || !QFileInfo(program).isExecutable()) {
        std::fprintf(stderr, "startup: %s not found\n", qPrintable(program));
        return 1;
    }
    const QString what = ensureDefaultTheme(binFolder(), home.themesFolder());
    if (!home.markStartedBefore()) {
        std::fprintf(stderr, "startup: cannot write the settings in %s\n", qPrintable(home.home()));
        return 1;
    }
    paintRootFlat();
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? -1.0 : v[v.size() / 2];
    };
    struct Series
    {
        std::vector<double> mapped, drawn;
    };
    auto series = [&](const QString &exe, const QStringList &args, const QRect &region, bool waitForSocket,
                      bool needsDrawn = true) {
        Series out;
        for (int i = 0; i < 6; ++i) {
            QProcess p;
            p.setProgram(exe);
            p.setArguments(args);
            p.setStandardOutputFile(QProcess::nullDevice());
            p.setStandardErrorFile(QProcess::nullDevice());
            const StartTimes t = startTimes(p, region);
            // Settled before it ends, so that its end does not cut a start
            // short (a first start writes its settings).
            if (waitForSocket) {
                QElapsedTimer waited;
                waited.start();
                while (!TextCommandClient::isRunning(QString::fromLatin1(RuntimeWindowClass))
                       && waited.elapsed() < 10000)
                    QThread::msleep(20);
            }
            QThread::msleep(500);
            endProcess(p);
            if (t.mappedMs < 0 || (needsDrawn && t.drawnMs < 0))
                return Series();
            if (i > 0) {
                out.mapped.push_back(t.mappedMs);
                out.drawn.push_back(t.drawnMs);
            }
        }
        return out;
    };
    // The default theme covers the screen; a band across its middle holds
    // the clock and the wallpaper.
    const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry()
                                                          : QRect(0, 0, 1920, 1080);
    const QRect ourRegion(0, screen.height() / 3, screen.width(), screen.height() / 4);
    const Series ours = series(program, {}, ourRegion, true);
    if (ours.mapped.empty()) {
        std::fprintf(stderr, "startup: vantora mapped no window, or drew nothing in it\n");
        return 1;
    }
    const double oursMapped = median(ours.mapped), oursDrawn = median(ours.drawn);
    // The floor under ours: this program as a bare Qt window of the same
    // size, made and shown at once (the same libraries, Qt's platform plugin
    // and X start-up, and nothing of ours).
    const std::vector<double> bare = series(QCoreApplication::applicationFilePath(), {QStringLiteral("window")},
                                            QRect(), false, false)
                                         .mapped;
    if (!bare.empty())
        std::printf("startup    a bare Qt window of this program maps in %.0f ms (median of 5)\n", median(bare));
    const QString conkyProgram = otherProgram("conky");
    const QString conkyConfig = QDir::cleanPath(home.home() + QStringLiteral("/../conky.conf"));
    Series theirs;
    // conky's window: top left, 60 px in, 600x300 at the least.
    if (!conkyProgram.isEmpty() && writeConkyConfig(conkyConfig))
        theirs = series(conkyProgram, {QStringLiteral("-c"), conkyConfig}, QRect(60, 60, 600, 300), false);
    if (theirs.mapped.empty()) {
        std::printf("startup    %.0f ms from start to the mapped theme window, %.0f ms to the first drawn theme "
                    "(medians of 5; %s); conky %s\n",
                    oursMapped, oursDrawn, qPrintable(what),
                    conkyProgram.isEmpty() ? "not installed (conky-std)" : "mapped or drew no window");
        return 0;
    }
    const double theirsMapped = median(theirs.mapped), theirsDrawn = median(theirs.drawn);
    std::printf("startup    %.0f ms from start to the mapped theme window, conky %.0f ms to its window (medians "
                "of 5): vantora/conky %.2f (%s)\n",
                oursMapped, theirsMapped, ratioOf(oursMapped, theirsMapped), qPrintable(what));
    std::printf("startup    %.0f ms from start to the first drawn theme, conky %.0f ms to its first drawn text "
                "(medians of 5): vantora/conky %.2f\n",
                oursDrawn, theirsDrawn, ratioOf(oursDrawn, theirsDrawn));
    return 0;
}

// The program showing a static web page: CPU time and wake-ups of vantora and
// of the browser engine's helper processes, and the memory of both, after it
// settled. Nothing on the page moves, so whatever runs is the engine's floor
// and ours.
int measureWebIdle(int seconds)
{
    FreshHome home;
    const QString program = binFolder() + QStringLiteral("/vantora");
    if (!home.isValid() || !QFileInfo(program).isExecutable()) {
        std::fprintf(stderr, "webidle: %s not found\n", qPrintable(program));
        return 1;
    }
    ensureDefaultTheme(binFolder(), home.themesFolder());
    // A web theme, current from the first start on.
    const QString theme = home.themesFolder() + QStringLiteral("WebStatic/");
    QDir().mkpath(theme);
    auto write = [](const QString &file, const QByteArray &bytes) {
        QFile f(file);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    };
    const QString data = QDir::cleanPath(home.themesFolder() + QStringLiteral("..")) + QLatin1Char('/');
    if (!write(theme + QStringLiteral("theme.vnt"), R"({"name":"WebStatic","themeType":2,"src":"index.html"})")
        || !write(theme + QStringLiteral("index.html"),
                  "<!doctype html><html><head><title>static</title></head>"
                  "<body style=\"margin:0;background:linear-gradient(#123,#468);height:100vh;"
                  "font:48px sans-serif;color:white\"><p style=\"padding:2em\">A static page</p></body></html>")
        || !write(data + QStringLiteral("settings.ini"), "[Root]\nisFirstRun=0\nThemeName=WebStatic\n")) {
        std::fprintf(stderr, "webidle: cannot write the theme into %s\n", qPrintable(theme));
        return 1;
    }
    QProcess vantora;
    vantora.setProgram(program);
    // The engine's sandbox refuses to run as root (a build machine).
    if (::geteuid() == 0) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
        vantora.setProcessEnvironment(env);
    }
    const QString errors = startVantora(vantora, home, "webidle");
    if (errors.isEmpty())
        return 1;
    // The engine starts its helpers and draws the page once.
    QThread::sleep(10);
    const qint64 pid = vantora.processId();
    auto sampleAll = [pid](QList<qint64> &helpers) {
        helpers = descendantsOf(pid);
        ProcessSample total = sampleProcess(pid);
        ProcessSample engine;
        engine.valid = true;
        for (qint64 h : helpers) {
            const ProcessSample s = sampleProcess(h);
            engine.cpuSeconds += s.cpuSeconds;
            engine.switches.insert(s.switches);
            engine.runNs.insert(s.runNs);
            engine.threads += s.threads;
        }
        return std::pair<ProcessSample, ProcessSample>(total, engine);
    };
    QList<qint64> helpersA, helpersB;
    const auto [a, ea] = sampleAll(helpersA);
    QThread::sleep(unsigned(seconds));
    const auto [b, eb] = sampleAll(helpersB);
    double ownMb = pssMb(pid);
    double engineMb = 0;
    for (qint64 h : helpersB)
        engineMb += pssMb(h);
    const bool ran = !vantora.waitForFinished(0) && a.valid && b.valid && helpersA == helpersB;
    vantora.terminate();
    if (!vantora.waitForFinished(10000))
        vantora.kill();
    if (!ran) {
        QFile log(errors);
        log.open(QIODevice::ReadOnly);
        std::fprintf(stderr, "webidle: vantora or a helper ended during the measure:\n%s\n",
                     log.readAll().right(2000).constData());
        return 1;
    }
    const double cpu = 100.0 * cpuSecondsBetween(a, b) / seconds;
    const double wakes = wakeupsPerSecond(a, b, seconds);
    const double engineCpu = 100.0 * cpuSecondsBetween(ea, eb) / seconds;
    const double engineWakes = wakeupsPerSecond(ea, eb, seconds);
    std::printf("webidle    program cpu %.2f %%, %.1f wake-ups/s, %.0f MB; browser helpers (%lld) cpu %.2f %%, "
                "%.1f wake-ups/s, %.0f MB (over %d s, PSS)\n",
                cpu, wakes, ownMb, static_cast<long long>(helpersB.size()), engineCpu, engineWakes, engineMb,
                seconds);
    return 0;
}

// What the idle default theme repaints: paints per second and the share of
// the screen they cover, in this process on the program's own timers.
int measureRepaint(int &argc, char **argv, int seconds)
{
    InProcessBench bench(argc, argv);
    InProcessRuntime &runtime = bench.runtime;
    runtime.loadTheme(QStringLiteral("Default"));
    InProcessRuntime::run(3000);
    const int paints = runtime.paints();
    const qint64 pixels = runtime.paintedPixels();
    InProcessRuntime::run(seconds * 1000);
    const double perSecond = double(runtime.paints() - paints) / seconds;
    const TFrmVantora *window = runtime.window();
    const double screen = window ? double(window->width()) * window->height() : 1;
    const double share = 100.0 * double(runtime.paintedPixels() - pixels) / seconds / screen;
    std::printf("repaint    %.1f paints/s covering %.1f %% of the screen per second while idle (over %d s; %s)\n",
                perSecond, share, seconds, qPrintable(bench.what));
    return bench.exitCode();
}

// A fixed raster workload, timed in the same run as the measure beside it,
// so that figures taken on different machines (or on one machine under
// different loads) can be compared: fifty pictures of 128 by 128 turned and
// drawn smoothly into a 1920 by 1080 picture, as one frame of the animation
// measure draws them, 100 times; the median frame in milliseconds.
double calibrationFrameMs()
{
    QImage tile(128, 128, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter p(&tile);
        QLinearGradient g(0, 0, 128, 128);
        g.setColorAt(0, QColor(40, 120, 220));
        g.setColorAt(1, QColor(240, 180, 40));
        p.fillRect(tile.rect(), g);
    }
    QImage screen(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> frames;
    for (int f = 0; f < 100; ++f) {
        QElapsedTimer t;
        t.start();
        screen.fill(Qt::black);
        QPainter p(&screen);
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        for (int i = 0; i < 50; ++i) {
            p.save();
            p.translate(144 + (i % 10) * 170, 154 + (i / 10) * 190);
            p.rotate(f * 3.6 + i * 7);
            p.drawImage(QPointF(-64, -64), tile);
            p.restore();
        }
        p.end();
        frames.push_back(elapsedMs(t));
    }
    std::sort(frames.begin(), frames.end());
    return frames[frames.size() / 2];
}

// Runs every thread of this process, and the threads they start, on the
// processors of `set`.
void runThreadsOn(const cpu_set_t &set)
{
    for (const QString &task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        ::sched_setaffinity(pid_t(task.toLongLong()), sizeof set, &set);
}

// One round of the animation measure on one placement of the threads.
struct AnimationRound
{
    std::vector<double> frames;
    int missed = 0;
    qint64 pixels = 0;
    double fps = 0;
    double cpu = 0;      // % of one core
    double switches = 0; // context switches a second, all threads
};

// Frame time: the work of one frame of the program's animation timer on the
// user-interface thread: every running animation advanced to the frame's
// time, the scene's changed area found, repainted into the window's buffer
// and handed to the X server. The clock of the animations is stepped by a
// sixtieth of a second per frame, so every frame does the same work however
// long the one before it took. Then the same scene on the program's own
// timer in real time, for the processor time and the context switches.
AnimationRound animationRound(InProcessRuntime &runtime, int frameCount, int liveMs)
{
    vt::ui::AnimationTimer &timer = vt::ui::AnimationTimer::instance();
    struct SteppedClock : vt::ui::AnimationClock
    {
        double now = 0;
        double seconds() const override { return now; }
    } clock;
    // Each round starts where the real clock's animations are.
    clock.now = timer.clock().seconds();
    timer.setClock(&clock);
    AnimationRound r;
    const qint64 pixelsBefore = runtime.paintedPixels();
    for (int i = 0; i < frameCount; ++i) {
        clock.now += 1.0 / 60.0;
        QElapsedTimer t;
        t.start();
        timer.tick();
        if (!runtime.deliverUntilPainted())
            ++r.missed;
        r.frames.push_back(elapsedMs(t));
        // The window system's own events, outside the frame.
        QCoreApplication::processEvents();
    }
    timer.setClock(nullptr);
    r.pixels = runtime.paintedPixels() - pixelsBefore;

    const int paintsBefore = runtime.paints();
    const ProcessSample a = sampleProcess(QCoreApplication::applicationPid());
    QElapsedTimer live;
    live.start();
    InProcessRuntime::run(liveMs);
    const ProcessSample b = sampleProcess(QCoreApplication::applicationPid());
    const double seconds = double(live.nsecsElapsed()) / 1e9;
    r.fps = (runtime.paints() - paintsBefore) / seconds;
    r.cpu = 100.0 * cpuSecondsBetween(a, b) / seconds;
    r.switches = wakeupsPerSecond(a, b, seconds);
    return r;
}

// The least and the most of one figure over rounds, as "a to b".
QString rangeOf(const std::vector<AnimationRound> &rounds, double AnimationRound::*figure, int decimals)
{
    double lo = 0, hi = 0;
    for (size_t i = 0; i < rounds.size(); ++i) {
        const double v = rounds[i].*figure;
        lo = i ? std::min(lo, v) : v;
        hi = i ? std::max(hi, v) : v;
    }
    return QStringLiteral("%1 to %2").arg(lo, 0, 'f', decimals).arg(hi, 0, 'f', decimals);
}

double meanOf(const std::vector<AnimationRound> &rounds, double AnimationRound::*figure)
{
    double sum = 0;
    for (const AnimationRound &r : rounds)
        sum += r.*figure;
    return rounds.empty() ? 0 : sum / double(rounds.size());
}

// The animation measure, with every thread pinned to one processor core and
// with the threads free as the program runs, in rounds taken in turn
// (pinned, free, pinned, free...) so that a change of the machine's speed
// meets both alike; the calibration frame is timed pinned, as the frames it
// is compared with.
int measureAnimation(int &argc, char **argv, int frameCount, int liveSeconds)
{
    InProcessBench bench(argc, argv);
    InProcessRuntime &runtime = bench.runtime;
    const QString name = QStringLiteral("BenchAnimation");
    if (!bench.writeTheme("animation", [&](const QString &themes) { return writeAnimationTheme(themes, name); }))
        return 1;
    runtime.loadTheme(name);
    TFrmVantora *window = runtime.window();
    if (!window || !window->isVisible()) {
        std::fprintf(stderr, "animation: the theme window did not show\n");
        return 1;
    }
    InProcessRuntime::run(1000);
    const int running = vt::ui::AnimationTimer::instance().activeCount();

    cpu_set_t free;
    CPU_ZERO(&free);
    if (::sched_getaffinity(0, sizeof free, &free) != 0 || CPU_COUNT(&free) < 1) {
        std::fprintf(stderr, "animation: the processors this process may use are unknown\n");
        return 1;
    }
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &free)) {
            CPU_SET(cpu, &one);
            break;
        }
    constexpr int Rounds = 3;
    const int framesPerRound = std::max(10, frameCount / Rounds);
    std::vector<AnimationRound> pinned, unpinned;
    for (int round = 0; round < Rounds; ++round) {
        runThreadsOn(one);
        pinned.push_back(animationRound(runtime, framesPerRound, liveSeconds * 1000));
        runThreadsOn(free);
        unpinned.push_back(animationRound(runtime, framesPerRound, liveSeconds * 1000));
    }
    runThreadsOn(one);
    const double calibration = calibrationFrameMs();
    runThreadsOn(free);

    const double screen = double(window->width()) * window->height();
    const auto describe = [&](const std::vector<AnimationRound> &rounds) {
        std::vector<double> frames;
        qint64 pixels = 0;
        int missed = 0;
        for (const AnimationRound &r : rounds) {
            frames.insert(frames.end(), r.frames.begin(), r.frames.end());
            pixels += r.pixels;
            missed += r.missed;
        }
        const Spread s = spreadOf(frames);
        return QStringLiteral("frame mean %1 ms, p99 %2 ms, max %3 ms (%4 frames, %5 % of the screen repainted per "
                              "frame%6), p99 %7 calibration frames; live %8 frames/s (%9) at %10 % of one core "
                              "(%11), %12 context switches/s (%13)")
            .arg(s.mean, 0, 'f', 2)
            .arg(s.p99, 0, 'f', 2)
            .arg(s.max, 0, 'f', 2)
            .arg(frames.size())
            .arg(100.0 * double(pixels) / double(std::max<size_t>(frames.size(), 1)) / screen, 0, 'f', 0)
            .arg(missed ? QStringLiteral(", %1 without paint").arg(missed) : QString())
            .arg(calibration > 0 ? s.p99 / calibration : 0.0, 0, 'f', 1)
            .arg(meanOf(rounds, &AnimationRound::fps), 0, 'f', 1)
            .arg(rangeOf(rounds, &AnimationRound::fps, 1))
            .arg(meanOf(rounds, &AnimationRound::cpu), 0, 'f', 1)
            .arg(rangeOf(rounds, &AnimationRound::cpu, 1))
            .arg(meanOf(rounds, &AnimationRound::switches), 0, 'f', 0)
            .arg(rangeOf(rounds, &AnimationRound::switches, 0));
    };
    std::printf("calibration  %.2f ms a frame of fixed raster work (50 turned 128x128 pictures into 1920x1080, "
                "median of 100, on one core), the same run as the lines below\n",
                calibration);
    std::printf("animation  %d running animations of 50 objects at %dx%d, %d rounds of each placement taken in turn\n",
                running, window->width(), window->height(), Rounds);
    std::printf("animation  pinned to one core: %s\n", qPrintable(describe(pinned)));
    std::printf("animation  not pinned (%d cores): %s\n", CPU_COUNT(&free), qPrintable(describe(unpinned)));
    std::vector<double> ratios;
    for (int round = 0; round < Rounds; ++round)
        ratios.push_back(pinned[size_t(round)].cpu > 0 ? unpinned[size_t(round)].cpu / pinned[size_t(round)].cpu : 0);
    std::printf("animation  unpinned/pinned: CPU %.2f (rounds %.2f to %.2f), frames/s %.2f, context switches %.1f\n",
                ratioOf(meanOf(unpinned, &AnimationRound::cpu), meanOf(pinned, &AnimationRound::cpu)),
                *std::min_element(ratios.begin(), ratios.end()), *std::max_element(ratios.begin(), ratios.end()),
                ratioOf(meanOf(unpinned, &AnimationRound::fps), meanOf(pinned, &AnimationRound::fps)),
                ratioOf(meanOf(unpinned, &AnimationRound::switches), meanOf(pinned, &AnimationRound::switches)));
    return bench.exitCode();
}

// Loading a theme of `objects` objects (1,000 unless told) over 4 pages as
// "loadtheme:" does, from the default theme; the first load and the median
// of four more, with the memory the theme takes.
int measureLoad(int &argc, char **argv, int objects)
{
    InProcessBench bench(argc, argv);
    InProcessRuntime &runtime = bench.runtime;
    const QString name = QStringLiteral("BenchLarge%1").arg(objects);
    if (!bench.writeTheme("load", [&](const QString &themes) { return writeLargeTheme(themes, name, 4, objects / 4); }))
        return 1;
    runtime.loadTheme(QStringLiteral("Default"));
    runtime.deliverUntilPainted();
    InProcessRuntime::run(500);
    const double rssBefore = selfMb("VmRSS");
    std::vector<double> loads;
    double firstPaint = 0;
    double rssLoaded = 0;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer t;
        t.start();
        runtime.loadTheme(name);
        loads.push_back(elapsedMs(t));
        runtime.deliverUntilPainted();
        if (i == 0) {
            firstPaint = elapsedMs(t) - loads.back();
            rssLoaded = selfMb("VmRSS");
        }
        InProcessRuntime::run(200);
    }
    const int made = runtime.window() ? int(runtime.window()->themeLoader()->Objects().size()) : 0;
    const double first = loads.front();
    std::sort(loads.begin(), loads.end());
    std::printf("load       %d objects over 4 pages: first load %.0f ms (+%.0f ms to the first paint), median of "
                "5 loads %.0f ms, %.1f ms per 100 objects; memory %.0f MB resident before, +%.0f MB with the theme, "
                "peak (VmHWM) %.0f MB (%s)\n",
                made, first, firstPaint, loads[2], made > 0 ? first * 100.0 / made : 0.0, rssBefore,
                rssLoaded - rssBefore, selfMb("VmHWM"), qPrintable(bench.what));
    return bench.exitCode();
}

// 100 switches between the default theme and a generated one as
// "loadtheme:" does them, each until the new theme painted; memory after
// them against memory after a warm-up of 10 switches, both on the default
// theme. The warm-up fills what is kept across switches (the picture cache,
// the kept pictures of shapes, glyphs and fonts), which the first switches
// grew by up to 40 % from one run to the next; the caches' fill and caps
// are printed beside it.
//
// Memory is the resident size once the allocator gave its free lists back
// (malloc_trim): a switch frees some 15 MB that glibc keeps for reuse, so
// the plain resident size swings by that much from one switch to the next
// and hides what a leak would add. Both are printed.
int measureSwitch(int &argc, char **argv)
{
    InProcessBench bench(argc, argv);
    InProcessRuntime &runtime = bench.runtime;
    const QString other = QStringLiteral("BenchSwitch");
    if (!bench.writeTheme("switch", [&](const QString &themes) { return writeLargeTheme(themes, other, 2, 100); }))
        return 1;
    const QString names[2] = {QStringLiteral("Default"), other};
    runtime.loadTheme(names[0]);
    runtime.deliverUntilPainted();
    auto switchOnce = [&](int i) {
        QElapsedTimer t;
        t.start();
        runtime.loadTheme(names[(i + 1) % 2]);
        runtime.deliverUntilPainted();
        return elapsedMs(t);
    };
    for (int i = 0; i < 10; ++i)
        switchOnce(i);
    struct Memory
    {
        double resident = 0;
        double inUse = 0;
    };
    const auto memory = [] {
        InProcessRuntime::run(500);
        Memory m;
        m.resident = selfMb("VmRSS");
        ::malloc_trim(0);
        m.inUse = selfMb("VmRSS");
        return m;
    };
    const Memory warm = memory();
    std::vector<double> times;
    for (int i = 0; i < 100; ++i) {
        times.push_back(switchOnce(i));
        // A person does not switch faster than this; the event loop runs
        // as between two commands.
        InProcessRuntime::run(20);
    }
    const Memory after = memory();
    const Spread s = spreadOf(times);
    const vt::ui::PictureCache &pictures = vt::ui::PictureCache::instance();
    const vt::ui::KeptShape::Stats shapes = vt::ui::KeptShape::stats();
    constexpr double MB = 1024.0 * 1024.0;
    std::printf("switch     %.1f ms mean, %.1f ms p99 per switch (100 switches, Default <-> %s); memory in use "
                "%.1f MB after a warm-up of 10, %.1f MB after 100: growth %.1f %% (resident before trimming %.1f and "
                "%.1f MB); picture cache %.0f MB of its cap of %.0f MB, kept shapes %.1f MB of %.0f MB (%s)\n",
                s.mean, s.p99, qPrintable(other), warm.inUse, after.inUse,
                100.0 * (after.inUse - warm.inUse) / warm.inUse, warm.resident, after.resident,
                double(pictures.usedBytes()) / MB, double(pictures.budgetBytes()) / MB, double(shapes.bytes) / MB,
                double(vt::ui::KeptShape::kDefaultBudgetBytes) / MB, qPrintable(bench.what));
    return bench.exitCode();
}

// A 1080p30 video theme shown as the program shows it, in this process:
// frames drawn per second and the CPU of the process; mpv playing the same
// file with its X11 output beside it (one after the other, each alone), its
// frames shown from its own counters of dropped frames.
int measureVideo(int &argc, char **argv, int seconds)
{
    MpvPlayer::setAudioOutput(QStringLiteral("null"));
    InProcessBench bench(argc, argv);
    InProcessRuntime &runtime = bench.runtime;
    const QString name = QStringLiteral("BenchVideo");
    const QString folder = ThemesPath() + name + QLatin1Char('/');
    const QString clip = folder + QStringLiteral("clip.mp4");
    QDir().mkpath(folder);
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=duration=20:size=1920x1080:rate=30", "-pix_fmt",
                  "yuv420p", "-c:v", "libx264", "-preset", "veryfast", "-g", "30", clip});
    if (!ffmpeg.waitForFinished(300000) || !QFileInfo(clip).isFile()) {
        std::fprintf(stderr, "video: ffmpeg made no clip\n");
        return 1;
    }
    QFile info(folder + QStringLiteral("theme.vnt"));
    if (!info.open(QIODevice::WriteOnly) || info.write(R"({"name":"BenchVideo","themeType":1,"src":"clip.mp4"})") < 0)
        return 1;
    info.close();

    runtime.loadTheme(name);
    auto *window = dynamic_cast<TFrmVtVideo *>(runtime.form()->videoWindow());
    auto *player = window ? dynamic_cast<MpvPlayer *>(window->player()) : nullptr;
    if (!player || !player->isValid()) {
        std::fprintf(stderr, "video: the video window or its player did not come\n");
        return 1;
    }
    InProcessRuntime::run(3000);
    const qint64 framesBefore = player->framesDrawn();
    const ProcessSample a = sampleProcess(QCoreApplication::applicationPid());
    QElapsedTimer played;
    played.start();
    InProcessRuntime::run(seconds * 1000);
    const ProcessSample b = sampleProcess(QCoreApplication::applicationPid());
    const double playedSeconds = elapsedMs(played) / 1000.0;
    const double fps = double(player->framesDrawn() - framesBefore) / playedSeconds;
    const double cpu = 100.0 * cpuSecondsBetween(a, b) / playedSeconds;
    runtime.form()->CloseThemeWindows();
    std::printf("video      1080p30 theme: %.1f frames/s drawn at %.1f %% of one core (over %d s)\n", fps, cpu,
                seconds);

    const QString mpv = otherProgram("mpv");
    if (mpv.isEmpty()) {
        std::printf("video      mpv not installed\n");
        return bench.exitCode();
    }
    const QString socket = QDir::cleanPath(bench.home.home() + QStringLiteral("/../mpv.sock"));
    QProcess other;
    other.setProgram(mpv);
    other.setArguments({QStringLiteral("--no-config"), QStringLiteral("--vo=x11"), QStringLiteral("--ao=null"),
                        QStringLiteral("--hwdec=no"), QStringLiteral("--fs"), QStringLiteral("--loop-file=inf"),
                        QStringLiteral("--really-quiet"), QStringLiteral("--input-ipc-server=") + socket, clip});
    other.setStandardOutputFile(QProcess::nullDevice());
    other.setStandardErrorFile(QProcess::nullDevice());
    other.start();
    if (!other.waitForStarted(5000)) {
        std::printf("video      mpv did not start\n");
        return bench.exitCode();
    }
    // Dropped frames as mpv counts them: by the decoder and by the output.
    auto dropped = [&socket]() -> double {
        QLocalSocket ipc;
        // A loaded machine starts mpv slowly: its socket comes when it does.
        QElapsedTimer connecting;
        connecting.start();
        for (;;) {
            ipc.connectToServer(socket);
            if (ipc.waitForConnected(1000))
                break;
            if (connecting.elapsed() > 15000)
                return -1;
            QThread::msleep(200);
        }
        double total = 0;
        for (const char *property : {"frame-drop-count", "decoder-frame-drop-count"}) {
            ipc.write(QByteArray(R"({"command":["get_property",")") + property + "\"]}\n");
            ipc.flush();
            QByteArray line;
            QElapsedTimer t;
            t.start();
            while (!line.contains("\"data\"") && !line.contains("error\":\"property") && t.elapsed() < 2000) {
                if (ipc.waitForReadyRead(200))
                    line += ipc.readAll();
            }
            const qsizetype at = line.indexOf("\"data\":");
            if (at >= 0)
                total += line.mid(at + 7).split(',').value(0).trimmed().toDouble();
        }
        return total;
    };
    const double warmUp = dropped(); // mpv plays by then
    QThread::sleep(3);
    const double dropsA = warmUp < 0 ? -1 : dropped();
    const ProcessSample ma = sampleProcess(other.processId());
    QThread::sleep(unsigned(seconds));
    const double dropsB = dropped();
    const ProcessSample mb = sampleProcess(other.processId());
    endProcess(other);
    if (dropsA < 0 || dropsB < 0 || !ma.valid || !mb.valid) {
        std::printf("video      mpv gave no figures\n");
        return bench.exitCode();
    }
    const double mpvFps = 30.0 - (dropsB - dropsA) / seconds;
    const double mpvCpu = 100.0 * cpuSecondsBetween(ma, mb) / seconds;
    std::printf("video      mpv --vo=x11 on the same file: %.1f frames/s shown at %.1f %% of one core; "
                "vantora/mpv: frames %.2f, cpu %.2f\n",
                mpvFps, mpvCpu, ratioOf(fps, mpvFps), ratioOf(cpu, mpvCpu));
    return bench.exitCode();
}

// ---- the spectrum beside cava -----------------------------------------------

// A sound server of the measure's own: its sockets in the private runtime
// folder, one null output ("bench_sink") that nobody hears, suspended after
// a second of silence. Stopped with the object.
class PrivateSoundServer
{
public:
    explicit PrivateSoundServer(const FreshHome &home)
    {
        const QString runtime = QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR"));
        const QString pulseRuntime = runtime + QStringLiteral("/pulse");
        QDir().mkpath(pulseRuntime);
        ::chmod(QFile::encodeName(pulseRuntime).constData(), 0700);
        // Everything of the server and of its clients (ours, cava's, the
        // player's) stays under the private folders.
        qputenv("PULSE_RUNTIME_PATH", QFile::encodeName(pulseRuntime));
        qputenv("PULSE_STATE_PATH", QFile::encodeName(home.home() + QStringLiteral("/.pulse-state")));
        qunsetenv("PULSE_SERVER");
        qunsetenv("PULSE_SINK");
        qunsetenv("PULSE_SOURCE");
        m_server.setProgram(QStringLiteral("pulseaudio"));
        m_server.setArguments({QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                               QStringLiteral("--use-pid-file=no"), QStringLiteral("--log-target=stderr"),
                               QStringLiteral("--log-level=error"),
                               QStringLiteral("--load=module-native-protocol-unix"),
                               QStringLiteral("--load=module-null-sink sink_name=bench_sink"),
                               QStringLiteral("--load=module-suspend-on-idle timeout=1")});
        m_server.setStandardOutputFile(QProcess::nullDevice());
        m_server.setStandardErrorFile(QDir::cleanPath(home.home() + QStringLiteral("/../pulseaudio.err")));
        m_server.start();
        if (!m_server.waitForStarted(5000))
            return;
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 10000 && m_server.state() == QProcess::Running) {
            if (pactl({QStringLiteral("info")}).contains("bench_sink")) {
                pactl({QStringLiteral("set-default-sink"), QStringLiteral("bench_sink")});
                m_ready = true;
                return;
            }
            QThread::msleep(100);
        }
    }
    ~PrivateSoundServer() { endProcess(m_server); }
    bool isReady() const { return m_ready; }

    // The output's state as the server tells it: RUNNING, IDLE or SUSPENDED.
    QString outputState() const
    {
        for (const QByteArray &line : pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sinks")})
                                          .split('\n'))
            if (line.contains("bench_sink"))
                return QString::fromLatin1(line.split('\t').value(4).trimmed());
        return QStringLiteral("unknown");
    }

    static QByteArray pactl(const QStringList &args)
    {
        QProcess p;
        p.start(QStringLiteral("pactl"), args);
        if (!p.waitForFinished(5000)) {
            endProcess(p);
            return {};
        }
        return p.exitCode() == 0 ? p.readAllStandardOutput() : QByteArray();
    }

private:
    QProcess m_server;
    bool m_ready = false;
};

// The spectrum's look in the bench: 20 bars along the bottom of the screen
// over the wallpaper, read every 50 ms (the source's own interval).
constexpr int kSpectrumBars = 20;
constexpr int kSpectrumIntervalMs = 50;

bool writeSpectrumTheme(const QString &themesFolder, const QString &name)
{
    ThemeWriter theme(themesFolder, name, 1);
    JsonNode *controls = theme.addPage();
    JsonNode *view = addObject(controls, "spectrum", QStringLiteral("Bars"), {480, 760, 960, 240});
    view->addString(QStringLiteral("dataSourceName"), QStringLiteral("Music"));
    view->addFloat(QStringLiteral("lineSize"), 24);
    JsonNode *sources = theme.layoutDocument().addArray(QStringLiteral("dataSource"));
    JsonNode *source = sources->addObject(QString());
    source->addString(QStringLiteral("type"), QStringLiteral("spectrumData"));
    source->addString(QStringLiteral("name"), QStringLiteral("Music"));
    source->addInt(QStringLiteral("itemCount"), kSpectrumBars);
    source->addInt(QStringLiteral("maxHeight"), 200);
    source->addInt(QStringLiteral("interval"), kSpectrumIntervalMs);
    return theme.save();
}

// cava drawing the same number of bars at the same rate from the same
// output, in an xterm of its own; the terminal draws what cava writes.
bool writeCavaConfig(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(QStringLiteral("[general]\nbars = %1\nframerate = %2\n\n[input]\nmethod = pulse\nsource = bench_sink.monitor\n\n"
                           "[output]\nmethod = ncurses\n")
                .arg(kSpectrumBars)
                .arg(1000 / kSpectrumIntervalMs)
                .toLatin1());
    return true;
}

// Starts a program beside the measure with its output discarded.
void startQuietly(QProcess &p, const QString &program, const QStringList &args)
{
    p.setProgram(program);
    p.setArguments(args);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start();
    p.waitForStarted(5000);
}

// Processor time of one process over a stretch, in % of one core.
struct CpuWatch
{
    explicit CpuWatch(qint64 pid) : pid(pid), a(sampleProcess(pid)) {}
    double percent(double seconds) const
    {
        const ProcessSample b = sampleProcess(pid);
        return a.valid && b.valid && seconds > 0 ? 100.0 * cpuSecondsBetween(a, b) / seconds : -1;
    }
    qint64 pid;
    ProcessSample a;
};

// A spectrum of 20 bars in this process, with a private sound server: in
// silence (the output suspended), in silence beside cava (whose recording
// keeps the output running), and with noise playing beside cava. Processor
// time of the process, repaints and the pixels they cover; cava's and its
// terminal's processor time over the same seconds.
int measureSpectrum(int &argc, char **argv, int seconds)
{
    InProcessBench bench(argc, argv);
    InProcessRuntime &runtime = bench.runtime;
    PrivateSoundServer sound(bench.home);
    if (!sound.isReady()) {
        std::fprintf(stderr, "spectrum: the private sound server did not start\n");
        return 1;
    }
    const QString name = QStringLiteral("BenchSpectrum");
    if (!bench.writeTheme("spectrum", [&](const QString &themes) { return writeSpectrumTheme(themes, name); }))
        return 1;
    // Pink noise that swells and fades three times a second: every band
    // moves on every reading, as with music.
    const QString noise = QDir::cleanPath(bench.home.home() + QStringLiteral("/../noise.wav"));
    QProcess sox;
    sox.start(QStringLiteral("sox"), {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("48000"),
                                      QStringLiteral("-c"), QStringLiteral("2"), noise, QStringLiteral("synth"),
                                      QString::number(seconds + 30), QStringLiteral("pinknoise"),
                                      QStringLiteral("tremolo"), QStringLiteral("3"), QStringLiteral("80"),
                                      QStringLiteral("vol"), QStringLiteral("0.5")});
    if (!sox.waitForFinished(60000) || sox.exitCode() != 0 || !QFileInfo(noise).isFile()) {
        std::fprintf(stderr, "spectrum: sox made no sound file\n");
        return 1;
    }
    runtime.loadTheme(name);
    runtime.deliverUntilPainted();
    const qint64 self = QCoreApplication::applicationPid();
    struct Phase
    {
        double cpu = 0, paintsPerSecond = 0, pixelsPerPaint = 0, cava = -1, terminal = -1, seconds = 0;
        QString output;
    };
    QProcess cava, terminal;
    auto measure = [&](int ms) {
        Phase p;
        const int paints = runtime.paints();
        const qint64 pixels = runtime.paintedPixels();
        const CpuWatch ours(self);
        const bool withCava = terminal.state() == QProcess::Running;
        const qint64 cavaPid = withCava ? descendantsOf(terminal.processId()).value(0, 0) : 0;
        const CpuWatch theirs(cavaPid > 0 ? cavaPid : -1);
        const CpuWatch term(withCava ? terminal.processId() : -1);
        QElapsedTimer t;
        t.start();
        InProcessRuntime::run(ms);
        p.seconds = elapsedMs(t) / 1000.0;
        p.cpu = ours.percent(p.seconds);
        p.cava = theirs.percent(p.seconds);
        p.terminal = term.percent(p.seconds);
        const int n = runtime.paints() - paints;
        p.paintsPerSecond = double(n) / p.seconds;
        p.pixelsPerPaint = n > 0 ? double(runtime.paintedPixels() - pixels) / n : 0;
        p.output = sound.outputState();
        return p;
    };
    // Settled: the first readings are in and the silent output suspended.
    InProcessRuntime::run(4000);
    const Phase silent = measure(seconds * 1000);

    const QString cavaProgram = otherProgram("cava");
    const QString xterm = otherProgram("xterm");
    const QString cavaConfig = QDir::cleanPath(bench.home.home() + QStringLiteral("/../cava.conf"));
    if (!cavaProgram.isEmpty() && !xterm.isEmpty() && writeCavaConfig(cavaConfig)) {
        startQuietly(terminal, xterm,
                     // A font the terminal draws with (without the bitmap
                     // fonts it would find none and draw no bars at all).
                     {QStringLiteral("-fa"), QStringLiteral("DejaVu Sans Mono"), QStringLiteral("-fs"),
                      QStringLiteral("10"), QStringLiteral("-geometry"), QStringLiteral("100x30+0+0"),
                      QStringLiteral("-e"), cavaProgram, QStringLiteral("-p"), cavaConfig});
        InProcessRuntime::run(3000);
    }
    const Phase silentBeside = measure(seconds * 1000);
    QProcess player;
    startQuietly(player, QStringLiteral("paplay"), {QStringLiteral("--device=bench_sink"), noise});
    InProcessRuntime::run(2000);
    const Phase playing = measure(seconds * 1000);
    const bool played = player.state() == QProcess::Running;
    endProcess(player);
    endProcess(terminal);
    std::printf("spectrum   silence: %.2f %% of one core, %.1f repaints/s, output %s (%d bars every %d ms, over %d s; "
                "%s)\n",
                silent.cpu, silent.paintsPerSecond, qPrintable(silent.output.toLower()), kSpectrumBars,
                kSpectrumIntervalMs, seconds, qPrintable(bench.what));
    if (silentBeside.cava < 0) {
        std::printf("spectrum   cava %s\n", cavaProgram.isEmpty() ? "not installed (cava)"
                                              : xterm.isEmpty()     ? "not run: xterm not installed"
                                                                    : "did not run");
    } else {
        std::printf("spectrum   silence beside cava (output %s): %.2f %% of one core, %.1f repaints/s; cava %.2f %%, "
                    "its xterm %.2f %%\n",
                    qPrintable(silentBeside.output.toLower()), silentBeside.cpu, silentBeside.paintsPerSecond,
                    silentBeside.cava, silentBeside.terminal);
    }
    if (!played) {
        std::fprintf(stderr, "spectrum: paplay ended before the measure did\n");
        return 1;
    }
    const double msPerFrame = playing.paintsPerSecond > 0 ? 10.0 * playing.cpu / playing.paintsPerSecond : 0;
    std::printf("spectrum   sound: %.2f %% of one core, %.1f repaints/s of %.0f pixels, %.2f ms a frame",
                playing.cpu, playing.paintsPerSecond, playing.pixelsPerPaint, msPerFrame);
    if (playing.cava >= 0)
        std::printf("; cava %.2f %%, its xterm %.2f %%, %d bars at %d frames/s: vantora/cava cpu %.2f, "
                    "vantora/(cava+xterm) %.2f\n",
                    playing.cava, playing.terminal, kSpectrumBars, 1000 / kSpectrumIntervalMs,
                    ratioOf(playing.cpu, playing.cava), ratioOf(playing.cpu, playing.cava + playing.terminal));
    else
        std::printf("\n");
    return bench.exitCode();
}

} // namespace

int main(int argc, char **argv)
{
    const QByteArray measure = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (QByteArray(VT_BUILD_TYPE) != "Release")
        std::fprintf(stderr, "build type %s: timings only mean something in Release\n", VT_BUILD_TYPE);
    if (measure == "idle") {
        QCoreApplication app(argc, argv);
        return measureIdle(argc > 2 ? std::max(1, std::atoi(argv[2])) : 60);
    }
    if (measure == "startup") {
        QCoreApplication app(argc, argv);
        return measureStartup();
    }
    if (measure == "window") {
        // The floor of "startup": a frameless window over the screen.
        QApplication app(argc, argv);
        QWidget window(nullptr, Qt::FramelessWindowHint);
        if (QScreen *screen = QGuiApplication::primaryScreen())
            window.setGeometry(screen->geometry());
        window.show();
        return QApplication::exec();
    }
    // The measures below run the program's windows in this process: the
    // application object is made once the home is in place.
    if (measure == "webidle") {
        QCoreApplication app(argc, argv);
        return measureWebIdle(argc > 2 ? std::max(1, std::atoi(argv[2])) : 60);
    }
    if (measure == "repaint")
        return measureRepaint(argc, argv, argc > 2 ? std::max(1, std::atoi(argv[2])) : 10);
    if (measure == "animation")
        return measureAnimation(argc, argv, argc > 2 ? std::max(10, std::atoi(argv[2])) : 600,
                                argc > 3 ? std::max(1, std::atoi(argv[3])) : 5);
    if (measure == "load")
        return measureLoad(argc, argv, argc > 2 ? std::max(20, std::atoi(argv[2])) : 1000);
    if (measure == "switch")
        return measureSwitch(argc, argv);
    if (measure == "video")
        return measureVideo(argc, argv, argc > 2 ? std::max(1, std::atoi(argv[2])) : 10);
    if (measure == "spectrum")
        return measureSpectrum(argc, argv, argc > 2 ? std::max(1, std::atoi(argv[2])) : 15);
    std::fprintf(stderr,
                 "usage: %s idle [seconds] | startup | window | repaint [seconds] | animation | load [objects] | switch | "
                 "video [seconds] | webidle [seconds] | spectrum [seconds]\n",
                 argv[0]);
    return 2;
}
