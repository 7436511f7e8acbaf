/*
 * Turns a control's picture into one of four layers: an outer glow, an inner glow, a shadow or a
 * fading mirror image. outputRect gives the area a layer covers in unscaled units, while process
 * overwrites v.image with the layer alone, multiplying its lengths by the visual's scale. The two
 * have to be changed together, since a blur that reaches further in process than outputRect allows
 * for would be cut off. Glows and shadow use just the picture's alpha and tint it; the reflection
 * copies its pixels.
 */
#include "platform/ui/effects/LayerEffects.h"

#include "platform/ui/effects/ImageFilters.h"
#include "platform/ui/effects/PixelOps.h"

#include <QPainter>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace vt::ui {

namespace {

// Softness 0.5 gives a deviation of 5 before scaling.
constexpr double kSoftnessToSigma = 10.0;
// The glow's coverage is doubled so that it is solid at the outline and
// fades out, instead of starting at half strength.
constexpr double kGlowGain = 2.0;

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }
// Infinity becomes 0 just as NaN does, since a plain max would let it through as an endless blur.
double nonNegative(double v) { return std::isfinite(v) ? std::max(0.0, v) : 0.0; }

// Blurred coverage of a picture, tinted.
QImage blurredSilhouette(const QImage &picture, double sigmaX, double sigmaY, const QColor &colour, double gain)
{
    QImage mask = filters::alphaMask(picture);
    filters::gaussianBlur(mask, sigmaX, sigmaY);
    return filters::colourize(mask, colour, gain);
}

} // namespace

// --- Glow -------------------------------------------------------------------

GlowEffect::GlowEffect(QObject *parent)
    : Effect(parent)
{
}

void GlowEffect::setSoftness(double v) { setParameter(m_softness, nonNegative(v)); }
void GlowEffect::setOpacity(double v) { setParameter(m_opacity, clamp01(v)); }
void GlowEffect::setGlowColor(const QColor &c) { setParameter(m_colour, c); }

double GlowEffect::sigma() const
{
    // The added 1 keeps a narrow glow visible at softness 0; softness 0.5 gives 6.
    return 1.0 + m_softness * kSoftnessToSigma;
}

QColor GlowEffect::paintColour() const
{
    QColor c = m_colour;
    // Opacity multiplies the colour's own alpha: 0.5 at opacity 0.5 paints at 0.25.
    c.setAlphaF(float(c.alphaF() * m_opacity));
    return c;
}

QRectF GlowEffect::outputRect(const QRectF &source) const
{
    const double r = filters::gaussianReach(sigma());
    return source.adjusted(-r, -r, r, r);
}

void GlowEffect::process(EffectVisual &v) const
{
    v.image = blurredSilhouette(v.image, sigma() * v.scaleX, sigma() * v.scaleY, paintColour(), kGlowGain);
}

// --- Inner glow -------------------------------------------------------------

InnerGlowEffect::InnerGlowEffect(QObject *parent)
    : GlowEffect(parent)
{
}

void InnerGlowEffect::process(EffectVisual &v) const
{
    // Both the blur and the margin below derive from these scaled deviations, so the margin is in
    // image pixels.
    const double sx = sigma() * v.scaleX;
    const double sy = sigma() * v.scaleY;
    const int px = filters::gaussianReach(sx);
    const int py = filters::gaussianReach(sy);
    const QImage alpha = filters::alphaMask(v.image);
    // The outside, with a margin that counts as outside too, so that the
    // control's own edges glow where they meet the picture's border.
    QImage outside(alpha.width() + 2 * px, alpha.height() + 2 * py, QImage::Format_Alpha8);
    // Starting from 255 makes the margin fully outside; the loop then overwrites only the
    // picture's area, shifted by (px, py), with its inverted alpha.
    outside.fill(255);
    for (int y = 0; y < alpha.height(); ++y) {
        const uchar *a = alpha.constScanLine(y);
        uchar *o = outside.scanLine(y + py) + px;
        for (int x = 0; x < alpha.width(); ++x)
            o[x] = uchar(255 - a[x]);
    }
    // The blur treats everything beyond this enlarged image as 0. The margin is as wide as the
    // blur's reach, which keeps that false falloff away from the picture.
    filters::gaussianBlur(outside, sx, sy);
    QImage mask(alpha.size(), QImage::Format_Alpha8);
    for (int y = 0; y < alpha.height(); ++y) {
        const uchar *a = alpha.constScanLine(y);
        const uchar *o = outside.constScanLine(y + py) + px;
        uchar *m = mask.scanLine(y);
        for (int x = 0; x < alpha.width(); ++x) {
            // Doubled here and capped before the product, because 200 * 2 = 400 would not fit a
            // byte.
            const int g = std::min(255, int(o[x] * kGlowGain));
            // Multiplying by the picture's alpha confines the glow to the control; 127 rounds to
            // nearest, so g = 200 with a = 128 gives 100.
            m[x] = uchar((g * a[x] + 127) / 255);
        }
    }
    // The gain is already in the mask, hence 1.0.
    v.image = filters::colourize(mask, paintColour(), 1.0);
}

// --- Shadow -----------------------------------------------------------------

ShadowEffect::ShadowEffect(QObject *parent)
    : Effect(parent)
{
}

void ShadowEffect::setSoftness(double v) { setParameter(m_softness, nonNegative(v)); }
void ShadowEffect::setOpacity(double v) { setParameter(m_opacity, clamp01(v)); }
void ShadowEffect::setShadowColor(const QColor &c) { setParameter(m_colour, c); }
void ShadowEffect::setDistance(double v) { setParameter(m_distance, std::isfinite(v) ? v : 0.0); }
void ShadowEffect::setDirection(double degrees) { setParameter(m_direction, std::isfinite(degrees) ? degrees : 0.0); }

QPointF ShadowEffect::shift() const
{
    // With y pointing down, 90 degrees drops the shadow straight below. A negative distance is
    // accepted and flips it to the opposite side.
    const double a = qDegreesToRadians(m_direction);
    return QPointF(std::cos(a) * m_distance, std::sin(a) * m_distance);
}

QRectF ShadowEffect::outputRect(const QRectF &source) const
{
    // Unlike the glow, nothing is added to the deviation, so softness 0 means no blur.
    const double r = filters::gaussianReach(m_softness * kSoftnessToSigma);
    return source.translated(shift()).adjusted(-r, -r, r, r);
}

QPointF ShadowEffect::offset(const QRectF &source) const
{
    // The picture is placed where its shadow falls.
    return source.topLeft() + shift() - outputRect(source).topLeft();
}

void ShadowEffect::process(EffectVisual &v) const
{
    // The displacement is not applied here: outputRect and offset carry it, and this only blurs
    // and tints in place.
    QColor c = m_colour;
    c.setAlphaF(float(c.alphaF() * m_opacity));
    const double s = m_softness * kSoftnessToSigma;
    v.image = blurredSilhouette(v.image, s * v.scaleX, s * v.scaleY, c, 1.0);
}

// --- Reflection -------------------------------------------------------------

ReflectionEffect::ReflectionEffect(QObject *parent)
    : Effect(parent)
{
}

void ReflectionEffect::setReflectionOffset(int v) { setParameter(m_offset, v); }
void ReflectionEffect::setOpacity(double v) { setParameter(m_opacity, clamp01(v)); }
void ReflectionEffect::setLength(double v) { setParameter(m_length, clamp01(v)); }

QRectF ReflectionEffect::mirrorRect(const QRectF &source) const
{
    // A height of 100 with offset 2 and length 0.5 puts the mirror between 102 and 152 below the
    // source's top. A negative offset makes it overlap the source.
    return QRectF(source.left(), source.bottom() + m_offset, source.width(), source.height() * m_length);
}

QRectF ReflectionEffect::outputRect(const QRectF &source) const
{
    return source | mirrorRect(source);
}

void ReflectionEffect::process(EffectVisual &v) const
{
    // This copy shares its pixels until fill detaches v.image, so it must be taken first to keep
    // the source rows readable.
    const QImage picture = v.image;
    v.image.fill(Qt::transparent);
    const QRect src = v.sourceRect;
    const int rows = std::min(src.height(), int(std::lround(src.height() * m_length)));
    if (rows <= 0 || m_opacity <= 0.0)
        return;
    // Uses top + height because QRect::bottom() is one less than the edge, unlike QRectF::bottom()
    // in mirrorRect.
    const int top = src.top() + src.height() + int(std::lround(v.pixelsY(m_offset)));
    const int x0 = std::max(0, src.left());
    const int x1 = std::min(v.image.width(), src.left() + src.width());
    for (int i = 0; i < rows; ++i) {
        const int from = src.top() + src.height() - 1 - i;
        const int to = top + i;
        // Skips single rows instead of stopping, as a negative offset can put the first rows above
        // the image and later ones inside.
        if (to < 0 || to >= v.image.height() || from < 0 || from >= picture.height())
            continue;
        // Weight in 256ths, taken at the row's middle: 4 rows at full opacity get 224, 160, 96 and
        // 32.
        const uint32_t f = uint32_t(std::lround(256.0 * m_opacity * (1.0 - (i + 0.5) / rows)));
        const uint32_t *s = pixel::row(picture, from);
        uint32_t *d = pixel::row(v.image, to);
        for (int x = x0; x < x1; ++x)
            d[x] = pixel::scale(s[x], f);
    }
}

} // namespace vt::ui
