/*
 * Talks to the X server over one Xlib connection to read and change window properties, stacking,
 * input shapes and pixels. The constructor opens the connection and interns the atoms the other
 * methods use; if it cannot connect, m_display stays null and the calls return early with an empty
 * answer. Property lists are read through readLongs, messages to the window manager go through
 * sendToRoot, and pixels come through drawablePixels. Protocol errors are dropped by a handler, so
 * a window that vanished shows up as a failed or empty reply.
 */
#include "platform/x11/X11Desktop.h"

#include "platform/x11/XlibErrors.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/shape.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <thread>

namespace vt::x11 {

namespace {

// The order of the names is the order of the members of Atoms.
constexpr std::array AtomNames = {
    "_NET_WM_WINDOW_TYPE",
    "_NET_WM_WINDOW_TYPE_DESKTOP",
    "_NET_WM_WINDOW_TYPE_DOCK",
    "_NET_WM_STATE",
    "_NET_WM_STATE_SKIP_TASKBAR",
    "_NET_WM_STATE_SKIP_PAGER",
    "_NET_WM_STATE_STICKY",
    "_NET_WM_STATE_HIDDEN",
    "_NET_WM_STATE_MAXIMIZED_VERT",
    "_NET_WM_STATE_MAXIMIZED_HORZ",
    "_NET_WM_STATE_FULLSCREEN",
    "_NET_WM_DESKTOP",
    "_NET_CLIENT_LIST",
    "_NET_CLIENT_LIST_STACKING",
    "_NET_RESTACK_WINDOW",
    "_NET_CURRENT_DESKTOP",
    "_NET_WORKAREA",
    "_NET_SHOWING_DESKTOP",
    "_NET_FRAME_EXTENTS",
    "WM_STATE",
    "_XROOTPMAP_ID",
    "ESETROOT_PMAP_ID",
};

Display *dpy(void *d)
{
    return static_cast<Display *>(d);
}

// A property of 32-bit items as a list of longs (Xlib's format-32 storage).
QList<unsigned long> readLongs(Display *d, Window w, Atom property, Atom type, long maxItems = 4096)
{
    QList<unsigned long> out;
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char *data = nullptr;
    // The length counts 32-bit units, so by default a list is cut after 4096 items. A missing
    // property is a successful reply with data left null, and gives an empty list.
    if (XGetWindowProperty(d, w, property, 0, maxItems, False, type, &actualType, &format, &count, &after, &data)
            != Success
        || !data)
        return out;
    // On a type mismatch the server names the actual type but sends no items. Data of format 8 or
    // 16 is not stored as longs and must not be read through this cast.
    if (format == 32 && (type == AnyPropertyType || actualType == type)) {
        const auto *items = reinterpret_cast<const unsigned long *>(data);
        out.reserve(qsizetype(count));
        // Xlib keeps 32-bit items in longs, sign-extended: 0xFFFFFFFF would
        // read as -1.
        for (unsigned long i = 0; i < count; ++i)
            out.append(items[i] & 0xFFFFFFFFul);
    }
    XFree(data);
    return out;
}

bool hasProperty(Display *d, Window w, Atom property)
{
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char *data = nullptr;
    // A length of zero asks for the type alone: no value is transferred, and a successful reply
    // leaves actualType at None when the window lacks the property.
    if (XGetWindowProperty(d, w, property, 0, 0, False, AnyPropertyType, &actualType, &format, &count, &after, &data)
        != Success)
        return false;
    if (data)
        XFree(data);
    return actualType != None;
}

// A client message to the window manager about `window`, sent to the root.
void sendToRoot(Display *d, Window window, Atom type, long l0, long l1 = 0, long l2 = 0)
{
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    event.xclient.data.l[0] = l0;
    event.xclient.data.l[1] = l1;
    event.xclient.data.l[2] = l2;
    // The substructure masks deliver the message to the client that redirects the root's children,
    // which is the window manager. XFlush sends it without waiting, so callers cannot tell here
    // whether it was obeyed.
    XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(d);
}

// An XImage of 24 or 32 bits as a QImage of its own.
QImage toQImage(XImage *image, bool withAlpha)
{
    QImage out(image->width, image->height, withAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < image->height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < image->width; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            const QRgb rgb = QRgb(p & 0xFFFFFFul);
            // Pixel 0x80112233 stays 0x80112233 with alpha and becomes 0xFF112233 without, because
            // the top byte of a pixel of depth 24 carries no meaning.
            line[x] = withAlpha ? (rgb | (QRgb((p >> 24) & 0xFF) << 24)) : (rgb | 0xFF000000u);
        }
    }
    return out;
}

// A drawable's pixels over a rectangle in its own coordinates; null when
// the rectangle does not lie inside it.
QImage drawablePixels(Display *d, Drawable drawable, const QRect &area, bool withAlpha)
{
    // An area that reaches outside the drawable raises BadMatch; the installed handler drops the
    // error and XGetImage returns null.
    XImage *image = XGetImage(d, drawable, area.x(), area.y(), unsigned(area.width()), unsigned(area.height()),
                              AllPlanes, ZPixmap);
    if (!image)
        return {};
    // Other pixel sizes give a null image. toQImage copies the pixels, so the XImage can be
    // destroyed before the result is used.
    QImage out = image->bits_per_pixel == 32 ? toQImage(image, withAlpha) : QImage();
    XDestroyImage(image);
    return out;
}

} // namespace

// XInternAtoms fills this struct as if it were an array of Atom, so it may hold nothing but Atom
// members, and a new name needs its member at the same position.
struct X11Desktop::Atoms
{
    Atom wmWindowType, typeDesktop, typeDock;
    Atom wmState, stateSkipTaskbar, stateSkipPager, stateSticky, stateHidden, stateMaxVert, stateMaxHorz,
        stateFullScreen;
    Atom wmDesktop, clientList, clientListStacking, restackWindow, currentDesktop, workArea, showingDesktop,
        frameExtents, icccmWmState, rootPixmap, esetrootPixmap;
};
// Catches a name without a member, or the reverse, but not two members that are swapped.
static_assert(sizeof(X11Desktop::Atoms) == sizeof(Atom) * AtomNames.size());

X11Desktop::X11Desktop(Use use) : m_ownThread(use == Use::OwnThread)
{
    InstallQuietXlibErrors();
    // A thread display is also entered in the registry of XlibErrors, so it has to be closed by
    // the matching call in the destructor.
    Display *d = m_ownThread ? static_cast<Display *>(OpenThreadDisplay()) : XOpenDisplay(nullptr);
    if (!d)
        return;
    m_display = d;
    m_atoms = std::make_unique<Atoms>();
    std::array<char *, AtomNames.size()> names{};
    for (size_t i = 0; i < AtomNames.size(); ++i)
        names[i] = const_cast<char *>(AtomNames[i]);
    // One call interns the whole table. False lets the server create names it does not know yet,
    // so the atoms are valid even before a window manager has used them.
    XInternAtoms(d, names.data(), int(names.size()), False, reinterpret_cast<Atom *>(m_atoms.get()));
}

X11Desktop::~X11Desktop()
{
    // CloseThreadDisplay removes the registry entry and avoids XCloseDisplay on a connection whose
    // server is lost.
    if (m_display && m_ownThread)
        CloseThreadDisplay(m_display);
    else if (m_display)
        XCloseDisplay(dpy(m_display));
}

bool X11Desktop::isOpen() const
{
    return m_display != nullptr;
}

int X11Desktop::fileDescriptor() const
{
    return m_display ? ConnectionNumber(dpy(m_display)) : -1;
}

void *X11Desktop::display() const
{
    return m_display;
}

WindowId X11Desktop::root() const
{
    return m_display ? DefaultRootWindow(dpy(m_display)) : 0;
}

void X11Desktop::makeDesktopWindow(WindowId window)
{
    if (!m_display || !window)
        return;
    Display *d = dpy(m_display);
    const Atoms &a = *m_atoms;
    // Xlib takes format-32 data as an array of longs, even where a long has 64 bits. A 32-bit
    // variable here would be read past its end.
    const unsigned long type = a.typeDesktop;
    XChangeProperty(d, window, a.wmWindowType, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(&type), 1);
    const unsigned long everyWorkspace = AllWorkspaces;
    XChangeProperty(d, window, a.wmDesktop, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(&everyWorkspace), 1);
    // Keep the states the toolkit has set already.
    QList<unsigned long> states = readLongs(d, window, a.wmState, XA_ATOM);
    for (Atom s : {a.stateSticky, a.stateSkipTaskbar, a.stateSkipPager})
        if (!states.contains(s))
            states.append(s);
    // Replace mode overwrites the whole property, which is why the list written contains the old
    // states as well as the three added ones.
    XChangeProperty(d, window, a.wmState, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(states.constData()), int(states.size()));
    // Requests on different connections have no fixed order between them. Waiting here makes sure
    // the properties are in place before a map request that is sent afterwards over another
    // connection.
    XSync(d, False);
}

void X11Desktop::requestAllWorkspaces(WindowId window)
{
    if (!m_display || !window)
        return;
    // Once a window is mapped, its workspace is the window manager's to change, so this sends a
    // message where makeDesktopWindow writes the property itself. The 2 is the source indication,
    // as in restack.
    sendToRoot(dpy(m_display), window, m_atoms->wmDesktop, long(AllWorkspaces), 2);
}

void X11Desktop::restack(WindowId window, WindowId sibling, StackMode mode)
{
    if (!m_display || !window)
        return;
    Display *d = dpy(m_display);
    if (!sibling) {
        // The window manager keeps the window inside its layer.
        if (mode == StackMode::AboveSibling)
            XRaiseWindow(d, window);
        else
            XLowerWindow(d, window);
        // The other path is flushed by sendToRoot; this one has to send its request itself.
        XFlush(d);
        return;
    }
    // Source 2: from a pager-like program, honoured as asked.
    sendToRoot(d, window, m_atoms->restackWindow, 2, long(sibling),
               mode == StackMode::AboveSibling ? Above : Below);
}

void X11Desktop::setInputPassThrough(WindowId window, bool passThrough)
{
    if (!m_display || !window)
        return;
    Display *d = dpy(m_display);
    int eventBase = 0;
    int errorBase = 0;
    if (!XShapeQueryExtension(d, &eventBase, &errorBase))
        return;
    // Zero rectangles make an empty input region, so the pointer never hits the window. A None
    // mask removes the input shape altogether: the whole window takes input again, and a partial
    // shape set earlier is not brought back.
    if (passThrough)
        XShapeCombineRectangles(d, window, ShapeInput, 0, 0, nullptr, 0, ShapeSet, Unsorted);
    else
        XShapeCombineMask(d, window, ShapeInput, 0, 0, None, ShapeSet);
    XFlush(d);
}

bool X11Desktop::isInputPassThrough(WindowId window)
{
    if (!m_display || !window)
        return false;
    Display *d = dpy(m_display);
    int eventBase = 0;
    int errorBase = 0;
    if (!XShapeQueryExtension(d, &eventBase, &errorBase))
        return false;
    int count = 0;
    int ordering = 0;
    // For a window without an input shape the server reports its default region as one rectangle,
    // so a count of zero tells an empty shape from an unset one.
    XRectangle *rects = XShapeGetRectangles(d, window, ShapeInput, &count, &ordering);
    if (rects)
        XFree(rects);
    return count == 0;
}

// The steps depend on their order: note the present state, let input through, wait for the target,
// press and release, then restore. The restore runs whether or not the click was made, and a
// window that already passed input through stays that way.
bool X11Desktop::clickThrough(WindowId window, int button, WindowId target)
{
    if (!m_display || !window || !target)
        return false;
    Display *d = dpy(m_display);
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(d, &eventBase, &errorBase, &major, &minor))
        return false;
    const bool wasThrough = isInputPassThrough(window);
    setInputPassThrough(window, true);
    XSync(d, False);
    // The window manager copies the input shape to its frame when it gets
    // to it: wait a moment for the target to show below the pointer.
    bool onTarget = false;
    // At most 40 tries with pauses of 5 ms, so about 200 ms plus the time of the queries. The
    // calling thread is blocked for that long when the target never shows.
    for (int i = 0; i < 40 && !onTarget; ++i) {
        onTarget = clientUnderPointer() == target;
        if (!onTarget)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (onTarget) {
        // Fake events go to whatever is under the pointer, like those of a real device, and cannot
        // be addressed to a window. Hence the check of onTarget first.
        XTestFakeButtonEvent(d, unsigned(button), True, CurrentTime);
        XTestFakeButtonEvent(d, unsigned(button), False, CurrentTime);
        // The server has routed both before the window takes input again.
        XSync(d, False);
    }
    setInputPassThrough(window, wasThrough);
    XSync(d, False);
    return onTarget;
}

void X11Desktop::watchProperties(WindowId window)
{
    if (!m_display || !window)
        return;
    // XSelectInput replaces the event mask this connection had for the window, so afterwards it
    // delivers property changes only. Masks chosen by other connections stay as they are.
    XSelectInput(dpy(m_display), window, PropertyChangeMask);
    XFlush(dpy(m_display));
}

bool X11Desktop::takePropertyChanges()
{
    if (!m_display)
        return false;
    Display *d = dpy(m_display);
    bool changed = false;
    // The loop empties the queue even after a change was found, and discards other kinds of
    // events. Several changes thus collapse into one true, and events already taken do not trigger
    // another round.
    while (XPending(d) > 0) {
        XEvent event;
        XNextEvent(d, &event);
        if (event.type != PropertyNotify)
            continue;
        // Of the root's properties only the window lists say that the
        // stacking moved; the active window and the like change all day.
        const XPropertyEvent &p = event.xproperty;
        // For a window other than the root, a change of whichever property counts; only the root
        // is filtered by atom.
        changed = changed || p.window != root() || p.atom == m_atoms->clientList
                  || p.atom == m_atoms->clientListStacking;
    }
    return changed;
}

bool X11Desktop::hasQueuedEvents() const
{
    // QueuedAlready neither reads the socket nor flushes, so this cannot block and suits a check
    // just before a poll.
    return m_display && XEventsQueued(dpy(m_display), QueuedAlready) > 0;
}

QList<WindowId> X11Desktop::clientList()
{
    if (!m_display)
        return {};
    return readLongs(dpy(m_display), root(), m_atoms->clientList, XA_WINDOW);
}

QList<WindowId> X11Desktop::stackingList()
{
    if (!m_display)
        return {};
    return readLongs(dpy(m_display), root(), m_atoms->clientListStacking, XA_WINDOW);
}

bool X11Desktop::isViewable(WindowId window)
{
    if (!m_display || !window)
        return false;
    XWindowAttributes attributes = {};
    if (!XGetWindowAttributes(dpy(m_display), window, &attributes))
        return false;
    return attributes.map_state == IsViewable;
}

// Built from several requests, so it is not a snapshot of one instant. If the first one fails,
// only the window id is filled in; a property that is missing later on leaves its flags false or
// the workspace at -1.
ClientInfo X11Desktop::clientInfo(WindowId window)
{
    ClientInfo info;
    info.window = window;
    if (!m_display || !window)
        return info;
    Display *d = dpy(m_display);
    const Atoms &a = *m_atoms;

    XWindowAttributes attributes = {};
    if (!XGetWindowAttributes(d, window, &attributes))
        return info; // gone
    info.viewable = attributes.map_state == IsViewable;

    const QList<unsigned long> types = readLongs(d, window, a.wmWindowType, XA_ATOM);
    info.desktopType = types.contains(a.typeDesktop);
    info.dockType = types.contains(a.typeDock);
    const QList<unsigned long> states = readLongs(d, window, a.wmState, XA_ATOM);
    info.hidden = states.contains(a.stateHidden);
    info.maximizedVert = states.contains(a.stateMaxVert);
    info.maximizedHorz = states.contains(a.stateMaxHorz);
    info.fullScreen = states.contains(a.stateFullScreen);
    const QList<unsigned long> desktop = readLongs(d, window, a.wmDesktop, XA_CARDINAL, 1);
    // readLongs has cut the value to 32 bits, so a window on every workspace gives 4294967295,
    // equal to AllWorkspaces and distinct from the -1 for a missing property.
    info.workspace = desktop.isEmpty() ? -1 : qint64(desktop.first());

    int x = 0;
    int y = 0;
    Window child = None;
    // The attributes give a position relative to the parent, which is often the window manager's
    // frame. Translating the window's own origin gives root coordinates whatever the nesting.
    XTranslateCoordinates(d, window, DefaultRootWindow(d), 0, 0, &x, &y, &child);
    QRect frame(x, y, attributes.width, attributes.height);
    const QList<unsigned long> extents = readLongs(d, window, a.frameExtents, XA_CARDINAL, 4);
    // The extents come as left, right, top, bottom, but adjust takes left, top, right, bottom. A
    // client of 400 by 300 at (100, 100) with extents 2, 2, 24, 2 gets a frame of 404 by 326 at
    // (98, 76).
    if (extents.size() == 4)
        frame.adjust(-int(extents[0]), -int(extents[2]), int(extents[1]), int(extents[3]));
    info.frame = frame;
    return info;
}

qint64 X11Desktop::currentWorkspace()
{
    if (!m_display)
        return -1;
    const QList<unsigned long> v = readLongs(dpy(m_display), root(), m_atoms->currentDesktop, XA_CARDINAL, 1);
    return v.isEmpty() ? -1 : qint64(v.first());
}

QRect X11Desktop::workArea()
{
    if (!m_display)
        return {};
    const QList<unsigned long> v = readLongs(dpy(m_display), root(), m_atoms->workArea, XA_CARDINAL);
    // When the current workspace is not published, the first one is used.
    qint64 ws = currentWorkspace();
    if (ws < 0)
        ws = 0;
    // The property holds x, y, width and height for each workspace in turn. Workspace 2 starts at
    // index 8 and needs 12 values; a shorter list gives an empty rectangle, not the area of
    // another workspace.
    const qsizetype at = qsizetype(ws) * 4;
    if (v.size() < at + 4)
        return {};
    return QRect(int(v[at]), int(v[at + 1]), int(v[at + 2]), int(v[at + 3]));
}

bool X11Desktop::showingDesktop()
{
    if (!m_display)
        return false;
    const QList<unsigned long> v = readLongs(dpy(m_display), root(), m_atoms->showingDesktop, XA_CARDINAL, 1);
    return !v.isEmpty() && v.first() != 0;
}

void X11Desktop::setShowingDesktop(bool on)
{
    if (!m_display)
        return;
    Display *d = dpy(m_display);
    // The window manager acts on this in its own time, so showingDesktop may still give the old
    // answer right after the call.
    sendToRoot(d, DefaultRootWindow(d), m_atoms->showingDesktop, on ? 1 : 0);
}

WindowId X11Desktop::findIconHost(const QList<WindowId> &ours)
{
    if (!m_display)
        return 0;
    QList<WindowId> stacking = stackingList();
    // The fallback list is in mapping order, so the search then finds the desktop window mapped
    // last, which need not be the top-most.
    if (stacking.isEmpty())
        stacking = clientList();
    // Top-most first: the host the user sees.
    for (auto it = stacking.crbegin(); it != stacking.crend(); ++it) {
        // Checked first because clientInfo costs several round trips for each window.
        if (ours.contains(*it))
            continue;
        const ClientInfo info = clientInfo(*it);
        if (info.desktopType && info.viewable)
            return *it;
    }
    return 0;
}

ClientLook X11Desktop::clientLook(WindowId window, const QRect &area)
{
    ClientLook look;
    if (!m_display || !window)
        return look;
    Display *d = dpy(m_display);
    XWindowAttributes attributes = {};
    if (!XGetWindowAttributes(d, window, &attributes))
        return look;
    look.depth = attributes.depth;
    XClassHint hint = {};
    if (XGetClassHint(d, window, &hint)) {
        look.wmClass = QString::fromLocal8Bit(hint.res_class);
        // Xlib allocates the two strings separately, and both belong to the caller. The class has
        // been copied into the QString by now.
        XFree(hint.res_name);
        XFree(hint.res_class);
    }
    int x = 0;
    int y = 0;
    Window child = None;
    XTranslateCoordinates(d, window, DefaultRootWindow(d), 0, 0, &x, &y, &child);
    QRect shape(x, y, attributes.width, attributes.height);
    int bounding = 0, clip = 0;
    int bx = 0, by = 0, cx = 0, cy = 0;
    unsigned int bw = 0, bh = 0, cw = 0, ch = 0;
    int count = 0, ordering = 0;
    if (XShapeQueryExtents(d, window, &bounding, &bx, &by, &bw, &bh, &clip, &cx, &cy, &cw, &ch) && bounding) {
        // A shaped window covers the area only as one rectangle that does.
        XRectangle *rects = XShapeGetRectangles(d, window, ShapeBounding, &count, &ordering);
        // The rectangles are relative to the window, hence the added x and y. Several rectangles
        // give an empty shape even if together they cover the area, so coversArea can miss a
        // covering window but does not claim one with holes.
        shape = count == 1 ? QRect(x + rects[0].x, y + rects[0].y, rects[0].width, rects[0].height) : QRect();
        if (rects)
            XFree(rects);
    }
    look.coversArea = !area.isEmpty() && shape.contains(area);
    // Each screen has its own selection; for screen 0 the name is _NET_WM_CM_S0.
    const QByteArray selection = "_NET_WM_CM_S" + QByteArray::number(DefaultScreen(d));
    look.compositor = XGetSelectionOwner(d, XInternAtom(d, selection.constData(), False)) != None;
    return look;
}

QImage X11Desktop::windowPixels(WindowId window, const QRect &area)
{
    if (!m_display || !window || area.isEmpty())
        return {};
    Display *d = dpy(m_display);
    XWindowAttributes attributes = {};
    // XGetImage fails on a window that is not viewable, so such a window is turned away here.
    if (!XGetWindowAttributes(d, window, &attributes) || attributes.map_state != IsViewable)
        return {};
    int x = 0;
    int y = 0;
    Window child = None;
    XTranslateCoordinates(d, DefaultRootWindow(d), window, area.x(), area.y(), &x, &y, &child);
    // The area must lie wholly inside the window. For a window of 200 by 100 at (100, 50), an area
    // of 50 by 20 at (90, 50) starts at x = -10; the intersection is only 40 wide, and the result
    // is null, not a cropped picture.
    const QRect local = QRect(x, y, area.width(), area.height()) & QRect(0, 0, attributes.width, attributes.height);
    if (local.size() != area.size())
        return {};
    return drawablePixels(d, window, local, attributes.depth == 32);
}

QImage X11Desktop::rootBackgroundPixels(const QRect &area)
{
    if (!m_display || area.isEmpty())
        return {};
    Display *d = dpy(m_display);
    QList<unsigned long> pixmap = readLongs(d, root(), m_atoms->rootPixmap, XA_PIXMAP, 1);
    // A pixmap id of zero counts as missing, like an absent property, and leads on to the second
    // name.
    if (pixmap.isEmpty() || !pixmap.first())
        pixmap = readLongs(d, root(), m_atoms->esetrootPixmap, XA_PIXMAP, 1);
    if (pixmap.isEmpty() || !pixmap.first())
        return {};
    Window r = None;
    int px = 0, py = 0;
    unsigned int pw = 0, ph = 0, border = 0, depth = 0;
    // The property can outlive the pixmap it names, for instance after the program that set it has
    // ended. The request then fails and there is no picture.
    if (!XGetGeometry(d, Drawable(pixmap.first()), &r, &px, &py, &pw, &ph, &border, &depth))
        return {};
    // The pixmap is not tiled: one smaller than the screen gives null for an area reaching past
    // its edge.
    if (!QRect(0, 0, int(pw), int(ph)).contains(area))
        return {};
    return drawablePixels(d, Drawable(pixmap.first()), area, false);
}

WindowId X11Desktop::clientUnderPointer()
{
    if (!m_display)
        return 0;
    Display *d = dpy(m_display);
    Window rootReturn = None;
    Window child = None;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned int mask = 0;
    // The query looks only at direct children of the root. It returns false when the pointer is on
    // another screen.
    if (!XQueryPointer(d, DefaultRootWindow(d), &rootReturn, &child, &rx, &ry, &wx, &wy, &mask) || child == None)
        return 0;
    // The top-level below the root is the window manager's frame (or an
    // unmanaged window); the client is the window in it holding WM_STATE.
    QList<Window> queue{child};
    // The search is breadth first, so the holder of WM_STATE nearest the top is found before
    // deeper ones. A window that vanishes meanwhile just adds no children, and the guard limits
    // the work to 4096 windows.
    for (int guard = 0; !queue.isEmpty() && guard < 4096; ++guard) {
        const Window w = queue.takeFirst();
        if (hasProperty(d, w, m_atoms->icccmWmState))
            return w;
        Window r = None;
        Window parent = None;
        Window *children = nullptr;
        unsigned int n = 0;
        if (XQueryTree(d, w, &r, &parent, &children, &n) && children) {
            for (unsigned int i = 0; i < n; ++i)
                queue.append(children[i]);
            XFree(children);
        }
    }
    // No window examined held WM_STATE, so the top-level itself is the answer, as for an unmanaged
    // menu.
    return child;
}

void X11Desktop::flush()
{
    if (m_display)
        XFlush(dpy(m_display));
}

void X11Desktop::sync()
{
    if (m_display)
        XSync(dpy(m_display), False);
}

} // namespace vt::x11
