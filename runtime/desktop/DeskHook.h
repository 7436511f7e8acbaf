#pragma once
// Desktop mouse input for the theme windows: the session-wide mouse hook,
// routed by DeskInputRouter, handed to the theme window of the current type
// as ordinary (posted) mouse events, so that a theme behind the icons reacts
// as if it were clicked itself.
//
// It also watches the input the theme windows get themselves while they
// cover the icons: a double click there brings the icons back, and a right
// click on the video wallpaper opens the desktop's own menu (the desktop
// theme window does the same for right clicks that open no object menu).
//
// Where X11 has no counterpart, the nearest honest thing is done: no icon is
// ever counted as selected (there is no common way to ask a file manager),
// and the desktop menu is opened by handing the right click on to the icon
// host, whose menu then closes itself as menus do.
#include "runtime/RuntimeServices.h"
#include "runtime/desktop/DeskInputRouter.h"

#include <QObject>
#include <QPointer>

#include <memory>

class DeskPlacement;
class QWidget;

namespace vt::x11 {
class GlobalMouseHook;
}

class DeskHook : public QObject, public IMouseHook, private IDeskInputEnv
{
    Q_OBJECT
public:
    // placement null: DeskPlacement::instance() when the hook starts.
    explicit DeskHook(DeskPlacement *placement = nullptr, QObject *parent = nullptr);
    ~DeskHook() override;

    // True when the hook runs, and also where there is no X11 desktop to
    // hook (offscreen); false when the X server refuses it.
    bool startHook() override;
    void stopHook() override;

    DeskInputRouter &router() { return m_router; }
    // Feeds one hook event as if the hook had reported it (tests).
    void feed(const HookEvent &event) { m_router.handle(event); }

private:
    bool fullScreenActive() override;
    bool iconsShown() override;
    bool dblClickTogglesIcons() override;
    int themeType() override;
    bool cursorOnDesktop() override;
    int selectedIconCount() override;
    bool cursorOnIcon(QPoint pos) override;
    bool cursorOnWebWindow() override;
    void deliver(const DeskInput &input) override;
    void dblClickDesk() override;
    void closeDeskMenu() override;

    bool eventFilter(QObject *watched, QEvent *event) override;
    bool isThemeWindow(QWidget *widget) const;

    QPointer<DeskPlacement> m_placement;
    DeskInputRouter m_router;
    std::unique_ptr<vt::x11::GlobalMouseHook> m_hook;
    // The widget that got the last delivered press: its release goes there.
    QPointer<QWidget> m_pressTarget;
    // A double click climbs from child to parent; it toggles once.
    quint64 m_lastDblClickTime = 0;
    quint64 m_lastRightClickTime = 0;
};
