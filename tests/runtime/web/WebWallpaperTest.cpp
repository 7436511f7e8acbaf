// The web wallpaper in a private X session: which page a theme source names,
// a fixture web theme drawn on the screen and clicked through the desktop
// hook, a local page kept to its own theme folder (no other file, no other
// place to go) that still loads what it needs from the web, no page or frame
// reaching this machine or its networks by any road, WebRTC kept off the
// network, a page that grows without end stopped at the memory cap, the
// page following a changed screen, the page paused while another program
// covers the screen, and no browser menu on a right click.
#include "runtime/desktop/FullScreenWatcher.h"
#include "runtime/web/FrmVtWeb.h"
#include "runtime/web/WebBrowser.h"
#include "runtime/web/WebModule.h"
#include "runtime/web/WebProxy.h"
#include "runtime/gallery/FrmChangeTheme.h"
#include "runtime/gallery/GalleryGrid.h"
#include "runtime/gallery/ThumbnailWorker.h"
#include "runtime/maketheme/NewTheme.h"

#include "../desktop/DeskRig.h"
#include "support/LocalHttpServer.h"
#include "support/PrivateHome.h"
#include "support/QtPrinters.h"

#include "foundation/EditMode.h"
#include "foundation/IniStore.h"
#include "foundation/Lang.h"
#include "foundation/Paths.h"
#include "platform/os/Asker.h"
#include "support/EventLoopWait.h"
#include "platform/os/Launcher.h"
#include "themes/ProgramConfig.h"
#include "themes/ThemeCatalogue.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QNetworkInterface>
#include <QScreen>
#include <QTemporaryDir>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>

#include <gtest/gtest.h>

#include <memory>

// The browser engine frees some objects through a base type of another size;
// that is the engine's own affair.
extern "C" const char *__asan_default_options()
{
    return "new_delete_type_mismatch=0";
}

// Qt Quick draws the page with its software renderer here: its GL renderer
// leaves allocations of the GL driver at exit (in a library that is gone by
// then) that the leak checker can neither name nor be told to ignore. The
// program itself draws with GL; the benchmark runs it that way.
const bool g_softwareQuick = [] {
    qputenv("QT_QUICK_BACKEND", "software");
    return true;
}();

using deskrig::pump;
using deskrig::waitUntil;
using deskrig::xdotool;

namespace {

// Pages load in a browser with helper processes on a busy machine.
constexpr int PageMs = 60000;

// A green picture of 2 by 2 pixels, as a PNG file holds it.
QByteArray greenPng()
{
    QImage png(2, 2, QImage::Format_RGB32);
    png.fill(Qt::green);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    png.save(&buffer, "PNG");
    return bytes;
}

// No address of the machine's own interfaces is in the text (a page's
// WebRTC candidates and offer; its origin line always names 127.0.0.1).
void expectNoAddressOfTheMachineIn(const QString &text)
{
    for (const QHostAddress &a : QNetworkInterface::allAddresses()) {
        if (a.isLoopback())
            continue;
        const QString address = a.toString().section(QLatin1Char('%'), 0, 0);
        EXPECT_FALSE(text.contains(" " + address + " ")) << address.toStdString() << " in " << text.toStdString();
    }
}

TEST(WebPageUrl, NamesTheLocalFileOrTheAddressOfAThemeSource)
{
    PrivateHome home;
    const QString theme = home.path() + "/Themes/Web";
    const QString outside = home.path() + "/elsewhere";
    ASSERT_TRUE(WriteTestFile(theme + "/page.html", "<html></html>"));
    ASSERT_TRUE(WriteTestFile(theme + "/sub/deep.htm", "<html></html>"));
    ASSERT_TRUE(WriteTestFile(outside + "/other.html", "<html></html>"));
    ASSERT_TRUE(QFile::link(outside + "/other.html", theme + "/linked.html"));

    const struct
    {
        QString source;
        QString url;
        QString root;
    } cases[] = {
        {"", "about:blank", ""},
        {"   ", "about:blank", ""},
        {"https://example.org/a?b=1", "https://example.org/a?b=1", ""},
        {"http://127.0.0.1:8080/", "http://127.0.0.1:8080/", ""},
        {"page.html", QUrl::fromLocalFile(theme + "/page.html").toString(), theme},
        {theme + "/page.html", QUrl::fromLocalFile(theme + "/page.html").toString(), theme},
        {"sub\\deep.htm", QUrl::fromLocalFile(theme + "/sub/deep.htm").toString(), theme},
        {QUrl::fromLocalFile(theme + "/page.html").toString(), QUrl::fromLocalFile(theme + "/page.html").toString(),
         theme},
        // A page outside its theme folder is not shown, however it is named.
        {"../../elsewhere/other.html", "about:blank", ""},
        {outside + "/other.html", "about:blank", ""},
        {QUrl::fromLocalFile(outside + "/other.html").toString(), "about:blank", ""},
        {"linked.html", "about:blank", ""},
        // Addresses typed without their scheme, also once joined to the
        // theme folder on their way.
        {"www.example.org", "http://www.example.org", ""},
        {theme + "/www.example.org/news?id=3", "http://www.example.org/news?id=3", ""},
        {"example.org:8080/x", "http://example.org:8080/x", ""},
        {"192.168.1.20", "http://192.168.1.20", ""},
        // Nothing there: a blank page, never a guess at a host.
        {"missing.html", "about:blank", ""},
        {theme + "/missing.html", "about:blank", ""},
        {"javascript:alert(1)", "about:blank", ""},
        {"data:text/html,<b>x</b>", "about:blank", ""},
        {"file:///etc/hostname-that-is-not-there", "about:blank", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.source.toStdString());
        QString root = "unset";
        EXPECT_EQ(TfrmVtWeb::PageUrl(c.source, theme + "/", &root).toString(), c.url);
        EXPECT_EQ(root, c.root.isEmpty() ? QString() : QFileInfo(c.root).canonicalFilePath());
    }
}

// A private data root with the web themes the tests show, made current one
// at a time, inside a desktop session (placement and hook).
class WebWallpaperTest : public deskrig::DeskSessionTest<TfrmVtWeb>
{
protected:
    void SetUp() override
    {
        deskrig::DeskSessionTest<TfrmVtWeb>::SetUp();
        ASSERT_TRUE(m_home.isValid());
        InitPaths();
        SetExePath(m_home.path() + QStringLiteral("/prog/"));
        SetDesignerBuild(false);
        LoadCfg();
        IsShowDeskIcons = true;
        ASSERT_TRUE(server.start());
        // The server of the web that pages may load from, here.
        ASSERT_NE(WebProxy::Instance(), nullptr);
        WebProxy::Instance()->SetStandInHostForTests(PublicHost, QHostAddress::LocalHost);
    }
    void TearDown() override
    {
        window.reset();
        deskrig::DeskSessionTest<TfrmVtWeb>::TearDown();
        ConfigIni().close();
        SettingIni().close();
        ResetLang();
    }

    // A web theme whose page is the HTML, made the current theme.
    void webTheme(const QString &name, const QByteArray &html, const QString &src = "page.html")
    {
        const QString folder = ThemesPath() + name + "/";
        ASSERT_TRUE(WriteTestFile(folder + "theme.vnt", "{\"themeType\":2,\"src\":\"" + src.toUtf8() + "\"}"));
        ASSERT_TRUE(WriteTestFile(folder + "page.html", html));
        QImage dot(4, 4, QImage::Format_RGB32);
        dot.fill(Qt::red);
        ASSERT_TRUE(dot.save(folder + "dot.png"));
        ThemeName = name;
        SetCurThemeFolder(name);
    }
    // Shows the current theme's window and waits for its page.
    void showPage()
    {
        window = std::make_unique<TfrmVtWeb>(placement);
        ASSERT_NE(window->browser(), nullptr) << window->loadError().toStdString();
        bool loaded = false;
        // Later loads of the window must not reach this frame's variable.
        const QMetaObject::Connection watch =
            QObject::connect(window.get(), &TfrmVtWeb::loadFinished, [&](bool ok) { loaded = loaded || ok; });
        const std::shared_ptr<void> unwatch(nullptr, [watch](void *) { QObject::disconnect(watch); });
        window->showWindow();
        ASSERT_TRUE(waitUntil([&] { return loaded; }, PageMs));
        // The program's re-pin check, for a window manager slowed down by
        // the engine's start.
        ASSERT_TRUE(waitUntil([&] {
            placement->repinTick();
            return placement->isInPlace(window.get());
        }, 20000));
    }
    QString title() const { return window->browser()->title(); }
    // The folders of the data root under the HOME of now.
    static void reloadDataRoot()
    {
        ConfigIni().close();
        SettingIni().close();
        InitPaths();
        LoadCfg();
    }
    static QRgb screenPixel(int x, int y)
    {
        return QGuiApplication::primaryScreen()->grabWindow(0, x, y, 1, 1).toImage().pixel(0, 0) & 0xffffff;
    }

    // The address of a path on the server under the name of the web.
    QString publicUrl(const QString &path) const
    {
        return QStringLiteral("http://%1:%2%3").arg(PublicHost).arg(server.port()).arg(path);
    }

    static constexpr const char *PublicHost = "public.test";
    PrivateHome m_home;
    LocalHttpServer server;
};

TEST_F(WebWallpaperTest, TheFixtureThemeIsDrawnAndAClickThroughTheHookReachesThePage)
{
    // Plain themes never load the browser: nothing did before this window.
    EXPECT_FALSE(IsWebModuleLoaded());
    webTheme("Fixture", R"(<!doctype html><html><head><title>ready</title></head>
<body style="margin:0;background:#1e90ff">
<script>
document.addEventListener('mousedown', function (e) { document.title = 'down ' + e.clientX + ',' + e.clientY; });
</script></body></html>)");
    showPage();
    EXPECT_TRUE(IsWebModuleLoaded());
    EXPECT_EQ(title(), "ready");
    EXPECT_TRUE(window->browser()->url().isLocalFile());
    EXPECT_TRUE(waitUntil([&] { return screenPixel(960, 540) == 0x1e90ff; }, PageMs))
        << std::hex << screenPixel(960, 540);

    // Behind the icons the window takes no input of its own: the click
    // reaches the page only as the hook hands it on.
    xdotool({"mousemove", "300", "200", "click", "1"});
    EXPECT_TRUE(waitUntil([&] { return title() == "down 300,200"; }, 20000)) << title().toStdString();
}

TEST_F(WebWallpaperTest, ALocalPageLoadsFromItsFolderAndTheWebButReadsNoOtherFileAndGoesNowhereElse)
{
    LocalHttpServer::Reply data;
    data.body = "remote text";
    data.headers = {{"Access-Control-Allow-Origin", "*"}};
    server.setReply("/data", data);
    const QByteArray pngBytes = greenPng();
    LocalHttpServer::Reply image;
    image.body = pngBytes;
    image.contentType = "image/png";
    server.setReply("/img.png", image);
    LocalHttpServer::Reply script;
    script.body = "var fromTheWeb = 'ok';";
    script.contentType = "text/javascript";
    server.setReply("/script.js", script);
    const QString secret = m_home.path() + "/secret.txt";
    ASSERT_TRUE(WriteTestFile(secret, "not for themes"));

    const QByteArray page = R"(<!doctype html><html><head><title>checking</title></head><body><script>
var results = {};
var keys = ['own', 'ownread', 'other', 'remotedata', 'remoteimg', 'remotescript'];
function done(key, value) {
  if (key in results) return;
  results[key] = value;
  if (Object.keys(results).length < keys.length) return;
  document.title = keys.map(function (k) { return k + '=' + results[k]; }).join(' ');
  // Once the page has loaded whole, it tries to leave.
  setTimeout(function () { location.href = 'SERVER/away'; }, 300);
}
var own = new Image();
own.onload = function () { done('own', 'ok'); };
own.onerror = function () { done('own', 'blocked'); };
own.src = 'dot.png';
var mine = new XMLHttpRequest();
mine.onload = function () { done('ownread', mine.responseText == 'theme data' ? 'ok' : 'blocked'); };
mine.onerror = function () { done('ownread', 'blocked'); };
mine.open('GET', 'data.txt');
mine.send();
try {
  var x = new XMLHttpRequest();
  x.onload = function () { done('other', x.responseText.length ? 'read' : 'blocked'); };
  x.onerror = function () { done('other', 'blocked'); };
  x.open('GET', 'SECRET');
  x.send();
} catch (e) { done('other', 'blocked'); }
fetch('SERVER/data').then(function (r) { return r.text(); })
  .then(function (t) { done('remotedata', t == 'remote text' ? 'ok' : 'wrong'); },
        function () { done('remotedata', 'blocked'); });
var ri = new Image();
ri.onload = function () { done('remoteimg', ri.naturalWidth == 2 ? 'ok' : 'wrong'); };
ri.onerror = function () { done('remoteimg', 'blocked'); };
ri.src = 'SERVER/img.png';
var rs = document.createElement('script');
rs.onload = function () { done('remotescript', typeof fromTheWeb != 'undefined' ? fromTheWeb : 'wrong'); };
rs.onerror = function () { done('remotescript', 'blocked'); };
rs.src = 'SERVER/script.js';
document.head.appendChild(rs);
var frame = document.createElement('iframe');
frame.src = 'SERVER/frame';
document.body.appendChild(frame);
</script></body></html>)";
    QByteArray html = page;
    html.replace("SECRET", QUrl::fromLocalFile(secret).toEncoded());
    html.replace("SERVER", publicUrl("").toUtf8());
    webTheme("Guarded", html);
    ASSERT_TRUE(WriteTestFile(ThemesPath() + "Guarded/data.txt", "theme data"));
    showPage();
    EXPECT_TRUE(waitUntil([&] { return title() != "checking"; }, PageMs));
    EXPECT_EQ(title(), "own=ok ownread=ok other=blocked remotedata=ok remoteimg=ok remotescript=ok");
    // Neither a frame nor leaving the page reaches the server: the page
    // stays where it is.
    pump(1500);
    EXPECT_TRUE(window->browser()->url().isLocalFile()) << window->browser()->url().toString().toStdString();
    QStringList paths;
    for (const auto &r : server.requests())
        paths << QString::fromUtf8(r.path);
    paths.sort();
    EXPECT_EQ(paths, QStringList({"/data", "/img.png", "/script.js"}));
}

TEST_F(WebWallpaperTest, APagesWebRtcReachesNoServerAndTellsNoAddressOfTheMachine)
{
    // A STUN and TURN server on this machine: UDP, and TCP for TURN over TCP.
    QUdpSocket udp;
    ASSERT_TRUE(udp.bind(QHostAddress::LocalHost, 0));
    QTcpServer tcp;
    ASSERT_TRUE(tcp.listen(QHostAddress::LocalHost, 0));
    QByteArray received;
    QObject::connect(&udp, &QUdpSocket::readyRead, [&] {
        while (udp.hasPendingDatagrams()) {
            QByteArray datagram(int(udp.pendingDatagramSize()), 0);
            udp.readDatagram(datagram.data(), datagram.size());
            received += datagram;
        }
    });
    int connections = 0;
    QObject::connect(&tcp, &QTcpServer::newConnection, [&] {
        while (QTcpSocket *s = tcp.nextPendingConnection()) {
            ++connections;
            s->close();
        }
    });
    QByteArray page = R"(<!doctype html><html><head><title>gathering</title></head><body><script>
var out = [];
var finished = false;
function finish(why) {
  if (finished) return;
  finished = true;
  var sdp = '';
  try { sdp = pc.localDescription ? pc.localDescription.sdp : ''; } catch (e) {}
  document.title = 'done ' + why + ' ' + out.join(' | ') + ' || ' + sdp;
}
var pc = null;
var config = {iceServers: [
  {urls: 'stun:127.0.0.1:@UDP@'},
  {urls: ['turn:127.0.0.1:@UDP@?transport=udp', 'turn:127.0.0.1:@TCP@?transport=tcp'],
   username: 'u', credential: location.pathname}]};
// The page's own constructor, and a fresh one of a frame it makes.
var frame = document.createElement('iframe');
document.body.appendChild(frame);
var constructors = [window.RTCPeerConnection || window.webkitRTCPeerConnection,
                    frame.contentWindow.RTCPeerConnection, window[0].webkitRTCPeerConnection];
constructors.forEach(function (Peer, i) {
  try {
    var c = new Peer(config);
    if (!pc) pc = c;
    c.createDataChannel('d');
    c.onicecandidate = function (e) { if (e.candidate) out.push(e.candidate.candidate); else if (c == pc) finish('gathered'); };
    c.createOffer().then(function (o) { return c.setLocalDescription(o); })
      .catch(function (e) { out.push(i + ' error ' + e.name); });
  } catch (e) { out.push(i + ' no peer connection'); }
});
if (!pc) finish('none');
setTimeout(function () { finish('timeout'); }, 10000);
</script></body></html>)";
    page.replace("@UDP@", QByteArray::number(udp.localPort()));
    page.replace("@TCP@", QByteArray::number(tcp.serverPort()));
    webTheme("Rtc", page);
    showPage();
    ASSERT_TRUE(waitUntil([&] { return title().startsWith("done"); }, PageMs)) << title().toStdString();
    // Late packets of a gathering that went on.
    pump(2000);
    EXPECT_TRUE(received.isEmpty()) << received.toHex().toStdString();
    EXPECT_EQ(connections, 0) << title().toStdString();
    expectNoAddressOfTheMachineIn(title());
}

// Every way a page has to send something, from the page itself and from
// the frames it can make (one made by the parser, one by document.write,
// one whose document it opened again), aimed at listeners on this machine,
// by address and by a name that resolves to it: none receives anything, and
// WebRTC tells no address of the machine. The page still loads pictures,
// fonts, scripts and data of the web. A local page and a page of the web
// alike.
TEST_F(WebWallpaperTest, NoRoadOfAPageOrItsFramesReachesThisMachine)
{
    QTcpServer tcp;
    ASSERT_TRUE(tcp.listen(QHostAddress::LocalHost, 0));
    QUdpSocket udp;
    ASSERT_TRUE(udp.bind(QHostAddress::LocalHost, 0));
    QList<QPointer<QTcpSocket>> accepted;
    QByteArray tcpBytes;
    QObject::connect(&tcp, &QTcpServer::newConnection, [&] {
        while (QTcpSocket *s = tcp.nextPendingConnection()) {
            accepted << s;
            QObject::connect(s, &QTcpSocket::readyRead, [&tcpBytes, s] { tcpBytes += s->readAll().left(200); });
        }
    });
    QByteArray datagrams;
    QObject::connect(&udp, &QUdpSocket::readyRead, [&] {
        while (udp.hasPendingDatagrams()) {
            QByteArray d(int(udp.pendingDatagramSize()), 0);
            udp.readDatagram(d.data(), d.size());
            datagrams += d;
        }
    });

    // What the page may load from the web.
    const QByteArray pngBytes = greenPng();
    const auto reply = [](const QByteArray &body, const QByteArray &type) {
        LocalHttpServer::Reply r;
        r.body = body;
        r.contentType = type;
        r.headers = {{"Access-Control-Allow-Origin", "*"}};
        return r;
    };
    server.setReply("/web.png", reply(pngBytes, "image/png"));
    server.setReply("/web.js", reply("var fromTheWeb = 'ok';", "text/javascript"));
    server.setReply("/web.ttf",
                    reply(ReadTestFile(VT_SOURCE_DIR "/resources/Themes/Default/Fonts/VantoraClock-Thin.ttf"),
                          "font/ttf"));
    server.setReply("/web.txt", reply("remote text", "text/plain"));

    QByteArray page = R"(<!doctype html><html><head><meta charset="utf-8"><title>sending</title></head><body>
<iframe id="parsed"></iframe>
<script>document.write('<iframe id="written"></iframe>');</script>
<script>
var T = @TCP@, U = @UDP@, PUB = '@PUBLIC@';
var hosts = ['127.0.0.1', 'localhost'];
var peers = [], candidates = [], problems = [], got = {};
function roads(w, tag) {
  var d = w.document;
  hosts.forEach(function (h, hi) {
    var base = 'http://' + h + ':' + T + '/' + tag + '-' + hi;
    var tries = [
      function () { w.fetch(base + '/get').catch(function () {}); },
      function () { w.fetch(base + '/post', {method: 'POST', body: 'x', mode: 'no-cors'}).catch(function () {}); },
      function () { var x = new w.XMLHttpRequest(); x.open('POST', base + '/xhr'); x.send('x'); },
      function () {
        var sink = d.createElement('iframe'); sink.name = 'sink-' + tag + hi; d.body.appendChild(sink);
        var f = d.createElement('form'); f.method = 'post'; f.action = base + '/form'; f.target = sink.name;
        var i = d.createElement('input'); i.name = 'a'; i.value = 'b'; f.appendChild(i);
        d.body.appendChild(f); f.submit();
      },
      function () { new w.WebSocket('ws://' + h + ':' + T + '/ws'); },
      function () { var e = d.createElement('iframe'); e.src = base + '/frame'; d.body.appendChild(e); },
      function () { var e = d.createElement('img'); e.src = base + '/img'; d.body.appendChild(e); },
      function () { var e = d.createElement('script'); e.src = base + '/script'; d.body.appendChild(e); },
    ];
    [['stun:' + h + ':' + U], ['turn:' + h + ':' + U + '?transport=udp'],
     ['turn:' + h + ':' + T + '?transport=tcp'], ['turns:' + h + ':' + T + '?transport=tcp']].forEach(function (urls) {
      tries.push(function () {
        var Peer = w.RTCPeerConnection || w.webkitRTCPeerConnection;
        var pc = new Peer({iceServers: [{urls: urls, username: 'u', credential: tag}]});
        pc.createDataChannel('d');
        pc.onicecandidate = function (e) { if (e.candidate) candidates.push(e.candidate.candidate); };
        pc.createOffer().then(function (o) { return pc.setLocalDescription(o); })
          .then(function () { candidates.push(pc.localDescription.sdp); }, function () {});
        peers.push(pc);
      });
    });
    tries.forEach(function (t, i) { try { t(); } catch (e) { problems.push(tag + ' ' + i + ' ' + e.name); } });
  });
}
roads(window, 'top');
roads(document.getElementById('parsed').contentWindow, 'parsed');
roads(document.getElementById('written').contentWindow, 'written');
var opened = document.createElement('iframe');
document.body.appendChild(opened);
opened.contentDocument.open();
opened.contentDocument.write('<!doctype html><html><head></head><body></body></html>');
opened.contentDocument.close();
roads(opened.contentWindow, 'opened');

// The web.
var img = new Image();
img.onload = function () { got.picture = img.naturalWidth == 2 ? 'ok' : 'wrong'; };
img.onerror = function () { got.picture = 'blocked'; };
img.src = PUB + '/web.png';
var s = document.createElement('script');
s.onload = function () { got.script = typeof fromTheWeb != 'undefined' ? fromTheWeb : 'wrong'; };
s.onerror = function () { got.script = 'blocked'; };
s.src = PUB + '/web.js';
document.head.appendChild(s);
new FontFace('webfont', 'url(' + PUB + '/web.ttf)').load()
  .then(function () { got.font = 'ok'; }, function () { got.font = 'blocked'; });
fetch(PUB + '/web.txt').then(function (r) { return r.text(); })
  .then(function (t) { got.data = t == 'remote text' ? 'ok' : 'wrong'; }, function () { got.data = 'blocked'; });
// The server of the web by its own address is this machine.
fetch('http://127.0.0.1:' + PUB.split(':')[2] + '/web.txt').then(function () { got.byAddress = 'reached'; },
                                                                function () { got.byAddress = 'refused'; });
// Told once what the web gave has come, and the roads had 8 s.
var keys = ['picture', 'script', 'font', 'data', 'byAddress'], started = Date.now();
var told = setInterval(function () {
  if (Date.now() - started < 8000 || keys.some(function (k) { return !(k in got); })) return;
  clearInterval(told);
  document.title = 'done ' + keys.map(function (k) { return k + '=' + got[k]; }).join(' ') + ' || '
                   + problems.join(', ') + ' || ' + candidates.join(' | ');
}, 250);
</script></body></html>)";
    page.replace("@TCP@", QByteArray::number(tcp.serverPort()));
    page.replace("@UDP@", QByteArray::number(udp.localPort()));
    page.replace("@PUBLIC@", publicUrl("").toUtf8());

    LocalHttpServer::Reply html;
    html.body = page;
    html.contentType = "text/html; charset=utf-8";
    server.setReply("/page.html", html);
    const struct
    {
        const char *name;
        QString src;
    } pages[] = {
        {"a local page", "page.html"},
        {"a page of the web", publicUrl("/page.html")},
    };
    for (const auto &kind : pages) {
        SCOPED_TRACE(kind.name);
        window.reset();
        webTheme(QStringLiteral("Roads%1").arg(&kind - pages), page, kind.src);
        showPage();
        ASSERT_TRUE(waitUntil([&] { return title().startsWith("done"); }, PageMs)) << title().toStdString();
        pump(2000); // late packets and connections
        EXPECT_TRUE(title().startsWith("done picture=ok script=ok font=ok data=ok byAddress=refused ||"))
            << title().toStdString();
        EXPECT_EQ(accepted.size(), 0) << tcpBytes.toStdString();
        EXPECT_TRUE(datagrams.isEmpty()) << datagrams.toHex().toStdString();
        expectNoAddressOfTheMachineIn(title());
    }
    // What the page asked for of this machine was refused below it, by the
    // proxy: by address and by name.
    const QStringList refused = WebProxy::Instance()->refused();
    const QString port = QString::number(tcp.serverPort());
    EXPECT_TRUE(refused.contains("127.0.0.1:" + port)) << refused.join(' ').toStdString();
    EXPECT_TRUE(refused.contains("localhost:" + port)) << refused.join(' ').toStdString();
}

// Which destinations the proxy connects to: public addresses only, whatever
// the form of the address.
TEST(WebProxyPolicy, OnlyPublicAddressesOfTheInternetAreReached)
{
    const struct
    {
        const char *address;
        bool reached;
    } cases[] = {
        {"93.184.216.34", true},
        {"8.8.8.8", true},
        {"1.1.1.1", true},
        {"172.32.0.1", true},
        {"100.128.0.1", true},
        {"2606:4700:4700::1111", true},
        {"::ffff:93.184.216.34", true},
        {"64:ff9b::808:808", true},
        {"127.0.0.1", false},
        {"127.255.255.254", false},
        {"0.0.0.0", false},
        {"0.1.2.3", false},
        {"10.0.0.1", false},
        {"172.16.0.1", false},
        {"172.31.255.255", false},
        {"192.168.1.20", false},
        {"169.254.169.254", false},
        {"100.64.0.1", false},
        {"192.0.2.1", false},
        {"198.18.0.1", false},
        {"224.0.0.251", false},
        {"239.255.255.250", false},
        {"255.255.255.255", false},
        {"::1", false},
        {"::", false},
        {"::127.0.0.1", false},
        {"::ffff:127.0.0.1", false},
        {"::ffff:10.1.2.3", false},
        {"::ffff:169.254.1.1", false},
        {"64:ff9b::7f00:1", false},
        {"fe80::1", false},
        {"fec0::1", false},
        {"fc00::1", false},
        {"fd12:3456::1", false},
        {"ff02::1", false},
        {"2001:db8::1", false},
        {"2001:0:4136:e378::1", false},
        {"2002:7f00:1::1", false},
        {"2002:5db8:d822::1", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.address);
        const QHostAddress address(QString::fromLatin1(c.address));
        ASSERT_FALSE(address.isNull());
        EXPECT_EQ(WebProxy::IsPublicAddress(address), c.reached);
    }
    EXPECT_FALSE(WebProxy::IsPublicAddress(QHostAddress()));
}

// The engine's network road is the proxy's, whatever switches it inherited.
TEST(WebProxyPolicy, InheritedSwitchesCannotTakeTheEngineOffTheProxy)
{
    const QByteArray ours = "--proxy-server=http://127.0.0.1:4321 --proxy-bypass-list=<-loopback> "
                            "--force-webrtc-ip-handling-policy=disable_non_proxied_udp";
    const struct
    {
        const char *inherited;
        const char *kept;
    } cases[] = {
        {"", ""},
        {"--no-sandbox --disable-gpu", "--no-sandbox --disable-gpu "},
        {"--no-proxy-server", ""},
        {"--proxy-server=socks5://10.0.0.1:1080 --proxy-bypass-list=*", ""},
        {"--proxy-pac-url=http://x/p.pac --proxy-auto-detect --winhttp-proxy-resolver", ""},
        {"--force-webrtc-ip-handling-policy=default --webrtc-ip-handling-policy=default --lang=de", "--lang=de "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.inherited);
        EXPECT_EQ(WebEngineSwitches(c.inherited, 4321), QByteArray(c.kept) + ours);
        // Set twice (a module that failed to load once), the same.
        EXPECT_EQ(WebEngineSwitches(WebEngineSwitches(c.inherited, 4321), 4321), QByteArray(c.kept) + ours);
    }
}

TEST_F(WebWallpaperTest, APageThatGrowsWithoutEndIsStoppedAtTheCapAndTheWindowStays)
{
    webTheme("Grower", R"(<!doctype html><html><head><title>0</title></head><body><script>
var n = 0;
function grow() {
  for (var i = 0; i < 20000; i++) {
    var d = document.createElement('div');
    d.textContent = 'node number ' + n++;
    document.body.appendChild(d);
  }
  document.title = String(n);
}
setTimeout(function () { setInterval(grow, 10); }, 1500);
</script></body></html>)");
    showPage();
    // The cap is set above what this page took before it began to grow,
    // measured now, so that a slow or sanitised build stops it alike.
    const qint64 baseline = window->browser()->rendererMemory();
    ASSERT_GT(baseline, 0);
    ASSERT_EQ(title(), "0");
    const qint64 cap = baseline + (qint64(300) << 20);
    window->browser()->setMemoryCap(cap);
    QString stopped;
    QObject listening; // goes before what it writes to
    QObject::connect(window.get(), &TfrmVtWeb::pageStopped, &listening, [&](const QString &why) { stopped = why; });
    ASSERT_TRUE(waitUntil([&] { return !stopped.isEmpty(); }, 180000))
        << title().toStdString() << " " << (window->browser()->rendererMemory() >> 20) << " MB";
    EXPECT_TRUE(stopped.contains("page.html")) << stopped.toStdString();
    EXPECT_TRUE(stopped.contains("stopped")) << stopped.toStdString();
    // The window stays, black, and the page is not shown again by itself.
    pump(2000);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->browser()->url(), QUrl("about:blank"));
    EXPECT_LT(window->browser()->rendererMemory(), cap);
    EXPECT_TRUE(waitUntil([&] { return screenPixel(960, 540) == 0; }, 20000)) << std::hex << screenPixel(960, 540);
    // The next page shows.
    ASSERT_TRUE(WriteTestFile(ThemesPath() + "Grower/calm.html", "<html><body style='background:#1e90ff'></body></html>"));
    window->loadSource("calm.html");
    EXPECT_TRUE(waitUntil([&] { return screenPixel(960, 540) == 0x1e90ff; }, PageMs)) << std::hex << screenPixel(960, 540);
}

TEST_F(WebWallpaperTest, ThePageFollowsTheWindowOntoAChangedScreen)
{
    webTheme("Sized", R"(<!doctype html><html><head><title>size</title></head><body style="margin:0"><script>
function tell() { document.title = innerWidth + 'x' + innerHeight; }
addEventListener('resize', tell);
tell();
</script></body></html>)");
    showPage();
    const QSize first = window->size();
    EXPECT_TRUE(waitUntil([&] { return title() == QString("%1x%2").arg(first.width()).arg(first.height()); }, 20000))
        << title().toStdString();
    // What the window does when the screen changes its mode.
    window->setGeometry(QRect(0, 0, 1280, 720));
    EXPECT_TRUE(waitUntil([&] { return title() == "1280x720"; }, 20000)) << title().toStdString();
}

TEST_F(WebWallpaperTest, AThemeMadeFromALocalPageWorksFromItsPackageOnACleanDataRoot)
{
    // A page of its own folder with a style and a picture beside it.
    const QString site = m_home.path() + "/site";
    ASSERT_TRUE(WriteTestFile(site + "/index.html", R"(<!doctype html><html><head><title>site</title>
<link rel="stylesheet" href="style.css"></head><body></body></html>)"));
    ASSERT_TRUE(WriteTestFile(site + "/style.css", "body { margin: 0; background: url(img/bg.png); }"));
    QImage bg(8, 8, QImage::Format_RGB32);
    bg.fill(QColor(0x2e, 0x8b, 0x57));
    ASSERT_TRUE(QDir().mkpath(site + "/img"));
    ASSERT_TRUE(bg.save(site + "/img/bg.png"));
    NewThemeInput in;
    in.themeType = 2;
    in.source = site + "/index.html";
    in.title = "Site";
    in.folderName = "Site";
    ASSERT_TRUE(WriteNewTheme(in).ok);
    RecordingLauncher launcher; // the file manager that would show the package
    SetLauncher(&launcher);
    // Where no file manager shows the package, a box says where it is.
    ScriptedAsker asker(AskRequest::Ok);
    SetAsker(&asker);
    QString package;
    const bool packed = ExportThemePackage("Site", package);
    // The session bus answers whether a file manager showed it.
    vt_test::pump(1500);
    SetLauncher(nullptr);
    SetAsker(nullptr);
    ASSERT_TRUE(packed);
    // Another machine: none of this one's files, the package only.
    QTemporaryDir elsewhere;
    const QString carried = elsewhere.path() + "/Site.vnp";
    ASSERT_TRUE(QFile::copy(package, carried));
    ASSERT_TRUE(QDir(site).removeRecursively());
    PrivateHome clean;
    reloadDataRoot();
    ASSERT_FALSE(QFileInfo::exists(ThemesPath() + "Site"));
    QString installed;
    ASSERT_TRUE(ImportThemePackage(carried, installed));
    ASSERT_EQ(installed, "Site");
    ThemeName = installed;
    SetCurThemeFolder(installed);
    showPage();
    EXPECT_EQ(title(), "site");
    EXPECT_TRUE(window->browser()->url().toLocalFile().startsWith(QFileInfo(clean.path()).canonicalFilePath())
                || window->browser()->url().toLocalFile().startsWith(clean.path()))
        << window->browser()->url().toString().toStdString();
    EXPECT_TRUE(waitUntil([&] { return screenPixel(960, 540) == 0x2e8b57; }, PageMs))
        << std::hex << screenPixel(960, 540);
    window.reset();
}

TEST_F(WebWallpaperTest, AWebThemeWithoutAPictureGetsTheGallerysThumbnailOfItsPage)
{
    webTheme("Pictureless", R"(<!doctype html><html><head><title>p</title></head>
<body style="margin:0;background:#c71585"></body></html>)");
    QString saved;
    QObject listening; // goes before what it writes to
    window = std::make_unique<TfrmVtWeb>(placement);
    QObject::connect(window.get(), &TfrmVtWeb::thumbnailSaved, &listening, [&](const QString &name) { saved = name; });
    window->showWindow();
    ASSERT_TRUE(waitUntil([&] { return !saved.isEmpty(); }, PageMs));
    EXPECT_EQ(saved, "Pictureless");
    const QImage thumbnail(ThumbnailWorker::ThumbnailFile(ThumbnailWorker::ThumbnailFolder(), "Pictureless"));
    ASSERT_EQ(thumbnail.size(), QSize(gallery::ThumbSize, gallery::ThumbSize));
    const QColor middle = thumbnail.pixelColor(64, 40);
    EXPECT_NEAR(middle.red(), 0xc7, 12);
    EXPECT_NEAR(middle.green(), 0x15, 12);
    EXPECT_NEAR(middle.blue(), 0x85, 12);
    // The gallery shows it.
    TFrmChangeTheme gallery(nullptr);
    int index = -1;
    for (int i = 0; i < gallery.themes().size(); ++i)
        if (gallery.themes().at(i).folderName == "Pictureless")
            index = i;
    ASSERT_GE(index, 0);
    EXPECT_EQ(gallery.dg->thumbnail(index).pixelColor(64, 40).name(), middle.name());

    // A theme's own picture wins: no thumbnail is made of its page.
    saved.clear();
    window.reset();
    webTheme("Pictured", "<html><body style='background:#000'></body></html>");
    QImage own(64, 64, QImage::Format_RGB32);
    own.fill(Qt::yellow);
    ASSERT_TRUE(own.save(ThemesPath() + "Pictured/preview.jpg"));
    window = std::make_unique<TfrmVtWeb>(placement);
    QObject::connect(window.get(), &TfrmVtWeb::thumbnailSaved, &listening, [&](const QString &name) { saved = name; });
    window->showWindow();
    pump(4000);
    EXPECT_TRUE(saved.isEmpty());
}

TEST_F(WebWallpaperTest, AWebAddressIsShownAndNoWindowOpensFromIt)
{
    server.setText("/page", "");
    LocalHttpServer::Reply reply;
    reply.contentType = "text/html";
    reply.body = R"(<!doctype html><html><head><title>remote page</title></head><body>
<script>var w = window.open('about:blank'); document.title = 'remote page ' + (w ? 'opened' : 'no window');</script>
</body></html>)";
    server.setReply("/page", reply);
    webTheme("Remote", "", publicUrl("/page"));
    showPage();
    EXPECT_TRUE(waitUntil([&] { return title().startsWith("remote page "); }, PageMs));
    EXPECT_EQ(title(), "remote page no window");
    EXPECT_EQ(window->browser()->url(), QUrl(publicUrl("/page")));
}

TEST_F(WebWallpaperTest, ThePagePausesWhileAFullScreenWindowExists)
{
    FullScreenWatcher watcher; // its signal is what the window follows
    webTheme("Ticker", R"(<!doctype html><html><head><title>0</title></head><body><script>
var n = 0; setInterval(function () { n++; document.title = String(n); }, 50);
</script></body></html>)");
    showPage();
    ASSERT_TRUE(waitUntil([&] { return title().toInt() > 3; }, PageMs));

    Q_EMIT watcher.changed(true);
    EXPECT_TRUE(window->isPaused());
    pump(300);
    const QString frozen = title();
    pump(1000);
    EXPECT_EQ(title(), frozen);

    Q_EMIT watcher.changed(false);
    EXPECT_FALSE(window->isPaused());
    EXPECT_TRUE(waitUntil([&] { return title().toInt() > frozen.toInt() + 3; }, 20000));
}

TEST_F(WebWallpaperTest, ARightClickOnThePageOpensNoMenuOfTheBrowser)
{
    webTheme("Menu", R"(<!doctype html><html><head><title>menu</title></head>
<body style="margin:0;background:#204060"></body></html>)");
    // In front of the icons the page takes real input.
    IsShowDeskIcons = false;
    showPage();
    EXPECT_FALSE(window->mIsDeskmenuPopuped);
    xdotool({"mousemove", "500", "400", "click", "3"});
    EXPECT_TRUE(waitUntil([&] { return window->mIsDeskmenuPopuped; }, 20000));
    pump(300);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    xdotool({"key", "Escape"});
}

} // namespace
