/*
 * Keeps one shared record of the primary screen's size in device pixels, with the ratio,
 * percentage and text derived from it. The first request for a value fills the record; later ones
 * return the stored copy until a re-read or an applied size changes it. One mutex guards the
 * record, and Qt is asked about the screen before the lock is taken.
 */
#include "foundation/ScreenInfo.h"

#include <QGuiApplication>
#include <QMutex>
#include <QScreen>

#include <cmath>

namespace {

struct Screen {
    bool initialised = false;
    int width = 640;
    int height = 900;
    int scaledWidth = 640;
    int scaledHeight = 900;
    float scale = 1;
    float ratio = 640.0f / 900.0f;
    int percent = 71;
    QString text = QStringLiteral("640x900");
};

QMutex screenLock;
Screen screen;

// The caller must hold screenLock. The scaled pair is left as it was.
void applyLocked(int width, int height)
{
    screen.width = width;
    screen.height = height;
    screen.percent = PercentOf(width, height);
    screen.ratio = height != 0 ? float(width) / float(height) : 0.0f;
    screen.text = QStringLiteral("%1x%2").arg(width).arg(height);
}

QSize deviceSize()
{
    QScreen *primary = qobject_cast<QGuiApplication *>(QCoreApplication::instance())
        ? QGuiApplication::primaryScreen()
        : nullptr;
    if (!primary)
        return {};
    const qreal dpr = primary->devicePixelRatio();
    const QSize logical = primary->geometry().size();
    // A logical 1280x720 at a ratio of 1.5 gives 1920x1080.
    return QSize(int(std::lround(logical.width() * dpr)), int(std::lround(logical.height() * dpr)));
}

template<typename T>
T read(T Screen::*member)
{
    {
        QMutexLocker lock(&screenLock);
        if (screen.initialised)
            return screen.*member;
    }
    // Runs with the lock released, because InitScreen locks the same non-recursive mutex.
    InitScreen();
    QMutexLocker lock(&screenLock);
    return screen.*member;
}

} // namespace

int ScreenWidth() { return read(&Screen::width); }
int ScreenHeight() { return read(&Screen::height); }
int ScaledScreenWidth() { return read(&Screen::scaledWidth); }
int ScaledScreenHeight() { return read(&Screen::scaledHeight); }
float ScreenScale() { return read(&Screen::scale); }
float ScreenRatio() { return read(&Screen::ratio); }
int ScreenPercent() { return read(&Screen::percent); }
QString ResolutionText() { return read(&Screen::text); }

int PercentOf(double a, double b)
{
    if (a == 0 || b == 0)
        return 0;
    // 1920 and 1080 give 177, cut from 177.7.
    return int(std::trunc(a / b * 100));
}

float GetScreenScale()
{
    QScreen *primary = qobject_cast<QGuiApplication *>(QCoreApplication::instance())
        ? QGuiApplication::primaryScreen()
        : nullptr;
    return primary ? float(primary->devicePixelRatio()) : 1.0f;
}

QString GetResolutionText()
{
    const QSize size = deviceSize();
    QMutexLocker lock(&screenLock);
    // Set even when there is no screen, so the defaults then stand and later reads do not try
    // again.
    screen.initialised = true;
    if (!size.isEmpty())
        applyLocked(size.width(), size.height());
    return screen.text;
}

void UpdateScreenSize()
{
    const QSize size = deviceSize();
    QMutexLocker lock(&screenLock);
    if (!size.isEmpty()) {
        screen.scaledWidth = size.width();
        screen.scaledHeight = size.height();
    }
}

void InitScreen()
{
    const float scale = GetScreenScale();
    {
        QMutexLocker lock(&screenLock);
        screen.scale = scale;
    }
    GetResolutionText();
    UpdateScreenSize();
}

void ApplyScreenSize(int width, int height)
{
    QMutexLocker lock(&screenLock);
    // Keeps the first read from replacing the given size with the real one; the scale is not
    // touched.
    screen.initialised = true;
    applyLocked(width, height);
    screen.scaledWidth = width;
    screen.scaledHeight = height;
}
