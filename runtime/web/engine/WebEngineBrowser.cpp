// The browser module (vantora-web.so): the web wallpaper's browser control
// over Qt WebEngine, loaded by the program only when a web theme is shown.
// Nothing of the program's own libraries is linked in: the module knows the
// program only through runtime/web/WebBrowser.h.
//
// What a theme's page may do is held tight, as for any downloaded content:
// - a local page reads only its own theme folder and navigates nowhere else
//   (the page stays where it is); it may load pictures, fonts, scripts and
//   data from http(s) addresses, as pages made for the web do;
// - its network road is the program's proxy (runtime/web/WebProxy.h),
//   which the program sets with the engine's switches before the module
//   makes its first page: no request of a page or of any of its frames
//   reaches this machine or an address of its networks, and WebRTC sends
//   nothing but through the proxy (no UDP, no local address in an offer);
// - no page opens windows, downloads files or is granted a permission
//   (camera, microphone, location, notifications, screen capture, file
//   system, protocol handlers);
// - a page whose renderer grows past the memory cap is stopped;
// - the browser shows no menu of its own: a right click goes to the window.
#include "runtime/web/WebBrowser.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QPointer>
#include <QWebEngineDownloadRequest>
#include <QWebEngineFileSystemAccessRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineRegisterProtocolHandlerRequest>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QTimer>
#include <QWebEngineView>

#include <utility>

#include <signal.h>
#include <unistd.h>

// The toolkit's program-wide shared GL context, exported by QtGui but
// declared only in its private headers.
Q_GUI_EXPORT QOpenGLContext *qt_gl_global_share_context();
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext *context);

namespace {

// The engine shares its pictures with the toolkit through one GL context
// made at program start when asked for beforehand. The program does not ask
// (plain themes never need GL), so the module makes that context the first
// time it is loaded, before the engine starts. Without it the engine cannot
// start at all (it ends the process), so no browser is made then.
bool ensureShareContext()
{
    if (qt_gl_global_share_context())
        return true;
    auto *context = new QOpenGLContext(qGuiApp);
    if (!context->create()) {
        delete context;
        return false;
    }
    qt_gl_set_global_share_context(context);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    return true;
}

bool isInside(const QString &path, const QString &root)
{
    return path == root || path.startsWith(root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/'));
}

// Refuses what a local page must not reach: every navigation (of the page
// or of a frame in it) but to files inside its folder, and every other
// request but those of files inside its folder, of http(s) addresses and of
// data the page made itself. Runs on the user-interface thread.
class LocalPageGuard : public QWebEngineUrlRequestInterceptor
{
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    // Empty: the page is a web address and the engine's own rules apply.
    void setRoot(const QString &root)
    {
        m_root = root.isEmpty() ? QString() : QFileInfo(root).canonicalFilePath();
        m_local = !root.isEmpty();
    }

    bool allowsNavigation(const QUrl &url) const
    {
        if (!m_local)
            return true;
        const QString scheme = url.scheme();
        if (scheme == QLatin1String("about") || scheme == QLatin1String("data") || scheme == QLatin1String("blob"))
            return true;
        return isOwnFile(url);
    }

    bool allowsResource(const QUrl &url) const
    {
        if (!m_local)
            return true;
        const QString scheme = url.scheme();
        if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
            return true;
        return allowsNavigation(url);
    }

    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        const auto type = info.resourceType();
        const bool navigation = type == QWebEngineUrlRequestInfo::ResourceTypeMainFrame
                                || type == QWebEngineUrlRequestInfo::ResourceTypeSubFrame;
        if (!(navigation ? allowsNavigation(info.requestUrl()) : allowsResource(info.requestUrl())))
            info.block(true);
    }

private:
    bool isOwnFile(const QUrl &url) const
    {
        if (url.scheme() != QLatin1String("file") || m_root.isEmpty())
            return false;
        // Links and the ".." of a path are followed before the check.
        const QString path = QFileInfo(url.toLocalFile()).canonicalFilePath();
        return !path.isEmpty() && isInside(path, m_root);
    }

    QString m_root;
    bool m_local = false;
};

class WallpaperPage : public QWebEnginePage
{
public:
    WallpaperPage(QWebEngineProfile *profile, QObject *parent) : QWebEnginePage(profile, parent)
    {
        m_guard = new LocalPageGuard(this);
        setUrlRequestInterceptor(m_guard);
        connect(this, &QWebEnginePage::featurePermissionRequested, this,
                [this](const QUrl &origin, QWebEnginePage::Feature feature) {
                    setFeaturePermission(origin, feature, QWebEnginePage::PermissionDeniedByUser);
                });
        connect(this, &QWebEnginePage::fileSystemAccessRequested, this,
                [](QWebEngineFileSystemAccessRequest request) { request.reject(); });
        connect(this, &QWebEnginePage::registerProtocolHandlerRequested, this,
                [](QWebEngineRegisterProtocolHandlerRequest request) { request.reject(); });
    }

    LocalPageGuard *guard() const { return m_guard; }

protected:
    // No page opens a window (pop-ups, target="_blank", window.open).
    QWebEnginePage *createWindow(WebWindowType) override { return nullptr; }
    // A local page that tries to leave its folder stays where it is (a
    // refused request would put an error page in its place).
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool) override
    {
        return m_guard->allowsNavigation(url);
    }

private:
    LocalPageGuard *m_guard = nullptr;
};

// One profile for every page of the program: nothing stored on disk.
QWebEngineProfile *wallpaperProfile()
{
    static QPointer<QWebEngineProfile> profile;
    if (!profile) {
        profile = new QWebEngineProfile(qApp);
        profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
        profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        profile->setSpellCheckEnabled(false);
        QObject::connect(profile, &QWebEngineProfile::downloadRequested, profile,
                         [](QWebEngineDownloadRequest *download) { download->cancel(); });
        QWebEngineSettings *s = profile->settings();
        // Local pages load pictures, fonts, scripts and data from the web
        // like pages made for it (the engine refuses every such request
        // otherwise); where they may go stays the guard's affair.
        s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
        // Local pages may ask for files (their pictures, scripts, data);
        // the guard lets through only those of the page's own folder.
        s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
        s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
        s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
        s->setAttribute(QWebEngineSettings::JavascriptCanPaste, false);
        s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
        s->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
        s->setAttribute(QWebEngineSettings::ScreenCaptureEnabled, false);
        s->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);
        s->setAttribute(QWebEngineSettings::ShowScrollBars, false);
        s->setAttribute(QWebEngineSettings::WebRTCPublicInterfacesOnly, true);
    }
    return profile;
}

class WebEngineBrowser : public IWebBrowser
{
public:
    WebEngineBrowser(QWidget *parent, const WebBrowserHooks &hooks) : m_hooks(hooks)
    {
        m_view = new QWebEngineView(parent);
        m_page = new WallpaperPage(wallpaperProfile(), m_view);
        m_page->setBackgroundColor(Qt::black);
        m_view->setPage(m_page);
        m_view->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(m_view, &QWidget::customContextMenuRequested, m_view, [this](const QPoint &pos) {
            if (m_hooks.contextMenu)
                m_hooks.contextMenu(m_view->mapToGlobal(pos));
        });
        QObject::connect(m_page, &QWebEnginePage::loadFinished, m_view, [this](bool ok) {
            if (m_hooks.loadFinished)
                m_hooks.loadFinished(ok);
        });
        QObject::connect(m_page, &QWebEnginePage::titleChanged, m_view, [this](const QString &title) {
            if (m_hooks.titleChanged)
                m_hooks.titleChanged(title);
        });
        // The renderer's size is looked at once a second: a page that grows
        // without end (millions of nodes, a leak) fills the machine's memory
        // long before the engine minds.
        m_memoryCheck = new QTimer(m_view);
        m_memoryCheck->setInterval(MemoryCheckMs);
        QObject::connect(m_memoryCheck, &QTimer::timeout, m_view, [this] { checkMemory(); });
        QObject::connect(m_page, &QWebEnginePage::renderProcessTerminated, m_view,
                         [this](QWebEnginePage::RenderProcessTerminationStatus, int) { pageEnded(); });
        m_memoryCheck->start();
    }

    // The view (and with it the page) belongs to the parent widget; only a
    // browser whose parent still lives frees it.
    ~WebEngineBrowser() override
    {
        if (m_view)
            delete m_view.data();
    }

    QWidget *view() const override { return m_view; }
    QWidget *inputTarget() const override
    {
        if (!m_view)
            return nullptr;
        QWidget *proxy = m_view->focusProxy();
        return proxy ? proxy : m_view.data();
    }

    void load(const QUrl &url, const QString &localRoot) override
    {
        if (!m_view)
            return;
        if (m_paused)
            setPaused(false);
        if (std::exchange(m_stopping, false))
            m_view->show();
        m_page->guard()->setRoot(url.isLocalFile() ? localRoot : QString());
        m_page->load(url);
    }
    QUrl url() const override { return m_page ? m_page->url() : QUrl(); }
    QString title() const override { return m_page ? m_page->title() : QString(); }

    void setPaused(bool paused) override
    {
        if (!m_page || paused == m_paused)
            return;
        m_paused = paused;
        if (paused) {
            // Only a hidden page may be frozen.
            m_page->setVisible(false);
            m_page->setLifecycleState(QWebEnginePage::LifecycleState::Frozen);
        } else {
            m_page->setLifecycleState(QWebEnginePage::LifecycleState::Active);
            m_page->setVisible(m_view->isVisible());
        }
    }
    bool isPaused() const override { return m_paused; }

    void setMemoryCap(qint64 bytes) override { m_memoryCap = bytes; }
    qint64 rendererMemory() const override
    {
        if (!m_page)
            return 0;
        return residentBytes(m_page->renderProcessPid());
    }

private:
    static constexpr int MemoryCheckMs = 1000;

    // The resident size of a process (the second field of its statm, in
    // pages); 0 when it cannot be read.
    static qint64 residentBytes(qint64 pid)
    {
        if (pid <= 0)
            return 0;
        QFile statm(QStringLiteral("/proc/%1/statm").arg(pid));
        if (!statm.open(QIODevice::ReadOnly))
            return 0;
        const QList<QByteArray> fields = statm.readAll().simplified().split(' ');
        if (fields.size() < 2)
            return 0;
        return fields.at(1).toLongLong() * qint64(sysconf(_SC_PAGESIZE));
    }

    void checkMemory()
    {
        if (!m_page || m_memoryCap <= 0 || m_stopping)
            return;
        const qint64 pid = m_page->renderProcessPid();
        const qint64 used = residentBytes(pid);
        if (used <= m_memoryCap)
            return;
        // The renderer is ended: a page that grows without end answers no
        // request to stop, and the memory is only given back with the
        // process. The page belongs to this program's engine alone.
        m_stopping = true;
        m_stopReason = QStringLiteral("its page %1 took %2 MB, more than the %3 MB a wallpaper may take")
                           .arg(m_page->url().toDisplayString(), QString::number(used >> 20),
                                QString::number(m_memoryCap >> 20));
        if (::kill(pid_t(pid), SIGKILL) != 0)
            pageEnded();
    }

    // The renderer is gone (stopped here, or it crashed): the view stays
    // blank, and a page that was stopped is not shown again by itself.
    void pageEnded()
    {
        if (!m_stopping || m_stopReason.isEmpty())
            return;
        const QString reason = std::exchange(m_stopReason, QString());
        // The view of an ended renderer shows white: the window's own black
        // shows instead until another page is loaded. The blank page is
        // loaded later, not from inside the engine's report of the ended
        // renderer, where a load may find the page half torn down.
        m_view->hide();
        QTimer::singleShot(0, m_view, [this] {
            if (!m_page || !m_stopping)
                return;
            m_page->guard()->setRoot(QString());
            m_page->setUrl(QUrl(QStringLiteral("about:blank")));
        });
        if (m_hooks.pageStopped)
            m_hooks.pageStopped(reason);
    }

    WebBrowserHooks m_hooks;
    QPointer<QWebEngineView> m_view;
    QPointer<WallpaperPage> m_page;
    QTimer *m_memoryCheck = nullptr;
    qint64 m_memoryCap = 0;
    bool m_stopping = false;
    QString m_stopReason;
    bool m_paused = false;
};

} // namespace

extern "C" Q_DECL_EXPORT IWebBrowser *vt_create_web_browser(int interfaceVersion, QWidget *parent,
                                                             const WebBrowserHooks *hooks)
{
    if (interfaceVersion != WebBrowserInterfaceVersion || !qGuiApp || !ensureShareContext())
        return nullptr;
    return new WebEngineBrowser(parent, hooks ? *hooks : WebBrowserHooks{});
}
