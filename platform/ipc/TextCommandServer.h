#pragma once
// Receives text commands on the socket of one window class (the stand-in for
// a window that other programs find by class and send a text to).
//
// Only processes of this user are heard. A connection whose frame is too long,
// is cut short, carries bytes beyond its frame or is not UTF-8 is dropped
// without effect. Commands run one at a time on the thread of the server, in
// the order they arrived; a command that arrives while another one runs (also
// while that one waits in a modal prompt) waits in the queue and runs after it.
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

Q_SIGNALS:
    // After a command ran and its reply was sent (tests wait on it).
    void commandHandled(const QString &text, bool result);

private:
    struct Connection
    {
        QByteArray buffer;
        QString text;
        bool complete = false;
        QTimer *deadline = nullptr;
    };
    void onNewConnection(int fd);
    void onReadyRead(LocalConnection *socket);
    void drop(LocalConnection *socket);
    void forget(LocalConnection *socket);
    void scheduleNext();
    void runNext();

    Handler m_handler;
    LocalListener *m_server = nullptr;
    QString m_path;
    int m_frameTimeoutMs = 5000;
    bool m_busy = false;
    bool m_scheduled = false;
    QHash<LocalConnection *, Connection> m_connections;
    std::deque<QPointer<LocalConnection>> m_queue;
};
