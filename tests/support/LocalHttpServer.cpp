/*
 * Answers HTTP requests from a table of canned replies and keeps a record of each complete
 * request. A worker object on a second thread accepts sockets, gathers the bytes of each one until
 * head and body are in, and asks the server object for the reply to write. The reply table and the
 * request list are used from both threads and guarded by one mutex. The listener and its sockets
 * belong to the worker's thread, so starting and stopping go through blocking queued calls to it.
 */
#include "LocalHttpServer.h"

#include <QHash>
#include <QHostAddress>
#include <QMutexLocker>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <array>

namespace {

quint32 crc32Of(const QByteArray &data)
{
    // Entry i is byte i taken through eight steps, low bit first. For i = 128 seven steps only
    // shift, leaving 1, and the eighth gives 0xEDB88320. Built once, on first use.
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    quint32 crc = 0xFFFFFFFFu;
    for (char ch : data)
        crc = table[(crc ^ static_cast<quint8>(ch)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

void appendLe32(QByteArray &out, quint32 v)
{
    // Lowest byte first, as the gzip trailer needs: 0x01020304 is appended as 04 03 02 01.
    for (int i = 0; i < 4; ++i)
        out.append(static_cast<char>((v >> (8 * i)) & 0xFF));
}

QByteArray reasonOf(int status)
{
    switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 307: return "Temporary Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

} // namespace

// Lives on the server thread; owns the listening socket and the connections.
class LocalHttpWorker : public QObject
{
public:
    explicit LocalHttpWorker(LocalHttpServer *owner) : m_owner(owner) {}

    // Must run on the worker's thread, so that the QTcpServer made here belongs to it. Port 0 lets
    // the system choose a free port; a result of 0 means that listening failed.
    quint16 listen()
    {
        m_server = new QTcpServer(this);
        if (!m_server->listen(QHostAddress::LocalHost, 0))
            return 0;
        QObject::connect(m_server, &QTcpServer::newConnection, this, [this] { accept(); });
        return m_server->serverPort();
    }

    void stop()
    {
        if (m_server)
            m_server->close();
        const auto sockets = m_buffers.keys();
        for (QTcpSocket *s : sockets) {
            // Cut the signals first: abort() can emit disconnected, whose handler would remove the
            // entry and schedule a second deletion of the socket.
            s->disconnect(this);
            s->abort();
            delete s;
        }
        m_buffers.clear();
        delete m_server;
        m_server = nullptr;
    }

private:
    void accept()
    {
        while (QTcpSocket *s = m_server->nextPendingConnection()) {
            // A pending socket is a child of the QTcpServer. Without that parent its lifetime
            // follows its entry in m_buffers.
            s->setParent(nullptr);
            m_buffers.insert(s, {});
            QObject::connect(s, &QTcpSocket::readyRead, this, [this, s] { readFrom(s); });
            QObject::connect(s, &QTcpSocket::disconnected, this, [this, s] {
                if (m_buffers.remove(s))
                    s->deleteLater();
            });
        }
    }

    void readFrom(QTcpSocket *s)
    {
        // A request may arrive in several pieces, so each call appends to the socket's buffer and
        // returns until the request is complete.
        auto it = m_buffers.find(s);
        if (it == m_buffers.end())
            return;
        it->append(s->readAll());
        const qsizetype headEnd = it->indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        LocalHttpServer::Request request;
        const QList<QByteArray> lines = it->left(headEnd).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.target = first.value(1);
        const qsizetype q = request.target.indexOf('?');
        request.path = q < 0 ? request.target : request.target.left(q);
        // Splitting at '\n' leaves a '\r' on each line, which trimmed() removes. Of two headers
        // with the same name the later one is kept.
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                request.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                       lines[i].mid(colon + 1).trimmed());
        }
        // Without a Content-Length the body counts as empty. With the head ending at 30 and a
        // length of 5, the request is complete at 30 + 4 + 5 = 39 bytes.
        const qsizetype length = request.headers.value("content-length", "0").toLongLong();
        if (it->size() < headEnd + 4 + length)
            return;
        request.body = it->mid(headEnd + 4, length);
        // Emptied before the reply, so that bytes arriving later on a stalled connection are read
        // as a new request.
        it->clear();
        respond(s, m_owner->replyFor(request));
    }

    void respond(QTcpSocket *s, const LocalHttpServer::Reply &reply)
    {
        // Compressed before the head is built, because Content-Length must count the bytes that
        // are sent.
        const QByteArray body = reply.gzip ? LocalHttpServer::gzipCompress(reply.body) : reply.body;
        QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + ' '
                         + reasonOf(reply.status) + "\r\n";
        out += "Content-Type: " + reply.contentType + "\r\n";
        out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
        if (reply.gzip)
            out += "Content-Encoding: gzip\r\n";
        for (const auto &h : reply.headers)
            out += h.first + ": " + h.second + "\r\n";
        out += "Connection: close\r\n\r\n";
        out += body;
        if (reply.stallAfterBytes >= 0) {
            // Keep the connection open and silent after the first bytes.
            s->write(out.left(reply.stallAfterBytes));
            return;
        }
        s->write(out);
        // Closes only after the pending bytes are written, so the client gets the whole response.
        s->disconnectFromHost();
    }

    LocalHttpServer *m_owner;
    QTcpServer *m_server = nullptr;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};

LocalHttpServer::LocalHttpServer() = default;

LocalHttpServer::~LocalHttpServer()
{
    if (!m_thread)
        return;
    // The sockets must be closed on their own thread while its event loop still runs. The worker
    // itself is deleted only after the thread has ended.
    QMetaObject::invokeMethod(m_worker, [this] { m_worker->stop(); }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    delete m_worker;
}

bool LocalHttpServer::start()
{
    // A second call starts nothing and reports the result of the first.
    if (m_thread)
        return m_port != 0;
    m_thread = std::make_unique<QThread>();
    m_worker = new LocalHttpWorker(this);
    m_worker->moveToThread(m_thread.get());
    m_thread->start();
    quint16 port = 0;
    // Needs the running thread, whose event loop executes the call. Blocking keeps the local port
    // alive until the worker has written it.
    QMetaObject::invokeMethod(m_worker, [this, &port] { port = m_worker->listen(); },
                              Qt::BlockingQueuedConnection);
    m_port = port;
    return m_port != 0;
}

QString LocalHttpServer::url(const QString &path) const
{
    // The path is filled in last, so percent sequences in it, as in "/a%20b", stay as they are.
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path);
}

void LocalHttpServer::setReply(const QByteArray &path, const Reply &reply)
{
    QMutexLocker lock(&m_mutex);
    m_replies.insert(path, reply);
}

void LocalHttpServer::setText(const QByteArray &path, const QByteArray &body, int status)
{
    Reply r;
    r.status = status;
    r.body = body;
    setReply(path, r);
}

void LocalHttpServer::setRedirect(const QByteArray &path, const QByteArray &location, int status)
{
    Reply r;
    r.status = status;
    r.headers.append({"Location", location});
    setReply(path, r);
}

QList<LocalHttpServer::Request> LocalHttpServer::requests() const
{
    QMutexLocker lock(&m_mutex);
    return m_requests;
}

void LocalHttpServer::clearRequests()
{
    QMutexLocker lock(&m_mutex);
    m_requests.clear();
}

LocalHttpServer::Reply LocalHttpServer::replyFor(const Request &request)
{
    // Runs on the server thread. The request is recorded before the lookup, so one that ends in a
    // 404 is listed too.
    QMutexLocker lock(&m_mutex);
    m_requests.append(request);
    auto it = m_replies.constFind(request.target);
    if (it == m_replies.constEnd())
        it = m_replies.constFind(request.path);
    if (it != m_replies.constEnd())
        return *it;
    Reply notFound;
    notFound.status = 404;
    notFound.body = "not found";
    return notFound;
}

QByteArray LocalHttpServer::gzipCompress(const QByteArray &data)
{
    // qCompress gives a 4-byte length, then a zlib stream: a 2-byte header,
    // raw deflate data and a 4-byte Adler-32. gzip wants the raw deflate data
    // between its own header and trailer.
    const QByteArray z = qCompress(data, 9);
    // The explicit length is needed because the header contains zero bytes, at which a plain C
    // string would end.
    QByteArray out("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10);
    // Skips 4 + 2 bytes in front and drops 4 at the end, hence size - 10. The checksum and length
    // that follow are those of the uncompressed data.
    out += z.mid(6, z.size() - 10);
    appendLe32(out, crc32Of(data));
    appendLe32(out, static_cast<quint32>(data.size()));
    return out;
}
