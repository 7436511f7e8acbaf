#include "platform/ui/effects/ImageFilters.h"

#include "platform/ui/effects/PixelOps.h"

#include <QtMath>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vt::ui::filters {
namespace {

// The passes over one line for one axis: a few boxes, or one small kernel
// where boxes are too coarse to approximate a narrow Gaussian.
struct LinePlan
{
    std::vector<int> boxes;     // radii of successive flat boxes
    std::vector<float> kernel;  // weights summing to 1, centre in the middle
    bool isEmpty() const { return boxes.empty() && kernel.empty(); }
};

LinePlan gaussianPlan(double sigma)
{
    LinePlan plan;
    if (!(sigma > 0.1))
        return plan;
    if (sigma < 2.0) {
        // Cut at 2.5 deviations: what lies beyond is 1% of the weight.
        const int r = int(std::ceil(2.5 * sigma));
        std::vector<double> w(size_t(2 * r + 1));
        double sum = 0.0;
        for (int i = -r; i <= r; ++i) {
            w[size_t(i + r)] = std::exp(-double(i * i) / (2.0 * sigma * sigma));
            sum += w[size_t(i + r)];
        }
        for (double v : w)
            plan.kernel.push_back(float(v / sum));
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

// Lines are held as 32-bit sums per channel. Box passes add without
// dividing, so a line of three boxes is exact integer arithmetic with one
// rounding at its end; the sums stay below this bound (a pass that would
// pass it divides first).
using Acc = uint32_t;
constexpr double kMaxSum = 2147483647.0;

template <int C>
void loadLine(const uchar *src, Acc *dst, int n)
{
    int i = 0;
#if defined(__SSE2__)
    if constexpr (C == 4) {
        const __m128i zero = _mm_setzero_si128();
        for (; i + 4 <= n; i += 4) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + i * 4));
            const __m128i lo = _mm_unpacklo_epi8(v, zero);
            const __m128i hi = _mm_unpackhi_epi8(v, zero);
            __m128i *d = reinterpret_cast<__m128i *>(dst + i * 4);
            _mm_storeu_si128(d, _mm_unpacklo_epi16(lo, zero));
            _mm_storeu_si128(d + 1, _mm_unpackhi_epi16(lo, zero));
            _mm_storeu_si128(d + 2, _mm_unpacklo_epi16(hi, zero));
            _mm_storeu_si128(d + 3, _mm_unpackhi_epi16(hi, zero));
        }
    }
#endif
    for (int k = i * C; k < n * C; ++k)
        dst[k] = src[k];
}

// sums * k rounded to bytes (and, for normalize, back into the line).
template <int C>
void storeLine(const Acc *src, uchar *dst, int n, float k)
{
    int i = 0;
#if defined(__SSE2__)
    if constexpr (C == 4) {
        const __m128 kk = _mm_set1_ps(k);
        for (; i < n; ++i) {
            const __m128 f = _mm_mul_ps(_mm_cvtepi32_ps(_mm_loadu_si128(reinterpret_cast<const __m128i *>(src + i * 4))), kk);
            __m128i q = _mm_cvtps_epi32(f);
            q = _mm_packs_epi32(q, q);
            q = _mm_packus_epi16(q, q);
            const uint32_t px = uint32_t(_mm_cvtsi128_si32(q));
            std::memcpy(dst + i * 4, &px, 4);
        }
        return;
    }
#endif
    for (int j = i * C; j < n * C; ++j)
        dst[j] = uchar(std::min(255.0f, float(src[j]) * k + 0.5f));
}

template <int C>
void normalizeLine(Acc *line, int n, float k)
{
    for (int j = 0; j < n * C; ++j)
        line[j] = Acc(std::min(255.0f, float(line[j]) * k + 0.5f));
}

// Sums of the 2r+1 pixels around each pixel; outside the line counts as 0.
template <int C>
void boxSum(const Acc *in, Acc *out, int n, int r)
{
#if defined(__SSE2__)
    if constexpr (C == 4) {
        auto load = [in](int i) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + i * 4)); };
        auto store = [out](int i, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i * 4), v); };
        __m128i sum = _mm_setzero_si128();
        for (int j = 0; j <= r && j < n; ++j)
            sum = _mm_add_epi32(sum, load(j));
        auto edgeStep = [&](int i) {
            store(i, sum);
            if (i + r + 1 < n)
                sum = _mm_add_epi32(sum, load(i + r + 1));
            if (i - r >= 0)
                sum = _mm_sub_epi32(sum, load(i - r));
        };
        const int midEnd = n - r - 1;
        int i = 0;
        for (; i < std::min(r, n); ++i)
            edgeStep(i);
        // The difference first: one addition per pixel on the running sum.
        for (; i < midEnd; ++i) {
            store(i, sum);
            sum = _mm_add_epi32(sum, _mm_sub_epi32(load(i + r + 1), load(i - r)));
        }
        for (; i < n; ++i)
            edgeStep(i);
        return;
    }
#endif
    Acc sum[C] = {};
    for (int j = 0; j <= r && j < n; ++j)
        for (int c = 0; c < C; ++c)
            sum[c] += in[j * C + c];
    for (int i = 0; i < n; ++i) {
        for (int c = 0; c < C; ++c)
            out[i * C + c] = sum[c];
        if (i + r + 1 < n)
            for (int c = 0; c < C; ++c)
                sum[c] += in[(i + r + 1) * C + c];
        if (i - r >= 0)
            for (int c = 0; c < C; ++c)
                sum[c] -= in[(i - r) * C + c];
    }
}

// A small kernel over byte values; the result is rounded to bytes again.
template <int C>
void kernelPass(const Acc *in, Acc *out, int n, const std::vector<float> &kernel)
{
    const int r = int(kernel.size() / 2);
    for (int i = 0; i < n; ++i) {
        const int k0 = std::max(-r, -i);
        const int k1 = std::min(r, n - 1 - i);
#if defined(__SSE2__)
        if constexpr (C == 4) {
            __m128 sum = _mm_setzero_ps();
            for (int k = k0; k <= k1; ++k)
                sum = _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(kernel[size_t(k + r)]),
                                                 _mm_cvtepi32_ps(_mm_loadu_si128(
                                                     reinterpret_cast<const __m128i *>(in + (i + k) * 4)))));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i * 4), _mm_cvtps_epi32(sum));
            continue;
        }
#endif
        float sum[C] = {};
        for (int k = k0; k <= k1; ++k)
            for (int c = 0; c < C; ++c)
                sum[c] += kernel[size_t(k + r)] * float(in[(i + k) * C + c]);
        for (int c = 0; c < C; ++c)
            out[i * C + c] = Acc(std::min(255.0f, sum[c] + 0.5f));
    }
}

// One line through a plan: bytes in, bytes out, `a` and `b` as scratch.
template <int C>
void filterLine(const LinePlan &plan, const uchar *src, uchar *dst, int n, Acc *a, Acc *b)
{
    loadLine<C>(src, a, n);
    Acc *cur = a;
    Acc *other = b;
    double divisor = 1.0;
    if (!plan.kernel.empty()) {
        kernelPass<C>(cur, other, n, plan.kernel);
        std::swap(cur, other);
    }
    for (int r : plan.boxes) {
        if (r <= 0)
            continue;
        const double width = 2.0 * r + 1.0;
        if (255.0 * divisor * width > kMaxSum) {
            normalizeLine<C>(cur, n, float(1.0 / divisor));
            divisor = 1.0;
        }
        boxSum<C>(cur, other, n, r);
        std::swap(cur, other);
        divisor *= width;
    }
    storeLine<C>(cur, dst, n, float(1.0 / divisor));
}

// Scratch memory of the blurs, kept between calls up to a size that covers
// a full-screen picture: the first touch of fresh pages costs more than the
// blur itself.
uchar *scratch(size_t bytes)
{
    constexpr size_t kKeep = size_t(2560) * 1600 * 4;
    thread_local std::unique_ptr<uchar[]> kept;
    thread_local size_t keptSize = 0;
    thread_local std::unique_ptr<uchar[]> once;
    once.reset();
    if (bytes <= keptSize)
        return kept.get();
    if (bytes <= kKeep) {
        kept.reset(new uchar[bytes]);
        keptSize = bytes;
        return kept.get();
    }
    once.reset(new uchar[bytes]);
    return once.get();
}

// Separable filtering of a whole image. The first axis writes its result
// transposed, so the second axis also runs along contiguous lines; groups of
// lines are transposed together so that each write fills a cache line.
template <int C>
void blurPlane(QImage &img, const LinePlan &planX, const LinePlan &planY)
{
    using Pixel = std::conditional_t<C == 4, uint32_t, uchar>;
    static_assert(sizeof(Pixel) == C);
    const int w = img.width();
    const int h = img.height();
    constexpr int G = 16;
    const int longest = std::max(w, h);
    auto *t = reinterpret_cast<Pixel *>(scratch(size_t(w) * size_t(h) * C));
    std::vector<Pixel> group(size_t(G) * size_t(longest));
    std::vector<Acc> a(size_t(longest) * C);
    std::vector<Acc> b(size_t(longest) * C);

    for (int y0 = 0; y0 < h; y0 += G) {
        const int g = std::min(G, h - y0);
        for (int r = 0; r < g; ++r)
            filterLine<C>(planX, img.constScanLine(y0 + r), reinterpret_cast<uchar *>(group.data() + size_t(r) * w),
                          w, a.data(), b.data());
        for (int x = 0; x < w; ++x) {
            Pixel *dst = t + size_t(x) * h + y0;
            for (int r = 0; r < g; ++r)
                dst[r] = group[size_t(r) * w + x];
        }
    }

    for (int x0 = 0; x0 < w; x0 += G) {
        const int g = std::min(G, w - x0);
        for (int r = 0; r < g; ++r)
            filterLine<C>(planY, reinterpret_cast<const uchar *>(t + size_t(x0 + r) * h),
                          reinterpret_cast<uchar *>(group.data() + size_t(r) * h), h, a.data(), b.data());
        for (int y = 0; y < h; ++y) {
            Pixel *dst = reinterpret_cast<Pixel *>(img.scanLine(y)) + x0;
            for (int r = 0; r < g; ++r)
                dst[r] = group[size_t(r) * h + y];
        }
    }
}

// Calls f with std::integral_constant<int, C>, C the bytes per pixel: one
// for masks, four for colour (any other format becomes premultiplied ARGB).
template <class F>
void withChannels(QImage &img, F f)
{
    switch (img.format()) {
    case QImage::Format_Alpha8:
    case QImage::Format_Grayscale8:
        f(std::integral_constant<int, 1>{});
        break;
    default:
        img.convertTo(QImage::Format_ARGB32_Premultiplied);
        f(std::integral_constant<int, 4>{});
        break;
    }
}

// A narrow Gaussian straight along the rows and then down the columns, both
// over contiguous bytes: the taps of a channel lie C bytes apart along a
// row and one row apart down a column, whatever the channel. Weights are
// 8-bit fixed point summing to 256, so every sum fits 16 bits.
std::vector<uint16_t> fixedWeights(const std::vector<float> &kernel)
{
    std::vector<uint16_t> w;
    int total = 0;
    for (float k : kernel) {
        w.push_back(uint16_t(std::lround(k * 256.0f)));
        total += w.back();
    }
    if (!w.empty())
        w[w.size() / 2] = uint16_t(int(w[w.size() / 2]) + 256 - total);
    return w;
}

// out[i] = sum over taps of w[k] * rows[k][i] / 256 for `bytes` bytes; a
// null row is outside the image. `out` has room for 16-byte writes. Taps of
// equal weight (the two sides of a Gaussian) are added before the multiply:
// a side weight is below a third of 256, so the pair still fits 16 bits.
void weightedSum(const uchar *const *rows, const uint16_t *w, int taps, int bytes, uchar *out)
{
    struct Term
    {
        const uchar *a;
        const uchar *b;
        uint16_t weight;
    };
    std::vector<Term> terms;
    for (int k = 0; k < taps / 2; ++k) {
        const uchar *a = rows[k];
        const uchar *b = rows[taps - 1 - k];
        if (a && b && w[k] == w[taps - 1 - k])
            terms.push_back({a, b, w[k]});
        else {
            if (a)
                terms.push_back({a, nullptr, w[k]});
            if (b)
                terms.push_back({b, nullptr, w[taps - 1 - k]});
        }
    }
    if (taps % 2 == 1 && rows[taps / 2])
        terms.push_back({rows[taps / 2], nullptr, w[taps / 2]});

    int x = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i half = _mm_set1_epi16(128);
    // Kernels here reach at most five pixels each way: eleven terms.
    constexpr size_t kMaxTerms = 16;
    __m128i weights[kMaxTerms];
    for (size_t k = 0; k < terms.size() && k < kMaxTerms; ++k)
        weights[k] = _mm_set1_epi16(short(terms[k].weight));
    for (; terms.size() <= kMaxTerms && x < bytes; x += 16) {
        __m128i lo = half;
        __m128i hi = half;
        for (size_t k = 0; k < terms.size(); ++k) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(terms[k].a + x));
            __m128i vl = _mm_unpacklo_epi8(v, zero);
            __m128i vh = _mm_unpackhi_epi8(v, zero);
            if (terms[k].b) {
                const __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i *>(terms[k].b + x));
                vl = _mm_add_epi16(vl, _mm_unpacklo_epi8(u, zero));
                vh = _mm_add_epi16(vh, _mm_unpackhi_epi8(u, zero));
            }
            lo = _mm_add_epi16(lo, _mm_mullo_epi16(vl, weights[k]));
            hi = _mm_add_epi16(hi, _mm_mullo_epi16(vh, weights[k]));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + x),
                         _mm_packus_epi16(_mm_srli_epi16(lo, 8), _mm_srli_epi16(hi, 8)));
    }
#endif
    for (; x < bytes; ++x) {
        uint32_t sum = 128;
        for (const Term &t : terms)
            sum += uint32_t(t.weight) * (uint32_t(t.a[x]) + (t.b ? t.b[x] : 0u));
        out[x] = uchar(std::min(255u, sum >> 8));
    }
}

void convolveSmall(QImage &img, int channels, const std::vector<float> &kx, const std::vector<float> &ky)
{
    const int w = img.width();
    const int h = img.height();
    const int bytes = w * channels;
    const int stride = (bytes + 15) / 16 * 16 + 16;
    const std::vector<uint16_t> wx = fixedWeights(kx);
    const std::vector<uint16_t> wy = fixedWeights(ky);
    const int rx = int(wx.size() / 2);
    const int ry = int(wy.size() / 2);

    uchar *tmp = scratch(size_t(h) * size_t(stride));
    const int pad = rx * channels;
    std::vector<uchar> line(size_t(stride + 2 * pad), 0);
    std::vector<const uchar *> taps(std::max(wx.size(), wy.size()));
    for (int y = 0; y < h; ++y) {
        uchar *dst = tmp + size_t(y) * stride;
        if (wx.empty()) {
            std::memcpy(dst, img.constScanLine(y), size_t(bytes));
            continue;
        }
        std::memcpy(line.data() + pad, img.constScanLine(y), size_t(bytes));
        for (size_t k = 0; k < wx.size(); ++k)
            taps[k] = line.data() + k * size_t(channels);
        weightedSum(taps.data(), wx.data(), int(wx.size()), bytes, dst);
    }
    std::vector<uchar> row(static_cast<size_t>(stride));
    for (int y = 0; y < h; ++y) {
        if (wy.empty()) {
            std::memcpy(img.scanLine(y), tmp + size_t(y) * stride, size_t(bytes));
            continue;
        }
        for (int k = 0; k < int(wy.size()); ++k) {
            const int src = y + k - ry;
            taps[size_t(k)] = (src >= 0 && src < h) ? tmp + size_t(src) * stride : nullptr;
        }
        weightedSum(taps.data(), wy.data(), int(wy.size()), bytes, row.data());
        std::memcpy(img.scanLine(y), row.data(), size_t(bytes));
    }
}

// Either form of separable blur, by what the plans hold.
template <int C>
void blurAtSize(QImage &img, const LinePlan &planX, const LinePlan &planY)
{
    if (planX.boxes.empty() && planY.boxes.empty())
        convolveSmall(img, C, planX.kernel, planY.kernel);
    else
        blurPlane<C>(img, planX, planY);
}

// A wide blur runs on a smaller copy: the detail a 2x2 mean drops is gone
// after the blur anyway, and a quarter of the pixels cost a quarter. The
// halving and the bilinear doubling add blur of their own, which the blur
// on the small copy leaves out (variance in full-size pixels per level,
// pixel size s before halving: 0.25 s^2 from the mean, 0.67 s^2 from the
// doubling).
constexpr double kLevelVariance = 0.25 + 2.0 / 3.0;
constexpr double kLeastReducedSigma = 0.6;
constexpr int kMaxLevels = 3;

// 2x2 means; a last odd row or column is averaged with the transparent
// outside, which keeps the image's total.
template <int C>
QImage halve(const QImage &src)
{
    const int w = (src.width() + 1) / 2;
    const int h = (src.height() + 1) / 2;
    QImage out(w, h, src.format());
    const int sw = src.width();
    const int sh = src.height();
    for (int y = 0; y < h; ++y) {
        const uchar *r0 = src.constScanLine(2 * y);
        const uchar *r1 = 2 * y + 1 < sh ? src.constScanLine(2 * y + 1) : nullptr;
        uchar *d = out.scanLine(y);
        int x = 0;
#if defined(__SSE2__)
        if constexpr (C == 4) {
            const __m128i zero = _mm_setzero_si128();
            const __m128i two = _mm_set1_epi16(2);
            for (; 2 * x + 1 < sw && r1; ++x) {
                const __m128i a = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(r0 + 8 * x)), zero);
                const __m128i b = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(r1 + 8 * x)), zero);
                __m128i sum = _mm_add_epi16(a, b);
                sum = _mm_add_epi16(sum, _mm_srli_si128(sum, 8));
                sum = _mm_srli_epi16(_mm_add_epi16(sum, two), 2);
                const uint32_t px = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(sum, sum)));
                std::memcpy(d + 4 * x, &px, 4);
            }
        }
#endif
        for (; x < w; ++x) {
            for (int c = 0; c < C; ++c) {
                int sum = r0[2 * x * C + c];
                if (2 * x + 1 < sw)
                    sum += r0[(2 * x + 1) * C + c];
                if (r1) {
                    sum += r1[2 * x * C + c];
                    if (2 * x + 1 < sw)
                        sum += r1[(2 * x + 1) * C + c];
                }
                d[x * C + c] = uchar((sum + 2) >> 2);
            }
        }
    }
    return out;
}

// Bilinear doubling to `size` with pixel centres kept: each new pixel takes
// 9/16 of its nearest old pixel, 3/16 of each side neighbour and 1/16 of
// the diagonal one (transparent beyond the edges).
template <int C>
void doubleInto(const QImage &src, QImage &out)
{
    const QSize size = out.size();
    const int sw = src.width();
    const int sh = src.height();
    // One row of 3*near + far (vertical blend), with a zero pixel on each side.
    std::vector<uint16_t> v(size_t(sw + 2) * C);
    for (int y = 0; y < size.height(); ++y) {
        const int i = y / 2;
        const int j = (y % 2 == 0) ? i - 1 : i + 1;
        const uchar *near = src.constScanLine(std::min(i, sh - 1));
        const uchar *far = (j >= 0 && j < sh) ? src.constScanLine(j) : nullptr;
        for (int x = 0; x < sw * C; ++x)
            v[size_t(C + x)] = uint16_t(3 * near[x] + (far ? far[x] : 0));
        uchar *d = out.scanLine(y);
        int x = 0;
#if defined(__SSE2__)
        if constexpr (C == 4) {
            const __m128i eight = _mm_set1_epi16(8);
            for (; 2 * x + 1 < size.width(); ++x) {
                const __m128i left = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(v.data() + 4 * x));
                const __m128i mid = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(v.data() + 4 * (x + 1)));
                const __m128i right = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(v.data() + 4 * (x + 2)));
                const __m128i mid3 = _mm_add_epi16(mid, _mm_add_epi16(mid, mid));
                __m128i both = _mm_unpacklo_epi64(_mm_add_epi16(mid3, left), _mm_add_epi16(mid3, right));
                both = _mm_srli_epi16(_mm_add_epi16(both, eight), 4);
                _mm_storel_epi64(reinterpret_cast<__m128i *>(d + 8 * x), _mm_packus_epi16(both, both));
            }
            x *= 2;
        }
#endif
        for (; x < size.width(); ++x) {
            const int k = x / 2;
            const int side = (x % 2 == 0) ? k - 1 : k + 1;
            for (int c = 0; c < C; ++c) {
                const int mid = v[size_t((k + 1) * C + c)];
                const int other = v[size_t((side + 1) * C + c)];
                d[x * C + c] = uchar(std::min(255, (3 * mid + other + 8) >> 4));
            }
        }
    }
}

template <int C>
void pyramidBlur(QImage &img, double sigmaX, double sigmaY)
{
    const double least = std::min(sigmaX, sigmaY);
    int levels = 0;
    double added = 0.0;
    while (levels < kMaxLevels) {
        const int next = levels + 1;
        const double s = double(1 << levels);
        const double variance = added + kLevelVariance * s * s;
        const double reduced = std::sqrt(std::max(0.0, least * least - variance)) / double(1 << next);
        if (reduced < kLeastReducedSigma || (img.width() >> next) < 8 || (img.height() >> next) < 8)
            break;
        levels = next;
        added = variance;
    }
    auto reduce = [&](double sigma) { return std::sqrt(std::max(0.0, sigma * sigma - added)) / double(1 << levels); };
    if (levels == 0) {
        blurAtSize<C>(img, gaussianPlan(sigmaX), gaussianPlan(sigmaY));
        return;
    }
    // copies[0] is the image itself: the last doubling writes into its own
    // memory.
    std::vector<QImage> copies{img};
    for (int l = 0; l < levels; ++l)
        copies.push_back(halve<C>(copies.back()));
    blurAtSize<C>(copies.back(), gaussianPlan(reduce(sigmaX)), gaussianPlan(reduce(sigmaY)));
    copies.front() = QImage();
    for (int l = levels - 1; l >= 0; --l) {
        QImage &target = l == 0 ? img : copies[size_t(l)];
        doubleInto<C>(copies[size_t(l) + 1], target);
    }
}

} // namespace

int gaussianReach(double sigma)
{
    return sigma > 0.0 ? int(std::ceil(3.0 * sigma)) : 0;
}

void gaussianBlur(QImage &image, double sigmaX, double sigmaY)
{
    if (image.isNull() || !(sigmaX > 0.1 || sigmaY > 0.1))
        return;
    sigmaX = std::max(0.0, sigmaX);
    sigmaY = std::max(0.0, sigmaY);
    withChannels(image, [&](auto c) { pyramidBlur<decltype(c)::value>(image, sigmaX, sigmaY); });
}

void boxBlur(QImage &image, int radiusX, int radiusY)
{
    LinePlan px;
    LinePlan py;
    if (radiusX > 0)
        px.boxes.push_back(radiusX);
    if (radiusY > 0)
        py.boxes.push_back(radiusY);
    if (image.isNull() || (px.isEmpty() && py.isEmpty()))
        return;
    withChannels(image, [&](auto c) { blurPlane<decltype(c)::value>(image, px, py); });
}

void directionalBlur(QImage &image, double angleDegrees, double length)
{
    if (image.isNull() || !(length >= 1.5))
        return;
    image.convertTo(QImage::Format_ARGB32_Premultiplied);
    const int passes = std::max(1, int(std::ceil(std::log2(length))));
    const double step = length / double(1 << passes);
    const double ux = std::cos(qDegreesToRadians(angleDegrees));
    const double uy = std::sin(qDegreesToRadians(angleDegrees));
    // Pixel pairs a distance apart are averaged, the distance doubling every
    // pass: log2(length) passes give a flat run of 2^k taps, so the cost
    // does not grow with the length. Every pixel of a pass samples at the
    // same offsets, so the bilinear cells and weights are worked out once.
    QImage other(image.size(), QImage::Format_ARGB32_Premultiplied);
    QImage *cur = &image;
    QImage *next = &other;
    for (int j = 0; j < passes; ++j) {
        const double d = step * double(1 << j) * 0.5;
        struct Tap
        {
            int ox, oy;
            uint32_t tx, ty;
        };
        auto tap = [](double dx, double dy) {
            const double fx = std::floor(dx);
            const double fy = std::floor(dy);
            return Tap{int(fx), int(fy), uint32_t(std::lround((dx - fx) * 256.0)),
                       uint32_t(std::lround((dy - fy) * 256.0))};
        };
        const Tap a = tap(-ux * d, -uy * d);
        const Tap b = tap(ux * d, uy * d);
        const pixel::Sampler s(*cur);
        const bool up = (j % 2) == 1;
        for (int y = 0; y < cur->height(); ++y) {
            uint32_t *out = pixel::row(*next, y);
            for (int x = 0; x < cur->width(); ++x) {
                const uint32_t p = s.blend(x + a.ox, y + a.oy, a.tx, a.ty);
                const uint32_t q = s.blend(x + b.ox, y + b.oy, b.tx, b.ty);
                out[x] = up ? pixel::meanUp(p, q) : pixel::meanDown(p, q);
            }
        }
        std::swap(cur, next);
    }
    if (cur != &image)
        image = *cur;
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
    QImage other(image.size(), QImage::Format_ARGB32_Premultiplied);
    QImage *cur = &image;
    QImage *next = &other;
    // Pairs averaged with the spread doubling every pass, as for the
    // directional blur. Pixel (x, y) samples at c + (p - c)(1 -+ f), p its
    // centre. Along a row the two positions move by (1 -+ f) per pixel:
    // walked in 16.16 fixed point, with the bilinear cell and weights taken
    // from the bits.
    constexpr double one = 65536.0;
    for (int j = 0; j < passes; ++j) {
        const double f = step * double(1 << j) * 0.5;
        const pixel::Sampler s(*cur);
        const bool up = (j % 2) == 1;
        for (int y = 0; y < cur->height(); ++y) {
            uint32_t *out = pixel::row(*next, y);
            const double py = y + 0.5;
            auto start = [&](double k, double c, double p) { return (c + (p - c) * k - 0.5) * one; };
            int64_t ax = int64_t(std::llround(start(1.0 - f, centre.x(), 0.5)));
            int64_t bx = int64_t(std::llround(start(1.0 + f, centre.x(), 0.5)));
            const int64_t ay = int64_t(std::llround(start(1.0 - f, centre.y(), py)));
            const int64_t by = int64_t(std::llround(start(1.0 + f, centre.y(), py)));
            const int64_t da = int64_t(std::llround((1.0 - f) * one));
            const int64_t db = int64_t(std::llround((1.0 + f) * one));
            const int ay0 = int(ay >> 16);
            const int by0 = int(by >> 16);
            const uint32_t aty = uint32_t((ay >> 8) & 0xff);
            const uint32_t bty = uint32_t((by >> 8) & 0xff);
            for (int x = 0; x < cur->width(); ++x, ax += da, bx += db) {
                const uint32_t p = s.blend(int(ax >> 16), ay0, uint32_t((ax >> 8) & 0xff), aty);
                const uint32_t q = s.blend(int(bx >> 16), by0, uint32_t((bx >> 8) & 0xff), bty);
                out[x] = up ? pixel::meanUp(p, q) : pixel::meanDown(p, q);
            }
        }
        std::swap(cur, next);
    }
    if (cur != &image)
        image = *cur;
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
