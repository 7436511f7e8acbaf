// Our own GIF decoder: GIF 87a and 89a streams into a list of fully composed
// frames, one logical-screen picture per image of the file.
//
// Where the decoder settles what the format leaves open, or departs from it:
// - a graphic-control record stays in force for every later image until
//   another one is read; without any record an image is transparent when
//   the screen's background index is not 0, with that index;
// - disposal 2 clears the whole screen to the background entry of the next
//   image's palette; 3 restores the newest earlier frame with disposal 2 (or
//   the first frame); 4 to 7 leave the next frame empty;
// - application extensions (loop counts) are skipped: every file loops.
//
// Corrupt or hostile files never make it read outside the data: a minimum
// code size outside 1 to 11 or a first code that is no literal ends that
// image's pixels, palette indices beyond the palette are transparent, the
// sub-blocks of every extension are skipped whole, pixels not decoded stay
// transparent, and the composed frames of one file are capped in pixels
// (the frames read before the cap stay in the list). The decoder needs no
// application object: it only uses QImage and the file and byte classes.
//
// A player does not keep composed frames: GifAnimation reads a file into its
// images, still compressed, and GifComposer composes them one after another
// as they are shown, so a long animation at a large size holds the file's
// bytes and two or three pictures of the screen's size. Reading bounds the
// work of a file, not only what it keeps: an image is decoded only as far as
// it covers the screen, and the frames of a file and the pixels decoded for
// one pass through them are capped.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QVector>

#include <array>
#include <memory>

class QIODevice;

namespace vt::scene {

// The file's header and logical screen descriptor (13 bytes).
struct TGIFHeader
{
    char Signature[3] = {0, 0, 0};
    char Version[3] = {0, 0, 0};
    quint16 ScreenWidth = 0;
    quint16 ScreenHeight = 0;
    quint8 Packedbit = 0; // bit 7 global table, bits 4-6 colour resolution, bits 0-2 table size exponent
    quint8 BackgroundColor = 0;
    quint8 AspectRatio = 0;
};

// One palette entry; every entry read from a file is opaque.
struct TInternalColor
{
    quint8 B = 0, G = 0, R = 0, A = 0;
    QRgb Color() const { return qRgba(R, G, B, A); }
};
using TGifPalette = QVector<TInternalColor>;

enum class TGifVer { verUnknow, ver87a, ver89a };

// One image of the file, composed into a logical-screen picture.
struct TGifFrameItem
{
    int FDisposalMethod = 0; // 0..7, of this image
    QPoint FPos;             // the image's left and top in the logical screen
    int FTime = 0;           // the image's delay in ms
    QImage FDisbitmap;       // the composed picture (ARGB32 premultiplied)
};
using TGifFrameList = QList<TGifFrameItem>;

// One image of a file as it was read: still compressed.
struct GifImage
{
    QPoint pos;
    QSize size;
    bool interlace = false;
    int disposal = 0; // 0..7, of this image
    int delayMs = 0;
    int minCodeSize = 0;
    QByteArray codes; // the image's data sub-blocks joined
    // 256 premultiplied entries: transparent ones, and those beyond the
    // file's table, are 0. Images with the same table share it.
    QVector<QRgb> palette;
    QRgb background = 0; // the screen's background index in this palette
    // Colour indices decoded to cover the part of the screen the image
    // lies on (0 when it lies outside).
    qint64 needed = 0;
};

class GifAnimation
{
public:
    // More frames than this end the reading (the frames before are kept):
    // a minute at 6 ms a frame, or hours of any animation made to be seen.
    static constexpr int kMaxFrames = 10000;
    // Colour indices one pass through the frames may decode: 240 frames of
    // 1920 by 1080.
    static constexpr qint64 kMaxDecodedPixels = qint64(512) * 1024 * 1024;

    // True when the trailer was reached; otherwise error() tells why, and
    // the images read before stay.
    bool parse(const QByteArray &data);
    // The file read within the size cap and parsed; error() names the file.
    bool read(const QString &fileName);

    TGIFHeader header;
    TGifPalette palette; // the global one
    TGifVer version = TGifVer::verUnknow;
    int screenWidth = 0;
    int screenHeight = 0;
    bool lastInterlace = false;
    QVector<GifImage> images;
    QString error;
    // Limits, lowered by tests.
    int maxFrames = kMaxFrames;
    qint64 maxDecodedPixels = kMaxDecodedPixels;

    qint64 screenBytes() const { return qint64(screenWidth) * screenHeight * 4; }
    // What the animation keeps, besides the pictures a composer makes.
    qint64 heldBytes() const;
};

// Composes the frames of an animation in order; a frame behind the last one
// composed starts again from the first.
class GifComposer
{
public:
    explicit GifComposer(std::shared_ptr<const GifAnimation> animation = {});
    const std::shared_ptr<const GifAnimation> &animation() const { return m_animation; }
    // The composed picture of frame `index` (ARGB32 premultiplied, of the
    // screen's size); null for an index outside the frames or when the
    // picture cannot be made.
    QImage frame(int index);
    int composedIndex() const { return m_index; }
    // The most the composer holds at once.
    qint64 peakBytes() const { return m_animation ? 3 * m_animation->screenBytes() : 0; }

private:
    bool step();

    std::shared_ptr<const GifAnimation> m_animation;
    QImage m_current; // the frame m_index
    QImage m_restore; // where a disposal of 3 goes back to
    int m_index = -1;
};

// The LZW decoder of GIF image data, taken in pieces: decode() goes on where
// the last call ended.
class GifLzwDecoder
{
public:
    GifLzwDecoder(int minCodeSize, const QByteArray &data);
    // At most n indices into out; fewer only when the data has ended.
    qint64 decode(quint8 *out, qint64 n);
    bool atEnd() const { return m_done && m_sp == 0; }

private:
    static constexpr int kTable = 4096;
    std::array<quint16, kTable> m_prefix{};
    std::array<quint8, kTable> m_suffix{};
    std::array<quint8, kTable> m_first{};
    std::array<quint8, kTable + 1> m_stack{};
    int m_sp = 0; // output of the last code not handed out yet
    const quint8 *m_p = nullptr;
    qsizetype m_size = 0;
    qsizetype m_pos = 0;
    quint32 m_acc = 0;
    int m_nbits = 0;
    int m_min = 0;
    int m_clear = 0;
    int m_next = 0;
    int m_len = 0;
    int m_prev = -1;
    bool m_done = false;
};

class TGifReader
{
public:
    // Composed pixels one file may hold: 128 million (512 MB of pictures).
    static constexpr qint64 DefaultMaxTotalPixels = qint64(128) * 1024 * 1024;
    // Larger inputs are refused before they are read.
    static constexpr qint64 MaxFileBytes = qint64(256) * 1024 * 1024;

    TGifReader() = default;

    // True when the 13 bytes at the device's position start with "GIF" and
    // "87a" or "89a"; the position is put back. Any error gives false.
    static bool Check(QIODevice *stream);
    static bool Check(const QString &fileName);
    static bool Check(const QByteArray &data);

    // False, with the list untouched, when Check fails. Otherwise the list is
    // emptied, the stream read from position 0 and the frames added; true
    // only when the trailer was reached.
    bool Read(QIODevice *stream, TGifFrameList &list);
    // Opens the file read-only (others may read it meanwhile) and reads it;
    // Qt resource paths (":/...") are read as well.
    bool Read(const QString &fileName, TGifFrameList &list);
    bool Read(const QByteArray &data, TGifFrameList &list);
    // A resource of the program (compiled-in Qt resource) by name.
    bool ReadRes(const QString &resName, TGifFrameList &list);

    // Of the last file read.
    const TGIFHeader &Header() const { return FHeader; }
    const TGifPalette &Palette() const { return FPalette; }
    int ScreenWidth() const { return FScreenWidth; }
    int ScreenHeight() const { return FScreenHeight; }
    bool Interlace() const { return FInterlace; }
    quint8 BitsPerPixel() const { return FBitsPerPixel; }
    quint8 Background() const { return FBackgroundColorIndex; }
    quint8 Resolution() const { return FResolution; }
    TGifVer GifVer() const { return FGifVer; }
    // Why the last read ended early; empty after a read that reached the trailer.
    QString ErrorString() const { return FError; }

    qint64 MaxTotalPixels() const { return FMaxTotalPixels; }
    void SetMaxTotalPixels(qint64 v) { FMaxTotalPixels = v > 0 ? v : 0; }

private:
    bool readData(const QByteArray &data, TGifFrameList &list);
    // Reads the file's bytes within the size cap; false with FError set.
    bool readBytes(QIODevice *stream, QByteArray &data);

    TGIFHeader FHeader;
    TGifPalette FPalette;
    int FScreenWidth = 0;
    int FScreenHeight = 0;
    bool FInterlace = false;
    quint8 FBitsPerPixel = 0;
    quint8 FBackgroundColorIndex = 0;
    quint8 FResolution = 0;
    TGifVer FGifVer = TGifVer::verUnknow;
    QString FError;
    qint64 FMaxTotalPixels = DefaultMaxTotalPixels;
};

// The LZW decoder of GIF image data on its own: `data` is the image's
// sub-blocks joined, `out` receives at most `pixels` colour indices. Returns
// how many were decoded; decoding stops silently at the end code, a code
// beyond the table, a first code that is no literal or the end of the data.
// A minimum code size outside 1 to 11 decodes nothing.
qint64 GifLzwDecode(int minCodeSize, const QByteArray &data, quint8 *out, qint64 pixels);

} // namespace vt::scene
