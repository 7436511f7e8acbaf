// Inline pixel helpers shared by the filters, effects and transitions. Loops
// take their per-pixel step as a template argument, so the step is inlined:
// no call per pixel through a pointer or a virtual function.
#pragma once

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace vt::ui::pixel {

inline uint32_t alphaOf(uint32_t p) { return p >> 24; }

// (a*(256-t) + b*t) / 256, rounded, over the four channels at once; t in
// 0..256. Linear with one weight for all channels, so premultiplied pixels
// stay premultiplied.
inline uint32_t lerp(uint32_t a, uint32_t b, uint32_t t)
{
    const uint32_t u = 256 - t;
    const uint32_t rb =
        (((a & 0x00ff00ffu) * u + (b & 0x00ff00ffu) * t + 0x00800080u) >> 8) & 0x00ff00ffu;
    const uint32_t ag =
        (((a >> 8) & 0x00ff00ffu) * u + ((b >> 8) & 0x00ff00ffu) * t + 0x00800080u) & 0xff00ff00u;
    return rb | ag;
}

// The mean of two pixels, rounded down or up: passes that alternate the two
// keep a long chain of means from drifting darker or lighter.
inline uint32_t meanDown(uint32_t a, uint32_t b) { return (a & b) + (((a ^ b) & 0xfefefefeu) >> 1); }
inline uint32_t meanUp(uint32_t a, uint32_t b) { return (a | b) - (((a ^ b) & 0xfefefefeu) >> 1); }

// All four channels times f, f in 0..256.
inline uint32_t scale(uint32_t p, uint32_t f)
{
    const uint32_t rb = (((p & 0x00ff00ffu) * f) >> 8) & 0x00ff00ffu;
    const uint32_t ag = (((p >> 8) & 0x00ff00ffu) * f) & 0xff00ff00u;
    return rb | ag;
}

inline uint32_t pack(int a, int r, int g, int b)
{
    return (uint32_t(a) << 24) | (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b);
}

// Read access to a premultiplied image with transparent surroundings.
struct Sampler
{
    const uchar *bits = nullptr;
    qsizetype bpl = 0;
    int w = 0;
    int h = 0;

    explicit Sampler(const QImage &img)
        : bits(img.constBits()), bpl(img.bytesPerLine()), w(img.width()), h(img.height())
    {
    }

    uint32_t at(int x, int y) const
    {
        if (unsigned(x) >= unsigned(w) || unsigned(y) >= unsigned(h))
            return 0;
        return reinterpret_cast<const uint32_t *>(bits + y * bpl)[x];
    }

    // Bilinear sample at (x, y) in pixel units, where pixel i covers
    // [i, i+1) and its centre lies at i + 0.5.
    uint32_t bilinear(float x, float y) const
    {
        x -= 0.5f;
        y -= 0.5f;
        if (!(x > -1.0f && y > -1.0f && x < float(w) && y < float(h)))
            return 0;
        // floor() by truncation, valid above -1.
        const int x0 = int(x + 1.0f) - 1;
        const int y0 = int(y + 1.0f) - 1;
        const uint32_t tx = uint32_t((x - float(x0)) * 256.0f + 0.5f);
        const uint32_t ty = uint32_t((y - float(y0)) * 256.0f + 0.5f);
        return blend(x0, y0, tx, ty);
    }

    // The bilinear blend of the 2x2 pixels from (x0, y0) with weights in
    // 1/256 toward x0 + 1 and y0 + 1.
    uint32_t blend(int x0, int y0, uint32_t tx, uint32_t ty) const
    {
        if (x0 >= 0 && y0 >= 0 && x0 + 1 < w && y0 + 1 < h) {
            const uint32_t *r0 = reinterpret_cast<const uint32_t *>(bits + y0 * bpl) + x0;
            const uint32_t *r1 = reinterpret_cast<const uint32_t *>(bits + (y0 + 1) * bpl) + x0;
            return lerp(lerp(r0[0], r0[1], tx), lerp(r1[0], r1[1], tx), ty);
        }
        return lerp(lerp(at(x0, y0), at(x0 + 1, y0), tx), lerp(at(x0, y0 + 1), at(x0 + 1, y0 + 1), tx), ty);
    }
};

inline uint32_t *row(QImage &img, int y) { return reinterpret_cast<uint32_t *>(img.scanLine(y)); }
inline const uint32_t *row(const QImage &img, int y)
{
    return reinterpret_cast<const uint32_t *>(img.constScanLine(y));
}

// dst(x, y) = src sampled where map(centre of (x, y)) points. map(x, y, sx, sy)
// returns false for a pixel that stays transparent.
template <class Map>
void warp(const QImage &src, QImage &dst, Map map)
{
    const Sampler s(src);
    for (int y = 0; y < dst.height(); ++y) {
        uint32_t *out = row(dst, y);
        const float cy = float(y) + 0.5f;
        for (int x = 0; x < dst.width(); ++x) {
            float sx = 0.0f;
            float sy = 0.0f;
            out[x] = map(float(x) + 0.5f, cy, sx, sy) ? s.bilinear(sx, sy) : 0u;
        }
    }
}

// In-place warp of an image: a copy of it is the source.
template <class Map>
void warpInPlace(QImage &img, Map map)
{
    const QImage src = img.copy();
    warp(src, img, map);
}

// f(x, y, pixel) -> new pixel, for every pixel.
template <class F>
void transform(QImage &img, F f)
{
    for (int y = 0; y < img.height(); ++y) {
        uint32_t *p = row(img, y);
        for (int x = 0; x < img.width(); ++x)
            p[x] = f(x, y, p[x]);
    }
}

inline int clampByte(float v) { return v <= 0.0f ? 0 : (v >= 255.0f ? 255 : int(v + 0.5f)); }

} // namespace vt::ui::pixel
