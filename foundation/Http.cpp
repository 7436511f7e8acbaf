/*
 * Fetches a web resource through libcurl and hands it back as bytes or as text. HttpGetText builds
 * on HttpGetBytes, unpacks the body with InflateBytes when asked to, and passes the result to a
 * decoder. HttpGetBytes takes the function table from curlApi, sets up one handle for one request
 * and lets writeToSink gather the body in a Sink. Handle and Sink are local to the call, while the
 * loaded library and its table are shared by the whole process.
 */
#include "foundation/Http.h"

#include "foundation/ValueText.h"
#include "platform/os/CodePage.h"
#include "platform/os/LazyLibrary.h"

#include <QBuffer>

#include <curl/curl.h>
#include <zlib.h>

#include <memory>
#include <mutex>

namespace {

struct Sink
{
    QByteArray data;
    qint64 maxBytes = 0;
    // Tells this sink's own refusal from other write failures, which libcurl reports with the same
    // code.
    bool overflow = false;
};

size_t writeToSink(char *ptr, size_t size, size_t count, void *user)
{
    auto *sink = static_cast<Sink *>(user);
    const size_t n = size * count;
    // Tested before the append, so data never passes the cap: with maxBytes 10 and 8 bytes held, a
    // block of 2 is taken and a block of 3 is refused.
    if (qint64(sink->data.size()) + qint64(n) > sink->maxBytes) {
        sink->overflow = true;
        return 0; // makes libcurl stop with a write error
    }
    sink->data.append(ptr, qsizetype(n));
    return n;
}

// libcurl asks at least once a second, also while it connects.
int checkCancel(void *user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto *cancel = static_cast<const std::atomic<bool> *>(user);
    return cancel->load() ? 1 : 0;
}

// libcurl, loaded with the first request: it brings TLS, Kerberos, LDAP and
// SSH libraries that a theme without web content never needs.
struct CurlApi
{
    decltype(&::curl_global_init) global_init = nullptr;
    decltype(&::curl_easy_init) easy_init = nullptr;
    decltype(&::curl_easy_setopt) easy_setopt = nullptr;
    decltype(&::curl_easy_perform) easy_perform = nullptr;
    decltype(&::curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&::curl_easy_strerror) easy_strerror = nullptr;
    decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
};

// The table with the library set up, or null (the reason in *error).
const CurlApi *curlApi(QString *error)
{
    // Both are static because callers keep using the returned table after this function ends.
    static vt::os::LazyLibrary library(QStringLiteral("curl"), 4);
    static CurlApi api;
    const bool ok = library.ensure([](vt::os::LazyLibrary &l) {
        l.take(api.global_init, "curl_global_init");
        l.take(api.easy_init, "curl_easy_init");
        l.take(api.easy_setopt, "curl_easy_setopt");
        l.take(api.easy_perform, "curl_easy_perform");
        l.take(api.easy_getinfo, "curl_easy_getinfo");
        l.take(api.easy_strerror, "curl_easy_strerror");
        l.take(api.easy_cleanup, "curl_easy_cleanup");
        // libcurl wants its global setup before the first easy handle, so it belongs to the load
        // step.
        if (api.global_init)
            api.global_init(CURL_GLOBAL_DEFAULT);
    });
    if (!ok) {
        *error = library.error();
        return nullptr;
    }
    return &api;
}

struct CurlDeleter
{
    // Cleanup is reached through the loaded table, so the deleter has to carry a pointer to it.
    const CurlApi *api;
    void operator()(CURL *c) const { api->easy_cleanup(c); }
};

} // namespace

HttpReply HttpGetBytes(const QString &url, const HttpOptions &options)
{
    HttpReply reply;
    QString why;
    const CurlApi *api = curlApi(&why);
    if (!api) {
        reply.error = QStringLiteral("the HTTP client could not be loaded (%1)").arg(why);
        return reply;
    }
    std::unique_ptr<CURL, CurlDeleter> curl(api->easy_init(), CurlDeleter{api});
    if (!curl) {
        reply.error = QStringLiteral("the HTTP client could not be started");
        return reply;
    }
    Sink sink;
    sink.maxBytes = options.maxBytes;
    const QByteArray target = url.trimmed().toUtf8();
    CURL *c = curl.get();
    api->easy_setopt(c, CURLOPT_URL, target.constData());
    api->easy_setopt(c, CURLOPT_HTTPGET, 1L);
    // Keeps libcurl from using signals for its timeouts, which do not go together with worker
    // threads.
    api->easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    api->easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    api->easy_setopt(c, CURLOPT_MAXREDIRS, long(options.maxRedirects));
    // Neither the address nor a redirect may reach file:, ftp: or the like.
    api->easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    api->easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    api->easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(options.connectTimeoutMs));
    api->easy_setopt(c, CURLOPT_TIMEOUT_MS, long(options.totalTimeoutMs));
    api->easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    api->easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    // Any encoding libcurl can undo; the size cap applies to the decoded body.
    api->easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");
    // Stops early when the server announces a larger size; writeToSink catches replies that
    // announce none or that grow when decoded.
    api->easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(options.maxBytes));
    api->easy_setopt(c, CURLOPT_USERAGENT, "Vantora/" VT_VERSION_TEXT);
    api->easy_setopt(c, CURLOPT_WRITEFUNCTION, &writeToSink);
    api->easy_setopt(c, CURLOPT_WRITEDATA, &sink);
    if (options.cancel) {
        api->easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &checkCancel);
        api->easy_setopt(c, CURLOPT_XFERINFODATA, options.cancel.get());
        // libcurl leaves the progress callback off by default, so without this checkCancel would
        // not be called.
        api->easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    }

    const CURLcode code = api->easy_perform(c);
    // Read before the result code is judged, so a failed transfer still reports the last status
    // that arrived.
    api->easy_getinfo(c, CURLINFO_RESPONSE_CODE, &reply.status);
    // Comes before the general error branch, which would otherwise describe an oversized reply as
    // a mere write error.
    if (sink.overflow || code == CURLE_FILESIZE_EXCEEDED) {
        reply.error = QStringLiteral("the reply is larger than %1 bytes").arg(options.maxBytes);
        return reply;
    }
    if (code == CURLE_ABORTED_BY_CALLBACK) {
        reply.error = QStringLiteral("the download was cancelled");
        return reply;
    }
    if (code != CURLE_OK) {
        // curl_easy_strerror names the kind of failure only, never the URL.
        reply.error = QString::fromUtf8(api->easy_strerror(code));
        return reply;
    }
    // To libcurl a 404 with an error page is a complete transfer, so the status needs its own
    // test; the caller gets status 404 and an empty body.
    if (reply.status < 200 || reply.status > 299) {
        reply.error = QStringLiteral("the server answered with status %1").arg(reply.status);
        return reply;
    }
    reply.ok = true;
    reply.body = std::move(sink.data);
    return reply;
}

// Unpacks through a 64 KiB buffer and appends piece by piece, so the full size need not be known
// beforehand. Empty input fails, because no stream end is ever reached.
bool InflateBytes(const QByteArray &in, QByteArray &out, qint64 maxBytes)
{
    out.clear();
    z_stream zs{};
    // 15 + 32: a zlib or a gzip header, told apart by inflate itself.
    if (inflateInit2(&zs, 15 + 32) != Z_OK)
        return false;
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.constData()));
    zs.avail_in = uInt(in.size());
    QByteArray chunk(64 * 1024, Qt::Uninitialized);
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        zs.next_out = reinterpret_cast<Bytef *>(chunk.data());
        zs.avail_out = uInt(chunk.size());
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END)
            break;
        // avail_out counts the unused rest of the buffer: 65536 - 60000 means 5536 new bytes.
        const qsizetype produced = chunk.size() - qsizetype(zs.avail_out);
        if (qint64(out.size()) + produced > maxBytes) {
            // The loop's outcome travels in rc: whatever differs from Z_STREAM_END counts as
            // failure below, after inflateEnd has freed zlib's state.
            rc = Z_MEM_ERROR;
            break;
        }
        out.append(chunk.constData(), produced);
        if (rc == Z_OK && produced == 0 && zs.avail_in == 0) {
            rc = Z_DATA_ERROR; // truncated stream
            break;
        }
    }
    inflateEnd(&zs);
    if (rc != Z_STREAM_END) {
        // Drops the part already unpacked, so the caller never sees half a result.
        out.clear();
        return false;
    }
    return true;
}

bool HttpGetText(const QString &url, QString &text, bool isUtf8, bool isCompressed,
                 const HttpOptions &options)
{
    text.clear();
    const HttpReply reply = HttpGetBytes(url, options);
    if (!reply.ok)
        return false;
    QByteArray body = reply.body;
    if (isCompressed) {
        QByteArray inflated;
        // This is packing of the content itself, apart from the transfer encoding libcurl has
        // already undone, so the cap is applied again to the unpacked size.
        if (!InflateBytes(body, inflated, options.maxBytes))
            return false;
        body = std::move(inflated);
    }
    if (isUtf8) {
        QBuffer buffer(&body);
        text = DecodeStreamText(&buffer, QStringConverter::Utf8);
    } else {
        text = DecodeLegacyText(body);
    }
    return true;
}
