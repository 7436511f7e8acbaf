/*
 * Works out this user's folder, creates it when missing and hands it out only after its type,
 * owner and mode have been checked. socketPath() builds on path(), which takes the name from
 * location() and passes it through secureExisting(); an empty string carries a refusal up to the
 * caller. A separate atomic counter records socket changes.
 */
#include "platform/ipc/RuntimeFolder.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace RuntimeFolder {

namespace {

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

std::atomic<quint64> g_socketsChanged{0};

} // namespace

quint64 socketsChanged()
{
    return g_socketsChanged.load(std::memory_order_acquire);
}

void noteSocketsChanged()
{
    g_socketsChanged.fetch_add(1, std::memory_order_acq_rel);
}

bool secureExisting(const QString &folder, QString *error)
{
    const QByteArray native = QFile::encodeName(folder);
    struct stat st {};
    // lstat does not follow a link, so a link under this name fails the folder test below even
    // when it points at a good folder.
    if (::lstat(native.constData(), &st) != 0) {
        setError(error, QStringLiteral("%1: %2").arg(folder, QString::fromLocal8Bit(std::strerror(errno))));
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        setError(error, QStringLiteral("%1: not a folder (refused)").arg(folder));
        return false;
    }
    if (st.st_uid != ::geteuid()) {
        setError(error, QStringLiteral("%1: owned by another user (refused)").arg(folder));
        return false;
    }
    // Mode 0755 & 077 gives 055, so the folder is narrowed to 0700; a folder that is 0700 already
    // gives 0 and is left alone.
    if ((st.st_mode & 077) != 0 && ::chmod(native.constData(), 0700) != 0) {
        setError(error, QStringLiteral("%1: cannot make it private: %2")
                            .arg(folder, QString::fromLocal8Bit(std::strerror(errno))));
        return false;
    }
    return true;
}

QString location()
{
    const QString runtimeDir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtimeDir.isEmpty() && QDir::isAbsolutePath(runtimeDir) && QDir(runtimeDir).exists())
        return QDir::cleanPath(runtimeDir) + QStringLiteral("/vantora/");
    return QStringLiteral("/tmp/vantora-%1/").arg(::geteuid());
}

QString path(QString *error)
{
    QString base = location();
    // The trailing slash has to go: with it, lstat would follow a link of that name instead of
    // seeing it.
    base.chop(1);

    const QByteArray native = QFile::encodeName(base);
    // EEXIST is accepted because secureExisting() then judges whatever is there.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
        setError(error, QStringLiteral("%1: %2").arg(base, QString::fromLocal8Bit(std::strerror(errno))));
        return {};
    }
    if (!secureExisting(base, error))
        return {};
    return base + QLatin1Char('/');
}

QString socketPath(const QString &windowClass, QString *error)
{
    const QString folder = path(error);
    if (folder.isEmpty())
        return {};
    return folder + windowClass;
}

} // namespace RuntimeFolder
