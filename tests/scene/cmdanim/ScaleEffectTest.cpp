// The scale effect: its rectangles for the five directions and several
// sizes, and what it paints.
#include "scene/ScaleEffect.h"

#include "platform/ui/ClassRegistry.h"
#include "platform/ui/PropertyResolver.h"
#include "platform/ui/Scene.h"
#include "platform/ui/Shapes.h"

#include <QImage>

#include <gtest/gtest.h>

#include <memory>

using namespace vt::scene;
using Dir = TScaleDirection;

namespace {

void expectRect(const QRectF &got, const QRectF &want)
{
    EXPECT_NEAR(got.left(), want.left(), 1e-9);
    EXPECT_NEAR(got.top(), want.top(), 1e-9);
    EXPECT_NEAR(got.right(), want.right(), 1e-9);
    EXPECT_NEAR(got.bottom(), want.bottom(), 1e-9);
}

// The bounding box of the pixels that are not the background.
QRect paintedBox(const QImage &img, QRgb background)
{
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) != background)
                box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace

// The painted rectangle of a 100 by 50 control at (10, 20): grown with the
// anchored edge or the centre kept above 100, unchanged at or below.
TEST(ScaleEffect, PaintedRectangleForEveryDirection)
{
    struct Case
    {
        Dir dir;
        double size;
        QRectF rect;
    };
    const QRectF r(10, 20, 100, 50);
    const Case cases[] = {
        {Dir::center, 150, QRectF(-15, 7.5, 150, 75)},
        {Dir::top, 150, QRectF(-15, -5, 150, 75)},
        {Dir::bottom, 150, QRectF(-15, 20, 150, 75)},
        {Dir::left, 150, QRectF(-40, 7.5, 150, 75)},
        {Dir::right, 150, QRectF(10, 7.5, 150, 75)},
        {Dir::center, 200, QRectF(-40, -5, 200, 100)},
        {Dir::right, 300, QRectF(10, -30, 300, 150)},
        {Dir::top, 100, r},
        {Dir::left, 90, r},
        {Dir::center, 0, r},
        {Dir::bottom, -50, r},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.dir) << " at " << c.size);
        expectRect(ScaleEffectRect(r, c.dir, c.size), c.rect);
    }
}

// Which part of a 90 by 60 picture is drawn where.
TEST(ScaleEffect, DrawingPlanForGrowingAndShrinking)
{
    struct Case
    {
        Dir dir;
        double size;
        QRectF source;
        QRectF destination;
    };
    const QSizeF pic(90, 60);
    const QRectF whole(0, 0, 90, 60);
    const Case cases[] = {
        // Growing: the control's own pixels (90 of 135 at 150) fill it all.
        {Dir::center, 150, QRectF(0, 0, 60, 40), whole},
        {Dir::left, 200, QRectF(0, 0, 45, 30), whole},
        {Dir::center, 100, whole, whole},
        // Shrinking at 90: p = -10, q = -20/3 for this picture.
        {Dir::center, 90, whole, QRectF(10, 20.0 / 3, 70, 60 - 40.0 / 3)},
        {Dir::top, 90, whole, QRectF(10, 40.0 / 3, 70, 60 - 40.0 / 3)},
        {Dir::bottom, 90, whole, QRectF(10, 0, 70, 60 - 40.0 / 3)},
        {Dir::left, 90, whole, QRectF(20, 20.0 / 3, 70, 60 - 40.0 / 3)},
        {Dir::right, 90, whole, QRectF(0, 20.0 / 3, 70, 60 - 40.0 / 3)},
        // At 80 toward the right: the left edge stays, the right moves in by 2p.
        {Dir::right, 80, whole, QRectF(0, 15, 45, 30)},
        // Below 0 the picture is drawn enlarged: p = 270 at -50.
        {Dir::center, -50, whole, QRectF(-270, -180, 630, 420)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.dir) << " at " << c.size);
        const ScaleEffectDraw plan = ScaleEffectPlan(pic, c.dir, c.size);
        expectRect(plan.source, c.source);
        expectRect(plan.destination, c.destination);
        EXPECT_FALSE(plan.drawsNothing());
    }
    // The centred picture at 90 keeps 7/9 of its width.
    EXPECT_NEAR(ScaleEffectPlan(pic, Dir::center, 90).destination.width(), 90 * 7.0 / 9, 1e-9);

    // Nothing left to draw: 0, and a shrink to 200/3 or less with the centre kept.
    for (double size : {0.0, 66.0, 60.0, 1.0})
        EXPECT_TRUE(ScaleEffectPlan(pic, Dir::center, size).drawsNothing()) << size;
    EXPECT_FALSE(ScaleEffectPlan(pic, Dir::center, 70).drawsNothing());
    EXPECT_TRUE(ScaleEffectPlan(pic, Dir::top, 60).drawsNothing()) << "2q of the height";
}

// What the control looks like through the effect, rendered offscreen.
TEST(ScaleEffect, RenderedControl)
{
    const QRgb white = qRgb(255, 255, 255);
    auto render = [&](Dir dir, double size, bool withEffect) {
        vt::ui::Scene scene;
        scene.setSceneRect(0, 0, 200, 200);
        auto *r = new vt::ui::Rectangle;
        r->setBounds(60, 80, 80, 40);
        r->fill()->setKind(vt::ui::BrushKind::Solid);
        r->fill()->setColor(QColor(200, 30, 30));
        r->stroke()->setKind(vt::ui::BrushKind::None);
        scene.addItem(r);
        if (withEffect) {
            auto *e = new TScaleEffect(r);
            e->SetDirection(dir);
            e->SetSize(size);
        }
        return scene.renderToImage({}, QColor(white));
    };

    const QImage plain = render(Dir::center, 100, false);
    EXPECT_EQ(paintedBox(plain, white), QRect(60, 80, 80, 40));
    EXPECT_EQ(render(Dir::center, 100, true), plain) << "100 looks as without the effect";

    // 150 toward the top: 1.5 times, bottom edge and horizontal centre kept.
    EXPECT_EQ(paintedBox(render(Dir::top, 150, true), white), QRect(40, 60, 120, 60));
    EXPECT_EQ(paintedBox(render(Dir::right, 150, true), white), QRect(60, 70, 120, 60));
    // 90 with the centre kept: 7/9 of each side, centred.
    const QRect shrunk = paintedBox(render(Dir::center, 90, true), white);
    EXPECT_NEAR(shrunk.width(), 80 * 7.0 / 9, 1.5);
    EXPECT_NEAR(shrunk.center().x(), 99.5, 1.0);
    EXPECT_TRUE(paintedBox(render(Dir::center, 0, true), white).isNull()) << "0 draws nothing";
}

TEST(ScaleEffect, ThemeFilesNameItScaleEffect)
{
    RegisterScaleEffect();
    std::unique_ptr<QObject> obj(
        vt::ui::ClassRegistry::instance().create(vt::ui::ClassCategory::Effect, QStringLiteral("tscaleeffect")));
    auto *effect = qobject_cast<TScaleEffect *>(obj.get());
    ASSERT_NE(effect, nullptr);
    EXPECT_DOUBLE_EQ(effect->Size(), 100);
    EXPECT_EQ(effect->Direction(), Dir::center);
    EXPECT_TRUE(effect->isNeutral());
    EXPECT_TRUE(vt::ui::SetPropertyByPath(effect, u"size", QStringLiteral("20")));
    EXPECT_TRUE(vt::ui::SetPropertyByPath(effect, u"direction", 3));
    EXPECT_DOUBLE_EQ(effect->Size(), 20);
    EXPECT_EQ(effect->Direction(), Dir::left);
    EXPECT_FALSE(effect->isNeutral());

    int changes = 0;
    QObject::connect(effect, &vt::ui::Effect::changed, [&] { ++changes; });
    effect->SetSize(20);
    effect->SetDirection(Dir::left);
    EXPECT_EQ(changes, 0) << "an equal value changes nothing";
    effect->SetSize(30);
    EXPECT_EQ(changes, 1);
}
