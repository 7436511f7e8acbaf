// The view repaints the rectangle around many changes at once and goes back
// to repainting only the changed parts when the paints pause: whichever way
// it repaints, and across each switch, the window shows the scene as it is.
// A view placed away from its window's corner shows its kept pictures (a
// translucent rounded card, a scaled picture) where they belong, also when
// only a small part of it is repainted.
// A repaint taller than a band of rows is painted band by band: the window
// still shows the scene as one paint of it draws it, translucent and turned
// objects across the bands' edges included, and a frame of many turned
// pictures is painted without handing its fills to other threads.
// Under an opaque backdrop the background is not filled, and it is again
// wherever the backdrop is moved, faded, hidden, cut, turned or shrunk.
#include "platform/ui/KeptShape.h"
#include "platform/ui/Scene.h"
#include "platform/ui/Shapes.h"

#include <QApplication>
#include <QBackingStore>
#include <QElapsedTimer>
#include <QFile>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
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

// A picture drawn turned as the theme's pictures are: smoothly sampled,
// edges not antialiased.
class TurnedPicture : public Control
{
public:
    explicit TurnedPicture(const QImage &picture) : m_picture(picture) {}

protected:
    void paintContent(QPainter *painter) override
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter->drawImage(QRectF(0, 0, width(), height()), m_picture);
        painter->restore();
    }

private:
    QImage m_picture;
};

QImage tilePicture()
{
    QImage tile(128, 128, QImage::Format_ARGB32_Premultiplied);
    tile.fill(Qt::transparent);
    QPainter p(&tile);
    QLinearGradient g(0, 0, 128, 128);
    g.setColorAt(0, QColor(40, 120, 220, 200));
    g.setColorAt(1, QColor(240, 180, 40, 255));
    p.fillRect(QRect(4, 4, 120, 120), g);
    return tile;
}

// A tall view full of what crosses the bands' edges: a ground, fifty turned
// translucent pictures, turned cards with antialiased edges.
struct TallStage
{
    Scene scene;
    SceneView view{&scene};
    std::vector<Control *> moving;

    TallStage()
    {
        const QSize size(900, 700);
        scene.setSceneRect(QRectF(QPointF(), size));
        view.setFixedSize(size);
        view.setBackgroundBrush(QColor(52, 52, 52));
        auto *ground = new Rectangle;
        ground->setBounds(0, 0, size.width(), size.height());
        ground->fill()->setColor(QColor(30, 90, 60));
        ground->stroke()->setKind(BrushKind::None);
        scene.addItem(ground);
        const QImage tile = tilePicture();
        for (int i = 0; i < 50; ++i) {
            auto *picture = new TurnedPicture(tile);
            picture->setBounds(20 + (i % 10) * 86, 30 + (i / 10) * 131, 128, 128);
            picture->setRotationAngle(i * 13 + 7);
            picture->setControlOpacity(0.85);
            scene.addItem(picture);
            moving.push_back(picture);
        }
        for (int i = 0; i < 4; ++i) {
            auto *card = new Rectangle;
            card->setBounds(60 + i * 200, 80 + i * 120, 170, 240);
            card->setRotationAngle(15 * (i + 1));
            // Opaque and plain, so that it is drawn afresh at every paint
            // and not from a kept picture of it.
            card->fill()->setColor(QColor(250, 250, 250));
            card->stroke()->setKind(BrushKind::None);
            scene.addItem(card);
            moving.push_back(card);
        }
        view.show();
        ViewStage::settle();
    }
    QImage held() const
    {
        ViewStage::settle();
        return static_cast<QImage *>(view.backingStore()->paintDevice())
            ->copy(QRect(view.mapTo(view.window(), QPoint()), view.size()))
            .convertToFormat(QImage::Format_RGB32);
    }
    // The scene drawn in one piece, over the view's background.
    QImage drawnWhole()
    {
        QImage whole(view.size(), QImage::Format_RGB32);
        whole.fill(view.backgroundBrush().color());
        QPainter p(&whole);
        p.setRenderHints(view.renderHints());
        scene.render(&p, QRectF(whole.rect()), scene.sceneRect());
        p.end();
        return whole;
    }
};

// The pixels where two pictures differ, with the first of them.
QString differences(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return QStringLiteral("sizes differ");
    int n = 0;
    QPoint first;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y) && n++ == 0)
                first = QPoint(x, y);
    return n ? QStringLiteral("%1 pixels differ, the first at %2,%3 (row %4 of its band)")
                   .arg(n)
                   .arg(first.x())
                   .arg(first.y())
                   .arg(first.y() % SceneView::kBandRows)
             : QString();
}

TEST(SceneView, TallRepaintsShowTheSceneAsOnePaintDrawsIt)
{
    TallStage s;
    const struct
    {
        const char *what;
        std::function<void(TallStage &)> change;
    } cases[] = {
        {"the first paint", [](TallStage &) {}},
        {"the whole view again", [](TallStage &t) { t.view.viewport()->update(); }},
        {"everything turns and moves",
         [](TallStage &t) {
             for (Control *c : t.moving) {
                 c->setRotationAngle(c->rotationAngle() + 11);
                 c->setPosition(c->position()->point() + QPointF(3, 7));
             }
         }},
        {"a strip over two bands' edges",
         [](TallStage &t) {
             t.view.viewport()->update(QRect(0, SceneView::kBandRows - 20, 900, SceneView::kBandRows + 60));
         }},
        {"a strip from inside a band to the bottom",
         [](TallStage &t) {
             t.moving[40]->setPosition(QPointF(400, 560));
             t.view.viewport()->update(QRect(0, SceneView::kBandRows * 2 + 40, 900, 700));
         }},
    };
    // The repaints span the view's width: a narrower one may draw a turned
    // picture's edge a level apart from a whole paint, band or no band (the
    // raster engine's rounding follows the clip).
    for (const auto &c : cases) {
        c.change(s);
        const QString diff = differences(s.held(), s.drawnWhole());
        EXPECT_TRUE(diff.isEmpty()) << c.what << ": " << qPrintable(diff);
    }
}

// Voluntary context switches of the calling thread so far: a thread that
// waits for others to finish a fill sleeps.
qint64 waitsOfThisThread()
{
    QFile status(QStringLiteral("/proc/thread-self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("voluntary_ctxt_switches:"))
            return line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
    return -1;
}

TEST(SceneView, AFrameOfTurnedPicturesIsPaintedWithoutWaitingForOtherThreads)
{
    TallStage s;
    constexpr int Frames = 20;
    const qint64 before = waitsOfThisThread();
    ASSERT_GE(before, 0);
    for (int frame = 0; frame < Frames; ++frame) {
        for (Control *c : s.moving)
            c->setRotationAngle(c->rotationAngle() + 3);
        QCoreApplication::sendPostedEvents();
        s.view.viewport()->repaint();
    }
    const qint64 waits = waitsOfThisThread() - before;
    // Handing the fills out sleeps for each picture of each frame, about a
    // thousand times here; painting them here sleeps for nothing but the
    // odd lock another thread holds.
    EXPECT_LT(waits, Frames) << waits << " waits in " << Frames << " frames of 54 turned objects";
}

} // namespace

// A picture under the whole scene, opaque where it says it is, as a
// wallpaper is.
class Backdrop : public Control
{
public:
    QPainterPath opaqueArea() const override
    {
        QPainterPath area;
        area.addRect(localRect());
        return area;
    }

protected:
    void paintContent(QPainter *painter) override { painter->fillRect(localRect(), QColor(30, 140, 60)); }
};

// Two views of one scene, each alone in its window, the first with the
// backdrop given: whatever becomes of the backdrop, the first shows what
// the second (which fills its background under every paint) shows.
struct BackdropStage
{
    Scene scene;
    SceneView shown{&scene};
    SceneView twin{&scene};
    Layout *box = nullptr;
    Backdrop *backdrop = nullptr;

    BackdropStage()
    {
        scene.setSceneRect(0, 0, 400, 300);
        for (SceneView *view : {&shown, &twin}) {
            view->setFixedSize(400, 300);
            view->setBackgroundBrush(QColor(230, 0, 230));
        }
        box = new Layout;
        box->setBounds(0, 0, 400, 300);
        scene.addItem(box);
        backdrop = new Backdrop;
        backdrop->setBounds(0, 0, 400, 300);
        backdrop->setParentControl(box);
        shown.setBackdrop(backdrop);
        shown.show();
        twin.show();
        ViewStage::settle();
    }
    static QImage held(SceneView &view)
    {
        ViewStage::settle();
        return static_cast<QImage *>(view.backingStore()->paintDevice())
            ->copy(QRect(QPoint(), view.size()))
            .convertToFormat(QImage::Format_RGB32);
    }
};

TEST(SceneView, TheBackgroundIsLeftUnfilledOnlyWhereTheBackdropHidesIt)
{
    const QRect all(0, 0, 400, 300);
    const struct
    {
        const char *what;
        std::function<void(BackdropStage &)> change;
        QRect hidden;   // a part of the view the backdrop still hides
        QRect showing;  // a part where the background shows, or empty
    } cases[] = {
        {"over the whole view", [](BackdropStage &) {}, all, {}},
        {"moved half a pixel", [](BackdropStage &s) { s.backdrop->setPosition(QPointF(0.5, 0)); },
         QRect(1, 0, 399, 300), QRect(0, 0, 1, 300)},
        {"smaller than the view", [](BackdropStage &s) { s.backdrop->setBounds(40, 30, 300, 200); },
         QRect(40, 30, 300, 200), QRect(20, 30, 30, 10)},
        {"faded", [](BackdropStage &s) { s.backdrop->setControlOpacity(0.5); }, {}, all},
        {"faded with its parent", [](BackdropStage &s) { s.box->setControlOpacity(0.7); }, {}, all},
        {"hidden", [](BackdropStage &s) { s.backdrop->setVisible(false); }, {}, all},
        {"cut by its parent", [](BackdropStage &s) {
             s.box->setBounds(0, 0, 200, 300);
             s.box->setClipChildren(true);
         },
         QRect(0, 0, 200, 300), QRect(150, 0, 100, 300)},
        {"turned", [](BackdropStage &s) { s.backdrop->setRotationAngle(3); }, QRect(100, 100, 200, 100),
         QRect(0, 0, 20, 20)},
        {"scaled down", [](BackdropStage &s) { s.box->scaleObject()->setPoint(QPointF(0.5, 0.5)); },
         QRect(0, 0, 200, 150), QRect(190, 0, 20, 20)},
    };
    for (const auto &c : cases) {
        BackdropStage s;
        // Everything green first: a fill left out where it shows leaves
        // that green behind.
        s.shown.viewport()->update();
        s.twin.viewport()->update();
        ASSERT_EQ(s.held(s.shown), s.held(s.twin));
        c.change(s);
        ViewStage::settle();
        if (!c.hidden.isEmpty()) {
            EXPECT_TRUE(s.shown.backdropHides(c.hidden)) << c.what;
        }
        if (!c.showing.isEmpty()) {
            EXPECT_FALSE(s.shown.backdropHides(c.showing)) << c.what;
        }
        EXPECT_EQ(s.held(s.shown), s.held(s.twin)) << c.what << ": the view does not show the scene as it is";
    }
}
