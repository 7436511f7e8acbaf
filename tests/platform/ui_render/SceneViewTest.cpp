// The view repaints the rectangle around many changes at once and goes back
// to repainting only the changed parts when the paints pause: whichever way
// it repaints, and across each switch, the window shows the scene as it is.
// A view placed away from its window's corner shows its kept pictures (a
// translucent rounded card, a scaled picture) where they belong, also when
// only a small part of it is repainted.
#include "platform/ui/KeptShape.h"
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

// A view at (405, 28) in its window, as the designer's canvas sits: a blue
// ground, a translucent red card with rounded corners and a bordered one,
// and a small figure that changes now and then over the card.
struct OffsetStage
{
    QWidget window;
    Scene scene;
    SceneView *view = nullptr;
    Rectangle *card = nullptr;
    Rectangle *ticker = nullptr;

    OffsetStage()
    {
        window.resize(900, 500);
        view = new SceneView(&scene, &window);
        view->setGeometry(405, 28, 400, 300);
        scene.setSceneRect(0, 0, 400, 300);
        auto *ground = new Rectangle;
        ground->setBounds(0, 0, 400, 300);
        ground->fill()->setColor(QColor(20, 60, 220));
        ground->stroke()->setKind(BrushKind::None);
        scene.addItem(ground);
        card = new Rectangle;
        card->setBounds(60, 50, 220, 160);
        card->setXRadius(24);
        card->setYRadius(24);
        card->fill()->setColor(QColor(230, 20, 20, 180));
        card->stroke()->setKind(BrushKind::None);
        scene.addItem(card);
        auto *framed = new Rectangle;
        framed->setBounds(300, 200, 80, 80);
        framed->setXRadius(10);
        framed->setYRadius(10);
        framed->fill()->setColor(QColor(250, 250, 250, 120));
        framed->stroke()->setColor(QColor(250, 200, 0));
        framed->stroke()->setThickness(3);
        scene.addItem(framed);
        ticker = new Rectangle;
        ticker->setBounds(150, 120, 20, 12);
        ticker->fill()->setColor(QColor(0, 200, 0));
        ticker->stroke()->setKind(BrushKind::None);
        scene.addItem(ticker);
        window.show();
        ViewStage::settle();
    }
    QImage held() const
    {
        ViewStage::settle();
        return static_cast<QImage *>(view->backingStore()->paintDevice())
            ->copy(QRect(view->mapTo(&window, QPoint()), view->size()))
            .convertToFormat(QImage::Format_RGB32);
    }
};

TEST(SceneView, KeptPicturesLandWhereTheViewLiesInItsWindow)
{
    OffsetStage s;
    // Two full paints: the second one copies the kept pictures.
    s.view->viewport()->update();
    ViewStage::settle();
    s.view->viewport()->update();
    const QImage whole = s.held();
    const QImage fresh = s.view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(whole.size(), fresh.size());
    // The card's middle is red over blue, its corner blue.
    const QColor middle = whole.pixelColor(100, 100);
    EXPECT_GT(middle.red(), 150) << "the card is not where it belongs";
    EXPECT_LT(middle.blue(), 120);
    EXPECT_GT(whole.pixelColor(62, 52).blue(), 150) << "the rounded corner is filled";
    EXPECT_EQ(whole, fresh) << "the window does not show the scene as it is";
    // A small figure over the card changes: only its part is repainted,
    // from the card's kept picture among others.
    const struct
    {
        QColor colour;
        QRectF bounds;
    } ticks[] = {{QColor(0, 120, 0), QRectF(150, 120, 20, 12)}, {QColor(0, 230, 90), QRectF(152, 121, 24, 12)},
                 {QColor(0, 160, 30), QRectF(310, 220, 20, 20)}};
    for (const auto &t : ticks) {
        s.ticker->fill()->setColor(t.colour);
        s.ticker->setBounds(t.bounds);
        const QImage after = s.held();
        const QImage expected = s.view->grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(after, expected) << "patches after a repaint at " << t.bounds.x() << "," << t.bounds.y();
    }
    // A snapshot of the whole window (as the drag line takes one) holds the
    // view's pictures at the view's place too.
    const QImage snapshot = s.window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(snapshot.copy(QRect(s.view->mapTo(&s.window, QPoint()), s.view->size())),
              s.view->grab().toImage().convertToFormat(QImage::Format_RGB32))
        << "the window's snapshot shows the view's pictures elsewhere";
}

} // namespace
