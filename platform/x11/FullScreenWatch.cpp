/*
 * Tests the client windows of the session against one covering rule and reports changes from a
 * dedicated thread. start() opens the connection and the wake pipe, then hands both to run(),
 * which selects events on the root and the listed clients, drains them and tests once a poll times
 * out with a change pending. Each test stores its result for covered() before it calls the
 * callback. stop() and recheck() reach the thread through the pipe, so the X connection stays with
 * that thread.
 */
#include "platform/x11/FullScreenWatch.h"

#include "platform/x11/WakePipe.h"
#include "platform/x11/XlibErrors.h"

#include <X11/Xlib.h>

#include <poll.h>

#include <memory>
#include <thread>

namespace vt::x11 {

namespace {

// Events come in bursts (a window being dragged); the test runs once the
// burst has been quiet this long.
constexpr int SettleMs = 30;

} // namespace

bool coversScreen(const QList<ClientInfo> &clients, const QList<WindowId> &ours, qint64 currentWorkspace,
                  const QRect &workArea)
{
    for (const ClientInfo &c : clients) {
        if (ours.contains(c.window) || !c.viewable || c.hidden || c.desktopType || c.dockType)
            continue;
        // A negative number on either side switches this filter off: a client on workspace 2 is
        // skipped while 1 is current, but counts when the current one is -1.
        if (c.workspace >= 0 && c.workspace != AllWorkspaces && currentWorkspace >= 0
            && c.workspace != currentWorkspace)
            continue;
        if ((c.maximizedVert && c.maximizedHorz) || c.fullScreen)
            return true;
        if (!workArea.isEmpty() && c.frame.contains(workArea))
            return true;
    }
    return false;
}

QRect firstMonitorWorkArea(const QRect &published, const QRect &monitor)
{
    // A published area of 3840x1053 at (0,27) and a monitor of 1920x1080 at (0,0) give 1920x1053
    // at (0,27).
    const QRect cut = published.intersected(monitor);
    return cut.isEmpty() ? monitor : cut;
}

struct FullScreenWatch::Impl
{
    std::function<QList<WindowId>()> ours;
    QRect monitor;
    std::function<void(bool)> onChange;
    std::thread thread;
    WakePipe wake;
    std::atomic<bool> stopping{false};

    void run(FullScreenWatch *owner, X11Desktop &x);
};

void FullScreenWatch::Impl::run(FullScreenWatch *owner, X11Desktop &x)
{
    auto *d = static_cast<Display *>(x.display());
    const Window root = DefaultRootWindow(d);
    const Atom clientListAtom = XInternAtom(d, "_NET_CLIENT_LIST", False);
    XSelectInput(d, root, PropertyChangeMask | SubstructureNotifyMask);

    QList<WindowId> watched;
    auto watchClients = [&] {
        const QList<WindowId> clients = x.clientList();
        for (WindowId w : clients)
            if (!watched.contains(w))
                XSelectInput(d, w, PropertyChangeMask | StructureNotifyMask);
        // Replacing the list, not adding to it, drops closed clients, so an id that the server
        // hands out again is selected again.
        watched = clients;
        return clients;
    };

    bool first = true;
    bool last = false;
    auto test = [&] {
        // Selecting events before reading each client's state means that a change during the
        // reading still raises an event and leads to another test.
        const QList<WindowId> clients = watchClients();
        QList<ClientInfo> infos;
        infos.reserve(clients.size());
        for (WindowId w : clients)
            infos.append(x.clientInfo(w));
        const bool now = coversScreen(infos, ours ? ours() : QList<WindowId>{}, x.currentWorkspace(),
                                      firstMonitorWorkArea(x.workArea(), monitor));
        owner->m_covered.store(now);
        // The first result is reported even when it is false and so equals the initial value of
        // last.
        if ((first || now != last) && onChange)
            onChange(now);
        first = false;
        last = now;
    };

    test();
    pollfd fds[2] = {{ConnectionNumber(d), POLLIN, 0}, {wake.readFd(), POLLIN, 0}};
    bool dirty = false;
    // The session's end takes the X server away: the thread ends at once, so
    // that the program's own end, which waits for it, is never held.
    while (!stopping && !ThreadDisplayLost(d)) {
        // Round trips in test() can move events into Xlib's own queue, where poll() can't see
        // them, so the queue is emptied before each wait.
        while (!ThreadDisplayLost(d) && XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
            if (e.type == PropertyNotify && e.xproperty.window == root && e.xproperty.atom == clientListAtom)
                watchClients();
            dirty = true;
        }
        // Each new event restarts the wait: events at 0, 20 and 40 ms lead to one test at about 70
        // ms. With nothing pending the wait has no limit.
        const int n = poll(fds, 2, dirty ? SettleMs : -1);
        if (n < 0)
            continue;
        if (fds[1].revents) {
            wake.drain();
            if (stopping)
                break;
            dirty = true;
            continue;
        }
        if (ThreadDisplayLost(d))
            break;
        if (n == 0 && dirty) {
            dirty = false;
            test();
        }
        if (fds[0].revents & (POLLHUP | POLLERR))
            break;
    }
}

FullScreenWatch::FullScreenWatch(std::function<QList<WindowId>()> ours, QRect monitor) : d(std::make_unique<Impl>())
{
    d->ours = std::move(ours);
    d->monitor = monitor;
}

FullScreenWatch::~FullScreenWatch()
{
    stop();
}

bool FullScreenWatch::start(std::function<void(bool covered)> onChange)
{
    if (d->thread.joinable())
        return true;
    // Opened here to tell the caller, then used by the thread alone.
    auto x = std::make_shared<X11Desktop>(X11Desktop::Use::OwnThread);
    if (!x->isOpen())
        return false;
    if (!d->wake.open())
        return false;
    d->onChange = std::move(onChange);
    d->stopping = false;
    // The lambda's copy of x keeps the connection open while run() uses it; this is a plain
    // pointer, so the destructor has to join first.
    d->thread = std::thread([this, x] { d->run(this, *x); });
    return true;
}

void FullScreenWatch::stop()
{
    if (d->thread.joinable()) {
        // The flag is set before the wake so that the woken thread sees it. The join rules out
        // calling this from onChange, which runs on that same thread.
        d->stopping = true;
        d->wake.wake();
        d->thread.join();
    }
    d->wake.close();
}

void FullScreenWatch::recheck()
{
    d->wake.wake();
}

} // namespace vt::x11
