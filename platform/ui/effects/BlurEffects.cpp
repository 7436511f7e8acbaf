/*
 * Turns blur parameters given in local units into pixel filters on the effect's image. In each
 * class outputRect() widens the rectangle in local units, while process() applies the same
 * parameter in device pixels, so a change to a constant or formula must keep the two in step. The
 * setters reduce unusable input to a harmless number before it is stored.
 */
#include "platform/ui/effects/BlurEffects.h"

#include "platform/ui/effects/ImageFilters.h"

#include <QtMath>

#include <algorithm>
#include <cmath>

namespace vt::ui {

namespace {

constexpr double kSoftnessToSigma = 10.0;
constexpr double kRadialSpread = 0.1;
constexpr double kBoxRadius = 4.0;
constexpr double kDirectionalLength = 10.0;

// NaN, infinities and negative values become 0, at which isNeutral() holds for these effects.
double nonNegative(double v) { return std::isfinite(v) ? std::max(0.0, v) : 0.0; }

} // namespace

BlurEffect::BlurEffect(QObject *parent)
    : Effect(parent)
{
}

void BlurEffect::setSoftness(double v) { setParameter(m_softness, nonNegative(v)); }

QRectF BlurEffect::outputRect(const QRectF &source) const
{
    // Softness 0.3 is a deviation of 3 local units; the margin is the reach of that deviation on
    // all four sides.
    const double r = filters::gaussianReach(m_softness * kSoftnessToSigma);
    return source.adjusted(-r, -r, r, r);
}

void BlurEffect::process(EffectVisual &v) const
{
    const double s = m_softness * kSoftnessToSigma;
    // Each axis has its own scale: a deviation of 3 units becomes 6 pixels at scale 2.
    filters::gaussianBlur(v.image, s * v.scaleX, s * v.scaleY);
}

AmountBlurEffect::AmountBlurEffect(QObject *parent)
    : Effect(parent)
{
}

void AmountBlurEffect::setBlurAmount(double v) { setParameter(m_amount, nonNegative(v)); }

RadialBlurEffect::RadialBlurEffect(QObject *parent)
    : AmountBlurEffect(parent)
{
}

double RadialBlurEffect::spread() const
{
    return blurAmount() * kRadialSpread;
}

QRectF RadialBlurEffect::outputRect(const QRectF &source) const
{
    // A quarter of the spread on each side: a source 200 wide with amount 1 has spread 0.1 and
    // grows by 5 units left and right.
    const double gx = source.width() * spread() / 4.0;
    const double gy = source.height() * spread() / 4.0;
    return source.adjusted(-gx, -gy, gx, gy);
}

void RadialBlurEffect::process(EffectVisual &v) const
{
    // The conversion to QRectF keeps the half pixel in the centre of an odd-sized picture, which
    // the integer QRect::center() drops.
    filters::zoomBlur(v.image, QRectF(v.sourceRect).center(), spread());
}

BoxBlurEffect::BoxBlurEffect(QObject *parent)
    : AmountBlurEffect(parent)
{
}

QRectF BoxBlurEffect::outputRect(const QRectF &source) const
{
    // Rounded up to whole units, so amount 0.3 with its radius of 1.2 gets a margin of 2.
    const double r = std::ceil(blurAmount() * kBoxRadius);
    return source.adjusted(-r, -r, r, r);
}

void BoxBlurEffect::process(EffectVisual &v) const
{
    const double r = blurAmount() * kBoxRadius;
    filters::boxBlur(v.image, int(std::lround(v.pixelsX(r))), int(std::lround(v.pixelsY(r))));
}

DirectionalBlurEffect::DirectionalBlurEffect(QObject *parent)
    : AmountBlurEffect(parent)
{
}

void DirectionalBlurEffect::setAngle(double degrees) { setParameter(m_angle, std::isfinite(degrees) ? degrees : 0.0); }

QRectF DirectionalBlurEffect::outputRect(const QRectF &source) const
{
    // The margin covers half the length in each direction. At amount 1 and 90 degrees that is 5
    // units up and down and 0 sideways.
    const double half = blurAmount() * kDirectionalLength / 2.0;
    const double a = qDegreesToRadians(m_angle);
    // Whole units, without the rounding noise of cos(90) turning 0 into 1.
    const double gx = std::ceil(std::abs(std::cos(a)) * half - 1e-9);
    const double gy = std::ceil(std::abs(std::sin(a)) * half - 1e-9);
    return source.adjusted(-gx, -gy, gx, gy);
}

void DirectionalBlurEffect::process(EffectVisual &v) const
{
    // The length in pixels along the blur's own direction.
    const double a = qDegreesToRadians(m_angle);
    const double len = blurAmount() * kDirectionalLength;
    // Unequal scales change both length and direction. Ten units at 45 degrees with scales 2 and 1
    // become about 15.8 pixels at about 26.6 degrees.
    const double px = std::hypot(std::cos(a) * len * v.scaleX, std::sin(a) * len * v.scaleY);
    const double angle = qRadiansToDegrees(std::atan2(std::sin(a) * v.scaleY, std::cos(a) * v.scaleX));
    filters::directionalBlur(v.image, angle, px);
}

} // namespace vt::ui
