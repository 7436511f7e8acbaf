/*
 * Turns the fraction t into a changed picture, rewriting v.image in place. The warps answer which
 * source point a destination pixel shows, so their formulas run backwards: subtracting a shift
 * moves the picture forward, and dividing by a zoom enlarges it. Their strength grows from 0 with
 * t, so the motion starts from the untouched picture, and a closing fade takes it to nothing.
 * Slide, circle and dissolve have no such fade and empty the picture by movement or coverage
 * instead. No method stores anything between calls, so the look follows from t and the visual
 * alone.
 */
#include "platform/ui/effects/Transitions.h"

#include "platform/ui/effects/ImageFilters.h"
#include "platform/ui/effects/PixelOps.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vt::ui {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// The frame a transition moves in: the control's picture inside the visual.
struct Frame
{
    float cx;     // centre, pixels
    float cy;
    float w;      // size of the control's picture, pixels
    float h;
    float reach;  // centre to corner
    float unit;   // pixels per local unit

    // A picture of 60 by 80 pixels has a reach of 50. The floor of 1 matters because the ripple
    // and the swirl divide by values derived from reach, which an empty picture would make zero.
    explicit Frame(const EffectVisual &v)
        : cx(float(v.sourceRect.x() + v.sourceRect.width() * 0.5))
        , cy(float(v.sourceRect.y() + v.sourceRect.height() * 0.5))
        , w(float(v.sourceRect.width()))
        , h(float(v.sourceRect.height()))
        , reach(std::max(1.0f, std::hypot(w, h) * 0.5f))
        , unit(float(v.pixels(1.0)))
    {
    }
};

// Turns a fraction into the 0..256 weight that pixel::scale and pixel::lerp expect, 0.5 becoming
// 128. Callers rely on the clamp and pass values outside 0..1.
uint32_t factor(float f) { return uint32_t(std::clamp(f, 0.0f, 1.0f) * 256.0f + 0.5f); }

void fade(QImage &img, float keep)
{
    const uint32_t f = factor(keep);
    // A weight of 256 leaves pixels unchanged, so the pass is skipped.
    if (f >= 256)
        return;
    pixel::transform(img, [f](int, int, uint32_t p) { return pixel::scale(p, f); });
}

// Premultiplied colour moved toward white by w (0..1), coverage kept.
uint32_t whiten(uint32_t p, uint32_t w)
{
    // Premultiplied white has all its colour channels equal to alpha, so blending toward it cannot
    // alter the coverage. The weight w is one from factor(), with 256 giving full white.
    const uint32_t a = p >> 24;
    const uint32_t white = (a << 24) | (a << 16) | (a << 8) | a;
    return pixel::lerp(p, white, w);
}

// Smooth value noise in [-1, 1] with cells of `cell` pixels.
float valueNoise(float x, float y, float cell, quint32 seed)
{
    const float gx = x / cell;
    const float gy = y / cell;
    // floor() rather than truncation, so that cells left of or above the origin are as wide as the
    // others.
    const float fx = std::floor(gx);
    const float fy = std::floor(gy);
    const int ix = int(fx);
    const int iy = int(fy);
    float tx = gx - fx;
    float ty = gy - fy;
    // Eases the weight so that its slope is zero at the cell borders; plain linear weights would
    // show the grid as creases. A weight of 0.25 becomes 0.156.
    tx = tx * tx * (3.0f - 2.0f * tx);
    ty = ty * ty * (3.0f - 2.0f * ty);
    const float a = filters::grain(ix, iy, seed);
    const float b = filters::grain(ix + 1, iy, seed);
    const float c = filters::grain(ix, iy + 1, seed);
    const float d = filters::grain(ix + 1, iy + 1, seed);
    const float top = a + (b - a) * tx;
    const float bottom = c + (d - c) * tx;
    return (top + (bottom - top) * ty) * 2.0f - 1.0f;
}

} // namespace

FadeTransitionEffect::FadeTransitionEffect(QObject *parent) : TransitionEffect(parent) {}
FlashFadeTransitionEffect::FlashFadeTransitionEffect(QObject *parent) : TransitionEffect(parent) {}
BlurTransitionEffect::BlurTransitionEffect(QObject *parent) : TransitionEffect(parent) {}
RippleTransitionEffect::RippleTransitionEffect(QObject *parent) : TransitionEffect(parent) {}
WaveTransitionEffect::WaveTransitionEffect(QObject *parent) : TransitionEffect(parent) {}
WaterTransitionEffect::WaterTransitionEffect(QObject *parent) : TransitionEffect(parent) {}
DissolveTransitionEffect::DissolveTransitionEffect(QObject *parent) : TransitionEffect(parent) {}
WiggleTransitionEffect::WiggleTransitionEffect(QObject *parent) : TransitionEffect(parent) {}
CircleTransitionEffect::CircleTransitionEffect(QObject *parent) : TransitionEffect(parent) {}
PixelateTransitionEffect::PixelateTransitionEffect(QObject *parent) : TransitionEffect(parent) {}
CrumpleTransitionEffect::CrumpleTransitionEffect(QObject *parent) : TransitionEffect(parent) {}
MagnifyTransitionEffect::MagnifyTransitionEffect(QObject *parent) : TransitionEffect(parent) {}
DropTransitionEffect::DropTransitionEffect(QObject *parent) : TransitionEffect(parent) {}
BrightTransitionEffect::BrightTransitionEffect(QObject *parent) : TransitionEffect(parent) {}
SlideTransitionEffect::SlideTransitionEffect(QObject *parent) : TransitionEffect(parent) {}
SwirlTransitionEffect::SwirlTransitionEffect(QObject *parent) : TransitionEffect(parent) {}

void FadeTransitionEffect::apply(EffectVisual &v, float t) const
{
    fade(v.image, 1.0f - t);
}

void FlashFadeTransitionEffect::apply(EffectVisual &v, float t) const
{
    // The flash peaks at t = 0.25, where the sine is 1, and is over from t = 0.5 on, where min()
    // holds the angle at pi. Coverage is already down to 0.75 at the peak.
    const uint32_t w = factor(std::sin(kPi * std::min(1.0f, 2.0f * t)));
    const uint32_t keep = factor(1.0f - t);
    pixel::transform(v.image, [=](int, int, uint32_t p) { return pixel::scale(whiten(p, w), keep); });
}

void BlurTransitionEffect::apply(EffectVisual &v, float t) const
{
    const Frame f(v);
    // With a longer side of 200 pixels, t = 0.5 gives a deviation of 6 pixels.
    const double sigma = double(t) * 0.06 * std::max(f.w, f.h);
    filters::gaussianBlur(v.image, sigma, sigma);
    fade(v.image, 1.0f - t);
}

void RippleTransitionEffect::apply(EffectVisual &v, float t) const
{
    const Frame f(v);
    const float amp = t * 0.05f * f.reach;
    // Five rings fit between centre and corner. Over the whole transition the phase advances by
    // two wavelengths, and subtracting it moves the rings outward.
    const float k = 2.0f * kPi / (f.reach / 5.0f);
    const float phase = t * 4.0f * kPi;
    pixel::warpInPlace(v.image, [=](float x, float y, float &sx, float &sy) {
        const float dx = x - f.cx;
        const float dy = y - f.cy;
        const float r = std::hypot(dx, dy);
        // The centre has no direction to be pushed in, and the division by r below would fail
        // there.
        if (r < 1e-3f) {
            sx = x;
            sy = y;
            return true;
        }
        const float s = (r + amp * std::sin(r * k - phase)) / r;
        sx = f.cx + dx * s;
        sy = f.cy + dy * s;
        return true;
    });
    fade(v.image, 1.0f - t);
}

void WaveTransitionEffect::apply(EffectVisual &v, float t) const
{
    const Frame f(v);
    const float amp = t * 0.12f * f.w;
    // The wavelength is 60% of the height, kept to at least one pixel so that an empty picture
    // does not divide by zero.
    const float k = 2.0f * kPi / std::max(1.0f, f.h * 0.6f);
    const float phase = t * 2.0f * kPi;
    pixel::warpInPlace(v.image, [=](float x, float y, float &sx, float &sy) {
        sx = x + amp * std::sin(y * k + phase);
        sy = y;
        return true;
    });
    fade(v.image, 1.0f - t);
}

void WaterTransitionEffect::apply(EffectVisual &v, float t) const
{
    const Frame f(v);
    const float amp = t * 0.02f * f.reach;
    // Two wavelengths with opposite phases overlap, so the surface looks irregular rather than
    // like one regular wave. The floors keep the waves several pixels long at small scales.
    const float k1 = 2.0f * kPi / std::max(4.0f, 40.0f * f.unit);
    const float k2 = 2.0f * kPi / std::max(4.0f, 27.0f * f.unit);
    const float phase = t * 6.0f * kPi;
    // Squaring t makes the sinking start slowly: at a height of 200 pixels it is 15 pixels at t =
    // 0.5.
    const float sink = t * t * 0.3f * f.h;
    pixel::warpInPlace(v.image, [=](float x, float y, float &sx, float &sy) {
        sx = x + amp * (std::sin(y * k1 + phase) + 0.6f * std::sin((x + y) * k2 - phase));
        sy = y - sink + amp * (std::cos(x * k1 - phase) + 0.6f * std::cos((x - y) * k2 + phase));
        return true;
    });
    fade(v.image, 1.0f - t);
}

void DissolveTransitionEffect::apply(EffectVisual &v, float t) const
{
    // Grains two local units wide, each with its own moment of going; a
    // narrow band of partial coverage keeps the grains from flickering.
    const float grainSize = std::max(1.0f, 2.0f * float(v.pixels(1.0)));
    // Grains are counted from the control's corner, so they stay with the picture wherever it lies
    // in the image.
    const QPoint o = v.sourceRect.topLeft();
    pixel::transform(v.image, [=](int x, int y, uint32_t p) {
        const float g = filters::grain(int(float(x - o.x()) / grainSize), int(float(y - o.y()) / grainSize), 11);
        // A grain is gone once t reaches its value g, and whole while g is at least 0.04 above t.
        // With t = 0.5, a grain of 0.52 has half its coverage.
        return pixel::scale(p, factor((g - t) / 0.04f));
    });
}

void WiggleTransitionEffect::apply(EffectVisual &v, float t) const
{
    const Frame f(v);
    const float amp = t * 0.1f * f.w;
    const float band = std::max(2.0f, 6.0f * f.unit);
    // One swing shared by all bands, four and a half cycles over the transition. Each band
    // multiplies it by its own fixed n, so the bands differ in direction and extent but pass
    // through rest together.
    const float shake = std::sin(t * 9.0f * kPi);
    pixel::warpInPlace(v.image, [=](float x, float y, float &sx, float &sy) {
        const float n = filters::grain(int(std::floor(y / band)), 0, 5) * 2.0f - 1.0f;
        sx = x + amp * n * shake;
        sy = y;
        return true;
    });
    fade(v.image, 1.0f - t);
}

void CircleTransitionEffect::apply(EffectVisual &v, float t) const
{
    const Frame f(v);
    const float radius = (1.0f - t) * f.reach;
    // The soft rim lies inside the radius, so nothing shows beyond it. With a radius of 25 and a
    // rim of 3, a pixel 23.5 from the centre keeps half its coverage.
    const float soft = std::max(1.0f, 3.0f * f.unit);
    pixel::transform(v.image, [=](int x, int y, uint32_t p) {
        const float d = std::hypot(float(x) + 0.5f - f.cx, float(y) + 0.5f - f.cy);
        return pixel::scale(p, factor((radius - d) / soft));
    });
}

void PixelateTransitionEffect::apply(EffectVisual &v, float t) const
{
    const Frame f(v);
    // Starts from blocks of about one pixel. A shorter side of 120 pixels gives blocks of 11 at t
    // = 0.5.
    filters::pixelate(v.image, QPointF(v.sourceRect.topLeft()), 1.0 + double(t) * std::min(f.w, f.h) / 6.0);
    fade(v.image, 1.0f - t);
}

void CrumpleTransitionEffect::apply(EffectVisual &v, float t) const
{
    const Frame f(v);
    const float amp = t * 0.15f * f.reach;
    const float cell = std::max(4.0f, f.reach / 4.0f);
    const float shrink = 1.0f - 0.5f * t;
    pixel::warpInPlace(v.image, [=](float x, float y, float &sx, float &sy) {
        // A finer layer at half the cell size and half the strength adds small creases to the
        // large ones. Separate seeds for x and y keep the two displacements from moving in step
        // along one diagonal.
        const float nx = valueNoise(x, y, cell, 21) + 0.5f * valueNoise(x, y, cell * 0.5f, 22);
        const float ny = valueNoise(x, y, cell, 23) + 0.5f * valueNoise(x, y, cell * 0.5f, 24);
        sx = f.cx + (x - f.cx) / shrink + amp * nx;
        sy = f.cy + (y - f.cy) / shrink + amp * ny;
        return true;
    });
    fade(v.image, 1.0f - t);
}

void MagnifyTransitionEffect::apply(EffectVisual &v, float t) const
{
    const Frame f(v);
    // At t = 0.5 the zoom is 2, so a pixel 40 from the centre shows the source 20 from it.
    const float zoom = 1.0f + 2.0f * t;
    pixel::warpInPlace(v.image, [=](float x, float y, float &sx, float &sy) {
        sx = f.cx + (x - f.cx) / zoom;
        sy = f.cy + (y - f.cy) / zoom;
        return true;
    });
    fade(v.image, 1.0f - t);
}

QRectF DropTransitionEffect::outputRect(const QRectF &source) const
{
    return source.adjusted(0, 0, 0, source.height());
}

void DropTransitionEffect::apply(EffectVisual &v, float t) const
{
    const Frame f(v);
    const float top = float(v.sourceRect.top());
    // At a height of 100 and t = 0.5, the top edge has fallen by 20 and the picture is stretched
    // to 120, so its bottom edge is at 140, inside the doubled height from outputRect().
    const float fall = t * t * f.h * 0.8f;
    const float stretch = 1.0f + 0.4f * t;
    pixel::warpInPlace(v.image, [=](float x, float y, float &sx, float &sy) {
        sx = x;
        sy = top + (y - top - fall) / stretch;
        return true;
    });
    fade(v.image, 1.0f - t);
}

void BrightTransitionEffect::apply(EffectVisual &v, float t) const
{
    // Both weights lean on the clamp in factor(): white is complete at t = 0.5 and stays so, while
    // coverage stays full until then and halves by t = 0.75.
    const uint32_t w = factor(2.0f * t);
    const uint32_t keep = factor(2.0f * (1.0f - t));
    pixel::transform(v.image, [=](int, int, uint32_t p) { return pixel::scale(whiten(p, w), keep); });
}

void SlideTransitionEffect::apply(EffectVisual &v, float t) const
{
    const Frame f(v);
    const float shift = t * f.w;
    pixel::warpInPlace(v.image, [=](float x, float y, float &sx, float &sy) {
        // Points left of the image sample as transparent, which empties the place the picture
        // leaves.
        sx = x - shift;
        sy = y;
        return true;
    });
}

void SwirlTransitionEffect::apply(EffectVisual &v, float t) const
{
    const Frame f(v);
    const float turn = t * 3.0f * kPi;
    pixel::warpInPlace(v.image, [=](float x, float y, float &sx, float &sy) {
        const float dx = x - f.cx;
        const float dy = y - f.cy;
        const float d = std::hypot(dx, dy) / f.reach;
        // The squared falloff reaches zero at the corner distance, so the twist ends without a
        // visible seam. Halfway out at t = 0.5 the angle is a quarter of 1.5 pi, or 67.5 degrees.
        const float k = d < 1.0f ? (1.0f - d) * (1.0f - d) : 0.0f;
        // Sampling is turned backwards so that the picture itself turns clockwise on screen, where
        // y points down.
        const float a = -turn * k;
        const float c = std::cos(a);
        const float s = std::sin(a);
        sx = f.cx + dx * c - dy * s;
        sy = f.cy + dx * s + dy * c;
        return true;
    });
    fade(v.image, 1.0f - t);
}

} // namespace vt::ui
