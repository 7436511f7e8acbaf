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
#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QString>
#include <QVector>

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
