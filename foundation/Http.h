// Downloads over HTTP(S) for the weather source, its settings page and web
// pictures. Blocking: call it from a worker thread, never the UI thread.
//
// Every request has connect and total timeouts, verifies TLS, follows at most a
// few redirects (HTTP and HTTPS only), caps the size of the reply and counts
// only a 2xx status as success. URLs are never logged or put into error texts:
// they can carry a service key.
#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <memory>

struct HttpOptions
{
    int connectTimeoutMs = 10000;
    int totalTimeoutMs = 30000;
    // Cap on the body after any Content-Encoding is undone.
    qint64 maxBytes = 16 * 1024 * 1024;
    int maxRedirects = 5;
    // When set and true, the transfer stops within about a second and fails
    // with "the download was cancelled" (a control that goes, or a program
    // that ends, must not wait for a server that never answers).
    std::shared_ptr<const std::atomic<bool>> cancel;
};

struct HttpReply
{
    bool ok = false;     // transfer complete and status 2xx
    long status = 0;     // last HTTP status, 0 when none arrived
    QByteArray body;     // empty unless ok
    QString error;       // why it failed, without the URL
};

// GET of url; the body of a 2xx reply.
HttpReply HttpGetBytes(const QString &url, const HttpOptions &options = {});

// GET of url decoded as text: inflated first when isCompressed (zlib or gzip
// framing), then UTF-8 when isUtf8 (a byte-order mark skipped, invalid UTF-8
// read in the legacy code page), else the legacy code page. False with an
// empty text when the request or the inflation fails; true also for an empty
// body.
bool HttpGetText(const QString &url, QString &text, bool isUtf8, bool isCompressed,
                 const HttpOptions &options = {});

// Inflates a zlib or gzip stream; false when it is corrupt, truncated or would
// grow beyond maxBytes.
bool InflateBytes(const QByteArray &in, QByteArray &out, qint64 maxBytes);
