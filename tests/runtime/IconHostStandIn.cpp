// A stand-in for a file manager's desktop: one desktop-type window that
// covers the screen (or, with --icons, only a few icon rectangles, so that
// the desktop shows between them) and writes every button it receives to a
// log, one line each: "press <button> <x> <y>" or "release <button> <x> <y>".
//
//   vt_iconhost [--log FILE] [--icons x,y,w,h;x,y,w,h...] [--name NAME]
//
// The first line of the log is "window <id>" once the window is mapped.
// The program ends on SIGTERM or when the X connection goes away.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

#include <poll.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

volatile std::sig_atomic_t g_stop = 0;

void onSignal(int)
{
    g_stop = 1;
}

std::vector<XRectangle> parseRects(const char *text)
{
    std::vector<XRectangle> rects;
    std::string all(text);
    size_t start = 0;
    while (start < all.size()) {
        size_t end = all.find(';', start);
        if (end == std::string::npos)
            end = all.size();
        int x = 0, y = 0, w = 0, h = 0;
        if (std::sscanf(all.substr(start, end - start).c_str(), "%d,%d,%d,%d", &x, &y, &w, &h) == 4 && w > 0
            && h > 0)
            rects.push_back(XRectangle{short(x), short(y), static_cast<unsigned short>(w),
                                       static_cast<unsigned short>(h)});
        start = end + 1;
    }
    return rects;
}

} // namespace

int main(int argc, char **argv)
{
    const char *logPath = nullptr;
    const char *name = "vt-iconhost";
    std::vector<XRectangle> icons;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--log"))
            logPath = argv[i + 1];
        else if (!std::strcmp(argv[i], "--icons"))
            icons = parseRects(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--name"))
            name = argv[i + 1];
    }
    FILE *log = logPath ? std::fopen(logPath, "w") : stdout;
    if (!log)
        return 2;
    Display *d = XOpenDisplay(nullptr);
    if (!d)
        return 3;
    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);

    const int screen = DefaultScreen(d);
    const unsigned width = unsigned(DisplayWidth(d, screen));
    const unsigned height = unsigned(DisplayHeight(d, screen));
    XSetWindowAttributes attributes = {};
    attributes.background_pixel = 0x3060a0;
    attributes.event_mask = ButtonPressMask | ButtonReleaseMask | StructureNotifyMask;
    const Window w = XCreateWindow(d, RootWindow(d, screen), 0, 0, width, height, 0, CopyFromParent, InputOutput,
                                   CopyFromParent, CWBackPixel | CWEventMask, &attributes);
    XStoreName(d, w, name);
    XClassHint hint = {const_cast<char *>(name), const_cast<char *>(name)};
    XSetClassHint(d, w, &hint);
    const Atom type = XInternAtom(d, "_NET_WM_WINDOW_TYPE", False);
    const Atom desktop = XInternAtom(d, "_NET_WM_WINDOW_TYPE_DESKTOP", False);
    XChangeProperty(d, w, type, XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char *>(&desktop), 1);
    const Atom wmDesktop = XInternAtom(d, "_NET_WM_DESKTOP", False);
    const unsigned long all = 0xFFFFFFFFul;
    XChangeProperty(d, w, wmDesktop, XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<const unsigned char *>(&all),
                    1);
    if (!icons.empty()) {
        // Only the icons belong to the window: the rest of the desktop shows.
        XShapeCombineRectangles(d, w, ShapeBounding, 0, 0, icons.data(), int(icons.size()), ShapeSet, Unsorted);
        XShapeCombineRectangles(d, w, ShapeInput, 0, 0, icons.data(), int(icons.size()), ShapeSet, Unsorted);
    }
    XMapWindow(d, w);
    XFlush(d);

    bool announced = false;
    pollfd fd = {ConnectionNumber(d), POLLIN, 0};
    while (!g_stop) {
        while (XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
            if (e.type == MapNotify && !announced) {
                std::fprintf(log, "window %lu\n", w);
                announced = true;
            } else if (e.type == ButtonPress || e.type == ButtonRelease) {
                std::fprintf(log, "%s %u %d %d\n", e.type == ButtonPress ? "press" : "release", e.xbutton.button,
                             e.xbutton.x_root, e.xbutton.y_root);
            }
            std::fflush(log);
        }
        if (poll(&fd, 1, -1) < 0)
            continue;
        if (fd.revents & (POLLHUP | POLLERR))
            break;
    }
    XDestroyWindow(d, w);
    XCloseDisplay(d);
    if (log != stdout)
        std::fclose(log);
    return 0;
}
