/*
 * Turns logind's sleep signal into resumed(), emitted only when the signal's argument is false.
 */
#include "runtime/video/SleepWatch.h"

#include <QCoreApplication>
#include <QDBusConnection>

SleepWatch &SleepWatch::instance()
{
    // The application object must exist first: it becomes the parent and deletes the watcher, so
    // the reference must not be used after it.
    static SleepWatch *watch = new SleepWatch;
    return *watch;
}

SleepWatch::SleepWatch() : QObject(QCoreApplication::instance())
{
    QDBusConnection::systemBus().connect(QStringLiteral("org.freedesktop.login1"),
                                         QStringLiteral("/org/freedesktop/login1"),
                                         QStringLiteral("org.freedesktop.login1.Manager"),
                                         QStringLiteral("PrepareForSleep"), this, SLOT(onPrepareForSleep(bool)));
}

void SleepWatch::onPrepareForSleep(bool sleeping)
{
    if (!sleeping)
        Q_EMIT resumed();
}
