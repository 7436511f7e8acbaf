// The image filters the effects are made of, on small synthetic pictures.
#include "EffectTestSupport.h"

#include "platform/ui/effects/ImageFilters.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vt::ui;
using namespace vt::ui::test;

namespace {

QImage transparent(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

struct Spread
{
    double total = 0;
    double cx = 0, cy = 0;
    double sdX = 0, sdY = 0;
};

// Total, centre and deviation of an image's coverage.
Spread spreadOf(const QImage &img)
{
    Spread s;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const double a = qAlpha(img.pixel(x, y));
            s.total += a;
            s.cx += a * (x + 0.5);
            s.cy += a * (y + 0.5);
        }
    s.cx /= s.total;
    s.cy /= s.total;
    double vx = 0, vy = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const double a = qAlpha(img.pixel(x, y));
            vx += a * (x + 0.5 - s.cx) * (x + 0.5 - s.cx);
            vy += a * (y + 0.5 - s.cy) * (y + 0.5 - s.cy);
        }
    s.sdX = std::sqrt(vx / s.total);
    s.sdY = std::sqrt(vy / s.total);
    return s;
}

bool premultipliedEverywhere(const QImage &img)
{
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = img.pixel(x, y);
            if (qRed(p) > qAlpha(p) || qGreen(p) > qAlpha(p) || qBlue(p) > qAlpha(p))
                return false;
        }
    return true;
}

} // namespace

// A white block blurred: the coverage keeps its total and its centre, and
// spreads by the deviation asked for. The deviations cover the direct
// kernel, the boxes and every level of the reduced copies; the block grows
// with the blur so that the blurred values stay well above one level.
TEST(GaussianBlur, SpreadsLikeAGaussianAndKeepsTotalAndCentre)
{
    for (double sigma : {0.5, 1.0, 1.5, 2.5, 4.0, 7.0, 12.0, 30.0}) {
        SCOPED_TRACE(sigma);
        const int block = 4 + 2 * int(sigma);
        const int size = int(8 * sigma) + 2 * block + 41;
        QImage img = transparent(size, size);
        const int c = (size - block) / 2;
        QPainter(&img).fillRect(c, c, block, block, Qt::white);
        const Spread before = spreadOf(img);

        filters::gaussianBlur(img, sigma, sigma);
        const Spread after = spreadOf(img);
        EXPECT_NEAR(after.total / before.total, 1.0, 0.02);
        EXPECT_NEAR(after.cx, before.cx, 0.3);
        EXPECT_NEAR(after.cy, before.cy, 0.3);
        const double expected = std::sqrt(sigma * sigma + before.sdX * before.sdX);
        EXPECT_NEAR(after.sdX / expected, 1.0, 0.12);
        EXPECT_NEAR(after.sdY / expected, 1.0, 0.12);
        EXPECT_TRUE(premultipliedEverywhere(img));
    }
}

TEST(GaussianBlur, DeviationMayDifferPerAxis)
{
    QImage img = transparent(121, 121);
    QPainter(&img).fillRect(59, 59, 3, 3, Qt::white);
    filters::gaussianBlur(img, 8.0, 1.0);
    const Spread s = spreadOf(img);
    EXPECT_NEAR(s.sdX, 8.0, 1.0);
    EXPECT_NEAR(s.sdY, 1.2, 0.4);
}

// Far from the edges a flat colour stays exactly that colour: no drift from
// rounding, at any size of blur.
TEST(GaussianBlur, FlatColourStaysFlat)
{
    for (double sigma : {0.7, 1.8, 3.0, 9.0, 20.0}) {
        SCOPED_TRACE(sigma);
        QImage img(200, 200, QImage::Format_ARGB32_Premultiplied);
        img.fill(qPremultiply(qRgba(200, 100, 30, 180)));
        const QRgb want = img.pixel(0, 0);
        filters::gaussianBlur(img, sigma, sigma);
        const int m = filters::gaussianReach(sigma) + 2;
        for (int y = m; y < 200 - m; y += 7)
            for (int x = m; x < 200 - m; x += 7) {
                const QRgb p = img.pixel(x, y);
                ASSERT_LE(std::abs(qAlpha(p) - qAlpha(want)), 1) << x << "," << y;
                ASSERT_LE(std::abs(qRed(p) - qRed(want)), 1) << x << "," << y;
                ASSERT_LE(std::abs(qBlue(p) - qBlue(want)), 1) << x << "," << y;
            }
    }
}

TEST(GaussianBlur, MasksBlurLikeColour)
{
    QImage mask(61, 61, QImage::Format_Alpha8);
    mask.fill(0);
    mask.scanLine(30)[30] = 255;
    filters::gaussianBlur(mask, 3.0, 3.0);
    int total = 0;
    for (int y = 0; y < 61; ++y)
        for (int x = 0; x < 61; ++x)
            total += mask.constScanLine(y)[x];
    EXPECT_NEAR(total, 255, 12);
    EXPECT_GT(mask.constScanLine(30)[30], mask.constScanLine(30)[33]);
    EXPECT_EQ(mask.constScanLine(30)[33], mask.constScanLine(33)[30]);
}

TEST(BoxBlur, OnePixelBecomesAFlatSquare)
{
    QImage img = transparent(21, 21);
    img.setPixel(10, 10, 0xffffffff);
    filters::boxBlur(img, 2, 2);
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 21; ++x) {
            const bool inside = std::abs(x - 10) <= 2 && std::abs(y - 10) <= 2;
            EXPECT_EQ(qAlpha(img.pixel(x, y)), inside ? 10 : 0) << x << "," << y;
        }
}

// A point smears along the direction only, over about the length asked.
TEST(DirectionalBlur, SmearsAlongTheAngleOnly)
{
    struct Case
    {
        double angle;
        bool horizontal;
    };
    for (const Case c : {Case{0, true}, Case{90, false}, Case{180, true}}) {
        SCOPED_TRACE(c.angle);
        QImage img = transparent(81, 81);
        QPainter(&img).fillRect(38, 38, 4, 4, Qt::white);
        const Spread before = spreadOf(img);
        filters::directionalBlur(img, c.angle, 24.0);
        const Spread after = spreadOf(img);
        EXPECT_NEAR(after.total / before.total, 1.0, 0.03);
        // A flat run of length L has deviation L / sqrt(12).
        const double along = std::sqrt(24.0 * 24.0 / 12.0 + before.sdX * before.sdX);
        EXPECT_NEAR(c.horizontal ? after.sdX : after.sdY, along, 1.5);
        EXPECT_NEAR(c.horizontal ? after.sdY : after.sdX, before.sdY, 0.3);
        EXPECT_NEAR(after.cx, before.cx, 0.6);
        EXPECT_NEAR(after.cy, before.cy, 0.6);
    }
}

// Each pixel takes the mean of the ray between 0.8 and 1.2 of its distance:
// a point 61.5 px from the centre shows from 61.5/1.2 to 61.5/0.8 px.
TEST(ZoomBlur, StreaksRunAlongRaysFromTheCentre)
{
    QImage img = transparent(201, 201);
    QPainter(&img).fillRect(160, 99, 3, 3, Qt::white);
    const double before = spreadOf(img).total;
    filters::zoomBlur(img, QPointF(100.5, 100.5), 0.4);
    const Spread s = spreadOf(img);
    EXPECT_NEAR(s.cy, 100.5, 0.5);
    EXPECT_LT(s.sdY, 1.5);
    // Gathering along rays stretches a point's streak outward, so its total
    // grows a little (the mean of 1/k^2 over k in 0.8..1.2 is 1.04); a flat
    // area keeps its value.
    EXPECT_GT(s.total / before, 0.97);
    EXPECT_LT(s.total / before, 1.15);
    for (int d : {54, 62, 73})
        EXPECT_GT(qAlpha(img.pixel(100 + d, 100)), 0) << d;
    for (int d : {46, 82})
        EXPECT_EQ(qAlpha(img.pixel(100 + d, 100)), 0) << d;
}

// Blocks are flat and hold the mean of what they cover; the grid starts at
// the origin given.
TEST(Pixelate, FlatBlocksOfTheMean)
{
    QImage img = transparent(40, 20);
    {
        QPainter p(&img);
        p.fillRect(3, 0, 1, 20, QColor(255, 0, 0));   // inside the block x 3..12
        p.fillRect(13, 0, 10, 20, QColor(0, 0, 255)); // the whole block 13..22
    }
    filters::pixelate(img, QPointF(3, 0), 10.0);
    for (int y = 0; y < 20; ++y) {
        EXPECT_EQ(img.pixel(0, y), 0u);                     // block -7..2: empty
        EXPECT_EQ(qRed(img.pixel(3, y)), qRed(img.pixel(12, y)));
        EXPECT_NEAR(qAlpha(img.pixel(7, y)), 26, 1);        // one column of ten
        EXPECT_EQ(img.pixel(13, y), img.pixel(22, y));
        EXPECT_EQ(qBlue(img.pixel(17, y)), 255);
        EXPECT_EQ(img.pixel(23, y), 0u);
    }
}

TEST(ColourMatrix, KnownColoursAndPremultiplication)
{
    struct Case
    {
        const char *what;
        filters::ColourMatrix m;
        QRgb in;
        QRgb want;  // straight colour
        int tolerance;
    };
    const Case cases[] = {
        {"grey of red", filters::greyscale(), qRgb(255, 0, 0), qRgb(76, 76, 76), 1},
        {"grey of white", filters::greyscale(), qRgb(255, 255, 255), qRgb(255, 255, 255), 1},
        {"no turn", filters::hueRotation(0), qRgb(10, 200, 90), qRgb(10, 200, 90), 1},
        {"full turn", filters::hueRotation(360), qRgb(10, 200, 90), qRgb(10, 200, 90), 1},
        {"neutral contrast", filters::contrastBrightness(1, 0), qRgb(10, 200, 90), qRgb(10, 200, 90), 1},
        {"double contrast", filters::contrastBrightness(2, 0), qRgb(64, 128, 191), qRgb(0, 128, 255), 2},
        {"brighter black", filters::contrastBrightness(1, 0.5), qRgb(0, 0, 0), qRgb(128, 128, 128), 1},
        {"half see-through grey", filters::greyscale(), qRgba(255, 255, 0, 128), qRgba(226, 226, 226, 128), 2},
        {"brighter see-through", filters::contrastBrightness(1, 1), qRgba(100, 0, 0, 100), qRgba(255, 255, 255, 100), 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QImage img(1, 1, QImage::Format_ARGB32_Premultiplied);
        img.setPixel(0, 0, qPremultiply(c.in));
        filters::applyColourMatrix(img, c.m);
        const QRgb pre = img.pixel(0, 0);
        EXPECT_LE(qRed(pre), qAlpha(pre));
        EXPECT_LE(qGreen(pre), qAlpha(pre));
        EXPECT_LE(qBlue(pre), qAlpha(pre));
        const QRgb got = qUnpremultiply(pre);
        EXPECT_EQ(qAlpha(got), qAlpha(c.want));
        EXPECT_NEAR(qRed(got), qRed(c.want), c.tolerance);
        EXPECT_NEAR(qGreen(got), qGreen(c.want), c.tolerance);
        EXPECT_NEAR(qBlue(got), qBlue(c.want), c.tolerance);
    }
    // A third of a turn takes red to green, luminance kept.
    QImage red(1, 1, QImage::Format_ARGB32_Premultiplied);
    red.setPixel(0, 0, qRgb(255, 0, 0));
    filters::applyColourMatrix(red, filters::hueRotation(120));
    EXPECT_GT(qGreen(red.pixel(0, 0)), qRed(red.pixel(0, 0)));
    EXPECT_GT(qGreen(red.pixel(0, 0)), qBlue(red.pixel(0, 0)));
}

TEST(Colourize, CoverageTimesGainClampsAtTheColour)
{
    QImage mask(3, 1, QImage::Format_Alpha8);
    mask.scanLine(0)[0] = 255;
    mask.scanLine(0)[1] = 128;
    mask.scanLine(0)[2] = 0;
    const QImage out = filters::colourize(mask, QColor(0, 255, 0, 128), 2.0);
    EXPECT_EQ(out.pixel(0, 0), qPremultiply(qRgba(0, 255, 0, 128)));
    EXPECT_NEAR(qAlpha(out.pixel(1, 0)), 128, 1);
    EXPECT_EQ(out.pixel(2, 0), 0u);
}
