#pragma once
// What the web wallpaper needs of a browser, and how it gets one.
//
// The browser engine is large (a Chromium of its own, with helper processes),
// so it lives in a module of its own, vantora-web.so beside the program, that
// is loaded the first time a web theme is shown: plain and video themes never
// load it. The module exports one C function that makes a browser control;
// everything crossing the boundary is declared here, with no browser type in
// it, so the program itself never links the engine.
#include <QPoint>
#include <QString>
#include <QUrl>

#include <functional>

class QWidget;

// Raised whenever what crosses the boundary changes: a module of another
// build is refused instead of being called wrongly.
inline constexpr int WebBrowserInterfaceVersion = 2;

// What the browser tells its window. Called on the user-interface thread.
struct WebBrowserHooks
{
    // A right click on the page: the browser shows no menu of its own; the
    // position is on the screen.
    std::function<void(QPoint globalPos)> contextMenu;
    std::function<void(bool ok)> loadFinished;
    std::function<void(const QString &title)> titleChanged;
    // The page was stopped by the browser (its renderer grew past the memory
    // cap); the reason is a sentence for the log and the user. The view
    // stays blank until another page is loaded.
    std::function<void(const QString &reason)> pageStopped;
};

class IWebBrowser
{
public:
    virtual ~IWebBrowser() = default;

    // The browser control, a child of the parent it was made with.
    virtual QWidget *view() const = 0;
    // The widget that takes the page's mouse input (the render surface).
    virtual QWidget *inputTarget() const = 0;

    // Shows a page. localRoot: for a local page, the one folder it may read
    // (its theme folder); a local page reads no file outside that folder and
    // navigates nowhere else, but may load pictures, fonts, scripts and data
    // from http(s) addresses. Empty for a web address.
    virtual void load(const QUrl &url, const QString &localRoot) = 0;
    virtual QUrl url() const = 0;
    virtual QString title() const = 0;

    // A paused page runs no script timers and draws nothing (another program
    // covers the screen); it goes on where it was when resumed.
    virtual void setPaused(bool paused) = 0;
    virtual bool isPaused() const = 0;

    // The most memory (resident, in bytes) the page's renderer may take;
    // past it the page is stopped (WebBrowserHooks::pageStopped). 0: no cap.
    virtual void setMemoryCap(qint64 bytes) = 0;
    // What the page's renderer takes now (resident, in bytes); 0 while it
    // has none.
    virtual qint64 rendererMemory() const = 0;
};

// The module's one export:
//   IWebBrowser *vt_create_web_browser(int interfaceVersion, QWidget *parent,
//                                      const WebBrowserHooks *hooks);
// null when the version differs or no browser can be made.
#define VT_WEB_BROWSER_ENTRY "vt_create_web_browser"
using CreateWebBrowserFn = IWebBrowser *(*)(int, QWidget *, const WebBrowserHooks *);
