#pragma once
// Whether another program covers the screen, and a thread that keeps asking.
//
// A client counts when it is shown (mapped, not minimised), lies on the
// current workspace (or on all of them), is none of ours and no desktop or
// dock window, and is either maximised both ways or full-screen, or has a
// frame that covers the work area of the first monitor. Any such client
// counts, not only the active one.
#include "platform/x11/X11Desktop.h"

#include <QList>
#include <QRect>

#include <atomic>
#include <functional>
#include <memory>

namespace vt::x11 {

// The rule over a snapshot of the clients.
bool coversScreen(const QList<ClientInfo> &clients, const QList<WindowId> &ours, qint64 currentWorkspace,
                  const QRect &workArea);

// The first monitor's work area: the published work area cut to the monitor
// (the work area spans every monitor); the monitor itself when none is
// published or they do not meet.
QRect firstMonitorWorkArea(const QRect &published, const QRect &monitor);

// Watches the session on a thread and an X connection of its own. It wakes
// only when the window manager's lists or a client's state, workspace or
// geometry change, and then tests the rule once for the whole burst.
class FullScreenWatch
{
public:
    // ours: the ids of our own windows, asked at every test. monitor: the
    // first monitor's rectangle in root pixels.
    FullScreenWatch(std::function<QList<WindowId>()> ours, QRect monitor);
    ~FullScreenWatch();
    FullScreenWatch(const FullScreenWatch &) = delete;
    FullScreenWatch &operator=(const FullScreenWatch &) = delete;

    // Starts the thread; false without a display. onChange runs on the
    // watcher's thread whenever the result changes (first with the result
    // of the first test).
    bool start(std::function<void(bool covered)> onChange);
    // Asks the thread to end and waits for it; safe to call twice.
    void stop();
    // The last result.
    bool covered() const { return m_covered.load(); }
    // Runs the test again soon (for example: our windows changed).
    void recheck();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
    std::atomic<bool> m_covered{false};
};

} // namespace vt::x11
