// The web wallpaper in a private X session: which page a theme source names,
// a fixture web theme drawn on the screen and clicked through the desktop
// hook, a local page kept to its own theme folder (no other file, no remote
// address), the page paused while another program covers the screen, and
// no browser menu on a right click.
#include "runtime/desktop/FullScreenWatcher.h"
#include "runtime/web/FrmVtWeb.h"
#include "runtime/web/WebBrowser.h"
#include "runtime/web/WebModule.h"

#include "../desktop/DeskRig.h"
#include "support/LocalHttpServer.h"
#include "support/PrivateHome.h"
#include "support/QtPrinters.h"

#include "foundation/EditMode.h"
#include "foundation/IniStore.h"
#include "foundation/Lang.h"
#include "foundation/Paths.h"
#include "themes/ProgramConfig.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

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

TEST(WebPageUrl, NamesTheLocalFileOrTheAddressOfAThemeSource)
{
    PrivateHome home;
    const QString theme = home.path() + "/Themes/Web";
    const QString outside = home.path() + "/elsewhere";
    ASSERT_TRUE(WriteTestFile(theme + "/page.html", "<html></html>"));
    ASSERT_TRUE(WriteTestFile(theme + "/sub/deep.htm", "<html></html>"));
    ASSERT_TRUE(WriteTestFile(outside + "/other.html", "<html></html>"));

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
        // A page outside its theme folder reads only its own folder.
        {"../../elsewhere/other.html", QUrl::fromLocalFile(outside + "/other.html").toString(), outside},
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
        QObject::connect(window.get(), &TfrmVtWeb::loadFinished, [&](bool ok) { loaded = loaded || ok; });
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
    static QRgb screenPixel(int x, int y)
    {
        return QGuiApplication::primaryScreen()->grabWindow(0, x, y, 1, 1).toImage().pixel(0, 0) & 0xffffff;
    }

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

TEST_F(WebWallpaperTest, ALocalPageReadsItsOwnFolderButNoOtherFileAndNoRemoteAddress)
{
    server.setText("/data", "remote text");
    QImage png(2, 2, QImage::Format_RGB32);
    png.fill(Qt::green);
    QByteArray pngBytes;
    {
        QBuffer buffer(&pngBytes);
        buffer.open(QIODevice::WriteOnly);
        png.save(&buffer, "PNG");
    }
    LocalHttpServer::Reply image;
    image.body = pngBytes;
    image.contentType = "image/png";
    server.setReply("/img.png", image);
    const QString secret = m_home.path() + "/secret.txt";
    ASSERT_TRUE(WriteTestFile(secret, "not for themes"));

    const QByteArray page = R"(<!doctype html><html><head><title>checking</title></head><body><script>
var results = {};
var keys = ['own', 'ownread', 'other', 'remote', 'remoteimg'];
function done(key, value) {
  if (key in results) return;
  results[key] = value;
  if (Object.keys(results).length == keys.length)
    document.title = keys.map(function (k) { return k + '=' + results[k]; }).join(' ');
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
  .then(function () { done('remote', 'read'); }, function () { done('remote', 'blocked'); });
var ri = new Image();
ri.onload = function () { done('remoteimg', 'ok'); };
ri.onerror = function () { done('remoteimg', 'blocked'); };
ri.src = 'SERVER/img.png';
var frame = document.createElement('iframe');
frame.src = 'SERVER/frame';
document.body.appendChild(frame);
location.href = 'SERVER/away';
</script></body></html>)";
    QByteArray html = page;
    html.replace("SECRET", QUrl::fromLocalFile(secret).toEncoded());
    html.replace("SERVER", server.url("").toUtf8());
    webTheme("Guarded", html);
    ASSERT_TRUE(WriteTestFile(ThemesPath() + "Guarded/data.txt", "theme data"));
    showPage();
    EXPECT_TRUE(waitUntil([&] { return title() != "checking"; }, PageMs));
    EXPECT_EQ(title(), "own=ok ownread=ok other=blocked remote=blocked remoteimg=blocked");
    // Neither a frame nor leaving the page reaches the server: the page
    // stays where it is.
    pump(500);
    EXPECT_TRUE(window->browser()->url().isLocalFile()) << window->browser()->url().toString().toStdString();
    EXPECT_TRUE(server.requests().isEmpty()) << server.requests().size();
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
    webTheme("Remote", "", server.url("/page"));
    showPage();
    EXPECT_TRUE(waitUntil([&] { return title().startsWith("remote page "); }, PageMs));
    EXPECT_EQ(title(), "remote page no window");
    EXPECT_EQ(window->browser()->url(), QUrl(server.url("/page")));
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
