#pragma once
// The base of the desktop theme window: borderless, of the screen's size,
// a desktop window placed behind or in front of the icons when it is shown
// (DeskPlacement), filled with one solid colour.
//
// It follows the screen: when the primary screen changes or its size does
// (a new mode, a monitor added or taken away), the screen's values are read
// again, the window takes the new bounds and screenChanged() tells the
// window's kind.
#include "runtime/desktop/DeskPlacement.h"

#include <QPointer>
#include <QWidget>

class QScreen;

class TFrmDeskBase : public QWidget
{
    Q_OBJECT
public:
    // placement null: DeskPlacement::instance() (none: the window is not
    // placed, as offscreen).
    explicit TFrmDeskBase(DeskPlacement *placement = nullptr, ThemeWindowKind kind = ThemeWindowKind::Desktop);

    // Shows the window over the whole screen and places it in the desktop.
    void FormShow();
    // The native window once shown; 0 before.
    WId MainHWND = 0;

    DeskPlacement *placement() const { return m_placement.data(); }

protected:
    // After the window took the bounds of a changed screen.
    virtual void screenChanged() {}

private:
    void followScreen(QScreen *screen);
    void takeScreen();

    QPointer<DeskPlacement> m_placement;
    QPointer<QScreen> m_screen;
    QRect m_screenRect;
};
