// The picture control: reading its picture files, auto-size, painting
// (clipping, sampling, the kept scaled copy, where it is opaque) and the
// dragging base.
#include "ControlsTestSupport.h"
#include "support/QtPrinters.h"
#include "support/SceneHostFake.h"

#include "foundation/EditMode.h"
#include "platform/ui/PictureCache.h"
#include "scene/controls/VtImage.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QPainter>
#include <QPainterPath>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <vector>

using namespace controls_test;
using vt::scene::TvtImage;
using vt::scene::TvtWallpaperImage;
using vt::scene::TVtRectangle;

namespace {

class PictureFiles : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString file(const QString &name, const QByteArray &bytes)
    {
        const QString p = dir.filePath(name);
        EXPECT_TRUE(writeFile(p, bytes));
        return p;
    }
    QString picture(const QString &name, int w, int h, QColor c = Qt::red)
    {
        return file(name, pngBytes(solid(w, h, c)));
    }
    QTemporaryDir dir;
};

TEST_F(PictureFiles, SameSourceAgainDoesNotReloadButReloadSrcDoes)
{
    const QString a = picture("a.png", 40, 20);
    TvtImage img;
    img.SetSrc(a);
    ASSERT_EQ(img.Bitmap()->size(), QSize(40, 20));

    picture("a.png", 10, 10); // the file changes on disk
    img.SetSrc(QStringLiteral("  ") + a + QStringLiteral(" "));
    EXPECT_EQ(img.Bitmap()->size(), QSize(40, 20)) << "blanks around the same path";
    QString otherCase = a;
    otherCase.replace(QStringLiteral("a.png"), QStringLiteral("A.PNG"));
    img.SetSrc(otherCase);
    EXPECT_EQ(img.Bitmap()->size(), QSize(40, 20)) << "the same path in other letter case";

    img.ReloadSrc();
    EXPECT_EQ(img.Bitmap()->size(), QSize(10, 10));
    EXPECT_FALSE(img.IsAlwaysReload());
}

TEST_F(PictureFiles, MissingFileEmptiesUndecodableFileKeepsThePictureAndSaysWhy)
{
    const QString a = picture("a.png", 40, 20);
    const QString bad = file("bad.png", QByteArray("this is no picture at all"));
    TvtImage img;
    img.SetSrc(a);

    img.SetSrc(bad);
    EXPECT_EQ(img.Bitmap()->size(), QSize(40, 20));
    EXPECT_EQ(img.Src(), bad);
    EXPECT_TRUE(img.LastError().contains(QStringLiteral("bad.png"))) << img.LastError().toStdString();

    img.SetSrc(dir.filePath("gone.png"));
    EXPECT_TRUE(img.Bitmap()->isEmpty());
    EXPECT_TRUE(img.LastError().isEmpty());
}

TEST_F(PictureFiles, ThemeRelativeSourcesResolveThroughTheHost)
{
    picture("bg.png", 8, 6);
    FakeSceneHost host;
    host.root = dir.path() + QLatin1Char('/');
    TvtImage img(&host);
    img.SetSrc(QStringLiteral("bg.png"));
    EXPECT_EQ(img.Src(), host.root + QStringLiteral("bg.png"));
    EXPECT_EQ(img.Bitmap()->size(), QSize(8, 6));
    EXPECT_EQ(img.ShortPath(img.Src()), QStringLiteral("bg.png"));
    EXPECT_FALSE(img.IsEditMode());
    host.editMode = true;
    EXPECT_TRUE(img.IsEditMode());
}

TEST_F(PictureFiles, OverlayLoadsAndEmpties)
{
    TvtImage img;
    img.SetOverlaySrc(picture("o.png", 5, 5));
    EXPECT_EQ(img.OverlayBitmap()->size(), QSize(5, 5));
    img.SetOverlaySrc(dir.filePath("none.png"));
    EXPECT_TRUE(img.OverlayBitmap()->isEmpty());
}

TEST_F(PictureFiles, AutosizeSnapsBackToThePictureAndLeavesAnEmptyOneAlone)
{
    TvtImage img;
    img.setBounds(5, 6, 100, 100);
    img.SetAutosize(true);
    EXPECT_EQ(img.size(), QSizeF(100, 100)) << "no picture yet";

    img.SetSrc(picture("a.png", 40, 20));
    EXPECT_EQ(img.boundsRect(), QRectF(5, 6, 40, 20));
    img.setWidth(300);
    EXPECT_EQ(img.size(), QSizeF(40, 20));

    img.SetAutosize(false);
    img.setWidth(300);
    EXPECT_EQ(img.size(), QSizeF(300, 20));
}

// ---- painting -------------------------------------------------------------------

QImage twoPixels()
{
    QImage img(2, 1, QImage::Format_ARGB32);
    img.setPixel(0, 0, qRgb(0, 0, 0));
    img.setPixel(1, 0, qRgb(255, 255, 255));
    return img;
}

struct SamplingCase
{
    int w, h;
    bool highSpeed;
    bool scaledCopy; // large enough to be scaled once and kept
};

class Sampling : public ::testing::TestWithParam<SamplingCase>
{
};

TEST_P(Sampling, NearestKeepsTheEdgeSmoothBlendsIt)
{
    const SamplingCase c = GetParam();
    vt::ui::Scene scene;
    auto *img = addControl<TvtImage>(scene, QRectF(0, 0, c.w, c.h));
    img->SetWrapMode(TvtImage::Stretch);
    img->SetHighSpeed(c.highSpeed);
    img->Bitmap()->setImage(twoPixels());

    const QImage out = render(scene, QSize(c.w, c.h));
    const int y = c.h / 2;
    const int mid = qGray(out.pixel(c.w / 2, y));
    if (c.highSpeed) {
        EXPECT_EQ(qGray(out.pixel(c.w / 2 - 2, y)), 0);
        EXPECT_EQ(qGray(out.pixel(c.w / 2 + 2, y)), 255);
    } else {
        EXPECT_GT(mid, 40);
        EXPECT_LT(mid, 215);
        EXPECT_GT(qGray(out.pixel(c.w / 2 - 2, y)), 0) << "the blend reaches beyond the middle";
    }
    EXPECT_EQ(img->ScaledCopiesMade(), c.scaledCopy ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Controls, Sampling,
                         ::testing::Values(SamplingCase{100, 10, true, false}, SamplingCase{100, 10, false, false},
                                           SamplingCase{400, 200, true, true}, SamplingCase{400, 200, false, true}));

TEST(ImagePaint, ScaledBackgroundIsMadeOnceAndRemadeOnlyWhenSomethingChanged)
{
    vt::ui::Scene scene;
    auto *img = addControl<TvtWallpaperImage>(scene, QRectF(0, 0, 640, 360));
    img->Bitmap()->setImage(solid(64, 36, Qt::blue));

    render(scene, QSize(640, 360));
    render(scene, QSize(640, 360));
    EXPECT_EQ(img->ScaledCopiesMade(), 1);
    img->Bitmap()->setImage(solid(64, 36, Qt::green));
    render(scene, QSize(640, 360));
    EXPECT_EQ(img->ScaledCopiesMade(), 2);
    img->setBounds(0, 0, 320, 180);
    render(scene, QSize(640, 360));
    EXPECT_EQ(img->ScaledCopiesMade(), 3);
    render(scene, QSize(640, 360));
    EXPECT_EQ(img->ScaledCopiesMade(), 3);
}

TEST(ImagePaint, UnrotatedPictureIsClippedRotatedOneIsNot)
{
    vt::ui::Scene scene;
    auto *img = addControl<TvtImage>(scene, QRectF(100, 100, 100, 50));
    img->SetWrapMode(TvtImage::Center);
    img->SethAlign(TvtImage::iaCenter);
    img->SetvAlign(TvtImage::iaCenter);
    img->Bitmap()->setImage(solid(160, 80, Qt::red));
    // The picture reaches 30 units left and 15 up of the control, and the
    // repainted area covers it.
    EXPECT_TRUE(img->boundingRect().contains(QRectF(-30, -15, 160, 80)));

    const QPoint outside(80, 125);
    EXPECT_EQ(qAlpha(render(scene, QSize(400, 300)).pixel(outside)), 0);
    img->setRotationAngle(180); // about the centre: the picture covers the same place
    EXPECT_EQ(render(scene, QSize(400, 300)).pixel(outside), qRgb(255, 0, 0));
}

TEST(ImagePaint, TileFillsFromTheOriginLikeTheTilesOneByOne)
{
    vt::ui::Scene scene;
    auto *img = addControl<TvtImage>(scene, QRectF(15, 7, 50, 30));
    img->SetWrapMode(TvtImage::Tile);
    QImage tile(20, 20, QImage::Format_ARGB32);
    tile.fill(Qt::red);
    for (int y = 0; y < 20; ++y)
        tile.setPixel(0, y, qRgb(0, 0, 255)); // a blue first column
    img->Bitmap()->setImage(tile);
    const QImage out = render(scene, QSize(80, 50));
    for (int x : {0, 20, 40})
        EXPECT_EQ(out.pixel(15 + x, 7 + 25), qRgb(0, 0, 255)) << x;
    EXPECT_EQ(out.pixel(15 + 45, 7 + 25), qRgb(255, 0, 0));
    EXPECT_EQ(qAlpha(out.pixel(15 + 52, 7 + 25)), 0) << "cut by the control";
}

// A large picture decoded at the size it is drawn, from a whole pixel on,
// is copied pixel for pixel on every paint, also when the drawn size is a
// fraction of a pixel off (a wallpaper filling a screen of another shape):
// no copy is made and nothing resampled. At a place between pixels it is
// resampled as before, so that it moves smoothly.
TEST(ImagePaint, APictureAtItsDrawnSizeIsCopiedNotResampled)
{
    QImage picture(300, 200, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb((x * 5) % 256, (y * 7) % 256, (x * y) % 256));
    const struct
    {
        const char *what;
        QRectF bounds;
        bool copied;
    } cases[] = {
        {"at its size", QRectF(0, 0, 300, 200), true},
        {"a fraction of a pixel taller", QRectF(0, 0, 300, 200.375), true},
        {"moved by whole pixels, a fraction wider", QRectF(7, 3, 300.4, 200), true},
        {"between pixels", QRectF(7.5, 3, 300, 200), false},
    };
    for (const auto &c : cases) {
        vt::ui::Scene scene;
        auto *img = addControl<TvtImage>(scene, c.bounds);
        img->SetWrapMode(TvtImage::Stretch);
        img->Bitmap()->setImage(picture);
        const QImage out = render(scene, QSize(320, 210));
        const QPoint at(int(c.bounds.x()), int(c.bounds.y()));
        const QImage drawn = out.copy(QRect(at, picture.size())).convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(drawn == picture, c.copied) << c.what;
        EXPECT_EQ(img->ScaledCopiesMade(), 0) << c.what;
    }
}

// A picture says it is opaque only where every pixel it draws is its own
// and opaque (the view leaves its background unfilled there): over the
// whole control when an opaque picture is stretched or tiled over it in
// one piece, upright, nothing cut out; nowhere for any other picture.
TEST(ImagePaint, APictureIsOpaqueOnlyWhereItCoversEveryPixel)
{
    QImage opaque(64, 36, QImage::Format_RGB32);
    opaque.fill(QColor(20, 90, 200));
    const QImage translucent = solid(64, 36, QColor(20, 90, 200, 120));
    const struct
    {
        const char *what;
        TvtImage::TvtImageWrapMode mode;
        QImage picture;
        std::function<void(TvtImage &)> also;
        bool opaque;
    } cases[] = {
        {"stretched", TvtImage::Stretch, opaque, {}, true},
        {"stretched to fill, cropped", TvtImage::StretchFit, opaque, {}, true},
        {"tiled", TvtImage::Tile, opaque, {}, true},
        {"at its own size", TvtImage::Original, opaque, {}, false},
        {"fitted inside", TvtImage::Fit, opaque, {}, false},
        {"fitted to the larger side", TvtImage::FitMax, opaque, {}, false},
        {"centred", TvtImage::Center, opaque, {}, false},
        {"with an alpha channel", TvtImage::Stretch, translucent, {}, false},
        {"with margins", TvtImage::Stretch, opaque,
         [](TvtImage &i) { i.BitmapMargins()->set(4, 4, 4, 4); }, false},
        {"turned", TvtImage::Stretch, opaque, [](TvtImage &i) { i.setRotationAngle(20); }, false},
        {"with a child cutting itself out", TvtImage::Stretch, opaque,
         [](TvtImage &i) {
             auto *hole = new TVtRectangle;
             hole->setParentControl(&i);
             hole->setBounds(10, 10, 30, 20);
             hole->setClipParent(true);
         },
         false},
        {"with no picture", TvtImage::Stretch, QImage(), {}, false},
    };
    for (const auto &c : cases) {
        vt::ui::Scene scene;
        auto *img = addControl<TvtImage>(scene, QRectF(12, 9, 150, 100));
        img->SetWrapMode(c.mode);
        img->Bitmap()->setImage(c.picture);
        if (c.also)
            c.also(*img);
        const QPainterPath area = img->opaqueArea();
        EXPECT_EQ(!area.isEmpty(), c.opaque) << c.what;
        // Every pixel inside the area is drawn opaque.
        const QImage out = render(scene, QSize(200, 140));
        const QPainterPath inScene = img->sceneTransform().map(area);
        int open = 0;
        for (int y = 0; y < out.height(); ++y)
            for (int x = 0; x < out.width(); ++x)
                if (inScene.contains(QRectF(x + 0.01, y + 0.01, 0.98, 0.98)) && qAlpha(out.pixel(x, y)) != 255)
                    ++open;
        EXPECT_EQ(open, 0) << c.what << ": pixels said opaque are not";
    }
}

// ---- the wallpaper picture ------------------------------------------------------

TEST(WallpaperImage, GridHiddenAtRunTimeShownInTheDesigner)
{
    {
        TvtWallpaperImage w;
        EXPECT_EQ(w.Grid()->kind(), vt::ui::BrushKind::None);
        EXPECT_EQ(w.GridFrequency(), 8);
        EXPECT_EQ(w.WrapMode(), TvtImage::StretchFit);
        EXPECT_EQ(w.hAlign(), TvtImage::iaCenter);
        EXPECT_TRUE(w.hitTest());
    }
    SetDesignerBuild(true);
    TvtWallpaperImage w;
    SetDesignerBuild(false);
    EXPECT_EQ(w.Grid()->kind(), vt::ui::BrushKind::Solid);
    EXPECT_EQ(w.Grid()->color(), QColor::fromRgba(0xFF505050));
    EXPECT_EQ(w.GridFrequency(), 10);
    EXPECT_EQ(w.GridMarks(), 1000);
    EXPECT_FALSE(w.hitTest());
    EXPECT_TRUE(w.HighSpeed());
}

// ---- dragging another control -------------------------------------------------

TEST(RectangleDrag, LeftButtonMovesTheRootOnlyWhenAllowed)
{
    vt::ui::Scene scene;
    auto *root = new vt::ui::Layout;
    scene.addItem(root);
    root->setBounds(10, 10, 200, 200);
    auto *handle = new TVtRectangle;
    handle->setParentControl(root);
    handle->setBounds(0, 0, 50, 50);

    auto drag = [&](vt::ui::MouseButton b) {
        scene.handleMouseDown({20, 20}, b, {});
        scene.handleMouseMove({35, 27}, {});
        scene.handleMouseUp({35, 27}, b, {});
    };
    drag(vt::ui::MouseButton::Left);
    EXPECT_EQ(root->position()->point(), QPointF(10, 10)) << "no RootObj";

    handle->SetRootObj(root);
    drag(vt::ui::MouseButton::Left);
    EXPECT_EQ(root->position()->point(), QPointF(10, 10)) << "dragging not allowed";

    handle->SetIsAllowDrag(true);
    drag(vt::ui::MouseButton::Right);
    EXPECT_EQ(root->position()->point(), QPointF(10, 10)) << "right button";
    drag(vt::ui::MouseButton::Left);
    EXPECT_EQ(root->position()->point(), QPointF(25, 17));
    EXPECT_EQ(root->size(), QSizeF(200, 200));

    handle->SetRootObj(new QObject(handle)); // not a control
    EXPECT_EQ(handle->RootObj(), nullptr);
}

} // namespace

// Fifty objects turning one picture paint from one padded copy of it: a
// copy each made them fight over the processor's cache on every frame.
TEST(ImagePaint, ObjectsTurningOnePictureShareOnePaddedCopy)
{
    vt::ui::PictureCache &cache = vt::ui::PictureCache::instance();
    cache.clear();
    QTemporaryDir dir;
    const QString red = dir.filePath(QStringLiteral("red.png"));
    const QString blue = dir.filePath(QStringLiteral("blue.png"));
    ASSERT_TRUE(solid(64, 64, Qt::red).save(red, "PNG"));
    ASSERT_TRUE(solid(32, 32, Qt::blue).save(blue, "PNG"));
    vt::ui::Scene scene;
    std::vector<TvtImage *> images;
    for (int i = 0; i < 50; ++i) {
        auto *img = addControl<TvtImage>(scene, QRectF(100 + (i % 10) * 90, 100 + (i / 10) * 90, 64, 64));
        img->SetWrapMode(TvtImage::Stretch);
        img->SetSrc(red);
        img->setRotationAngle(10 + i);
        images.push_back(img);
    }
    const QImage out = render(scene, QSize(1100, 600));
    EXPECT_EQ(cache.paddedCopiesMade(), 1);
    // Turned, each still shows its picture at its middle.
    EXPECT_EQ(out.pixel(132, 132), 0xFFFF0000u);
    EXPECT_EQ(out.pixel(132 + 9 * 90, 132 + 4 * 90), 0xFFFF0000u);

    // Another picture gets a copy of its own; the first stays shared.
    images[0]->SetSrc(blue);
    images[1]->SetSrc(blue);
    const QImage again = render(scene, QSize(1100, 600));
    EXPECT_EQ(cache.paddedCopiesMade(), 2);
    EXPECT_EQ(again.pixel(132, 132), 0xFF0000FFu);
    EXPECT_EQ(again.pixel(132 + 90 * 2, 132), 0xFFFF0000u);
    cache.clear();
}

// A large picture is scaled for painting on a worker: the paint that asks
// for the copy draws the picture sampled and returns, and the copy, an
// average of the pixels behind each of its own, comes with a repaint.
TEST(ImagePaint, ALargePictureIsScaledOnAWorker)
{
    // Columns of black and white: sampled, a column shows black or white;
    // averaged, every pixel is grey.
    QImage stripes(4096, 2048, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < stripes.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(stripes.scanLine(y));
        for (int x = 0; x < stripes.width(); ++x)
            line[x] = x % 2 ? 0xFFFFFFFFu : 0xFF000000u;
    }
    vt::ui::Scene scene;
    auto *img = addControl<TvtImage>(scene, QRectF(0, 0, 256, 128));
    img->SetWrapMode(TvtImage::Stretch);
    img->Bitmap()->setImage(stripes);
    const QImage first = render(scene, QSize(256, 128));
    EXPECT_EQ(img->ScaledCopiesMade(), 0) << "the copy is not made while painting";
    EXPECT_EQ(qAlpha(first.pixel(100, 60)), 255) << "the picture shows meanwhile";
    ASSERT_TRUE(waitUntil([&] { return img->ScaledCopiesMade() == 1; }));
    const QImage later = render(scene, QSize(256, 128));
    for (const QPoint p : {QPoint(0, 0), QPoint(101, 60), QPoint(255, 127)})
        EXPECT_NEAR(qGray(later.pixel(p)), 127, 2) << p.x() << "," << p.y();
    EXPECT_EQ(img->ScaledCopiesMade(), 1);
}
