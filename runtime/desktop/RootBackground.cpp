/*
 * Turns the theme's scene into the root window's background while a suitable icon host is present,
 * and undoes it afterwards. Window events, icon visibility and X desktop changes start
 * m_hostTimer, whose checkRoute() compares wanted() with m_active and calls start() or stop().
 * While active, each paint of the viewport asks for a feed, which renders the scene into an image
 * of the root's size and uploads it if it changed. The X connection is opened by the first check,
 * and m_root stays null if that fails, which keeps the route off.
 */
#include "runtime/desktop/RootBackground.h"

#include "runtime/desktop/DeskPlacement.h"

#include "foundation/DebugLog.h"
#include "platform/ui/Control.h"
#include "platform/ui/Scene.h"
#include "platform/x11/RootPixmap.h"
#include "themes/ProgramConfig.h"

#include <QAbstractEventDispatcher>
#include <QEvent>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QPainter>
#include <QSocketNotifier>
#include <QWidget>

#include <algorithm>

using vt::x11::DesktopHost;
using vt::x11::RootPixmap;

namespace {

// WM_CLASS names of icon hosts that draw the root's background under their
// icons.
constexpr const char *RootDrawingHosts[] = {"idesk"};

} // namespace

bool RootBackground::hostDrawsRootBackground(const DesktopHost &host)
{
    for (const char *name : RootDrawingHosts) {
        const QLatin1String n(name);
        if (host.instanceName.compare(n, Qt::CaseInsensitive) == 0 || host.className.compare(n, Qt::CaseInsensitive) == 0)
            return true;
    }
    // Only a host with both names empty gets here as a match; one that names itself anything
    // outside the table is refused, managed or not.
    return !host.managed && host.instanceName.isEmpty() && host.className.isEmpty();
}

RootBackground::RootBackground(QWidget *window, vt::ui::Scene *scene, QWidget *viewport, DeskPlacement *placement)
    : m_window(window), m_scene(scene), m_viewport(viewport),
      m_placement(placement ? placement : DeskPlacement::instance())
{
    m_feedTimer.setSingleShot(true);
    connect(&m_feedTimer, &QTimer::timeout, this, &RootBackground::feed);
    m_hostTimer.setSingleShot(true);
    m_hostTimer.setInterval(HostCheckDelayMs);
    connect(&m_hostTimer, &QTimer::timeout, this, &RootBackground::checkRoute);
    // Without X11 or one of the three objects, no filter is installed and m_onX11 stays false, so
    // even a direct checkRoute() opens nothing.
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !window || !scene || !viewport)
        return;
    m_onX11 = true;
    window->installEventFilter(this);
    viewport->installEventFilter(this);
    if (m_placement)
        connect(m_placement.data(), &DeskPlacement::iconsShownChanged, this, [this] { m_hostTimer.start(); });
    m_hostTimer.start();
}

RootBackground::~RootBackground()
{
    stop();
}

void RootBackground::openRoot()
{
    if (m_root || !m_onX11)
        return;
    // Cleared before the attempt, so a connection that fails is not tried again at every check;
    // after a success m_root itself stops a second opening.
    m_onX11 = false;
    auto root = std::make_unique<RootPixmap>();
    if (!root->isOpen())
        return;
    m_root = std::move(root);
    auto *notifier = new QSocketNotifier(m_root->fileDescriptor(), QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &RootBackground::takeXEvents);
    // A reply may bring events along that then wait with nothing on the
    // socket to tell of them.
    if (QAbstractEventDispatcher *loop = QAbstractEventDispatcher::instance())
        connect(loop, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
            if (m_root && m_root->hasQueuedEvents())
                takeXEvents();
        });
}

void RootBackground::takeXEvents()
{
    // A running timer is left alone, so a steady stream of X changes cannot keep pushing the check
    // back. Window events in eventFilter() do restart it.
    if (m_root && m_root->takeDesktopChanges() && !m_hostTimer.isActive())
        m_hostTimer.start();
}

bool RootBackground::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_viewport && event->type() == QEvent::Paint) {
        if (m_active)
            scheduleFeed();
    } else if (watched == m_window) {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::WinIdChange:
            m_hostTimer.start();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

bool RootBackground::wanted()
{
    // The local conditions come first, so the X server is asked for its hosts only when the answer
    // can matter.
    if (!m_root || !m_window || !m_scene || !m_window->isVisible() || !IsShowDeskIcons)
        return false;
    const QList<unsigned long> ours = m_placement ? m_placement->ourWindows()->all() : QList<unsigned long>{};
    const QList<DesktopHost> hosts = m_root->desktopHosts(ours);
    return std::any_of(hosts.cbegin(), hosts.cend(), &RootBackground::hostDrawsRootBackground);
}

void RootBackground::checkRoute()
{
    openRoot();
    const bool want = wanted();
    if (want && !m_active)
        start();
    else if (!want && m_active)
        stop();
    else if (m_active)
        // The window may have been made anew, without its shape.
        m_root->setShownOnScreen(m_window->winId(), false);
}

void RootBackground::start()
{
    DebugTrace(QStringLiteral("the icon host draws the root's background: the theme becomes the root's background"));
    m_active = true;
    // An empty m_shown differs from any rendered picture, so the first feed of each activation
    // uploads even if the theme looks as it did last time.
    m_shown = QImage();
    if (m_placement)
        m_placement->setThemeIsRootBackground(true);
    m_root->setShownOnScreen(m_window->winId(), false);
    feed();
}

void RootBackground::stop()
{
    // The timers stop even when the route is inactive, as a pending check could otherwise still
    // start it.
    m_feedTimer.stop();
    m_hostTimer.stop();
    if (!m_active)
        return;
    m_active = false;
    m_shown = QImage();
    if (m_placement)
        m_placement->setThemeIsRootBackground(false);
    if (m_root) {
        // winId() would create a native window for a widget that has none, so a window not created
        // or already torn down is skipped; the root's old background is restored either way.
        if (m_window && m_window->testAttribute(Qt::WA_WState_Created))
            m_root->setShownOnScreen(m_window->winId(), true);
        m_root->restore();
    }
    DebugTrace(QStringLiteral("the theme is no longer the root's background"));
}

void RootBackground::scheduleFeed()
{
    if (m_feedTimer.isActive())
        return; // the coming feed takes this change along
    // With the last feed 120 ms ago the timer waits 380 ms; after 700 ms, or before any feed, it
    // waits 0 and fires on the next pass of the event loop.
    const qint64 since = m_lastFeed.isValid() ? m_lastFeed.elapsed() : MinFeedIntervalMs;
    m_feedTimer.start(int(std::max<qint64>(0, MinFeedIntervalMs - since)));
}

void RootBackground::feed()
{
    if (!m_active || !m_scene || !m_window)
        return;
    // Counted from the start of the feed, and also for feeds that end without an upload, so
    // unchanged pictures are limited to the same rate.
    m_lastFeed.start();
    QColor background(Qt::black);
    if (auto *view = qobject_cast<QGraphicsView *>(m_viewport ? m_viewport->parentWidget() : nullptr))
        background = view->backgroundBrush().color();
    // The root spans every screen; the window lies on one of them.
    const QSize rootSize = m_root->rootSize();
    if (rootSize.isEmpty())
        return;
    const qreal ratio = m_window->devicePixelRatioF();
    // The root is measured in device pixels, the scene in the window's logical units: a window
    // 1280 wide at ratio 1.5 fills 1920 pixels of the picture. Whatever lies outside the target
    // keeps the fill colour.
    const QRectF target(QPointF(m_window->pos()) * ratio, QSizeF(m_window->size()) * ratio);
    QImage picture(rootSize, QImage::Format_RGB32);
    picture.fill(background);
    {
        // The inner scope ends the painter before the picture is compared, uploaded and shared
        // with m_shown.
        QPainter painter(&picture);
        m_scene->render(&painter, target, QRectF(QPointF(0, 0), QSizeF(m_window->size())), Qt::IgnoreAspectRatio);
    }
    if (picture == m_shown) {
        ++m_unchanged;
        return;
    }
    if (m_root->show(picture)) {
        m_shown = picture;
        ++m_uploads;
    } else if (!m_failed) {
        // Logged once per object. m_shown keeps its old value, so later feeds still try to upload.
        m_failed = true;
        DebugLog(QStringLiteral("the theme cannot become the root's background: the screen is not of a depth it "
                                "can upload to"));
    }
}
