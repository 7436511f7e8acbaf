#pragma once
// Keeping the theme windows inside the desktop.
//
// A theme window (desktop scene, video or web page) is a desktop-type window
// of the screen's size, on every workspace and in no task bar. With the
// desktop icons shown (IsShowDeskIcons) it lies just below the icon host (the
// desktop window of the file manager that draws the icons) and lets pointer
// input through to it, so that only the mouse hook feeds the theme; with the
// icons hidden it lies just above the host, covering the icons, and takes its
// input like any window. Without a host it lies at the bottom of the desktop
// layer in both modes and takes its input itself: letting it through would
// hand the clicks to the bare root window (the window manager's menu).
//
// A host that paints its own background over the whole screen would hide a
// theme behind its icons: the first time one is seen, the theme goes in
// front of the icons for the session, as a double click would put it. The
// user is told; a double click puts it back, and the session keeps that.
//
// A check puts the window back when the stacking changed, for example when
// the file manager was restarted: it runs when the window manager publishes
// a new client or stacking list, so an unchanged desktop costs nothing.
//
// The user's wallpaper is never touched.
//
// One placement object serves the program; theme windows find it through
// DeskPlacement::instance(). Everything here belongs to the user-interface
// thread except ourWindows(), which the full-screen watcher reads.
#include "runtime/RuntimeServices.h"
#include "runtime/desktop/IconHostLook.h"
#include "themes/ProgramConfig.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <array>
#include <atomic>
#include <optional>
#include <memory>

namespace vt::x11 {
class X11Desktop;
}

// The theme window kinds, numbered by theme type.
enum class ThemeWindowKind { Desktop = 0, Video = 1, Web = 2 };

// The native ids of our theme windows, published for other threads (the
// full-screen watcher leaves them out); 0 where a window does not exist.
class OurWindowIds
{
public:
    void set(ThemeWindowKind kind, unsigned long id) { m_ids[size_t(kind)].store(id); }
    unsigned long get(ThemeWindowKind kind) const { return m_ids[size_t(kind)].load(); }
    QList<unsigned long> all() const;

private:
    std::array<std::atomic<unsigned long>, 3> m_ids{};
};

class DeskPlacement : public QObject, public IDesktopPlacement
{
    Q_OBJECT
public:
    explicit DeskPlacement(QObject *parent = nullptr);
    ~DeskPlacement() override;

    // The program's placement (the one made last that still lives), or null.
    static DeskPlacement *instance();

    // A theme window announces itself once, before it is first shown: it
    // becomes a desktop window (also whenever its native window is made
    // anew) and is forgotten when it is destroyed.
    void prepareWindow(QWidget *window, ThemeWindowKind kind);
    // Places the window as the icon setting asks and makes it the one that
    // the re-pin check keeps in place. A window the window manager has not
    // taken on yet is placed as soon as it has.
    void DoPinToDesk(QWidget *window);

    // IDesktopPlacement: the current theme window (the one announced last
    // that still lives), the check, and the wallpaper (nothing to do).
    void pinToDesk() override;
    void repinTick() override;
    // With an X connection the check follows the window manager's lists.
    bool followsDesktopChanges() const override { return m_x != nullptr; }
    // Checks run on changes so far (tests).
    int checksOnChanges() const { return m_checksOnChanges; }
    void restoreWallpaper() override {}

    // A double click on the empty desktop: shows or hides the icons (the
    // setting changes in memory only) and places the window anew.
    void DoDblClickDesk();

    // A right click on a theme window that covers the icons: the icon
    // host's own desktop menu opens, as the click is handed on to it (a
    // right click of its own where the pointer is). Nothing where the host
    // does not lie below the pointer.
    void openDesktopMenu(QWidget *window);

    // The theme window of a kind, or null.
    QWidget *window(ThemeWindowKind kind) const;
    QWidget *currentWindow() const { return m_current.data(); }
    // The kind of the current window; Desktop when there is none.
    ThemeWindowKind currentKind() const;
    std::shared_ptr<const OurWindowIds> ourWindows() const { return m_ids; }

    // The pointer is over the desktop: over the icon host, or over the bare
    // root window or a theme window when nothing else lies there.
    bool isCursorOnDesktop();
    // The pointer at pos (screen pixels) is on an icon of the icon host:
    // the host does not show its background there (the theme, the root
    // picture, or the plain colour an opaque host paints). Reads a few
    // pixels, and an opaque host's over the screen.
    bool isCursorOnIcon(QPoint pos);
    // The pointer is over the window of this kind.
    bool isCursorOnWindow(ThemeWindowKind kind);

    // True when the window lies where the icon setting wants it (tests, and
    // the re-pin check).
    bool isInPlace(QWidget *window);
    // The icon host found at the last placement or check; 0 without one.
    unsigned long iconHost() const { return m_host; }
    // The theme lies behind the icons of a host and lets the pointer through
    // to it: only the mouse hook feeds it.
    bool isBehindIconHost() const { return IsShowDeskIcons && (m_host || m_rootBackground); }
    // The desktop theme is the root window's background under icons laid
    // on the root (RootBackground): it lies behind them as behind a host.
    void setThemeIsRootBackground(bool on);
    // What was read of that host at the last placement.
    const IconHostFacts &iconHostFacts() const { return m_hostFacts; }
    // The theme was put in front of the icons for the session, because the
    // icon host hid it.
    bool themeBroughtInFront() const { return m_broughtInFront; }

    // The connection of the user-interface thread; null without X11.
    vt::x11::X11Desktop *x11() const { return m_x.get(); }

Q_SIGNALS:
    // After DoDblClickDesk changed IsShowDeskIcons, or the placement did
    // (below).
    void iconsShownChanged(bool shown);
    // Once a session: the icon host (of that WM_CLASS) paints over the whole
    // screen and hid the theme behind its icons, so the theme was put in
    // front of them (IsShowDeskIcons became false, in memory only). The
    // user is told why and that a double click brings the icons back.
    void themeInFrontOfHost(const QString &hostClass);

private:
    void place(QWidget *window);
    // Reads the host's looks beside our window `ours` into m_hostFacts
    // (whether it shows the root picture is kept while the host stays the
    // same).
    void readHostFacts(unsigned long ours);
    // Whether the host shows the root picture, once a host, while the theme
    // lies below it.
    void readRootPictureShown();
    // The theme is behind a host that hides it, and the session has not
    // brought it in front yet.
    bool hostHidesThemeBehind() const;
    unsigned long nativeId(QWidget *window) const;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Reads what arrived on the X connection; a changed list queues one check.
    void takeXEvents();

    std::unique_ptr<vt::x11::X11Desktop> m_x;
    std::shared_ptr<OurWindowIds> m_ids;
    std::array<QPointer<QWidget>, 3> m_windows;
    QPointer<QWidget> m_current;
    unsigned long m_host = 0;
    bool m_rootBackground = false;
    IconHostFacts m_hostFacts;
    unsigned long m_factsHost = 0;
    // An opaque host's plain background, read over the screen once for the
    // presses of a while (a double click asks four times).
    std::optional<QRgb> m_plainBackground;
    unsigned long m_plainHost = 0;
    QElapsedTimer m_plainRead;
    bool m_broughtInFront = false;
    // The stacking seen at the last check that found the window in place:
    // while it stays the same, nothing needs asking.
    QList<unsigned long> m_lastGoodStacking;
    bool m_lastGoodIcons = true;
    // A placement waiting for the window manager to take the window on.
    QPointer<QWidget> m_pending;
    int m_pendingTries = 0;
    bool m_checkQueued = false;
    int m_checksOnChanges = 0;
    QElapsedTimer m_placed; // since the last placement
};
