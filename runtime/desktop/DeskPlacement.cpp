#include "runtime/desktop/DeskPlacement.h"

#include "platform/x11/X11Desktop.h"
#include "themes/ProgramConfig.h"

#include <QAbstractEventDispatcher>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <QWindow>

#include <algorithm>

using vt::x11::AllWorkspaces;
using vt::x11::StackMode;
using vt::x11::X11Desktop;

namespace {

// How often and how long a placement waits for the window manager to take
// a new window on.
constexpr int PendingIntervalMs = 50;
constexpr int PendingTries = 60;
// How long a window manager takes to raise a clicked window.
constexpr int RaiseSettleMs = 150;
// The least time from a placement to the next check on a change.
constexpr qint64 RepinPaceMs = 500;

QList<DeskPlacement *> &placements()
{
    static QList<DeskPlacement *> list;
    return list;
}

bool onX11()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

} // namespace

QList<unsigned long> OurWindowIds::all() const
{
    QList<unsigned long> ids;
    for (const auto &id : m_ids)
        if (const unsigned long v = id.load())
            ids.append(v);
    return ids;
}

DeskPlacement::DeskPlacement(QObject *parent) : QObject(parent), m_ids(std::make_shared<OurWindowIds>())
{
    if (onX11()) {
        m_x = std::make_unique<X11Desktop>();
        if (!m_x->isOpen())
            m_x.reset();
    }
    if (m_x) {
        m_x->watchProperties(m_x->root());
        auto *notifier = new QSocketNotifier(m_x->fileDescriptor(), QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this, &DeskPlacement::takeXEvents);
        // A reply read on this connection may bring events along, which then
        // wait in its queue with nothing left on the socket to tell of them.
        if (QAbstractEventDispatcher *loop = QAbstractEventDispatcher::instance())
            connect(loop, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
                if (m_x->hasQueuedEvents())
                    takeXEvents();
            });
    }
    placements().append(this);
}

DeskPlacement::~DeskPlacement()
{
    placements().removeAll(this);
}

DeskPlacement *DeskPlacement::instance()
{
    return placements().isEmpty() ? nullptr : placements().last();
}

unsigned long DeskPlacement::nativeId(QWidget *window) const
{
    if (!m_x || !window)
        return 0;
    return static_cast<unsigned long>(window->winId());
}

void DeskPlacement::prepareWindow(QWidget *window, ThemeWindowKind kind)
{
    if (!window)
        return;
    m_windows[size_t(kind)] = window;
    m_current = window;
    window->installEventFilter(this);
    connect(window, &QObject::destroyed, this, [this, kind] {
        // Only when no newer window of the kind took the slot meanwhile.
        if (m_windows[size_t(kind)].isNull())
            m_ids->set(kind, 0);
    });
    if (const unsigned long id = nativeId(window)) {
        m_x->makeDesktopWindow(id);
        m_ids->set(kind, id);
    }
}

bool DeskPlacement::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::WinIdChange) {
        auto *w = qobject_cast<QWidget *>(watched);
        for (size_t k = 0; k < m_windows.size(); ++k) {
            if (w && m_windows[k] == w) {
                // The toolkit made the native window anew: its type is back
                // to normal until it is set again.
                const unsigned long id = nativeId(w);
                if (id)
                    m_x->makeDesktopWindow(id);
                m_ids->set(ThemeWindowKind(k), id);
                m_lastGoodStacking.clear();
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

QWidget *DeskPlacement::window(ThemeWindowKind kind) const
{
    return m_windows[size_t(kind)].data();
}

ThemeWindowKind DeskPlacement::currentKind() const
{
    for (size_t k = 0; k < m_windows.size(); ++k)
        if (m_current && m_windows[k] == m_current)
            return ThemeWindowKind(k);
    return ThemeWindowKind::Desktop;
}

void DeskPlacement::DoPinToDesk(QWidget *window)
{
    if (!window)
        return;
    m_current = window;
    place(window);
}

void DeskPlacement::pinToDesk()
{
    if (m_current)
        place(m_current);
}

void DeskPlacement::place(QWidget *window)
{
    const unsigned long id = nativeId(window);
    if (!id)
        return;
    m_lastGoodStacking.clear();
    if (!m_x->clientList().contains(id)) {
        // Not managed yet (it was just mapped): restacking would be ignored.
        if (m_pending != window) {
            m_pending = window;
            m_pendingTries = 0;
        }
        if (m_pendingTries++ < PendingTries)
            QTimer::singleShot(PendingIntervalMs, this, [this] {
                if (QWidget *w = m_pending.data())
                    place(w);
            });
        return;
    }
    m_pending.clear();
    m_placed.start();
    m_host = m_x->findIconHost(m_ids->all());
    readHostFacts(id);
    if (hostHidesThemeBehind()) {
        // Behind this host the theme is never seen: it goes in front of the
        // icons for the session, as a double click would put it; a double
        // click puts it back, and the session keeps the user's choice.
        m_broughtInFront = true;
        IsShowDeskIcons = false;
        Q_EMIT iconsShownChanged(false);
        Q_EMIT themeInFrontOfHost(m_hostFacts.wmClass);
    }
    const bool behind = IsShowDeskIcons;
    if (m_x->clientInfo(id).workspace != AllWorkspaces)
        m_x->requestAllWorkspaces(id);
    m_x->setInputPassThrough(id, behind && (m_host || m_rootBackground));
    if (m_host)
        m_x->restack(id, m_host, behind ? StackMode::BelowSibling : StackMode::AboveSibling);
    else
        m_x->restack(id, 0, StackMode::BelowSibling);
    m_x->flush();
}

bool DeskPlacement::hostHidesThemeBehind() const
{
    return IsShowDeskIcons && m_host && !m_broughtInFront && IconHostHidesTheme(m_hostFacts);
}

void DeskPlacement::readHostFacts(unsigned long ours)
{
    const int rootPicture = m_hostFacts.showsRootPicture;
    const bool sameHost = m_host && m_host == m_factsHost;
    m_hostFacts = {};
    m_factsHost = m_host;
    if (!m_host)
        return;
    // Over the theme window's screen (a host may keep a window per monitor).
    const vt::x11::ClientLook look = m_x->clientLook(m_host, m_x->clientInfo(ours).frame);
    m_hostFacts.wmClass = look.wmClass;
    m_hostFacts.coversScreen = look.coversArea;
    m_hostFacts.argb = look.depth == 32;
    m_hostFacts.compositor = look.compositor;
    if (sameHost)
        m_hostFacts.showsRootPicture = rootPicture;
}

void DeskPlacement::readRootPictureShown()
{
    if (!m_host || m_hostFacts.showsRootPicture != -1)
        return;
    // The root picture against the host at a few spots where hosts put no
    // icons (they line them up from a corner). Read while nothing of ours
    // lies over the host: without a compositor a covered window's pixels
    // are those of the window over it.
    const QRect screen(QPoint(0, 0), m_x->clientInfo(m_host).frame.size());
    int matches = 0;
    int read = 0;
    for (const QPointF f : {QPointF(0.5, 0.5), QPointF(0.8, 0.3), QPointF(0.9, 0.9)}) {
        const QRect spot(int(screen.width() * f.x()), int(screen.height() * f.y()), 1, 1);
        const QImage root = m_x->rootBackgroundPixels(spot);
        const QImage host = m_x->windowPixels(m_host, spot);
        if (root.isNull() || host.isNull())
            continue;
        ++read;
        if ((root.pixel(0, 0) & 0xFFFFFF) == (host.pixel(0, 0) & 0xFFFFFF))
            ++matches;
    }
    if (read > 0)
        m_hostFacts.showsRootPicture = matches * 2 > read ? 1 : 0;
}

bool DeskPlacement::isCursorOnIcon(QPoint pos)
{
    if (!m_x || !m_host || !IsShowDeskIcons)
        return false;
    // Where the host is seen over the theme, the background is the root
    // picture or the theme; an opaque host shows its own.
    const bool seen = (m_hostFacts.argb && m_hostFacts.compositor) || m_hostFacts.showsRootPicture == 1;
    if (m_x->clientUnderPointer() != m_host)
        return false;
    if (!seen) {
        // A host that paints its own plain background over the theme: an
        // icon is where its pixels around the pointer are not that colour.
        // Behind a picture there is no telling: every press is the desktop's.
        constexpr qint64 PlainKeptMs = 2000;
        if (m_plainHost != m_host || !m_plainRead.isValid() || m_plainRead.elapsed() > PlainKeptMs) {
            const QRect screen(QPoint(0, 0), m_x->clientInfo(m_host).frame.size());
            m_plainBackground = HostPlainBackground(m_x->windowPixels(m_host, screen));
            m_plainHost = m_host;
            m_plainRead.start();
        }
        const std::optional<QRgb> plain = m_plainBackground;
        if (!plain)
            return false;
        const QRect box(pos - QPoint(PlainBoxHalf, PlainBoxHalf), QSize(2 * PlainBoxHalf + 1, 2 * PlainBoxHalf + 1));
        return !HostShowsPlainBackground(m_x->windowPixels(m_host, box), *plain);
    }
    constexpr int Half = 2;
    const QRect area(pos - QPoint(Half, Half), QSize(2 * Half + 1, 2 * Half + 1));
    QImage ours;
    if (QWidget *w = m_current.data()) {
        const qreal ratio = w->devicePixelRatioF();
        const QPoint local = w->mapFromGlobal(QPointF(pos.x() / ratio, pos.y() / ratio)).toPoint();
        ours = w->grab(QRect(local - QPoint(Half, Half), area.size())).toImage();
    }
    return !HostShowsBackground(m_x->windowPixels(m_host, area), m_x->rootBackgroundPixels(area), ours);
}

bool DeskPlacement::isInPlace(QWidget *window)
{
    const unsigned long id = nativeId(window);
    if (!id)
        return false;
    const QList<unsigned long> stacking = m_x->stackingList();
    const qsizetype at = stacking.indexOf(id);
    if (at < 0)
        return false;
    const bool behind = IsShowDeskIcons;
    if (m_x->clientInfo(id).workspace != AllWorkspaces)
        return false;
    const QList<unsigned long> ours = m_ids->all();
    const unsigned long hostBefore = m_host;
    m_host = m_x->findIconHost(ours);
    if (m_host != hostBefore)
        return false; // another host: placed anew, and its looks read
    if (m_x->isInputPassThrough(id) != (behind && (m_host || m_rootBackground)))
        return false;
    if (m_host) {
        const qsizetype hostAt = stacking.indexOf(m_host);
        const bool inPlace = behind ? at + 1 == hostAt : at == hostAt + 1;
        if (inPlace && behind)
            readRootPictureShown();
        return inPlace;
    }
    for (qsizetype i = 0; i < at; ++i)
        if (!ours.contains(stacking.at(i)))
            return false;
    return true;
}

void DeskPlacement::takeXEvents()
{
    if (!m_x || !m_x->takePropertyChanges() || m_checkQueued)
        return;
    m_checkQueued = true;
    // One check for a burst of changes (a window manager publishes both
    // lists at once, and a restart maps several windows). A placement
    // changes the lists itself: should a window manager never leave the
    // window where it is put, the checks after a placement keep the pace of
    // the old half-second poll instead of chasing their own changes.
    const qint64 sincePlaced = m_placed.isValid() ? m_placed.elapsed() : RepinPaceMs;
    QTimer::singleShot(int(std::max<qint64>(0, RepinPaceMs - sincePlaced)), this, [this] {
        m_checkQueued = false;
        ++m_checksOnChanges;
        repinTick();
    });
}

void DeskPlacement::repinTick()
{
    QWidget *w = m_current.data();
    if (!w || !m_x || !w->isVisible())
        return;
    // The check runs in both icon modes: a restarted file manager maps its
    // desktop on top of ours, which would hide a theme meant to cover it.
    const QList<unsigned long> stacking = m_x->stackingList();
    if (!m_lastGoodStacking.isEmpty() && stacking == m_lastGoodStacking && m_lastGoodIcons == IsShowDeskIcons)
        return;
    if (isInPlace(w)) {
        // Behind a host now seen to paint over the theme: in front instead.
        if (hostHidesThemeBehind()) {
            place(w);
            return;
        }
        m_lastGoodStacking = stacking;
        m_lastGoodIcons = IsShowDeskIcons;
        return;
    }
    place(w);
}

void DeskPlacement::setThemeIsRootBackground(bool on)
{
    if (m_rootBackground == on)
        return;
    m_rootBackground = on;
    // Whether the pointer goes through changed with it.
    m_lastGoodStacking.clear();
    if (QWidget *w = m_current.data(); w && m_x && w->isVisible())
        place(w);
}

void DeskPlacement::DoDblClickDesk()
{
    IsShowDeskIcons = !IsShowDeskIcons;
    pinToDesk();
    Q_EMIT iconsShownChanged(IsShowDeskIcons);
}

void DeskPlacement::openDesktopMenu(QWidget *window)
{
    const unsigned long id = nativeId(window);
    if (!id || IsShowDeskIcons)
        return;
    m_host = m_x->findIconHost(m_ids->all());
    // Only onto the host: beside its icons lies the bare root window, whose
    // click would open the window manager's menu instead.
    if (!m_x->clickThrough(id, 3, m_host))
        return;
    // The window manager raises the clicked host over the theme: put the
    // theme back once it has.
    QPointer<QWidget> w(window);
    QTimer::singleShot(RaiseSettleMs, this, [this, w] {
        if (w && !isInPlace(w))
            place(w);
    });
}

bool DeskPlacement::isCursorOnDesktop()
{
    if (!m_x)
        return false;
    const unsigned long client = m_x->clientUnderPointer();
    if (!client)
        return true; // the bare root window
    if (m_ids->all().contains(client))
        return true;
    return m_x->clientInfo(client).desktopType;
}

bool DeskPlacement::isCursorOnWindow(ThemeWindowKind kind)
{
    if (!m_x)
        return false;
    const unsigned long id = m_ids->get(kind);
    return id && m_x->clientUnderPointer() == id;
}
