#include "platform/ipc/LocalSocket.h"

#include <QFile>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include <csignal>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The address of `path`; false when it does not fit one.
bool addressOf(const QByteArray &path, sockaddr_un *address)
{
    std::memset(address, 0, sizeof(*address));
    address->sun_family = AF_UNIX;
    if (path.isEmpty() || path.size() >= qsizetype(sizeof(address->sun_path)))
        return false;
    std::memcpy(address->sun_path, path.constData(), size_t(path.size()));
    return true;
}

// Waits until `fd` is ready for `events`; false on the timeout or an error.
bool waitFor(int fd, short events, QDeadlineTimer deadline)
{
    pollfd p{fd, events, 0};
    for (;;) {
        const int n = ::poll(&p, 1, int(deadline.remainingTime()));
        if (n > 0)
            return true;
        if (n == 0 || errno != EINTR)
            return false;
    }
}

// Closes a descriptor and the notifier that watches it. Closing may be
// asked from a slot of the notifier's own signal: it goes later.
void closeWatched(int &fd, QSocketNotifier *&notifier)
{
    notifier->setEnabled(false);
    notifier->deleteLater();
    notifier = nullptr;
    ::close(fd);
    fd = -1;
}

} // namespace

namespace LocalSocket {

int connectTo(const QString &path, int timeoutMs)
{
    sockaddr_un address;
    if (!addressOf(QFile::encodeName(path), &address))
        return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    const QDeadlineTimer deadline(std::max(0, timeoutMs)); // a negative time waits for nothing
    for (;;) {
        if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) == 0)
            return fd;
        if (errno == EINTR)
            continue;
        // A full queue of a live listener: try again while there is time.
        // Anything else (no such file, nobody listening) is final.
        if (errno != EAGAIN || deadline.hasExpired())
            break;
        QThread::msleep(5);
    }
    ::close(fd);
    return -1;
}

bool sendAll(int fd, const QByteArray &data, QDeadlineTimer deadline)
{
    qsizetype sent = 0;
    while (sent < data.size()) {
        const ssize_t n = ::send(fd, data.constData() + sent, size_t(data.size() - sent), MSG_NOSIGNAL);
        if (n > 0) {
            sent += n;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            if (!waitFor(fd, POLLOUT, deadline))
                return false;
        } else {
            return false;
        }
    }
    return true;
}

bool receiveByte(int fd, char *byte, QDeadlineTimer deadline)
{
    for (;;) {
        const ssize_t n = ::recv(fd, byte, 1, 0);
        if (n == 1)
            return true;
        if (n == 0)
            return false;
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN || !waitFor(fd, POLLIN, deadline))
            return false;
    }
}

void ignoreBrokenPipes()
{
    struct sigaction action {};
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGPIPE, &action, nullptr);
}

} // namespace LocalSocket

// ---- listener ---------------------------------------------------------------

LocalListener::LocalListener(QObject *parent) : QObject(parent) {}

LocalListener::~LocalListener()
{
    close();
}

bool LocalListener::listen(const QString &path, QString *error)
{
    close();
    auto fail = [&](const QString &why) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, why);
        return false;
    };
    const QByteArray encoded = QFile::encodeName(path);
    sockaddr_un address;
    if (!addressOf(encoded, &address))
        return fail(QStringLiteral("the path is too long for a socket"));
    // The socket is bound under a name of this process's own in the same
    // folder, made private and listening, and only then given its path: a
    // sender that finds the path always finds a listener behind it, never
    // a socket that refuses it because it is not listening yet.
    const qsizetype slash = encoded.lastIndexOf('/');
    const QByteArray hidden = encoded.left(slash + 1) + ".listen-" + QByteArray::number(::getpid());
    sockaddr_un hiddenAddress;
    if (!addressOf(hidden, &hiddenAddress))
        return fail(QStringLiteral("the path is too long for a socket"));
    ::unlink(hidden.constData()); // left by a process of this number that died
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&hiddenAddress), sizeof(hiddenAddress)) != 0) {
        const int e = errno;
        ::close(fd);
        return fail(QString::fromLocal8Bit(std::strerror(e)));
    }
    // Others may not even connect; the server checks each peer's user too.
    // The link fails when the path is taken: it is never replaced.
    const bool published = ::chmod(hidden.constData(), S_IRUSR | S_IWUSR) == 0 && ::listen(fd, SOMAXCONN) == 0
                           && ::link(hidden.constData(), encoded.constData()) == 0;
    const int e = errno;
    ::unlink(hidden.constData());
    if (!published) {
        ::close(fd);
        return fail(QString::fromLocal8Bit(std::strerror(e)));
    }
    m_fd = fd;
    m_path = encoded;
    m_notifier = new QSocketNotifier(qintptr(fd), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &LocalListener::acceptAll);
    return true;
}

void LocalListener::close()
{
    if (m_fd < 0)
        return;
    closeWatched(m_fd, m_notifier);
    ::unlink(m_path.constData());
    m_path.clear();
}

void LocalListener::acceptAll()
{
    while (m_fd >= 0) {
        const int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return; // EAGAIN: none left; anything else: the next round tries again
        }
        Q_EMIT newConnection(fd);
    }
}

// ---- connection -------------------------------------------------------------

LocalConnection::LocalConnection(int fd, QObject *parent) : QObject(parent), m_fd(fd)
{
    m_notifier = new QSocketNotifier(qintptr(fd), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &LocalConnection::onReadable);
}

LocalConnection::~LocalConnection()
{
    close();
}

QByteArray LocalConnection::readAll()
{
    return std::exchange(m_received, QByteArray());
}

bool LocalConnection::write(const QByteArray &data)
{
    if (m_fd < 0)
        return false;
    const ssize_t n = ::send(m_fd, data.constData(), size_t(data.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
    return n == data.size();
}

void LocalConnection::close()
{
    if (m_fd < 0)
        return;
    closeWatched(m_fd, m_notifier);
}

void LocalConnection::onReadable()
{
    bool ended = false;
    const qsizetype before = m_received.size();
    char chunk[4096];
    // At most 64 KB a round: a peer that never stops sending cannot hold
    // the event loop here; the notifier calls again for the rest.
    for (int round = 0; m_fd >= 0 && round < 16; ++round) {
        const ssize_t n = ::recv(m_fd, chunk, sizeof(chunk), 0);
        if (n > 0) {
            m_received.append(chunk, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        ended = n == 0 || errno != EAGAIN;
        break;
    }
    if (ended && m_notifier)
        m_notifier->setEnabled(false);
    // The receiver may close or delete this connection from either signal.
    QPointer<LocalConnection> self(this);
    if (m_received.size() > before)
        Q_EMIT readyRead();
    if (ended && self && m_fd >= 0)
        Q_EMIT disconnected();
}
