/*
 * Redraws a control's picture in place in v.image as a mosaic, a pencil drawing or a waving
 * surface. The setters replace non-finite input and enforce minimum sizes, so process() can divide
 * by the block count or wave size without checking. Sizes are kept in local units and become
 * pixels only inside process(). The two pencil effects first derive helper images from the
 * untouched picture, then overwrite v.image pixel by pixel, keeping its alpha and writing
 * premultiplied colour. The wave displaces pixels, so it also asks for a larger output rectangle.
 */
#include "platform/ui/effects/StylizeEffects.h"

#include "platform/ui/effects/ImageFilters.h"
#include "platform/ui/effects/PixelOps.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vt::ui {

namespace {

double finite(double v, double fallback) { return std::isfinite(v) ? v : fallback; }

// Paper tone of the sketches.
constexpr float kPaperR = 246.0f;
constexpr float kPaperG = 242.0f;
constexpr float kPaperB = 232.0f;

// Edge strength 0..1 of a grey image (Sobel, scaled so that a hard black to
// white step is 1).
QImage edgeStrength(const QImage &grey)
{
    const int w = grey.width();
    const int h = grey.height();
    QImage out(grey.size(), QImage::Format_Grayscale8);
    // Coordinates outside the image repeat the border pixel, so the picture's own border does not
    // count as an edge.
    auto at = [&](int x, int y) {
        x = std::clamp(x, 0, w - 1);
        y = std::clamp(y, 0, h - 1);
        return int(grey.constScanLine(y)[x]);
    };
    for (int y = 0; y < h; ++y) {
        uchar *d = out.scanLine(y);
        for (int x = 0; x < w; ++x) {
            const int gx = at(x + 1, y - 1) + 2 * at(x + 1, y) + at(x + 1, y + 1) - at(x - 1, y - 1)
                           - 2 * at(x - 1, y) - at(x - 1, y + 1);
            const int gy = at(x - 1, y + 1) + 2 * at(x, y + 1) + at(x + 1, y + 1) - at(x - 1, y - 1)
                           - 2 * at(x, y - 1) - at(x + 1, y - 1);
            // A straight black to white step gives 4 * 255 = 1020, hence the division by 4.
            // Diagonal edges can exceed that, and the cap keeps them from wrapping in the byte.
            d[x] = uchar(std::min(255, int(std::sqrt(float(gx * gx + gy * gy)) / 4.0f)));
        }
    }
    return out;
}

} // namespace

// --- Pixelate ---------------------------------------------------------------

PixelateEffect::PixelateEffect(QObject *parent)
    : Effect(parent)
{
}

void PixelateEffect::setBlockCount(double v) { setParameter(m_count, std::max(1.0, finite(v, 1.0))); }

void PixelateEffect::process(EffectVisual &v) const
{
    // The count may be fractional. A width of 90 pixels and a count of 3 give blocks of 30 pixels,
    // laid out from the control's corner rather than the image's.
    const double block = v.sourceRect.width() / m_count;
    filters::pixelate(v.image, QPointF(v.sourceRect.topLeft()), block);
}

// --- Paper sketch -----------------------------------------------------------

PaperSketchEffect::PaperSketchEffect(QObject *parent)
    : Effect(parent)
{
}

void PaperSketchEffect::setBrushSize(double v) { setParameter(m_brush, std::max(0.0, finite(v, 0.0))); }

void PaperSketchEffect::process(EffectVisual &v) const
{
    // Colour dodge of the grey picture by its blurred negative: flat areas
    // go white, brightness steps leave lines as wide as the blur.
    const QImage grey = filters::luma(v.image);
    // The copy shares its data with grey until invertPixels() detaches it, so grey stays positive
    // for the division below.
    QImage negative = grey;
    negative.invertPixels();
    // A brush of 3 gives a deviation of 2.1 local units. The floor of 0.5 keeps some blur at brush
    // 0; without it the picture would equal its own average and no lines would appear.
    const double sigma = std::max(0.5, m_brush * 0.7);
    filters::gaussianBlur(negative, v.pixelsX(sigma), v.pixelsY(sigma));
    pixel::transform(v.image, [&](int x, int y, uint32_t p) -> uint32_t {
        const int a = int(p >> 24);
        if (a == 0)
            return 0;
        const int g = grey.constScanLine(y)[x];
        const int n = negative.constScanLine(y)[x];
        // 255 - n is the blurred grey, and n = 255 would make it zero. A pixel of 100 in
        // surroundings averaging 150 gives 0.67, squared below to 0.44; a pixel as bright as its
        // surroundings gives 1, plain paper.
        float t = n >= 255 ? 1.0f : std::min(1.0f, float(g) / float(255 - n));
        t = t * t;
        t *= 0.94f + 0.06f * filters::grain(x, y, 7);
        // Folding the alpha into the tone keeps the result premultiplied.
        const float k = t * float(a) / 255.0f;
        return pixel::pack(a, pixel::clampByte(kPaperR * k), pixel::clampByte(kPaperG * k),
                           pixel::clampByte(kPaperB * k));
    });
}

// --- Pencil stroke ----------------------------------------------------------

PencilStrokeEffect::PencilStrokeEffect(QObject *parent)
    : Effect(parent)
{
}

void PencilStrokeEffect::setBrushSize(double v) { setParameter(m_brush, std::max(0.0, finite(v, 0.0))); }

void PencilStrokeEffect::process(EffectVisual &v) const
{
    const QImage original = v.image;
    QImage edges = filters::luma(original);
    // A slight blur before the edge search keeps single-pixel noise from being drawn as outlines.
    filters::gaussianBlur(edges, v.pixelsX(0.6), v.pixelsY(0.6));
    edges = edgeStrength(edges);

    // Grain of varying pressure, smeared along the stroke direction.
    QImage strokes = original;
    pixel::transform(strokes, [](int x, int y, uint32_t p) -> uint32_t {
        const int a = int(p >> 24);
        const float f = 0.6f + 0.55f * filters::grain(x, y, 3);
        // The grain factor can exceed 1, so the channel is capped at alpha to stay a valid
        // premultiplied value.
        auto ch = [&](int shift) { return std::min(a, pixel::clampByte(float((p >> shift) & 0xff) * f)); };
        return pixel::pack(a, ch(16), ch(8), ch(0));
    });
    // Smearing turns the single-pixel grain into streaks; without the grain, flat areas would show
    // no strokes.
    filters::directionalBlur(strokes, 45.0, v.pixels(m_brush * 2.0));

    pixel::transform(v.image, [&](int x, int y, uint32_t p) -> uint32_t {
        const int a = int(p >> 24);
        if (a == 0)
            return 0;
        const uint32_t s = pixel::row(strokes, y)[x];
        const int sa = int(s >> 24);
        float r = 255.0f;
        float g = 255.0f;
        float b = 255.0f;
        // The smear mixes in transparent surroundings, so the colour is divided by the strokes'
        // own alpha here and multiplied by the pixel's alpha below. Where the strokes have no
        // coverage, white stands in and the division by zero is avoided.
        if (sa > 0) {
            r = float((s >> 16) & 0xff) * 255.0f / float(sa);
            g = float((s >> 8) & 0xff) * 255.0f / float(sa);
            b = float(s & 0xff) * 255.0f / float(sa);
        }
        // The strongest edge keeps a fifth of the brightness, so outlines retain some of their
        // colour.
        const float dark = 1.0f - 0.8f * float(edges.constScanLine(y)[x]) / 255.0f;
        const float k = float(a) / 255.0f;
        // Mixes in 15% white. A channel of 200 on a full edge becomes 200 * 0.2 * 0.85 + 38.25,
        // about 72, before alpha is applied.
        auto ch = [&](float c) { return std::min(a, pixel::clampByte((c * dark * 0.85f + 255.0f * 0.15f) * k)); };
        return pixel::pack(a, ch(r), ch(g), ch(b));
    });
}

// --- Wave -------------------------------------------------------------------

WaveEffect::WaveEffect(QObject *parent)
    : Effect(parent)
{
}

void WaveEffect::setTime(double v) { setParameter(m_time, finite(v, 0.0)); }
void WaveEffect::setWaveSize(double v) { setParameter(m_size, std::max(1.0, finite(v, 64.0))); }

QRectF WaveEffect::outputRect(const QRectF &source) const
{
    // Leaves room for the largest sway. A wave size of 64 has an amplitude of 4.57, so the sides
    // grow by 5 and the top and bottom by 2.5. Change this together with the displacements in
    // process().
    const double a = std::ceil(amplitude());
    return source.adjusted(-a, -a / 2.0, a, a / 2.0);
}

void WaveEffect::process(EffectVisual &v) const
{
    const float ax = float(v.pixelsX(amplitude()));
    const float ay = float(v.pixelsY(amplitude() / 2.0));
    // Radians per local unit. The positions are converted back to local units in the sine, so the
    // wavelength follows the scale, and advancing Time by one wave size repeats the picture.
    const float k = float(2.0 * std::numbers::pi / m_size);
    const float t = float(m_time);
    const float ox = float(v.sourceRect.left());
    const float oy = float(v.sourceRect.top());
    const float isx = float(1.0 / v.scaleX);
    const float isy = float(1.0 / v.scaleY);
    pixel::warpInPlace(v.image, [=](float x, float y, float &sx, float &sy) {
        sx = x - ax * std::sin(k * ((y - oy) * isy + t));
        sy = y - ay * std::sin(k * ((x - ox) * isx + t));
        return true;
    });
}

} // namespace vt::ui
