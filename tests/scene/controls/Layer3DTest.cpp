// The 3D layer: its projection, what it shows and where the mouse lands
// through it, and where its children live.
#include "ControlsTestSupport.h"
#include "support/QtPrinters.h"

#include "platform/ui/effects/BlurEffects.h"
#include "scene/controls/Projection3D.h"
#include "scene/controls/VtControls.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace controls_test;
using vt::scene::Projection3D;
using vt::scene::TLayer3DContent;
using vt::scene::TVtLayer3D;
using vt::scene::TvtLayer;

namespace {

const QSizeF kSize(200, 100);

// Two halves: red on the left, blue on the right.
template <class Parent>
QPair<vt::ui::Rectangle *, vt::ui::Rectangle *> halves(Parent *parent)
{
    auto make = [&](qreal x, QColor c) {
        auto *r = new vt::ui::Rectangle;
        r->setParentControl(parent);
        r->setBounds(x, 0, kSize.width() / 2, kSize.height());
        r->fill()->setColor(c);
        r->stroke()->setKind(vt::ui::BrushKind::None);
        return r;
    };
    return {make(0, Qt::red), make(kSize.width() / 2, Qt::blue)};
}

// A 3D layer over the whole scene with the two halves on its content.
struct HalvesScene
{
    vt::ui::Scene scene;
    TVtLayer3D *layer = addControl<TVtLayer3D>(scene, QRectF(QPointF(0, 0), kSize));
    QPair<vt::ui::Rectangle *, vt::ui::Rectangle *> h = halves(layer);

    QImage renderTurned(double rotY, double depth = 0)
    {
        layer->RotationAngle()->setY(rotY);
        layer->SetZ_axis(depth);
        return render(scene, kSize.toSize());
    }
};

QImage renderLayer(double rotY, double depth = 0)
{
    HalvesScene s;
    return s.renderTurned(rotY, depth);
}

TEST(Projection, AtRestTheContentCoversTheViewportExactly)
{
    QTransform t;
    ASSERT_TRUE(Projection3D::compute(kSize, 0, 0, 0, 0, &t));
    EXPECT_TRUE(t.isIdentity());
    // Whole turns are rest as well.
    ASSERT_TRUE(Projection3D::compute(kSize, 360, 0, -360, 0, &t));
    const QPolygonF q = Projection3D::projectedCorners(kSize, t);
    EXPECT_NEAR(q.at(2).x(), 200, 1e-9);
    EXPECT_NEAR(q.at(2).y(), 100, 1e-9);
}

TEST(Projection, DepthAwayFromTheViewerShrinksAboutTheCentre)
{
    QTransform t;
    ASSERT_TRUE(Projection3D::compute(kSize, 0, 0, 0, 100, &t));
    const QPolygonF q = Projection3D::projectedCorners(kSize, t);
    const QRectF r = q.boundingRect();
    EXPECT_LT(r.width(), 200);
    EXPECT_LT(r.height(), 100);
    EXPECT_NEAR(r.center().x(), 100, 1e-9);
    EXPECT_NEAR(r.center().y(), 50, 1e-9);
    // Towards the viewer it grows.
    ASSERT_TRUE(Projection3D::compute(kSize, 0, 0, 0, -50, &t));
    EXPECT_GT(Projection3D::projectedCorners(kSize, t).boundingRect().width(), 200);
}

TEST(Projection, EdgeOnOrBehindTheCameraShowsNothing)
{
    QTransform t;
    EXPECT_FALSE(Projection3D::compute(kSize, 0, 90, 0, 0, &t));
    EXPECT_FALSE(Projection3D::compute(kSize, 90, 0, 0, 0, &t));
    EXPECT_FALSE(Projection3D::compute(kSize, 0, 0, 0, -Projection3D::cameraDistance(kSize), &t));
    EXPECT_FALSE(Projection3D::compute(kSize, 0, 0, 0, -1e6, &t));
    EXPECT_TRUE(Projection3D::compute(kSize, 0, 89, 0, 0, &t));
}

TEST(Layer3DRender, AtRestEqualsTheSameContentDrawnFlat)
{
    vt::ui::Scene flatScene;
    halves(addControl<TvtLayer>(flatScene, QRectF(QPointF(0, 0), kSize)));
    const QImage expected = render(flatScene, kSize.toSize());
    EXPECT_EQ(renderLayer(0), expected);
}

TEST(Layer3DRender, DepthShowsTheContentSmaller)
{
    const QImage img = renderLayer(0, 150);
    EXPECT_EQ(qAlpha(img.pixel(2, 2)), 0) << "the corner is no longer covered";
    EXPECT_EQ(qAlpha(img.pixel(197, 97)), 0);
    EXPECT_EQ(img.pixel(80, 50), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(120, 50), qRgb(0, 0, 255));
}

TEST(Layer3DRender, HalfATurnAboutYMirrors)
{
    const QImage img = renderLayer(180);
    for (int y : {5, 50, 95}) {
        EXPECT_EQ(img.pixel(20, y), qRgb(0, 0, 255)) << y;
        EXPECT_EQ(img.pixel(180, y), qRgb(255, 0, 0)) << y;
    }
}

TEST(Layer3DRender, EdgeOnShowsNothingAndTakesNoMouse)
{
    HalvesScene s;
    EXPECT_EQ(qAlpha(s.renderTurned(90).pixel(100, 50)), 0);
    EXPECT_EQ(s.scene.objectAtPoint({100, 50}), s.layer);
    s.layer->RotationAngle()->setY(0);
    EXPECT_EQ(s.scene.objectAtPoint({100, 50}), s.h.second);
}

// Where a point of the content is seen after a turn of `deg` about Y: its
// distance from the centre line shrinks by cos, and the side turned away
// (+z) is seen smaller by the camera at distance d.
double seenX(double x, double deg)
{
    const double cx = kSize.width() / 2;
    const double d = (kSize.height() / 2) / std::tan(22.5 * M_PI / 180);
    const double a = deg * M_PI / 180;
    const double u = x - cx;
    return cx + u * std::cos(a) / (1 + (-u * std::sin(a)) / d);
}

TEST(Layer3DInput, ClickLandsOnTheRightChildThroughA30DegreeTurn)
{
    HalvesScene s;
    vt::ui::Scene &scene = s.scene;
    const auto &h = s.h;
    s.layer->RotationAngle()->setY(30);

    QPointF got(-1, -1);
    vt::ui::Rectangle *pressed = nullptr;
    for (vt::ui::Rectangle *r : {h.first, h.second})
        QObject::connect(r, &vt::ui::Control::onMouseDown, r,
                         [&, r](vt::ui::MouseButton, vt::ui::ShiftState, QPointF local) {
                             pressed = r;
                             got = local;
                         });

    // The centre of the left half, seen where the turn puts it.
    const QPointF leftCentre(seenX(50, 30), 50);
    ASSERT_GT(leftCentre.x(), 55) << "the turn moves it well away from where it lies flat";
    scene.handleMouseDown(leftCentre, vt::ui::MouseButton::Left, {});
    scene.handleMouseUp(leftCentre, vt::ui::MouseButton::Left, {});
    EXPECT_EQ(pressed, h.first);
    EXPECT_NEAR(got.x(), 50, 0.5);
    EXPECT_NEAR(got.y(), 50, 0.5);

    const QPointF rightCentre(seenX(150, 30), 50);
    scene.handleMouseDown(rightCentre, vt::ui::MouseButton::Left, {});
    scene.handleMouseUp(rightCentre, vt::ui::MouseButton::Left, {});
    EXPECT_EQ(pressed, h.second);
    EXPECT_NEAR(got.x(), 50, 0.5);

    // Just left of where the turned plane begins: on the left half when
    // flat, on nothing but the viewport now.
    ASSERT_GT(seenX(0, 30), 30);
    EXPECT_EQ(scene.objectAtPoint({seenX(0, 30) - 3, 50}), s.layer);
}

TEST(Layer3DChildren, ControlsGoOnTheContentEffectsStayWithTheViewport)
{
    TVtLayer3D layer;
    auto *child = new vt::ui::Layout;
    child->setParentControl(&layer);
    EXPECT_EQ(child->parentControl(), layer.Content());
    EXPECT_EQ(layer.controls(), QList<vt::ui::Control *>{layer.Content()});

    auto *nested = new TVtLayer3D;
    nested->setParentControl(&layer);
    EXPECT_EQ(nested->parentControl(), layer.Content()) << "a 3D layer inside another turns with it";
    EXPECT_EQ(nested->Content()->parentControl(), nested);

    auto *effect = new vt::ui::BlurEffect(&layer);
    EXPECT_EQ(effect->parent(), &layer);
}

TEST(Layer3DChildren, ResizeFitsTheContentAndKeepsTheTurn)
{
    TVtLayer3D layer;
    layer.setBounds(0, 0, 100, 80);
    layer.RotationAngle()->assignText(QStringLiteral("10,20,30"));
    layer.SetZ_axis(40);
    layer.setSize({300, 120});
    TLayer3DContent *c = layer.Content();
    EXPECT_EQ(c->boundsRect(), QRectF(0, 0, 300, 120));
    EXPECT_EQ(c->rotation3D()->toText(), QStringLiteral("10,20,30"));
    EXPECT_EQ(layer.Z_axis(), 40);
    QTransform expected;
    ASSERT_TRUE(Projection3D::compute({300, 120}, 10, 20, 30, 40, &expected));
    EXPECT_EQ(c->projection(), expected);
    // What the scene uses (kept in single precision by the item).
    for (QPointF p : {QPointF(0, 0), QPointF(300, 0), QPointF(300, 120), QPointF(17, 99)}) {
        EXPECT_NEAR(c->mapToScene(p).x(), expected.map(p).x(), 1e-3) << p.x() << "," << p.y();
        EXPECT_NEAR(c->mapToScene(p).y(), expected.map(p).y(), 1e-3) << p.x() << "," << p.y();
    }
}

} // namespace
