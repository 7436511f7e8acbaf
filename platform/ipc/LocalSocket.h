#pragma once
// Unix-domain stream sockets for the text commands between this user's
// programs: a listener on a socket path and the connections it accepts, read
// from the event loop, and the blocking calls of a sender, which may run on
// any thread. Written over the system's sockets so that a program does not
// load a network library (with its proxy and Kerberos libraries) at every
// start only to talk to itself.
#include <QByteArray>
#include <QDeadlineTimer>
#include <QObject>
#include <QString>

class QSocketNotifier;

namespace LocalSocket {

// Connects to the socket at `path`, waiting at most `timeoutMs` while its
// listener's queue is full. The descriptor (non-blocking, closed on exec),
// or -1 when nobody listens there.
int connectTo(const QString &path, int timeoutMs);
// Sends all of `data` before `deadline`; false on an error or the timeout.
bool sendAll(int fd, const QByteArray &data, QDeadlineTimer deadline);
// Receives one byte before `deadline`; false when none came (an error, the
// end of the stream or the timeout).
bool receiveByte(int fd, char *byte, QDeadlineTimer deadline);

// A write to a socket or pipe whose reader is gone fails (EPIPE) instead of
// ending the whole program, as the default of SIGPIPE would: a sender that
// gave up, a closed log reader. Each program calls this before anything
// else.
void ignoreBrokenPipes();

} // namespace LocalSocket

// A socket that listens at a path; each connection it accepts is handed
// over by newConnection(), as a descriptor the receiver then owns.
class LocalListener : public QObject
{
    Q_OBJECT
public:
    explicit LocalListener(QObject *parent = nullptr);
    ~LocalListener() override;

    // Listens at `path`, which only this user may use; the path appears
    // only once the socket listens. The path must be free: a socket file
    // left there is the caller's to remove.
    bool listen(const QString &path, QString *error = nullptr);
    // Stops listening and removes the socket file.
    void close();
    bool isListening() const { return m_fd >= 0; }

Q_SIGNALS:
    void newConnection(int fd);

private:
    void acceptAll();

    int m_fd = -1;
    QByteArray m_path;
    QSocketNotifier *m_notifier = nullptr;
};

// An accepted connection, read from the event loop of its thread.
class LocalConnection : public QObject
{
    Q_OBJECT
public:
    // Takes over `fd`, which must be non-blocking.
    explicit LocalConnection(int fd, QObject *parent = nullptr);
    ~LocalConnection() override;

    // What arrived since the last call.
    QByteArray readAll();
    // Sends `data` without waiting (a short reply fits the socket's buffer);
    // false when it could not be sent whole.
    bool write(const QByteArray &data);
    // Closes the connection; no signal follows.
    void close();

Q_SIGNALS:
    // Bytes arrived (readAll() has them).
    void readyRead();
    // The peer closed its end, or the connection failed.
    void disconnected();

private:
    void onReadable();

    int m_fd = -1;
    QSocketNotifier *m_notifier = nullptr;
    QByteArray m_received;
};
