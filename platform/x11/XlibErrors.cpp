#include "platform/x11/XlibErrors.h"

#include <X11/Xlib.h>

#include <map>
#include <unistd.h>
#include <mutex>

namespace vt::x11 {

namespace {

int dropError(Display *, XErrorEvent *)
{
    return 0;
}

// Recursive: a close holds it while Xlib may call keepRunning, so that no
// connection opened meanwhile at the same address loses its entry.
std::recursive_mutex &registryMutex()
{
    static std::recursive_mutex m;
    return m;
}

// Thread displays, and whether each has lost its server.
std::map<Display *, bool> &registry()
{
    static std::map<Display *, bool> r;
    return r;
}

// Called by Xlib after the process's I/O error handler has returned: the
// call that failed returns instead of the process ending.
void keepRunning(Display *display, void *)
{
    std::lock_guard lock(registryMutex());
    auto it = registry().find(display);
    if (it != registry().end())
        it->second = true;
}

} // namespace

void InstallQuietXlibErrors()
{
    static std::once_flag once;
    std::call_once(once, [] { XSetErrorHandler(dropError); });
}

void *OpenThreadDisplay()
{
    InstallQuietXlibErrors();
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return nullptr;
    {
        std::lock_guard lock(registryMutex());
        registry()[display] = false;
    }
    XSetIOErrorExitHandler(display, keepRunning, nullptr);
    return display;
}

void CloseThreadDisplay(void *display)
{
    if (!display)
        return;
    auto *d = static_cast<Display *>(display);
    std::lock_guard lock(registryMutex());
    auto it = registry().find(d);
    const bool lost = it != registry().end() && it->second;
    if (lost) {
        // A connection that broke inside a call of another thread may still
        // count as locked by that call: XCloseDisplay would wait for it for
        // good. Only the socket is given back; the program is ending anyway.
        ::close(ConnectionNumber(d));
    } else {
        XCloseDisplay(d);
    }
    registry().erase(d);
}

bool IsThreadDisplay(void *display)
{
    std::lock_guard lock(registryMutex());
    return registry().count(static_cast<Display *>(display)) > 0;
}

bool ThreadDisplayLost(void *display)
{
    std::lock_guard lock(registryMutex());
    auto it = registry().find(static_cast<Display *>(display));
    return it != registry().end() && it->second;
}

} // namespace vt::x11
