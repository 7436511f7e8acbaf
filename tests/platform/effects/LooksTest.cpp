// What each effect's look promises, checked on the pixels of rendered
// controls.
#include "EffectTestSupport.h"

#include "platform/ui/effects/BlurEffects.h"
#include "platform/ui/effects/ColourEffects.h"
#include "platform/ui/effects/LayerEffects.h"
#include "platform/ui/effects/StylizeEffects.h"

#include <QtMath>

#include <gtest/gtest.h>

#include <cmath>

using namespace vt::ui;
using namespace vt::ui::test;

namespace {

// One control on a transparent scene.
struct Stage
{
    // The scene takes ownership of the control in addItem, so the pointer below is valid as long
    // as the Stage lives and must not be deleted.
    Scene scene;
    SampleControl *control;

    Stage(QRectF bounds, QColor colour, SampleControl::Look look = SampleControl::Look::Solid, QSizeF size = {300, 300})
    {
        scene.setSceneRect(QRectF(QPointF(0, 0), size));
        control = new SampleControl(colour, look);
        control->setBounds(bounds);
        scene.addItem(control);
    }
    // May be called repeatedly: each call renders afresh, which lets a test compare the control
    // before and after a change.
    QImage shot() { return renderScene(scene); }
};

} // namespace

// The shadow's coverage is centred Distance away from the control in
// Direction (clockwise from the x axis, y pointing down).
TEST(ShadowLook, LiesAtItsDistanceAndDirection)
{
    struct Case
    {
        double distance;
        double direction;
    };
    // Most cases move the shadow clear of the 40 px control. At 45 px and 45 degrees it moves just
    // 31.8 px per axis, so the control hides a corner of about 8 by 8 px. For a hard-edged shadow
    // that shifts the measured centre by some 0.7 px, still within the tolerance of 1.
    for (const Case c : {Case{50, 0}, Case{50, 90}, Case{60, 225}, Case{45, 45}, Case{70, 180}}) {
        SCOPED_TRACE(QStringLiteral("%1 at %2").arg(c.distance).arg(c.direction).toStdString());
        Stage s(QRectF(130, 130, 40, 40), Qt::white);
        auto *shadow = new ShadowEffect(s.control);
        shadow->setDistance(c.distance);
        shadow->setDirection(c.direction);
        shadow->setSoftness(0.2);
        shadow->setOpacity(1);
        const QImage img = s.shot();
        // Shadow pixels are dark; the white control covers its own place.
        const QPointF centre = coverageCentre(img, [&](int x, int y) { return qRed(img.pixel(x, y)) < 100; });
        // With y pointing down, a positive sine moves the shadow down: 50 at 90 degrees puts its
        // centre at (150, 200), as the control spans 130 to 170. Empty pixels also pass the
        // darkness test above, but their zero alpha gives them no weight.
        const double a = qDegreesToRadians(c.direction);
        EXPECT_NEAR(centre.x(), 150 + c.distance * std::cos(a), 1.0);
        EXPECT_NEAR(centre.y(), 150 + c.distance * std::sin(a), 1.0);
    }
}

TEST(GlowLook, HaloAroundTheOutlineInItsColour)
{
    Stage s(QRectF(100, 100, 100, 100), Qt::white);
    auto *glow = new GlowEffect(s.control);
    glow->setGlowColor(QColor(0, 0, 255));
    const QImage img = s.shot();
    // Three pixels left of the control's edge at x 100. Softness is not set, so the glow's
    // starting value has to reach this far and yet end before x 50.
    const QRgb near = img.pixel(97, 150);
    EXPECT_GT(qAlpha(near), 128);
    EXPECT_GT(qBlue(near), qRed(near) * 4);
    EXPECT_EQ(qAlpha(img.pixel(50, 150)), 0) << "the glow fades out";
    EXPECT_EQ(img.pixel(150, 150), qRgb(255, 255, 255)) << "the control is unchanged";
}

TEST(InnerGlowLook, TintsTheEdgeInsideAndLeavesTheMiddle)
{
    Stage s(QRectF(50, 50, 200, 200), Qt::white);
    auto *glow = new InnerGlowEffect(s.control);
    glow->setGlowColor(QColor(255, 0, 0));
    glow->setSoftness(0.3);
    const QImage img = s.shot();
    // The second column inside the edge at x 50. On white, a red tint shows as a loss of blue and
    // green, so red is compared with blue.
    const QRgb edge = img.pixel(51, 150);
    EXPECT_EQ(qAlpha(edge), 255);
    EXPECT_GT(qRed(edge), qBlue(edge) + 100);
    EXPECT_EQ(img.pixel(150, 150), qRgb(255, 255, 255));
    EXPECT_EQ(qAlpha(img.pixel(48, 150)), 0) << "nothing outside";
}

// A blur moves colour around without adding or losing any of it.
TEST(BlurLook, KeepsTheMeanColour)
{
    for (const char *cls : {"blur", "box", "directional", "radial"}) {
        SCOPED_TRACE(cls);
        Stage s(QRectF(80, 80, 140, 140), Qt::white, SampleControl::Look::Picture);
        // Taken before an effect exists. Premultiplied sums suit this check: colour spread thinly
        // over transparent pixels still adds up to the same total, which straight colour values
        // would not.
        const auto before = channelSums(s.shot());
        Effect *e = nullptr;
        // The setters belong to the concrete classes, so the new effect is cast back from the base
        // pointer it was just assigned to.
        if (QByteArray(cls) == "blur")
            static_cast<BlurEffect *>(e = new BlurEffect(s.control))->setSoftness(1.0);
        else if (QByteArray(cls) == "box")
            static_cast<BoxBlurEffect *>(e = new BoxBlurEffect(s.control))->setBlurAmount(2);
        else if (QByteArray(cls) == "directional")
            static_cast<DirectionalBlurEffect *>(e = new DirectionalBlurEffect(s.control))->setAngle(30);
        else
            static_cast<RadialBlurEffect *>(e = new RadialBlurEffect(s.control))->setBlurAmount(0.5);
        const auto after = channelSums(s.shot());
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(after[size_t(c)] / before[size_t(c)], 1.0, 0.02) << "channel " << c;
    }
}

TEST(MonochromeLook, EveryPixelGrey)
{
    Stage s(QRectF(50, 50, 200, 120), Qt::white, SampleControl::Look::Picture);
    // Constructing the effect with the control is enough to apply it, so the pointer is not kept.
    new MonochromeEffect(s.control);
    const QImage img = s.shot();
    int coloured = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = img.pixel(x, y);
            // Transparent pixels are 0 in all channels and pass as grey. The alpha check at the
            // end rules out an empty picture passing.
            if (qRed(p) != qGreen(p) || qGreen(p) != qBlue(p))
                ++coloured;
        }
    EXPECT_EQ(coloured, 0);
    EXPECT_GT(qAlpha(img.pixel(150, 110)), 0);
}

// BlockCount blocks across the width, each one flat.
TEST(PixelateLook, FlatBlocksAcrossTheWidth)
{
    // 160 px over 4 blocks makes squares of 40, and the height of 80 holds two rows of them. The
    // grid starts at the control's corner, so block 2,1 begins at (120, 80).
    Stage s(QRectF(40, 40, 160, 80), Qt::white, SampleControl::Look::Picture);
    auto *pixelate = new PixelateEffect(s.control);
    pixelate->setBlockCount(4);
    const QImage img = s.shot();
    for (int by = 0; by < 2; ++by)
        for (int bx = 0; bx < 4; ++bx) {
            const int x0 = 40 + bx * 40;
            const int y0 = 40 + by * 40;
            const QRgb first = img.pixel(x0, y0);
            for (int y = y0; y < y0 + 40; ++y)
                for (int x = x0; x < x0 + 40; ++x)
                    ASSERT_EQ(img.pixel(x, y), first) << "block " << bx << "," << by << " at " << x << "," << y;
        }
    // Guards against one flat colour over the whole control, which would satisfy the loop.
    EXPECT_NE(img.pixel(40, 40), img.pixel(80, 40));
}

// The mirror: the row just under the control (plus Offset) repeats its
// bottom row at Opacity, fading further down.
TEST(ReflectionLook, MirrorsTheBottomRowsBelow)
{
    Stage s(QRectF(50, 50, 100, 60), Qt::white, SampleControl::Look::Picture);
    // Rendered without the effect, as the reference for both the mirrored row and the untouched
    // control.
    const QImage plain = s.shot();
    auto *reflection = new ReflectionEffect(s.control);
    reflection->setReflectionOffset(10);
    reflection->setOpacity(0.5);
    reflection->setLength(0.5);
    const QImage img = s.shot();
    // Row 2 of the 30 mirrored rows shows row 2 from the bottom, at half
    // strength less the fade over the rows above it.
    const double f = 0.5 * (1.0 - 2.5 / 30.0);
    // The range stays 10 px inside the control's sides, away from most of the rounded corners.
    for (int x = 60; x < 140; x += 7) {
        // The control ends at row 110 and the gap of 10 puts the mirror's first row at 120. Row
        // 122 is therefore mirror row 2 and repeats row 109 - 2 = 107. The factor is 0.5 * (1 -
        // 2.5 / 30), about 0.458, so an alpha of 255 should come out near 117. Green scales by it
        // as well because the pixels are premultiplied.
        const QRgb bottom = plain.pixel(x, 107);
        const QRgb mirror = img.pixel(x, 122);
        EXPECT_NEAR(qAlpha(mirror), qAlpha(bottom) * f, 2) << x;
        EXPECT_NEAR(qGreen(mirror), qGreen(bottom) * f, 2) << x;
    }
    EXPECT_GT(qAlpha(img.pixel(100, 125)), qAlpha(img.pixel(100, 145)));
    EXPECT_EQ(qAlpha(img.pixel(100, 115)), 0) << "the gap of Offset";
    // Half of the 60 px height is 30 rows, 120 to 149.
    EXPECT_EQ(qAlpha(img.pixel(100, 152)), 0) << "Length ends the mirror";
    // The area down to the control's bottom edge must match exactly, with no tolerance.
    EXPECT_EQ(differingPixels(img.copy(0, 0, 300, 110), plain.copy(0, 0, 300, 110)), 0);
}

TEST(ColourLooks, HueAndContrastMoveColoursAsNamed)
{
    {
        Stage s(QRectF(50, 50, 50, 50), QColor(255, 0, 0));
        auto *hue = new HueAdjustEffect(s.control);
        hue->setHue(2.0 / 3.0); // 120 degrees: red to green
        const QRgb p = s.shot().pixel(75, 75);
        EXPECT_GT(qGreen(p), qRed(p));
        EXPECT_GT(qGreen(p), qBlue(p));
    }
    struct Case
    {
        int grey;
        double contrast;
        double brightness;
        int want;
    };
    // Contrast scales the distance from mid grey and brightness then adds a share of 255. Grey 64
    // at contrast 2 gives 128 - 2 * 64 = 0, and at contrast 1 with brightness 0.5 it gives 64 +
    // 127.5, about 191. Contrast 0 turns any grey into 128.
    for (const Case c : {Case{128, 1.5, 0, 128}, Case{64, 2, 0, 0}, Case{191, 2, 0, 255}, Case{64, 1, 0.5, 191},
                         Case{200, 0, 0, 128}}) {
        SCOPED_TRACE(c.grey);
        Stage s(QRectF(50, 50, 50, 50), QColor(c.grey, c.grey, c.grey));
        auto *e = new ContrastEffect(s.control);
        e->setContrast(c.contrast);
        e->setBrightness(c.brightness);
        EXPECT_NEAR(qRed(s.shot().pixel(75, 75)), c.want, 2);
    }
}

// Rows sway by at most the amplitude (WaveSize / 14) and Time moves the wave.
TEST(WaveLook, SwaysWithinItsAmplitudeAndMovesWithTime)
{
    Stage s(QRectF(100, 40, 100, 200), Qt::white);
    auto *wave = new WaveEffect(s.control);
    wave->setWaveSize(56); // amplitude 4
    const QImage a = s.shot();
    // Start values beyond the scanned range, so the first covered pixel replaces both. If nothing
    // were drawn, left would stay 300 and fail below.
    int left = 300;
    int right = 0;
    // Skips 20 rows at the top and bottom of the control, and scans 20 px past each side so that
    // too wide a sway is seen.
    for (int y = 60; y < 220; ++y)
        for (int x = 80; x < 220; ++x)
            if (qAlpha(a.pixel(x, y)) > 128) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    // The outermost left edge should be 100 - 4 = 96 and the last column on the right 199 + 4 =
    // 203, each allowed one pixel of error. The lower bounds on the sway matter too: a wave that
    // did not move the rows would fail.
    EXPECT_GE(left, 100 - 5);
    EXPECT_LE(left, 100 - 3);
    EXPECT_GE(right, 199 + 3);
    EXPECT_LE(right, 199 + 5);
    wave->setTime(14); // a quarter wave later
    EXPECT_GT(differingPixels(a, s.shot()), 100);
}

TEST(SketchLooks, PaperSketchDrawsEdgesOnPaperAndPencilKeepsTheShape)
{
    {
        Stage s(QRectF(50, 50, 200, 100), Qt::white, SampleControl::Look::Picture);
        new PaperSketchEffect(s.control);
        const QImage img = s.shot();
        // Point (50, 80) within the control, below the white circle, which ends at 67, and left of
        // the text, which starts at 90.
        const QRgb flat = img.pixel(100, 130); // inside the gradient, far from edges
        EXPECT_GT(qRed(flat), 200);
        EXPECT_GT(qRed(flat), qBlue(flat)) << "warm paper";
        int darkest = 255;
        // The box starts at 0.55 of the 200 px width, so at x 160, and row 75 lies within its
        // height of 70 to 95. Taking the darkest of ten columns leaves the line free to fall a
        // little inside the edge.
        for (int x = 160; x < 170; ++x) // the left edge of the green box
            darkest = std::min(darkest, qRed(img.pixel(x, 75)));
        EXPECT_LT(darkest, 150) << "a pencil line on the edge";
    }
    {
        Stage s(QRectF(50, 50, 200, 100), QColor(30, 120, 220));
        new PencilStrokeEffect(s.control);
        const QImage img = s.shot();
        EXPECT_EQ(qAlpha(img.pixel(45, 100)), 0) << "nothing drawn outside";
        EXPECT_EQ(qAlpha(img.pixel(150, 100)), 255);
        // The fill has far more blue than red, so this order must survive the strokes, while the
        // exact shade may change.
        EXPECT_GT(qBlue(img.pixel(150, 100)), qRed(img.pixel(150, 100))) << "keeps its colour";
    }
}
