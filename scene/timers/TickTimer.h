// What the ticker and the delayed-command queue share: a single-shot precise
// framework timer that each re-arms for its next due time, and the one
// process instance made on first use.
#pragma once

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

namespace vt::scene {

// Arms `timer` to count its wake-ups in `wakes` and then call owner->Tick().
template <class Owner>
void SetUpTickTimer(QTimer &timer, Owner *owner, int &wakes)
{
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, owner, [owner, &wakes] {
        ++wakes;
        owner->Tick();
    });
}

// The process instance of T, a child of the application object: made on
// first use once that object exists, null before it and once it closes.
template <class T>
T *ProcessInstance()
{
    static QPointer<T> instance;
    if (!instance && QCoreApplication::instance() && !QCoreApplication::closingDown())
        instance = new T(nullptr, QCoreApplication::instance());
    return instance.data();
}

} // namespace vt::scene
