/*
 * Tries the X display by connecting to it, keeping that connection in g_checked until
 * EndDisplayCheck(), and prints lines whose success is judged after flushing.
 */
#include "platform/os/ProgramStart.h"

#include <X11/Xlib.h>

#include <cerrno>

namespace {

::Display *g_checked = nullptr;

} // namespace

QString DisplayProblem()
{
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && !platform.startsWith(QLatin1String("xcb")))
        return {};
    const QString name = qEnvironmentVariable("DISPLAY");
    if (name.isEmpty())
        return QStringLiteral("no X display to show windows on: DISPLAY is not set (an X11 desktop session is "
                              "needed)");
    // Drops the connection of an earlier check, which would leak when g_checked is overwritten.
    EndDisplayCheck();
    g_checked = XOpenDisplay(nullptr);
    if (!g_checked)
        return QStringLiteral("cannot open the X display \"%1\"").arg(name);
    return {};
}

void EndDisplayCheck()
{
    if (g_checked)
        XCloseDisplay(g_checked);
    g_checked = nullptr;
}

bool PrintLine(std::FILE *stream, const QString &text)
{
    const QByteArray bytes = (text + QLatin1Char('\n')).toLocal8Bit();
    // Cleared so that an older error is not taken for the reason of a failed write.
    errno = 0;
    const bool written = std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream) == size_t(bytes.size());
    const bool flushed = std::fflush(stream) == 0;
    return written && flushed && !std::ferror(stream);
}
