// Costly rectangle looks are copied from kept pictures: they must look as
// drawing them directly does, at any scale and offset, be made again after
// every change of what they show, not be made at every frame of a moving or
// turning control, and hold to their memory cap.
#include "platform/ui/Canvas.h"
#include "platform/ui/KeptShape.h"
#include "platform/ui/Scene.h"
#include "platform/ui/Shapes.h"

#include <QLinearGradient>
#include <QPainter>

#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

using namespace vt::ui;

namespace {

// Not plain, so that a wrong blend shows.
QImage backdrop(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    // The gradient runs from corner to corner, so the colour beneath a shape changes along both
    // axes. A translucent picture that is pasted instead of blended, or blended at the wrong
    // place, then gives other values than the direct drawing.
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, QColor(20, 40, 90));
    g.setColorAt(1, QColor(200, 120, 30));
    p.fillRect(img.rect(), g);
    return img;
}

// The largest difference over the four channels, not their sum: a pixel two levels off in red and
// two in blue counts as 2. Alpha takes part as well.
int channelOff(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b)),
                     std::abs(qAlpha(a) - qAlpha(b))});
}

// Where a shape's edge lies: pixels it covers only in part, found from the
// same shape drawn opaque black on white.
QImage edgeMask(const std::function<void(QPainter &)> &drawOpaque, QSize size)
{
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    // The mask starts white and is drawn in antialiased black, so grey 255 means untouched, 0
    // fully covered, and a value between them an edge pixel. This only works if the callback draws
    // in opaque black.
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    drawOpaque(p);
    p.end();
    return img;
}

// Grey where either picture is partly covered (neither white nor black).
QImage edgeUnion(const QImage &a, const QImage &b)
{
    // The size comes from the first mask, so that one must be a real picture; only the second may
    // be null. The result holds just two greys, 255 away from edges and 128 on them, which is what
    // looksTheSame tests for.
    QImage out(a.size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::white);
    auto partial = [](QRgb p) { return qGray(p) > 0 && qGray(p) < 255; };
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x)
            if (partial(a.pixel(x, y)) || (!b.isNull() && partial(b.pixel(x, y))))
                out.setPixel(x, y, qRgb(128, 128, 128));
    return out;
}

::testing::AssertionResult looksTheSame(const QImage &kept, const QImage &direct, const QImage &edges)
{
    // Stops at the first pixel that is too far off and reports its place. The three pictures must
    // share one coordinate system, as the mask is read at the same x and y.
    for (int y = 0; y < kept.height(); ++y)
        for (int x = 0; x < kept.width(); ++x) {
            const int off = channelOff(kept.pixel(x, y), direct.pixel(x, y));
            const int g = qGray(edges.pixel(x, y));
            // Next to an edge, 8-bit coverage rounds twice on the picture road.
            const bool nearEdge = [&] {
                // Looks at the pixel and its eight neighbours. If the mask is grey only at column
                // 23, columns 22 to 24 get the tolerance and column 25 must match exactly.
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        // Clamping keeps the neighbourhood inside the mask at the picture's
                        // border: for x = 0 the left neighbour is read as column 0 again.
                        const int ex = std::clamp(x + dx, 0, edges.width() - 1);
                        const int ey = std::clamp(y + dy, 0, edges.height() - 1);
                        const int e = qGray(edges.pixel(ex, ey));
                        if (e > 0 && e < 255)
                            return true;
                    }
                return false;
            }();
            // Near an edge a channel may be off by up to 2 levels; elsewhere a difference of 1
            // already fails.
            if (off > (nearEdge ? 2 : 0))
                return ::testing::AssertionFailure()
                       << "pixel (" << x << "," << y << ") differs by " << off << (nearEdge ? " at an edge" : " inside")
                       << " (edge grey " << g << ")";
        }
    return ::testing::AssertionSuccess();
}

// One look to be drawn on both roads. A null function leaves its brush at kind None, so that part
// must neither be drawn nor cost a picture; the test derives its expected counts from this.
struct LookCase
{
    const char *name;
    qreal xr, yr;
    Corners corners;
    CornerType type;
    Sides sides;
    std::function<void(Brush &)> fill;       // null: no fill
    std::function<void(StrokeBrush &)> edge; // null: no outline
    qreal opacity;
};

// Sets the kind as well as the colour, because the test hands in brushes that start as None. It
// serves outlines too, since a StrokeBrush can be passed as a Brush.
void solidFill(Brush &b, QColor c)
{
    b.setKind(BrushKind::Solid);
    b.setColor(c);
}

std::vector<LookCase> lookCases()
{
    const Sides topAndLeft = Sides(Side::Top) | Side::Left;
    return {
        {"translucent rounded card", 22, 22, canvas::kAllCorners, CornerType::Round, canvas::kAllSides,
         [](Brush &b) { solidFill(b, QColor(255, 255, 255, 20)); },
         [](StrokeBrush &s) {
             solidFill(s, QColor(255, 255, 255, 44));
             s.setThickness(1);
         },
         1},
        {"opaque rounded, thick border, painter opacity", 12, 8, canvas::kAllCorners, CornerType::Round,
         canvas::kAllSides, [](Brush &b) { solidFill(b, QColor(10, 200, 90)); },
         [](StrokeBrush &s) {
             solidFill(s, QColor(250, 250, 0));
             s.setThickness(3.5);
         },
         0.6},
        {"gradient, bevelled two corners", 10, 10, Corners(Corner::TopLeft) | Corner::BottomRight, CornerType::Bevel,
         canvas::kAllSides,
         [](Brush &b) {
             b.setKind(BrushKind::Gradient);
             b.gradient()->setPointColor(0, QColor(255, 0, 0, 200));
             b.gradient()->setPointColor(1, QColor(0, 0, 255));
         },
         nullptr, 1},
        {"translucent square", 0, 0, canvas::kAllCorners, CornerType::Round, canvas::kAllSides,
         [](Brush &b) { solidFill(b, QColor(0, 0, 0, 120)); }, nullptr, 1},
        {"dashed outline of two sides, inner round", 9, 9, canvas::kAllCorners, CornerType::InnerRound, topAndLeft,
         nullptr,
         [](StrokeBrush &s) {
             solidFill(s, QColor(0, 255, 255));
             s.setThickness(2);
             s.setDash(StrokeDash::Dash);
         },
         1},
    };
}

} // namespace

// Covers five looks at three scales and three offsets, 45 combinations. Each is drawn once through
// canvas and three times through KeptShape, and the last kept frame is compared with the direct
// one, with tolerance only along the edges of the drawn parts.
TEST(KeptShape, LooksAsDrawingDirectlyAtEveryScaleAndOffset)
{
    const QRectF rect(3, 4, 90, 60);
    for (const LookCase &c : lookCases())
        for (qreal scale : {0.5, 1.0, 2.0})
            for (QPointF offset : {QPointF(0, 0), QPointF(5.25, 7.5), QPointF(0.7, 0.3)}) {
                SCOPED_TRACE(testing::Message() << c.name << " at scale " << scale << " offset " << offset.x() << ","
                                                << offset.y());
                Brush fill(BrushKind::None, Qt::white);
                StrokeBrush edge(BrushKind::None, Qt::black);
                if (c.fill)
                    c.fill(fill);
                if (c.edge)
                    c.edge(edge);
                // The offset is set before the scale, so it counts in picture pixels and is not
                // scaled itself. At scale 2 and offset 5.25 the left edge lands at 3 * 2 + 5.25 =
                // 11.25, between two pixels.
                QTransform t;
                t.translate(offset.x(), offset.y());
                t.scale(scale, scale);
                const QSize size(220, 160);
                // Every frame starts on a new backdrop. Painting a translucent look again over the
                // former frame would add up and differ from a single direct drawing.
                auto frame = [&](const std::function<void(QPainter &)> &draw) {
                    QImage img = backdrop(size.width(), size.height());
                    QPainter p(&img);
                    p.setRenderHint(QPainter::Antialiasing);
                    p.setOpacity(c.opacity);
                    p.setTransform(t);
                    draw(p);
                    p.end();
                    return img;
                };
                const QImage direct = frame([&](QPainter &p) {
                    canvas::fillRect(&p, rect, c.xr, c.yr, c.corners, 1, fill, c.type);
                    canvas::drawRectSides(&p, rect, c.xr, c.yr, c.corners, 1, c.sides, edge, c.type);
                });
                // Fill and outline each have their own KeptShape. Both live outside the paint
                // loop, because a picture can only be reused if the object that keeps it survives
                // from paint to paint.
                KeptShape keptFill, keptEdge;
                QImage kept;
                for (int paint = 0; paint < 3; ++paint)
                    kept = frame([&](QPainter &p) {
                        keptFill.fill(&p, rect, c.xr, c.yr, c.corners, c.type, fill);
                        keptEdge.outline(&p, rect, c.xr, c.yr, c.corners, c.type, c.sides, edge);
                    });
                EXPECT_EQ(keptFill.drewPicture(), bool(c.fill));
                EXPECT_EQ(keptEdge.drewPicture(), bool(c.edge));
                // Three paints may make just one picture for each part that is present: the dashed
                // look has no fill, so its sum is 0 + 1, while the rounded card gives 1 + 1.
                EXPECT_EQ(keptFill.picturesMade() + keptEdge.picturesMade(), int(bool(c.fill)) + int(bool(c.edge)));
                // Builds the mask with the same transform and paths as the look, but without its
                // colours and opacity, which would make covered pixels grey and so pass for edges.
                auto opaque = [&](bool outline) {
                    return edgeMask(
                        [&](QPainter &p) {
                            p.setTransform(t);
                            if (!outline) {
                                p.setPen(Qt::NoPen);
                                p.setBrush(Qt::black);
                                p.drawPath(canvas::rectPath(rect, c.xr, c.yr, c.corners, c.type));
                            } else {
                                // The pen is taken from the real stroke to keep its thickness and
                                // dashes, as these decide where the edges lie. Only its brush is
                                // replaced by black.
                                QPen pen = edge.toQPen(rect);
                                pen.setBrush(Qt::black);
                                p.setPen(pen);
                                p.setBrush(Qt::NoBrush);
                                p.drawPath(canvas::sidesPath(rect, c.xr, c.yr, c.corners, c.sides, c.type));
                            }
                        },
                        size);
                };
                // Without a fill an empty white mask stands in, since edgeUnion needs a first
                // picture for its size. A missing outline can be passed as a null picture.
                const QImage edges = edgeUnion(c.fill ? opaque(false) : edgeMask([](QPainter &) {}, size),
                                               c.edge ? opaque(true) : QImage());
                EXPECT_TRUE(looksTheSame(kept, direct, edges));
            }
}

namespace {

// A scene of fixed size and background. Calling render() again paints the same controls once more,
// so their kept shapes carry over between frames.
struct Stage
{
    Scene scene;
    Stage() { scene.setSceneRect(0, 0, 240, 200); }
    QImage render() { return scene.renderToImage({}, QColor(30, 60, 90)); }
};

Rectangle *card(Scene &scene)
{
    auto *r = new Rectangle;
    // The left edge at 20.5 lies in the middle of a pixel, so the card has a sub-pixel position
    // from the start. Whole-pixel moves must preserve that fraction, and smaller moves change it.
    r->setBounds(20.5, 30, 120, 90);
    r->fill()->setColor(QColor(255, 255, 255, 60));
    r->stroke()->setColor(QColor(255, 200, 0, 180));
    r->stroke()->setThickness(2);
    r->setXRadius(16);
    r->setYRadius(16);
    scene.addItem(r);
    return r;
}

// Copies the properties that the changes below touch. A test that alters a further property must
// add it here, or the fresh card it is compared with will show the old look.
void copyLook(const Rectangle *from, Rectangle *to)
{
    to->setBounds(from->boundsRect());
    to->fill()->assign(from->fill());
    to->stroke()->assign(from->stroke());
    to->setXRadius(from->xRadius());
    to->setYRadius(from->yRadius());
    to->setCorners(from->corners());
    to->setCornerType(from->cornerType());
    to->scaleObject()->setPoint(from->scaleObject()->point());
    to->setRotationAngle(from->rotationAngle());
}

// Where the fill and the outline of a control have their edges.
QImage edgesOf(const Rectangle *r)
{
    auto opaque = [r](bool outline) {
        Stage s;
        Rectangle *f = card(s.scene);
        // The look is copied first and the colours are replaced afterwards; the other way round
        // the copy would bring back the real colours and spoil the black and white mask.
        copyLook(r, f);
        // Clear rather than none: the outline's thickness moves the fill.
        f->fill()->setKind(BrushKind::Solid);
        // One pass shows the fill in black with a clear outline, the other the reverse. Drawn
        // together, the outline would hide the edge of the fill beneath it.
        f->fill()->setColor(outline ? Qt::transparent : Qt::black);
        f->stroke()->setKind(BrushKind::Solid);
        f->stroke()->setColor(outline ? Qt::black : Qt::transparent);
        return s.scene.renderToImage({}, Qt::white);
    };
    return edgeUnion(opaque(false), opaque(true));
}

// Adds both counters, which keep growing over a control's life. A card with one fill picture and
// one outline picture gives 2, and remaking both later gives 4.
int made(const Rectangle *r)
{
    return r->fillShape().picturesMade() + r->strokeShape().picturesMade();
}

} // namespace

TEST(KeptShape, EveryChangeOfTheLookMakesThePictureAgain)
{
    struct Change
    {
        const char *name;
        std::function<void(Rectangle *)> apply;
        int remade; // pictures made again: fill, outline or both
    };
    // The last number tells which pictures depend on the property. A colour touches one part, so
    // 1; geometry touches both, so 2. Thickness counts 2 because it also moves the fill, and a
    // whole-pixel move 0 because the same pictures fit at the new place.
    const std::vector<Change> changes = {
        {"size", [](Rectangle *r) { r->setWidth(140); }, 2},
        {"fill colour", [](Rectangle *r) { r->fill()->setColor(QColor(0, 255, 0, 90)); }, 1},
        {"fill kind", [](Rectangle *r) { r->fill()->setKind(BrushKind::Gradient); }, 1},
        {"stroke colour", [](Rectangle *r) { r->stroke()->setColor(QColor(0, 0, 255)); }, 1},
        {"stroke thickness", [](Rectangle *r) { r->stroke()->setThickness(5); }, 2},
        {"stroke dash", [](Rectangle *r) { r->stroke()->setDash(StrokeDash::Dot); }, 1},
        {"radius", [](Rectangle *r) { r->setXRadius(4); }, 2},
        {"corner set", [](Rectangle *r) { r->setCorners(Corners(Corner::TopRight)); }, 2},
        {"corner type", [](Rectangle *r) { r->setCornerType(CornerType::InnerLine); }, 2},
        {"scale of the control", [](Rectangle *r) { r->scaleObject()->setPoint({1.5, 1.5}); }, 2},
        {"sub-pixel move", [](Rectangle *r) { r->position()->setX(r->position()->x() + 0.25); }, 2},
        {"whole-pixel move", [](Rectangle *r) { r->position()->setPoint(r->position()->point() + QPointF(7, -3)); },
         0},
    };
    for (const Change &c : changes) {
        SCOPED_TRACE(c.name);
        Stage stage;
        Rectangle *r = card(stage.scene);
        stage.render();
        stage.render();
        // Two paints must have left one picture for each part. Without this starting point the
        // counts after the change would mean nothing, so the test stops here if it fails.
        ASSERT_EQ(made(r), 2);
        ASSERT_TRUE(r->fillShape().drewPicture() && r->strokeShape().drewPicture());
        c.apply(r);
        // Two paints again after the change: the first may still draw directly, while the second
        // has to come from the new pictures and is the one compared.
        stage.render();
        const QImage shown = stage.render();
        EXPECT_EQ(made(r), 2 + c.remade);
        EXPECT_TRUE(r->fillShape().drewPicture());
        EXPECT_TRUE(r->strokeShape().drewPicture());

        // A fresh control draws its first paint directly.
        Stage fresh;
        Rectangle *f = card(fresh.scene);
        copyLook(r, f);
        // Painted just once, so that this reference does not come from a kept picture; the
        // assertion below makes sure of it.
        const QImage expected = fresh.render();
        ASSERT_FALSE(f->fillShape().drewPicture());
        EXPECT_TRUE(looksTheSame(shown, expected, edgesOf(r)));
    }
}

TEST(KeptShape, MovingOrTurningByFractionsDoesNotMakeAPicturePerFrame)
{
    struct Motion
    {
        const char *name;
        std::function<void(Rectangle *, int)> step;
        int mostPictures;
        bool lastFromPicture;
    };
    // The first three motions give a different angle, fraction or size at every frame, so a
    // picture would never be used twice and none may be made. Sliding by 2 goes 22.5, 24.5, 26.5
    // and keeps the fraction, so one picture each for fill and outline is enough.
    const std::vector<Motion> motions = {
        {"turning", [](Rectangle *r, int i) { r->setRotationAngle(3.0 * i); }, 0, false},
        {"sliding by fractions", [](Rectangle *r, int i) { r->position()->setX(20 + 0.37 * i); }, 0, false},
        {"growing", [](Rectangle *r, int i) { r->setWidth(60 + i); }, 0, false},
        {"sliding by whole pixels", [](Rectangle *r, int i) { r->position()->setX(20.5 + 2 * i); }, 2, true},
        {"turned and still", [](Rectangle *r, int) { r->setRotationAngle(30); }, 2, true},
    };
    for (const Motion &m : motions) {
        SCOPED_TRACE(m.name);
        Stage stage;
        Rectangle *r = card(stage.scene);
        // Counts from 1, so the card has already been moved or turned before its first paint.
        for (int frame = 1; frame <= 20; ++frame) {
            m.step(r, frame);
            stage.render();
        }
        EXPECT_LE(made(r), m.mostPictures);
        // Tells whether the twentieth frame used a picture, which separates a control that settled
        // on one from a control that still draws directly.
        EXPECT_EQ(r->fillShape().drewPicture(), m.lastFromPicture);
        // The path follows the geometry, not the paints.
        EXPECT_LE(r->fillShape().pathsBuilt(), 21);
    }
    // A still control builds its path once.
    Stage still;
    Rectangle *r = card(still.scene);
    for (int frame = 0; frame < 5; ++frame)
        still.render();
    EXPECT_EQ(r->fillShape().pathsBuilt(), 1);
    EXPECT_EQ(r->strokeShape().pathsBuilt(), 1);
}

// At four bytes a pixel, a card of 36 by 36 takes 5184 bytes, so 400 cards would need 2,073,600
// bytes, about eight times the budget. Some cards must therefore go without a picture, and the
// choice has to stay stable from frame to frame.
TEST(KeptShape, PicturesHoldToTheirMemoryCapWithoutRemakingEveryFrame)
{
    constexpr qint64 kBudget = 256 * 1024;
    KeptShape::setBudgetBytes(kBudget);
    // The budget is static and would carry over into later tests. A destructor puts it back even
    // when an ASSERT leaves the test early.
    struct Restore
    {
        ~Restore() { KeptShape::setBudgetBytes(KeptShape::kDefaultBudgetBytes); }
    } restore;

    Scene scene;
    scene.setSceneRect(0, 0, 800, 800);
    std::vector<Rectangle *> rects;
    for (int i = 0; i < 400; ++i) {
        auto *r = new Rectangle;
        // A grid of 20 by 20 with gaps of 4 pixels: card 23 is in column 3 of row 1, at (120, 40).
        r->setBounds((i % 20) * 40, (i / 20) * 40, 36, 36);
        r->fill()->setColor(QColor(255, i % 255, 0, 128));
        // Without an outline a card can hold one picture at most, which the count of held pictures
        // at the end relies on.
        r->stroke()->setKind(BrushKind::None);
        r->setXRadius(6);
        r->setYRadius(6);
        scene.addItem(r);
        rects.push_back(r);
    }
    // Far larger than any picture may be: drawn directly, right.
    auto *huge = new Rectangle;
    huge->setBounds(-3000, -3000, 5000, 5000);
    huge->fill()->setColor(QColor(0, 0, 255, 30));
    huge->stroke()->setKind(BrushKind::None);
    huge->setXRadius(40);
    huge->setYRadius(40);
    // Lies beneath the cards and spans the whole scene, from -3000 to 2000, so the cards blend
    // over it and an error in it shows around them too.
    huge->setZValue(-1);
    scene.addItem(huge);

    auto totalMade = [&] {
        int n = 0;
        for (const Rectangle *r : rects)
            n += made(r);
        return n;
    };
    // The first paint serves as the reference, as the controls have no pictures yet.
    const QImage first = scene.renderToImage({}, Qt::black);
    scene.renderToImage({}, Qt::black);
    EXPECT_LE(KeptShape::stats().bytes, kBudget);
    EXPECT_GT(KeptShape::stats().kept, 0);
    const int afterTwo = totalMade();
    QImage last;
    for (int frame = 0; frame < 3; ++frame)
        last = scene.renderToImage({}, Qt::black);
    // If cards kept pushing each other's pictures out, the cap would still hold but this count
    // would rise with every frame.
    EXPECT_EQ(totalMade(), afterTwo) << "pictures past the cap are remade at every frame";
    EXPECT_LE(KeptShape::stats().bytes, kBudget);
    EXPECT_EQ(made(huge), 0);
    EXPECT_FALSE(huge->fillShape().drewPicture());

    QImage edges(first.size(), QImage::Format_ARGB32_Premultiplied);
    edges.fill(QColor(128, 128, 128)); // every pixel may be an edge of some card
    EXPECT_TRUE(looksTheSame(last, first, edges));

    // Gone with its control.
    const int keptBefore = KeptShape::stats().kept;
    int held = 0;
    for (Rectangle *r : rects)
        held += r->fillShape().drewPicture() ? 1 : 0;
    ASSERT_GT(held, 0);
    // The pointers in rects dangle from here on, so neither totalMade nor the list may be used
    // again.
    for (Rectangle *r : rects)
        delete r;
    EXPECT_EQ(KeptShape::stats().kept, keptBefore - held);
}

TEST(KeptShape, APlainRectangleDrawsOnlyWhatCanBeSeenAndLooksTheSameThere)
{
    // A background far larger than what is repainted, at fractional edges
    // and scales: inside the clip every pixel is as the whole fill makes it.
    const QRectF rect(-0.4, 1.3, 400.7, 300.2);
    Brush fill(BrushKind::Solid, QColor(8, 12, 30));
    // At scale 0.5 the right edge falls at 400.3 * 0.5 = 200.15, inside the last clip, so a partly
    // covered column is compared too. At scale 1 the top edge at 1.3 crosses the small clip in the
    // corner.
    for (qreal scale : {0.5, 1.0, 2.0})
        for (const QRect &clip : {QRect(10, 12, 30, 20), QRect(0, 0, 3, 3), QRect(150, 100, 60, 50)}) {
            SCOPED_TRACE(testing::Message() << "scale " << scale << " clip " << clip.x() << "," << clip.y());
            auto frame = [&](bool kept) {
                QImage img = backdrop(220, 160);
                QPainter p(&img);
                p.setRenderHint(QPainter::Antialiasing);
                // The clip is set before the scale and so counts in picture pixels, the same units
                // in which the comparison below asks whether it contains x and y.
                if (kept)
                    p.setClipRect(clip);
                p.scale(scale, scale);
                KeptShape shape;
                if (kept)
                    shape.fill(&p, rect, 0, 0, canvas::kAllCorners, CornerType::Round, fill);
                else
                    canvas::fillRect(&p, rect, 0, 0, canvas::kAllCorners, 1, fill);
                p.end();
                return img;
            };
            const QImage cut = frame(true), whole = frame(false);
            const QImage untouched = backdrop(220, 160);
            for (int y = 0; y < cut.height(); ++y)
                for (int x = 0; x < cut.width(); ++x) {
                    // Inside the clip the cut drawing must equal the unclipped one; outside it the
                    // backdrop must be unchanged. Both are exact, without the tolerance used for
                    // edges elsewhere.
                    const QRgb expected = clip.contains(x, y) ? whole.pixel(x, y) : untouched.pixel(x, y);
                    ASSERT_EQ(cut.pixel(x, y), expected) << x << "," << y;
                }
        }
}
