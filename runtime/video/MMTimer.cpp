/*
 * Wraps a child QTimer that holds the running state and period; its timeout calls OnTimer when one
 * is set.
 */
#include "runtime/video/MMTimer.h"

#include <QTimer>

TMMTimer::TMMTimer(QObject *parent) : QObject(parent), m_timer(new QTimer(this))
{
    m_timer->setTimerType(Qt::PreciseTimer);
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, [this] {
        if (OnTimer)
            OnTimer(this);
    });
}

TMMTimer::~TMMTimer()
{
    m_timer->stop();
}

bool TMMTimer::Enabled() const
{
    return m_timer->isActive();
}

void TMMTimer::SetEnabled(bool on)
{
    // QTimer::start() on a running timer begins the period again, so enabling twice would
    // otherwise delay the next tick.
    if (on == m_timer->isActive())
        return;
    if (on)
        m_timer->start();
    else
        m_timer->stop();
}

unsigned TMMTimer::Internal() const
{
    return unsigned(m_timer->interval());
}

void TMMTimer::SetInternal(unsigned ms)
{
    // A running timer starts its new period afresh.
    if (int(ms) != m_timer->interval())
        m_timer->setInterval(int(ms));
}
