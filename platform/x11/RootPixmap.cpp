/*
 * Puts a picture behind the desktop through a pixmap that is both the root's background and the
 * value of a root property, and finds the desktop-type windows around it. show() notes a foreign
 * pixmap in m_previous, uploads into one of two pixmaps and then publishes its id; restore()
 * brings the noted one back only while the property still names ours. Both read the property
 * first, because its value decides what may be replaced. The queries share the same connection,
 * and takeDesktopChanges() empties its event queue.
 */
#include "platform/x11/RootPixmap.h"

#include "platform/x11/XlibErrors.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

#include <array>

namespace vt::x11 {

namespace {

// The order of the names is the order of the members of Atoms.
constexpr std::array AtomNames = {
    "_XROOTPMAP_ID", "ESETROOT_PMAP_ID", "_NET_CLIENT_LIST", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DESKTOP",
};

Display *dpy(void *d)
{
    return static_cast<Display *>(d);
}

// The first item of a property of 32-bit items, or 0.
unsigned long firstLong(Display *d, Window w, Atom property, Atom type)
{
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    unsigned long value = 0;
    if (XGetWindowProperty(d, w, property, 0, 1, False, type, &actualType, &format, &count, &after, &data) == Success
        && data) {
        // Xlib hands out 32-bit items as longs, which take 8 bytes on 64-bit Linux, so the pointer
        // steps by long and the mask keeps the low 32 bits. A property of another type or format
        // reads as 0.
        if (actualType == type && format == 32 && count > 0)
            value = *reinterpret_cast<const unsigned long *>(data) & 0xFFFFFFFFul;
        XFree(data);
    }
    return value;
}

QList<unsigned long> longs(Display *d, Window w, Atom property, Atom type)
{
    QList<unsigned long> out;
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    // The length is in 32-bit units, so a list longer than 4096 items is cut there.
    if (XGetWindowProperty(d, w, property, 0, 4096, False, type, &actualType, &format, &count, &after, &data)
            == Success
        && data) {
        if (actualType == type && format == 32)
            for (unsigned long i = 0; i < count; ++i)
                out.append(reinterpret_cast<const unsigned long *>(data)[i] & 0xFFFFFFFFul);
        XFree(data);
    }
    return out;
}

} // namespace

struct RootPixmap::Atoms
{
    Atom rootPmap, esetroot, clientList, wmWindowType, typeDesktop;
};
// XInternAtoms fills the struct as if it were an array, so a name without a member would write
// past its end. The check catches a wrong count, not a wrong order.
static_assert(sizeof(RootPixmap::Atoms) == sizeof(Atom) * AtomNames.size());

RootPixmap::RootPixmap()
{
    // Later calls ask about windows and pixmaps of other programs, which can vanish at any moment,
    // and Xlib's default handler ends the process on such an error.
    InstallQuietXlibErrors();
    Display *d = XOpenDisplay(nullptr);
    if (!d)
        return;
    m_display = d;
    m_atoms = new Atoms;
    std::array<char *, AtomNames.size()> names{};
    for (size_t i = 0; i < AtomNames.size(); ++i)
        names[i] = const_cast<char *>(AtomNames[i]);
    XInternAtoms(d, names.data(), int(names.size()), False, reinterpret_cast<Atom *>(m_atoms));
    XSelectInput(d, DefaultRootWindow(d), PropertyChangeMask | SubstructureNotifyMask);
    // A caller that waits on fileDescriptor() sends nothing itself, so the event selection has to
    // leave the buffer now.
    XFlush(d);
}

RootPixmap::~RootPixmap()
{
    if (!m_display)
        return;
    // Must come before the connection closes: our pixmaps go with it, and the property would be
    // left naming a dead one.
    restore();
    XCloseDisplay(dpy(m_display));
    delete m_atoms;
}

bool RootPixmap::isOpen() const
{
    return m_display != nullptr;
}

int RootPixmap::fileDescriptor() const
{
    return m_display ? ConnectionNumber(dpy(m_display)) : -1;
}

WindowId RootPixmap::root() const
{
    return m_display ? DefaultRootWindow(dpy(m_display)) : 0;
}

QSize RootPixmap::rootSize() const
{
    if (!m_display)
        return {};
    // Asked each time: the root grows and shrinks with the screens.
    Window r = None;
    int x = 0, y = 0;
    unsigned w = 0, h = 0, border = 0, depth = 0;
    if (!XGetGeometry(dpy(m_display), root(), &r, &x, &y, &w, &h, &border, &depth))
        return {};
    return QSize(int(w), int(h));
}

// Needs an open connection and a size that is not empty. The depth is the root's, as a background
// pixmap must match its window. Xlib picks the id itself, so an id comes back even if the server
// then refuses the pixmap.
WindowId RootPixmap::createPixmap(QSize size)
{
    Display *d = dpy(m_display);
    return XCreatePixmap(d, root(), unsigned(size.width()), unsigned(size.height()),
                         unsigned(DefaultDepth(d, DefaultScreen(d))));
}

bool RootPixmap::show(const QImage &picture)
{
    if (!m_display || picture.isNull())
        return false;
    Display *d = dpy(m_display);
    const int screen = DefaultScreen(d);
    Visual *visual = DefaultVisual(d, screen);
    const int depth = DefaultDepth(d, screen);
    // Our picture's pixels are 0xffRRGGBB words; that is the pixel layout
    // of the usual true-colour visuals, the only ones we upload to.
    if ((depth != 24 && depth != 32) || visual->red_mask != 0xff0000 || visual->green_mask != 0xff00
        || visual->blue_mask != 0xff)
        return false;
    const QSize size = rootSize();
    if (size.isEmpty())
        return false;
    QImage image =
        picture.size() == size ? picture : picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Gives four bytes per pixel, which fits the 32-bit padding passed to XCreateImage below.
    image = image.convertToFormat(QImage::Format_RGB32);

    const Window r = root();
    const WindowId current = firstLong(d, r, m_atoms->rootPmap, XA_PIXMAP);
    // If ours are 0x11 and 0x12 and the property reads 0x40, then 0x40 is kept for restore(). If
    // it reads 0x11, the last picture is still up and the earlier note stands.
    if (!m_showing) {
        m_previous = current;
    } else if (current != m_pixmaps[0] && current != m_pixmaps[1]) {
        // Another program set a wallpaper while ours was shown: that one is
        // what comes back at the end.
        m_previous = current;
    }
    // Comes after the comparison above, which still needs the old ids. Freeing also sets m_next to
    // 0, so the lookup below finds an empty slot and creates a pixmap of the new size.
    if (m_pixmapSize != size) {
        freePixmaps();
        m_pixmapSize = size;
    }
    // A reference, so that a new id is stored in its slot. The slots alternate 0, 1, 0, so the
    // upload goes to the pixmap that is not on show and readers can go on painting the current
    // one.
    WindowId &pixmap = m_pixmaps[m_next];
    if (!pixmap)
        pixmap = createPixmap(size);
    m_next = 1 - m_next;

    // bits() detaches the image from the caller's picture if they still share pixels; the XImage
    // then points into this local copy, which has to outlive the upload.
    XImage *x = XCreateImage(d, visual, unsigned(depth), ZPixmap, 0, reinterpret_cast<char *>(image.bits()),
                             unsigned(size.width()), unsigned(size.height()), 32, int(image.bytesPerLine()));
    if (!x)
        return false;
    // XCreateImage assumes the server's byte order, while these pixels are in the host's. Naming
    // the real order lets XPutImage swap the bytes when the two differ.
    x->byte_order = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? LSBFirst : MSBFirst;
    GC gc = XCreateGC(d, pixmap, 0, nullptr);
    // Xlib cuts a large picture into requests the server takes.
    XPutImage(d, pixmap, gc, x, 0, 0, 0, 0, unsigned(size.width()), unsigned(size.height()));
    XFreeGC(d, gc);
    x->data = nullptr; // the QImage's
    XDestroyImage(x);

    XSetWindowBackgroundPixmap(d, r, pixmap);
    // Setting a background does not repaint the window; clearing it does.
    XClearWindow(d, r);
    // The readers repaint when the property changes, and find the new
    // background in place by then.
    XChangeProperty(d, r, m_atoms->rootPmap, XA_PIXMAP, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(&pixmap), 1);
    // Waits until the server has handled the requests. An error in one of them does not change the
    // return value.
    XSync(d, False);
    m_showing = true;
    return true;
}

void RootPixmap::restore()
{
    if (!m_display || !m_showing)
        return;
    Display *d = dpy(m_display);
    const Window r = root();
    const WindowId current = firstLong(d, r, m_atoms->rootPmap, XA_PIXMAP);
    // When the property names a foreign pixmap, the root is left alone and only our own pixmaps
    // are freed.
    if (current == m_pixmaps[0] || current == m_pixmaps[1]) {
        // The owner may have freed its pixmap while ours was shown, so the id is checked with the
        // server before it is used again.
        if (m_previous && pixmapExists(m_previous)) {
            XSetWindowBackgroundPixmap(d, r, m_previous);
            XChangeProperty(d, r, m_atoms->rootPmap, XA_PIXMAP, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char *>(&m_previous), 1);
        } else {
            // None on the root is the server's own background.
            XSetWindowBackgroundPixmap(d, r, None);
            XDeleteProperty(d, r, m_atoms->rootPmap);
        }
        XClearWindow(d, r);
    }
    // The property has stopped naming our pixmaps by now, so a reader that looks it up does not
    // get an id that is about to be freed.
    freePixmaps();
    XSync(d, False);
    m_showing = false;
    // With both values reset, the next show() notes the background afresh.
    m_previous = 0;
}

void RootPixmap::freePixmaps()
{
    Display *d = dpy(m_display);
    for (WindowId &p : m_pixmaps) {
        if (p)
            XFreePixmap(d, p);
        // A zero makes show() create the pixmap again and keeps this id from being freed twice.
        p = 0;
    }
    m_pixmapSize = QSize();
    m_next = 0;
}

QList<WindowId> RootPixmap::ownPixmaps() const
{
    QList<WindowId> out;
    for (WindowId p : m_pixmaps)
        if (p)
            out.append(p);
    return out;
}

WindowId RootPixmap::rootPixmapId()
{
    return m_display ? firstLong(dpy(m_display), root(), m_atoms->rootPmap, XA_PIXMAP) : 0;
}

WindowId RootPixmap::esetrootPixmapId()
{
    return m_display ? firstLong(dpy(m_display), root(), m_atoms->esetroot, XA_PIXMAP) : 0;
}

bool RootPixmap::pixmapExists(WindowId pixmap)
{
    if (!m_display || !pixmap)
        return false;
    Window r = None;
    int x = 0, y = 0;
    unsigned w = 0, h = 0, border = 0, depth = 0;
    // XGetGeometry takes any drawable, pixmaps included, and returns 0 when the server does not
    // know the id. Each call is a round trip.
    return XGetGeometry(dpy(m_display), pixmap, &r, &x, &y, &w, &h, &border, &depth) != 0;
}

QList<DesktopHost> RootPixmap::desktopHosts(const QList<WindowId> &ours)
{
    QList<DesktopHost> hosts;
    if (!m_display)
        return hosts;
    Display *d = dpy(m_display);
    const auto add = [&](Window w, bool managed) {
        // Windows without the desktop type are dropped here, before the further round trips for
        // attributes and class.
        if (ours.contains(w) || !longs(d, w, m_atoms->wmWindowType, XA_ATOM).contains(m_atoms->typeDesktop))
            return;
        XWindowAttributes a = {};
        // Viewable means that the ancestors are mapped too, so a mapped window inside an unmapped
        // frame is left out.
        if (!XGetWindowAttributes(d, w, &a) || a.map_state != IsViewable)
            return;
        DesktopHost host;
        host.window = w;
        host.managed = managed;
        XClassHint hint = {nullptr, nullptr};
        if (XGetClassHint(d, w, &hint)) {
            host.instanceName = QString::fromLocal8Bit(hint.res_name);
            host.className = QString::fromLocal8Bit(hint.res_class);
            // XGetClassHint allocates both strings for the caller; the QStrings hold their own
            // copies by now.
            XFree(hint.res_name);
            XFree(hint.res_class);
        }
        hosts.append(host);
    };
    for (unsigned long w : longs(d, root(), m_atoms->clientList, XA_WINDOW))
        add(w, true);
    Window r = None, parent = None;
    Window *children = nullptr;
    unsigned n = 0;
    if (XQueryTree(d, root(), &r, &parent, &children, &n) && children) {
        for (unsigned i = 0; i < n; ++i) {
            XWindowAttributes a = {};
            // Only override-redirect children are taken. A window manager that does not reparent
            // leaves its clients directly under the root, and they would otherwise be listed
            // twice. A window that closed since the tree was read fails the call and is skipped.
            if (XGetWindowAttributes(d, children[i], &a) && a.override_redirect)
                add(children[i], false);
        }
        XFree(children);
    }
    return hosts;
}

void RootPixmap::setShownOnScreen(WindowId window, bool shown)
{
    if (!m_display || !window)
        return;
    Display *d = dpy(m_display);
    int eventBase = 0, errorBase = 0;
    if (!XShapeQueryExtension(d, &eventBase, &errorBase))
        return;
    // A mask of None removes the shape, which gives the window its full rectangle back. A list of
    // no rectangles sets an empty shape, so nothing of the window is drawn though it stays mapped.
    if (shown)
        XShapeCombineMask(d, window, ShapeBounding, 0, 0, None, ShapeSet);
    else
        XShapeCombineRectangles(d, window, ShapeBounding, 0, 0, nullptr, 0, ShapeSet, Unsorted);
    XSync(d, False);
}

bool RootPixmap::takeDesktopChanges()
{
    if (!m_display)
        return false;
    Display *d = dpy(m_display);
    bool changed = false;
    // XPending sends waiting requests and reads what has arrived without blocking; XNextEvent is
    // reached only when an event is there, so it does not wait either.
    while (XPending(d) > 0) {
        XEvent e;
        XNextEvent(d, &e);
        switch (e.type) {
        case MapNotify:
        case UnmapNotify:
        case DestroyNotify:
            changed = true;
            break;
        case PropertyNotify:
            // Keeps an earlier true. Other root properties, among them the one that show() writes,
            // do not count as a change.
            changed = changed || e.xproperty.atom == m_atoms->clientList;
            break;
        default:
            break;
        }
    }
    return changed;
}

bool RootPixmap::hasQueuedEvents() const
{
    // Looks only at Xlib's queue and does not touch the socket. Check it before sleeping on
    // fileDescriptor(): round trips in the other methods can queue events, and the descriptor then
    // stays quiet.
    return m_display && XEventsQueued(dpy(m_display), QueuedAlready) > 0;
}

} // namespace vt::x11
