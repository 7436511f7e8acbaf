// A small HTTP/1.1 server on 127.0.0.1 for tests of everything that downloads:
// canned replies per path, redirects, gzip-encoded bodies and replies that
// stall. It runs on a thread of its own, so a test may call a blocking client
// (libcurl) on the main thread while the server answers.
#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QPair>
#include <QString>

#include <memory>

class QThread;
class LocalHttpWorker;

class LocalHttpServer
{
public:
    struct Reply
    {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "text/plain; charset=utf-8";
        QList<QPair<QByteArray, QByteArray>> headers;
        // Send the body gzip-compressed with "Content-Encoding: gzip".
        bool gzip = false;
        // When >= 0 only this many bytes of the whole response (status line,
        // headers, body) are sent, then the connection hangs open until the
        // server stops: 0 is a server that accepts and never answers.
        qint64 stallAfterBytes = -1;
    };

    struct Request
    {
        QByteArray method;
        QByteArray target; // path with its query, as sent
        QByteArray path;   // target without the query
        QMap<QByteArray, QByteArray> headers; // names lower-cased
        QByteArray body;
    };

    LocalHttpServer();
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer &) = delete;
    LocalHttpServer &operator=(const LocalHttpServer &) = delete;

    // Listens on 127.0.0.1 at a free port; false when it cannot.
    bool start();
    quint16 port() const { return m_port; }
    // "http://127.0.0.1:<port>" + path.
    QString url(const QString &path) const;

    // The reply for a path (without query); a path of its own with its query
    // ("/a?b=1") is matched first. Unknown paths answer 404.
    void setReply(const QByteArray &path, const Reply &reply);
    void setText(const QByteArray &path, const QByteArray &body, int status = 200);
    void setRedirect(const QByteArray &path, const QByteArray &location, int status = 302);

    QList<Request> requests() const;
    void clearRequests();

    // gzip framing of a body (for tests that inflate by hand).
    static QByteArray gzipCompress(const QByteArray &data);

private:
    friend class LocalHttpWorker;
    Reply replyFor(const Request &request);

    mutable QMutex m_mutex;
    QMap<QByteArray, Reply> m_replies;
    QList<Request> m_requests;
    quint16 m_port = 0;
    std::unique_ptr<QThread> m_thread;
    LocalHttpWorker *m_worker = nullptr;
};
