#include "runtime/web/WebProxy.h"

#include "foundation/DebugLog.h"

#include <QCoreApplication>
#include <QHash>
#include <QHostInfo>
#include <QMutex>
#include <QPointer>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <utility>

namespace {

// A request's or a reply's head (request line or status line and headers).
constexpr qsizetype MaxHead = 64 * 1024;
// From the connection to the proxy until the destination answered.
constexpr int SetUpTimeoutMs = 30000;

// Connections use this on the proxy's thread and WebProxy's methods on their caller's, so the
// mutex is held for each access. The refused list keeps repeats; the logged set holds a
// destination once.
struct Shared {
    QMutex mutex;
    QHash<QString, QHostAddress> standIns; // lower-cased name
    QStringList refused;
    QSet<QString> logged;
};

Shared &shared()
{
    static Shared s;
    return s;
}

bool inV4(quint32 a, quint32 net, int bits)
{
    return bits == 0 || (a >> (32 - bits)) == (net >> (32 - bits));
}

// Takes the address as a number in host order, as toIPv4Address() gives it; whatever no row of the
// table covers counts as public.
bool publicV4(quint32 a)
{
    static const struct {
        quint32 net;
        int bits;
    } refused[] = {
        {0x00000000, 8},  // "this network"; 0.0.0.0 reaches this machine
        {0x0a000000, 8},  // private
        {0x64400000, 10}, // shared (carrier-grade NAT)
        {0x7f000000, 8},  // loopback
        {0xa9fe0000, 16}, // link-local
        {0xac100000, 12}, // private
        {0xc0000000, 24}, // protocol assignments
        {0xc0000200, 24}, // documentation
        {0xc0586300, 24}, // 6to4 relays
        {0xc0a80000, 16}, // private
        {0xc6120000, 15}, // benchmarking
        {0xc6336400, 24}, // documentation
        {0xcb007100, 24}, // documentation
        {0xe0000000, 4},  // multicast
        {0xf0000000, 4},  // reserved, broadcast
    };
    for (const auto &r : refused)
        if (inV4(a, r.net, r.bits))
            return false;
    return true;
}

// The bytes are in network order, highest first: c0 a8 01 01 becomes 0xc0a80101.
quint32 v4At(const Q_IPV6ADDR &a, int at)
{
    return quint32(a[at]) << 24 | quint32(a[at + 1]) << 16 | quint32(a[at + 2]) << 8 | quint32(a[at + 3]);
}

// The forms that carry an IPv4 address are judged by that address. The mapped and NAT64 forms must
// be tested before the 2000::/3 check, which would refuse them all.
bool publicV6(const Q_IPV6ADDR &a)
{
    bool zeroHead = true;
    for (int i = 0; i < 10; ++i)
        zeroHead = zeroHead && a[i] == 0;
    // ::ffff:a.b.c.d is the IPv4 address a.b.c.d.
    if (zeroHead && a[10] == 0xff && a[11] == 0xff)
        return publicV4(v4At(a, 12));
    // NAT64 (64:ff9b::/96) carries an IPv4 address too.
    static const quint8 nat64[12] = {0x00, 0x64, 0xff, 0x9b, 0, 0, 0, 0, 0, 0, 0, 0};
    if (std::equal(nat64, nat64 + 12, a.c))
        return publicV4(v4At(a, 12));
    // Only global unicast (2000::/3) leaves the machine's networks; this
    // takes away ::, ::1, the IPv4-compatible form, link-local, site-local,
    // unique local and multicast addresses.
    if ((a[0] & 0xe0) != 0x20)
        return false;
    if (a[0] == 0x20 && a[1] == 0x01 && a[2] == 0x0d && a[3] == 0xb8)
        return false; // documentation
    if (a[0] == 0x20 && a[1] == 0x01 && a[2] == 0x00 && a[3] == 0x00)
        return false; // Teredo: an IPv4 address of any kind hides behind it
    if (a[0] == 0x20 && a[1] == 0x02)
        return publicV4(v4At(a, 2)); // 6to4
    return true;
}

// One connection of the engine to the proxy.
class ProxyConnection : public QObject
{
public:
    ProxyConnection(QTcpSocket *client, QObject *parent) : QObject(parent), m_client(client)
    {
        // The socket becomes a child, so deleting the connection deletes it too.
        client->setParent(this);
        connect(client, &QTcpSocket::readyRead, this, [this] { clientData(); });
        connect(client, &QTcpSocket::disconnected, this, [this] { clientGone(); });
        m_setUp.setSingleShot(true);
        connect(&m_setUp, &QTimer::timeout, this, [this] {
            if (m_state != State::Relay)
                answer(504, "Gateway Timeout");
        });
        m_setUp.start(SetUpTimeoutMs);
        // Bytes may have arrived before readyRead was connected, and no signal would come for
        // them, so they are read once by hand.
        clientData();
    }

private:
    enum class State { Head, Resolving, Connecting, Relay, Done };

    void clientData()
    {
        const QByteArray data = m_client->readAll();
        if (m_state == State::Relay) {
            m_upstream->write(data);
            return;
        }
        if (m_state == State::Done)
            return;
        // What arrives while the name is resolved or the connection is made waits here, and open()
        // sends it once the destination has answered.
        m_pending += data;
        if (m_state != State::Head)
            return;
        const qsizetype end = m_pending.indexOf("\r\n\r\n");
        if (end < 0) {
            if (m_pending.size() > MaxHead)
                answer(431, "Request Header Fields Too Large");
            return;
        }
        if (end > MaxHead) {
            answer(431, "Request Header Fields Too Large");
            return;
        }
        const QByteArray head = m_pending.left(end);
        // The four bytes of the blank line go with the head. What is left is the start of a body
        // or of the tunnel's traffic, and stays for the destination.
        m_pending.remove(0, end + 4);
        request(head);
    }

    void request(const QByteArray &head)
    {
        QList<QByteArray> lines = head.split('\n');
        for (QByteArray &l : lines)
            if (l.endsWith('\r'))
                l.chop(1);
        const QList<QByteArray> first = lines.value(0).split(' ');
        if (first.size() != 3 || !first.at(2).startsWith("HTTP/")) {
            answer(400, "Bad Request");
            return;
        }
        const QByteArray method = first.at(0);
        const QByteArray target = first.at(1);
        QString host;
        int port = -1;
        if (method == "CONNECT") {
            m_tunnel = true;
            // host:port, an IPv6 address in brackets
            const QUrl authority(QStringLiteral("tunnel://") + QString::fromLatin1(target));
            host = authority.host();
            // Without a port this is -1, so a CONNECT that names none is answered 400 by the range
            // check below.
            port = authority.port();
        } else {
            const QUrl url(QString::fromLatin1(target), QUrl::StrictMode);
            if (!url.isValid() || url.scheme() != QLatin1String("http")) {
                answer(400, "Bad Request");
                return;
            }
            host = url.host();
            port = url.port(80);
            QByteArray path = url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
            if (path.isEmpty())
                path = "/";
            // One request per connection: the engine opens another for the
            // next, which is judged on its own.
            m_forwardHead = method + ' ' + path + ' ' + first.at(2) + "\r\n";
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const QByteArray name = lines.at(i).left(lines.at(i).indexOf(':')).trimmed().toLower();
                // These headers concern only the link between engine and proxy; the proxy's own
                // "Connection: close" takes their place.
                if (name == "connection" || name == "proxy-connection" || name == "keep-alive"
                    || name == "proxy-authorization")
                    continue;
                m_forwardHead += lines.at(i) + "\r\n";
            }
            m_forwardHead += "Connection: close\r\n\r\n";
        }
        if (host.isEmpty() || port <= 0 || port > 65535) {
            answer(400, "Bad Request");
            return;
        }
        m_port = quint16(port);
        // The host comes without brackets, so an IPv6 one gets them back: ::1 and port 80 become
        // "[::1]:80". This text serves the log and the refused list; the connection itself uses
        // the address and m_port.
        m_destination = (host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host)
                        + QLatin1Char(':') + QString::number(port);
        resolve(host);
    }

    void resolve(const QString &host)
    {
        m_state = State::Resolving;
        {
            Shared &s = shared();
            QMutexLocker lock(&s.mutex);
            const auto standIn = s.standIns.constFind(host.toLower());
            if (standIn != s.standIns.cend()) {
                // Copied before the lock is released, as the iterator may not be used after that.
                const QHostAddress address = standIn.value();
                lock.unlock();
                open(address);
                return;
            }
        }
        QHostAddress literal;
        // An address written out needs no lookup but passes through the same check as a resolved
        // one.
        if (literal.setAddress(host)) {
            choose({literal});
            return;
        }
        // With this object as context, the answer is dropped if the connection is deleted before
        // the lookup ends.
        QHostInfo::lookupHost(host, this, [this](const QHostInfo &info) { choose(info.addresses()); });
    }

    // The first public address of the name; the proxy connects to that one,
    // never to the name again (an answer that changes meanwhile gains
    // nothing).
    void choose(const QList<QHostAddress> &addresses)
    {
        for (const QHostAddress &a : addresses)
            if (WebProxy::IsPublicAddress(a)) {
                open(a);
                return;
            }
        // No address at all means the lookup failed, which is a 502 and not recorded as a refusal.
        // Addresses of which none is public lead to refuse().
        if (addresses.isEmpty()) {
            answer(502, "Bad Gateway");
            return;
        }
        refuse();
    }

    void refuse()
    {
        // Remembered so that the log is written after the mutex is released.
        bool first = false;
        {
            Shared &s = shared();
            QMutexLocker lock(&s.mutex);
            s.refused << m_destination;
            // Told once per destination: a page can ask again and again.
            if (s.logged.size() < 200 && !s.logged.contains(m_destination)) {
                s.logged.insert(m_destination);
                first = true;
            }
        }
        if (first)
            DebugLog(QStringLiteral("A web page's request to %1 was refused: a theme's page reaches only public "
                                    "addresses of the internet")
                         .arg(m_destination));
        answer(403, "Forbidden");
    }

    // Creates the upstream socket and connects its handlers before connecting. Relay is entered
    // only in the connected handler, so clientData() can count on m_upstream in that state.
    void open(const QHostAddress &address)
    {
        m_state = State::Connecting;
        m_upstream = new QTcpSocket(this);
        connect(m_upstream, &QTcpSocket::connected, this, [this] {
            m_state = State::Relay;
            m_setUp.stop();
            // A tunnel's client is told to go ahead, and bytes then pass unchanged. For a plain
            // request the rewritten head must go out before the waiting bytes, which are its body.
            if (m_tunnel)
                m_client->write("HTTP/1.1 200 Connection Established\r\n\r\n");
            else
                m_upstream->write(m_forwardHead);
            if (!m_pending.isEmpty())
                m_upstream->write(std::exchange(m_pending, QByteArray()));
        });
        connect(m_upstream, &QTcpSocket::readyRead, this, [this] { upstreamData(); });
        connect(m_upstream, &QTcpSocket::disconnected, this, [this] { upstreamGone(); });
        // Before the relay starts, an error can still be answered with a status. After that it
        // counts only if it left the socket unconnected.
        connect(m_upstream, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
            if (m_state == State::Connecting)
                answer(502, "Bad Gateway");
            else if (m_state == State::Relay && m_upstream->state() == QAbstractSocket::UnconnectedState)
                upstreamGone();
        });
        m_upstream->connectToHost(address, m_port);
    }

    void upstreamData()
    {
        QByteArray data = m_upstream->readAll();
        // Only the head of a plain request's reply is rewritten. A tunnel's bytes are passed on as
        // they come, as is the rest of a reply after its head.
        if (!m_tunnel && !m_replyHeadDone) {
            // The reply says the connection closes after it, so that the
            // engine sends no second request down this one.
            m_replyHead += data;
            // The head may come in several pieces and is gathered until its blank line. If it
            // passes MaxHead without one, what was gathered goes on unchanged.
            const qsizetype end = m_replyHead.indexOf("\r\n\r\n");
            if (end < 0 && m_replyHead.size() <= MaxHead)
                return;
            m_replyHeadDone = true;
            if (end < 0) {
                data = std::exchange(m_replyHead, QByteArray());
            } else {
                QList<QByteArray> lines = m_replyHead.left(end).split('\n');
                QByteArray head;
                for (QByteArray &l : lines) {
                    if (l.endsWith('\r'))
                        l.chop(1);
                    const QByteArray name = l.left(l.indexOf(':')).trimmed().toLower();
                    // The status line is kept whatever it holds, because head is still empty when
                    // it is looked at.
                    if (!head.isEmpty()
                        && (name == "connection" || name == "proxy-connection" || name == "keep-alive"))
                        continue;
                    head += l + "\r\n";
                }
                head += "Connection: close\r\nProxy-Connection: close\r\n\r\n";
                data = head + m_replyHead.mid(end + 4);
                m_replyHead.clear();
            }
        }
        m_client->write(data);
    }

    // Both the disconnected and the error handler can lead here for one closing; the second finds
    // Done and returns.
    void upstreamGone()
    {
        if (m_state == State::Done)
            return;
        // The last bytes may still be unread when the socket closes, so they are passed on before
        // the client is closed.
        if (m_upstream->bytesAvailable() > 0)
            upstreamData();
        // A reply that ended before its head was complete is handed on as it came.
        if (!m_replyHead.isEmpty())
            m_client->write(std::exchange(m_replyHead, QByteArray()));
        m_state = State::Done;
        m_client->disconnectFromHost(); // after what is still to be written
        // Normally clientGone() deletes this object once the client's socket has closed. If it is
        // already closed, no further signal can be relied on.
        if (m_client->state() == QAbstractSocket::UnconnectedState)
            deleteLater();
    }

    void clientGone()
    {
        // Set before the upstream is closed, so that its disconnected signal finds nothing left to
        // do in upstreamGone().
        m_state = State::Done;
        if (m_upstream)
            m_upstream->disconnectFromHost();
        deleteLater();
    }

    // Ends the connection with a short reply of the proxy's own. The length counts the added
    // newline: "Forbidden" makes a body of 10 bytes.
    void answer(int status, const char *reason)
    {
        if (m_state == State::Done)
            return;
        // Done must come before abort(), whose disconnected signal would otherwise run
        // upstreamGone() and close the client before the reply is written.
        m_state = State::Done;
        if (m_upstream)
            m_upstream->abort();
        const QByteArray body = QByteArray(reason) + '\n';
        m_client->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reason
                        + "\r\nContent-Type: text/plain\r\nContent-Length: " + QByteArray::number(body.size())
                        + "\r\nConnection: close\r\nProxy-Connection: close\r\n\r\n" + body);
        m_client->disconnectFromHost();
        if (m_client->state() == QAbstractSocket::UnconnectedState)
            deleteLater();
    }

    QTcpSocket *m_client;
    // Null until open() runs, so answer() and clientGone() test it first.
    QTcpSocket *m_upstream = nullptr;
    QTimer m_setUp;
    State m_state = State::Head;
    bool m_tunnel = false;
    quint16 m_port = 0;
    QString m_destination;
    // Bytes from the client not yet used: first the request head as it grows, then what must wait
    // for the upstream connection.
    QByteArray m_pending;
    QByteArray m_forwardHead;
    QByteArray m_replyHead;
    bool m_replyHeadDone = false;
};

struct Running {
    QThread *thread = nullptr;
    QTcpServer *server = nullptr;
};

Running &running()
{
    static Running r;
    return r;
}

// At the end of the program, before the application object goes.
void stopProxy()
{
    Running &r = running();
    // Can run twice: when listening failed, Instance() calls it at once, and it is called again at
    // the end of the program.
    if (!r.thread)
        return;
    // The server is deleted on its own thread, and the connections, being its children, go with
    // it. The call waits for this, since the thread's event loop must still be running to do it.
    QMetaObject::invokeMethod(r.server, [server = r.server] { delete server; }, Qt::BlockingQueuedConnection);
    r.server = nullptr;
    r.thread->quit();
    r.thread->wait();
    delete r.thread;
    r.thread = nullptr;
}

} // namespace

WebProxy *WebProxy::Instance()
{
    // The initializer runs once and its result is kept, null included: a failed start is not tried
    // again, and neither is a call made before the application object exists.
    static WebProxy *proxy = []() -> WebProxy * {
        if (!QCoreApplication::instance())
            return nullptr;
        Running &r = running();
        r.thread = new QThread;
        r.thread->setObjectName(QStringLiteral("web proxy"));
        r.thread->start();
        r.server = new QTcpServer;
        r.server->moveToThread(r.thread);
        quint16 port = 0;
        // A server must listen on the thread it lives in. The call has to block, as it writes to a
        // local of this function and the port is read right after.
        QMetaObject::invokeMethod(
            r.server,
            [server = r.server, &port] {
                QObject::connect(server, &QTcpServer::newConnection, server, [server] {
                    // One signal may stand for several waiting sockets, so they are all taken. The
                    // connections are made on the proxy's thread and stay there.
                    while (QTcpSocket *socket = server->nextPendingConnection())
                        new ProxyConnection(socket, server);
                });
                // Port 0 lets the system pick a free one; if listening fails, port stays 0 and the
                // start is given up below.
                if (server->listen(QHostAddress::LocalHost, 0))
                    port = server->serverPort();
            },
            Qt::BlockingQueuedConnection);
        qAddPostRoutine(stopProxy);
        if (port == 0) {
            stopProxy();
            return nullptr;
        }
        auto *p = new WebProxy;
        p->m_port = port;
        return p;
    }();
    return proxy;
}

bool WebProxy::IsPublicAddress(const QHostAddress &address)
{
    switch (address.protocol()) {
    case QAbstractSocket::IPv4Protocol:
        return publicV4(address.toIPv4Address());
    case QAbstractSocket::IPv6Protocol:
        return publicV6(address.toIPv6Address());
    // An address of no known protocol, such as an unset one, does not count as public.
    default:
        return false;
    }
}

void WebProxy::SetStandInHostForTests(const QString &name, const QHostAddress &address)
{
    Shared &s = shared();
    QMutexLocker lock(&s.mutex);
    // Stored in lower case because resolve() looks names up that way; a second call for a name
    // replaces its address.
    s.standIns.insert(name.toLower(), address);
}

QStringList WebProxy::refused() const
{
    Shared &s = shared();
    QMutexLocker lock(&s.mutex);
    return s.refused;
}

void WebProxy::clearRefused()
{
    Shared &s = shared();
    QMutexLocker lock(&s.mutex);
    // The logged set is left alone, so a destination already told is not logged again after this.
    s.refused.clear();
}
