// Decoded pictures shared by file, with a cap on their total memory.
#include "platform/ui/PictureCache.h"
#include "platform/ui/SubObjects.h"
#include "support/EventLoopWait.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using vt::ui::Bitmap;
using vt::ui::PictureCache;

namespace {

// The cache is one instance for the whole process, so each test empties it before and after
// itself. Otherwise the decode counts and byte totals would depend on which tests ran earlier.
class PictureCacheTest : public ::testing::Test
{
protected:
    PictureCacheTest() { cache.clear(); }
    ~PictureCacheTest() override
    {
        cache.clear();
        // One test lowers the budget, and clearing alone does not show that it is reset, so the
        // default is put back here.
        cache.setBudgetBytes(PictureCache::kDefaultBudgetBytes);
    }

    // Writes a square picture of one colour and returns its path. It checks the save with EXPECT,
    // since ASSERT cannot be used in a function that returns a value.
    QString picture(const char *name, int side, QColor colour)
    {
        QImage img(side, side, QImage::Format_RGB32);
        img.fill(colour);
        const QString path = dir.filePath(QLatin1String(name));
        EXPECT_TRUE(img.save(path, "PNG"));
        return path;
    }

    // Removes its files when the fixture is destroyed, so paths from picture() are valid only
    // within one test.
    QTemporaryDir dir;
    PictureCache &cache = PictureCache::instance();
};

} // namespace

TEST_F(PictureCacheTest, ManyBitmapsOfOneFileShareOneDecodedCopy)
{
    const QString path = picture("a.png", 256, Qt::red);
    std::vector<std::unique_ptr<Bitmap>> bitmaps;
    for (int i = 0; i < 12; ++i) {
        bitmaps.push_back(std::make_unique<Bitmap>());
        ASSERT_TRUE(bitmaps.back()->loadFromFile(path));
    }
    EXPECT_EQ(cache.decodeCount(), 1);
    // Twelve bitmaps cost the 262,144 bytes of one picture, at four bytes a pixel.
    EXPECT_EQ(cache.usedBytes(), 256 * 256 * 4);
    // Equal cache keys mean that both images refer to the same pixel data, not just to equal
    // pixels.
    EXPECT_EQ(bitmaps.front()->image().cacheKey(), bitmaps.back()->image().cacheKey());

    // A file changed on disk is decoded again.
    QImage other(128, 128, QImage::Format_RGB32);
    other.fill(Qt::blue);
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(other.save(path, "PNG"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // The time is pushed five seconds on, so that it differs from the first file's even if both
    // were written within one step of the file system's clock.
    f.setFileTime(QFileInfo(path).lastModified().addSecs(5), QFileDevice::FileModificationTime);
    f.close();
    Bitmap again;
    ASSERT_TRUE(again.loadFromFile(path));
    EXPECT_EQ(cache.decodeCount(), 2);
    EXPECT_EQ(again.width(), 128);
    EXPECT_EQ(bitmaps.front()->width(), 256) << "what was shown stays until it is replaced";
}

TEST_F(PictureCacheTest, TheTotalDecodedMemoryHasACap)
{
    // Room for exactly three pictures: each takes 512 * 512 * 4 = 1,048,576 bytes, and the cap is
    // 3,145,728.
    cache.setBudgetBytes(3 * 512 * 512 * 4);
    const QString a = picture("a.png", 512, Qt::red);
    const QString b = picture("b.png", 512, Qt::green);
    const QString c = picture("c.png", 512, Qt::blue);
    const QString d = picture("d.png", 512, Qt::yellow);
    Bitmap ba, bb, bc, bd;
    ASSERT_TRUE(ba.loadFromFile(a));
    ASSERT_TRUE(bb.loadFromFile(b));
    ASSERT_TRUE(bc.loadFromFile(c));
    // Three pictures are shown: a fourth does not fit, and says why.
    EXPECT_FALSE(bd.loadFromFile(d));
    EXPECT_TRUE(bd.errorString().contains(d)) << bd.errorString().toStdString();
    EXPECT_TRUE(bd.errorString().contains(QStringLiteral("MB decoded"))) << bd.errorString().toStdString();
    EXPECT_LE(cache.usedBytes(), cache.budgetBytes());

    // Once one is no longer shown, its memory goes to the next.
    ba.setSize(0, 0);
    // The same request that failed above now succeeds without a call to trim(), so loading itself
    // has to make room.
    EXPECT_TRUE(bd.loadFromFile(d));
    EXPECT_LE(cache.usedBytes(), cache.budgetBytes());

    // Trimming drops what nothing shows.
    bb.setSize(0, 0);
    bc.setSize(0, 0);
    cache.trim();
    // Only the fourth picture is still shown, so one picture's 1,048,576 bytes remain.
    EXPECT_EQ(cache.usedBytes(), 512 * 512 * 4);
}

TEST_F(PictureCacheTest, LargePicturesAreDecodedOnAWorkerOnceForEveryone)
{
    // Just past the size decoded at once.
    const QString big = picture("big.png", 2100, Qt::darkCyan);
    const QString small = picture("small.png", 64, Qt::red);

    Bitmap first, second, overtaken;
    // Held by pointer so that it can be destroyed while its request is still under way.
    auto gone = std::make_unique<Bitmap>();
    QList<bool> firstLoaded;
    QObject::connect(&first, &Bitmap::loaded, [&](bool ok) { firstLoaded << ok; });
    first.loadFromFileLater(big);
    second.loadFromFileLater(big);
    overtaken.loadFromFileLater(big);
    gone->loadFromFileLater(big);
    // No event loop has run since the requests, so a picture here could only come from decoding
    // inside the call.
    EXPECT_TRUE(first.isEmpty()) << "decoded on the caller's thread";
    EXPECT_TRUE(firstLoaded.isEmpty());
    // Set while the decode runs: the newer picture stays.
    overtaken.loadFromFileLater(small);
    EXPECT_EQ(overtaken.width(), 64) << "a small picture is there at once";
    // Destroyed before the decode is delivered: the result must reach the remaining bitmaps
    // without touching this one.
    gone.reset();

    ASSERT_TRUE(vt_test::waitUntil([&] { return !first.isEmpty() && !second.isEmpty(); }, 60000));
    ASSERT_EQ(firstLoaded.count(), 1);
    EXPECT_TRUE(firstLoaded.first());
    EXPECT_EQ(first.width(), 2100);
    EXPECT_EQ(first.image().cacheKey(), second.image().cacheKey());
    // Lets events run a little longer, so that a late result for the large file would have the
    // chance to replace the small picture before the check.
    vt_test::pump(50);
    EXPECT_EQ(overtaken.width(), 64);
    EXPECT_EQ(cache.decodeCount(), 2) << "one decode of each file";

    // Held now: handed at once.
    Bitmap later;
    later.loadFromFileLater(big);
    EXPECT_EQ(later.width(), 2100);
}

TEST_F(PictureCacheTest, ALargePictureThatFailsKeepsWhatWasShownAndSaysWhy)
{
    // A header that announces a large picture over data that is cut off.
    const QString whole = picture("whole.png", 2100, Qt::blue);
    QFile in(whole);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    // The PNG header with the picture's size sits at the very start, so 200 bytes announce 2100 by
    // 2100 pixels but hold only a fraction of their data.
    const QByteArray head = in.read(200);
    in.close();
    const QString cut = dir.filePath(QStringLiteral("cut.png"));
    QFile out(cut);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(head);
    out.close();

    Bitmap b;
    // Gives the bitmap a recognisable size of 10, which must still be there after the failure.
    b.setSize(10, 10);
    QList<bool> loaded;
    QObject::connect(&b, &Bitmap::loaded, [&](bool ok) { loaded << ok; });
    b.loadFromFileLater(cut);
    // Even a failure is reported later through the signal, not during the call.
    EXPECT_TRUE(loaded.isEmpty());
    ASSERT_TRUE(vt_test::waitUntil([&] { return !loaded.isEmpty(); }, 60000));
    EXPECT_FALSE(loaded.first());
    EXPECT_EQ(b.width(), 10);
    EXPECT_TRUE(b.errorString().contains(cut)) << b.errorString().toStdString();
}

namespace {

// Each pixel of the smaller picture is the average (rounded down) of the
// block of the larger one behind it, channel by channel, premultiplied.
QImage averagedByHand(const QImage &picture, const QSize &size)
{
    // Averaging premultiplied values weights each colour by its alpha, so a fully transparent
    // pixel adds no colour to its block.
    const QImage src = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            // Each block ends where the next begins, so no pixel is skipped or counted twice. From
            // 90 to 32 the first columns cover 0 to 1 and then 2 to 4. The source must be no
            // smaller than the target, or a block would be empty and n zero.
            const int x0 = x * src.width() / size.width(), x1 = (x + 1) * src.width() / size.width();
            const int y0 = y * src.height() / size.height(), y1 = (y + 1) * src.height() / size.height();
            long a = 0, r = 0, g = 0, b = 0, n = 0;
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx) {
                    const QRgb c = src.pixel(sx, sy);
                    a += qAlpha(c), r += qRed(c), g += qGreen(c), b += qBlue(c), ++n;
                }
            out.setPixel(x, y, qRgba(int(r / n), int(g / n), int(b / n), int(a / n)));
        }
    return out;
}

} // namespace

// A picture shrunk for drawing to half or less is the average of what is
// behind each pixel, whatever the road: half the size exactly (a 4K
// wallpaper on a 1080p screen), other factors, opaque and translucent
// pictures; an opaque one stays opaque.
TEST(PictureScaling, AShrunkPictureIsTheAverageOfItsBlocks)
{
    const struct Case
    {
        QSize from, to;
        QImage::Format format;
    } cases[] = {
        {{64, 36}, {32, 18}, QImage::Format_RGB32},
        {{64, 36}, {32, 18}, QImage::Format_ARGB32},
        {{64, 36}, {32, 18}, QImage::Format_ARGB32_Premultiplied},
        {{90, 50}, {32, 18}, QImage::Format_RGB32},
        {{90, 50}, {32, 18}, QImage::Format_ARGB32},
        {{65, 37}, {32, 18}, QImage::Format_RGB32},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.from.width() << "x" << c.from.height() << " to " << c.to.width() << "x"
                                        << c.to.height() << ", format " << int(c.format));
        QImage picture(c.from, c.format);
        // A fixed seed gives the same pixels on every run. The unsigned product wraps at 32 bits,
        // which is well defined.
        quint32 seed = 12345;
        for (int y = 0; y < c.from.height(); ++y)
            for (int x = 0; x < c.from.width(); ++x) {
                seed = seed * 1103515245u + 12345u;
                const int alpha = c.format == QImage::Format_RGB32 ? 255 : int(seed >> 24);
                picture.setPixelColor(x, y, QColor(int(seed >> 8) & 255, int(seed >> 16) & 255, (x * 4) & 255, alpha));
            }
        const QImage shrunk = vt::ui::PictureCache::scaledForDrawing(picture, c.to, false);
        ASSERT_EQ(shrunk.size(), c.to);
        EXPECT_EQ(shrunk.hasAlphaChannel(), c.format != QImage::Format_RGB32);
        const QImage expected = averagedByHand(picture, c.to);
        // Brought to the format of the expected picture, so that the pixels are compared in the
        // same premultiplied form.
        const QImage seen = shrunk.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        int wrong = 0;
        for (int y = 0; y < c.to.height(); ++y)
            for (int x = 0; x < c.to.width(); ++x)
                wrong += seen.pixel(x, y) != expected.pixel(x, y);
        EXPECT_EQ(wrong, 0);
    }
}
