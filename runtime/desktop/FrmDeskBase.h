#pragma once
// The base of the desktop theme window: borderless, of the screen's size,
// a desktop window placed behind or in front of the icons when it is shown
// (DeskPlacement), filled with one solid colour.
#include "runtime/desktop/DeskPlacement.h"

#include <QPointer>
#include <QWidget>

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

private:
    QPointer<DeskPlacement> m_placement;
};
