#pragma once
// What the main-road test reads straight from the X server: the whole screen
// as the user sees it, and the windows a process owns (by _NET_WM_PID).
// Xlib stays inside XScreen.cpp: its macros clash with Qt's and our names.
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

namespace xscreen {

// The root window's contents (XGetImage over the whole screen), opaque
// RGB32; null when there is no display.
QImage GrabScreen();

struct OwnedWindow
{
    unsigned long id = 0;
    QRect rect;          // in root coordinates
    bool managed = false; // listed in _NET_CLIENT_LIST (else override-redirect)
    bool desktopType = false;
    QString title;
};

// The viewable top-level windows of a process: managed clients, and the
// override-redirect windows (menus, tooltips) mapped straight on the root.
QList<OwnedWindow> WindowsOf(qint64 pid);

} // namespace xscreen
