#pragma once
// Waiting in a test while the event loop runs: timers fire, sockets are
// read and queued calls arrive meanwhile.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <functional>

namespace vt_test {

// Runs the event loop for ms milliseconds.
inline void pump(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the event loop until the predicate holds; false after the timeout.
inline bool waitUntil(const std::function<bool()> &predicate, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!predicate()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        pump(5);
    }
    return true;
}

} // namespace vt_test
