#include "platform/ipc/SingleInstance.h"

#include "platform/ipc/RuntimeFolder.h"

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
