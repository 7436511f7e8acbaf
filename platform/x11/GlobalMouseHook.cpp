/*
 * Turns the RECORD extension's stream of device events into Qt signals. start() opens two
 * connections, creates the context on the control one and starts a thread, where run() enables it
 * on the data one and alternates between processing replies and polling. Replies reach intercept()
 * and then onEvent(), which emits button and wheel events at once but packs motion into one atomic
 * value for takeMove(). stop() has to join the thread before closeAll() takes the context and
 * connections away.
 */
#include "platform/x11/GlobalMouseHook.h"

#include "platform/x11/WakePipe.h"
#include "platform/x11/XlibErrors.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/extensions/record.h>

#include <poll.h>

#include <cstdint>
#include <thread>

namespace vt::x11 {

struct GlobalMouseHook::Impl
{
    GlobalMouseHook *q = nullptr;
    // RECORD needs two connections: one whose replies carry the data, one
    // to control the context.
    Display *control = nullptr;
    Display *data = nullptr;
    XRecordContext context = 0;
    std::thread thread;
    WakePipe wake;
    std::atomic<bool> running{false};

    // Position and buttons of the latest move, packed to be read at once.
    std::atomic<std::uint64_t> latest{0};
    // True from the emission of moved() until takeMove() clears it; moves in between only
    // overwrite latest.
    std::atomic<bool> movePending{false};

    static void intercept(XPointer closure, XRecordInterceptData *record);
    void onEvent(const xEvent &e);
    void run();
    void closeAll();
};

namespace {

std::uint64_t pack(int x, int y, int buttons)
{
    // The 16-bit casts stop a negative coordinate from spreading its sign into the other fields.
    // With x = -1 and y = 300 the top half is 0xFFFF012C, and takeMove() gets -1 back by casting
    // to int16_t.
    return (std::uint64_t(std::uint16_t(x)) << 48) | (std::uint64_t(std::uint16_t(y)) << 32)
           | std::uint32_t(buttons);
}

} // namespace

void GlobalMouseHook::Impl::intercept(XPointer closure, XRecordInterceptData *record)
{
    auto *self = reinterpret_cast<Impl *>(closure);
    // data_len counts units of four bytes, so a 32-byte xEvent needs at least 8. Records of other
    // categories, such as the start of the data, carry no event and are only freed.
    if (record->category == XRecordFromServer && record->data && record->data_len * 4 >= sizeof(xEvent))
        self->onEvent(*reinterpret_cast<const xEvent *>(record->data));
    XRecordFreeData(record);
}

void GlobalMouseHook::Impl::onEvent(const xEvent &e)
{
    // The top bit marks an event made by SendEvent and is not part of the type.
    const int type = e.u.u.type & 0x7f;
    const int detail = e.u.u.detail;
    const QPoint pos(e.u.keyButtonPointer.rootX, e.u.keyButtonPointer.rootY);
    const quint32 time = e.u.keyButtonPointer.time;
    switch (type) {
    case MotionNotify:
        // The position is stored before the flag is raised, so a receiver that answers moved()
        // finds this move or a later one.
        latest.store(pack(pos.x(), pos.y(), e.u.keyButtonPointer.state));
        if (!movePending.exchange(true))
            Q_EMIT q->moved();
        break;
    case ButtonPress:
        // X reports a wheel step as a press and release of button 4 or 5. The press alone is
        // counted; the release falls outside the range tested below.
        if (detail == Button4 || detail == Button5)
            Q_EMIT q->pointerEvent(Wheel, pos, detail == Button4 ? 1 : -1, time);
        else if (detail >= Button1 && detail <= Button3)
            Q_EMIT q->pointerEvent(Press, pos, detail, time);
        break;
    case ButtonRelease:
        if (detail >= Button1 && detail <= Button3)
            Q_EMIT q->pointerEvent(Release, pos, detail, time);
        break;
    default:
        break;
    }
}

void GlobalMouseHook::Impl::run()
{
    if (!XRecordEnableContextAsync(data, context, &Impl::intercept, reinterpret_cast<XPointer>(this))) {
        running = false;
        return;
    }
    pollfd fds[2] = {{ConnectionNumber(data), POLLIN, 0}, {wake.readFd(), POLLIN, 0}};
    // The session's end takes the X server away: the thread ends at once, so
    // that the program's own end, which waits for it, is never held.
    auto lost = [this] { return ThreadDisplayLost(data) || ThreadDisplayLost(control); };
    while (running && !lost()) {
        // Comes before the wait because replies that Xlib has already read would not make the
        // socket readable again.
        XRecordProcessReplies(data);
        if (lost())
            break;
        if (poll(fds, 2, -1) < 0)
            continue;
        // Only stop() writes to this pipe, so any activity on it means the end and needs no
        // draining.
        if (fds[1].revents)
            break;
        if (fds[0].revents & (POLLHUP | POLLERR))
            break;
    }
    if (lost())
        return;
    // The data connection is still taken up by the enable request, so the context is disabled over
    // the control one. The sync makes the server act on it, and the last call handles the replies
    // that are left.
    XRecordDisableContext(control, context);
    XSync(control, False);
    XRecordProcessReplies(data);
}

void GlobalMouseHook::Impl::closeAll()
{
    if (context && !ThreadDisplayLost(control))
        XRecordFreeContext(control, context);
    context = 0;
    CloseThreadDisplay(data);
    CloseThreadDisplay(control);
    data = control = nullptr;
    wake.close();
}

GlobalMouseHook::GlobalMouseHook(QObject *parent) : QObject(parent), d(std::make_unique<Impl>())
{
    d->q = this;
}

GlobalMouseHook::~GlobalMouseHook()
{
    stop();
}

bool GlobalMouseHook::start()
{
    if (d->running)
        return true;
    d->control = static_cast<Display *>(OpenThreadDisplay());
    d->data = static_cast<Display *>(OpenThreadDisplay());
    int major = 0;
    int minor = 0;
    if (!d->control || !d->data || !XRecordQueryVersion(d->control, &major, &minor)
        || !d->wake.open()) {
        d->closeAll();
        return false;
    }
    XRecordRange *range = XRecordAllocRange();
    if (!range) {
        d->closeAll();
        return false;
    }
    // Core event codes 4 to 6: press, release and motion. Key events, 2 and 3, stay out of the
    // recording.
    range->device_events.first = ButtonPress;
    range->device_events.last = MotionNotify;
    XRecordClientSpec clients = XRecordAllClients;
    d->context = XRecordCreateContext(d->control, 0, &clients, 1, &range, 1);
    XFree(range);
    if (!d->context) {
        d->closeAll();
        return false;
    }
    // The context must exist on the server before the data connection
    // enables it.
    XSync(d->control, False);
    d->running = true;
    d->thread = std::thread([this] { d->run(); });
    return true;
}

void GlobalMouseHook::stop()
{
    if (d->thread.joinable()) {
        // Flag, wake, join, in this order: the thread sleeps without a time limit, and closeAll()
        // must not pull the connections from under it.
        d->running = false;
        d->wake.wake();
        d->thread.join();
    }
    d->running = false;
    d->closeAll();
}

bool GlobalMouseHook::isRunning() const
{
    return d->running;
}

QPoint GlobalMouseHook::takeMove(int *buttons)
{
    // The flag is cleared before the position is read. A move that lands in between is either read
    // here or announced again; the other order could leave the last position unannounced.
    d->movePending.store(false);
    const std::uint64_t v = d->latest.load();
    if (buttons)
        *buttons = int(std::uint32_t(v));
    return QPoint(std::int16_t(v >> 48), std::int16_t(v >> 32));
}

} // namespace vt::x11
