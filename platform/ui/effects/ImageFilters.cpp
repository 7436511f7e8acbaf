#include "platform/ui/effects/ImageFilters.h"

#include "platform/ui/effects/PixelOps.h"

#include <QtMath>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace vt::ui::filters {
namespace {

// Blurs run on lines of 8.8 fixed-point channels: three rounded passes in
// 8 bits would lose a visible part of a faint glow.
using Fixed = uint16_t;

// The passes over one line for one axis: a few boxes, or one small kernel
// where boxes are too coarse to approximate a narrow Gaussian.
struct LinePlan
{
    std::vector<int> boxes;        // radii of successive flat boxes
    std::vector<uint32_t> kernel;  // weights summing to 1 << kKernelBits
    bool isEmpty() const { return boxes.empty() && kernel.empty(); }
};

constexpr int kKernelBits = 14;

LinePlan gaussianPlan(double sigma)
{
    LinePlan plan;
    if (!(sigma > 0.1))
        return plan;
    if (sigma < 2.0) {
        const int r = int(std::ceil(3.0 * sigma));
        std::vector<double> w(size_t(2 * r + 1));
        double sum = 0.0;
        for (int i = -r; i <= r; ++i) {
            w[size_t(i + r)] = std::exp(-double(i * i) / (2.0 * sigma * sigma));
            sum += w[size_t(i + r)];
        }
        plan.kernel.resize(w.size());
        uint32_t total = 0;
        for (size_t i = 0; i < w.size(); ++i) {
            plan.kernel[i] = uint32_t(std::lround(w[i] / sum * (1 << kKernelBits)));
            total += plan.kernel[i];
        }
        // Rounding leftovers go to the centre so the weights keep the mean.
        plan.kernel[size_t(r)] += (1u << kKernelBits) - total;
        return plan;
    }
    // Three boxes whose widths are chosen so that their combined variance is
    // sigma^2: the standard approximation, exact in mean and variance.
    constexpr int n = 3;
    const double s2 = sigma * sigma;
    int wl = int(std::floor(std::sqrt(12.0 * s2 / n + 1.0)));
    if (wl % 2 == 0)
        --wl;
    const int wu = wl + 2;
    const double mIdeal = (12.0 * s2 - n * wl * wl - 4.0 * n * wl - 3.0 * n) / (-4.0 * wl - 4.0);
    const int m = std::clamp(int(std::lround(mIdeal)), 0, n);
    for (int i = 0; i < n; ++i)
        plan.boxes.push_back(((i < m ? wl : wu) - 1) / 2);
    return plan;
}

template <int C>
void boxLine(const Fixed *in, Fixed *out, int n, int r)
{
    const uint32_t width = uint32_t(2 * r + 1);
    // sum / width as a multiply: exact for every sum a line can reach.
    const uint64_t mul = ((uint64_t(1) << 32) + width - 1) / width;
    const uint32_t half = width / 2;
    uint32_t sum[C] = {};
    for (int k = 0; k <= r && k < n; ++k)
        for (int c = 0; c < C; ++c)
            sum[c] += in[k * C + c];
    for (int i = 0; i < n; ++i) {
        for (int c = 0; c < C; ++c)
            out[i * C + c] = Fixed((uint64_t(sum[c] + half) * mul) >> 32);
        const int add = i + r + 1;
        const int sub = i - r;
        if (add < n)
            for (int c = 0; c < C; ++c)
                sum[c] += in[add * C + c];
        if (sub >= 0)
            for (int c = 0; c < C; ++c)
                sum[c] -= in[sub * C + c];
    }
}

template <int C>
void kernelLine(const Fixed *in, Fixed *out, int n, const std::vector<uint32_t> &kernel)
{
    const int r = int(kernel.size() / 2);
    for (int i = 0; i < n; ++i) {
        uint32_t sum[C] = {};
        const int k0 = std::max(-r, -i);
        const int k1 = std::min(r, n - 1 - i);
        for (int k = k0; k <= k1; ++k) {
            const uint32_t w = kernel[size_t(k + r)];
            const Fixed *p = in + (i + k) * C;
            for (int c = 0; c < C; ++c)
                sum[c] += w * p[c];
        }
        for (int c = 0; c < C; ++c)
            out[i * C + c] = Fixed((sum[c] + (1u << (kKernelBits - 1))) >> kKernelBits);
    }
}

// Runs the plan over `a` (n pixels), using `b` as the other buffer; returns
// the buffer that holds the result.
template <int C>
Fixed *runPlan(const LinePlan &plan, Fixed *a, Fixed *b, int n)
{
    if (!plan.kernel.empty()) {
        kernelLine<C>(a, b, n, plan.kernel);
        std::swap(a, b);
    }
    for (int r : plan.boxes) {
        if (r <= 0)
            continue;
        boxLine<C>(a, b, n, r);
        std::swap(a, b);
    }
    return a;
}

// Separable filtering of a whole image. The first axis writes its result
// transposed, so the second axis also runs along contiguous lines; groups of
// lines are transposed together so that each write fills a cache line.
template <int C>
void blurPlane(QImage &img, const LinePlan &planX, const LinePlan &planY)
{
    const int w = img.width();
    const int h = img.height();
    constexpr int G = 16;
    const int longest = std::max(w, h);
    std::vector<Fixed> t(size_t(w) * size_t(h) * C);
    std::vector<Fixed> group(size_t(G) * size_t(longest) * C);
    std::vector<Fixed> a(size_t(longest) * C);
    std::vector<Fixed> b(size_t(longest) * C);

    for (int y0 = 0; y0 < h; y0 += G) {
        const int g = std::min(G, h - y0);
        for (int r = 0; r < g; ++r) {
            const uchar *src = img.constScanLine(y0 + r);
            for (int i = 0; i < w * C; ++i)
                a[size_t(i)] = Fixed(src[i] << 8);
            const Fixed *res = runPlan<C>(planX, a.data(), b.data(), w);
            std::memcpy(group.data() + size_t(r) * w * C, res, size_t(w) * C * sizeof(Fixed));
        }
        for (int x = 0; x < w; ++x) {
            Fixed *dst = t.data() + (size_t(x) * h + y0) * C;
            for (int r = 0; r < g; ++r)
                for (int c = 0; c < C; ++c)
                    dst[r * C + c] = group[(size_t(r) * w + x) * C + c];
        }
    }

    for (int x0 = 0; x0 < w; x0 += G) {
        const int g = std::min(G, w - x0);
        for (int r = 0; r < g; ++r) {
            std::memcpy(a.data(), t.data() + size_t(x0 + r) * h * C, size_t(h) * C * sizeof(Fixed));
            const Fixed *res = runPlan<C>(planY, a.data(), b.data(), h);
            std::memcpy(group.data() + size_t(r) * h * C, res, size_t(h) * C * sizeof(Fixed));
        }
        for (int y = 0; y < h; ++y) {
            uchar *dst = img.scanLine(y) + size_t(x0) * C;
            for (int r = 0; r < g; ++r)
                for (int c = 0; c < C; ++c)
                    dst[r * C + c] = uchar((group[(size_t(r) * h + y) * C + c] + 128) >> 8);
        }
    }
}

void blurImage(QImage &img, const LinePlan &planX, const LinePlan &planY)
{
    if (img.isNull() || (planX.isEmpty() && planY.isEmpty()))
        return;
    switch (img.format()) {
    case QImage::Format_ARGB32_Premultiplied:
    case QImage::Format_ARGB32:
    case QImage::Format_RGB32:
        blurPlane<4>(img, planX, planY);
        break;
    case QImage::Format_Alpha8:
    case QImage::Format_Grayscale8:
        blurPlane<1>(img, planX, planY);
        break;
    default:
        img.convertTo(QImage::Format_ARGB32_Premultiplied);
        blurPlane<4>(img, planX, planY);
        break;
    }
}

// Averages pixel pairs a distance apart along a direction, doubling the
// distance every pass: log2(length) passes give a flat run of 2^k taps, so
// the cost does not grow with the length. `offset(x, y, pass, dx, dy)` gives
// the half distance of a pass at a pixel.
template <class Offset>
void doublingBlur(QImage &img, int passes, Offset offset)
{
    QImage other(img.size(), QImage::Format_ARGB32_Premultiplied);
    QImage *cur = &img;
    QImage *next = &other;
    for (int j = 0; j < passes; ++j) {
        const pixel::Sampler s(*cur);
        const bool up = (j % 2) == 1;
        for (int y = 0; y < cur->height(); ++y) {
            uint32_t *out = pixel::row(*next, y);
            const float cy = float(y) + 0.5f;
            for (int x = 0; x < cur->width(); ++x) {
                const float cx = float(x) + 0.5f;
                float dx = 0.0f;
                float dy = 0.0f;
                offset(cx, cy, j, dx, dy);
                const uint32_t p = s.bilinear(cx - dx, cy - dy);
                const uint32_t q = s.bilinear(cx + dx, cy + dy);
                out[x] = up ? pixel::meanUp(p, q) : pixel::meanDown(p, q);
            }
        }
        std::swap(cur, next);
    }
    if (cur != &img)
        img = *cur;
}

} // namespace

int gaussianReach(double sigma)
{
    return sigma > 0.0 ? int(std::ceil(3.0 * sigma)) : 0;
}

void gaussianBlur(QImage &image, double sigmaX, double sigmaY)
{
    blurImage(image, gaussianPlan(sigmaX), gaussianPlan(sigmaY));
}

void boxBlur(QImage &image, int radiusX, int radiusY)
{
    LinePlan px;
    LinePlan py;
    if (radiusX > 0)
        px.boxes.push_back(radiusX);
    if (radiusY > 0)
        py.boxes.push_back(radiusY);
    blurImage(image, px, py);
}

void directionalBlur(QImage &image, double angleDegrees, double length)
{
    if (image.isNull() || !(length >= 1.5))
        return;
    image.convertTo(QImage::Format_ARGB32_Premultiplied);
    const int passes = std::max(1, int(std::ceil(std::log2(length))));
    const double step = length / double(1 << passes);
    const float ux = float(std::cos(qDegreesToRadians(angleDegrees)));
    const float uy = float(std::sin(qDegreesToRadians(angleDegrees)));
    doublingBlur(image, passes, [&](float, float, int j, float &dx, float &dy) {
        const float d = float(step * double(1 << j) * 0.5);
        dx = ux * d;
        dy = uy * d;
    });
}

void zoomBlur(QImage &image, QPointF centre, double spread)
{
    if (image.isNull() || !(spread > 0.0))
        return;
    image.convertTo(QImage::Format_ARGB32_Premultiplied);
    const double far = std::max({std::hypot(centre.x(), centre.y()),
                                 std::hypot(image.width() - centre.x(), centre.y()),
                                 std::hypot(centre.x(), image.height() - centre.y()),
                                 std::hypot(image.width() - centre.x(), image.height() - centre.y())});
    const double streak = spread * far;
    if (streak < 1.5)
        return;
    const int passes = std::max(1, int(std::ceil(std::log2(streak))));
    const double step = spread / double(1 << passes);
    const float cx0 = float(centre.x());
    const float cy0 = float(centre.y());
    doublingBlur(image, passes, [&](float x, float y, int j, float &dx, float &dy) {
        const float f = float(step * double(1 << j) * 0.5);
        dx = (x - cx0) * f;
        dy = (y - cy0) * f;
    });
}

QImage alphaMask(const QImage &image)
{
    const QImage src = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage mask(src.size(), QImage::Format_Alpha8);
    for (int y = 0; y < src.height(); ++y) {
        const uint32_t *s = pixel::row(src, y);
        uchar *d = mask.scanLine(y);
        for (int x = 0; x < src.width(); ++x)
            d[x] = uchar(s[x] >> 24);
    }
    return mask;
}

QImage colourize(const QImage &mask, const QColor &colour, double gain)
{
    uint32_t lut[256];
    const QRgb pre = qPremultiply(colour.rgba());
    for (int m = 0; m < 256; ++m) {
        const double f = std::clamp(m / 255.0 * gain, 0.0, 1.0);
        lut[m] = pixel::scale(pre, uint32_t(std::lround(f * 256.0)));
    }
    QImage out(mask.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < mask.height(); ++y) {
        const uchar *s = mask.constScanLine(y);
        uint32_t *d = pixel::row(out, y);
        for (int x = 0; x < mask.width(); ++x)
            d[x] = lut[s[x]];
    }
    return out;
}

void applyColourMatrix(QImage &image, const ColourMatrix &m)
{
    image.convertTo(QImage::Format_ARGB32_Premultiplied);
    pixel::transform(image, [&m](int, int, uint32_t p) -> uint32_t {
        const int a = int(p >> 24);
        if (a == 0)
            return 0;
        const float r = float((p >> 16) & 0xff);
        const float g = float((p >> 8) & 0xff);
        const float b = float(p & 0xff);
        const float fa = float(a);
        auto channel = [&](const std::array<float, 4> &k) {
            return std::min(pixel::clampByte(k[0] * r + k[1] * g + k[2] * b + k[3] * fa), a);
        };
        return pixel::pack(a, channel(m[0]), channel(m[1]), channel(m[2]));
    });
}

ColourMatrix hueRotation(double degrees)
{
    // Turns the colour around the grey axis while keeping luminance.
    const float c = float(std::cos(qDegreesToRadians(degrees)));
    const float s = float(std::sin(qDegreesToRadians(degrees)));
    return {{{0.213f + c * 0.787f - s * 0.213f, 0.715f - c * 0.715f - s * 0.715f, 0.072f - c * 0.072f + s * 0.928f, 0.0f},
             {0.213f - c * 0.213f + s * 0.143f, 0.715f + c * 0.285f + s * 0.140f, 0.072f - c * 0.072f - s * 0.283f, 0.0f},
             {0.213f - c * 0.213f - s * 0.787f, 0.715f - c * 0.715f + s * 0.715f, 0.072f + c * 0.928f + s * 0.072f, 0.0f}}};
}

ColourMatrix contrastBrightness(double contrast, double brightness)
{
    const float k = float(contrast);
    const float o = float(0.5 - 0.5 * contrast + brightness);
    return {{{k, 0.0f, 0.0f, o}, {0.0f, k, 0.0f, o}, {0.0f, 0.0f, k, o}}};
}

ColourMatrix greyscale()
{
    const std::array<float, 4> luma{0.299f, 0.587f, 0.114f, 0.0f};
    return {{luma, luma, luma}};
}

void pixelate(QImage &image, QPointF origin, double blockSize)
{
    if (image.isNull() || !(blockSize > 1.0))
        return;
    image.convertTo(QImage::Format_ARGB32_Premultiplied);
    const int w = image.width();
    const int h = image.height();
    // Block edges along one axis, covering [0, size).
    auto edges = [blockSize](double start, int size) {
        std::vector<int> e;
        long k = long(std::floor((0.0 - start) / blockSize));
        while (true) {
            const int v = int(std::lround(start + double(k) * blockSize));
            if (v >= size) {
                e.push_back(size);
                break;
            }
            e.push_back(std::max(0, v));
            ++k;
        }
        e.erase(std::unique(e.begin(), e.end()), e.end());
        if (e.front() != 0)
            e.insert(e.begin(), 0);
        return e;
    };
    const std::vector<int> xs = edges(origin.x(), w);
    const std::vector<int> ys = edges(origin.y(), h);
    const size_t nx = xs.size() - 1;
    std::vector<int> blockOf(static_cast<size_t>(w));
    for (size_t i = 0; i < nx; ++i)
        for (int x = xs[i]; x < xs[i + 1]; ++x)
            blockOf[size_t(x)] = int(i);
    std::vector<uint64_t> sums(nx * 4);
    for (size_t j = 0; j + 1 < ys.size(); ++j) {
        std::fill(sums.begin(), sums.end(), 0);
        for (int y = ys[j]; y < ys[j + 1]; ++y) {
            const uint32_t *p = pixel::row(std::as_const(image), y);
            for (int x = 0; x < w; ++x) {
                uint64_t *s = &sums[size_t(blockOf[size_t(x)]) * 4];
                s[0] += p[x] >> 24;
                s[1] += (p[x] >> 16) & 0xff;
                s[2] += (p[x] >> 8) & 0xff;
                s[3] += p[x] & 0xff;
            }
        }
        std::vector<uint32_t> fill(nx);
        for (size_t i = 0; i < nx; ++i) {
            const uint64_t n = uint64_t(xs[i + 1] - xs[i]) * uint64_t(ys[j + 1] - ys[j]);
            const uint64_t *s = &sums[i * 4];
            fill[i] = pixel::pack(int((s[0] + n / 2) / n), int((s[1] + n / 2) / n),
                                  int((s[2] + n / 2) / n), int((s[3] + n / 2) / n));
        }
        for (int y = ys[j]; y < ys[j + 1]; ++y) {
            uint32_t *p = pixel::row(image, y);
            for (int x = 0; x < w; ++x)
                p[x] = fill[size_t(blockOf[size_t(x)])];
        }
    }
}

QImage luma(const QImage &image)
{
    const QImage src = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage out(src.size(), QImage::Format_Grayscale8);
    for (int y = 0; y < src.height(); ++y) {
        const uint32_t *s = pixel::row(src, y);
        uchar *d = out.scanLine(y);
        for (int x = 0; x < src.width(); ++x) {
            const uint32_t p = s[x];
            const int a = int(p >> 24);
            if (a == 0) {
                d[x] = 0;
                continue;
            }
            const float l = 0.299f * float((p >> 16) & 0xff) + 0.587f * float((p >> 8) & 0xff)
                            + 0.114f * float(p & 0xff);
            d[x] = uchar(std::min(255, pixel::clampByte(l * 255.0f / float(a))));
        }
    }
    return out;
}

float grain(int x, int y, quint32 seed)
{
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return float(h & 0xffffffu) / 16777216.0f;
}

} // namespace vt::ui::filters
