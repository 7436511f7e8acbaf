#include "runtime/desktop/FrmDeskBase.h"

#include <QGuiApplication>
#include <QScreen>

TFrmDeskBase::TFrmDeskBase(DeskPlacement *placement, ThemeWindowKind kind)
    : QWidget(nullptr, Qt::FramelessWindowHint),
      m_placement(placement ? placement : DeskPlacement::instance())
{
    setAutoFillBackground(true);
    if (QScreen *screen = QGuiApplication::primaryScreen())
        setGeometry(screen->geometry());
    // Typed as a desktop window before it is ever mapped.
    if (m_placement)
        m_placement->prepareWindow(this, kind);
}

void TFrmDeskBase::FormShow()
{
    if (QScreen *screen = QGuiApplication::primaryScreen())
        setGeometry(screen->geometry());
    show();
    MainHWND = winId();
    if (m_placement)
        m_placement->DoPinToDesk(this);
}
