/*
 * Keeps one process-wide ThemeLimits behind a mutex, copied in and out whole so that readers never
 * see half-replaced figures.
 */
#include "platform/os/ThemeBudget.h"

#include "platform/ui/PictureCache.h"

#include <QMutex>

namespace vt {

namespace {

QMutex &limitsMutex()
{
    static QMutex m;
    return m;
}

ThemeLimits &limits()
{
    static ThemeLimits l;
    return l;
}

} // namespace

ThemeLimits CurrentThemeLimits()
{
    QMutexLocker lock(&limitsMutex());
    return limits();
}

void SetThemeLimits(const ThemeLimits &l)
{
    {
        QMutexLocker lock(&limitsMutex());
        limits() = l;
    }
    // Runs after the lock is released, so the mutex is not held during the cache's work.
    vt::ui::PictureCache::instance().setBudgetBytes(l.pictureBytes);
}

} // namespace vt
