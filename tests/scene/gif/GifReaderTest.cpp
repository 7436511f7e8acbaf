// The GIF decoder against files made by the test encoder: the header check,
// transparency, the disposal chain, interlacing, the LZW corner cases,
// truncated and hostile data, and Qt's own reader on files without the
// decoder's departures.
#include "GifEncoder.h"

#include "scene/gif/GifReader.h"

#include <QBuffer>
#include <QImageReader>
#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace vt::scene;
using gif_test::Builder;
using gif_test::Image;
using gif_test::solid;

namespace {

const QVector<QRgb> kPalette = {qRgb(0, 0, 0),     qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(0, 0, 255),
                                qRgb(255, 255, 0), qRgb(0, 255, 255), qRgb(255, 0, 255), qRgb(255, 255, 255)};

QRgb px(const TGifFrameItem &f, int x, int y)
{
    return f.FDisbitmap.pixel(x, y);
}

QRgb opaque(int paletteIndex)
{
    return kPalette[paletteIndex] | 0xFF000000u;
}

struct Decoded
{
    bool ok = false;
    TGifFrameList frames;
    QString error;
};

Decoded decode(const QByteArray &data, qint64 maxPixels = 0)
{
    TGifReader r;
    if (maxPixels > 0)
        r.SetMaxTotalPixels(maxPixels);
    Decoded d;
    d.ok = r.Read(data, d.frames);
    d.error = r.ErrorString();
    return d;
}

// Qt's frames, in ARGB32 with every fully transparent pixel as 0.
QList<QImage> qtFrames(const QByteArray &data)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "gif");
    QList<QImage> out;
    for (QImage img; reader.read(&img);)
        out << img.convertToFormat(QImage::Format_ARGB32);
    return out;
}

QImage normalised(const QImage &img)
{
    QImage out = img.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            if (qAlpha(line[x]) == 0)
                line[x] = 0;
    }
    return out;
}

QVector<quint8> randomPixels(int n, int colours, quint32 seed)
{
    QRandomGenerator g(seed);
    QVector<quint8> out(n);
    for (quint8 &p : out)
        p = quint8(g.bounded(colours));
    return out;
}

QVector<QRgb> greyPalette(int n)
{
    QVector<QRgb> pal;
    for (int i = 0; i < n; ++i)
        pal << qRgb(i, 255 - i, (i * 7) & 0xFF);
    return pal;
}

} // namespace

TEST(GifReader, HeaderChecks)
{
    const QByteArray valid = Builder(2, 2, kPalette).image(solid(0, 0, 2, 2, 1)).finish();
    QByteArray v87 = valid;
    v87.replace(0, 6, "GIF87a");
    struct Case
    {
        const char *what;
        QByteArray data;
        bool check;
        bool read;
        int frames;
    } cases[] = {
        {"89a with a global table and one image", valid, true, true, 1},
        {"87a", v87, true, true, 1},
        {"88a", QByteArray(valid).replace(0, 6, "GIF88a"), false, false, 0},
        {"lower-case signature", QByteArray(valid).replace(0, 6, "gif89a"), false, false, 0},
        {"shorter than a header", valid.left(12), false, false, 0},
        {"empty", QByteArray(), false, false, 0},
        {"a PNG signature", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\0\0\0", 14), false, false, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(TGifReader::Check(c.data), c.check) << c.what;
        QBuffer buffer;
        buffer.setData(c.data);
        buffer.open(QIODevice::ReadOnly);
        EXPECT_EQ(TGifReader::Check(&buffer), c.check) << c.what;
        EXPECT_EQ(buffer.pos(), 0) << c.what << ": the position is put back";

        // A failed check leaves the list as it was.
        TGifFrameList list;
        list.append(TGifFrameItem{});
        TGifReader r;
        EXPECT_EQ(r.Read(&buffer, list), c.read) << c.what;
        EXPECT_EQ(list.size(), c.check ? c.frames : 1) << c.what;
    }

    TGifReader r;
    TGifFrameList list;
    ASSERT_TRUE(r.Read(valid, list));
    EXPECT_EQ(r.GifVer(), TGifVer::ver89a);
    EXPECT_EQ(r.ScreenWidth(), 2);
    EXPECT_EQ(r.ScreenHeight(), 2);
    EXPECT_EQ(r.BitsPerPixel(), 3);
    EXPECT_EQ(r.Resolution(), 8);
    EXPECT_EQ(r.Palette().size(), 8);
    EXPECT_EQ(r.Palette()[1].Color(), 0xFFFF0000u);
}

TEST(GifReader, Transparency)
{
    // Frame 1 covers the screen with colour 1; frame 2 draws indices 0..3
    // over it, and its transparent pixels let colour 1 through.
    Image pattern;
    pattern.width = 4;
    pattern.height = 1;
    pattern.pixels = {0, 1, 2, 3};
    struct Case
    {
        const char *what;
        int background;
        bool control;       // both frames carry a graphic-control record
        int transparent;    // of the records; -1 none
        bool firstOnly;     // only the first frame has a record
        int shownThrough;   // the index that shows colour 1, -1 none
    } cases[] = {
        {"no record, background 3", 3, false, -1, false, 3},
        {"no record, background 0", 0, false, -1, false, -1},
        {"record with index 2", 3, true, 2, false, 2},
        {"record without a transparent index", 3, true, -1, false, -1},
        {"an earlier record stays in force", 0, true, 2, true, 2},
        {"an index beyond the palette", 0, true, 200, false, -1},
    };
    for (const Case &c : cases) {
        Builder b(4, 1, kPalette, c.background);
        if (c.control)
            b.control(1, 0, c.transparent);
        b.image(solid(0, 0, 4, 1, 1));
        if (c.control && !c.firstOnly)
            b.control(1, 0, c.transparent);
        b.image(pattern);
        const Decoded d = decode(b.finish());
        ASSERT_TRUE(d.ok) << c.what << d.error.toStdString();
        ASSERT_EQ(d.frames.size(), 2) << c.what;
        for (int x = 0; x < 4; ++x) {
            const QRgb want = x == c.shownThrough ? opaque(1) : opaque(x);
            EXPECT_EQ(px(d.frames[1], x, 0), want) << c.what << " pixel " << x;
        }
    }

    // Without a record the background index is transparent, also where the
    // first frame is cleared to it.
    const Decoded d = decode(Builder(2, 1, kPalette, 3).image(solid(1, 0, 1, 1, 2)).finish());
    ASSERT_EQ(d.frames.size(), 1);
    EXPECT_EQ(qAlpha(px(d.frames[0], 0, 0)), 0);
    EXPECT_EQ(px(d.frames[0], 1, 0), opaque(2));
}

TEST(GifReader, DisposalChain)
{
    // A 4 x 1 screen; each frame paints one pixel of its own colour.
    Builder b(4, 1, kPalette, 0);
    b.control(0, 10).image(solid(0, 0, 4, 1, 1)); // 0: all red, kept
    b.control(1, 20).image(solid(0, 0, 1, 1, 2)); // 1: green at 0, kept
    b.control(2, 30).image(solid(1, 0, 1, 1, 3)); // 2: blue at 1, then cleared
    b.control(3, 0).image(solid(2, 0, 1, 1, 4));  // 3: from the background, then back to frame 2
    b.control(4, 0).image(solid(3, 0, 1, 1, 5));  // 4: from frame 2, then an empty frame
    b.control(1, 0).image(solid(3, 0, 1, 1, 6));  // 5: empty and not drawn
    b.control(0, 0).image(solid(0, 0, 1, 1, 7));  // 6: from frame 5
    const Decoded d = decode(b.finish());
    ASSERT_TRUE(d.ok);
    ASSERT_EQ(d.frames.size(), 7);

    const QRgb R = opaque(1), G = opaque(2), B = opaque(3), Y = opaque(4), C = opaque(5), W = opaque(7);
    const QRgb K = opaque(0); // the background entry
    const QVector<QVector<QRgb>> want = {
        {R, R, R, R}, {G, R, R, R}, {G, B, R, R}, {K, K, Y, K}, {G, B, R, C}, {0, 0, 0, 0}, {W, 0, 0, 0},
    };
    for (int f = 0; f < 7; ++f)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(px(d.frames[f], x, 0), want[f][x]) << "frame " << f << " pixel " << x;
    EXPECT_EQ(d.frames[1].FTime, 200);
    EXPECT_EQ(d.frames[2].FDisposalMethod, 2);
    EXPECT_EQ(d.frames[2].FPos, QPoint(1, 0));

    // Disposal 3 without any earlier disposal 2 goes back to the first frame.
    Builder b3(2, 1, kPalette, 0);
    b3.control(1, 0).image(solid(0, 0, 2, 1, 1));
    b3.control(3, 0).image(solid(0, 0, 1, 1, 2));
    b3.control(0, 0).image(solid(1, 0, 1, 1, 3));
    const Decoded d3 = decode(b3.finish());
    ASSERT_EQ(d3.frames.size(), 3);
    EXPECT_EQ(px(d3.frames[2], 0, 0), R);
    EXPECT_EQ(px(d3.frames[2], 1, 0), B);
}

TEST(GifReader, InterlacedRowsComeBackInOrder)
{
    for (int height : {1, 2, 5, 9, 17}) {
        Image im;
        im.width = 2;
        im.height = height;
        im.interlace = true;
        for (int y = 0; y < height; ++y)
            im.pixels << quint8(y % 8) << quint8((y + 1) % 8);
        const QByteArray file = Builder(2, height, kPalette).control(1, 0).image(im).finish();
        const Decoded d = decode(file);
        ASSERT_TRUE(d.ok) << height;
        ASSERT_EQ(d.frames.size(), 1);
        for (int y = 0; y < height; ++y) {
            EXPECT_EQ(px(d.frames[0], 0, y), opaque(y % 8)) << "row " << y << " of " << height;
            EXPECT_EQ(px(d.frames[0], 1, y), opaque((y + 1) % 8)) << "row " << y << " of " << height;
        }
    }
}

TEST(GifReader, LzwCornerCases)
{
    // Six zeros as clear, 0, 6, 7, end: codes 6 and 7 are each read while
    // being defined (the previous string plus its own first byte), and the
    // width grows to 4 bits for the end code.
    quint8 out[16] = {};
    EXPECT_EQ(GifLzwDecode(2, QByteArray("\x84\x5F", 2), out, 16), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(out[i], 0) << i;

    // Pixels beyond the image are dropped.
    EXPECT_EQ(GifLzwDecode(2, QByteArray("\x84\x5F", 2), out, 4), 4);

    // Round trips that cross every code width up to the 12-bit cap: runs
    // (many KwKwK codes), noise that fills the table and clears it, and noise
    // from an encoder that keeps going on a full table without clearing.
    struct Case
    {
        const char *what;
        int minCodeSize;
        QVector<quint8> pixels;
        bool deferredClear;
    } cases[] = {
        {"one long run", 2, QVector<quint8>(5000, 3), false},
        {"two colours of noise", 2, randomPixels(20000, 2, 1), false},
        {"256 colours of noise", 8, randomPixels(30000, 256, 2), false},
        {"16 colours, no clear on a full table", 4, randomPixels(60000, 16, 3), true},
        {"256 colours, no clear on a full table", 8, randomPixels(40000, 256, 4), true},
        {"11-bit literals", 11, randomPixels(3000, 256, 5), false},
    };
    for (const Case &c : cases) {
        const QByteArray codes = gif_test::lzwEncode(c.minCodeSize, c.pixels, {c.deferredClear});
        QVector<quint8> got(c.pixels.size() + 10, 0xEE);
        const qint64 n = GifLzwDecode(c.minCodeSize, codes, got.data(), c.pixels.size());
        EXPECT_EQ(n, c.pixels.size()) << c.what;
        EXPECT_TRUE(std::equal(c.pixels.begin(), c.pixels.end(), got.begin())) << c.what;
        EXPECT_EQ(got[c.pixels.size()], 0xEE) << c.what << ": nothing written beyond the pixels";
    }

    // Broken streams end quietly with what was decoded.
    EXPECT_EQ(GifLzwDecode(0, QByteArray("\x84\x5F", 2), out, 16), 0) << "minimum code size 0";
    EXPECT_EQ(GifLzwDecode(12, QByteArray("\x84\x5F", 2), out, 16), 0) << "minimum code size 12";
    // Clear, then code 6 (nothing defined yet, no literal).
    EXPECT_EQ(GifLzwDecode(2, QByteArray("\x34\x00", 2), out, 16), 0) << "a first code that is no literal";
    EXPECT_EQ(GifLzwDecode(2, QByteArray(), out, 16), 0) << "no data";
}

TEST(GifReader, TruncatedData)
{
    Image noise;
    noise.width = 16;
    noise.height = 16;
    noise.pixels = randomPixels(256, 8, 7);
    Builder b(16, 16, kPalette, 0);
    b.control(1, 5).image(noise);
    const qsizetype afterFirst = b.bytes.size();
    b.control(1, 5);
    const qsizetype secondImage = b.bytes.size();
    const QByteArray full = b.image(solid(0, 0, 16, 16, 3)).finish();
    ASSERT_TRUE(decode(full).ok);
    const qsizetype header = 13 + 24;
    // After the header, the table, the control block, the descriptor and
    // the code size: the first sub-block's size.
    const qsizetype firstData = header + 8 + 10 + 1;
    struct Case
    {
        const char *what;
        qsizetype length;
        int frames;
    } cases[] = {
        {"inside the global table", 20, 0},
        {"right after the header", header, 0},
        {"inside the first image's data", firstData + 20, 1},
        {"right after the first image", afterFirst, 1},
        {"inside the second descriptor", secondImage + 4, 1},
        {"without the trailer", full.size() - 1, 2},
    };
    for (const Case &c : cases) {
        const Decoded d = decode(full.left(c.length));
        EXPECT_FALSE(d.ok) << c.what;
        EXPECT_EQ(d.frames.size(), c.frames) << c.what;
        EXPECT_FALSE(d.error.isEmpty()) << c.what;
    }

    // A cut inside the image data keeps the pixels decoded so far; the rest
    // shows the background.
    const Decoded part = decode(full.left(firstData + 20));
    ASSERT_EQ(part.frames.size(), 1);
    EXPECT_EQ(px(part.frames[0], 0, 0), opaque(noise.pixels[0]));
    EXPECT_EQ(px(part.frames[0], 15, 15), opaque(0));
}

TEST(GifReader, HostileFiles)
{
    const auto framePixels = [](const Decoded &d, int f) {
        QVector<QRgb> out;
        for (int x = 0; x < d.frames[f].FDisbitmap.width(); ++x)
            out << px(d.frames[f], x, 0);
        return out;
    };

    // Minimum code sizes outside 1 to 11: the frame is there, without pixels.
    for (int m : {0, 12}) {
        Image im = solid(0, 0, 4, 1, 1);
        im.minCodeSize = m;
        const Decoded d = decode(Builder(4, 1, kPalette, 2).control(1, 0).image(im).finish());
        EXPECT_TRUE(d.ok) << m;
        ASSERT_EQ(d.frames.size(), 1) << m;
        EXPECT_EQ(framePixels(d, 0), QVector<QRgb>(4, opaque(2))) << m;
    }

    // A first code that is no literal: the clear code, then 6, then data.
    {
        QByteArray file = Builder(4, 1, kPalette, 2).control(1, 0).bytes;
        file.append("\x2C\0\0\0\0\x04\0\x01\0\0\x02\x02\x34\x00\0\x3B", 16);
        const Decoded d = decode(file);
        EXPECT_TRUE(d.ok);
        ASSERT_EQ(d.frames.size(), 1);
        EXPECT_EQ(framePixels(d, 0), QVector<QRgb>(4, opaque(2)));
    }

    // Indices beyond a two-entry local palette are transparent.
    {
        Image im;
        im.width = 4;
        im.height = 1;
        im.pixels = {0, 1, 5, 7};
        im.localPalette = {qRgb(10, 20, 30), qRgb(40, 50, 60)};
        im.minCodeSize = 3;
        const Decoded d = decode(Builder(4, 1, kPalette, 0).control(1, 0).image(solid(0, 0, 4, 1, 3))
                                     .control(1, 0).image(im).finish());
        ASSERT_EQ(d.frames.size(), 2);
        EXPECT_EQ(framePixels(d, 1),
                  (QVector<QRgb>{qRgb(10, 20, 30), qRgb(40, 50, 60), opaque(3), opaque(3)}));
    }

    // No palette at all: nothing to show, nothing read outside.
    {
        const Decoded d = decode(Builder(4, 1, {}, 0).image(solid(0, 0, 4, 1, 1)).finish());
        ASSERT_EQ(d.frames.size(), 1);
        EXPECT_EQ(framePixels(d, 0), QVector<QRgb>(4, 0u));
    }

    // Extensions whose sub-blocks hold image separators and extension
    // introducers are skipped whole: unknown labels, comments, plain text,
    // application blocks; a graphic-control block of another size too.
    {
        const QByteArray trap("\x2C\x21\xF9\x2C\x3B\x2C\0\0\0\0\x01\0\x01\0\0\x02", 16);
        Builder b(4, 1, kPalette, 0);
        b.extension(0x99, trap).comment(trap).extension(0x01, trap).loop(0).extension(0xFF, trap);
        b.raw(QByteArray("\x21\xF9\x06\x05\x0A\0\x01\0\0", 9)).raw(QByteArray("\x03\x2C\x2C\x2C\0", 5));
        b.image(solid(0, 0, 4, 1, 1));
        const Decoded d = decode(b.finish());
        EXPECT_TRUE(d.ok) << d.error.toStdString();
        ASSERT_EQ(d.frames.size(), 1);
        EXPECT_EQ(d.frames[0].FTime, 100);
        EXPECT_EQ(d.frames[0].FDisposalMethod, 1);
        // Index 1 is transparent by that record: the background shows.
        EXPECT_EQ(framePixels(d, 0), QVector<QRgb>(4, opaque(0)));
    }

    // An image larger than the screen is cut by it.
    {
        const Decoded d = decode(Builder(2, 1, kPalette, 0).image(solid(1, 0, 30, 30, 4)).finish());
        ASSERT_EQ(d.frames.size(), 1);
        EXPECT_EQ(framePixels(d, 0), (QVector<QRgb>{opaque(0), opaque(4)}));
    }

    // A cap on the pixels of one file keeps the frames read before it.
    {
        Builder b(100, 100, kPalette, 0);
        for (int i = 0; i < 3; ++i)
            b.control(1, 0).image(solid(0, 0, 100, 100, quint8(i + 1)));
        const QByteArray file = b.finish();
        EXPECT_TRUE(decode(file, 30000).ok);
        const Decoded d = decode(file, 25000);
        EXPECT_FALSE(d.ok);
        EXPECT_EQ(d.frames.size(), 2);
        EXPECT_TRUE(d.error.contains(QLatin1String("pixels")));
    }

    // A logical screen of 65535 by 65535 is refused before any picture is made.
    {
        const Decoded d = decode(Builder(65535, 65535, kPalette, 0).image(solid(0, 0, 1, 1, 1)).finish());
        EXPECT_FALSE(d.ok);
        EXPECT_TRUE(d.frames.isEmpty());
    }
    // So is an empty one.
    {
        const Decoded d = decode(Builder(0, 0, kPalette, 0).image(solid(0, 0, 1, 1, 1)).finish());
        EXPECT_FALSE(d.ok);
        EXPECT_TRUE(d.frames.isEmpty());
    }
}

TEST(GifReader, SamePixelsAsQtsReader)
{
    ASSERT_TRUE(QImageReader::supportedImageFormats().contains("gif")) << "Qt's GIF plugin is missing";

    const QVector<QRgb> big = greyPalette(256);
    struct Case
    {
        const char *what;
        QByteArray file;
    };
    QList<Case> cases;
    {
        Image noise;
        noise.width = 64;
        noise.height = 64;
        noise.pixels = randomPixels(64 * 64, 256, 11);
        cases.append({"one image of 256-colour noise", Builder(64, 64, big).control(1, 4).image(noise).finish()});
    }
    {
        Image noise;
        noise.width = 128;
        noise.height = 128;
        noise.pixels = randomPixels(128 * 128, 256, 12);
        noise.lzw.deferredClear = true;
        cases.append({"a full table without a clear code",
                      Builder(128, 128, big).control(1, 4).image(noise).finish()});
    }
    {
        Image first;
        first.width = 32;
        first.height = 24;
        first.pixels = randomPixels(32 * 24, 8, 13);
        Image inter = first;
        inter.interlace = true;
        inter.pixels = randomPixels(32 * 24, 8, 14);
        Image local;
        local.left = 5;
        local.top = 3;
        local.width = 10;
        local.height = 9;
        local.pixels = randomPixels(90, 4, 15);
        local.localPalette = {qRgb(1, 2, 3), qRgb(4, 5, 6), qRgb(7, 8, 9), qRgb(10, 11, 12)};
        Image holes;
        holes.left = 2;
        holes.top = 2;
        holes.width = 20;
        holes.height = 10;
        holes.pixels = randomPixels(200, 8, 16);
        Builder b(32, 24, kPalette);
        b.loop(0).comment("made by the tests");
        b.control(1, 10).image(first);
        b.control(1, 10).image(inter);
        b.control(1, 10).image(local);
        b.control(1, 10, 5).image(holes);
        cases.append({"frames kept under each other, interlaced, local palette, holes", b.finish()});
    }
    for (const Case &c : cases) {
        const Decoded ours = decode(c.file);
        ASSERT_TRUE(ours.ok) << c.what;
        const QList<QImage> theirs = qtFrames(c.file);
        ASSERT_EQ(ours.frames.size(), theirs.size()) << c.what;
        for (qsizetype f = 0; f < theirs.size(); ++f) {
            const QImage a = normalised(ours.frames[f].FDisbitmap);
            const QImage b = normalised(theirs[f]);
            ASSERT_EQ(a.size(), b.size()) << c.what;
            int differ = 0;
            for (int y = 0; y < a.height(); ++y)
                for (int x = 0; x < a.width(); ++x)
                    differ += a.pixel(x, y) != b.pixel(x, y);
            EXPECT_EQ(differ, 0) << c.what << " frame " << f;
        }
    }
}
