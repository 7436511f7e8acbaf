/*
 * Runs the download functions against a small HTTP server inside the test process, so no outside
 * network is needed. Each test registers replies by path, fetches them through HttpGetText or
 * HttpGetBytes, and checks success, content and, where it matters, elapsed time. HttpGetText adds
 * inflating and character decoding and reports a bool, while HttpGetBytes exposes the status and
 * error text. Failed calls must leave no text behind, whatever the variable held before.
 */
#include "foundation/Http.h"
#include "platform/ini/LegacyCodePage.h"
#include "support/LocalHttpServer.h"

#include <QElapsedTimer>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

// Googletest builds a new fixture for each test, so replies and the request log do not carry over
// from one test to the next.
class HttpTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running against a server that is not
        // there.
        ASSERT_TRUE(server.start());
        // Fixes the fallback encoding, so the expected text does not depend on the machine's own
        // setting.
        LegacyCodePage::setCurrent("GB18030");
    }
    LocalHttpServer server;
};

// The two is... flags are passed to HttpGetText; ok and text are what must come back.
struct TextCase
{
    const char *label;
    LocalHttpServer::Reply reply;
    bool isUtf8;
    bool isCompressed;
    bool ok;
    QString text;
};

// The gzip flag concerns the transfer, so the body is given here in plain form.
LocalHttpServer::Reply reply(int status, const QByteArray &body, bool gzip = false)
{
    LocalHttpServer::Reply r;
    r.status = status;
    r.body = body;
    r.gzip = gzip;
    return r;
}

TEST_F(HttpTest, StatusBodyAndDecodingDecideTheText)
{
    // This body is compressed before the server gets it and is sent without a content encoding, so
    // only the isCompressed argument causes it to be inflated.
    const QByteArray gzipped = LocalHttpServer::gzipCompress("inflated by hand");
    // Success needs a 2xx status and a body that can be decoded; an empty body is enough. The
    // bytes C4 E3 cannot be UTF-8, since E3 is no continuation byte, so the text is read as
    // GB18030 even with isUtf8 set. It gives the same two characters as the six UTF-8 bytes in the
    // case before.
    const QList<TextCase> cases = {
        {"two-byte JSON body", reply(200, "{}"), true, false, true, "{}"},
        {"empty body is success", reply(200, ""), true, false, true, ""},
        {"204 counts as 2xx", reply(204, ""), true, false, true, ""},
        {"not found", reply(404, "missing page"), true, false, false, ""},
        {"server error page is no text", reply(500, "<html>error</html>"), true, false, false, ""},
        {"gzip content encoding", reply(200, "zipped on the wire", true), true, false, true,
         "zipped on the wire"},
        {"compressed body inflated", reply(200, gzipped), true, true, true, "inflated by hand"},
        {"compressed flag on a plain body", reply(200, "plain"), true, true, false, ""},
        {"byte-order mark skipped", reply(200, "\xEF\xBB\xBFhello"), true, false, true, "hello"},
        {"UTF-8 text", reply(200, "\xE4\xBD\xA0\xE5\xA5\xBD"), true, false, true,
         QString::fromUtf8("\xE4\xBD\xA0\xE5\xA5\xBD")},
        {"invalid UTF-8 read in the legacy code page", reply(200, "\xC4\xE3\xBA\xC3"), true, false,
         true, QString::fromUtf8("\xE4\xBD\xA0\xE5\xA5\xBD")},
        {"legacy code page asked for", reply(200, "\xC4\xE3\xBA\xC3"), false, false, true,
         QString::fromUtf8("\xE4\xBD\xA0\xE5\xA5\xBD")},
    };
    int n = 0;
    for (const TextCase &c : cases) {
        // A path of its own for each case keeps one reply from being served for another.
        const QByteArray path = "/case" + QByteArray::number(n++);
        server.setReply(path, c.reply);
        // Old content in the variable shows that a failed call clears it and does not just leave
        // it alone.
        QString text = QStringLiteral("stale");
        const bool ok = HttpGetText(server.url(QString::fromLatin1(path)), text, c.isUtf8, c.isCompressed);
        EXPECT_EQ(ok, c.ok) << c.label;
        EXPECT_EQ(text, c.text) << c.label;
    }
}

TEST_F(HttpTest, RedirectsAreFollowedWithinLimits)
{
    server.setText("/final", "arrived");
    server.setRedirect("/moved", "/final", 301);
    // The chain is /hop to /moved to /final, so two redirects with different status codes are
    // followed in one call.
    server.setRedirect("/hop", "/moved", 302);
    QString text;
    EXPECT_TRUE(HttpGetText(server.url("/hop"), text, true, false));
    EXPECT_EQ(text, "arrived");

    // This address leads back to itself, so the call can end only by giving up. The text still
    // holds "arrived" at this point, which makes the check for empty text meaningful.
    server.setRedirect("/loop", "/loop");
    EXPECT_FALSE(HttpGetText(server.url("/loop"), text, true, false));
    EXPECT_TRUE(text.isEmpty());

    // A redirect must not turn a download into a read of a local file.
    server.setRedirect("/local", "file:///etc/hostname");
    const HttpReply r = HttpGetBytes(server.url("/local"));
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.body.isEmpty());
}

TEST_F(HttpTest, RepliesOverTheSizeCapFail)
{
    HttpOptions small;
    small.maxBytes = 1000;
    server.setText("/big", QByteArray(5000, 'x'));
    // Both replies inflate to 1 << 20 = 1,048,576 bytes, far above the cap of 1000. The first is
    // inflated as part of the transfer, the second by the compressed flag, and both routes have to
    // respect the cap.
    server.setReply("/bomb", reply(200, QByteArray(1 << 20, '\0'), true));
    server.setReply("/handbomb", reply(200, LocalHttpServer::gzipCompress(QByteArray(1 << 20, '\0'))));
    QString text;
    EXPECT_FALSE(HttpGetText(server.url("/big"), text, true, false, small));
    EXPECT_FALSE(HttpGetText(server.url("/bomb"), text, true, false, small));
    EXPECT_FALSE(HttpGetText(server.url("/handbomb"), text, true, true, small));
    EXPECT_TRUE(text.isEmpty());
    // The cap is inclusive: a body of exactly maxBytes still passes.
    server.setText("/fits", QByteArray(1000, 'y'));
    EXPECT_TRUE(HttpGetText(server.url("/fits"), text, true, false, small));
    EXPECT_EQ(text.size(), 1000);
}

TEST_F(HttpTest, ClosedPortAndStalledRepliesFailWithinTheTimeout)
{
    quint16 closedPort = 0;
    {
        // Port 0 lets the system pick a free port. The probe closes at the end of the scope, which
        // leaves a port number where nothing is listening.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    // Stalling after 0 bytes means the connection is accepted but no answer comes, so the connect
    // timeout alone cannot end the wait.
    LocalHttpServer::Reply silent;
    silent.stallAfterBytes = 0;
    server.setReply("/silent", silent);
    LocalHttpServer::Reply halfway = reply(200, QByteArray(4000, 'z'));
    halfway.stallAfterBytes = 200; // headers and part of the body, then nothing
    server.setReply("/halfway", halfway);

    HttpOptions quick;
    quick.connectTimeoutMs = 1000;
    // The total limit also has to end a transfer that has already delivered part of its body, as
    // /halfway does.
    quick.totalTimeoutMs = 1500;
    const QStringList urls = {QStringLiteral("http://127.0.0.1:%1/x").arg(closedPort),
                              server.url("/silent"), server.url("/halfway")};
    for (const QString &url : urls) {
        QElapsedTimer clock;
        clock.start();
        QString text = QStringLiteral("stale");
        EXPECT_FALSE(HttpGetText(url, text, true, false, quick)) << url.toStdString();
        EXPECT_TRUE(text.isEmpty());
        // The bound is well above the 1.5 s total timeout to allow for a slow machine, but still
        // catches a call that ignores it.
        EXPECT_LT(clock.elapsed(), 4000) << url.toStdString();
    }
}

TEST_F(HttpTest, CancelledTransfersStopLongBeforeTheirTimeout)
{
    LocalHttpServer::Reply silent;
    silent.stallAfterBytes = 0;
    server.setReply("/silent", silent);
    LocalHttpServer::Reply halfway = reply(200, QByteArray(4000, 'z'));
    halfway.stallAfterBytes = 200;
    server.setReply("/halfway", halfway);

    for (const char *path : {"/silent", "/halfway"}) {
        // The flag is shared by this thread, the options and the raiser, and shared ownership
        // keeps it alive until the last of them lets go. It is atomic because one thread writes it
        // while another reads it.
        auto cancel = std::make_shared<std::atomic<bool>>(false);
        HttpOptions options; // the default 30 s timeout
        options.cancel = cancel;
        // HttpGetBytes blocks this thread, so the flag has to be raised from another one, 300 ms
        // into the transfer.
        std::thread raiser([cancel] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            cancel->store(true);
        });
        QElapsedTimer clock;
        clock.start();
        const HttpReply r = HttpGetBytes(server.url(path), options);
        // The thread must be joined before it goes out of scope, since destroying a joinable
        // std::thread ends the program.
        raiser.join();
        EXPECT_FALSE(r.ok) << path;
        EXPECT_EQ(r.error, QStringLiteral("the download was cancelled")) << path;
        // Three seconds lies far above the 300 ms delay and far below the default timeout, so only
        // a real cancellation can pass.
        EXPECT_LT(clock.elapsed(), 3000) << path;
    }

    // A flag that stays down changes nothing.
    server.setText("/fine", "fine");
    HttpOptions options;
    options.cancel = std::make_shared<std::atomic<bool>>(false);
    const HttpReply fine = HttpGetBytes(server.url("/fine"), options);
    EXPECT_TRUE(fine.ok);
    EXPECT_EQ(fine.body, QByteArray("fine"));
}

TEST_F(HttpTest, ErrorsNeverCarryTheAddress)
{
    // No reply is registered for this path, and the server answers with 404. That produces an
    // error text to examine.
    const QString url = server.url("/forecast?apikey=SECRET-KEY-123");
    const HttpReply r = HttpGetBytes(url);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.status, 404);
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_FALSE(r.error.contains("SECRET")) << r.error.toStdString();
    EXPECT_FALSE(r.error.contains("127.0.0.1")) << r.error.toStdString();
    // The address is kept out of the error only: the server still receives the full target with
    // its query, and exactly once, so the failure is not retried.
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().first().target, "/forecast?apikey=SECRET-KEY-123");
}

} // namespace
