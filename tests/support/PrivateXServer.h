#pragma once
// An X server of a test's own, with no window manager and no client: the
// bare server a session starts with.
#include "support/EventLoopWait.h"
#include "support/PrivateHome.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>

#include <fcntl.h>
#include <unistd.h>

// Starts Xvfb in `server`; its display number ("N" of ":N"), empty when it
// did not start within 10 s. The caller ends the process.
inline QString StartPrivateXServer(QProcess &server, const QString &screen = QStringLiteral("1280x800x24"))
{
    QTemporaryFile displayFile;
    if (!displayFile.open())
        return QString();
    // The number comes back on the file given as descriptor 3, which must
    // stay open across the start also when the file is descriptor 3 itself.
    server.setChildProcessModifier([fd = displayFile.handle()] {
        if (fd == 3)
            ::fcntl(3, F_SETFD, 0);
        else
            ::dup2(fd, 3);
    });
    server.start(QStringLiteral("Xvfb"), {"-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp"});
    if (!server.waitForStarted(5000))
        return QString();
    QString display;
    vt_test::waitUntil(
        [&] {
            display = QString::fromLatin1(ReadTestFile(displayFile.fileName())).trimmed();
            return !display.isEmpty();
        },
        10000);
    return display;
}
