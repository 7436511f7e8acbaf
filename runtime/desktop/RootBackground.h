#pragma once
// The theme as the root window's background, for icon hosts that draw the
// root's background under their icons.
//
// Some desktop icon programs have no window of the screen's size: each icon
// is a small window laid straight on the root, below every other window,
// that paints the root's background pixmap under the icon (idesk does). A
// theme window behind the icons would cover them all. While such a host is
// the icon host and the icons are shown, the desktop theme window therefore
// leaves the screen to the root (it stays mapped, takes no input, and the
// mouse hook feeds it as before), and its scene becomes the root's
// background: rendered only when the window painted something new,
// coalesced, at most twice a second, and uploaded only when the picture
// differs from the one shown. Two feeds a second show a clock's every
// second on time and keep an animated theme from costing a full-screen
// render and upload each frame, for the icons' and the root's sake alike.
//
// The route ends when the window is hidden or destroyed, the icons are
// hidden (the window covers the host then) or no such host is left: the
// window comes back on the screen and the root's previous background and
// _XROOTPMAP_ID are put back (RootPixmap), so the user's wallpaper is never
// changed for good.
#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <memory>

class DeskPlacement;
class QWidget;

namespace vt::ui {
class Scene;
}
namespace vt::x11 {
struct DesktopHost;
class RootPixmap;
} // namespace vt::x11

class RootBackground : public QObject
{
    Q_OBJECT
public:
    // The least time between two feeds: at most two a second.
    static constexpr int MinFeedIntervalMs = 500;
    // How long a burst of window changes is gathered before the hosts are
    // looked at again.
    static constexpr int HostCheckDelayMs = 100;

    // window: the desktop theme window; viewport: the widget its scene is
    // painted in; placement: null for DeskPlacement::instance().
    RootBackground(QWidget *window, vt::ui::Scene *scene, QWidget *viewport, DeskPlacement *placement = nullptr);
    ~RootBackground() override;

    // The table of icon hosts that draw the root's background under their
    // icons, by WM_CLASS (instance or class name, without case). A host
    // that names none and lays its icons straight on the root draws no
    // background of its own, so it can only show the root's: it counts too.
    static bool hostDrawsRootBackground(const vt::x11::DesktopHost &host);

    // The theme is the root's background now.
    bool isActive() const { return m_active; }
    // Pictures uploaded, and feeds that found the picture unchanged (tests).
    int uploads() const { return m_uploads; }
    int unchangedFeeds() const { return m_unchanged; }
    vt::x11::RootPixmap *rootPixmap() const { return m_root.get(); }

    // Looks at the hosts and the window, and takes or ends the route.
    void checkRoute();

private:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool wanted();
    void start();
    void stop();
    // Asks for a feed: at once, or when the last one is far enough back.
    void scheduleFeed();
    void feed();
    void takeXEvents();
    // The X connection, made at the first check rather than before the
    // window first shows.
    void openRoot();

    QPointer<QWidget> m_window;
    QPointer<vt::ui::Scene> m_scene;
    QPointer<QWidget> m_viewport;
    QPointer<DeskPlacement> m_placement;
    std::unique_ptr<vt::x11::RootPixmap> m_root;
    bool m_onX11 = false;
    bool m_active = false;
    QTimer m_feedTimer;
    QTimer m_hostTimer;
    QElapsedTimer m_lastFeed;
    QImage m_shown;
    int m_uploads = 0;
    int m_unchanged = 0;
    bool m_failed = false;
};
