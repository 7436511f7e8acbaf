#pragma once
// The desktop as the window manager sees it, over one X connection of our
// own: the desktop-type windows and their stacking, the icon host (the
// desktop window of another program that draws the icons), and the calls
// that place a theme window beside it.
//
// A connection belongs to one thread: the user-interface thread keeps one
// for placement, the full-screen watcher and the mouse hook open their own.
// Without a display (offscreen tests, Wayland) every call is a no-op that
// answers "nothing there".
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

#include <memory>

namespace vt::x11 {

using WindowId = unsigned long;

// The _NET_WM_DESKTOP of a window shown on every workspace.
constexpr qint64 AllWorkspaces = 0xFFFFFFFFll;

// The EWMH state and type of one client window, as the full-screen rule and
// the icon-host search read them.
struct ClientInfo
{
    WindowId window = 0;
    bool desktopType = false; // _NET_WM_WINDOW_TYPE_DESKTOP
    bool dockType = false;    // _NET_WM_WINDOW_TYPE_DOCK
    bool viewable = false;    // mapped, and so are its parents
    bool hidden = false;      // _NET_WM_STATE_HIDDEN (minimised)
    bool maximizedVert = false;
    bool maximizedHorz = false;
    bool fullScreen = false;
    // _NET_WM_DESKTOP; AllWorkspaces on every workspace, -1 when not set.
    qint64 workspace = -1;
    // The window with its frame (_NET_FRAME_EXTENTS), in root coordinates.
    QRect frame;
};

enum class StackMode { AboveSibling, BelowSibling };

// How a client window looks on the screen, as far as telling whether what
// lies below it can be seen.
struct ClientLook
{
    QString wmClass;      // the class part of WM_CLASS ("Pcmanfm")
    int depth = 0;        // 32: an ARGB visual
    // Its shape (the bounding shape where it has one) covers the area asked
    // about.
    bool coversArea = false;
    // A compositing manager runs (_NET_WM_CM_S<screen> has an owner).
    bool compositor = false;
};

class X11Desktop
{
public:
    // Who uses the connection: a worker thread's connection ends its calls
    // quietly when the X server goes away (XlibErrors.h).
    enum class Use { UiThread, OwnThread };
    // Opens a connection to $DISPLAY; isOpen() tells whether that worked.
    explicit X11Desktop(Use use = Use::UiThread);
    ~X11Desktop();
    X11Desktop(const X11Desktop &) = delete;
    X11Desktop &operator=(const X11Desktop &) = delete;

    bool isOpen() const;
    // The connection's file descriptor (for poll), -1 when closed.
    int fileDescriptor() const;
    // The Xlib Display of the connection (as void*, so callers need no Xlib).
    void *display() const;
    WindowId root() const;

    // ---- our own windows -------------------------------------------------
    // Makes an unmapped top-level window a desktop window: type DESKTOP, on
    // every workspace, kept out of task bars and pagers. Must run before the
    // window is mapped: window managers read the type once, at map time.
    void makeDesktopWindow(WindowId window);
    // Asks the window manager to show a mapped window on every workspace
    // (toolkits may drop the property set before mapping).
    void requestAllWorkspaces(WindowId window);
    // Restacks a managed window next to a sibling (_NET_RESTACK_WINDOW);
    // without a sibling, to the top or the bottom of its layer.
    void restack(WindowId window, WindowId sibling, StackMode mode);
    // Lets pointer input pass through the window to whatever lies below it
    // (an empty input shape), or takes it back.
    void setInputPassThrough(WindowId window, bool passThrough);
    bool isInputPassThrough(WindowId window);

    // Clicks a button where the pointer is, as if our window were not
    // there, when the client below it there is `target`: the window lets
    // input through for the click and takes it back after. False when
    // something else lies below (nothing is clicked then).
    bool clickThrough(WindowId window, int button, WindowId target);

    // ---- what the window manager publishes -------------------------------
    // _NET_CLIENT_LIST (mapping order) and _NET_CLIENT_LIST_STACKING
    // (bottom to top).
    QList<WindowId> clientList();
    QList<WindowId> stackingList();
    ClientInfo clientInfo(WindowId window);
    qint64 currentWorkspace();
    // _NET_WORKAREA of the current workspace; empty when not published.
    QRect workArea();
    bool showingDesktop();
    void setShowingDesktop(bool on);
    bool isViewable(WindowId window);
    // The top-most desktop-type client that is not one of `ours`, or 0.
    WindowId findIconHost(const QList<WindowId> &ours);

    // area: in root coordinates (a theme window's rectangle).
    ClientLook clientLook(WindowId window, const QRect &area);
    // The pixels a window holds over an area given in root coordinates
    // (ARGB32 for a 32-bit window, else RGB32); null when they cannot be
    // read (gone, unmapped, outside the window).
    QImage windowPixels(WindowId window, const QRect &area);
    // The root window's background picture (_XROOTPMAP_ID, else
    // ESETROOT_PMAP_ID) over an area of the screen; null without one.
    QImage rootBackgroundPixels(const QRect &area);

    // ---- the pointer -----------------------------------------------------
    // The top-level client under the pointer (the window holding WM_STATE
    // below the window manager's frame), 0 over the bare root window.
    WindowId clientUnderPointer();

    // ---- changes -----------------------------------------------------------
    // Asks for the property changes of a window on this connection (on the
    // root: the window manager's client and stacking lists).
    void watchProperties(WindowId window);
    // Takes every event that arrived on this connection, without waiting;
    // true when a property of a watched window changed (of the root: the
    // client or stacking list).
    bool takePropertyChanges();
    // Whether events already wait in this connection's queue (read by an
    // earlier reply): the connection's descriptor does not tell of these.
    bool hasQueuedEvents() const;

    // Sends queued requests to the server.
    void flush();
    // Waits until the server has handled every request sent so far.
    void sync();

    struct Atoms;

private:
    std::unique_ptr<Atoms> m_atoms;
    void *m_display = nullptr;
    bool m_ownThread = false;
};

} // namespace vt::x11
