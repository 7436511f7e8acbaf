/*
 * Joins two inputs, whether another program covers the screen and whether automatic pausing is on,
 * into the shared FullScreenActive flag. The watch's callback stores the flag from its own thread
 * and queues publish(), which emits changed() only when the value differs from the last one
 * published. settingsChanged() recomputes the flag and publishes directly, without waiting for a
 * window to change.
 */
#include "runtime/desktop/FullScreenWatcher.h"

#include "runtime/desktop/DeskPlacement.h"

#include "platform/x11/FullScreenWatch.h"
#include "themes/ProgramConfig.h"

#include <QGuiApplication>
#include <QMetaObject>
#include <QPointer>
#include <QScreen>

namespace {

FullScreenWatcher *g_instance = nullptr;

// The first monitor of the screen list, in the root window's pixels.
QRect firstMonitor()
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    if (screens.isEmpty())
        return {};
    QScreen *s = screens.first();
    const qreal ratio = s->devicePixelRatio();
    const QRect g = s->geometry();
    return QRect(qRound(g.x() * ratio), qRound(g.y() * ratio), qRound(g.width() * ratio),
                 qRound(g.height() * ratio));
}

} // namespace

FullScreenWatcher::FullScreenWatcher(std::shared_ptr<const OurWindowIds> ours, QObject *parent)
    : QObject(parent), m_ours(std::move(ours))
{
    g_instance = this;
}

FullScreenWatcher::~FullScreenWatcher()
{
    terminate();
    if (g_instance == this)
        g_instance = nullptr;
}

FullScreenWatcher *FullScreenWatcher::instance()
{
    return g_instance;
}

void FullScreenWatcher::start()
{
    if (m_watch)
        return;
    m_autoPause = IsAutoPauseWhenHaveFullScreenWin;
    if (!m_ours)
        if (DeskPlacement *placement = DeskPlacement::instance())
            m_ours = placement->ourWindows();
    // The callback holds its own reference, so the id list outlives any change to m_ours while the
    // watch thread reads it.
    std::shared_ptr<const OurWindowIds> ours = m_ours;
    m_watch = std::make_unique<vt::x11::FullScreenWatch>(
        [ours] { return ours ? ours->all() : QList<unsigned long>{}; }, firstMonitor());
    QPointer<FullScreenWatcher> self(this);
    const bool started = m_watch->start([this, self](bool covers) {
        // On the watcher's thread: the flag at once, the signal on ours.
        FullScreenActive.store(m_autoPause.load() && covers);
        QMetaObject::invokeMethod(this, [self] {
            if (self)
                self->publish();
        }, Qt::QueuedConnection);
    });
    // A watch that failed to start must not stay, or the check at the top would turn every later
    // start() away.
    if (!started)
        m_watch.reset();
}

void FullScreenWatcher::terminate()
{
    if (m_watch)
        m_watch->stop();
    m_watch.reset();
}

bool FullScreenWatcher::covered() const
{
    return m_watch && m_watch->covered();
}

void FullScreenWatcher::settingsChanged()
{
    m_autoPause = IsAutoPauseWhenHaveFullScreenWin;
    FullScreenActive.store(m_autoPause.load() && covered());
    publish();
}

void FullScreenWatcher::publish()
{
    const bool now = FullScreenActive.load();
    // Queued calls read the current flag, not the one that caused them: if it goes true and back
    // to false before they run, both see false and nothing is emitted.
    if (now == m_last)
        return;
    m_last = now;
    Q_EMIT changed(now);
}
