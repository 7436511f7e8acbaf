/*
 * Mounts a tmpfs on the object's temporary folder, fills it to the last byte and remounts it
 * read-only. Only a constructor that runs to its end sets m_mounted, and without it the
 * destructor, fill() and setReadOnly() leave the system alone.
 */
#include "SmallDisk.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

SmallDisk::SmallDisk(qint64 bytes) : m_bytes(bytes)
{
    if (!m_dir.isValid()) {
        m_reason = QStringLiteral("no temporary folder");
        return;
    }
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
    if (::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", 0, options.constData()) != 0) {
        m_reason = QStringLiteral("mounting a tmpfs failed: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    m_mounted = true;
}

SmallDisk::~SmallDisk()
{
    // This runs before m_dir is destroyed, so QTemporaryDir removes a plain folder; MNT_DETACH
    // lets go even while files are open.
    if (m_mounted)
        ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
}

bool SmallDisk::fill()
{
    if (!m_mounted)
        return false;
    const QByteArray name = QFile::encodeName(m_dir.path() + QStringLiteral("/.filler"));
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const QByteArray block(64 * 1024, 'f');
    bool full = false;
    for (qsizetype size : {block.size(), qsizetype(1)}) {
        // Blocks go first, then single bytes for what no block fits into. The bound ends each
        // pass: for 1 MiB, i runs from 0 to 1048576, 17 tries where 16 blocks fit.
        for (qint64 i = 0; i <= m_bytes; i += size) {
            if (::write(fd, block.constData(), size_t(size)) < 0) {
                full = errno == ENOSPC;
                break;
            }
        }
    }
    ::close(fd);
    return full;
}

void SmallDisk::unfill()
{
    QFile::remove(m_dir.path() + QStringLiteral("/.filler"));
}

bool SmallDisk::setReadOnly(bool readOnly)
{
    if (!m_mounted)
        return false;
    const QByteArray options = "size=" + QByteArray::number(m_bytes) + ",mode=0755";
    return ::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs",
                   MS_REMOUNT | (readOnly ? MS_RDONLY : 0), options.constData())
           == 0;
}
