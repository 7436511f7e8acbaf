/*
 * Checks the drawing and widget helpers by their visible results. The drawing tests paint on a
 * small white image and then sample pixels, using ranges of colour instead of exact values because
 * antialiasing and dash positions may vary. A painter lives in an inner scope there, so it has
 * finished before the pixels are read. The remaining tests cut an image strip into frames, map a
 * scene point to the screen and inspect real widgets, including null, empty and zero input.
 */
#include "foundation/ControlExt.h"

#include "platform/ui/Scene.h"
#include "platform/ui/Shapes.h"

#include <QCheckBox>
#include <QPainter>
#include <QToolButton>
#include <QWidget>

#include <gtest/gtest.h>

using namespace vt::ui;

namespace {

QImage blank(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    return img;
}

// Runs from 0 for black to 255 for white, so a lower value means more ink on the blank image.
int grey(const QImage &img, int x, int y)
{
    return qGray(img.pixel(x, y));
}

} // namespace

TEST(SliceBitmapFrames, CutsEqualFramesInOrder)
{
    QImage strip(300, 100, QImage::Format_ARGB32);
    // A new QImage has undefined pixels. Black everywhere leaves the marker pixels below as the
    // only difference between frames, with red values 0, 100 and 200 at the left edge of each
    // 100-pixel frame.
    strip.fill(Qt::black);
    for (int i = 0; i < 3; ++i)
        strip.setPixelColor(i * 100, 0, QColor(i * 100, 0, 0));

    struct Case
    {
        int count;
        bool vertical;
        int frames;
        QSize size;
    };
    // The frame size is the strip's length divided by the count, cut to whole pixels: 300 / 7
    // gives 42, and the last 300 - 7 * 42 = 6 columns belong to no frame. Vertical cutting divides
    // the height, 100 / 4 = 25. A count of zero or less gives no frames.
    const Case cases[] = {
        {3, false, 3, {100, 100}},
        {0, false, 0, {}},
        {-1, false, 0, {}},
        {7, false, 7, {42, 100}}, // trunc(300 / 7)
        {4, true, 4, {300, 25}},
        {400, false, 400, {0, 0}}, // below one pixel: empty frames
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.count);
        QList<QImage> frames{QImage(1, 1, QImage::Format_ARGB32)}; // cleared first
        SliceBitmapFrames(strip, frames, c.count, c.vertical);
        ASSERT_EQ(frames.size(), c.frames);
        // With no frames this loop does not run, so the size in those cases is not compared.
        for (const QImage &f : frames)
            EXPECT_EQ(f.isNull() ? QSize(0, 0) : f.size(), c.size);
    }
    QList<QImage> frames;
    SliceBitmapFrames(strip, frames, 3, false);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(frames[i].pixelColor(0, 0), QColor(i * 100, 0, 0)) << i; // left to right
    // The list still holds three frames from the call above; a null strip must empty it and not
    // leave them behind.
    SliceBitmapFrames(QImage(), frames, 3, false);
    EXPECT_TRUE(frames.isEmpty());
}

TEST(DrawBevelRect, DashedOutlineInOneOrTwoColours)
{
    QImage img = blank(40, 40);
    {
        QPainter p(&img);
        DrawBevelRect(&p, QRectF(0, 0, 40, 40), Qt::red, Qt::blue);
    }
    // The outline runs along pixel row/column 0 (inset by half a unit).
    int redLeft = 0, gapsLeft = 0, blueTop = 0;
    // The scan skips three pixels at each end, because both colours can meet at the corners.
    // Pixels are counted over the whole edge since the exact start of each dash is not fixed.
    for (int y = 3; y < 37; ++y) {
        const QColor c = img.pixelColor(0, y);
        if (c.red() > 200 && c.green() < 80)
            ++redLeft;
        else if (c == Qt::white)
            ++gapsLeft;
    }
    for (int x = 3; x < 37; ++x) {
        const QColor c = img.pixelColor(x, 0);
        if (c.blue() > 200 && c.red() < 80)
            ++blueTop;
    }
    EXPECT_GT(redLeft, 10);
    EXPECT_GT(gapsLeft, 3); // dashed
    EXPECT_GT(blueTop, 10);
    EXPECT_EQ(img.pixelColor(20, 20), QColor(Qt::white));
    // A single pixel may fall on a dash or a gap, so both are accepted; the second colour, blue,
    // would fail because it has no red.
    const QColor right = img.pixelColor(39, 4);
    EXPECT_TRUE(right == Qt::white || right.red() > 200);

    QImage same = blank(40, 40);
    {
        QPainter p(&same);
        DrawBevelRect(&p, QRectF(0, 0, 40, 40), Qt::red, Qt::red);
    }
    // With equal colours the bottom edge must be drawn as well, not only the left and top.
    int redBottom = 0;
    for (int x = 3; x < 37; ++x)
        if (same.pixelColor(x, 39).red() > 200 && same.pixelColor(x, 39).green() < 80)
            ++redBottom;
    EXPECT_GT(redBottom, 10);
}

TEST(DrawGridLines, CentreLinesMajorLinesAndFaintLines)
{
    StrokeBrush stroke(BrushKind::Solid, Qt::black);
    QImage img = blank(100, 100);
    {
        QPainter p(&img);
        // step 10, every second line major
        DrawGridLines(&p, stroke, 100, 100, 10, 2, 1);
    }
    // centre line: 2 units from x = 50 + 1 (thickness / 2) around 51
    EXPECT_LT(grey(img, 50, 5), 40);
    EXPECT_LT(grey(img, 51, 5), 40);
    // a major line at 50 + 20 + 0.5 and a faint one at 50 + 10 + 0.5
    EXPECT_LT(grey(img, 70, 5), 120);
    // The faint line must lie between the two limits: lighter than a major line, yet darker than
    // bare paper.
    EXPECT_GT(grey(img, 60, 5), 120);
    EXPECT_LT(grey(img, 60, 5), 240);
    // mirrored to the left
    EXPECT_LT(grey(img, 30, 5), 120);
    // and horizontally
    EXPECT_LT(grey(img, 5, 70), 120);
    // A point between the lines in both directions stays background.
    EXPECT_GT(grey(img, 55, 55), 240);

    QImage none = blank(20, 20);
    {
        QPainter p(&none);
        StrokeBrush hidden(BrushKind::None, Qt::black);
        DrawGridLines(&p, hidden, 20, 20, 5, 2, 1);
        DrawGridLines(&p, stroke, 20, 20, 0, 2, 1);  // no step: nothing, and no endless loop
        DrawGridLines(&p, stroke, 20, 20, -3, 2, 1);
    }
    // Comparing whole images proves that none of the three calls left even one pixel.
    EXPECT_EQ(none, blank(20, 20));
}

TEST(FormPointToScreen, AddsTheViewsScreenPositionOrNothing)
{
    Scene scene;
    scene.setSceneRect(0, 0, 100, 100);
    auto *r = new Rectangle;
    scene.addItem(r);
    EXPECT_EQ(FormPointToScreen(r, {10, 20}), QPointF(10, 20)); // no view
    EXPECT_EQ(FormPointToScreen(nullptr, {1, 2}), QPointF(1, 2));
    SceneView view(&scene);
    view.resize(100, 100);
    view.move(200, 300);
    view.show();
    // The expected point comes from the viewport and not from the 200, 300 passed to move, because
    // a window frame or view border can shift the contents.
    const QPointF expected = view.viewport()->mapToGlobal(QPointF(10, 20));
    EXPECT_EQ(FormPointToScreen(r, {10, 20}), expected);
}

TEST(DesignerHelpers, ExpanderHeaderAndToggleLook)
{
    QWidget expander;
    // The height falls back to 25 when there is no header button or no expander at all; otherwise
    // the height of the child tool button counts.
    EXPECT_EQ(GetExpanderHeaderHeight(&expander), 25);
    EXPECT_EQ(GetExpanderHeaderHeight(nullptr), 25);
    auto *header = new QToolButton(&expander);
    header->setFixedHeight(31);
    EXPECT_EQ(GetExpanderHeaderHeight(&expander), 31);

    QWidget frame;
    auto *on = new QToolButton(&frame);
    on->setCheckable(true);
    on->setChecked(true);
    auto *off = new QToolButton(&frame);
    off->setCheckable(true);
    auto *skipped = new QToolButton(&frame);
    skipped->setCheckable(true);
    skipped->setChecked(true);
    // The tag 100 takes a button out of the restyling. This one is checked, so without the tag it
    // would get the same look as the first.
    skipped->setProperty("tag", 100);
    UpdateToggleButtonsLook(&frame);
    // Only a fragment of each style sheet is looked for, so other parts of the look can change
    // without breaking the test.
    EXPECT_TRUE(on->styleSheet().contains("120"));
    EXPECT_TRUE(off->styleSheet().contains("transparent"));
    EXPECT_TRUE(skipped->styleSheet().isEmpty());
}
