// The main road of a person who installs Vantora, end to end, with the
// built program on a display beside a file manager's desktop (the icon-host
// stand-in) and a tray host: the first start in an empty home installs the
// shipped default theme and shows it; the theme looks as it should and
// reacts to a click; another theme is loaded by a text command and the
// default one back; a theme package is installed and shown; Exit from the
// tray menu ends the program and leaves nothing behind; and nothing on the
// way prints a warning the test does not know of.
//
// The reference picture of the default theme is made again, after its looks
// changed on purpose, by
//   VT_UPDATE_REFERENCE=1 ctest -R test_runtime_e2e
// which writes tests/runtime/e2e/reference/Default.png instead of comparing.
#include "LayoutRects.h"
#include "ScreenCheck.h"
#include "VantoraChild.h"
#include "XScreen.h"

#include "../XSession.h"

#include "foundation/ThemePackage.h"
#include "platform/ini/IniDocument.h"
#include "platform/x11/X11Desktop.h"
#include "support/PrivateHome.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/prctl.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

using layoutrects::FindObject;
using layoutrects::LayoutObject;
using screencheck::Reduced;
using xsession::waitUntil;
using xsession::xdotool;

namespace {

// ---- the shipped default theme as this test knows it ----------------------

// Objects whose looks change by themselves besides the texts bound to a data
// source (those are found in the layout by their "${...}" tags): the script
// sets the greeting and its picture by the hour, words the days to the next
// solar term, and sizes the fill bars within their tracks by the seconds and
// the machine's load.
const QStringList ScriptDrivenObjects{"Greeting", "GreetIcon", "LunarLine", "SecondsTrack", "CpuTrack", "MemTrack"};
// The object a person clicks, and the object its click brings up.
const QString ReactiveObject = QStringLiteral("SysCard");
const QString ShownByClick = QStringLiteral("SysDetails");

// ---- the comparison -------------------------------------------------------

// The changing objects are masked with a margin: the clock grows by a few
// per cent under the pointer and texts reach a little past their boxes.
constexpr int MaskMargin = 8;
// Outside the masks the screen matches the reference exactly on this
// machine. The tolerance per channel covers the rounding of other blending
// code paths (another processor's vector units); the share allowed, about
// 36 reduced pixels, a stray seam at a mask's edge. A page dot that moved
// already differs in twice as many.
constexpr int PixelTolerance = 24;
constexpr double AllowedShare = 0.0001;

// Where things lie on the 1920 x 1080 screen: the icon host's two icons in
// the bottom left corner, where the default theme shows nothing, and the
// pointer's resting place, where the theme reacts to nothing.
const QString HostIcons = QStringLiteral("40,880,64,64;40,970,64,64");
const QPoint RestingPlace(1910, 1070);

// Lines at warning level or above that the program may print on this road,
// each with its reason. Anything else fails the test.
// None today: the first start would open the theme gallery, which this build
// does not have, and the program opens nothing instead of saying so.
// The first start's gallery is open while the test asks whether the program
// answers: that command waits until the gallery has closed.
const QList<QRegularExpression> ExpectedProblems{
    QRegularExpression(QStringLiteral("the text command \"disabled_debug\" waits until"))};

QString referenceFile()
{
    return QStringLiteral(VT_SOURCE_DIR "/tests/runtime/e2e/reference/Default.png");
}
// Pictures of a mismatch go into the build folder, beside the test program.
QString outputFolder()
{
    return QStringLiteral(VT_BIN_DIR "/../tests/e2e/");
}
bool updatingReference()
{
    return qEnvironmentVariableIntValue("VT_UPDATE_REFERENCE") == 1;
}

QStringList filesBelow(const QString &folder)
{
    QStringList out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(folder).relativeFilePath(it.next());
    out.sort();
    return out;
}

bool copyFolder(const QString &from, const QString &to)
{
    bool ok = true;
    for (const QString &file : filesBelow(from))
        ok = WriteTestFile(to + QLatin1Char('/') + file, ReadTestFile(from + QLatin1Char('/') + file)) && ok;
    return ok;
}

// The processes whose parent is this test (it adopts the orphans of its
// children, see SetUp) and that still run, but for the named ones.
QStringList runningChildren(const QSet<qint64> &known)
{
    QStringList out;
    const qint64 self = ::getpid();
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (!isPid || known.contains(pid))
            continue;
        const QByteArray stat = ReadTestFile(QStringLiteral("/proc/%1/stat").arg(pid));
        // "pid (name) state ppid ...": the name may hold blanks and brackets.
        const qsizetype close = stat.lastIndexOf(')');
        if (close < 0)
            continue;
        const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
        if (fields.size() > 1 && fields.at(1).toLongLong() == self && fields.at(0) != "Z")
            out << QStringLiteral("%1 %2").arg(pid).arg(QString::fromUtf8(stat.mid(0, close + 1)));
    }
    return out;
}

class MainRoad : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_clock.start();
        // Pictures of an earlier mismatch would mislead.
        QDir(outputFolder()).removeRecursively();
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        ASSERT_TRUE(QFileInfo(m_shipped + "theme.vnt").isFile())
            << "the build has no default theme at " << m_shipped.toStdString();
        ASSERT_TRUE(m_child.isValid());
        // Whatever the program starts and leaves running becomes ours, so
        // that the end can tell.
        ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);

        rest();
        startIconHost();
        ASSERT_FALSE(HasFatalFailure());
        m_tray = std::make_unique<xsession::TrayHost>();
        ASSERT_TRUE(waitUntil([] { return !xsession::trayPanel(QString()).rect.isEmpty(); }, 10000))
            << "no tray host came up";
        m_clientsBefore = vt::x11::X11Desktop().clientList();
    }
    void TearDown() override
    {
        m_child.kill();
        m_tray.reset();
        m_host.reset();
        std::printf("the main road took %lld ms\n", static_cast<long long>(m_clock.elapsed()));
    }

    // The file manager's desktop beside which the program runs.
    virtual void startIconHost()
    {
        m_host = std::make_unique<xsession::IconHost>(HostIcons);
        ASSERT_NE(m_host->windowId(), 0ul) << "the icon host stand-in did not come up";
    }
    virtual qint64 hostProcessId() const { return m_host->processId(); }

    void rest() { xdotool({"mousemove", QString::number(RestingPlace.x()), QString::number(RestingPlace.y())}); }
    void moveTo(QPoint at) { xdotool({"mousemove", QString::number(at.x()), QString::number(at.y())}); }

    QString installedDefault() const { return m_child.dataRoot() + "Themes/Default/"; }

    QString storedThemeName() const
    {
        IniDocument ini;
        ini.load(m_child.dataRoot() + "settings.ini");
        return ini.value("Root", "ThemeName");
    }

    // The rectangles that change by themselves, in screen pixels: the
    // default theme's bound and script-driven objects and the tray host.
    void learnMasks()
    {
        QString error;
        m_objects = layoutrects::FirstPageObjects(installedDefault(), 1920, &error);
        ASSERT_FALSE(m_objects.isEmpty()) << error.toStdString();
        for (const QString &name : ScriptDrivenObjects)
            EXPECT_NE(FindObject(m_objects, name), nullptr)
                << "the default theme has no object \"" << name.toStdString() << "\"; update ScriptDrivenObjects";
        for (const LayoutObject &o : m_objects)
            if (o.shown && (o.bound || ScriptDrivenObjects.contains(o.name)))
                m_masks << o.rect.adjusted(-MaskMargin, -MaskMargin, MaskMargin, MaskMargin);
        m_masks << xsession::trayPanel(QString()).rect.adjusted(-4, -4, 4, 4);
        m_masks << m_extraMasks;
        const QImage sample = Reduced(xscreen::GrabScreen());
        m_mask = screencheck::MaskOf(sample.size(), m_masks, 1.0 / screencheck::ReferenceReduction);
    }

    // The reduced screen once two grabs a moment apart agree outside the
    // masks: load-time work and animations have settled.
    QImage settledScreen(int timeoutMs = 8000)
    {
        QElapsedTimer clock;
        clock.start();
        QImage last = Reduced(xscreen::GrabScreen());
        while (clock.elapsed() < timeoutMs) {
            xsession::pump(250);
            const QImage next = Reduced(xscreen::GrabScreen());
            if (screencheck::Compare(next, last, m_mask, 0).differing == 0)
                return next;
            last = next;
        }
        return last;
    }

    // The screen against the reference picture (or, when it is being made
    // again, the reference written from the screen).
    void expectReferenceLooks(const QString &step)
    {
        const QImage shot = settledScreen();
        if (updatingReference() && !m_referenceWritten) {
            QDir().mkpath(QFileInfo(referenceFile()).path());
            ASSERT_TRUE(screencheck::WithMaskPainted(shot, m_mask).save(referenceFile()));
            m_referenceWritten = true;
            std::printf("wrote the reference picture %s\n", referenceFile().toUtf8().constData());
            return;
        }
        const QImage reference(referenceFile());
        ASSERT_FALSE(reference.isNull()) << "no reference picture at " << referenceFile().toStdString()
                                         << "; make it with VT_UPDATE_REFERENCE=1 ctest -R test_runtime_e2e";
        const screencheck::Difference d = screencheck::Compare(shot, reference, m_mask, PixelTolerance);
        std::printf("%s: %lld of %lld pixels differ from the reference\n", step.toUtf8().constData(),
                    static_cast<long long>(d.differing), static_cast<long long>(d.compared));
        if (d.share() <= AllowedShare)
            return;
        QDir().mkpath(outputFolder());
        const QString actual = outputFolder() + step + "-actual.png";
        const QString diff = outputFolder() + step + "-diff.png";
        shot.save(actual);
        screencheck::DiffPicture(shot, reference, m_mask, PixelTolerance).save(diff);
        ADD_FAILURE() << step.toStdString() << ": " << d.differing << " of " << d.compared
                      << " pixels differ from the reference (" << d.share() * 100 << "%, at most "
                      << AllowedShare * 100 << "% allowed); see " << actual.toStdString() << " and "
                      << diff.toStdString();
    }

    static screencheck::Dominant screenColour()
    {
        return screencheck::DominantColour(xscreen::GrabScreen(), QRect(0, 0, 1920, 1080), 16);
    }
    // The screen shows mostly one flat colour: a theme of that background.
    static bool screenIsMostly(QRgb colour)
    {
        const screencheck::Dominant d = screenColour();
        return d.colour == colour && d.share > 0.6;
    }

    void expectCommandKnown(const QString &text)
    {
        const TextCommandClient::Reply reply = m_child.send(text);
        EXPECT_EQ(reply.status, TextCommandClient::Status::Answered) << text.toStdString();
        EXPECT_TRUE(reply.result) << text.toStdString();
    }

    void firstStart();
    void dataRootHoldsTheDefaultTheme();
    void clickShowsTheDetails();
    void anotherThemeAndBack();
    void packageIsInstalledAndShown();
    void exitFromTheTrayLeavesNothing();

    QElapsedTimer m_clock;
    const QString m_shipped = QStringLiteral(VT_BIN_DIR "/Themes/Default/");
    VantoraChild m_child;
    std::unique_ptr<xsession::IconHost> m_host;
    std::unique_ptr<xsession::TrayHost> m_tray;
    QList<vt::x11::WindowId> m_clientsBefore;
    QList<LayoutObject> m_objects;
    QList<QRect> m_masks;
    // Rectangles a variant of the road leaves out besides.
    QList<QRect> m_extraMasks;
    QImage m_mask;
    bool m_referenceWritten = false;
};

void MainRoad::firstStart()
{
    ASSERT_TRUE(m_child.start());
    ASSERT_TRUE(m_child.waitForSocket(30000)) << "the program never answered on " << m_child.socketPath().toStdString();
    // Its sky is a gradient: one flat colour is the bare window or the root.
    EXPECT_TRUE(waitUntil([] { return screenColour().share < 0.5; }, 10000)) << "the default theme was never painted";

    // The first start opens the theme gallery; Escape closes it.
    const qint64 pid = m_child.processId();
    auto galleryWindow = [pid] {
        for (const xscreen::OwnedWindow &w : xscreen::WindowsOf(pid))
            if (w.managed && w.title == QLatin1String("Change Theme"))
                return w.id;
        return 0ul;
    };
    unsigned long gallery = 0;
    ASSERT_TRUE(waitUntil([&] { return (gallery = galleryWindow()) != 0; }, 10000))
        << "the first start opened no gallery";
    xdotool({"windowactivate", "--sync", QString::number(gallery), "key", "Escape"});
    EXPECT_TRUE(waitUntil([&] { return galleryWindow() == 0; }, 5000)) << "Escape did not close the gallery";
    rest();
}

void MainRoad::dataRootHoldsTheDefaultTheme()
{
    const QString root = m_child.dataRoot();
    for (const char *folder : {"Themes", "Data", "Cache"})
        EXPECT_TRUE(QFileInfo(root + folder).isDir()) << root.toStdString() << folder;

    IniDocument ini;
    ASSERT_TRUE(ini.load(root + "settings.ini"));
    EXPECT_EQ(ini.value("Root", "ThemeName").toStdString(), "Default");
    EXPECT_EQ(ini.value("Root", "isFirstRun").toStdString(), "0");

    // The shipped theme, whole: every file, byte for byte.
    const QStringList shipped = filesBelow(m_shipped);
    for (const QString part : {"theme.vnt", "layout.jui", "script.lua"})
        EXPECT_TRUE(shipped.contains(part)) << "the shipped theme lacks " << part.toStdString();
    EXPECT_FALSE(shipped.filter(QRegularExpression("^images/.*\\.png$")).isEmpty()) << "no pictures shipped";
    EXPECT_FALSE(shipped.filter(QRegularExpression("^Fonts/.*\\.ttf$")).isEmpty()) << "no fonts shipped";
    QStringList installed = filesBelow(installedDefault());
    // The theme's own settings, written by its data sources as they run.
    installed.removeAll(QStringLiteral("config.ini"));
    EXPECT_EQ(installed, shipped);
    for (const QString &file : shipped)
        EXPECT_EQ(ReadTestFile(installedDefault() + file), ReadTestFile(m_shipped + file)) << file.toStdString();
    EXPECT_FALSE(QFileInfo::exists(root + "Themes/.Default.partial"));
}

void MainRoad::clickShowsTheDetails()
{
    const LayoutObject *card = FindObject(m_objects, ReactiveObject);
    const LayoutObject *details = FindObject(m_objects, ShownByClick);
    ASSERT_TRUE(card && details) << "the default theme has no " << ReactiveObject.toStdString() << " or "
                                 << ShownByClick.toStdString();
    ASSERT_FALSE(details->shown) << ShownByClick.toStdString() << " should be hidden until the click";

    // The pointer comes to rest on the card first: its hover has settled.
    moveTo(card->rect.center());
    const QImage before = settledScreen(3000);
    xdotool({"click", "1"});
    const QRect area(details->rect.topLeft() / screencheck::ReferenceReduction,
                     details->rect.size() / screencheck::ReferenceReduction);
    QImage after;
    const bool changed = waitUntil(
        [&] {
            after = Reduced(xscreen::GrabScreen());
            return screencheck::ChangedShare(before, after, area, 8) > 0.3;
        },
        5000);
    if (!changed) {
        QDir().mkpath(outputFolder());
        before.save(outputFolder() + "click-before.png");
        after.save(outputFolder() + "click-after.png");
        ADD_FAILURE() << "clicking " << ReactiveObject.toStdString() << " did not bring up "
                      << ShownByClick.toStdString() << "; see click-before.png and click-after.png in "
                      << outputFolder().toStdString();
    }
    rest();
}

void MainRoad::anotherThemeAndBack()
{
    ASSERT_TRUE(copyFolder(QStringLiteral(VT_TEST_DATA_DIR "/themes/data/Second"),
                           m_child.dataRoot() + "Themes/Second"));
    expectCommandKnown(QStringLiteral("loadtheme:Second"));
    EXPECT_TRUE(waitUntil([&] { return storedThemeName() == QLatin1String("Second"); }, 5000));
    // Its background colour fills the screen.
    EXPECT_TRUE(waitUntil([] { return screenIsMostly(qRgb(0, 40, 0)); }, 8000)) << "the second theme is not shown";

    expectCommandKnown(QStringLiteral("loadtheme:Default"));
    EXPECT_TRUE(waitUntil([&] { return storedThemeName() == QLatin1String("Default"); }, 5000));
    expectReferenceLooks(QStringLiteral("back-to-default"));
}

void MainRoad::packageIsInstalledAndShown()
{
    // A package made the way the gallery's Pack button makes one.
    const QString source = m_child.home() + "/made/";
    const QByteArray info = R"({ "name": "Packed", "width": 1920, "height": 1080, "themeType": 0 })";
    const QByteArray layout = R"({ "layout": { "color": "90,20,20,255", "pages": { "main": { "controls": [
        { "type": "text", "name": "Hello", "left": 700, "top": 500, "width": 520, "height": 80,
          "text": "Packed theme", "font.size": 40, "font.color": "255,255,255,255" } ] } } } })";
    ASSERT_TRUE(WriteTestFile(source + "Themes/Packed/theme.vnt", info));
    ASSERT_TRUE(WriteTestFile(source + "Themes/Packed/layout.jui", layout));
    QString package, error;
    ASSERT_TRUE(MakeThemePackage(source, source + "Themes", m_child.home() + "/packages", package, QString(), {},
                                 QStringLiteral(".vnp"), QStringLiteral("Packed"), &error))
        << error.toStdString();

    expectCommandKnown(QStringLiteral("unpack:") + package);
    const QString installed = m_child.dataRoot() + "Themes/Packed/";
    EXPECT_EQ(ReadTestFile(installed + "theme.vnt"), info);
    EXPECT_EQ(ReadTestFile(installed + "layout.jui"), layout);
    // Installed, it becomes the current theme and is shown.
    EXPECT_TRUE(waitUntil([&] { return storedThemeName() == QLatin1String("Packed"); }, 5000));
    EXPECT_TRUE(waitUntil([] { return screenIsMostly(qRgb(90, 20, 20)); }, 8000)) << "the package's theme is not shown";
}

void MainRoad::exitFromTheTrayLeavesNothing()
{
    const qint64 pid = m_child.processId();
    ASSERT_TRUE(waitUntil([] { return xsession::trayPanel(QStringLiteral("vantora")).holdsIcon; }, 10000))
        << "the tray icon never reached the tray";
    moveTo(xsession::trayPanel(QString()).rect.center());
    xdotool({"sleep", "0.2", "click", "3"});
    xscreen::OwnedWindow menu;
    ASSERT_TRUE(waitUntil(
        [&] {
            for (const xscreen::OwnedWindow &w : xscreen::WindowsOf(pid))
                if (!w.managed && w.rect.height() > 100)
                    menu = w;
            return menu.id != 0;
        },
        5000))
        << "a right click on the tray icon opened no menu";
    // Exit is the menu's last item.
    moveTo(QPoint(menu.rect.center().x(), menu.rect.bottom() - 10));
    QElapsedTimer clock;
    clock.start();
    xdotool({"sleep", "0.2", "click", "1"});

    ASSERT_TRUE(m_child.waitForExit(5000)) << "the program still runs after Exit";
    std::printf("the program ended %lld ms after Exit\n", static_cast<long long>(clock.elapsed()));
    EXPECT_EQ(m_child.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_child.process().exitCode(), 0);
    EXPECT_FALSE(QFileInfo::exists(m_child.socketPath()));
    rest();

    // Nothing it started runs on, and no window of it is left.
    EXPECT_EQ(runningChildren({hostProcessId(), m_tray->processId(), m_child.busProcessId()}), QStringList());
    QList<vt::x11::WindowId> left;
    waitUntil(
        [&] {
            left.clear();
            for (vt::x11::WindowId w : vt::x11::X11Desktop().clientList())
                if (!m_clientsBefore.contains(w))
                    left << w;
            return left.isEmpty();
        },
        3000);
    EXPECT_TRUE(left.isEmpty()) << left.size() << " window(s) left on the screen";
}

// The road beside a real file manager's desktop: pcmanfm paints its own
// background over the whole screen, so a theme behind its icons would be
// hidden (a black desktop with icons). The program puts the theme in front
// and tells the user why.
class MainRoadBesidePcmanfm : public MainRoad
{
protected:
    void startIconHost() override
    {
        ASSERT_TRUE(m_hostHome.isValid());
        for (const char *name : {"notes.txt", "report.txt", "todo.txt"})
            ASSERT_TRUE(WriteTestFile(m_hostHome.filePath(QStringLiteral("Desktop/") + name), "text\n"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", m_hostHome.path());
        env.insert("XDG_CONFIG_HOME", m_hostHome.filePath(".config"));
        env.insert("XDG_CACHE_HOME", m_hostHome.filePath(".cache"));
        env.insert("XDG_RUNTIME_DIR", m_hostHome.path());
        // No session bus and no virtual file systems: nothing it starts
        // outlives it.
        env.insert("DBUS_SESSION_BUS_ADDRESS", "disabled:");
        env.insert("GIO_USE_VFS", "local");
        m_pcmanfm.setProcessEnvironment(env);
        m_pcmanfm.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_pcmanfm.setStandardOutputFile(QProcess::nullDevice());
        m_pcmanfm.start(QStringLiteral("pcmanfm"), {QStringLiteral("--desktop")});
        ASSERT_TRUE(m_pcmanfm.waitForStarted(5000)) << "pcmanfm did not start (scripts/deps.sh installs it)";
        // Its first start writes its settings: slow on a loaded machine.
        ASSERT_TRUE(waitUntil([this] { return pcmanfmDesktop() != 0; }, 20000)) << "pcmanfm mapped no desktop window";
        // The stand-in's icons of the reference picture are not on this road.
        m_extraMasks << QRect(32, 872, 80, 80) << QRect(32, 962, 80, 80);
    }
    qint64 hostProcessId() const override { return m_pcmanfm.processId(); }
    void TearDown() override
    {
        MainRoad::TearDown();
        xsession::stopProcess(m_pcmanfm);
    }

    unsigned long pcmanfmDesktop() const
    {
        for (const xscreen::OwnedWindow &w : xscreen::WindowsOf(m_pcmanfm.processId()))
            if (w.managed && w.desktopType)
                return w.id;
        return 0;
    }

    QTemporaryDir m_hostHome;
    QProcess m_pcmanfm;
};

// What the program tells the user when the file manager hid the theme.
const QRegularExpression ThemeInFrontMessage(QStringLiteral("paints its own background over the whole screen"));

TEST_F(MainRoadBesidePcmanfm, TheThemeIsSeenInFrontOfTheIconsAndTheUserIsToldWhy)
{
    // The theme is painted and seen: not pcmanfm's black desktop.
    firstStart();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(waitUntil([&] { return !m_child.errorLines().filter(ThemeInFrontMessage).isEmpty(); }, 5000))
        << "the user was not told why the theme covers the icons";
    EXPECT_EQ(m_child.errorLines().filter(ThemeInFrontMessage).size(), 1);
    // The tray's message: a balloon under the tray in the top right corner
    // (for ten seconds). It is no part of the theme's looks.
    QRect balloon;
    for (const xscreen::OwnedWindow &w : xscreen::WindowsOf(m_child.processId()))
        if (!w.managed && w.rect.intersects(QRect(960, 0, 960, 300)))
            balloon = w.rect;
    EXPECT_FALSE(balloon.isEmpty()) << "no tray message is shown";
    m_extraMasks << balloon.adjusted(-4, -4, 4, 4);
    learnMasks();
    ASSERT_FALSE(HasFatalFailure());
    // The reference is made on the main road only.
    if (!updatingReference())
        expectReferenceLooks(QStringLiteral("beside-pcmanfm"));
    clickShowsTheDetails();

    const QStringList unexpected = UnexpectedProblems(
        m_child.errorLines(), QList<QRegularExpression>(ExpectedProblems) << ThemeInFrontMessage);
    EXPECT_TRUE(unexpected.isEmpty()) << "the program printed:\n" << unexpected.join('\n').toStdString();
}

} // namespace

TEST_F(MainRoad, FromAnEmptyHomeToExit)
{
    firstStart();
    ASSERT_FALSE(HasFatalFailure());
    dataRootHoldsTheDefaultTheme();
    ASSERT_FALSE(HasFatalFailure());
    learnMasks();
    ASSERT_FALSE(HasFatalFailure());

    // Only the theme's window is on the screen: no message box, no dialog.
    for (const xscreen::OwnedWindow &w : xscreen::WindowsOf(m_child.processId()))
        EXPECT_TRUE(w.desktopType) << "the program shows a window \"" << w.title.toStdString() << "\"";
    expectReferenceLooks(QStringLiteral("first-start"));

    clickShowsTheDetails();
    anotherThemeAndBack();
    packageIsInstalledAndShown();
    exitFromTheTrayLeavesNothing();

    const QStringList unexpected = UnexpectedProblems(m_child.errorLines(), ExpectedProblems);
    EXPECT_TRUE(unexpected.isEmpty()) << "the program printed:\n" << unexpected.join('\n').toStdString();
}
