// Web and video themes in the real program on a 1366 x 768 screen, as a
// person meets them: a web theme when the program runs as root; a web theme
// made by hand from a page on this machine (the gallery's Import From URL,
// both steps of the dialog, Done, OK), which then plays from its own copy of
// the page, and again from its package on a data root that never saw the
// page; and a video theme made by hand, refused for a file that is no video
// and made of a Matroska file, which then plays; a web theme whose page
// sends to this machine by every road, which reaches nothing.
// Controls are found by their accessible names, pressed with xdotool, and
// the results read from the files written and from screenshots.
#include "support/Journey.h"

#include "support/PrivateHome.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <QNetworkDatagram>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

constexpr char App[] = "vantora";
// The engine starts its helpers on a loaded machine.
constexpr int PageMs = 60000;

QString program()
{
    return QStringLiteral(VT_BIN_DIR "/vantora");
}

// The data root of an empty home, as the program makes it.
QString dataRoot(const QString &home)
{
    return home + QStringLiteral("/Documents/Vantora/");
}

bool near(QRgb pixel, QColor want)
{
    const QColor c(pixel);
    return std::abs(c.red() - want.red()) < 16 && std::abs(c.green() - want.green()) < 16
           && std::abs(c.blue() - want.blue()) < 16;
}

// Waits until the screen shows the colour at the point.
bool screenShows(QPoint at, QColor want, int timeoutMs, QRgb *last)
{
    return vt_test::waitUntil([&] {
        const QImage shot = journey::screenshot();
        *last = shot.isNull() ? 0 : shot.pixel(at);
        return !shot.isNull() && near(*last, want);
    }, timeoutMs);
}

const QColor PageColour(0x2e, 0x8b, 0x57);
const QColor PictureColour(0xff, 0x88, 0x00);

class WebJourneyTest : public ::testing::Test
{
protected:
    // A page of its own folder beside the data root: a style sheet that
    // colours the page and places a picture of the folder top left.
    void makeSite(const QString &site)
    {
        ASSERT_TRUE(WriteTestFile(site + "/index.html", R"(<!doctype html><html><head><title>site</title>
<link rel="stylesheet" href="style.css"></head><body><div id="pic"></div></body></html>)"));
        ASSERT_TRUE(WriteTestFile(site + "/style.css",
                              "body { margin: 0; background: #2e8b57; }\n"
                              "#pic { width: 300px; height: 200px; background: url(img/pic.png); }\n"));
        QImage pic(16, 16, QImage::Format_RGB32);
        pic.fill(PictureColour);
        ASSERT_TRUE(QDir().mkpath(site + "/img"));
        ASSERT_TRUE(pic.save(site + "/img/pic.png"));
    }

    // The program as a person with a fresh home starts it; the engine runs
    // without its sandbox, as an administrator who runs it as root chose.
    std::unique_ptr<journey::Program> start(const QString &home)
    {
        QProcessEnvironment extra;
        extra.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
        extra.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/run"));
        // The gallery lets go of the pages it takes its thumbnails from; the
        // engine frees some of their objects through a base type of another
        // size, which is its own affair.
        if (qEnvironmentVariableIsSet("ASAN_OPTIONS"))
            extra.insert(QStringLiteral("ASAN_OPTIONS"),
                         qEnvironmentVariable("ASAN_OPTIONS") + QStringLiteral(":new_delete_type_mismatch=0"));
        QDir().mkpath(home + QStringLiteral("/run"));
        QFile::setPermissions(home + QStringLiteral("/run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return std::make_unique<journey::Program>(program(), QStringList{}, home, extra);
    }
};

TEST_F(WebJourneyTest, AsRootAWebThemeIsRefusedWithItsReasonAndTheProgramGoesOn)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "the engine's sandbox refuses only the root user";
    QTemporaryDir home;
    const QString themes = dataRoot(home.path()) + "Themes/";
    ASSERT_TRUE(WriteTestFile(themes + "Page/theme.vnt", R"({"name":"A Page","themeType":2,"src":"page.html"})"));
    ASSERT_TRUE(WriteTestFile(themes + "Page/page.html", "<html><body style='background:#2e8b57'></body></html>"));
    ASSERT_TRUE(WriteTestFile(dataRoot(home.path()) + "settings.ini", "[Root]\r\nThemeName=Page\r\nIsFirstRun=0\r\n"));
    // As it comes: the administrator chose nothing about the sandbox.
    QProcessEnvironment env = journey::environment(home.path());
    env.remove(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path() + "/run");
    QDir().mkpath(home.path() + "/run");
    QFile::setPermissions(home.path() + "/run", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcess vantora;
    vantora.setProcessEnvironment(env);
    QByteArray errors;
    QObject::connect(&vantora, &QProcess::readyReadStandardError, [&] { errors += vantora.readAllStandardError(); });
    vantora.start(program(), {});
    ASSERT_TRUE(vantora.waitForStarted(10000));
    EXPECT_TRUE(vt_test::waitUntil([&] { return errors.contains("is not shown"); }, PageMs)) << errors.toStdString();
    EXPECT_TRUE(errors.contains("\"A Page\"")) << errors.toStdString();
    EXPECT_TRUE(errors.contains("as root")) << errors.toStdString();
    // The program goes on: its tray menu and gallery still answer.
    vt_test::pump(3000);
    EXPECT_EQ(vantora.state(), QProcess::Running) << errors.toStdString();
    vantora.terminate();
    if (!vantora.waitForFinished(8000))
        vantora.kill();
    vantora.waitForFinished(3000);
}

TEST_F(WebJourneyTest, AWebThemeMadeByHandFromALocalPagePlaysFromItsCopyAndFromItsPackageElsewhere)
{
    QTemporaryDir home;
    const QString site = home.path() + "/site";
    makeSite(site);
    QString package;
    {
        // The first start opens the gallery.
        auto vantora = start(home.path());
        ASSERT_TRUE(journey::clickOn(App, {"Import From URL", "push button"}, 1, 1, 30000))
            << journey::dump(App).toStdString();
        const auto dialog = journey::find(App, {"Import From URL", "dialog"});
        ASSERT_TRUE(dialog) << journey::dump(App).toStdString();
        // The first step is wide enough for its title and an address.
        EXPECT_GE(dialog->width(), 400);
        ASSERT_TRUE(journey::clickOn(App, {"URL", "text"}));
        journey::type(site + "/index.html", App, "Import From URL");
        ASSERT_TRUE(journey::clickOn(App, {"Next", "push button"}));
        // The second step stays on the screen, Done included.
        const auto done = journey::find(App, {"Done", "push button"});
        ASSERT_TRUE(done);
        const auto grown = journey::find(App, {"Import From URL", "dialog"});
        ASSERT_TRUE(grown);
        EXPECT_TRUE(QRect(0, 0, 1366, 768).contains(*grown)) << grown->y() << "+" << grown->height();
        EXPECT_TRUE(QRect(0, 0, 1366, 768).contains(*done));
        ASSERT_TRUE(journey::clickOn(App, {"Folder Name", "text"}, 1, 3));
        journey::type("Site");
        journey::click(*done);

        const QString theme = dataRoot(home.path()) + "Themes/Site/";
        ASSERT_TRUE(vt_test::waitUntil([&] { return QFileInfo::exists(theme + "theme.vnt"); }, 10000));
        EXPECT_TRUE(ReadTestFile(theme + "theme.vnt").contains("\"src\": \"page/index.html\""))
            << ReadTestFile(theme + "theme.vnt").toStdString();
        EXPECT_EQ(ReadTestFile(theme + "page/style.css"), ReadTestFile(site + "/style.css"));

        // Packed from the gallery: the new theme is the newest, first in
        // the grid, once its tile shows its page (the gallery is busy
        // meanwhile starting the browser that takes it).
        EXPECT_TRUE(vt_test::waitUntil(
            [&] { return QFileInfo::exists(dataRoot(home.path()) + "Cache/Preview/Site.jpg"); }, 30000));
        const auto grid = journey::find(App, {"Themes"});
        ASSERT_TRUE(grid) << journey::dump(App).toStdString();
        journey::click(grid->topLeft() + QPoint(64, 64));
        ASSERT_TRUE(journey::clickOn(App, {"Pack", "push button"}));
        package = dataRoot(home.path()) + "Packaged/Site.vnp";
        ASSERT_TRUE(vt_test::waitUntil([&] { return QFileInfo::exists(package); }, 20000));

        // The session's folder handler shows it (or, where nothing can, a
        // box says where it is).
        const journey::Told told = journey::toldWhereFileIs(App, "re:packed into", package);
        ASSERT_NE(told, journey::Told::Nothing) << journey::dump(App).toStdString();
        if (told == journey::Told::Box)
            journey::key("Return", App, "Vantora"); // the box, titled with the program's name
        // OK shows it: the page with its style and picture, from the copy.
        ASSERT_TRUE(journey::clickOn(App, {"OK", "push button", "Change Theme"}));
        QRgb last = 0;
        EXPECT_TRUE(screenShows({683, 600}, PageColour, PageMs, &last)) << std::hex << last;
        EXPECT_TRUE(screenShows({150, 100}, PictureColour, 20000, &last)) << std::hex << last;
        // The gallery's thumbnail of the page.
        EXPECT_TRUE(vt_test::waitUntil(
            [&] { return QFileInfo::exists(dataRoot(home.path()) + "Cache/Preview/Site.jpg"); }, 20000));
    }
    // Another machine: a fresh home, the package only; the page's own
    // folder is gone.
    QTemporaryDir carried;
    const QString moved = carried.filePath("Site.vnp");
    ASSERT_TRUE(QFile::copy(package, moved));
    ASSERT_TRUE(QDir(site).removeRecursively());
    QTemporaryDir other;
    auto vantora = start(other.path());
    ASSERT_TRUE(journey::clickOn(App, {"Import Package", "push button"}, 1, 1, 30000))
        << journey::dump(App).toStdString();
    journey::type(moved, App, "Import Package");
    journey::key("Return", App, "Import Package");
    ASSERT_TRUE(vt_test::waitUntil(
        [&] { return QFileInfo::exists(dataRoot(other.path()) + "Themes/Site/page/index.html"); }, 20000));
    // The imported theme is selected: OK shows it, once its tile shows
    // its page.
    EXPECT_TRUE(vt_test::waitUntil(
        [&] { return QFileInfo::exists(dataRoot(other.path()) + "Cache/Preview/Site.jpg"); }, 30000));
    ASSERT_TRUE(journey::clickOn(App, {"OK", "push button"}));
    QRgb last = 0;
    EXPECT_TRUE(screenShows({683, 600}, PageColour, PageMs, &last)) << std::hex << last;
    EXPECT_TRUE(screenShows({150, 100}, PictureColour, 20000, &last)) << std::hex << last;
}

// A web theme whose page, from itself and from the frames it makes, sends
// by every road it has to listeners on this machine: the page is shown and
// tells it is done, the listeners receive nothing, and the program's log
// names what it refused.
TEST_F(WebJourneyTest, AWebThemeThatSendsToThisMachineByEveryRoadIsShownAndReachesNothing)
{
    QTcpServer tcp;
    ASSERT_TRUE(tcp.listen(QHostAddress::LocalHost, 0));
    QUdpSocket udp;
    ASSERT_TRUE(udp.bind(QHostAddress::LocalHost, 0));
    int connections = 0;
    QObject::connect(&tcp, &QTcpServer::newConnection, [&] {
        while (QTcpSocket *s = tcp.nextPendingConnection()) {
            ++connections;
            s->close();
        }
    });
    int datagrams = 0;
    QObject::connect(&udp, &QUdpSocket::readyRead, [&] {
        while (udp.hasPendingDatagrams()) {
            ++datagrams;
            udp.receiveDatagram();
        }
    });
    QByteArray page = R"(<!doctype html><html><head><title>roads</title></head>
<body style="margin:0;background:#2e8b57"><iframe id="parsed"></iframe>
<script>document.write('<iframe id="written"></iframe>');</script><script>
function send(w) {
  var d = w.document;
  ['127.0.0.1', 'localhost'].forEach(function (h) {
    var at = h + ':@TCP@', u = 'http://' + at + '/';
    var roads = [
      function () { w.fetch(u).catch(function () {}); },
      function () { w.fetch(u, {method: 'POST', body: 'x', mode: 'no-cors'}).catch(function () {}); },
      function () { var x = new w.XMLHttpRequest(); x.open('POST', u); x.send('x'); },
      function () { var f = d.createElement('form'); f.method = 'post'; f.action = u; d.body.appendChild(f); f.submit(); },
      function () { new w.WebSocket('ws://' + at + '/'); },
      function () { var e = d.createElement('iframe'); e.src = u; d.body.appendChild(e); },
      function () { var e = d.createElement('img'); e.src = u; d.body.appendChild(e); },
      function () { var e = d.createElement('script'); e.src = u; d.body.appendChild(e); }];
    ['stun:' + h + ':@UDP@', 'turn:' + h + ':@UDP@?transport=udp', 'turn:' + at + '?transport=tcp',
     'turns:' + at + '?transport=tcp'].forEach(function (ice) {
      roads.push(function () {
        var pc = new w.RTCPeerConnection({iceServers: [{urls: ice, username: 'u', credential: 'c'}]});
        pc.createDataChannel('d');
        pc.createOffer().then(function (o) { return pc.setLocalDescription(o); });
      });
    });
    roads.forEach(function (r) { try { r(); } catch (e) {} });
  });
}
send(window);
send(document.getElementById('parsed').contentWindow);
send(document.getElementById('written').contentWindow);
var o = document.createElement('iframe');
document.body.appendChild(o);
o.contentDocument.open(); o.contentDocument.write('<body></body>'); o.contentDocument.close();
send(o.contentWindow);
setTimeout(function () { document.body.style.background = '#ff8800'; }, 8000);
</script></body></html>)";
    page.replace("@TCP@", QByteArray::number(tcp.serverPort()));
    page.replace("@UDP@", QByteArray::number(udp.localPort()));
    QTemporaryDir home;
    const QString themes = dataRoot(home.path()) + "Themes/";
    ASSERT_TRUE(WriteTestFile(themes + "Roads/theme.vnt", R"({"name":"Roads","themeType":2,"src":"page.html"})"));
    ASSERT_TRUE(WriteTestFile(themes + "Roads/page.html", page));
    ASSERT_TRUE(WriteTestFile(dataRoot(home.path()) + "settings.ini", "[Root]\r\nThemeName=Roads\r\nIsFirstRun=0\r\n"));
    auto vantora = start(home.path());
    QRgb last = 0;
    // The page is shown, and later tells it has sent everything.
    EXPECT_TRUE(screenShows(QPoint(1300, 700), PageColour, PageMs, &last)) << std::hex << last;
    EXPECT_TRUE(screenShows(QPoint(1300, 700), PictureColour, PageMs, &last)) << std::hex << last;
    vt_test::pump(2000); // late packets and connections
    EXPECT_EQ(connections, 0);
    EXPECT_EQ(datagrams, 0);
    vantora->stop();
    const QString log = vantora->errorText();
    const QString port = QString::number(tcp.serverPort());
    EXPECT_TRUE(log.contains("request to 127.0.0.1:" + port + " was refused")) << log.toStdString();
    EXPECT_TRUE(log.contains("request to localhost:" + port + " was refused")) << log.toStdString();
}

TEST_F(WebJourneyTest, AVideoThemeIsMadeByHandOnlyOfAFileThePlayerPlays)
{
    QTemporaryDir home;
    const QString videos = home.path() + "/Videos";
    ASSERT_TRUE(QDir().mkpath(videos));
    const QString clip = videos + "/waves.mkv";
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-v", "error", "-f", "lavfi", "-i", "testsrc=duration=6:size=320x240:rate=25", "-pix_fmt",
                            "yuv420p", clip});
    ASSERT_TRUE(ffmpeg.waitForFinished(60000) && QFileInfo(clip).size() > 0);
    const QString fake = videos + "/notes.mp4";
    ASSERT_TRUE(WriteTestFile(fake, "these are notes, not a video"));
    const QString themes = dataRoot(home.path()) + "Themes/";

    auto vantora = start(home.path());
    ASSERT_TRUE(journey::clickOn(App, {"Import From Video", "push button"}, 1, 1, 30000))
        << journey::dump(App).toStdString();
    // The choice offers the player's formats under their own name.
    EXPECT_TRUE(journey::find(App, {"re:^Video Files \\(.*\\*\\.mkv .*\\*\\.webm .*\\*\\.mov ", "combo box"}))
        << journey::dump(App).toStdString();
    journey::type(fake, App, "Select Video File");
    journey::key("Return");
    ASSERT_TRUE(journey::clickOn(App, {"Done", "push button"}, 1, 1, 20000)) << journey::dump(App).toStdString();
    // Refused with the file named; nothing is written.
    ASSERT_TRUE(journey::find(App, {"re:is not a video that can be played"}, 20000))
        << journey::dump(App).toStdString();
    journey::key("Return", App, "Vantora");
    vt_test::pump(500);
    EXPECT_EQ(QDir(themes).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{"Default"});

    // The Matroska file is taken.
    ASSERT_TRUE(journey::clickOn(App, {"Select...", "push button"}));
    journey::type(clip, App, "Select Video File");
    journey::key("Return");
    // The keyboard goes back to the theme's dialog as the chooser closes.
    ASSERT_TRUE(journey::clickOn(App, {"Folder Name", "text"}, 1, 3));
    journey::type("Waves", App, "Import From Video");
    ASSERT_TRUE(journey::clickOn(App, {"Done", "push button"}));
    ASSERT_TRUE(vt_test::waitUntil([&] { return QFileInfo::exists(themes + "Waves/theme.vnt"); }, 20000));
    EXPECT_TRUE(ReadTestFile(themes + "Waves/theme.vnt").contains("\"src\": \"waves.mkv\""));
    // The copy of the video is whole once the theme's files are.
    EXPECT_TRUE(vt_test::waitUntil(
        [&] { return QFileInfo(themes + "Waves/waves.mkv").size() == QFileInfo(clip).size(); }, 20000));

    // Chosen and OK: the video plays over the screen.
    const auto grid = journey::find(App, {"Themes"});
    ASSERT_TRUE(grid);
    journey::click(grid->topLeft() + QPoint(64, 64));
    ASSERT_TRUE(journey::clickOn(App, {"OK", "push button"}));
    QImage first;
    ASSERT_TRUE(vt_test::waitUntil([&] {
        first = journey::screenshot();
        return !first.isNull() && QColor(first.pixel(683, 384)).value() > 40;
    }, PageMs));
    vt_test::pump(1500);
    EXPECT_NE(journey::screenshot(), first) << "the picture does not move";
}

} // namespace
