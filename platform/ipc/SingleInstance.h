#pragma once
// One running instance per user: a lock file in the runtime folder, held for
// the life of the process. A lock left by a process that died is taken over,
// also when the process id it names has been given to another process since
// or it names another host; one held by a live process is never broken,
// however old it is.
#include <QLockFile>
#include <QString>

#include <memory>

class SingleInstance
{
public:
    // name: file name of the lock inside the runtime folder.
    explicit SingleInstance(const QString &name);
    ~SingleInstance();
    SingleInstance(const SingleInstance &) = delete;
    SingleInstance &operator=(const SingleInstance &) = delete;

    // Takes the lock, waiting up to timeoutMs for its holder to end (0: do not
    // wait). False when another instance holds it or the runtime folder is
    // refused (the reason is in errorString()).
    bool tryLock(int timeoutMs = 0);
    // Whether another live process holds the lock of that name, found
    // without touching the lock (a holder that is starting must not see it
    // taken, not even for a moment).
    static bool heldElsewhere(const QString &name);
    void unlock();
    bool isLocked() const;
    // After a failed tryLock: true when a running instance holds the lock,
    // false when the lock could not be made at all (errorString says why).
    bool heldByAnother() const { return m_heldByAnother; }
    QString errorString() const { return m_error; }
    QString lockPath() const { return m_path; }

private:
    QString m_name;
    QString m_path;
    QString m_error;
    bool m_heldByAnother = false;
    std::unique_ptr<QLockFile> m_lock;
};
