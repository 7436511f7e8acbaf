#include "platform/x11/XlibErrors.h"

#include <X11/Xlib.h>

#include <mutex>

namespace vt::x11 {

namespace {

int dropError(Display *, XErrorEvent *)
{
    return 0;
}

} // namespace

void InstallQuietXlibErrors()
{
    static std::once_flag once;
    std::call_once(once, [] { XSetErrorHandler(dropError); });
}

} // namespace vt::x11
