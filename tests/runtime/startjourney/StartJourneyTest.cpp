// Journeys of the runtime's start, its dialogs, the tray and the commands of
// other programs, in the real program: started in an empty home of its own
// in a private X session, its controls found by name over the
// accessibility bus and pressed with real pointer events, its results read
// from settings.ini, /proc and the screen.
#include "../XSession.h"
#include "../e2e/LayoutRects.h"

#include "platform/ipc/TextCommandClient.h"
#include "support/Journey.h"
#include "support/PrivateHome.h"
#include "support/SmallDisk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <future>
#include <thread>
#include <vector>

namespace {

const QString App = QStringLiteral("vantora");
const QString MainClass = QStringLiteral("TFrmVTMain");

class StartJourney : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        m_home.useRuntimeFolder();
        m_dataRoot = m_home.path() + QStringLiteral("/Documents/Vantora/");
    }

    // Past the first run unless told otherwise, without autostart.
    void settings(const QString &themeName, bool firstRun = false)
    {
        QByteArray ini = "[Root]\r\nAutoRun=0\r\n";
        if (!firstRun)
            ini += "isFirstRun=0\r\n";
        if (!themeName.isEmpty())
            ini += "ThemeName=" + themeName.toUtf8() + "\r\n";
        ASSERT_TRUE(WriteTestFile(m_dataRoot + "settings.ini", ini));
    }
    void copyTheme(const QString &from, const QString &name)
    {
        const QString to = m_dataRoot + "Themes/" + name + "/";
        ASSERT_TRUE(QDir().mkpath(to));
        for (const QFileInfo &fi : QDir(from).entryInfoList(QDir::Files))
            ASSERT_TRUE(QFile::copy(fi.filePath(), to + fi.fileName()));
    }
    void start(const QStringList &arguments = {}, const QProcessEnvironment &extra = {})
    {
        m_program =
            std::make_unique<journey::Program>(QStringLiteral(VT_BIN_DIR "/vantora"), arguments, m_home.path(), extra);
        ASSERT_TRUE(m_program->running());
    }
    QString stored(const char *key) const
    {
        const QByteArray ini = ReadTestFile(m_dataRoot + "settings.ini");
        const QByteArray k = QByteArray("\n") + key + "=";
        const qsizetype at = ini.indexOf(k);
        if (at < 0)
            return {};
        const qsizetype from = at + k.size();
        qsizetype end = ini.indexOf('\r', from);
        if (end < 0)
            end = ini.indexOf('\n', from);
        return QString::fromUtf8(ini.mid(from, end < 0 ? -1 : end - from));
    }
    // A text command as the designer or a file manager's second start sends
    // it, from another thread while this one goes on.
    TextCommandClient::Reply send(const QString &text, int timeoutMs = 10000)
    {
        auto reply = std::async(std::launch::async, [text, timeoutMs] {
            return TextCommandClient::send(MainClass, text, timeoutMs);
        });
        vt_test::waitUntil([&] { return reply.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
                           timeoutMs + 5000);
        return reply.get();
    }
    bool listening(int timeoutMs)
    {
        return vt_test::waitUntil([] { return TextCommandClient::isRunning(MainClass); }, timeoutMs);
    }
    // What /proc says of the program: resident memory in kB, open files.
    qint64 residentKb() const
    {
        const QByteArray status = ReadTestFile(QStringLiteral("/proc/%1/status").arg(m_program->process().processId()));
        const qsizetype at = status.indexOf("VmRSS:");
        return at < 0 ? -1 : status.mid(at + 6, status.indexOf('\n', at) - at - 6).trimmed().split(' ').first().toLongLong();
    }
    int openFiles() const
    {
        return int(QDir(QStringLiteral("/proc/%1/fd").arg(m_program->process().processId()))
                       .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)
                       .size());
    }
    bool dialogShown(const QString &title, int timeoutMs = 500)
    {
        return journey::find(App, {title, QStringLiteral("dialog")}, timeoutMs).has_value();
    }
    // An item of the tray icon's menu, opened with a right click and chosen
    // with the keys: so many items up from the bottom (Exit is the first).
    // Pop-up menus are not in the accessibility tree: what the item opens
    // tells whether it was reached.
    void chooseInTrayMenu(int upFromTheBottom)
    {
        ASSERT_TRUE(xsession::openTrayMenu(App)) << "the right click on the icon opened no menu";
        for (int i = 0; i < upFromTheBottom; ++i)
            journey::key(QStringLiteral("Up"));
        journey::key(QStringLiteral("Return"));
    }

    PrivateHome m_home;
    QString m_dataRoot;
    std::unique_ptr<journey::Program> m_program;
};

// A new user's first start shows the gallery over the theme; meanwhile a
// click on the theme reaches it, a package opened in the file manager or
// the designer's Preview (a text command) runs at once, and the gallery
// follows; the tray menu stays
// usable, also with the settings dialog open on top, and its Exit ends the
// program.
TEST_F(StartJourney, TheFirstStartsGalleryHoldsNeitherCommandsNorTheTray)
{
    xsession::TrayHost tray;
    ASSERT_TRUE(tray.started());
    copyTheme(QStringLiteral(VT_TEST_DATA_DIR "/themes/data/Second"), QStringLiteral("Second"));
    start();
    ASSERT_TRUE(journey::find(App, {QStringLiteral("Cancel"), QStringLiteral("push button"), QStringLiteral("Change Theme")},
                              30000))
        << qPrintable(journey::dump(App));
    ASSERT_TRUE(journey::find(App, {QStringLiteral("Default"), QStringLiteral("label"), QStringLiteral("Change Theme")}))
        << "the gallery does not show the current theme";

    // A click on the theme beside the gallery: the system card brings up
    // its details (hidden until then) above it.
    QString error;
    const QList<layoutrects::LayoutObject> objects =
        layoutrects::FirstPageObjects(m_dataRoot + "Themes/Default/", 1920, &error);
    const layoutrects::LayoutObject *card = layoutrects::FindObject(objects, QStringLiteral("SysCard"));
    const layoutrects::LayoutObject *details = layoutrects::FindObject(objects, QStringLiteral("SysDetails"));
    ASSERT_TRUE(card && details) << error.toStdString();
    // Once the theme has settled there (its first paints, a figure that
    // refreshes), the place of the details holds still by itself.
    QImage before;
    ASSERT_TRUE(vt_test::waitUntil(
        [&] {
            const QImage first = journey::screenshot().copy(details->rect);
            vt_test::pump(1500);
            before = journey::screenshot().copy(details->rect);
            return before == first;
        },
        20000))
        << "the place of the details keeps changing by itself";
    journey::click(card->rect.center());
    EXPECT_TRUE(vt_test::waitUntil([&] { return journey::screenshot().copy(details->rect) != before; }, 10000))
        << "the click on the theme was dropped while the gallery is open";

    const TextCommandClient::Reply reply = send(QStringLiteral("loadTheme:Second"));
    EXPECT_EQ(reply.status, TextCommandClient::Status::Answered);
    EXPECT_TRUE(reply.result);
    EXPECT_TRUE(vt_test::waitUntil([&] { return stored("ThemeName") == QLatin1String("Second"); }, 5000))
        << "the command waited for the gallery: " << stored("ThemeName").toStdString();
    EXPECT_TRUE(dialogShown(QStringLiteral("Change Theme")));
    EXPECT_TRUE(journey::find(App, {QStringLiteral("Second"), QStringLiteral("label"), QStringLiteral("Change Theme")}, 5000))
        << "the gallery did not follow the switch";

    ASSERT_TRUE(vt_test::waitUntil([] { return xsession::trayPanel(App).holdsIcon; }, 15000)) << "no tray icon";
    chooseInTrayMenu(4); // Settings..., above About, Reload and Exit
    ASSERT_TRUE(journey::find(App, {QStringLiteral("OK"), QStringLiteral("push button"), QStringLiteral("Settings")}, 10000))
        << "the tray menu did not reach the settings while the gallery is open: " << qPrintable(journey::dump(App));
    EXPECT_TRUE(dialogShown(QStringLiteral("Change Theme")));
    chooseInTrayMenu(1);
    EXPECT_EQ(m_program->waitForExit(15000), 0) << "Exit from the tray did not end the program with its dialogs open";
}

// On a desktop without an icon host, the theme takes the mouse itself: a
// right click on the clock of the default theme opens the clock's menu (not
// the window manager's), and its item opens the clock's settings.
TEST_F(StartJourney, ARightClickOnTheClockOpensItsMenuWithoutAnIconHost)
{
    settings(QStringLiteral("Default"));
    start();
    ASSERT_TRUE(listening(30000));
    QString error;
    const QList<layoutrects::LayoutObject> objects =
        layoutrects::FirstPageObjects(m_dataRoot + "Themes/Default/", 1920, &error);
    const layoutrects::LayoutObject *clock = layoutrects::FindObject(objects, QStringLiteral("Clock"));
    ASSERT_NE(clock, nullptr) << error.toStdString();
    // The theme is drawn before it is clicked.
    ASSERT_TRUE(vt_test::waitUntil([] { return journey::screenshot().pixel(960, 540) != qRgb(0, 0, 0); }, 15000));
    ASSERT_TRUE(xsession::openMenuAt(App, clock->rect.center())) << "a right click on the clock opened no menu";
    // Its first item, "Clock settings" (pop-up menus are not in the
    // accessibility tree: what the item opens tells).
    journey::key(QStringLiteral("Down"));
    journey::key(QStringLiteral("Return"));
    EXPECT_TRUE(journey::find(App, {QStringLiteral("re:12-hour clock"), QStringLiteral("label")}, 10000))
        << "no menu of the clock, or its item did not open the settings: " << qPrintable(journey::dump(App));
    journey::clickOn(App, {QStringLiteral("Cancel"), QStringLiteral("push button")});
    EXPECT_TRUE(m_program->running());
}

// The current theme was removed (and the default theme with it): the next
// start shows the default theme, copied anew, selected in the gallery;
// packed there with no file manager about, the user is told where the
// package went; and Cancel leaves the theme on the desktop.
TEST_F(StartJourney, ARemovedCurrentThemeFallsBackToTheDefaultTheme)
{
    settings(QStringLiteral("Removed"));
    start({}, journey::withoutFolderHandler());
    ASSERT_TRUE(journey::find(App, {QStringLiteral("Default"), QStringLiteral("label"), QStringLiteral("Change Theme")},
                              30000))
        << "the gallery does not show the default theme selected: " << qPrintable(journey::dump(App));
    EXPECT_EQ(stored("ThemeName"), QStringLiteral("Default"));
    EXPECT_TRUE(QFileInfo(m_dataRoot + "Themes/Default/theme.vnt").isFile());

    // Packed where nothing can show the folder: the user is told where it is.
    ASSERT_TRUE(journey::clickOn(App, {QStringLiteral("Pack"), QStringLiteral("push button"), QStringLiteral("Change Theme")}));
    const QString package = m_dataRoot + "Packaged/Default.vnp";
    const journey::Told told =
        journey::toldWhereFileIs(App, "re:packed into \"" + QRegularExpression::escape(package) + "\"", package);
    EXPECT_NE(told, journey::Told::Nothing) << "nothing says where the package is: " << qPrintable(journey::dump(App));
    EXPECT_TRUE(QFileInfo(package).isFile());
    if (told == journey::Told::Box)
        journey::key(QStringLiteral("Return"), App, QStringLiteral("Vantora")); // the box, titled with the program's name

    ASSERT_TRUE(journey::clickOn(App, {QStringLiteral("Cancel"), QStringLiteral("push button"), QStringLiteral("Change Theme")}));
    EXPECT_TRUE(vt_test::waitUntil([this] { return !dialogShown(QStringLiteral("Change Theme")); }, 10000));
    // Not a bare desktop: the default theme's night sky fills the screen.
    const QImage screen = journey::screenshot();
    int dark = 0;
    for (int y = 100; y < 1000; y += 100)
        for (int x = 100; x < 1900; x += 100)
            dark += qGray(screen.pixel(x, y)) < 8 ? 1 : 0;
    EXPECT_LT(dark, 10) << "the desktop is bare";
    EXPECT_TRUE(m_program->running());
}

// A sender that keeps sending while the theme's box is open inside a
// command (the designer previewing a theme whose script shows a message):
// each command is answered at once, the first ones promised and the rest
// refused, and the program holds no connection and no memory for them.
TEST_F(StartJourney, FiveThousandCommandsDuringAThemesBoxLeaveTheProgramWithinBounds)
{
    settings(QStringLiteral("Default"));
    ASSERT_TRUE(WriteTestFile(m_dataRoot + "Themes/Boxer/theme.vnt", R"({"name":"Boxer"})"));
    ASSERT_TRUE(WriteTestFile(m_dataRoot + "Themes/Boxer/layout.jui", "{}"));
    ASSERT_TRUE(WriteTestFile(m_dataRoot + "Themes/Boxer/script.lua", "showMessage('hello from the theme')"));
    start();
    ASSERT_TRUE(listening(30000));
    auto preview = std::async(std::launch::async, [] {
        return TextCommandClient::send(MainClass, QStringLiteral("debugtheme:Boxer"), 120000);
    });
    ASSERT_TRUE(journey::find(App, {QStringLiteral("hello from the theme"), QString()}, 20000))
        << "the theme's box did not open: " << qPrintable(journey::dump(App));
    const qint64 memoryBefore = residentKb();
    const int filesBefore = openFiles();
    ASSERT_GT(memoryBefore, 0);

    constexpr int Senders = 8;
    constexpr int Commands = 5000;
    std::atomic<int> promised{0};
    std::atomic<int> refused{0};
    std::atomic<int> unanswered{0};
    std::atomic<int> mostFiles{0};
    std::atomic<bool> done{false};
    std::vector<std::thread> senders;
    for (int s = 0; s < Senders; ++s)
        senders.emplace_back([&, s] {
            for (int i = s; i < Commands; i += Senders) {
                const auto r = TextCommandClient::send(MainClass, QStringLiteral("action:ping %1").arg(i), 5000);
                if (r.status != TextCommandClient::Status::Answered) {
                    ++unanswered; // held: the rest would only wait as long
                    return;
                }
                ++(r.result ? promised : refused);
            }
        });
    std::thread watcher([&] {
        while (!done) {
            mostFiles = std::max(mostFiles.load(), openFiles());
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    for (std::thread &t : senders)
        t.join();
    done = true;
    watcher.join();

    EXPECT_EQ(unanswered.load(), 0) << "senders were held until they gave up";
    EXPECT_EQ(promised.load() + refused.load(), Commands);
    EXPECT_LE(promised.load(), 2 * 64) << "the queue has no bound";
    // Beside the files it had, a few connections: each sender's current
    // one and its last, whose end the program may not have read yet on a
    // loaded machine, and room for a short-lived file of the program's own.
    // Connections held open would be thousands.
    EXPECT_LT(mostFiles.load(), filesBefore + 3 * Senders) << "connections were held open";
    EXPECT_LT(residentKb(), memoryBefore + 64 * 1024) << "the queue grew the program by "
                                                      << (residentKb() - memoryBefore) / 1024 << " MB";
    // The box still answers its user; the preview is answered when it closes.
    ASSERT_TRUE(journey::clickOn(App, {QStringLiteral("OK"), QStringLiteral("push button")}));
    vt_test::waitUntil([&] { return preview.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 20000);
    EXPECT_TRUE(preview.get().result);
    EXPECT_TRUE(vt_test::waitUntil([&] { return stored("ThemeName") == QLatin1String("Boxer"); }, 10000));
    EXPECT_TRUE(m_program->running());
}

// A theme whose wallpaper is too large to decode at once: from the first
// frame on, the screen shows its objects only over its wallpaper, never on
// the window's flat fill while the picture is still on its way.
TEST_F(StartJourney, TheFirstFrameShowsTheObjectsOverTheirWallpaper)
{
    const QString theme = m_dataRoot + QStringLiteral("Themes/Slow/");
    QImage wall(4000, 3000, QImage::Format_RGB32);
    const QRgb teal = qRgb(0, 128, 128), magenta = qRgb(230, 0, 230);
    wall.fill(teal);
    ASSERT_TRUE(QDir().mkpath(theme + QStringLiteral("images")) && wall.save(theme + QStringLiteral("images/wall.png")));
    ASSERT_TRUE(WriteTestFile(theme + QStringLiteral("theme.vnt"),
                              R"({"name": "Slow", "width": 1920, "height": 1080, "ratio": "16:9", "pageCount": 1})"));
    ASSERT_TRUE(WriteTestFile(theme + QStringLiteral("layout.jui"), R"({"layout": {"src": "images/wall.png",
        "pages": {"page1": {"controls": [{"type": "layer", "name": "Card", "left": 760, "top": 440, "width": 400,
        "height": 200, "background.kind": 1, "background.color": "230,0,230,255"}]}}}})"));
    settings(QStringLiteral("Slow"));
    start();
    const QRect card(800, 480, 320, 120), around(0, 0, 600, 300);
    int seen = 0;
    const bool shown = vt_test::waitUntil(
        [&] {
            const QImage shot = journey::screenshot();
            if (journey::pixelsLike(shot, card, magenta) < 1000)
                return false;
            ++seen;
            EXPECT_GT(journey::pixelsLike(shot, around, teal), 10000) << "the card shows without its wallpaper";
            return journey::pixelsLike(shot, around, teal) > 10000;
        },
        60000);
    EXPECT_TRUE(shown) << "the theme did not show";
    EXPECT_GE(seen, 1);
    EXPECT_TRUE(m_program->running());
}

} // namespace

// A switch of the settings dialog changed while the data folder's disk is
// full: the user is told at the tray icon, once, why the change will not
// stick, and settings.ini keeps what it held.
TEST_F(StartJourney, ASwitchChangedOnAFullDiskIsToldOnceAtTheTray)
{
    SmallDisk disk(8 << 20);
    VT_REQUIRE_SMALL_DISK(disk);
    xsession::TrayHost tray;
    ASSERT_TRUE(tray.started());
    const QString documents = m_home.path() + QStringLiteral("/Documents");
    QDir(documents).removeRecursively();
    ASSERT_TRUE(QFile::link(disk.path(), documents));
    settings(QStringLiteral("Default"));
    start();
    ASSERT_TRUE(listening(30000));
    ASSERT_TRUE(vt_test::waitUntil([] { return xsession::trayPanel(App).holdsIcon; }, 15000)) << "no tray icon";
    ASSERT_TRUE(vt_test::waitUntil([&] { return stored("ThemeName") == QLatin1String("Default"); }, 20000));
    const QByteArray before = ReadTestFile(m_dataRoot + "settings.ini");
    ASSERT_TRUE(disk.fill());

    const QString note = QStringLiteral("could not save its settings");
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        chooseInTrayMenu(4); // Settings...
        ASSERT_TRUE(journey::find(App, {QStringLiteral("OK"), QStringLiteral("push button"), QStringLiteral("Settings")},
                                  10000))
            << qPrintable(journey::dump(App));
        ASSERT_TRUE(journey::clickOn(App, {QStringLiteral("Global Mute"), QString(), QStringLiteral("Settings")}))
            << qPrintable(journey::dump(App));
        ASSERT_TRUE(journey::clickOn(App, {QStringLiteral("OK"), QStringLiteral("push button"), QStringLiteral("Settings")}));
        EXPECT_TRUE(vt_test::waitUntil(
            [&] { return m_program->errorText().count(QStringLiteral("the settings could not be saved")) > round; },
            10000))
            << qPrintable(m_program->errorText());
        if (round == 0) {
            // The note names the file and the reason.
            EXPECT_TRUE(vt_test::waitUntil([&] { return m_program->errorText().contains(note); }, 5000));
            EXPECT_TRUE(m_program->errorText().contains(m_dataRoot + "settings.ini: No space left on device"))
                << qPrintable(m_program->errorText());
            vt_test::pump(1000);
            if (const char *shot = std::getenv("VT_JOURNEY_SHOT"))
                journey::screenshot().save(QString::fromLocal8Bit(shot));
        }
    }
    // Told once, however often the settings fail to be saved.
    EXPECT_EQ(m_program->errorText().count(note), 1);
    EXPECT_EQ(ReadTestFile(m_dataRoot + "settings.ini"), before);
    disk.unfill();
}
