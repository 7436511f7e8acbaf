#include "runtime/video/MMTimer.h"

#include <QTimer>

TMMTimer::TMMTimer(QObject *parent) : QObject(parent), m_timer(new QTimer(this))
{
    m_timer->setTimerType(Qt::PreciseTimer);
    m_timer->setInterval(int(m_interval));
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
    if (on == m_timer->isActive())
        return;
    if (on)
        m_timer->start(int(m_interval));
    else
        m_timer->stop();
}

void TMMTimer::SetInternal(unsigned ms)
{
    if (ms == m_interval)
        return;
    m_interval = ms;
    if (m_timer->isActive()) {
        m_timer->stop();
        m_timer->start(int(m_interval));
    } else {
        m_timer->setInterval(int(m_interval));
    }
}
