/*
 * Draws a picture into a pixmap over a private X connection and names it in two root window
 * properties; the destructor undoes this over the same connection.
 */
#include "RootPicture.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// Packs the channels as 0xRRGGBB, the usual TrueColor layout: yellow gives 0xFFFF00.
unsigned long pixelOf(const QColor &c)
{
    return (unsigned long)(c.red()) << 16 | (unsigned long)(c.green()) << 8 | (unsigned long)(c.blue());
}

} // namespace

RootPicture::RootPicture(QColor colour, const QList<std::pair<QRect, QColor>> &patches)
{
    Display *d = XOpenDisplay(nullptr);
    // Without a display both members stay zero, so isSet() is false and the destructor returns
    // early.
    if (!d)
        return;
    m_display = d;
    const int screen = DefaultScreen(d);
    const Window root = RootWindow(d, screen);
    const unsigned width = unsigned(DisplayWidth(d, screen));
    const unsigned height = unsigned(DisplayHeight(d, screen));
    const Pixmap pixmap = XCreatePixmap(d, root, width, height, unsigned(DefaultDepth(d, screen)));
    GC gc = XCreateGC(d, pixmap, 0, nullptr);
    XSetForeground(d, gc, pixelOf(colour));
    XFillRectangle(d, pixmap, gc, 0, 0, width, height);
    // Where patches overlap, the later one wins.
    for (const auto &[rect, c] : patches) {
        XSetForeground(d, gc, pixelOf(c));
        XFillRectangle(d, pixmap, gc, rect.x(), rect.y(), unsigned(rect.width()), unsigned(rect.height()));
    }
    XFreeGC(d, gc);
    // Format 32 makes Xlib read longs, which a Pixmap id already is.
    for (const char *name : {"_XROOTPMAP_ID", "ESETROOT_PMAP_ID"})
        XChangeProperty(d, root, XInternAtom(d, name, False), XA_PIXMAP, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char *>(&pixmap), 1);
    XSync(d, False);
    m_pixmap = pixmap;
}

RootPicture::~RootPicture()
{
    auto *d = static_cast<Display *>(m_display);
    if (!d)
        return;
    const Window root = DefaultRootWindow(d);
    // Removed before the pixmap is freed, so neither property names a dead id.
    for (const char *name : {"_XROOTPMAP_ID", "ESETROOT_PMAP_ID"})
        XDeleteProperty(d, root, XInternAtom(d, name, False));
    if (m_pixmap)
        XFreePixmap(d, m_pixmap);
    XCloseDisplay(d);
}
