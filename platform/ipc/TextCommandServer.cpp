/*
 * Accepts connections from this user's programs, collects one frame from each and runs its text
 * through the handler, one command at a time. onNewConnection() registers a connection in
 * m_connections, onReadyRead() fills its buffer and queues the finished text, and runNext() calls
 * the handler and sends the reply byte. Membership in m_connections decides whether a connection
 * still counts: answer(), forget() and drop() take it out first, and later steps look it up before
 * using it. m_busy marks a running handler, whose nested event loop can still deliver new
 * commands.
 */
#include "platform/ipc/TextCommandServer.h"

#include "platform/ipc/RuntimeFolder.h"
#include "platform/ipc/TextCommandWire.h"

#include "platform/ipc/LocalSocket.h"

#include <QFile>
#include <QStringDecoder>
#include <QTimer>

#include <unistd.h>

TextCommandServer::TextCommandServer(Handler handler, QObject *parent)
    : QObject(parent), m_handler(std::move(handler))
{
}

TextCommandServer::~TextCommandServer()
{
    close();
}

bool TextCommandServer::listen(const QString &windowClass, QString *error)
{
    const QString path = RuntimeFolder::socketPath(windowClass, error);
    if (path.isEmpty())
        return false;
    return listenAt(path, error);
}

bool TextCommandServer::listenAt(const QString &socketPath, QString *error)
{
    // Closing first also keeps the probe below from finding this server's own socket.
    close();
    // Probe first: the socket of a live server must not be replaced.
    const int probe = LocalSocket::connectTo(socketPath, 1000);
    if (probe >= 0) {
        ::close(probe);
        if (error)
            *error = QStringLiteral("%1: another program is listening").arg(socketPath);
        return false;
    }
    // Whatever is left there belongs to a program that died.
    QFile::remove(socketPath);
    auto server = new LocalListener(this);
    // The listener refuses a path that is taken, so the removal above has to come first. If
    // another program takes the path in between, this fails and leaves its socket alone.
    if (!server->listen(socketPath, error)) {
        delete server;
        return false;
    }
    m_server = server;
    m_path = socketPath;
    connect(m_server, &LocalListener::newConnection, this, &TextCommandServer::onNewConnection);
    RuntimeFolder::noteSocketsChanged();
    return true;
}

void TextCommandServer::close()
{
    // The keys are copied because drop() changes m_connections during the loop.
    const auto sockets = m_connections.keys();
    for (LocalConnection *socket : sockets)
        drop(socket);
    m_queue.clear();
    if (m_server) {
        // Connections are children of the listener, so deleting it also deletes those that drop()
        // left to deleteLater().
        m_server->close();
        delete m_server;
        m_server = nullptr;
        RuntimeFolder::noteSocketsChanged();
    }
    m_path.clear();
}

bool TextCommandServer::isListening() const
{
    return m_server && m_server->isListening();
}

void TextCommandServer::onNewConnection(int fd)
{
    uint uid = 0;
    // The descriptor belongs to this slot from here on, so a refused peer must be closed by hand;
    // no LocalConnection exists yet to do it.
    if (!TextCommandWire::peerUid(fd, &uid) || uid != ::geteuid()) {
        ::close(fd);
        return;
    }
    auto *socket = new LocalConnection(fd, m_server);
    Connection &connection = m_connections[socket];
    // The timer limits how long a peer may take over its whole frame, and as a child of the socket
    // it goes with it. It does not limit the handler.
    connection.deadline = new QTimer(socket);
    connection.deadline->setSingleShot(true);
    connect(connection.deadline, &QTimer::timeout, this, [this, socket] {
        // contains() is asked first because operator[] would insert a new entry for a connection
        // already gone.
        if (m_connections.contains(socket) && !m_connections[socket].complete)
            drop(socket);
    });
    connection.deadline->start(m_frameTimeoutMs);
    connect(socket, &LocalConnection::readyRead, this, [this, socket] { onReadyRead(socket); });
    connect(socket, &LocalConnection::disconnected, this, [this, socket] {
        // A command already received still runs; only its reply is lost.
        if (m_connections.contains(socket) && !m_connections[socket].complete)
            forget(socket);
    });
}

void TextCommandServer::onReadyRead(LocalConnection *socket)
{
    auto it = m_connections.find(socket);
    if (it == m_connections.end())
        return;
    Connection &connection = it.value();
    const QByteArray data = socket->readAll();
    if (connection.complete) {
        if (!data.isEmpty())
            drop(socket); // bytes beyond the frame: the sender is not speaking our format
        return;
    }
    // The stream may split a frame anywhere, so the pieces gather here and each early return below
    // waits for the next readyRead.
    connection.buffer += data;
    if (connection.buffer.size() < TextCommandWire::HeaderBytes)
        return;
    const quint32 length = TextCommandWire::decodeLength(connection.buffer.constData());
    // The announced length is checked before waiting for the text, so an oversized claim is
    // dropped at once instead of being buffered.
    if (length > TextCommandWire::MaxTextBytes) {
        drop(socket);
        return;
    }
    // For a length of 5, total is HeaderBytes + 5: fewer bytes wait for more, exactly that many go
    // on, and one more drops the connection.
    const qsizetype total = TextCommandWire::HeaderBytes + static_cast<qsizetype>(length);
    if (connection.buffer.size() < total)
        return;
    if (connection.buffer.size() > total) {
        drop(socket);
        return;
    }
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(QByteArrayView(connection.buffer).sliced(TextCommandWire::HeaderBytes));
    if (decoder.hasError()) {
        drop(socket);
        return;
    }
    // A text ends at its first NUL, as a C string sent by the peer would.
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    if (nul >= 0)
        text.truncate(nul);
    connection.complete = true;
    connection.buffer.clear();
    connection.deadline->stop();
    if (m_busy) {
        // The command that runs waits in a nested loop (a prompt): this one
        // waits for it, within the bound.
        if (int(m_queue.size()) >= MaxQueued) {
            answer(socket, false);
            Q_EMIT commandRefused(text);
            return;
        }
        // With m_queuedAnswer set, the sender gets its byte now rather than after the running
        // command. A yes queues the text without a socket, so the handler's later result reaches
        // only commandHandled. Without it, the command is queued with its socket and answered
        // after it has run.
        if (m_queuedAnswer && !m_queuedAnswer(text)) {
            answer(socket, false);
            return;
        }
        if (m_queuedAnswer) {
            answer(socket, true);
            m_queue.push_back({nullptr, text, true});
            return;
        }
    }
    m_queue.push_back({socket, text, false});
    scheduleNext();
}

void TextCommandServer::answer(LocalConnection *socket, bool result)
{
    // Leaving the map comes first, so signals and queue entries that still name this socket are
    // ignored. A reply that cannot be written is lost without a retry.
    m_connections.remove(socket);
    socket->write(QByteArray(1, result ? char(1) : char(0)));
    socket->close();
    socket->deleteLater();
}

void TextCommandServer::forget(LocalConnection *socket)
{
    m_connections.remove(socket);
    // Deletion is deferred because this runs inside the socket's own signal; the descriptor is
    // closed by the destructor.
    socket->deleteLater();
}

// Ends a connection without a reply byte, which a waiting TextCommandClient reports as NoAnswer. A
// second call for the same socket does nothing.
void TextCommandServer::drop(LocalConnection *socket)
{
    if (!m_connections.contains(socket))
        return;
    m_connections.remove(socket);
    socket->disconnect(this);
    socket->close();
    socket->deleteLater();
}

void TextCommandServer::scheduleNext()
{
    // m_scheduled keeps a single runNext() pending however many commands arrive before it runs.
    // While a handler is busy nothing is scheduled; runNext() does that when it is done.
    if (m_busy || m_scheduled || m_queue.empty())
        return;
    m_scheduled = true;
    // Always from the event loop, never from inside the reader or a handler.
    QMetaObject::invokeMethod(this, &TextCommandServer::runNext, Qt::QueuedConnection);
}

void TextCommandServer::runNext()
{
    m_scheduled = false;
    if (m_busy)
        return;
    // The loop only skips dropped entries: after one command has run, the function returns and the
    // next one gets its own turn of the event loop.
    while (!m_queue.empty()) {
        const Queued next = m_queue.front();
        m_queue.pop_front();
        const QPointer<LocalConnection> socket = next.socket;
        // Dropped meanwhile (bytes beyond its frame, the server closing).
        if (!next.answered && (!socket || !m_connections.contains(socket.data())))
            continue;
        const QString text = next.text;

        m_busy = true;
        QPointer<TextCommandServer> self(this);
        const bool result = m_handler ? m_handler(text) : false;
        // The handler may have deleted this server, so no member may be touched before this test.
        if (!self)
            return;
        m_busy = false;

        // The peer may have been dropped while the handler ran, so the connection is looked up
        // again before the reply.
        if (socket && m_connections.contains(socket.data()))
            answer(socket.data(), result);
        Q_EMIT commandHandled(text, result);
        scheduleNext();
        return;
    }
}
