// Web pictures against a server on 127.0.0.1: what arrives is shown, what
// cannot be used leaves the picture as it was, a control that goes or an
// address that changes during a download is handled.
#include "ControlsTestSupport.h"
#include "support/QtPrinters.h"
#include "support/LocalHttpServer.h"

#include "scene/controls/VtImage.h"

#include <gtest/gtest.h>

#include <memory>

using namespace controls_test;
using vt::scene::TvtImage;

namespace {

// Gives each test a fresh local server, so its request log starts empty. A test registers replies
// by path, sets an address on a TvtImage and runs the event loop until DownloadFinished has been
// counted in an Outcome. The result is then judged from three sides: the signal, the control's
// bitmap and error text, and the requests the server saw. Pictures differ in size, so the size
// alone tells which one is held.
class Downloads : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server = std::make_unique<LocalHttpServer>();
        ASSERT_TRUE(server->start());
    }
    // The body is a proper PNG whatever the status, so with 404 or 500 it is the status alone that
    // has to make the control refuse it.
    void servePicture(const QByteArray &path, int w, int h, int status = 200)
    {
        LocalHttpServer::Reply r;
        r.status = status;
        r.body = pngBytes(solid(w, h, Qt::darkGreen));
        r.contentType = "image/png";
        server->setReply(path, r);
    }
    QStringList paths() const
    {
        QStringList out;
        for (const LocalHttpServer::Request &r : server->requests())
            out << QString::fromLatin1(r.path);
        return out;
    }
    std::unique_ptr<LocalHttpServer> server;
};

struct Outcome
{
    int finished = 0;
    bool ok = false;
};

// The control is the context object, so the connection ends with it. The lambda keeps a reference
// to o, which must therefore live as long as signals can arrive.
void watch(TvtImage &img, Outcome &o)
{
    QObject::connect(&img, &TvtImage::DownloadFinished, &img, [&o](bool ok) {
        ++o.finished;
        o.ok = ok;
    });
}

TEST_F(Downloads, PictureArrivesAndIsShown)
{
    servePicture("/p.png", 30, 15);
    TvtImage img;
    Outcome o;
    watch(img, o);
    img.SetURL(server->url(QStringLiteral("/p.png")));
    EXPECT_TRUE(img.IsDownloading());
    ASSERT_TRUE(waitUntil([&] { return o.finished > 0; }));
    EXPECT_TRUE(o.ok);
    EXPECT_FALSE(img.IsDownloading());
    EXPECT_EQ(img.Bitmap()->size(), QSize(30, 15));

    img.SetURL(server->url(QStringLiteral("/p.png"))); // the same address: nothing new
    // Leaves time for an unwanted second request to reach the server before the log is compared.
    spin(100);
    EXPECT_EQ(paths(), QStringList{QStringLiteral("/p.png")});
}

TEST_F(Downloads, UnusableRepliesLeaveThePictureAndAllowTheNextDownload)
{
    server->setText("/text", "this is no picture");
    servePicture("/gone.png", 9, 9, 404);
    servePicture("/error.png", 9, 9, 500);
    servePicture("/good.png", 12, 4);
    TvtImage img;
    img.Bitmap()->setImage(solid(7, 7, Qt::red));
    Outcome o;
    watch(img, o);
    int expected = 0;
    for (const char *path : {"/text", "/gone.png", "/error.png", "/not-served"}) {
        img.SetURL(server->url(QString::fromLatin1(path)));
        ++expected;
        // The count is never reset, so each address must add exactly one signal: 1 to 4 for the
        // failures, then 5 for the good picture.
        ASSERT_TRUE(waitUntil([&] { return o.finished == expected; })) << path;
        EXPECT_FALSE(o.ok) << path;
        EXPECT_EQ(img.Bitmap()->size(), QSize(7, 7)) << path;
        EXPECT_FALSE(img.LastError().isEmpty()) << path;
        EXPECT_FALSE(img.IsDownloading()) << path;
    }
    img.SetURL(server->url(QStringLiteral("/good.png")));
    ASSERT_TRUE(waitUntil([&] { return o.finished == expected + 1; }));
    EXPECT_TRUE(o.ok);
    EXPECT_EQ(img.Bitmap()->size(), QSize(12, 4));
    EXPECT_TRUE(img.LastError().isEmpty());
}

TEST_F(Downloads, AddressChangedMeanwhileIsFetchedWhenTheFirstEnds)
{
    servePicture("/a.png", 10, 10);
    servePicture("/b.png", 20, 5);
    TvtImage img;
    Outcome o;
    watch(img, o);
    img.SetURL(server->url(QStringLiteral("/a.png")));
    img.SetURL(server->url(QStringLiteral("/b.png")));
    ASSERT_TRUE(waitUntil([&] { return o.finished > 0; }));
    // Keeps the loop running after the first signal, so that a late second one would be counted.
    spin(100);
    EXPECT_EQ(o.finished, 1) << "the stale picture is not reported as shown";
    EXPECT_TRUE(o.ok);
    EXPECT_EQ(img.Bitmap()->size(), QSize(20, 5));
    EXPECT_EQ(paths(), (QStringList{QStringLiteral("/a.png"), QStringLiteral("/b.png")}));
}

TEST_F(Downloads, ControlDestroyedMidDownloadIsNeverTouched)
{
    // One reply that hangs until the server stops, one that arrives after
    // the control has gone.
    LocalHttpServer::Reply stall;
    stall.stallAfterBytes = 0;
    server->setReply("/slow.png", stall);
    servePicture("/p.png", 5, 5);

    auto *hanging = new TvtImage;
    hanging->SetURL(server->url(QStringLiteral("/slow.png")));
    auto *quick = new TvtImage;
    quick->SetURL(server->url(QStringLiteral("/p.png")));
    // Both requests have reached the server before the controls are deleted, so the deletion falls
    // after the downloads have begun.
    ASSERT_TRUE(waitUntil([&] { return server->requests().size() == 2; }));
    delete hanging;
    delete quick;
    spin(200);      // the quick reply completes with nobody to receive it
    server.reset(); // the hanging transfer ends as the server goes
    spin(200);
    // There is no value left to check: the test passes by getting here without a crash.
    SUCCEED();
}

} // namespace
