#include "platform/os/AtomicFile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace vt::os {

namespace {

constexpr qint64 CopyChunk = 1 << 20;

QString reasonOf(int err)
{
    // Thread-safe, unlike strerror.
    return QString::fromStdString(std::generic_category().message(err));
}

bool fail(QString *error, const QString &path, const QString &why)
{
    if (error)
        *error = QDir::toNativeSeparators(path) + QStringLiteral(": ") + why;
    return false;
}

// The file a write of `path` replaces: the end of a chain of links, as an
// editor saving through a link keeps the link.
QString resolvedTarget(const QString &path)
{
    QString target = QFileInfo(path).absoluteFilePath();
    for (int hops = 0; hops < 40; ++hops) {
        const QFileInfo info(target);
        if (!info.isSymLink())
            return target;
        target = info.symLinkTarget();
    }
    return target;
}

bool writeAll(int fd, const char *data, qint64 size, int *err)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            *err = errno;
            return false;
        }
        if (n == 0) {
            *err = ENOSPC;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

bool writeThrough(const QString &path, const AtomicFileSource &next, QString *error)
{
    if (path.isEmpty())
        return fail(error, path, QStringLiteral("no file name"));
    const QString target = resolvedTarget(path);
    const QFileInfo targetInfo(target);
    if (targetInfo.isDir())
        return fail(error, target, reasonOf(EISDIR));
    const QString folder = targetInfo.absolutePath();
    const QByteArray folderName = QFile::encodeName(folder);

    // A hidden name beside the target, so the rename never crosses a file
    // system, and nothing that lists the folder takes it for a document.
    const QString base = targetInfo.fileName().left(180);
    int fd = -1;
    QByteArray temp;
    for (int attempt = 0; attempt < 64 && fd < 0; ++attempt) {
        // Joined, not formatted: a name may hold "%1" itself.
        const QString tag = QStringLiteral("%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        temp = QFile::encodeName(folder + QStringLiteral("/.") + base + QLatin1Char('.') + tag + QStringLiteral(".tmp"));
        // 0666: the new file gets what the user's umask allows, as any new file.
        fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return fail(error, target, reasonOf(errno));
    }
    if (fd < 0)
        return fail(error, target, reasonOf(EEXIST));

    auto abandon = [&](const QString &why) {
        if (fd >= 0)
            ::close(fd);
        ::unlink(temp.constData());
        return fail(error, target, why);
    };

    // A file that is replaced keeps who may read it.
    struct stat old {};
    if (::stat(QFile::encodeName(target).constData(), &old) == 0 && ::fchmod(fd, old.st_mode & 07777) != 0)
        return abandon(reasonOf(errno));

    for (;;) {
        QByteArray piece;
        QString why;
        if (!next(piece, why))
            return abandon(why);
        if (piece.isEmpty())
            break;
        int err = 0;
        if (!writeAll(fd, piece.constData(), piece.size(), &err))
            return abandon(reasonOf(err));
    }
    // A full disk may only show here, when the data leave the cache.
    while (::fsync(fd) != 0) {
        if (errno != EINTR)
            return abandon(reasonOf(errno));
    }
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0 && errno != EINTR)
        return abandon(reasonOf(errno));
    if (::rename(temp.constData(), QFile::encodeName(target).constData()) != 0)
        return abandon(reasonOf(errno));

    // The rename is the moment the new content is in place; syncing the
    // folder only makes that moment survive a power cut, so a folder that
    // cannot be synced does not turn the write into a failure.
    const int dir = ::open(folderName.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

} // namespace

bool WriteFileAtomicFrom(const QString &path, const AtomicFileSource &next, QString *error)
{
    return writeThrough(path, next, error);
}

bool WriteFileAtomic(const QString &path, const QByteArray &bytes, QString *error)
{
    bool given = false;
    return writeThrough(
        path,
        [&](QByteArray &piece, QString &) {
            if (!given)
                piece = bytes;
            given = true;
            return true;
        },
        error);
}

bool CopyFileAtomic(const QString &source, const QString &target, QString *error)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return fail(error, source, in.errorString());
    const qint64 expected = in.size();
    qint64 copied = 0;
    return writeThrough(
        target,
        [&](QByteArray &piece, QString &why) {
            piece = in.read(CopyChunk);
            if (in.error() != QFileDevice::NoError) {
                why = QStringLiteral("reading %1: %2").arg(QDir::toNativeSeparators(source), in.errorString());
                return false;
            }
            copied += piece.size();
            if (piece.isEmpty() && copied < expected) {
                why = QStringLiteral("%1 ended after %2 of %3 bytes")
                          .arg(QDir::toNativeSeparators(source), QString::number(copied), QString::number(expected));
                return false;
            }
            return true;
        },
        error);
}

bool WriteImageAtomic(const QString &path, const QImage &image, const char *format, int quality, QString *error)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (image.isNull() || !image.save(&buffer, format, quality))
        return fail(error, path, QStringLiteral("the picture cannot be encoded as %1").arg(QLatin1String(format)));
    return WriteFileAtomic(path, bytes, error);
}

} // namespace vt::os
