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

class PictureCacheTest : public ::testing::Test
{
protected:
    PictureCacheTest() { cache.clear(); }
    ~PictureCacheTest() override
    {
        cache.clear();
        cache.setBudgetBytes(PictureCache::kDefaultBudgetBytes);
    }

    QString picture(const char *name, int side, QColor colour)
    {
        QImage img(side, side, QImage::Format_RGB32);
        img.fill(colour);
        const QString path = dir.filePath(QLatin1String(name));
        EXPECT_TRUE(img.save(path, "PNG"));
        return path;
    }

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
    EXPECT_EQ(cache.usedBytes(), 256 * 256 * 4);
    EXPECT_EQ(bitmaps.front()->image().cacheKey(), bitmaps.back()->image().cacheKey());

    // A file changed on disk is decoded again.
    QImage other(128, 128, QImage::Format_RGB32);
    other.fill(Qt::blue);
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(other.save(path, "PNG"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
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
    EXPECT_TRUE(bd.loadFromFile(d));
    EXPECT_LE(cache.usedBytes(), cache.budgetBytes());

    // Trimming drops what nothing shows.
    bb.setSize(0, 0);
    bc.setSize(0, 0);
    cache.trim();
    EXPECT_EQ(cache.usedBytes(), 512 * 512 * 4);
}

TEST_F(PictureCacheTest, LargePicturesAreDecodedOnAWorkerOnceForEveryone)
{
    // Just past the size decoded at once.
    const QString big = picture("big.png", 2100, Qt::darkCyan);
    const QString small = picture("small.png", 64, Qt::red);

    Bitmap first, second, overtaken;
    auto gone = std::make_unique<Bitmap>();
    QList<bool> firstLoaded;
    QObject::connect(&first, &Bitmap::loaded, [&](bool ok) { firstLoaded << ok; });
    first.loadFromFileLater(big);
    second.loadFromFileLater(big);
    overtaken.loadFromFileLater(big);
    gone->loadFromFileLater(big);
    EXPECT_TRUE(first.isEmpty()) << "decoded on the caller's thread";
    EXPECT_TRUE(firstLoaded.isEmpty());
    // Set while the decode runs: the newer picture stays.
    overtaken.loadFromFileLater(small);
    EXPECT_EQ(overtaken.width(), 64) << "a small picture is there at once";
    gone.reset();

    ASSERT_TRUE(vt_test::waitUntil([&] { return !first.isEmpty() && !second.isEmpty(); }, 60000));
    ASSERT_EQ(firstLoaded.count(), 1);
    EXPECT_TRUE(firstLoaded.first());
    EXPECT_EQ(first.width(), 2100);
    EXPECT_EQ(first.image().cacheKey(), second.image().cacheKey());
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
    const QByteArray head = in.read(200);
    in.close();
    const QString cut = dir.filePath(QStringLiteral("cut.png"));
    QFile out(cut);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(head);
    out.close();

    Bitmap b;
    b.setSize(10, 10);
    QList<bool> loaded;
    QObject::connect(&b, &Bitmap::loaded, [&](bool ok) { loaded << ok; });
    b.loadFromFileLater(cut);
    EXPECT_TRUE(loaded.isEmpty());
    ASSERT_TRUE(vt_test::waitUntil([&] { return !loaded.isEmpty(); }, 60000));
    EXPECT_FALSE(loaded.first());
    EXPECT_EQ(b.width(), 10);
    EXPECT_TRUE(b.errorString().contains(cut)) << b.errorString().toStdString();
}
