#pragma once
// The root window's background as pseudo-transparent programs read it: a
// pixmap named by the root's _XROOTPMAP_ID, which is also the root's
// background. Desktop icon programs that draw no background of their own
// paint that pixmap under their icons.
//
// show() puts a picture there: it is uploaded into a pixmap of the root's
// depth (two pixmaps, used in turn, so that each picture has a new id and a
// reader never sees a freed one), made the root's background, the root is
// cleared and _XROOTPMAP_ID is set, which tells the readers (they watch the
// property). The first show() remembers what was there; restore() puts it
// back and frees our pixmaps, and so does the destructor.
//
// ESETROOT_PMAP_ID is left alone: it tells the next program that sets a
// wallpaper that the pixmap's owner may be killed (XKillClient) to free it,
// which holds for a setter that left its pixmap behind on purpose, not for
// a running program whose pixmap dies with its own connection. Our pixmaps
// live on a connection of our own and go with it; nothing of ours outlives
// the program.
//
// The object also tells of the desktop's windows on that connection: the
// desktop-type windows of other programs (icon hosts) and when they come
// and go. It belongs to one thread.
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

namespace vt::x11 {

using WindowId = unsigned long;

// A desktop-type window of another program, as the icon-host table reads it.
struct DesktopHost
{
    WindowId window = 0;
    // WM_CLASS: instance and class names; empty when the window has none.
    QString instanceName;
    QString className;
    // Managed by the window manager; false for a window laid straight on
    // the root (override-redirect), as icon programs without a window of
    // the screen's size make their icons.
    bool managed = false;
};

class RootPixmap
{
public:
    // Opens a connection to $DISPLAY; isOpen() tells whether that worked.
    RootPixmap();
    ~RootPixmap();
    RootPixmap(const RootPixmap &) = delete;
    RootPixmap &operator=(const RootPixmap &) = delete;

    bool isOpen() const;
    int fileDescriptor() const;
    WindowId root() const;
    // The root window's size in pixels.
    QSize rootSize() const;

    // Makes the picture the root's background (scaled to the root's size
    // when it differs). False when it could not be shown (no connection, a
    // depth or visual it cannot upload to).
    bool show(const QImage &image);
    // Something of ours is shown.
    bool isShowing() const { return m_showing; }
    // Puts back the background and _XROOTPMAP_ID that were there before the
    // first show and frees our pixmaps. Should another program have set a
    // wallpaper meanwhile, its wallpaper stays.
    void restore();

    // The pixmaps of ours that exist (tests).
    QList<WindowId> ownPixmaps() const;
    // _XROOTPMAP_ID and ESETROOT_PMAP_ID as set now; 0 when not set.
    WindowId rootPixmapId();
    WindowId esetrootPixmapId();
    bool pixmapExists(WindowId pixmap);

    // The mapped desktop-type windows of other programs: the managed
    // clients the window manager lists and the ones laid straight on the
    // root. `ours` are left out.
    QList<DesktopHost> desktopHosts(const QList<WindowId> &ours);

    // Shows a window of ours on the screen, or takes it off the screen while
    // it stays mapped (an empty shape): the root then shows where it lies.
    void setShownOnScreen(WindowId window, bool shown);

    // Takes every event that arrived, without waiting; true when a window
    // came or went on the root or the client list changed.
    bool takeDesktopChanges();
    // Events already wait in the connection's queue.
    bool hasQueuedEvents() const;

    struct Atoms;

private:
    WindowId createPixmap(QSize size);
    void freePixmaps();

    void *m_display = nullptr;
    Atoms *m_atoms = nullptr;
    // The two pixmaps used in turn, of m_pixmapSize; 0 before first use.
    WindowId m_pixmaps[2] = {0, 0};
    QSize m_pixmapSize;
    int m_next = 0;
    bool m_showing = false;
    // What was there before our first show.
    WindowId m_previous = 0;
};

} // namespace vt::x11
