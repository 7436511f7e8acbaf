// A large picture is kept decoded at the size it is drawn, not at its own:
// a 4K wallpaper on a smaller screen held its whole picture and a scaled
// copy of it. It looks the same, and is decoded again when it is drawn
// larger.
#include "ControlsTestSupport.h"
#include "support/EventLoopWait.h"

#include "foundation/EditMode.h"
#include "platform/ui/PictureCache.h"
#include "scene/controls/VtImage.h"

#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace controls_test;
using vt::scene::TvtImage;
using vt::ui::PictureCache;

namespace {

// A picture whose every part differs from the others: a wrong part or a
// shifted placement shows.
QImage gradient(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < w; ++x)
            line[x] = qRgb(x * 255 / w, y * 255 / h, 128);
    }
    return img;
}

int worstChannel(const QImage &a, const QImage &b)
{
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return worst;
}

class DrawnSize : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        SetDesignerBuild(false);
        PictureCache::instance().clear();
        file = dir.filePath(QStringLiteral("sky.png"));
        ASSERT_TRUE(full.save(file));
    }
    void TearDown() override { PictureCache::instance().clear(); }
    static void loaded(TvtImage *img)
    {
        ASSERT_TRUE(waitUntil([&] { return !img->Bitmap()->isLoading() && TvtImage::hasBitmap(img->Bitmap()); }, 20000))
            << img->LastError().toStdString();
    }

    QTemporaryDir dir;
    const QImage full = gradient(2400, 1200);
    QString file;
};

} // namespace

TEST_F(DrawnSize, APictureDrawnSmallerIsKeptAtThatSizeAndLooksTheSame)
{
    struct Case
    {
        const char *name;
        TvtImage::TvtImageWrapMode mode;
        QRectF bounds;
        QSize kept;
    };
    const Case cases[] = {
        {"stretched", TvtImage::Stretch, QRectF(0, 0, 600, 240), QSize(600, 240)},
        {"fitted, centred", TvtImage::FitMax, QRectF(0, 0, 500, 400), QSize(500, 250)},
        {"covering, cut", TvtImage::StretchFit, QRectF(0, 0, 300, 300), QSize(600, 300)},
        {"fitted, never enlarged", TvtImage::Fit, QRectF(10, 20, 480, 480), QSize(480, 240)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PictureCache::instance().clear();
        vt::ui::Scene kept, whole;
        auto *small = addControl<TvtImage>(kept, c.bounds);
        auto *reference = addControl<TvtImage>(whole, c.bounds);
        for (TvtImage *img : {small, reference}) {
            img->SetWrapMode(c.mode);
            img->SethAlign(TvtImage::iaCenter);
            img->SetvAlign(TvtImage::iaCenter);
        }
        small->SetSrc(file);
        reference->Bitmap()->setImage(full); // the picture at its own size
        loaded(small);
        EXPECT_EQ(small->Bitmap()->size(), c.kept);
        EXPECT_EQ(small->Bitmap()->naturalSize(), full.size());
        EXPECT_LE(PictureCache::instance().usedBytes(), qint64(c.kept.width()) * c.kept.height() * 4);
        const QSize canvas(520, 520);
        render(whole, canvas); // the reference's scaled copy comes with its first paint
        ASSERT_TRUE(waitUntil([&] { return reference->ScaledCopiesMade() == 1; }));
        EXPECT_LE(worstChannel(render(kept, canvas), render(whole, canvas)), 6);
        EXPECT_EQ(small->ScaledCopiesMade(), 0) << "drawn as it is held";
    }
}

TEST_F(DrawnSize, APictureDrawnLargerIsDecodedAgain)
{
    vt::ui::Scene scene;
    auto *img = addControl<TvtImage>(scene, QRectF(0, 0, 300, 150));
    img->SetWrapMode(TvtImage::Stretch);
    img->SetSrc(file);
    loaded(img);
    ASSERT_EQ(img->Bitmap()->size(), QSize(300, 150));
    const int decodes = PictureCache::instance().decodeCount();
    img->setSize({1200, 600}); // the screen grew
    ASSERT_TRUE(waitUntil([&] { return img->Bitmap()->size() == QSize(1200, 600); }, 20000));
    EXPECT_EQ(PictureCache::instance().decodeCount(), decodes + 1);
    img->setSize({1100, 560}); // a little smaller: drawn from what is held
    EXPECT_EQ(img->Bitmap()->size(), QSize(1200, 600));
    img->setSize({3000, 1500}); // beyond its own size: the picture itself
    ASSERT_TRUE(waitUntil([&] { return img->Bitmap()->size() == full.size(); }, 20000));
    EXPECT_EQ(img->Bitmap()->naturalSize(), full.size());
}

// Where the picture's own pixels decide where it lands, and in the designer
// (whose canvas zooms), it is kept at its own size.
TEST_F(DrawnSize, APictureWhosePixelsPlaceItIsKeptWhole)
{
    struct Case
    {
        const char *name;
        std::function<void(TvtImage &)> set;
    };
    const Case cases[] = {
        {"original size", [](TvtImage &i) { i.SetWrapMode(TvtImage::Original); }},
        {"centred at its size", [](TvtImage &i) { i.SetWrapMode(TvtImage::Center); }},
        {"tiled", [](TvtImage &i) { i.SetWrapMode(TvtImage::Tile); }},
        {"nine-slice", [](TvtImage &i) { i.BitmapMargins()->set(20, 20, 20, 20); }},
        {"auto-size", [](TvtImage &i) { i.SetAutosize(true); }},
        {"designer", [](TvtImage &) { SetDesignerBuild(true); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        vt::ui::Scene scene;
        auto *img = addControl<TvtImage>(scene, QRectF(0, 0, 300, 150));
        img->SetWrapMode(TvtImage::Stretch);
        c.set(*img);
        img->SetSrc(file);
        loaded(img);
        EXPECT_EQ(img->Bitmap()->size(), full.size());
        SetDesignerBuild(false);
    }
}
