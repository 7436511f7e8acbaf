#pragma once
// Receives text commands on the socket of one window class (the stand-in for
// a window that other programs find by class and send a text to).
//
// Only processes of this user are heard. A connection whose frame is too long,
// is cut short, carries bytes beyond its frame or is not UTF-8 is dropped
// without effect. Commands run one at a time on the thread of the server, in
// the order they arrived; a command that arrives while another one runs (also
// while that one waits in a modal prompt) waits in the queue and runs after it.
// While one runs, at most MaxQueued wait: later ones are answered 0 at once.
// With a queued answer set, a command that has to wait is answered by it at
// once and its connection closed, so that a sender that keeps sending holds
// no connection open meanwhile.
#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <deque>
#include <functional>

class LocalConnection;
class LocalListener;
class QTimer;

class TextCommandServer : public QObject
{
    Q_OBJECT
public:
    // Runs one command text; the answer goes back as the reply byte (1 or 0).
    using Handler = std::function<bool(const QString &text)>;

    explicit TextCommandServer(Handler handler, QObject *parent = nullptr);
    ~TextCommandServer() override;

    // Listens on RuntimeFolder::socketPath(windowClass). False when another
    // server answers on that socket (the program runs already) or the socket
    // cannot be made; a socket file left by a dead process is replaced.
    bool listen(const QString &windowClass, QString *error = nullptr);
    // The same at an explicit socket path (tests).
    bool listenAt(const QString &socketPath, QString *error = nullptr);
    void close();
    bool isListening() const;
    QString socketPath() const { return m_path; }

    // How long a connection may take to deliver its frame (default 5 s).
    void setFrameTimeout(int ms) { m_frameTimeoutMs = ms; }

    static constexpr int MaxQueued = 64;
    // The answer for a command that has to wait for the one that runs: true
    // when it will be run (it is queued), false when it is refused at once.
    using QueuedAnswer = std::function<bool(const QString &text)>;
    void setQueuedAnswer(QueuedAnswer answer) { m_queuedAnswer = std::move(answer); }
    // Commands waiting to run (tests).
    int queuedCount() const { return int(m_queue.size()); }
    // Open connections (tests).
    int connectionCount() const { return int(m_connections.size()); }

Q_SIGNALS:
    // After a command ran and its reply was sent (tests wait on it).
    void commandHandled(const QString &text, bool result);
    // A command answered 0 without being run, as MaxQueued commands waited
    // already.
    void commandRefused(const QString &text);

private:
    struct Connection
    {
        QByteArray buffer;
        bool complete = false;
        QTimer *deadline = nullptr;
    };
    void onNewConnection(int fd);
    void onReadyRead(LocalConnection *socket);
    void drop(LocalConnection *socket);
    void forget(LocalConnection *socket);
    void answer(LocalConnection *socket, bool result);
    void scheduleNext();
    void runNext();

    Handler m_handler;
    LocalListener *m_server = nullptr;
    QString m_path;
    int m_frameTimeoutMs = 5000;
    bool m_busy = false;
    bool m_scheduled = false;
    QHash<LocalConnection *, Connection> m_connections;
    struct Queued
    {
        QPointer<LocalConnection> socket;
        QString text;
        bool answered = false; // answered when it was queued: no socket
    };
    std::deque<Queued> m_queue;
    QueuedAnswer m_queuedAnswer;
};
