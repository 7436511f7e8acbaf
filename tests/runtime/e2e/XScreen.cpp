/*
 * Takes pictures of the X screen and finds a process's windows over plain Xlib, without Qt's own
 * display connection. Each public call opens a connection of its own and closes it on return, so
 * no state is kept between calls and results are snapshots. Both answer an empty result when no
 * display can be opened. Window ownership, type and the client list all come through one property
 * reader, which turns absent or mistyped properties into an empty list.
 */
#include "XScreen.h"

#include <cstring>
#include <memory>

// Last: Xlib defines macros (Status, None, Bool) that would break Qt headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace xscreen {

namespace {

struct DisplayCloser
{
    void operator()(Display *d) const { XCloseDisplay(d); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

// The lowest set bit of a colour mask: how far its channel is shifted.
int shiftOf(unsigned long mask)
{
    // 0xff00 is halved eight times before its lowest bit is set, giving 8; a zero mask gives 0
    // instead of looping for ever.
    int shift = 0;
    while (mask && !(mask & 1ul)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// Xlib hands out format-32 items as C longs, 8 bytes each on 64-bit Linux, so the data is read as
// unsigned long and not as 32-bit integers. At most 4096 items are read.
QList<unsigned long> longsOf(Display *d, Window w, Atom property, Atom type)
{
    QList<unsigned long> out;
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(d, w, property, 0, 4096, False, type, &actualType, &format, &count, &after, &data)
            == Success
        && data && format == 32) {
        const auto *items = reinterpret_cast<const unsigned long *>(data);
        for (unsigned long i = 0; i < count; ++i)
            out << items[i];
    }
    // Outside the condition above, because a property of another format is allocated too and must
    // be freed although its items are ignored.
    if (data)
        XFree(data);
    return out;
}

} // namespace

QImage GrabScreen()
{
    DisplayPtr d(XOpenDisplay(nullptr));
    if (!d)
        return {};
    const Window root = DefaultRootWindow(d.get());
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(d.get(), root, &attributes))
        return {};
    XImage *xi = XGetImage(d.get(), root, 0, 0, unsigned(attributes.width), unsigned(attributes.height), AllPlanes,
                           ZPixmap);
    if (!xi)
        return {};
    QImage image(attributes.width, attributes.height, QImage::Format_RGB32);
    const int rs = shiftOf(xi->red_mask), gs = shiftOf(xi->green_mask), bs = shiftOf(xi->blue_mask);
    // With this layout a pixel's bytes lie in memory as blue, green, red, pad, just as a QRgb does
    // on a little-endian machine, so whole rows can be copied. Any other layout goes pixel by
    // pixel through the masks.
    const bool direct = xi->bits_per_pixel == 32 && xi->red_mask == 0xff0000 && xi->green_mask == 0xff00
                        && xi->blue_mask == 0xff && xi->byte_order == LSBFirst;
    for (int y = 0; y < attributes.height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        if (direct) {
            // Rows are found by bytes_per_line, which may include padding, while only the width's
            // four bytes per pixel are copied.
            std::memcpy(line, xi->data + qsizetype(y) * xi->bytes_per_line, size_t(attributes.width) * 4);
            // The pad byte is not alpha: the server leaves anything there.
            for (int x = 0; x < attributes.width; ++x)
                line[x] |= 0xff000000u;
            continue;
        }
        for (int x = 0; x < attributes.width; ++x) {
            const unsigned long p = XGetPixel(xi, x, y);
            line[x] = qRgb(int((p & xi->red_mask) >> rs), int((p & xi->green_mask) >> gs),
                           int((p & xi->blue_mask) >> bs));
        }
    }
    // This frees the pixel data with the structure, so it has to follow the last read of either.
    XDestroyImage(xi);
    return image;
}

QList<OwnedWindow> WindowsOf(qint64 pid)
{
    QList<OwnedWindow> out;
    DisplayPtr d(XOpenDisplay(nullptr));
    if (!d || pid <= 0)
        return out;
    Display *dp = d.get();
    const Window root = DefaultRootWindow(dp);
    const Atom pidAtom = XInternAtom(dp, "_NET_WM_PID", False);
    const Atom typeAtom = XInternAtom(dp, "_NET_WM_WINDOW_TYPE", False);
    const Atom desktopAtom = XInternAtom(dp, "_NET_WM_WINDOW_TYPE_DESKTOP", False);
    const Atom clientListAtom = XInternAtom(dp, "_NET_CLIENT_LIST", False);

    // A window without _NET_WM_PID belongs to nobody here and is left out.
    auto ownedBy = [&](Window w) {
        const QList<unsigned long> p = longsOf(dp, w, pidAtom, XA_CARDINAL);
        return !p.isEmpty() && qint64(p.first()) == pid;
    };
    auto describe = [&](Window w, bool managed) {
        OwnedWindow o;
        o.id = w;
        o.managed = managed;
        o.desktopType = longsOf(dp, w, typeAtom, XA_ATOM).contains(desktopAtom);
        XWindowAttributes a;
        if (XGetWindowAttributes(dp, w, &a)) {
            // A window manager may put a client inside a frame, and the attributes then give its
            // place within that frame; translating its corner 0,0 gives the place on the root.
            int x = 0, y = 0;
            Window child = 0;
            XTranslateCoordinates(dp, w, root, 0, 0, &x, &y, &child);
            o.rect = QRect(x, y, a.width, a.height);
        }
        char *name = nullptr;
        if (XFetchName(dp, w, &name) && name) {
            o.title = QString::fromLocal8Bit(name);
            XFree(name);
        }
        return o;
    };

    for (unsigned long w : longsOf(dp, root, clientListAtom, XA_WINDOW)) {
        XWindowAttributes a;
        if (XGetWindowAttributes(dp, w, &a) && a.map_state == IsViewable && ownedBy(w))
            out << describe(w, true);
    }
    Window rootReturn = 0, parent = 0;
    Window *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(dp, root, &rootReturn, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count; ++i) {
            XWindowAttributes a;
            // Requiring override_redirect keeps ordinary clients that are direct children of the
            // root from being reported a second time, after the client list.
            if (XGetWindowAttributes(dp, children[i], &a) && a.map_state == IsViewable && a.override_redirect
                && ownedBy(children[i]))
                out << describe(children[i], false);
        }
        if (children)
            XFree(children);
    }
    return out;
}

} // namespace xscreen
