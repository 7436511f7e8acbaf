#pragma once
// Tells when the computer woke up from sleep: logind's PrepareForSleep(false)
// on the system bus. Without a system bus it simply never tells.
#include <QObject>

class SleepWatch : public QObject
{
    Q_OBJECT
public:
    // The program's one watcher, made on first use (user-interface thread).
    static SleepWatch &instance();

public Q_SLOTS:
    // logind's signal: true before sleeping, false after waking.
    void onPrepareForSleep(bool sleeping);

Q_SIGNALS:
    void resumed();

private:
    SleepWatch();
};
