// The desktop stays usable while the program is busy, in the real program
// on a 1920 x 1080 screen driven as a person drives it: a theme whose load
// moves an object with waits is seen moving and takes clicks meanwhile (a
// switch asked for meanwhile follows the waits); the tray's menu opens while
// a file chooser of the gallery is open; removing the shown theme in the
// gallery shows the default theme at once; a web theme refused for the root
// user leaves the theme shown before; and with a file manager's desktop
// (pcmanfm, with files on it) a double click toggles the theme only on the
// empty desktop, not on a file's icon.
// Each journey also keeps the list of texts the program showed that its
// language table lacks, which must stay empty.
#include "../XSession.h"
#include "support/Journey.h"
#include "support/PrivateHome.h"

#include "platform/ipc/TextCommandClient.h"

#include <QColor>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonObject>
#include <QLocale>
#include <QProcess>
#include <QSystemTrayIcon>
#include <QTemporaryDir>

#include <algorithm>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

constexpr char App[] = "vantora";
const QColor Fill(52, 52, 52); // the desktop window's own fill
const QColor Red(220, 30, 30);
const QColor Blue(30, 60, 220);
const QColor Green(30, 200, 60);
const QColor Orange(250, 150, 20);
const QColor Black(0, 0, 0);

bool near(QRgb pixel, QColor want, int tolerance = 40)
{
    const QColor c(pixel);
    return std::abs(c.red() - want.red()) + std::abs(c.green() - want.green()) + std::abs(c.blue() - want.blue())
           < tolerance;
}

// The centre of the blob of that colour on the screenshot, or (-1, -1).
QPoint blobOf(const QImage &shot, QColor colour)
{
    const QRect box = journey::boxWhere(shot, shot.rect(), [&](QRgb c) { return near(c, colour, 30); });
    return box.isEmpty() ? QPoint(-1, -1) : box.center();
}

// A caption as the program shows it in the session's language (the test
// runs in the same locale as the program it starts).
QString tr(const QString &english)
{
    if (!QLocale::system().name().startsWith(QLatin1String("zh")))
        return english;
    const QString table = QString::fromUtf8(ReadTestFile(QStringLiteral(VT_BIN_DIR "/Lang/zh_CN.txt")));
    for (const QString &line : table.split(QLatin1Char('\n'))) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq > 0 && line.left(eq).trimmed() == english)
            return line.mid(eq + 1).trimmed();
    }
    return english;
}

class LiveDesktopJourney : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        m_home.useRuntimeFolder();
        m_dataRoot = m_home.path() + QStringLiteral("/Documents/Vantora/");
        m_misses = m_home.path() + QStringLiteral("/lang-misses.txt");
    }
    void TearDown() override
    {
        m_vantora.reset();
        // Every text shown was in the language table.
        QFile misses(m_misses);
        if (misses.open(QIODevice::ReadOnly)) {
            const QByteArray listed = misses.readAll().trimmed();
            EXPECT_TRUE(listed.isEmpty()) << "texts without a translation: " << listed.toStdString();
        }
    }

    // settings.ini of a program that ran before, with the theme current.
    void settings(const QString &themeName, bool firstRun = false)
    {
        ASSERT_TRUE(WriteTestFile(m_dataRoot + "settings.ini",
                                  "[Root]\r\nisFirstRun=" + QByteArray(firstRun ? "1" : "0") +
                                      "\r\nAutoRun=0\r\nThemeName=" + themeName.toUtf8() + "\r\n"));
    }
    QString savedThemeName() const
    {
        const QString text = QString::fromUtf8(ReadTestFile(m_dataRoot + "settings.ini"));
        for (const QString &line : text.split(QLatin1Char('\n')))
            if (line.trimmed().startsWith(QLatin1String("ThemeName="), Qt::CaseInsensitive))
                return line.trimmed().mid(10);
        return {};
    }
    // A picture of one colour in the theme's folder.
    void picture(const QString &theme, const QString &file, QColor colour)
    {
        QImage image(16, 16, QImage::Format_RGB32);
        image.fill(colour);
        ASSERT_TRUE(QDir().mkpath(m_dataRoot + "Themes/" + theme));
        ASSERT_TRUE(image.save(m_dataRoot + "Themes/" + theme + "/" + file));
    }
    // A desktop theme at the screen's size: its objects and actions.
    void theme(const QString &name, const QByteArray &controls, const QByteArray &rest = {})
    {
        const QString folder = m_dataRoot + "Themes/" + name + "/";
        ASSERT_TRUE(WriteTestFile(folder + "theme.vnt",
                                  R"({"name":")" + name.toUtf8() + R"(","width":1920,"height":1080})"));
        ASSERT_TRUE(WriteTestFile(folder + "layout.jui", R"({)" + rest + R"("layout":{"pages":{"p":{"controls":[)" +
                                                              controls + "]}}}}"));
    }
    // A theme of one colour over the whole screen.
    void plainTheme(const QString &name, QColor colour)
    {
        picture(name, "fill.png", colour);
        theme(name, R"({"type":"image","name":"Fill","left":0,"top":0,"width":1920,"height":1080,"src":"fill.png"})");
    }
    void start(const QProcessEnvironment &more = {})
    {
        QProcessEnvironment extra = more;
        extra.insert(QStringLiteral("VT_LANG_MISSES"), m_misses);
        m_vantora = std::make_unique<journey::Program>(QStringLiteral(VT_BIN_DIR "/vantora"), QStringList{},
                                                       m_home.path(), extra);
        ASSERT_TRUE(m_vantora->running());
    }
    bool answers(int timeoutMs)
    {
        return vt_test::waitUntil(
            [] {
                return TextCommandClient::send(QStringLiteral("TFrmVTMain"), QStringLiteral("action:ping"), 1000)
                           .status == TextCommandClient::Status::Answered;
            },
            timeoutMs);
    }
    static bool send(const QString &command)
    {
        const auto reply = TextCommandClient::send(QStringLiteral("TFrmVTMain"), command, 30000);
        return reply.status == TextCommandClient::Status::Answered && reply.result;
    }
    // Waits until the screen's pixel at the point is of the colour.
    static bool screenShows(QPoint at, QColor colour, int timeoutMs)
    {
        return vt_test::waitUntil(
            [&] {
                const QImage shot = journey::screenshot();
                return !shot.isNull() && near(shot.pixel(at), colour);
            },
            timeoutMs);
    }
    // What the screen shows at the point, for a failure's message.
    static std::string pixelSeen(QPoint at)
    {
        const QImage shot = journey::screenshot();
        if (shot.isNull())
            return "no screenshot could be taken";
        return "the screen shows " + QColor(shot.pixel(at)).name().toStdString() + " there";
    }
    // No sanitizer or crash report came from the program.
    void expectNoCrash()
    {
        ASSERT_TRUE(m_vantora);
        EXPECT_TRUE(m_vantora->running());
        const QString errors = m_vantora->errorText();
        EXPECT_FALSE(errors.contains(QStringLiteral("Sanitizer"))) << errors.toStdString();
    }

    PrivateHome m_home;
    QString m_dataRoot;
    QString m_misses;
    std::unique_ptr<journey::Program> m_vantora;
};

TEST_F(LiveDesktopJourney, AThemeWaitingInItsLoadIsSeenMovingAndTakesClicks)
{
    // The load moves the red block right, then down, waiting for each move;
    // a click on the blue block moves the green one at once.
    picture("Waiter", "red.png", Red);
    picture("Waiter", "blue.png", Blue);
    picture("Waiter", "green.png", Green);
    theme("Waiter",
          R"({"type":"image","name":"Block","left":100,"top":100,"width":100,"height":100,"src":"red.png"},)"
          R"({"type":"image","name":"Button","left":800,"top":700,"width":200,"height":200,"src":"blue.png",)"
          R"("onClick":"hit"},)"
          R"({"type":"image","name":"Marker","left":1500,"top":100,"width":100,"height":100,"src":"green.png"})",
          R"("onLoad":"go","actions":{)"
          R"("go":{"enabled":true,"commands":[)"
          R"({"cmd":"move","target":"Block","mode":"to","x":1100,"y":100,"duration":4,"wait":true},)"
          R"({"cmd":"move","target":"Block","mode":"to","x":1100,"y":500,"duration":4,"wait":true}]},)"
          R"("hit":{"enabled":true,"commands":[)"
          R"({"cmd":"move","target":"Marker","mode":"to","x":1500,"y":600,"duration":0}]}},)");
    plainTheme("Plain", Orange);
    settings("Waiter");
    start();

    // A screenshot every 200 ms: the block is seen on its way while the
    // load still waits (two moves of 4 s).
    QElapsedTimer clock;
    clock.start();
    QList<QPoint> seen;
    bool clicked = false;
    bool markerMovedDuringWait = false;
    bool switchAnswered = false;
    while (clock.elapsed() < 60000) {
        const QImage shot = journey::screenshot();
        const QPoint block = blobOf(shot, Red);
        if (block.x() >= 0)
            seen << block;
        const bool onItsWay = block.x() > 250 && block.y() < 450;
        if (onItsWay && !clicked) {
            // A click during the wait reaches the theme.
            journey::click(QPoint(900, 800));
            clicked = true;
            // And a switch asked for meanwhile is answered, to follow the waits.
            switchAnswered = send(QStringLiteral("loadTheme:Plain"));
        }
        if (clicked && !markerMovedDuringWait) {
            const QImage after = journey::screenshot();
            const QPoint marker = blobOf(after, Green);
            const QPoint blockNow = blobOf(after, Red);
            // Moved while the block had not reached its last place.
            if (marker.y() > 500 && blockNow.x() >= 0 && blockNow.y() < 520)
                markerMovedDuringWait = true;
        }
        if (clicked && near(shot.pixel(QPoint(960, 540)), Orange))
            break;
        vt_test::pump(200);
    }
    std::vector<int> xs;
    for (const QPoint &p : std::as_const(seen))
        xs.push_back(p.x());
    ASSERT_FALSE(seen.isEmpty()) << "the theme never showed";
    // The first moves were seen: the window showed before the load's waits
    // had ended, and drew the move as it went.
    const bool sawMidway = std::any_of(xs.begin(), xs.end(), [](int x) { return x > 250 && x < 1050; });
    EXPECT_TRUE(sawMidway) << "first block seen at " << seen.first().x() << "," << seen.first().y();
    EXPECT_TRUE(clicked);
    EXPECT_TRUE(markerMovedDuringWait) << "the click during the wait did not reach the theme";
    EXPECT_TRUE(switchAnswered);
    // The switch came once the waits were over, and the program lives on.
    EXPECT_TRUE(screenShows(QPoint(960, 540), Orange, 30000));
    EXPECT_TRUE(vt_test::waitUntil([&] { return savedThemeName() == QLatin1String("Plain"); }, 10000))
        << savedThemeName().toStdString();
    EXPECT_TRUE(answers(10000));
    expectNoCrash();
}

TEST_F(LiveDesktopJourney, TheTrayMenuOpensWhileTheGallerysFileChooserIsOpen)
{
    xsession::TrayHost trayer;
    ASSERT_TRUE(trayer.started());
    plainTheme("Plain", Orange);
    settings("Plain", true); // the first run opens the gallery
    start();
    ASSERT_TRUE(journey::clickOn(App, {tr(QStringLiteral("Import Package")), QStringLiteral("push button")}, 1, 1, 60000))
        << qPrintable(journey::dump(App));
    ASSERT_TRUE(journey::find(App, {tr(QStringLiteral("Import Package")), QStringLiteral("dialog")}, 20000))
        << qPrintable(journey::dump(App));

    // The icon in the tray host's panel, right-clicked.
    xsession::TrayPanel panel;
    ASSERT_TRUE(vt_test::waitUntil(
        [&] {
            panel = xsession::trayPanel(QStringLiteral("vantora"));
            return panel.holdsIcon && !panel.rect.isEmpty();
        },
        20000));
    ASSERT_TRUE(xsession::openTrayMenu(QStringLiteral("vantora"))) << "no tray menu while the chooser was open";
    // The menu takes the keys: its last item, Exit, ends the program,
    // chooser and all. (Without a menu the keys would only move in the
    // chooser's list.)
    journey::key(QStringLiteral("Up"));
    journey::key(QStringLiteral("Return"));
    EXPECT_EQ(m_vantora->waitForExit(30000), 0) << "no tray menu while the chooser was open";
}

TEST_F(LiveDesktopJourney, RemovingTheShownThemeShowsTheDefaultThemeAtOnce)
{
    plainTheme("Victim", Orange);
    settings("Victim", true);
    start();
    // Below the gallery wherever the window manager places it (centred or
    // in a corner, it is 684 pixels high and its frame a little more).
    const QPoint uncovered(960, 1050);
    ASSERT_TRUE(screenShows(uncovered, Orange, 60000)) << pixelSeen(uncovered);
    ASSERT_TRUE(journey::clickOn(App, {tr(QStringLiteral("Remove")), QStringLiteral("push button")}, 1, 1, 30000))
        << qPrintable(journey::dump(App));
    ASSERT_TRUE(journey::clickOn(App, {tr(QStringLiteral("Yes")), QStringLiteral("push button")}, 1, 1, 20000))
        << qPrintable(journey::dump(App));
    // Gone from the disk, off the screen, and no longer the current theme.
    EXPECT_TRUE(vt_test::waitUntil([&] { return !QFileInfo::exists(m_dataRoot + "Themes/Victim"); }, 10000));
    EXPECT_TRUE(vt_test::waitUntil([&] { return savedThemeName() == QLatin1String("Default"); }, 20000))
        << savedThemeName().toStdString();
    EXPECT_TRUE(vt_test::waitUntil(
        [uncovered] {
            const QImage shot = journey::screenshot();
            return !shot.isNull() && !near(shot.pixel(uncovered), Orange);
        },
        20000));
    // The gallery shows the default theme selected.
    const QString defaultTitle =
        ReadTestJson(m_dataRoot + "Themes/Default/theme.vnt").value(QStringLiteral("name")).toString();
    EXPECT_TRUE(journey::find(App, {defaultTitle, QStringLiteral("label"), tr(QStringLiteral("Change Theme"))}, 10000))
        << qPrintable(journey::dump(App));

    // Removing the default theme itself while it is shown installs it anew.
    ASSERT_TRUE(journey::clickOn(App, {tr(QStringLiteral("Remove")), QStringLiteral("push button")}, 1, 1, 20000));
    ASSERT_TRUE(journey::clickOn(App, {tr(QStringLiteral("Yes")), QStringLiteral("push button")}, 1, 1, 20000));
    EXPECT_TRUE(vt_test::waitUntil([&] { return QFileInfo::exists(m_dataRoot + "Themes/Default/theme.vnt"); }, 20000));
    EXPECT_EQ(savedThemeName(), QStringLiteral("Default"));
    expectNoCrash();
}

TEST_F(LiveDesktopJourney, AWebThemeRefusedForTheRootUserLeavesTheThemeShownBefore)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "the browser engine's sandbox refuses only the root user";
    plainTheme("Plain", Orange);
    ASSERT_TRUE(WriteTestFile(m_dataRoot + "Themes/Page/theme.vnt", R"({"name":"A Page","themeType":2,"src":"page.html"})"));
    ASSERT_TRUE(WriteTestFile(m_dataRoot + "Themes/Page/page.html", "<html><body style='background:#2e8b57'></body></html>"));
    settings("Plain");
    // As it comes: nobody chose to run pages without the sandbox.
    const QByteArray chosen = qgetenv("QTWEBENGINE_DISABLE_SANDBOX");
    qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
    start();
    if (!chosen.isNull())
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", chosen);
    ASSERT_TRUE(screenShows(QPoint(960, 540), Orange, 60000));
    ASSERT_TRUE(answers(30000));
    EXPECT_TRUE(send(QStringLiteral("loadTheme:Page")));
    // The message names the theme and says what to do (in either language).
    EXPECT_TRUE(vt_test::waitUntil(
        [&] { return m_vantora->errorText().contains(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX")); }, 20000))
        << m_vantora->errorText().toStdString();
    EXPECT_TRUE(m_vantora->errorText().contains(QStringLiteral("A Page"))) << m_vantora->errorText().toStdString();
    // The theme shown before is still shown, and still the current one.
    vt_test::pump(2000);
    EXPECT_TRUE(screenShows(QPoint(960, 540), Orange, 5000));
    EXPECT_EQ(savedThemeName(), QStringLiteral("Plain"));
    expectNoCrash();
}

// pcmanfm's desktop in the session, with two files on it, in a plain black.
class FileManagerDesktop
{
public:
    explicit FileManagerDesktop(const QString &home)
    {
        WriteTestFile(home + "/Desktop/alpha.txt", "a\n");
        WriteTestFile(home + "/Desktop/beta.txt", "b\n");
        WriteTestFile(home + "/.config/pcmanfm/default/desktop-items-0.conf",
                      "[*]\nwallpaper_mode=color\nwallpaper_common=1\ndesktop_bg=#000000\ndesktop_fg=#ffffff\n"
                      "desktop_shadow=#000000\ndesktop_font=Sans 12\nshow_wm_menu=0\nshow_trash=0\n"
                      "show_mounts=0\nshow_documents=0\n");
        QProcessEnvironment env = journey::environment(home);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + "/.config");
        env.insert(QStringLiteral("XDG_DESKTOP_DIR"), home + "/Desktop");
        m_process.setProcessEnvironment(env);
        m_process.start(QStringLiteral("pcmanfm"), {QStringLiteral("--desktop")});
        m_process.waitForStarted(10000);
    }
    ~FileManagerDesktop() { xsession::stopProcess(m_process); }
    bool running() const { return m_process.state() == QProcess::Running; }

private:
    QProcess m_process;
};

TEST_F(LiveDesktopJourney, WithAFileManagersDesktopOnlyADoubleClickOnTheEmptyDesktopTogglesTheTheme)
{
    FileManagerDesktop desktop(m_home.path());
    ASSERT_TRUE(desktop.running());
    // Its icons are drawn.
    ASSERT_TRUE(vt_test::waitUntil(
        [] {
            const QImage shot = journey::screenshot();
            return journey::pixelsLike(shot, QRect(0, 0, 200, 250), qRgb(255, 255, 255), 60) > 20;
        },
        30000));
    plainTheme("Plain", Orange);
    settings("Plain");
    start();
    // Away from the icons, and from the box the file manager shows when it
    // opens a file in the middle of the screen.
    const QPoint empty(500, 900);
    // The file manager paints its own background: the theme is put in front
    // of the icons.
    ASSERT_TRUE(screenShows(empty, Orange, 60000));
    ASSERT_TRUE(answers(30000));
    auto iconsShown = [] {
        const QImage shot = journey::screenshot();
        return near(shot.pixel(QPoint(500, 900)), Black)
               && journey::pixelsLike(shot, QRect(0, 0, 200, 250), qRgb(255, 255, 255), 60) > 20;
    };

    // A double click on the empty desktop shows the icons.
    journey::click(empty, 1, 2);
    ASSERT_TRUE(vt_test::waitUntil(iconsShown, 15000)) << "the double click on the empty desktop toggled nothing";

    // A double click on a file's icon is the file's: the icons stay.
    const QImage shot = journey::screenshot();
    const QRect icons = journey::boxWhere(shot, QRect(0, 0, 300, 400), [](QRgb c) { return qGray(c) > 200; });
    ASSERT_FALSE(icons.isEmpty());
    journey::click(QPoint(icons.center().x(), icons.top() + 20), 1, 2);
    vt_test::pump(2500);
    EXPECT_TRUE(iconsShown()) << "the double click on an icon brought the theme in front";
    EXPECT_FALSE(screenShows(empty, Orange, 1500));

    // The empty desktop still toggles: the theme comes in front again.
    journey::click(QPoint(300, 700), 1, 2);
    EXPECT_TRUE(screenShows(empty, Orange, 15000));
    expectNoCrash();
}

} // namespace
