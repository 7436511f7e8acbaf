// Large and hostile GIF files: the player composes frames as they are shown
// instead of keeping them all, one read of a file serves every object that
// shows it and counts in the program's picture cap, and the reading bounds
// the frames and the pixels a file can make it decode.
#include "GifEncoder.h"

#include "support/EventLoopWait.h"
#include "support/SceneHostFake.h"

#include "platform/ui/PictureCache.h"
#include "scene/controls/ControlClasses.h"
#include "scene/controls/VtGif.h"
#include "scene/timers/YTimer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace vt::scene;
using gif_test::Builder;
using vt::ui::PictureCache;

namespace {

QVector<QRgb> ramp()
{
    QVector<QRgb> pal;
    for (int i = 0; i < 256; ++i)
        pal << qRgb(i, 255 - i, (i * 37) & 0xFF);
    return pal;
}

class Host : public FakeSceneHost
{
public:
    QString FullPath(const QString &fn) override { return QFileInfo(fn).isAbsolute() ? fn : root + fn; }
};

class GifLarge : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { RegisterSceneClassesForTests(); }
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        host.root = dir.path() + QLatin1Char('/');
        cache.clear();
    }
    void TearDown() override
    {
        cache.clear();
        cache.setBudgetBytes(PictureCache::kDefaultBudgetBytes);
    }
    QString write(const QString &name, const QByteArray &data)
    {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
        return f.fileName();
    }
    std::unique_ptr<TvtGif> player()
    {
        auto g = std::make_unique<TvtGif>(&host);
        g->FrameTimer()->SetTicker(&ticker);
        g->setSize({4, 4});
        return g;
    }
    static QRgb shown(TvtGif &g)
    {
        QImage canvas(4, 4, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(0);
        QPainter p(&canvas);
        g.paint(&p, nullptr, nullptr);
        p.end();
        return canvas.pixel(1, 1);
    }

    QTemporaryDir dir;
    Host host;
    ManualTickClock clock;
    TAniThread ticker{&clock};
    PictureCache &cache = PictureCache::instance();
};

} // namespace

// Seventy frames of 1920 by 1080 once stopped at the 64th (a cap counted the
// composed frames) and held the program for seconds while all were made.
TEST_F(GifLarge, SeventyFullScreenFramesPlayEveryFrameWithinBoundedMemory)
{
    Builder b(1920, 1080, ramp());
    for (int i = 0; i < 70; ++i)
        b.control(1, 4).solidFast(0, 0, 1920, 1080, quint8(i + 1));
    const QString path = write(QStringLiteral("big.gif"), b.finish());

    auto g = player();
    g->SetSrc(path);
    ASSERT_EQ(g->FrameCount(), 70) << g->LastLoadError().toStdString();
    EXPECT_TRUE(g->LastLoadError().isEmpty());
    g->Play();
    const qint64 screen = qint64(1920) * 1080 * 4;
    for (int i = 0; i < 70; ++i) {
        ASSERT_EQ(g->ActiveFrameIndex(), i);
        const QRgb want = ramp()[i + 1] | 0xFF000000u;
        // A frame this large is composed on a worker; the one before shows
        // meanwhile.
        ASSERT_TRUE(vt_test::waitUntil([&] { return shown(*g) == want; }, 30000)) << "frame " << i;
        EXPECT_LE(cache.usedBytes(), 2 * QFileInfo(path).size() + 3 * screen) << "frame " << i;
        clock.AdvanceMs(50);
        ticker.Tick();
    }
    EXPECT_EQ(g->ActiveFrameIndex(), 0) << "after the last frame the first comes again";
}

// An 89-byte GIF of a large screen shown by six objects was read twice by
// each and held gigabytes; one read serves all, and what each composes is
// reserved in the program's cap.
TEST_F(GifLarge, OneReadServesEveryObjectAndTheCapHolds)
{
    Builder b(4096, 4096, ramp());
    b.control(1, 10).solidFast(0, 0, 1, 1, 3).control(1, 10).solidFast(0, 0, 1, 1, 4);
    const QByteArray file = b.finish();
    ASSERT_LT(file.size(), 2000);
    const QString path = write(QStringLiteral("small.gif"), file);
    cache.setBudgetBytes(qint64(640) * 1024 * 1024);

    std::vector<std::unique_ptr<TvtGif>> gifs;
    int shownBy = 0;
    for (int i = 0; i < 6; ++i) {
        gifs.push_back(player());
        gifs.back()->SetSrc(path);
        EXPECT_LE(cache.usedBytes(), cache.budgetBytes()) << i;
        if (gifs.back()->FrameCount() == 2) {
            ++shownBy;
            EXPECT_EQ(gifs.back()->Animation(), gifs.front()->Animation()) << "one read for all";
        } else {
            EXPECT_TRUE(gifs.back()->LastLoadError().contains(QLatin1String("MB"))) << i;
        }
    }
    EXPECT_EQ(cache.decodeCount(), 1);
    // Three pictures of 64 MB each per object fit three times in 640 MB.
    EXPECT_EQ(shownBy, 3);
    // The cap is given back when objects go.
    gifs.erase(gifs.begin());
    auto late = player();
    late->SetSrc(path);
    EXPECT_EQ(late->FrameCount(), 2) << late->LastLoadError().toStdString();
    EXPECT_EQ(cache.decodeCount(), 1);
}

// A file's frames and the pixels a pass through them decodes are bounded:
// what the frames declare beyond the screen is not decoded at all.
TEST_F(GifLarge, TheWorkOfAFileIsBounded)
{
    const QVector<QRgb> pal = {qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)};
    // One megabyte of frames that each declare 16384 by 8192 pixels on a
    // screen of 1 by 1.
    Builder huge(1, 1, pal);
    // Each frame's data is a few codes: the declared size costs nothing to
    // write, and once cost a picture of that size to read.
    QByteArray one("\x2C\0\0\0\0", 5);
    gif_test::put16(one, 16384);
    gif_test::put16(one, 8192);
    one.append(char(0));
    one.append(char(2));
    one.append(gif_test::subBlocks(gif_test::solidLzw(2, 1, 4)));
    while (huge.bytes.size() < 1024 * 1024 - one.size())
        huge.raw(one);
    const QByteArray hugeFile = huge.finish();

    Builder tiny(1, 1, pal);
    for (int i = 0; i < 20000; ++i)
        tiny.solidFast(0, 0, 1, 1, quint8(i % 4), 2);
    const QByteArray tinyFile = tiny.finish();

    Builder square(100, 100, pal);
    for (int i = 0; i < 5; ++i)
        square.solidFast(0, 0, 100, 100, quint8(i % 4), 2);
    const QByteArray squareFile = square.finish();

    // An interlaced image of 100 rows on a screen of 3 rows needs its rows up
    // to row 1 of the last pass: 0 and 8.. of the first passes come first.
    Builder laced(100, 3, pal);
    gif_test::Image im = gif_test::solid(0, 0, 100, 100, 2);
    im.interlace = true;
    laced.image(im);
    const QByteArray lacedFile = laced.finish();

    struct Case
    {
        const char *what;
        QByteArray file;
        qint64 maxDecoded; // 0: the default
        int frames;
        qint64 neededPerFrame;
        const char *reason; // in the error; null: read whole
    } cases[] = {
        {"frames far beyond the screen", hugeFile, 0, GifAnimation::kMaxFrames, 16384, "frames"},
        {"twenty thousand tiny frames", tinyFile, 0, GifAnimation::kMaxFrames, 1, "frames"},
        {"a pass of more pixels than allowed", squareFile, 25000, 2, 10000, "pixels"},
        {"all within the limits", squareFile, 50000, 5, 10000, nullptr},
        {"interlaced rows below the screen", lacedFile, 0, 1, 100 * (13 + 12 + 25 + 1), nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        GifAnimation a;
        if (c.maxDecoded > 0)
            a.maxDecodedPixels = c.maxDecoded;
        const bool ok = a.parse(c.file);
        EXPECT_EQ(ok, c.reason == nullptr) << a.error.toStdString();
        ASSERT_EQ(a.images.size(), c.frames);
        if (c.reason) {
            EXPECT_TRUE(a.error.contains(QLatin1String(c.reason))) << a.error.toStdString();
        }
        qint64 decoded = 0;
        for (const GifImage &i : a.images) {
            EXPECT_EQ(i.needed, c.neededPerFrame);
            decoded += i.needed;
        }
        EXPECT_LE(decoded, a.maxDecodedPixels);
        // What is composed is what the screen shows.
        auto shared = std::make_shared<GifAnimation>(a);
        GifComposer composer(shared);
        const QImage last = composer.frame(int(a.images.size()) - 1);
        ASSERT_FALSE(last.isNull());
        EXPECT_EQ(last.size(), QSize(a.screenWidth, a.screenHeight));
    }
    // The interlaced image shows its colour on every screen row.
    {
        GifAnimation a;
        a.parse(lacedFile);
        GifComposer composer(std::make_shared<GifAnimation>(a));
        const QImage f = composer.frame(0);
        for (int y = 0; y < 3; ++y)
            EXPECT_EQ(f.pixel(99, y), 0xFF00FF00u) << y;
    }
}
