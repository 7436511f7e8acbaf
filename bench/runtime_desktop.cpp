// What the desktop runtime costs a person who runs it: the idle program, a
// scene full of animations, loading a large theme, and switching themes.
//
//   bench_runtime_desktop idle [seconds]   the vantora program beside this one
//   bench_runtime_desktop repaint [seconds]
//   bench_runtime_desktop animation
//   bench_runtime_desktop load
//   bench_runtime_desktop switch
//   bench_runtime_desktop webidle [seconds]  vantora showing a static web page
//
// Each measure prints one line. Run them on an X display of 1920x1080 (see
// scripts/bench.sh, which makes a private one) and in a Release build. Every
// measure runs with an empty temporary home, so the shipped default theme is
// installed as on a first start; the generated themes are written there too.
#include "runtime/FrmVTMain.h"
#include "runtime/ThemeWindows.h"
#include "runtime/desktop/FrmVantora.h"

#include "foundation/Lang.h"
#include "foundation/Paths.h"
#include "foundation/ScreenInfo.h"
#include "platform/ipc/TextCommandClient.h"
#include "platform/json/JsonNode.h"
#include "platform/os/Asker.h"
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
#include <QMap>
#include <QPaintEvent>
#include <QPainter>
#include <QProcess>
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

#include <sys/stat.h>
#include <malloc.h>
#include <unistd.h>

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
    double cpuSeconds = 0; // user + system, exited threads included
    qint64 switches = 0;   // voluntary + involuntary, of the threads alive now
    int threads = 0;
    bool valid = false;
};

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
            s.switches += v + n;
            ++s.threads;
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
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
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

// The idle program: CPU time and wake-ups of vantora, started with an empty
// home on the display this bench runs on, after it settled.
int measureIdle(int seconds)
{
    FreshHome home;
    const QString program = binFolder() + QStringLiteral("/vantora");
    if (!home.isValid() || !QFileInfo(program).isExecutable()) {
        std::fprintf(stderr, "idle: %s not found\n", qPrintable(program));
        return 1;
    }
    const QString what = ensureDefaultTheme(binFolder(), home.themesFolder());
    QProcess vantora;
    vantora.setProgram(program);
    const QString errors = startVantora(vantora, home, "idle");
    if (errors.isEmpty())
        return 1;
    // The first paint, the first data-source refreshes and the fonts are
    // done by then; what follows is the steady state.
    QThread::sleep(5);
    const ProcessSample a = sampleProcess(vantora.processId());
    QThread::sleep(unsigned(seconds));
    const ProcessSample b = sampleProcess(vantora.processId());
    const bool ran = !vantora.waitForFinished(0) && a.valid && b.valid;
    vantora.terminate();
    if (!vantora.waitForFinished(10000))
        vantora.kill();
    if (!ran) {
        QFile log(errors);
        log.open(QIODevice::ReadOnly);
        std::fprintf(stderr, "idle: vantora ended during the measure:\n%s\n", log.readAll().right(2000).constData());
        return 1;
    }
    const double cpu = 100.0 * (b.cpuSeconds - a.cpuSeconds) / seconds;
    const double wakes = double(b.switches - a.switches) / seconds;
    std::printf("idle       cpu %.2f %% of one core, %.1f wake-ups/s (over %d s, %d threads; %s)\n", cpu, wakes,
                seconds, b.threads, qPrintable(what));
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
            engine.switches += s.switches;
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
    const double cpu = 100.0 * (b.cpuSeconds - a.cpuSeconds) / seconds;
    const double wakes = double(b.switches - a.switches) / seconds;
    const double engineCpu = 100.0 * (eb.cpuSeconds - ea.cpuSeconds) / seconds;
    const double engineWakes = double(eb.switches - ea.switches) / seconds;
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

// Frame time: the work of one frame of the program's animation timer on the
// user-interface thread: every running animation advanced to the frame's
// time, the scene's changed area found, repainted into the window's buffer
// and handed to the X server. The clock of the animations is stepped by a
// sixtieth of a second per frame, so every frame does the same work however
// long the one before it took.
int measureAnimation(int &argc, char **argv)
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
    vt::ui::AnimationTimer &timer = vt::ui::AnimationTimer::instance();
    const int running = timer.activeCount();

    struct SteppedClock : vt::ui::AnimationClock
    {
        double now = 0;
        double seconds() const override { return now; }
    } clock;
    clock.now = 1000;
    timer.setClock(&clock);
    constexpr int Frames = 600;
    std::vector<double> frames;
    int missed = 0;
    const qint64 pixelsBefore = runtime.paintedPixels();
    for (int i = 0; i < Frames; ++i) {
        clock.now += 1.0 / 60.0;
        QElapsedTimer t;
        t.start();
        timer.tick();
        if (!runtime.deliverUntilPainted())
            ++missed;
        frames.push_back(elapsedMs(t));
        // The window system's own events, outside the frame.
        QCoreApplication::processEvents();
    }
    timer.setClock(nullptr);
    const double covered = 100.0 * double(runtime.paintedPixels() - pixelsBefore) / Frames
                           / (double(window->width()) * window->height());

    // The same scene on the program's own timer, in real time.
    const int paintsBefore = runtime.paints();
    const ProcessSample a = sampleProcess(QCoreApplication::applicationPid());
    InProcessRuntime::run(10000);
    const ProcessSample b = sampleProcess(QCoreApplication::applicationPid());
    const double fps = (runtime.paints() - paintsBefore) / 10.0;
    const double cpu = 100.0 * (b.cpuSeconds - a.cpuSeconds) / 10.0;

    const Spread s = spreadOf(frames);
    std::printf("animation  frame mean %.2f ms, p99 %.2f ms, max %.2f ms (%d frames, %d running animations "
                "of 50 objects at %dx%d, %.0f %% of the screen repainted per frame%s); live: %.1f frames/s at "
                "%.1f %% of one core\n",
                s.mean, s.p99, s.max, Frames, running, window->width(), window->height(), covered,
                missed ? qPrintable(QStringLiteral(", %1 frames without paint").arg(missed)) : "", fps, cpu);
    return bench.exitCode();
}

// Loading a theme of 1,000 objects over 4 pages as "loadtheme:" does, from
// the default theme; the first load and the median of four more.
int measureLoad(int &argc, char **argv)
{
    InProcessBench bench(argc, argv);
    InProcessRuntime &runtime = bench.runtime;
    const QString name = QStringLiteral("BenchLarge");
    if (!bench.writeTheme("load", [&](const QString &themes) { return writeLargeTheme(themes, name, 4, 250); }))
        return 1;
    runtime.loadTheme(QStringLiteral("Default"));
    runtime.deliverUntilPainted();
    InProcessRuntime::run(500);
    const double rssBefore = selfMb("VmRSS");
    std::vector<double> loads;
    double firstPaint = 0;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer t;
        t.start();
        runtime.loadTheme(name);
        loads.push_back(elapsedMs(t));
        runtime.deliverUntilPainted();
        if (i == 0)
            firstPaint = elapsedMs(t) - loads.back();
        InProcessRuntime::run(200);
    }
    const int objects = runtime.window() ? int(runtime.window()->themeLoader()->Objects().size()) : 0;
    const double first = loads.front();
    std::sort(loads.begin(), loads.end());
    std::printf("load       %d objects over 4 pages: first load %.0f ms (+%.0f ms to the first paint), median of "
                "5 loads %.0f ms; peak memory (VmHWM) %.0f MB, %.0f MB before the load (%s)\n",
                objects, first, firstPaint, loads[2], selfMb("VmHWM"), rssBefore, qPrintable(bench.what));
    return bench.exitCode();
}

// 100 switches between the default theme and a generated one as
// "loadtheme:" does them, each until the new theme painted; memory after
// them against memory after a warm-up of 6 switches, both on the default
// theme.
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
    for (int i = 0; i < 6; ++i)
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
    std::printf("switch     %.1f ms mean, %.1f ms p99 per switch (100 switches, Default <-> %s); memory in use "
                "%.1f MB after the warm-up, %.1f MB after 100: growth %.1f %% (resident before trimming %.1f and "
                "%.1f MB; %s)\n",
                s.mean, s.p99, qPrintable(other), warm.inUse, after.inUse,
                100.0 * (after.inUse - warm.inUse) / warm.inUse, warm.resident, after.resident,
                qPrintable(bench.what));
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
    // The measures below run the program's windows in this process: the
    // application object is made once the home is in place.
    if (measure == "webidle") {
        QCoreApplication app(argc, argv);
        return measureWebIdle(argc > 2 ? std::max(1, std::atoi(argv[2])) : 60);
    }
    if (measure == "repaint")
        return measureRepaint(argc, argv, argc > 2 ? std::max(1, std::atoi(argv[2])) : 10);
    if (measure == "animation")
        return measureAnimation(argc, argv);
    if (measure == "load")
        return measureLoad(argc, argv);
    if (measure == "switch")
        return measureSwitch(argc, argv);
    std::fprintf(stderr,
                 "usage: %s idle [seconds] | repaint [seconds] | animation | load | switch | webidle [seconds]\n",
                 argv[0]);
    return 2;
}
