// How a picture fills its control: every piece DrawBitmap hands to the
// canvas, for the wrap modes, alignments, margins and target sizes.
#include "scene/controls/VtImage.h"

#include <gtest/gtest.h>

#include <QStringList>

using vt::scene::BitmapCanvas;
using vt::scene::TvtImage;

namespace {

// Tests the geometry of TvtImage::DrawBitmap without painting anything. A recording canvas turns
// each piece it is handed into text, and the joined text is compared with the string in a table
// row. The order of the pieces therefore counts as much as their rectangles, and a change in
// drawing order fails the test even if the picture would look the same. Each row holds all the
// inputs for one call and runs as a test of its own, with a new image and canvas.
QString num(qreal v)
{
    // Six significant digits without trailing zeros: 40 gives "40", while an unrounded third of
    // 100 would give "33.3333" and so show up against an expected "33".
    return QString::number(v, 'g', 6);
}

// Gives x, y, width and height, not the right and bottom edges.
QString rectText(const QRectF &r)
{
    return QStringLiteral("%1,%2,%3,%4").arg(num(r.x()), num(r.y()), num(r.width()), num(r.height()));
}

// Each piece as "source>target:n" (nearest) or ":s" (smooth).
class RecordingCanvas final : public BitmapCanvas
{
public:
    QStringList pieces;
    // Runs parallel to pieces, one entry for each call.
    QList<qreal> opacities;
    // The image itself is ignored; only the rectangles, the opacity and the speed flag are
    // recorded.
    void DrawBitmap(const QImage &, const QRectF &source, const QRectF &target, qreal opacity,
                    bool highSpeed) override
    {
        pieces << rectText(source) + QLatin1Char('>') + rectText(target) + (highSpeed ? QStringLiteral(":n")
                                                                                      : QStringLiteral(":s"));
        opacities << opacity;
    }
};

// Left {} in a table row, all four stay 0 and the picture is drawn whole by its wrap mode. A
// single margin above 0 is enough to switch to nine-slice, as the last row shows.
struct Margins
{
    qreal l = 0, t = 0, r = 0, b = 0;
};

// Rows fill this by position, so the order of the fields must match the table.
struct DrawCase
{
    const char *name;
    // The picture's own width and height.
    int pw, ph;
    TvtImage::TvtImageWrapMode mode;
    TvtImage::TYImageAlign h, v;
    QRectF R;
    Margins margins;
    // How the edges are filled; the centre follows mode instead. Rows without margins pass Stretch
    // here merely to fill the place.
    TvtImage::TvtImageWrapMode marginMode;
    bool highSpeed;
    // Pieces in drawing order, separated by one space; empty when nothing may be drawn.
    const char *expected;
};

using W = TvtImage::TvtImageWrapMode;
// Near is left or top and far is right or bottom: a 40 x 20 picture in R100 lands at 0,0 or at
// 60,30.
constexpr auto N = TvtImage::iaNear;
constexpr auto C = TvtImage::iaCenter;
constexpr auto F = TvtImage::iaFar;
const QRectF R100(0, 0, 100, 50);
const QRectF Zero(0, 0, 0, 0);

// Worked rows: "stretchfit odd overflow" scales 33 x 10 by the larger of 100/33 and 50/10, giving
// 165 x 50, and the offset (100 - 165) / 2 = -32.5 becomes -32. "tile cut by the control" has
// Trunc(100 / 40) + 1 = 3 columns and Trunc(50 / 20) + 1 = 3 rows, listed column by column, the
// last column 20 wide. With an exact multiple the extra column and row have no area and are left
// out. Nine-slice pieces come as bottom-right, top-left, top-right and bottom-left corner, then
// top, left, right, bottom and centre.
const DrawCase kCases[] = {
    // Original: at its own size, cut to what R shows, then aligned.
    {"original small near", 40, 20, W::Original, N, N, R100, {}, W::Stretch, false, "0,0,40,20>0,0,40,20:s"},
    {"original small far", 40, 20, W::Original, F, F, R100, {}, W::Stretch, false, "0,0,40,20>60,30,40,20:s"},
    {"original large centred", 160, 80, W::Original, C, C, R100, {}, W::Stretch, false,
     "0,0,100,50>-30,-15,100,50:s"},
    {"original large near, high speed", 160, 80, W::Original, N, N, R100, {}, W::Stretch, true,
     "0,0,100,50>0,0,100,50:n"},
    // Fit: shrinks a large picture, never enlarges a small one, rounds edges.
    {"fit small kept", 40, 20, W::Fit, C, C, R100, {}, W::Stretch, false, "0,0,40,20>30,15,40,20:s"},
    {"fit large shrunk, centred", 300, 100, W::Fit, N, C, R100, {}, W::Stretch, false, "0,0,300,100>0,8,100,33:s"},
    {"fit large shrunk, far", 300, 100, W::Fit, N, F, R100, {}, W::Stretch, false, "0,0,300,100>0,17,100,33:s"},
    // FitMax: fills the width or the height, also enlarging.
    {"fitmax small enlarged", 40, 20, W::FitMax, N, N, R100, {}, W::Stretch, false, "0,0,40,20>0,0,100,50:s"},
    {"fitmax square", 50, 50, W::FitMax, C, F, R100, {}, W::Stretch, false, "0,0,50,50>25,0,50,50:s"},
    // StretchFit: covers R; centre offsets truncate toward zero.
    {"stretchfit square", 50, 50, W::StretchFit, C, C, R100, {}, W::Stretch, false, "0,0,50,50>0,-25,100,100:s"},
    {"stretchfit far", 30, 10, W::StretchFit, F, F, R100, {}, W::Stretch, false, "0,0,30,10>-50,0,150,50:s"},
    {"stretchfit odd overflow", 33, 10, W::StretchFit, C, C, R100, {}, W::Stretch, false,
     "0,0,33,10>-32,0,165,50:s"},
    {"stretch", 40, 20, W::Stretch, F, F, R100, {}, W::Stretch, false, "0,0,40,20>0,0,100,50:s"},
    {"stretch high speed", 40, 20, W::Stretch, N, N, R100, {}, W::Stretch, true, "0,0,40,20>0,0,100,50:n"},
    {"center small", 40, 20, W::Center, F, C, R100, {}, W::Stretch, false, "0,0,40,20>60,15,40,20:s"},
    {"center large", 160, 80, W::Center, C, C, R100, {}, W::Stretch, false, "0,0,160,80>-30,-15,160,80:s"},
    // Tile: whole tiles from the local origin, columns and rows up to
    // Trunc(size / tile) + 1, each cut by R; always nearest; no alignment.
    {"tile cut by the control", 40, 20, W::Tile, C, C, R100, {}, W::Stretch, false,
     "0,0,40,20>0,0,40,20:n 0,0,40,20>0,20,40,20:n 0,0,40,10>0,40,40,10:n "
     "0,0,40,20>40,0,40,20:n 0,0,40,20>40,20,40,20:n 0,0,40,10>40,40,40,10:n "
     "0,0,20,20>80,0,20,20:n 0,0,20,20>80,20,20,20:n 0,0,20,10>80,40,20,10:n"},
    {"tile exact multiple", 50, 25, W::Tile, N, N, R100, {}, W::Stretch, false,
     "0,0,50,25>0,0,50,25:n 0,0,50,25>0,25,50,25:n 0,0,50,25>50,0,50,25:n 0,0,50,25>50,25,50,25:n"},
    {"tile with R off the origin", 40, 20, W::Tile, N, N, QRectF(10, 5, 50, 25), {}, W::Stretch, false,
     "0,0,30,15>0,0,30,15:n 0,0,30,10>0,20,30,10:n 0,0,20,15>40,0,20,15:n 0,0,20,10>40,20,20,10:n"},
    // Targets without area: the natural size stays where a scale would
    // divide by zero; modes that fill R draw nothing.
    {"zero R original", 40, 20, W::Original, N, N, Zero, {}, W::Stretch, false, ""},
    {"zero R fit", 40, 20, W::Fit, C, C, Zero, {}, W::Stretch, false, "0,0,40,20>-20,-10,40,20:s"},
    {"zero R fitmax", 40, 20, W::FitMax, N, N, Zero, {}, W::Stretch, false, "0,0,40,20>0,0,40,20:s"},
    {"zero R stretchfit", 40, 20, W::StretchFit, F, F, Zero, {}, W::Stretch, false, "0,0,40,20>-40,-20,40,20:s"},
    {"zero R stretch", 40, 20, W::Stretch, N, N, Zero, {}, W::Stretch, false, ""},
    {"zero R tile", 40, 20, W::Tile, N, N, Zero, {}, W::Stretch, false, ""},
    {"zero R center", 40, 20, W::Center, N, N, Zero, {}, W::Stretch, false, "0,0,40,20>0,0,40,20:s"},
    {"zero width fitmax", 40, 20, W::FitMax, C, C, QRectF(0, 0, 0, 50), {}, W::Stretch, false,
     "0,0,40,20>-20,15,40,20:s"},
    {"empty picture", 0, 0, W::Stretch, N, N, R100, {}, W::Stretch, false, ""},
    // Nine-slice: corners at their own size, edges and centre always nearest.
    {"margins stretched", 40, 20, W::Stretch, N, N, R100, {10, 5, 10, 5}, W::Stretch, false,
     "30,15,10,5>90,45,10,5:n 0,0,10,5>0,0,10,5:n 30,0,10,5>90,0,10,5:n 0,15,10,5>0,45,10,5:n "
     "10,0,20,5>10,0,80,5:n 0,5,10,10>0,5,10,40:n 30,5,10,10>90,5,10,40:n 10,15,20,5>10,45,80,5:n "
     "10,5,20,10>10,5,80,40:n"},
    {"margin tiles on the edges only", 40, 20, W::FitMax, C, C, QRectF(0, 0, 60, 30), {10, 5, 10, 5}, W::Tile, false,
     "30,15,10,5>50,25,10,5:n 0,0,10,5>0,0,10,5:n 30,0,10,5>50,0,10,5:n 0,15,10,5>0,25,10,5:n "
     "10,0,20,5>10,0,20,5:n 10,0,20,5>30,0,20,5:n "
     "0,5,10,10>0,5,10,10:n 0,5,10,10>0,15,10,10:n "
     "30,5,10,10>50,5,10,10:n 30,5,10,10>50,15,10,10:n "
     "10,15,20,5>10,25,20,5:n 10,15,20,5>30,25,20,5:n "
     "10,5,20,10>10,5,40,20:n"},
    // Cut last tiles: top and bottom squeeze the whole strip, left and
    // right cut it; the centre tiles are cut.
    {"margins and centre tiled", 40, 20, W::Tile, N, N, QRectF(0, 0, 95, 47), {10, 5, 10, 5}, W::Tile, false,
     "30,15,10,5>85,42,10,5:n 0,0,10,5>0,0,10,5:n 30,0,10,5>85,0,10,5:n 0,15,10,5>0,42,10,5:n "
     "10,0,20,5>10,0,20,5:n 10,0,20,5>30,0,20,5:n 10,0,20,5>50,0,20,5:n 10,0,20,5>70,0,15,5:n "
     "0,5,10,10>0,5,10,10:n 0,5,10,10>0,15,10,10:n 0,5,10,10>0,25,10,10:n 0,5,10,7>0,35,10,7:n "
     "30,5,10,10>85,5,10,10:n 30,5,10,10>85,15,10,10:n 30,5,10,10>85,25,10,10:n 30,5,10,7>85,35,10,7:n "
     "10,15,20,5>10,42,20,5:n 10,15,20,5>30,42,20,5:n 10,15,20,5>50,42,20,5:n 10,15,20,5>70,42,15,5:n "
     "10,5,20,10>10,5,20,10:n 10,5,20,10>10,15,20,10:n 10,5,20,10>10,25,20,10:n 10,5,20,7>10,35,20,7:n "
     "10,5,20,10>30,5,20,10:n 10,5,20,10>30,15,20,10:n 10,5,20,10>30,25,20,10:n 10,5,20,7>30,35,20,7:n "
     "10,5,20,10>50,5,20,10:n 10,5,20,10>50,15,20,10:n 10,5,20,10>50,25,20,10:n 10,5,20,7>50,35,20,7:n "
     "10,5,15,10>70,5,15,10:n 10,5,15,10>70,15,15,10:n 10,5,15,10>70,25,15,10:n 10,5,15,7>70,35,15,7:n"},
    {"margins as wide as the picture", 20, 20, W::Tile, N, N, QRectF(0, 0, 60, 60), {10, 10, 10, 10}, W::Tile, false,
     "10,10,10,10>50,50,10,10:n 0,0,10,10>0,0,10,10:n 10,0,10,10>50,0,10,10:n 0,10,10,10>0,50,10,10:n"},
    {"margins over a zero R", 40, 20, W::Stretch, N, N, Zero, {10, 5, 10, 5}, W::Stretch, false,
     "30,15,10,5>-10,-5,10,5:n 0,0,10,5>0,0,10,5:n 30,0,10,5>-10,0,10,5:n 0,15,10,5>0,-5,10,5:n"},
    {"one margin overrides the wrap mode", 40, 20, W::Original, N, N, R100, {0, 0, 10, 0}, W::Stretch, false,
     "30,0,10,20>90,0,10,50:n 0,0,30,20>0,0,90,50:n"},
};

class DrawBitmapTable : public ::testing::TestWithParam<DrawCase>
{
};

// The control is never given bounds, so the placement has to come from the rectangle passed to
// DrawBitmap.
TEST_P(DrawBitmapTable, Pieces)
{
    const DrawCase &c = GetParam();
    TvtImage img;
    img.SetWrapMode(c.mode);
    img.SetMarginWrapMode(c.marginMode);
    img.SethAlign(c.h);
    img.SetvAlign(c.v);
    img.SetHighSpeed(c.highSpeed);
    img.BitmapMargins()->set(c.margins.l, c.margins.t, c.margins.r, c.margins.b);
    // Only the size matters here. The picture is passed to the call directly, so the image's own
    // bitmap stays out of it.
    vt::ui::Bitmap picture;
    picture.setSize(c.pw, c.ph);

    RecordingCanvas canvas;
    // An opacity of 0.5 differs from both fully drawn and invisible, so a piece that failed to
    // pass it on would be noticed.
    img.DrawBitmap(canvas, c.R, 0.5, &picture);
    // Compared as std::string so that a failure prints both lists as readable text.
    EXPECT_EQ(canvas.pieces.join(QLatin1Char(' ')).toStdString(), std::string(c.expected)) << c.name;
    for (qreal o : canvas.opacities)
        EXPECT_DOUBLE_EQ(o, 0.5) << c.name;
}

INSTANTIATE_TEST_SUITE_P(WrapModes, DrawBitmapTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<DrawCase> &param) {
                             std::string n = param.param.name;
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names and needs them unique. "fit large shrunk, far" becomes
                             // "fit_large_shrunk__far", so two rows must not differ in punctuation
                             // alone. The cast is needed because isalnum is undefined for negative
                             // char values.
                             for (char &ch : n)
                                 if (!isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return n;
                         });

} // namespace
