#include "platform/ipc/SingleInstance.h"

#include "platform/ipc/RuntimeFolder.h"

#include <QFile>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A running holder keeps its lock file open and locked (flock) for its whole
// life, and the system drops that lock with the holder. A lock file that no
// process has locked therefore has no holder, whatever it says: a process id
// that another program, or this very process, has since been given, or the
// name of another host. Such a file is removed (still locked by us, and only
// when it is still the file at that path) so that the lock can be taken.
bool removeLockWithoutHolder(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool removed = false;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        struct stat opened {};
        struct stat named {};
        if (::fstat(fd, &opened) == 0 && ::stat(name.constData(), &named) == 0 && opened.st_dev == named.st_dev
            && opened.st_ino == named.st_ino)
            removed = ::unlink(name.constData()) == 0;
    }
    ::close(fd);
    return removed;
}

} // namespace

SingleInstance::SingleInstance(const QString &name) : m_name(name) {}

SingleInstance::~SingleInstance()
{
    unlock();
}

bool SingleInstance::tryLock(int timeoutMs)
{
    if (isLocked())
        return true;
    m_error.clear();
    m_heldByAnother = false;
    const QString folder = RuntimeFolder::path(&m_error);
    if (folder.isEmpty())
        return false;
    m_path = folder + m_name;
    m_lock = std::make_unique<QLockFile>(m_path);
    // Age alone never makes a lock stale: only a holder that no longer runs.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(timeoutMs))
        return true;
    if (m_lock->error() == QLockFile::LockFailedError && removeLockWithoutHolder(m_path) && m_lock->tryLock(0))
        return true;
    switch (m_lock->error()) {
    case QLockFile::LockFailedError:
        m_heldByAnother = true;
        m_error = QStringLiteral("%1: held by another running instance").arg(m_path);
        break;
    case QLockFile::PermissionError:
        m_error = QStringLiteral("%1: permission denied").arg(m_path);
        break;
    default:
        m_error = QStringLiteral("%1: cannot be created").arg(m_path);
        break;
    }
    m_lock.reset();
    return false;
}

bool SingleInstance::heldElsewhere(const QString &name)
{
    const QString folder = RuntimeFolder::path();
    if (folder.isEmpty())
        return false;
    qint64 pid = 0;
    QString host, application;
    if (!QLockFile(folder + name).getLockInfo(&pid, &host, &application) || pid <= 0 || pid == ::getpid())
        return false;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

void SingleInstance::unlock()
{
    if (m_lock)
        m_lock->unlock();
    m_lock.reset();
}

bool SingleInstance::isLocked() const
{
    return m_lock && m_lock->isLocked();
}
