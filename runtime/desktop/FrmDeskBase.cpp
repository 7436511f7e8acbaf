/*
 * Keeps a theme window at the primary screen's bounds. The constructor takes them and connects the
 * screen's signals; later changes arrive through takeScreen(), which compares them with
 * m_screenRect. FormShow() shows the window before it asks the placement to pin it.
 */
#include "runtime/desktop/FrmDeskBase.h"

#include "foundation/ScreenInfo.h"

#include <QGuiApplication>
#include <QScreen>

TFrmDeskBase::TFrmDeskBase(DeskPlacement *placement, ThemeWindowKind kind)
    : QWidget(nullptr, Qt::FramelessWindowHint),
      m_placement(placement ? placement : DeskPlacement::instance())
{
    setAutoFillBackground(true);
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        m_screenRect = screen->geometry();
        setGeometry(m_screenRect);
    }
    followScreen(QGuiApplication::primaryScreen());
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, [this](QScreen *screen) {
        followScreen(screen);
        takeScreen();
    });
    // Typed as a desktop window before it is ever mapped.
    if (m_placement)
        m_placement->prepareWindow(this, kind);
}

void TFrmDeskBase::followScreen(QScreen *screen)
{
    // Otherwise a size change of the screen left behind would still call takeScreen().
    if (m_screen)
        disconnect(m_screen, nullptr, this, nullptr);
    m_screen = screen;
    if (screen)
        connect(screen, &QScreen::geometryChanged, this, &TFrmDeskBase::takeScreen);
}

void TFrmDeskBase::takeScreen()
{
    QScreen *screen = m_screen ? m_screen.data() : QGuiApplication::primaryScreen();
    // One change can arrive by both signals: going from 1920x1080 to 2560x1440, the second call
    // finds equal bounds and screenChanged() runs once.
    if (!screen || screen->geometry() == m_screenRect)
        return;
    m_screenRect = screen->geometry();
    // The screen's values that themes and layouts read.
    InitScreen();
    setGeometry(m_screenRect);
    screenChanged();
}

void TFrmDeskBase::FormShow()
{
    if (QScreen *screen = QGuiApplication::primaryScreen())
        setGeometry(screen->geometry());
    show();
    // Read at each show, since Qt may have made the native window anew.
    MainHWND = winId();
    if (m_placement)
        m_placement->DoPinToDesk(this);
}
