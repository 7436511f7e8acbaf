// Offscreen renders of small scenes, probed pixel by pixel.
#include "platform/ui/Canvas.h"
#include "platform/ui/Scene.h"
#include "platform/ui/Shapes.h"
#include "platform/ui/TextLayout.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>

#include <gtest/gtest.h>

using namespace vt::ui;

namespace {

// The default background of a render, so a probe that finds this colour shows that nothing opaque
// was drawn there. The line tests start their images from it too.
const QColor kWhite(255, 255, 255);

// A scene whose rectangle starts at (0, 0), so the tests use the same numbers for a control's
// bounds and for the pixels they probe.
struct Stage
{
    Scene scene;
    explicit Stage(int w = 100, int h = 100) { scene.setSceneRect(0, 0, w, h); }
    // The stage keeps no list of what it makes and deletes none of it: a new control goes under
    // its parent if one is given, otherwise straight into the scene. The returned pointer lets a
    // test change the control between renders.
    template <class T> T *add(qreal x, qreal y, qreal w, qreal h, Control *parent = nullptr)
    {
        auto *c = new T;
        c->setBounds(x, y, w, h);
        if (parent)
            c->setParentControl(parent);
        else
            scene.addItem(c);
        return c;
    }
    QImage render(const QColor &bg = kWhite) { return scene.renderToImage({}, bg); }
};

// Turns the outline off as well, so that pixels on the very edge carry the fill. Tests that want a
// gradient or a bitmap start from here too and then switch the fill's kind, which leaves the
// outline off. It returns its argument so that it can wrap a call to add.
Rectangle *solid(Rectangle *r, const QColor &c)
{
    r->fill()->setKind(BrushKind::Solid);
    r->fill()->setColor(c);
    r->stroke()->setKind(BrushKind::None);
    return r;
}

// The tolerance holds for each channel by itself, and alpha is not compared. With 8, a red of 247
// still matches 255 and 246 does not.
bool near(QRgb a, const QColor &b, int tol = 8)
{
    return std::abs(qRed(a) - b.red()) <= tol && std::abs(qGreen(a) - b.green()) <= tol &&
           std::abs(qBlue(a) - b.blue()) <= tol;
}

::testing::AssertionResult pixelIs(const QImage &img, int x, int y, const QColor &c, int tol = 8)
{
    // The position must lie inside the image. The value is read once, so a failure message prints
    // the same pixel that was compared.
    const QRgb p = img.pixel(x, y);
    if (near(p, c, tol))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << x << "," << y << ") is " << qRed(p) << "," << qGreen(p)
                                         << "," << qBlue(p) << " not " << c.red() << "," << c.green() << ","
                                         << c.blue();
}

// Qt weighs the channels as (11 r + 16 g + 5 b) / 32. Black gives 0 and white 255, but pure red
// gives 87 and so counts as dark under a limit of 128.
int grey(const QImage &img, int x, int y)
{
    return qGray(img.pixel(x, y));
}

// Leftmost, rightmost, top and bottom dark pixel of an image.
QRect inkBounds(const QImage &img)
{
    // A default QRect is null, and uniting it with another rectangle yields that other one, so the
    // first dark pixel sets the bounds. An image without dark pixels returns the null rectangle,
    // which callers must check for.
    QRect r;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 128)
                r = r.united(QRect(x, y, 1, 1));
    return r;
}

// Draws a bitmap the way picture controls do, for the sampling tests.
class BitmapView : public Control
{
public:
    QImage image;
    // In pixels of the image, and allowed to fall between them: (0.5, 0, 1, 1) takes half of one
    // pixel and half of the next.
    QRectF source;
    bool highSpeed = false;

protected:
    // The target is the control's whole rectangle, so its size sets the enlargement: a 2 x 1
    // source on a 20 x 10 control grows tenfold, and the border between its two pixels falls at x
    // = 10.
    void paintContent(QPainter *p) override { canvas::drawBitmap(p, image, source, localRect(), 1, highSpeed); }
};

} // namespace

TEST(Render, FillKinds)
{
    // Five squares of 40 pixels stand side by side, so a probe's x divided by 40 tells which one
    // it tests: x = 100 lies in the third, the linear gradient.
    Stage s(200, 40);
    solid(s.add<Rectangle>(0, 0, 40, 40), Qt::red);
    auto *none = s.add<Rectangle>(40, 0, 40, 40);
    // Fill and outline must both be turned off here, because a fresh rectangle draws a grey inside
    // and a black outline by default.
    none->fill()->setKind(BrushKind::None);
    none->stroke()->setKind(BrushKind::None);
    auto *linear = solid(s.add<Rectangle>(80, 0, 40, 40), Qt::black);
    linear->fill()->setKind(BrushKind::Gradient); // black at the top, white at the bottom
    auto *radial = solid(s.add<Rectangle>(120, 0, 40, 40), Qt::black);
    // No colour stops are set on either gradient, so the probes below test the ones a brush starts
    // with.
    radial->fill()->setKind(BrushKind::Gradient);
    radial->fill()->gradient()->setStyle(GradientStyle::Radial);
    auto *tiled = solid(s.add<Rectangle>(160, 0, 40, 40), Qt::black);
    // An image made by size alone has undefined contents; the four calls below set all of its 2 x
    // 2 pixels.
    QImage checker(2, 2, QImage::Format_ARGB32);
    checker.setPixelColor(0, 0, Qt::blue);
    checker.setPixelColor(1, 1, Qt::blue);
    checker.setPixelColor(1, 0, Qt::green);
    checker.setPixelColor(0, 1, Qt::green);
    tiled->fill()->bitmap()->bitmap()->setImage(checker);
    // No wrap mode is chosen, so this also tests that the default one repeats the image. Pixel
    // (163, 1) is (3, 1) inside the square, which is (1, 1) of the checker after taking the
    // remainder by 2, hence blue.
    tiled->fill()->setKind(BrushKind::Bitmap);

    const QImage img = s.render();
    EXPECT_TRUE(pixelIs(img, 20, 20, Qt::red));
    EXPECT_TRUE(pixelIs(img, 60, 20, kWhite));
    // Row 2 has its centre at 2.5 of 40, about 6 % of the way down, which gives a grey near 16.
    // Row 37 lies at about 94 %, near 239, and row 20 just past the middle, near 131.
    EXPECT_LT(grey(img, 100, 2), 30);
    EXPECT_GT(grey(img, 100, 37), 225);
    EXPECT_NEAR(grey(img, 100, 20), 128, 20);
    // The centre of pixel (121, 1) is 18.5 pixels from the middle of the square both ways, about
    // 26 in a straight line and so beyond the half side of 20.
    EXPECT_LT(grey(img, 140, 20), 30);  // centre of the radial gradient
    EXPECT_GT(grey(img, 121, 1), 225);  // outside its ellipse
    EXPECT_TRUE(pixelIs(img, 160, 0, Qt::blue, 2));
    EXPECT_TRUE(pixelIs(img, 161, 0, Qt::green, 2));
    EXPECT_TRUE(pixelIs(img, 162, 0, Qt::blue, 2));
    EXPECT_TRUE(pixelIs(img, 163, 1, Qt::blue, 2));
}

TEST(Render, ARectangleDrawsItsDefaultsTheSameBeforeAndAfterItsBrushesAreMade)
{
    // Light grey inside a black outline of one pixel, whether the fill and
    // the stroke are still the class's defaults or have been made.
    const QPair<const char *, void (*)(Rectangle *)> reached[] = {
        {"nothing", [](Rectangle *) {}},
        {"fill", [](Rectangle *r) { r->fill(); }},
        {"stroke", [](Rectangle *r) { r->stroke(); }},
        {"both", [](Rectangle *r) {
             // The results are dropped on purpose: reaching for a brush is the whole of the step,
             // and it must not change the picture.
             r->fill();
             r->stroke();
         }},
    };
    // Holds the picture of the first row, where no brush was touched. The rows after it must equal
    // it exactly, so that row has to stay first in the table.
    QImage first;
    for (const auto &row : reached) {
        SCOPED_TRACE(row.first);
        // A new stage for each row keeps a brush reached in one row from being there already in
        // the next.
        Stage s(40, 40);
        auto *r = s.add<Rectangle>(5, 5, 30, 30);
        row.second(r);
        const QImage img = s.render();
        EXPECT_TRUE(pixelIs(img, 20, 20, QColor(0xE0, 0xE0, 0xE0), 2));
        // The bounds run from 5 to 35, so columns 5 and 34 are the outermost ones inside them,
        // where a one-pixel outline has to lie.
        EXPECT_LT(grey(img, 5, 20), 60);
        EXPECT_LT(grey(img, 34, 20), 60);
        EXPECT_TRUE(pixelIs(img, 2, 2, kWhite, 2));
        if (first.isNull())
            first = img;
        else
            EXPECT_EQ(img, first);
    }
}

TEST(Render, BitmapWrapModesStretchAndKeepOneCopy)
{
    Stage s(100, 20);
    QImage pair(2, 1, QImage::Format_ARGB32);
    pair.setPixelColor(0, 0, Qt::red);
    pair.setPixelColor(1, 0, Qt::blue);
    // The solid colour is black, which none of the probes below expects, so a fill that ignored
    // the bitmap would fail them.
    auto *stretch = solid(s.add<Rectangle>(0, 0, 40, 10), Qt::black);
    stretch->fill()->bitmap()->bitmap()->setImage(pair);
    stretch->fill()->bitmap()->setWrapMode(WrapMode::TileStretch);
    stretch->fill()->setKind(BrushKind::Bitmap);
    auto *original = solid(s.add<Rectangle>(50, 0, 40, 10), Qt::black);
    original->fill()->bitmap()->bitmap()->setImage(pair);
    original->fill()->bitmap()->setWrapMode(WrapMode::TileOriginal);
    original->fill()->setKind(BrushKind::Bitmap);

    const QImage img = s.render();
    // Stretched from 2 to 40 pixels, the centres of the two source pixels land at x = 10 and x =
    // 30. The probes lie outside these, away from the blend in the middle, and the wide tolerance
    // leaves room for smoothing.
    EXPECT_TRUE(pixelIs(img, 5, 5, Qt::red, 40));
    EXPECT_TRUE(pixelIs(img, 35, 5, Qt::blue, 40));
    // Unscaled, the 2 x 1 image covers just (50, 0) and (51, 0). Both the next column and the rows
    // below must therefore stay background.
    EXPECT_TRUE(pixelIs(img, 50, 0, Qt::red, 2));
    EXPECT_TRUE(pixelIs(img, 51, 0, Qt::blue, 2));
    EXPECT_TRUE(pixelIs(img, 52, 0, kWhite, 2)); // no second copy
    EXPECT_TRUE(pixelIs(img, 50, 5, kWhite, 2));
}

TEST(Render, StrokeKindsAndDashes)
{
    Stage s(200, 40);
    auto *plain = s.add<Rectangle>(0, 0, 40, 40);
    plain->fill()->setKind(BrushKind::None);
    plain->stroke()->setThickness(4);
    auto *dashed = s.add<Rectangle>(50, 0, 100, 40);
    dashed->fill()->setKind(BrushKind::None);
    dashed->stroke()->setThickness(2);
    dashed->stroke()->setDash(StrokeDash::Dash);
    auto *noStroke = solid(s.add<Rectangle>(160, 0, 40, 40), Qt::red);
    noStroke->stroke()->setKind(BrushKind::None);

    const QImage img = s.render();
    EXPECT_TRUE(pixelIs(img, 1, 20, Qt::black));
    EXPECT_TRUE(pixelIs(img, 20, 38, Qt::black));
    EXPECT_TRUE(pixelIs(img, 20, 20, kWhite));
    // along the dashed top edge both ink and gaps occur
    int ink = 0, gap = 0;
    // The dashed rectangle spans x 50 to 150. Staying 6 pixels clear of both ends keeps its
    // upright sides from being counted as ink. Half-blended pixels of grey 100 or more count as
    // gap.
    for (int x = 56; x < 144; ++x)
        (grey(img, x, 1) < 100 ? ink : gap) += 1;
    // The 88 columns are shared between the two counts. The limits are loose so that the exact
    // dash lengths are not fixed here, yet a solid or an absent line fails one of them.
    EXPECT_GT(ink, 20);
    EXPECT_GT(gap, 10);
    EXPECT_TRUE(pixelIs(img, 160, 0, Qt::red));
}

// A level or upright flat-capped line is filled as a rectangle: every pixel
// as its stroke sets it, for any pen colour, opacity and thickness, on
// whole pixels or between them, wherever the painter is moved or scaled;
// every other line is stroked as before.
TEST(Render, LinesDrawThePixelsOfTheirStroke)
{
    const QTransform none;
    const struct
    {
        const char *what;
        QPointF from, to;
        // The edges lie half of this to either side of the line. At x = 20 a thickness of 24 spans
        // 8 to 32, on whole pixels, while 3 spans 18.5 to 21.5 and half covers columns 18 and 21.
        qreal thickness;
        StrokeCap cap;
        StrokeDash dash;
        QColor colour;
        qreal opacity;
        // The painter's transform can move edges off whole pixels by itself. Scaled by a third,
        // sides at 18 and 42 land on about 6 and 14, but the end at y = 10 lands on about 3.33.
        QTransform at;
    } cases[] = {
        {"an upright bar on whole pixels, drawn upwards", {20, 90}, {20, 10}, 24, StrokeCap::Flat, StrokeDash::Solid,
         Qt::red, 1, none},
        {"the same drawn downwards", {20, 10}, {20, 90}, 24, StrokeCap::Flat, StrokeDash::Solid, Qt::red, 1, none},
        {"a level rule", {5, 40}, {95, 40}, 2, StrokeCap::Flat, StrokeDash::Solid, Qt::darkGreen, 1, none},
        {"translucent, at half opacity", {50, 80}, {50, 15}, 10, StrokeCap::Flat, StrokeDash::Solid,
         QColor(0, 0, 255, 120), 0.5, none},
        {"moved by whole pixels", {20, 60}, {20, 30}, 8, StrokeCap::Flat, StrokeDash::Solid, Qt::red, 1,
         QTransform::fromTranslate(13, -4)},
        {"scaled by two", {20, 45}, {20, 5}, 6, StrokeCap::Flat, StrokeDash::Solid, Qt::red, 1,
         QTransform::fromScale(2, 2)},
        {"odd thickness: edges on half pixels", {20, 90}, {20, 10}, 3, StrokeCap::Flat, StrokeDash::Solid, Qt::red,
         1, none},
        {"moved half a pixel", {20, 90}, {20, 10}, 24, StrokeCap::Flat, StrokeDash::Solid, Qt::red, 1,
         QTransform::fromTranslate(0.5, 0)},
        {"scaled by a third", {30, 90}, {30, 10}, 24, StrokeCap::Flat, StrokeDash::Solid, Qt::red, 1,
         QTransform::fromScale(1.0 / 3, 1.0 / 3)},
        {"turned", {20, 90}, {20, 10}, 24, StrokeCap::Flat, StrokeDash::Solid, Qt::red, 1,
         QTransform().rotate(10)},
        {"round caps", {20, 80}, {20, 20}, 24, StrokeCap::Round, StrokeDash::Solid, Qt::red, 1, none},
        {"dashed", {20, 90}, {20, 10}, 4, StrokeCap::Flat, StrokeDash::Dash, Qt::red, 1, none},
        {"slanted", {10, 10}, {80, 70}, 6, StrokeCap::Flat, StrokeDash::Solid, Qt::red, 1, none},
    };
    for (const auto &c : cases) {
        StrokeBrush stroke(BrushKind::Solid, c.colour);
        stroke.setThickness(c.thickness);
        stroke.setCap(c.cap);
        stroke.setDash(c.dash);
        // Both images need the same size, format and ground, since they are compared for exact
        // equality and translucent colours blend with what lies beneath.
        auto canvasOf = [&](QImage &image) {
            image = QImage(100, 100, QImage::Format_ARGB32_Premultiplied);
            image.fill(kWhite);
        };
        QImage drawn, stroked;
        canvasOf(drawn);
        canvasOf(stroked);
        {
            // The enclosing block ends the painter before its image is compared.
            QPainter p(&drawn);
            p.setRenderHint(QPainter::Antialiasing);
            p.setTransform(c.at);
            canvas::drawLine(&p, c.from, c.to, c.opacity, stroke);
        }
        {
            QPainter p(&stroked);
            p.setRenderHint(QPainter::Antialiasing);
            p.setTransform(c.at);
            // The reference gets the opacity through the painter, whereas drawLine above takes it
            // as an argument; both ways must give the same pixels.
            p.setOpacity(c.opacity);
            // A line drawn upwards gives a rectangle of negative height, which normalizing turns
            // round: from y = 90 to 10 becomes top 10 and height 80. An upright line keeps a width
            // of zero.
            p.setPen(stroke.toQPen(QRectF(c.from, c.to).normalized()));
            // The path runs in the line's own direction, so that a dash pattern starts from the
            // same end in both images.
            QPainterPath path(c.from);
            path.lineTo(c.to);
            p.drawPath(path);
        }
        QImage blank(drawn.size(), drawn.format());
        blank.fill(kWhite);
        // Two empty images would be equal as well, so this check is what gives the next one its
        // meaning.
        EXPECT_NE(drawn, blank) << c.what << ": nothing drawn";
        EXPECT_EQ(drawn, stroked) << c.what;
    }
}

TEST(Render, CornerTypesAndCornerSubsets)
{
    // Probes of a 40 x 40 rectangle with radii 15 at its top-left corner:
    // (3,3) lies outside every shaped corner, (5,8) inside a round corner
    // only, (12,12) inside all but the notch, (16,5) inside all.
    struct Case
    {
        CornerType type;
        bool at3x3, at5x8, at12x12, at16x5;
    };
    // Measured at pixel centres, (3, 3) is about 16.3 from the round corner's centre at (15, 15)
    // and so outside its radius of 15, while (5, 8) is about 11.5 away and inside. For the bevel,
    // 5.5 + 8.5 = 14 falls short of 15, which puts (5, 8) outside.
    const Case cases[] = {
        {CornerType::Round, false, true, true, true},
        {CornerType::Bevel, false, false, true, true},
        {CornerType::InnerRound, false, false, true, true},
        {CornerType::InnerLine, false, false, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.type));
        Stage s(40, 40);
        auto *r = solid(s.add<Rectangle>(0, 0, 40, 40), Qt::black);
        r->setXRadius(15);
        r->setYRadius(15);
        r->setCornerType(c.type);
        const QImage img = s.render();
        // Comparing two booleans tests both directions: a pixel that should be empty fails when it
        // is dark, and the reverse.
        EXPECT_EQ(grey(img, 3, 3) < 128, c.at3x3);
        EXPECT_EQ(grey(img, 5, 8) < 128, c.at5x8);
        EXPECT_EQ(grey(img, 12, 12) < 128, c.at12x12);
        EXPECT_EQ(grey(img, 16, 5) < 128, c.at16x5);
        EXPECT_LT(grey(img, 20, 20), 128);
    }
    Stage s(40, 40);
    auto *r = solid(s.add<Rectangle>(0, 0, 40, 40), Qt::black);
    r->setXRadius(15);
    r->setYRadius(15);
    // With one corner chosen, the other three must stay square although the radii are still set,
    // so their outermost pixels are dark.
    r->setCorners(Corner::TopLeft);
    const QImage img = s.render();
    EXPECT_GT(grey(img, 1, 1), 200);
    EXPECT_LT(grey(img, 38, 1), 60);
    EXPECT_LT(grey(img, 38, 38), 60);
    EXPECT_LT(grey(img, 1, 38), 60);
}

TEST(Render, OnlyTheChosenSidesAreOutlined)
{
    Stage s(40, 40);
    auto *r = s.add<Rectangle>(0, 0, 40, 40);
    r->fill()->setKind(BrushKind::None);
    r->stroke()->setThickness(2);
    r->setSides(Sides(Side::Top) | Side::Right);
    const QImage img = s.render();
    // The probes sit halfway along each side, because near a corner the stroke of a neighbouring
    // side could darken a side that is left out.
    EXPECT_LT(grey(img, 20, 0), 80);  // top
    EXPECT_LT(grey(img, 39, 20), 80); // right
    EXPECT_GT(grey(img, 0, 20), 200); // left
    EXPECT_GT(grey(img, 20, 39), 200); // bottom
}

TEST(Render, OpacityMultipliesDownTheTree)
{
    Stage s(40, 40);
    auto *parent = s.add<Rectangle>(0, 0, 40, 40);
    // The parent draws nothing itself, so the grey measured below comes from the child alone.
    parent->fill()->setKind(BrushKind::None);
    parent->stroke()->setKind(BrushKind::None);
    parent->setControlOpacity(0.5);
    auto *child = solid(s.add<Rectangle>(0, 0, 40, 40, parent), Qt::black);
    child->setControlOpacity(0.5);
    EXPECT_DOUBLE_EQ(child->absoluteOpacity(), 0.25);
    const QImage img = s.render();
    // Black at 0.25 over white leaves 255 x 0.75, about 191. If only one of the two opacities
    // counted, the result would be near 128.
    EXPECT_NEAR(grey(img, 20, 20), 191, 4);
}

TEST(Render, RotationTurnsAboutRotationCenter)
{
    Stage s(100, 100);
    auto *bar = solid(s.add<Rectangle>(50, 50, 40, 10), Qt::black);
    bar->setRotationAngle(90); // about its centre (70, 55): now x 65..75, y 35..75
    QImage img = s.render();
    EXPECT_LT(grey(img, 70, 38), 60);
    EXPECT_LT(grey(img, 70, 72), 60);
    // This pixel and the next were covered by the bar before it was turned, so they show that it
    // left its old place.
    EXPECT_GT(grey(img, 55, 55), 200);
    EXPECT_GT(grey(img, 85, 55), 200);

    bar->rotationCenter()->setPoint({0, 0}); // about the top left: x 40..50, y 50..90
    img = s.render();
    EXPECT_LT(grey(img, 45, 85), 60);
    EXPECT_GT(grey(img, 70, 55), 200);

    bar->scaleObject()->setPoint({2, 1}); // scaled first, then turned: y 50..130
    img = s.render();
    // The bar now reaches past the bottom of the 100-pixel image. Row 98 lies beyond its former
    // end at 90, so it is dark only if the scaling took effect along the turned length.
    EXPECT_LT(grey(img, 45, 98), 60);
}

TEST(Render, ClipChildrenAndClipParent)
{
    Stage s(100, 100);
    // The box is as white as the background, so any red comes from the child, which spans 30 to 70
    // and sticks out of the box at 40. Pixel 35 lies in both and pixel 45 in the child alone.
    auto *box = solid(s.add<Rectangle>(0, 0, 40, 40), kWhite);
    solid(s.add<Rectangle>(30, 30, 40, 40, box), Qt::red);
    QImage img = s.render();
    EXPECT_TRUE(pixelIs(img, 45, 45, Qt::red));
    box->setClipChildren(true);
    img = s.render();
    EXPECT_TRUE(pixelIs(img, 35, 35, Qt::red));
    EXPECT_TRUE(pixelIs(img, 45, 45, kWhite));

    Stage h(40, 40);
    auto *wall = solid(h.add<Rectangle>(0, 0, 40, 40), Qt::red);
    auto *hole = h.add<Rectangle>(10, 10, 20, 20, wall);
    // The hole has no fill or outline, so white at its middle must be the background showing
    // through the wall and not something the hole painted.
    hole->fill()->setKind(BrushKind::None);
    hole->stroke()->setKind(BrushKind::None);
    hole->setClipParent(true);
    img = h.render();
    EXPECT_TRUE(pixelIs(img, 20, 20, kWhite));
    EXPECT_TRUE(pixelIs(img, 5, 5, Qt::red));
}

TEST(Render, NearestAndSmoothSampling)
{
    QImage pair(2, 1, QImage::Format_ARGB32);
    pair.setPixelColor(0, 0, Qt::black);
    pair.setPixelColor(1, 0, Qt::white);
    for (bool highSpeed : {true, false}) {
        SCOPED_TRACE(highSpeed);
        Stage s(20, 10);
        auto *v = s.add<BitmapView>(0, 0, 20, 10);
        v->image = pair;
        v->source = QRectF(0, 0, 2, 1);
        v->highSpeed = highSpeed;
        const QImage img = s.render();
        // Column 9 has its centre at 9.5, which is 0.95 in the source. Nearest sampling takes the
        // black pixel whole; smooth sampling mixes in about 45 % of the white one, a grey near
        // 115. Column 10 mirrors this near 140.
        if (highSpeed) {
            EXPECT_LT(grey(img, 9, 5), 10);
            EXPECT_GT(grey(img, 10, 5), 245);
        } else {
            EXPECT_GT(grey(img, 9, 5), 60);
            EXPECT_LT(grey(img, 10, 5), 195);
        }
    }
    // A float source rectangle: the right half of the black pixel and the
    // left half of the white one, nearest-sampled.
    Stage s(20, 10);
    auto *v = s.add<BitmapView>(0, 0, 20, 10);
    v->image = pair;
    v->source = QRectF(0.5, 0, 1, 1);
    v->highSpeed = true;
    const QImage img = s.render();
    // The border between the source pixels falls at (1 - 0.5) x 20 = 10. Rounding the source to
    // one whole pixel would give a single colour, and one of the two probes would fail.
    EXPECT_LT(grey(img, 4, 5), 10);
    EXPECT_GT(grey(img, 15, 5), 245);
}

TEST(Render, TextAlignment)
{
    struct Case
    {
        TextAlign h, v;
        int minX, maxX, minY, maxY; // bounds the ink must lie within; -1: unchecked
    };
    const Case cases[] = {
        {TextAlign::Leading, TextAlign::Leading, 0, 60, 0, 25},
        {TextAlign::Trailing, TextAlign::Trailing, 140, 200, 55, 80},
        {TextAlign::Center, TextAlign::Center, 70, 130, 20, 60},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.h));
        Stage s(200, 80);
        auto *t = s.add<Text>(0, 0, 200, 80);
        t->font()->setFamily("DejaVu Sans");
        t->font()->setSize(16);
        t->setText("Wide");
        t->setHorzTextAlign(c.h);
        t->setVertTextAlign(c.v);
        const QRect ink = inkBounds(s.render());
        // This must stop the case: a null rectangle has left and top 0 and right and bottom -1,
        // which would pass all four bounds of the leading case with no text drawn.
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_GE(ink.left(), c.minX);
        EXPECT_LE(ink.right(), c.maxX);
        EXPECT_GE(ink.top(), c.minY);
        EXPECT_LE(ink.bottom(), c.maxY);
    }
}

TEST(Render, WordWrapBreaksIntoLinesInsideTheBox)
{
    Stage s(100, 100);
    auto *t = s.add<Text>(0, 0, 100, 100);
    t->font()->setFamily("DejaVu Sans");
    t->font()->setSize(14);
    t->setText("one two three four five six seven eight nine");
    t->setVertTextAlign(TextAlign::Leading);
    // Wrapping has not been switched on, so this first render also tests that a text wraps by
    // default.
    QRect ink = inkBounds(s.render());
    EXPECT_GT(ink.height(), 40); // three lines or more
    EXPECT_LE(ink.right(), 99);
    t->setWordWrap(false);
    ink = inkBounds(s.render());
    EXPECT_LT(ink.height(), 20); // one line, clipped at the box
}

TEST(TextLayout, TrimmingCutsTheLastLineWithAnEllipsis)
{
    QFont f("DejaVu Sans");
    f.setPixelSize(14);
    const QFontMetricsF fm(f);
    const QString text = QStringLiteral("alpha beta gamma delta epsilon");
    const QString ellipsis = QStringLiteral("\u2026");
    // Tall enough for one line but not for two, so the trimming modes have to end the text on the
    // first line.
    const QSizeF oneLine(110, fm.height() * 1.5);

    const TextLines none = layoutText(text, f, oneLine, true, TextTrimming::None);
    // Without trimming, the lines that do not fit the height are still returned.
    EXPECT_GT(none.lines.size(), 1);
    EXPECT_FALSE(none.lines.join("").contains(ellipsis));

    const TextLines byChar = layoutText(text, f, oneLine, true, TextTrimming::Character);
    ASSERT_EQ(byChar.lines.size(), 1);
    EXPECT_TRUE(byChar.lines[0].endsWith(ellipsis));
    EXPECT_LE(fm.horizontalAdvance(byChar.lines[0]), 110);

    const TextLines byWord = layoutText(text, f, oneLine, true, TextTrimming::Word);
    ASSERT_EQ(byWord.lines.size(), 1);
    EXPECT_TRUE(byWord.lines[0].endsWith(ellipsis));
    EXPECT_LE(fm.horizontalAdvance(byWord.lines[0]), 110);
    // whole words only before the ellipsis
    const QString words = byWord.lines[0].chopped(1);
    for (const QString &w : words.split(' ', Qt::SkipEmptyParts))
        EXPECT_TRUE(text.split(' ').contains(w)) << w.toStdString();

    // One line without wrap: cut inside the line.
    const TextLines single = layoutText(text, f, {80, 100}, false, TextTrimming::Character);
    ASSERT_EQ(single.lines.size(), 1);
    EXPECT_TRUE(single.lines[0].endsWith(ellipsis));
    EXPECT_LE(fm.horizontalAdvance(single.lines[0]), 80);

    // Character trimming fills the line with what follows; word trimming
    // stops after the last whole word.
    const QString longWord = QStringLiteral("ab cdefghijklmnopqrstuvwxyz0123456789");
    const TextLines charCut = layoutText(longWord, f, oneLine, true, TextTrimming::Character);
    const TextLines wordCut = layoutText(longWord, f, oneLine, true, TextTrimming::Word);
    ASSERT_EQ(charCut.lines.size(), 1);
    ASSERT_EQ(wordCut.lines.size(), 1);
    // The second word does not fit beside the first, so plain wrapping would move it to the next
    // line. Character trimming must instead take its beginning into the line that is cut.
    EXPECT_TRUE(charCut.lines[0].startsWith("ab cd")) << charCut.lines[0].toStdString();
    // The blank after the last whole word is dropped too, so the ellipsis follows the word
    // directly.
    EXPECT_EQ(wordCut.lines[0], "ab" + ellipsis);
    EXPECT_LE(fm.horizontalAdvance(charCut.lines[0]), 110);

    // Everything fits: no ellipsis.
    const TextLines fits = layoutText(QStringLiteral("alpha"), f, {200, 100}, true, TextTrimming::Word);
    EXPECT_EQ(fits.lines, QStringList{"alpha"});
}

// Wrapped lines are the line breaker's own, whether a paragraph fits its box
// whole (measured once) or not: widths from just under to just over the
// text's, blanks at the end, a line separator, several paragraphs.
TEST(TextLayout, WrappedLinesAreTheLineBreakersAtEveryWidth)
{
    QFont f("DejaVu Sans");
    f.setPixelSize(17);
    const QFontMetricsF fm(f);
    // The reference answer, taken straight from QTextLayout for one paragraph. Callers split the
    // text at line feeds first and join the results.
    auto breaker = [&f](const QString &paragraph, qreal width) {
        QStringList out;
        QTextLayout layout(paragraph, f);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        // The width must be set on a line before the next one is created, because it decides how
        // much text the line takes. createLine returns an invalid line once the text is used up.
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
            line.setLineWidth(width);
        layout.endLayout();
        for (int i = 0; i < layout.lineCount(); ++i) {
            QString l = paragraph.mid(layout.lineAt(i).textStart(), layout.lineAt(i).textLength());
            // A line's text includes the blanks it was broken at, and a line separator counts as a
            // space as well, so both go. A line of blanks alone becomes empty but keeps its place
            // in the list.
            while (!l.isEmpty() && l.back().isSpace())
                l.chop(1);
            out << l;
        }
        return out;
    };
    const QStringList texts{QStringLiteral("42%"), QStringLiteral("7.8 GB of 15.6 GB in use"),
                            QStringLiteral("ends in blanks   "), QStringLiteral("one\u2028two"),
                            QStringLiteral("first line\nsecond, a little longer")};
    for (const QString &text : texts) {
        const QStringList paragraphs = text.split(u'\n');
        qreal widest = 0;
        for (const QString &p : paragraphs)
            widest = std::max(widest, fm.horizontalAdvance(p));
        for (const qreal delta : {-30.0, -2.0, -0.5, 0.0, 0.5, 1.0, 1.5, 3.0, 40.0}) {
            // The floor keeps the width positive for a short text, where taking off 30 pixels
            // could leave next to nothing.
            const qreal width = std::max<qreal>(10, widest + delta);
            QStringList expected;
            for (const QString &p : paragraphs)
                expected += breaker(p, width);
            // The height of 0 must cut nothing when trimming is off; the expected list holds every
            // line.
            const TextLines lines = layoutText(text, f, {width, 0}, true, TextTrimming::None);
            EXPECT_EQ(lines.lines, expected) << text.toStdString() << " at " << width;
            // A width measured on the way is the width the paint would measure.
            for (qsizetype i = 0; i < lines.widths.size(); ++i) {
                // A negative entry is skipped as a width that was not measured; those that are
                // given must match the font metrics for the same line.
                if (lines.widths[i] >= 0) {
                    EXPECT_DOUBLE_EQ(lines.widths[i], fm.horizontalAdvance(lines.lines[i]));
                }
            }
        }
    }
}
