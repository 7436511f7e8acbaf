// The drag line: its overlay over the window (grabbed to an image), the
// lit target, the colours and the hint, the end that always reports, and
// the hit test across the tree, the strip and the canvas (through a 3D
// layer).
#include "ActionTestFixture.h"

#include "designer/pickers/DragLineTargets.h"
#include "designer/pickers/HitTest.h"
#include "designer/canvas/DesignCanvas.h"
#include "platform/ui/Control.h"
#include "platform/ui/Scene.h"
#include "scene/controls/VtControls.h"

#include <QGraphicsView>
#include <QListWidget>

using namespace designer::actions;

namespace {

// Where an object of the canvas is on the screen (its centre).
QPoint screenPointOf(designer::TFrmQuillmark &form, QObject *obj)
{
    auto *c = qobject_cast<vt::ui::Control *>(obj);
    QGraphicsView *view = form.canvas()->view();
    const QPointF scenePt = c->mapToScene(QPointF(c->width() / 2, c->height() / 2));
    return view->viewport()->mapToGlobal(view->mapFromScene(scenePt));
}

QColor pixel(const QImage &img, QPointF p)
{
    return img.pixelColor(p.toPoint());
}

// Whether the line passes near a point in that colour (it is drawn
// smoothed, so its pixels mix with what lies below).
bool lineNear(const QImage &img, QPointF p, unsigned argb)
{
    const QColor want = QColor::fromRgba(argb);
    for (int dx = -2; dx <= 2; ++dx)
        for (int dy = -2; dy <= 2; ++dy) {
            const QColor c = img.pixelColor(p.toPoint() + QPoint(dx, dy));
            if (std::abs(c.red() - want.red()) + std::abs(c.green() - want.green()) + std::abs(c.blue() - want.blue()) < 60)
                return true;
        }
    return false;
}

} // namespace

TEST_F(ActionEditorFixture, TheHitTestFindsTreeNodesStripItemsAndCanvasObjects)
{
    // A tree node with its object.
    QTreeWidgetItem *node = form->nodeOf(object("text1"));
    form->tvObj()->scrollToItem(node);
    const QPoint inTree = form->tvObj()->viewport()->mapToGlobal(form->tvObj()->visualItemRect(node).center());
    RHitTarget t = HitTestAt(form.get(), inTree);
    ASSERT_EQ(t.kind, RHitTarget::Kind::TreeItem);
    QString hint;
    EXPECT_TRUE(OnActionTargetDragValid(t, hint));
    EXPECT_EQ(t.object, object("text1"));
    EXPECT_EQ(hint, "text1");

    // A canvas object, and one whose parts are no theme object of their own.
    t = HitTestAt(form.get(), screenPointOf(*form, object("image1")));
    ASSERT_EQ(t.kind, RHitTarget::Kind::CanvasObject);
    hint.clear();
    EXPECT_TRUE(OnActionTargetDragValid(t, hint));
    EXPECT_EQ(t.object, object("image1"));
    EXPECT_EQ(hint, "image1");

    // Inside a turned 3D layer the object is found where the layer shows
    // it, and its area is the turned outline.
    auto *stage = qobject_cast<vt::scene::TVtLayer3D *>(object("Stage"));
    ASSERT_NE(stage, nullptr);
    stage->SetRotationAngle(0, 40, 0);
    vt_test::pump(10);
    QObject *deep = object("Deep");
    t = HitTestAt(form.get(), screenPointOf(*form, deep));
    hint.clear();
    ASSERT_TRUE(OnActionTargetDragValid(t, hint));
    EXPECT_EQ(t.object, deep);
    const QRectF box = t.area.boundingRect();
    QGraphicsView *view = form->canvas()->view();
    auto *c = qobject_cast<vt::ui::Control *>(deep);
    // On the screen: the canvas's zoom is the design root's scale, not the
    // view's.
    const double flatWidth = c->width() * form->canvas()->zoomFactor() * view->transform().m11();
    EXPECT_LT(box.width(), flatWidth - 1); // foreshortened by the turn

    // A plain widget is refused.
    t = HitTestAt(form.get(), panel->sbtAddCmd()->mapToGlobal(QPoint(3, 3)));
    EXPECT_EQ(t.kind, RHitTarget::Kind::Widget);
    EXPECT_FALSE(OnActionTargetDragValid(t, hint));
}

TEST_F(ActionEditorFixture, TheOverlayDimsTheWindowAndLightsTheAcceptedTarget)
{
    select("text1");
    TDragLineButton *handle = panel->sbtDragline();
    ASSERT_TRUE(handle->isEnabled());
    mouse::press(handle, QPoint(10, 12));
    TYDragLineSelector *s = DragLineSelector();
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->IsStartDragLine);
    ASSERT_TRUE(s->overlay()->isVisible());

    // Over a plain widget: nothing lit, the line in the idle colour.
    const QPoint idle = panel->sbtAddCmd()->mapToGlobal(QPoint(3, 3));
    s->Update(idle);
    EXPECT_TRUE(s->LastSelected.isNone());
    QImage img = s->grabOverlay();
    const QPointF mid = (s->lineStartPt + s->lineEndPt) / 2;
    EXPECT_TRUE(lineNear(img, mid, TYDragLineSelector::LineColor));
    EXPECT_FALSE(lineNear(img, mid, TYDragLineSelector::LineSelectedColor));

    // Over image1: lit from the snapshot, framed, the line in the other colour.
    const QPoint over = screenPointOf(*form, object("image1"));
    s->Update(over);
    ASSERT_FALSE(s->LastSelected.isNone());
    EXPECT_EQ(s->LastSelected.object, object("image1"));
    EXPECT_EQ(s->hint, "image1");
    img = s->grabOverlay();
    const QPointF mid2 = (s->lineStartPt + s->lineEndPt) / 2;
    EXPECT_TRUE(lineNear(img, mid2, TYDragLineSelector::LineSelectedColor));
    EXPECT_FALSE(lineNear(img, mid2, TYDragLineSelector::LineColor));
    // Inside the lit area (away from the line) the overlay shows the
    // snapshot as it is; outside it is darker.
    const QRectF lit = s->LastSelected.area.boundingRect();
    const QPointF inside(lit.left() + 3, lit.bottom() - 3);
    const QPointF outside(lit.left() + 3, lit.bottom() + 30);
    EXPECT_EQ(pixel(img, inside).rgb(), pixel(s->bmpForm, inside).rgb());
    EXPECT_LT(pixel(img, outside).lightness(), pixel(s->bmpForm, outside).lightness() + 1);
    EXPECT_NE(pixel(img, outside).rgb(), pixel(s->bmpForm, outside).rgb());

    // The release opens the trigger picker for text1 and image1.
    mouse::release(handle, handle->mapFromGlobal(over));
    EXPECT_FALSE(s->IsStartDragLine);
    EXPECT_FALSE(s->overlay()->isVisible());
    TFrmSelectTriggerCmd *picker = TriggerPicker(false);
    ASSERT_NE(picker, nullptr);
    EXPECT_TRUE(picker->isVisible());
    EXPECT_EQ(picker->yobj(), vt::scene::GetYObjectBase(object("text1")));
    EXPECT_EQ(picker->targetName, "image1");

    // While the picker shows, the handle starts no line.
    mouse::press(handle, QPoint(10, 12));
    EXPECT_FALSE(s->IsStartDragLine);
    mouse::release(handle, QPoint(10, 12));
    picker->hide();
}

TEST_F(ActionEditorFixture, TheEndOfALineAlwaysReports)
{
    int calls = 0;
    RHitTarget got;
    got.kind = RHitTarget::Kind::Widget;
    ASSERT_TRUE(StartDragLine(form.get(), panel->sbtDragline(), 1.0,
                              [&](const RHitTarget &t) {
                                  ++calls;
                                  got = t;
                              },
                              [](RHitTarget &, QString &) { return false; }));
    // A second start while pulling is ignored.
    EXPECT_FALSE(StartDragLine(form.get(), panel->sbtAddCmd(), 1.0, nullptr, nullptr));
    UpdateDragLine(screenPointOf(*form, object("image1")));
    EXPECT_TRUE(EndDragLine().isNone());
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(got.isNone());
    // Ending again without a line calls nothing.
    EXPECT_TRUE(EndDragLine().isNone());
    EXPECT_EQ(calls, 1);

    // The designer's callback with nothing picked runs Add Command.
    select("text1");
    OnActionTargetDragLineSelected(RHitTarget());
    EXPECT_NE(panel->targetPicker(), nullptr);
}
