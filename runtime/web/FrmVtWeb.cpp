#include "runtime/web/FrmVtWeb.h"

#include "runtime/desktop/DeskPlacement.h"
#include "runtime/desktop/FullScreenWatcher.h"
#include "runtime/gallery/FirstFrame.h"
#include "runtime/gallery/FrmChangeTheme.h"
#include "runtime/web/WebModule.h"

#include "foundation/DebugLog.h"
#include "foundation/Lang.h"
#include "foundation/Paths.h"
#include "themes/ProgramConfig.h"
#include "themes/ThemeInfo.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QTimer>

namespace {

bool isInside(const QString &path, const QString &folder)
{
    QString root = QDir::cleanPath(folder);
    if (!root.endsWith(QLatin1Char('/')))
        root += QLatin1Char('/');
    return path.startsWith(root);
}

// "www.example.com", "example.com/page?x", "192.168.1.2:8080/": a host name
// of letters, digits, "-" and at least one dot (or a port) before the first
// "/", "?" or "#", whose last label is no file-name extension of a page.
bool looksLikeHostAddress(const QString &text)
{
    const qsizetype end = text.indexOf(QRegularExpression(QStringLiteral("[/?#]")));
    QString host = end < 0 ? text : text.left(end);
    static const QRegularExpression withPort(QStringLiteral("^(.*):[0-9]{1,5}$"));
    const auto port = withPort.match(host);
    if (port.hasMatch())
        host = port.captured(1);
    static const QRegularExpression name(QStringLiteral("^[A-Za-z0-9-]+(\\.[A-Za-z0-9-]+)*$"));
    if (!name.match(host).hasMatch())
        return false;
    if (!host.contains(QLatin1Char('.')))
        return port.hasMatch();
    static const QStringList pageExtensions{
        QStringLiteral("htm"),  QStringLiteral("html"), QStringLiteral("xhtml"), QStringLiteral("shtml"),
        QStringLiteral("svg"),  QStringLiteral("xml"),  QStringLiteral("php"),   QStringLiteral("js"),
        QStringLiteral("json"), QStringLiteral("txt"),  QStringLiteral("css"),   QStringLiteral("png"),
        QStringLiteral("jpg"),  QStringLiteral("gif"),  QStringLiteral("mp4"),   QStringLiteral("webm"),
    };
    return !pageExtensions.contains(host.section(QLatin1Char('.'), -1).toLower());
}

} // namespace

TfrmVtWeb::TfrmVtWeb(DeskPlacement *placement) : TFrmDeskBase(placement, ThemeWindowKind::Web)
{
    setWindowTitle(QStringLiteral("Vantora"));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);

    WebBrowserHooks hooks;
    hooks.contextMenu = [this](QPoint pos) { wbBeforeContextMenu(pos); };
    hooks.loadFinished = [this](bool ok) {
        if (ok)
            takeThumbnailSoon();
        Q_EMIT loadFinished(ok);
    };
    hooks.titleChanged = [this](const QString &title) { Q_EMIT titleChanged(title); };
    hooks.pageStopped = [this](const QString &reason) {
        tell(Lang(QStringLiteral("The web theme \"%1\" was stopped: %2.")).arg(themeTitle(), reason));
    };
    // Without a browser the window stays black; its first show tells why.
    m_wb = CreateWebBrowser(this, hooks, &m_loadError);
    if (m_wb) {
        m_wb->setMemoryCap(DefaultMemoryCap);
        if (QWidget *view = m_wb->view())
            view->setGeometry(rect());
    }
    // Paused while another program covers the screen: no timer of ours
    // runs, the watcher tells when it changes.
    if (FullScreenWatcher *watcher = FullScreenWatcher::instance())
        connect(watcher, &FullScreenWatcher::changed, this, &TfrmVtWeb::fullScreenChanged);
}

TfrmVtWeb::~TfrmVtWeb()
{
    m_isClosing = true;
    // The browser's view is a child of this window: it goes first, while
    // the window is whole.
    m_wb.reset();
}

QString TfrmVtWeb::themeTitle()
{
    TvtThemeInfo info;
    info.Init(CurThemeInfoFile());
    // A theme.vnt without a name leaves the class's default in place.
    return info.name.isEmpty() || info.name == TvtThemeInfo().name ? ThemeName : info.name;
}

QString TfrmVtWeb::CurrentThemeSource()
{
    TvtThemeInfo info;
    info.Init(CurThemeInfoFile());
    return info.src;
}

QUrl TfrmVtWeb::PageUrl(const QString &source, const QString &themeFolder, QString *localRoot)
{
    if (localRoot)
        localRoot->clear();
    const QString text = source.trimmed();
    if (text.isEmpty())
        return QUrl(QStringLiteral("about:blank"));

    // An address with a scheme.
    const QUrl asUrl(text, QUrl::StrictMode);
    const QString scheme = asUrl.scheme().toLower();
    if (text.contains(QLatin1String("://")) && (scheme == QLatin1String("http") || scheme == QLatin1String("https")))
        return asUrl;

    QString path = text;
    if (scheme == QLatin1String("file") && asUrl.isLocalFile())
        path = asUrl.toLocalFile();
    const QString folder = themeFolder.isEmpty() ? QString() : QDir::cleanPath(themeFolder);
    const QString full = CombinePath(folder, path);
    // A theme is downloaded: its page lies inside its folder, never elsewhere
    // on the machine, however it is named.
    QString refused;
    const QString page = folder.isEmpty() ? QString() : ThemeFileToRead(ThemeRead::WebPage, path, folder, &refused);
    if (!refused.isEmpty())
        return QUrl(QStringLiteral("about:blank"));
    if (!page.isEmpty()) {
        if (localRoot)
            *localRoot = QFileInfo(folder).canonicalFilePath();
        return QUrl::fromLocalFile(QFileInfo(page).absoluteFilePath());
    }

    // An address written without its scheme, as typed into the theme maker;
    // it may have been joined to the theme folder on its way here.
    QString rest = text;
    if (!folder.isEmpty() && isInside(full, folder) && !QFileInfo(text).isRelative())
        rest = full.mid(folder.size() + 1);
    if (looksLikeHostAddress(rest))
        return QUrl::fromUserInput(rest);
    return QUrl(QStringLiteral("about:blank"));
}

void TfrmVtWeb::showWindow()
{
    FormShow();
    if (m_wb && m_wb->view())
        m_wb->view()->setGeometry(rect());
    if (m_firstShow) {
        m_firstShow = false;
        if (!m_wb && !m_loadError.isEmpty())
            tell(Lang(QStringLiteral("The web theme \"%1\" is not shown: %2.")).arg(themeTitle(), m_loadError));
        loadSource(CurrentThemeSource());
    }
    fullScreenChanged(FullScreenActive.load());
}

void TfrmVtWeb::resizeEvent(QResizeEvent *event)
{
    TFrmDeskBase::resizeEvent(event);
    // The page follows the window onto a changed screen.
    if (m_wb && m_wb->view())
        m_wb->view()->setGeometry(rect());
}

void TfrmVtWeb::takeThumbnailSoon()
{
    // A web theme seldom comes with a picture of itself: the gallery then
    // shows the page as it was last shown here. A theme's own preview.jpg
    // always wins.
    if (!m_wb || m_wb->url().scheme() == QLatin1String("about"))
        return;
    const QString folderName = ThemeName;
    if (QFileInfo(ResolvePathCase(CurThemePath() + QStringLiteral("preview.jpg"))).isFile())
        return;
    if (!m_thumbnailTimer) {
        m_thumbnailTimer = new QTimer(this);
        m_thumbnailTimer->setSingleShot(true);
        m_thumbnailTimer->setInterval(gallery::PageSettleMs);
    }
    m_thumbnailTimer->disconnect();
    connect(m_thumbnailTimer, &QTimer::timeout, this, [this, folderName] {
        if (m_isClosing || !m_wb || !m_wb->view() || folderName != ThemeName || isPaused())
            return;
        const QImage page = m_wb->view()->grab().toImage();
        if (page.isNull())
            return;
        QString error;
        const QImage thumbnail = gallery::StoreFirstFrame(folderName, page, &error);
        if (thumbnail.isNull()) {
            DebugLog(QStringLiteral("web wallpaper: the thumbnail of %1 could not be saved: %2").arg(folderName, error));
            return;
        }
        if (TFrmChangeTheme *gallery = TFrmChangeTheme::openGallery())
            gallery->showThumbnail(folderName, thumbnail);
        Q_EMIT thumbnailSaved(folderName);
    });
    m_thumbnailTimer->start();
}

void TfrmVtWeb::tell(const QString &text)
{
    DebugLog(QStringLiteral("web wallpaper: %1").arg(text));
    if (m_notice)
        m_notice(text);
    Q_EMIT pageStopped(text);
}

void TfrmVtWeb::hideWindow()
{
    hide();
}

void TfrmVtWeb::loadSource(const QString &source)
{
    if (m_isClosing || !m_wb)
        return;
    QString root;
    const QUrl url = PageUrl(source, CurThemePath(), &root);
    if (url.toString() == QLatin1String("about:blank") && !source.trimmed().isEmpty())
        DebugLog(QStringLiteral("web wallpaper: no page at \"%1\"").arg(source));
    m_wb->load(url, root);
}

QWidget *TfrmVtWeb::wbHandle() const
{
    return m_wb ? m_wb->inputTarget() : nullptr;
}

bool TfrmVtWeb::isPaused() const
{
    return m_wb && m_wb->isPaused();
}

void TfrmVtWeb::fullScreenChanged(bool active)
{
    if (m_wb && !m_isClosing)
        m_wb->setPaused(active);
}

void TfrmVtWeb::wbBeforeContextMenu(QPoint)
{
    // The page's own menu is never shown: the desktop's opens where the
    // pointer is (a second right click closes the first menu and opens it
    // again, as the desktop does).
    if (DeskPlacement *p = placement())
        p->openDesktopMenu(this);
    mIsDeskmenuPopuped = true;
}

std::unique_ptr<IWebWindow> WebWindowFactory::createWebWindow()
{
    return std::make_unique<TfrmVtWeb>();
}

QString WebWindowFactory::webThemeRefusal() const
{
    return WebSandboxRefusal();
}
