/*
 * Keeps a depth count and one timer that runs from the outermost scope's start to its end; scopes
 * made on other threads change neither.
 */
#include "foundation/ModalWait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace {

// User-interface thread only, so no lock.
int g_depth = 0;
qint64 g_totalMs = 0;
QElapsedTimer g_open;

bool onUiThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

} // namespace

// The thread test is stored so the destructor undoes exactly what was counted here.
ModalWaitScope::ModalWaitScope() : m_counted(onUiThread())
{
    if (!m_counted)
        return;
    if (g_depth++ == 0)
        g_open.start();
}

ModalWaitScope::~ModalWaitScope()
{
    if (!m_counted)
        return;
    if (--g_depth == 0)
        g_totalMs += g_open.elapsed();
}

int ModalWaitDepth()
{
    return onUiThread() ? g_depth : 0;
}

qint64 ModalWaitMs()
{
    return g_depth > 0 ? g_totalMs + g_open.elapsed() : g_totalMs;
}
