#pragma once
// A small GIF writer for test fixtures: header, palettes, extensions, image
// descriptors and LZW data, each piece under the test's control (also the
// broken ones).
#include <QByteArray>
#include <QRgb>
#include <QVector>

#include <algorithm>
#include <map>
#include <utility>

namespace gif_test {

inline void put16(QByteArray &b, int v)
{
    b.append(char(v & 0xFF));
    b.append(char((v >> 8) & 0xFF));
}

// The exponent of the smallest table size (2^(e+1)) that holds n entries.
inline int tableExponent(int n)
{
    int e = 0;
    while ((2 << e) < n && e < 7)
        ++e;
    return e;
}

inline void putPalette(QByteArray &b, const QVector<QRgb> &pal)
{
    const int n = 2 << tableExponent(int(pal.size()));
    for (int i = 0; i < n; ++i) {
        const QRgb c = i < pal.size() ? pal[i] : 0;
        b.append(char(qRed(c)));
        b.append(char(qGreen(c)));
        b.append(char(qBlue(c)));
    }
}

// Data cut into sub-blocks of at most 255 bytes, with the empty one after.
inline QByteArray subBlocks(const QByteArray &data)
{
    QByteArray out;
    for (qsizetype i = 0; i < data.size(); i += 255) {
        const qsizetype n = std::min<qsizetype>(255, data.size() - i);
        out.append(char(n));
        out.append(data.mid(i, n));
    }
    out.append(char(0));
    return out;
}

struct LzwOptions
{
    // When the table is full: keep writing 12-bit codes without new entries
    // and without a clear code (what some encoders do), instead of clearing.
    bool deferredClear = false;
};

// The classic GIF LZW encoder: a clear code first, codes least significant
// bit first, the code width growing with the table, the end code last.
inline QByteArray lzwEncode(int minCodeSize, const QVector<quint8> &pixels, LzwOptions o = {})
{
    QByteArray out;
    quint32 acc = 0;
    int nbits = 0;
    const int clear = 1 << minCodeSize;
    const int end = clear + 1;
    int len = minCodeSize + 1;
    int next = clear + 2;
    std::map<std::pair<int, int>, int> dict;
    auto putCode = [&](int code) {
        acc |= quint32(code) << nbits;
        nbits += len;
        while (nbits >= 8) {
            out.append(char(acc & 0xFF));
            acc >>= 8;
            nbits -= 8;
        }
        if (next > (1 << len) - 1 && len < 12)
            ++len;
    };
    putCode(clear);
    if (!pixels.isEmpty()) {
        int w = pixels[0];
        for (qsizetype i = 1; i < pixels.size(); ++i) {
            const int k = pixels[i];
            auto it = dict.find({w, k});
            if (it != dict.end()) {
                w = it->second;
                continue;
            }
            putCode(w);
            if (next < 4096) {
                dict[{w, k}] = next++;
            } else if (!o.deferredClear) {
                putCode(clear);
                dict.clear();
                len = minCodeSize + 1;
                next = clear + 2;
            }
            w = k;
        }
        putCode(w);
    }
    putCode(end);
    if (nbits > 0)
        out.append(char(acc & 0xFF));
    return out;
}

// The codes of `count` pixels of one colour, made without a dictionary:
// every code is the string being defined (one pixel longer than the one
// before), so a picture of a few million pixels takes a few thousand codes.
// The code width follows the decoder's own rule step by step.
inline QByteArray solidLzw(int minCodeSize, quint8 colour, qint64 count)
{
    QByteArray out;
    quint32 acc = 0;
    int nbits = 0;
    const int clear = 1 << minCodeSize;
    int len = minCodeSize + 1;
    auto put = [&](int code) {
        acc |= quint32(code) << nbits;
        nbits += len;
        while (nbits >= 8) {
            out.append(char(acc & 0xFF));
            acc >>= 8;
            nbits -= 8;
        }
    };
    int next = clear + 2;
    int prevLength = 0; // 0: right after a clear code
    put(clear);
    while (count > 0) {
        if (prevLength == 0) {
            put(colour);
            --count;
            prevLength = 1;
            continue;
        }
        if (next >= 4096) {
            put(clear);
            len = minCodeSize + 1;
            next = clear + 2;
            prevLength = 0;
            continue;
        }
        const qint64 length = std::min<qint64>(count, prevLength + 1);
        put(length == prevLength + 1 ? next : length == 1 ? colour : clear + 2 + int(length) - 2);
        count -= length;
        if (next == (1 << len) - 1 && len < 12)
            ++len;
        ++next;
        prevLength = int(length);
    }
    put(clear + 1);
    if (nbits > 0)
        out.append(char(acc & 0xFF));
    return out;
}

// Rows in the order an interlaced image stores them.
inline QVector<quint8> interlaceRows(const QVector<quint8> &pixels, int width, int height)
{
    QVector<quint8> out;
    static constexpr int starts[4] = {0, 4, 2, 1};
    static constexpr int steps[4] = {8, 8, 4, 2};
    for (int p = 0; p < 4; ++p)
        for (int y = starts[p]; y < height; y += steps[p])
            out += pixels.mid(qsizetype(y) * width, width);
    return out;
}

struct Image
{
    int left = 0, top = 0, width = 0, height = 0;
    QVector<quint8> pixels; // row by row, top to bottom
    QVector<QRgb> localPalette;
    bool interlace = false;
    int minCodeSize = -1; // -1: from the palette size
    LzwOptions lzw;
};

class Builder
{
public:
    Builder(int width, int height, const QVector<QRgb> &globalPalette, int background = 0,
            const char *version = "GIF89a")
    {
        bytes.append(version);
        put16(bytes, width);
        put16(bytes, height);
        quint8 packed = 0x70; // 8 bits of colour resolution
        if (!globalPalette.isEmpty())
            packed |= quint8(0x80 | tableExponent(int(globalPalette.size())));
        bytes.append(char(packed));
        bytes.append(char(background));
        bytes.append(char(0));
        if (!globalPalette.isEmpty())
            putPalette(bytes, globalPalette);
        globalSize = int(globalPalette.size());
    }

    Builder &control(int disposal, int delayCs, int transparent = -1)
    {
        bytes.append("\x21\xF9\x04", 3);
        bytes.append(char(((disposal & 7) << 2) | (transparent >= 0 ? 1 : 0)));
        put16(bytes, delayCs);
        bytes.append(char(transparent >= 0 ? transparent : 0));
        bytes.append(char(0));
        return *this;
    }
    Builder &comment(const QByteArray &text)
    {
        bytes.append("\x21\xFE", 2);
        bytes.append(subBlocks(text));
        return *this;
    }
    Builder &extension(quint8 label, const QByteArray &data)
    {
        bytes.append(char(0x21));
        bytes.append(char(label));
        bytes.append(subBlocks(data));
        return *this;
    }
    Builder &loop(int count)
    {
        bytes.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01", 16);
        put16(bytes, count);
        bytes.append(char(0));
        return *this;
    }
    Builder &image(const Image &im)
    {
        bytes.append(char(0x2C));
        put16(bytes, im.left);
        put16(bytes, im.top);
        put16(bytes, im.width);
        put16(bytes, im.height);
        quint8 packed = im.interlace ? 0x40 : 0;
        if (!im.localPalette.isEmpty())
            packed |= quint8(0x80 | tableExponent(int(im.localPalette.size())));
        bytes.append(char(packed));
        if (!im.localPalette.isEmpty())
            putPalette(bytes, im.localPalette);
        const int paletteSize = im.localPalette.isEmpty() ? globalSize : int(im.localPalette.size());
        int m = im.minCodeSize;
        if (m < 0)
            m = std::max(2, tableExponent(paletteSize) + 1);
        bytes.append(char(m));
        const QVector<quint8> stored = im.interlace ? interlaceRows(im.pixels, im.width, im.height) : im.pixels;
        bytes.append(subBlocks(lzwEncode(m, stored, im.lzw)));
        return *this;
    }
    // An image of one colour index of the global palette, encoded fast.
    Builder &solidFast(int left, int top, int width, int height, quint8 index, int minCodeSize = 8)
    {
        bytes.append(char(0x2C));
        put16(bytes, left);
        put16(bytes, top);
        put16(bytes, width);
        put16(bytes, height);
        bytes.append(char(0));
        bytes.append(char(minCodeSize));
        bytes.append(subBlocks(solidLzw(minCodeSize, index, qint64(width) * height)));
        return *this;
    }
    Builder &raw(const QByteArray &b)
    {
        bytes.append(b);
        return *this;
    }
    QByteArray finish()
    {
        bytes.append(char(0x3B));
        return bytes;
    }

    QByteArray bytes;
    int globalSize = 0;
};

// An image of one colour index.
inline Image solid(int left, int top, int width, int height, quint8 index)
{
    Image im;
    im.left = left;
    im.top = top;
    im.width = width;
    im.height = height;
    im.pixels = QVector<quint8>(qsizetype(width) * height, index);
    return im;
}

} // namespace gif_test
