// The view repaints the rectangle around many changes at once and goes back
// to repainting only the changed parts when the paints pause: whichever way
// it repaints, and across each switch, the window shows the scene as it is.
#include "platform/ui/Scene.h"
#include "platform/ui/Shapes.h"

#include <QApplication>
#include <QBackingStore>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <vector>

using namespace vt::ui;

namespace {

struct ViewStage
{
    Scene scene;
    SceneView view{&scene};
    std::vector<Rectangle *> boxes;

    ViewStage()
    {
        scene.setSceneRect(0, 0, 400, 300);
        view.setFixedSize(400, 300);
        for (int i = 0; i < 40; ++i) {
            auto *r = new Rectangle;
            r->setBounds(10 + (i % 8) * 48, 10 + (i / 8) * 56, 20, 20);
            r->fill()->setColor(QColor::fromHsv(i * 9, 200, 230));
            r->stroke()->setKind(BrushKind::None);
            scene.addItem(r);
            boxes.push_back(r);
        }
        view.show();
        settle();
    }
    static void settle()
    {
        for (int i = 0; i < 5; ++i) {
            QApplication::processEvents();
            QThread::msleep(5);
        }
    }
    // What the window holds now, against the scene drawn afresh.
    ::testing::AssertionResult showsTheScene()
    {
        settle();
        const QImage held = static_cast<QImage *>(view.backingStore()->paintDevice())
                                ->copy(QRect(view.mapTo(view.window(), QPoint()), view.size()))
                                .convertToFormat(QImage::Format_RGB32);
        const QImage fresh = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
        if (held == fresh)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the window does not show the scene as it is";
    }
};

TEST(SceneView, ManyChangesRepaintAroundThemAndAPauseGoesBackWithNothingLost)
{
    ViewStage s;
    ASSERT_EQ(s.view.viewportUpdateMode(), QGraphicsView::MinimalViewportUpdate);
    // One change: only its part.
    s.boxes[3]->setBounds(200, 150, 20, 20);
    EXPECT_TRUE(s.showsTheScene());
    EXPECT_EQ(s.view.viewportUpdateMode(), QGraphicsView::MinimalViewportUpdate);
    // Everything moves at once, frame after frame.
    for (int frame = 1; frame <= 4; ++frame) {
        for (Rectangle *r : s.boxes)
            r->setPosition(r->position()->point() + QPointF(3, 2));
        EXPECT_TRUE(s.showsTheScene()) << "frame " << frame;
    }
    EXPECT_EQ(s.view.viewportUpdateMode(), QGraphicsView::BoundingRectViewportUpdate);
    // A pause, then one change: back to the changed parts only.
    QThread::msleep(SceneView::kQuietMs + 100);
    s.boxes[10]->setBounds(5, 250, 30, 30);
    EXPECT_TRUE(s.showsTheScene());
    s.boxes[11]->setBounds(300, 250, 30, 30);
    EXPECT_TRUE(s.showsTheScene());
    EXPECT_EQ(s.view.viewportUpdateMode(), QGraphicsView::MinimalViewportUpdate);
}

} // namespace
