/*
 * Reads GIF data and turns it into full-screen pictures. GifAnimation::parse walks the blocks
 * through a ByteCursor and keeps each image's colour codes compressed, next to a ready palette and
 * the count of indices worth decoding. GifComposer unpacks them later with GifLzwDecoder, one
 * image at a time and in order, because a picture may build on the one before. TGifReader runs
 * both and hands out a list of finished frames. Data that breaks off or passes a limit sets an
 * error text and gives false, but the images read up to then are kept.
 */
#include "scene/gif/GifReader.h"

#include <QBuffer>
#include <QFile>
#include <QIODevice>

#include <algorithm>
#include <array>
#include <cstring>

namespace vt::scene {

namespace {

// Reads bytes of a block of memory; every read checks what is left, so no
// read goes past the end.
class ByteCursor
{
public:
    // Only a pointer into the array is kept, so the array must stay alive and unchanged while the
    // cursor is in use.
    explicit ByteCursor(const QByteArray &data)
        : m_p(reinterpret_cast<const quint8 *>(data.constData())), m_size(data.size())
    {
    }
    bool atEnd() const { return m_pos >= m_size; }
    bool get(quint8 &b)
    {
        if (m_pos >= m_size)
            return false;
        b = m_p[m_pos++];
        return true;
    }
    bool get16(quint16 &v)
    {
        // Compares what is left instead of adding to the position, so the sum cannot overflow. A
        // failed read takes nothing.
        if (m_size - m_pos < 2)
            return false;
        // The low byte comes first: 0x2C followed by 0x01 gives 300.
        v = quint16(m_p[m_pos] | (m_p[m_pos + 1] << 8));
        m_pos += 2;
        return true;
    }
    // n bytes into dst; false (nothing taken) when fewer are left.
    bool read(void *dst, qsizetype n)
    {
        if (n < 0 || m_size - m_pos < n)
            return false;
        std::memcpy(dst, m_p + m_pos, size_t(n));
        m_pos += n;
        return true;
    }
    bool skip(qsizetype n)
    {
        if (n < 0 || m_size - m_pos < n) {
            // Unlike read, a skip that is too long uses up the rest, so whatever is read next
            // fails too.
            m_pos = m_size;
            return false;
        }
        m_pos += n;
        return true;
    }
    // Data sub-blocks (size byte, that many bytes) up to the empty one;
    // false when the data ends first.
    bool skipSubBlocks()
    {
        // The bytes 2, x, y, 0 are passed over as one block of two bytes and the empty block that
        // ends the run.
        for (;;) {
            quint8 n = 0;
            if (!get(n))
                return false;
            if (n == 0)
                return true;
            if (!skip(n))
                return false;
        }
    }
    // The same, gathered into out; what was gathered stays when the data
    // ends first.
    bool collectSubBlocks(QByteArray &out)
    {
        for (;;) {
            quint8 n = 0;
            if (!get(n))
                return false;
            if (n == 0)
                return true;
            // A size byte of 200 with 50 bytes left gathers those 50 and then reports the early
            // end.
            const qsizetype take = std::min<qsizetype>(n, m_size - m_pos);
            out.append(reinterpret_cast<const char *>(m_p + m_pos), take);
            m_pos += take;
            if (take < n)
                return false;
        }
    }

private:
    const quint8 *m_p;
    qsizetype m_size;
    qsizetype m_pos = 0;
};

bool readPalette(ByteCursor &c, int exponent, TGifPalette &pal)
{
    // The exponent 0 gives 2 entries and 7 gives 256. The mask keeps the count within the buffer
    // below.
    const int n = 2 << (exponent & 7);
    quint8 rgb[3 * 256];
    // Read in one piece before pal is touched, so a table cut short leaves pal as it was.
    if (!c.read(rgb, 3 * n))
        return false;
    pal.resize(n);
    for (int i = 0; i < n; ++i) {
        pal[i].R = rgb[3 * i];
        pal[i].G = rgb[3 * i + 1];
        pal[i].B = rgb[3 * i + 2];
        pal[i].A = 255;
    }
    return true;
}

// Composed pictures are premultiplied: a palette entry is opaque or fully
// transparent.
QRgb premultiplied(const TInternalColor &c)
{
    // Zero stands for transparent alone, since opaque black still has its alpha bits set.
    // GifComposer::step relies on this to tell which pixels to leave.
    return c.A == 0 ? 0u : qRgba(c.R, c.G, c.B, 255);
}

bool headerMatches(const char *h)
{
    // Looks at six bytes without a length check; the callers make sure that they are there.
    return h[0] == 'G' && h[1] == 'I' && h[2] == 'F' && h[3] == '8' && (h[4] == '7' || h[4] == '9') && h[5] == 'a';
}

} // namespace

GifLzwDecoder::GifLzwDecoder(int minCodeSize, const QByteArray &data)
    : m_p(reinterpret_cast<const quint8 *>(data.constData())), m_size(data.size()), m_min(minCodeSize)
{
    // Codes start one bit wider than this size and grow to 12 bits at most, so 11 is the largest
    // that fits. With any other size decode writes nothing.
    if (minCodeSize < 1 || minCodeSize > 11) {
        m_done = true;
        return;
    }
    m_clear = 1 << minCodeSize;
    for (int i = 0; i < m_clear; ++i) {
        // 0xFFFF marks the end of a prefix chain; decode follows the chain until it meets this
        // value.
        m_prefix[i] = 0xFFFF;
        m_suffix[i] = quint8(i);
        m_first[i] = quint8(i);
    }
    // The two codes after the literals are the clear and end codes. With a minimum size of 8 these
    // are 256 and 257, the first free entry is 258 and codes start at 9 bits.
    m_next = m_clear + 2;
    m_len = minCodeSize + 1;
}

// Writes up to the given number of indices and returns how many it wrote; fewer means that the
// data has ended. Position, bits, table and unfinished string live in members, so the next call
// goes on in the middle of a string. GifComposer uses this to decode row by row.
qint64 GifLzwDecoder::decode(quint8 *out, qint64 pixels)
{
    qint64 n = 0;
    while (n < pixels) {
        // What the last code left over comes first.
        while (m_sp > 0 && n < pixels)
            out[n++] = m_stack[--m_sp];
        if (n >= pixels || m_done)
            break;
        // Codes are packed from the low bit up. A 9-bit code with no bits waiting takes two bytes
        // and leaves 7 bits for the next one.
        while (m_nbits < m_len) {
            if (m_pos >= m_size) {
                m_done = true;
                return n;
            }
            m_acc |= quint32(m_p[m_pos++]) << m_nbits;
            m_nbits += 8;
        }
        const int code = int(m_acc & ((1u << m_len) - 1));
        m_acc >>= m_len;
        m_nbits -= m_len;

        // Old entries need no wiping: with m_next set back, codes above it are refused until they
        // are defined again.
        if (code == m_clear) {
            m_len = m_min + 1;
            m_next = m_clear + 2;
            m_prev = -1;
            continue;
        }
        // The end code, or a code the table cannot have yet, ends the data.
        if (code == m_clear + 1 || code > m_next) {
            m_done = true;
            break;
        }
        // Without a previous string there is nothing to extend, so the first code after a reset
        // adds no table entry.
        if (m_prev < 0) {
            // After a reset only a literal can come.
            if (code >= m_clear) {
                m_done = true;
                break;
            }
            out[n++] = quint8(code);
            m_prev = code;
            continue;
        }

        // The string of the code, or for the code being defined right now
        // the previous string and its own first byte; pushed last byte first.
        const bool known = code < m_next;
        // If the previous string is A B and the code is the one being defined, the result is A B
        // A. The last A is pushed first, then B, then A, and popping gives them back in reading
        // order.
        int sp = 0;
        if (!known)
            m_stack[sp++] = m_first[m_prev];
        for (int c = known ? code : m_prev; c != 0xFFFF && sp < kTable; c = m_prefix[c])
            m_stack[sp++] = m_suffix[c];
        m_sp = sp;

        // The table fills up to its last entry and then takes nothing until
        // the next clear code.
        if (m_next < kTable) {
            // The new entry is the previous string plus the first byte of the current one, stored
            // as a link to its prefix and one byte.
            m_prefix[m_next] = quint16(m_prev);
            m_suffix[m_next] = known ? m_first[code] : m_first[m_prev];
            m_first[m_next] = m_first[m_prev];
            // Filling entry 511 uses up the 9-bit codes, so the next code is read with 10 bits. At
            // 12 bits the width stays.
            if (m_next == (1 << m_len) - 1 && m_len < 12)
                ++m_len;
            ++m_next;
        }
        m_prev = code;
    }
    return n;
}

qint64 GifLzwDecode(int minCodeSize, const QByteArray &data, quint8 *out, qint64 pixels)
{
    if (pixels <= 0 || !out)
        return 0;
    GifLzwDecoder d(minCodeSize, data);
    return d.decode(out, pixels);
}

bool TGifReader::Check(const QByteArray &data)
{
    // 13 bytes are the signature and the screen descriptor, the least that parse can begin with.
    return data.size() >= 13 && headerMatches(data.constData());
}

bool TGifReader::Check(QIODevice *stream)
{
    if (!stream || !stream->isReadable())
        return false;
    // Peeking leaves the position where it was.
    return Check(stream->peek(13));
}

bool TGifReader::Check(const QString &fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    return Check(&f);
}

bool TGifReader::readBytes(QIODevice *stream, QByteArray &data)
{
    if (!Check(stream)) {
        FError = QStringLiteral("not a GIF picture");
        return false;
    }
    // A first test that avoids reading a huge file; a sequential device may not know its full size
    // here.
    if (stream->size() > MaxFileBytes) {
        FError = QStringLiteral("larger than %1 bytes").arg(MaxFileBytes);
        return false;
    }
    if (!stream->isSequential())
        stream->seek(0);
    // One byte more than allowed is asked for, so that data over the limit shows itself even if
    // the size did not.
    data = stream->read(MaxFileBytes + 1);
    if (data.size() > MaxFileBytes) {
        FError = QStringLiteral("larger than %1 bytes").arg(MaxFileBytes);
        return false;
    }
    return true;
}

bool TGifReader::Read(QIODevice *stream, TGifFrameList &list)
{
    QByteArray data;
    if (!readBytes(stream, data))
        return false;
    return readData(data, list);
}

bool TGifReader::Read(const QString &fileName, TGifFrameList &list)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) {
        FError = QStringLiteral("%1: %2").arg(fileName, f.errorString());
        return false;
    }
    const bool ok = Read(&f, list);
    if (!ok && !FError.isEmpty())
        FError = QStringLiteral("%1: %2").arg(fileName, FError);
    return ok;
}

bool TGifReader::Read(const QByteArray &data, TGifFrameList &list)
{
    if (!Check(data)) {
        FError = QStringLiteral("not a GIF picture");
        return false;
    }
    if (data.size() > MaxFileBytes) {
        FError = QStringLiteral("larger than %1 bytes").arg(MaxFileBytes);
        return false;
    }
    return readData(data, list);
}

bool TGifReader::ReadRes(const QString &resName, TGifFrameList &list)
{
    // The name "a.gif" becomes ":/a.gif", while a name that starts with a colon is used as it is.
    return Read(resName.startsWith(QLatin1Char(':')) ? resName : QStringLiteral(":/") + resName, list);
}

bool TGifReader::readData(const QByteArray &data, TGifFrameList &list)
{
    list.clear();
    auto anim = std::make_shared<GifAnimation>();
    // The reader's own limit can only lower the one that parse works with.
    anim->maxDecodedPixels = std::min(anim->maxDecodedPixels, FMaxTotalPixels);
    // A false result does not stop the work: the images parsed before the fault are still composed
    // below, and the result is returned at the end.
    const bool complete = anim->parse(data);
    FHeader = anim->header;
    FPalette = anim->palette;
    FGifVer = anim->version;
    FScreenWidth = anim->screenWidth;
    FScreenHeight = anim->screenHeight;
    FInterlace = anim->lastInterlace;
    // parse copies the header before it checks the signature, so the fields mean something only
    // once a version is known.
    if (FGifVer != TGifVer::verUnknow) {
        // A packed byte of 0xF7 gives 8 here and 8 bits per pixel below.
        FResolution = quint8(((FHeader.Packedbit >> 4) & 7) + 1);
        FBitsPerPixel = quint8((FHeader.Packedbit & 7) + 1);
        FBackgroundColorIndex = FHeader.BackgroundColor;
    } else {
        FResolution = FBitsPerPixel = FBackgroundColorIndex = 0;
    }
    FError = anim->error;

    // Widened first, because 65535 by 65535 does not fit in an int.
    const qint64 screenPixels = qint64(FScreenWidth) * FScreenHeight;
    qint64 totalPixels = 0;
    GifComposer composer(anim);
    for (int i = 0; i < anim->images.size(); ++i) {
        // Each frame counts as a whole screen, however small its image, since that is what the
        // list holds. The test comes before composing, so the limit is not passed first.
        if (totalPixels + screenPixels > FMaxTotalPixels) {
            FError = QStringLiteral("holds more than %1 pixels; the frames before are kept").arg(FMaxTotalPixels);
            return false;
        }
        const GifImage &im = anim->images[i];
        TGifFrameItem frame;
        frame.FTime = im.delayMs;
        frame.FPos = im.pos;
        frame.FDisposalMethod = im.disposal;
        // Asking for the frames in rising order costs one step each; the composer would start over
        // for an earlier one.
        frame.FDisbitmap = composer.frame(i);
        if (frame.FDisbitmap.isNull()) {
            FError = QStringLiteral("could not make a picture of %1 by %2 pixels").arg(FScreenWidth).arg(FScreenHeight);
            return false;
        }
        list.append(frame);
        totalPixels += screenPixels;
    }
    return complete;
}

// ---- GifAnimation --------------------------------------------------------------

namespace {

// How many colour indices of an image must be decoded so that every row of
// it on the screen is complete: rows come in file order, or in the four
// interlace passes, and those below the screen's last row are not needed.
qint64 neededIndices(const GifImage &im, int screenWidth, int screenHeight)
{
    // An image of 20 rows placed at row 90 of a screen 100 high needs only its first 10 rows. One
    // wholly below or right of the screen needs none.
    const int w = im.size.width(), h = im.size.height();
    const int visibleRows = std::min(h, screenHeight - im.pos.y());
    if (w <= 0 || visibleRows <= 0 || im.pos.x() >= screenWidth)
        return 0;
    if (!im.interlace)
        return qint64(visibleRows) * w;
    // The last row of decoding order that is on the screen: the latest pass
    // that holds a row above visibleRows.
    static constexpr int starts[4] = {0, 4, 2, 1};
    static constexpr int steps[4] = {8, 8, 4, 2};
    qint64 before = 0;
    qint64 lastIndex = 0;
    // With 10 rows of which 3 are visible, the decoding order is 0, 8, 4, 2, 6, 1 and so on. Row 1
    // is the last one needed, at place 5, so six rows are decoded. A later pass overrides an
    // earlier one, because its rows come later in the data.
    for (int p = 0; p < 4; ++p) {
        const qint64 count = h > starts[p] ? (h - starts[p] + steps[p] - 1) / steps[p] : 0;
        if (starts[p] < visibleRows) {
            const qint64 lastRow = starts[p] + ((visibleRows - 1 - starts[p]) / steps[p]) * steps[p];
            lastIndex = before + (lastRow - starts[p]) / steps[p];
        }
        before += count;
    }
    return (lastIndex + 1) * w;
}

} // namespace

qint64 GifAnimation::heldBytes() const
{
    qint64 n = sizeof(GifAnimation);
    const QRgb *lastPalette = nullptr;
    for (const GifImage &im : images) {
        n += qint64(sizeof(GifImage)) + im.codes.capacity();
        // parse lets neighbouring images share one palette, so a table with the same address as
        // the last is counted once.
        if (im.palette.constData() != lastPalette)
            n += im.palette.size() * qint64(sizeof(QRgb));
        lastPalette = im.palette.constData();
    }
    return n;
}

bool GifAnimation::read(const QString &fileName)
{
    QFile f(fileName);
    error.clear();
    if (!f.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("%1: %2").arg(fileName, f.errorString());
        return false;
    }
    if (!TGifReader::Check(&f)) {
        error = QStringLiteral("%1: not a GIF picture").arg(fileName);
        return false;
    }
    if (f.size() > TGifReader::MaxFileBytes) {
        error = QStringLiteral("%1: larger than %2 bytes").arg(fileName).arg(TGifReader::MaxFileBytes);
        return false;
    }
    // The file may have grown since its size was asked for, so the length is tested again on what
    // was read.
    const QByteArray data = f.read(TGifReader::MaxFileBytes + 1);
    if (data.size() > TGifReader::MaxFileBytes) {
        error = QStringLiteral("%1: larger than %2 bytes").arg(fileName).arg(TGifReader::MaxFileBytes);
        return false;
    }
    const bool ok = parse(data);
    if (!error.isEmpty())
        error = QStringLiteral("%1: %2").arg(fileName, error);
    return ok;
}

bool GifAnimation::parse(const QByteArray &data)
{
    // Everything from an earlier parse goes first, so a failure leaves no images of another file
    // behind.
    images.clear();
    palette.clear();
    error.clear();
    screenWidth = screenHeight = 0;
    version = TGifVer::verUnknow;
    lastInterlace = false;
    ByteCursor c(data);

    // Header and logical screen descriptor.
    quint8 raw[13];
    if (!c.read(raw, 13)) {
        error = QStringLiteral("Unknown GIF image format");
        return false;
    }
    std::memcpy(header.Signature, raw, 3);
    std::memcpy(header.Version, raw + 3, 3);
    header.ScreenWidth = quint16(raw[6] | (raw[7] << 8));
    header.ScreenHeight = quint16(raw[8] | (raw[9] << 8));
    header.Packedbit = raw[10];
    header.BackgroundColor = raw[11];
    header.AspectRatio = raw[12];
    if (!headerMatches(reinterpret_cast<const char *>(raw))) {
        error = QStringLiteral("Unknown GIF image format");
        return false;
    }
    screenWidth = header.ScreenWidth;
    screenHeight = header.ScreenHeight;
    version = raw[4] == '7' ? TGifVer::ver87a : TGifVer::ver89a;
    const quint8 backgroundIndex = header.BackgroundColor;
    // Without the flag the palette stays empty, and images that rely on it come out fully
    // transparent.
    if ((header.Packedbit & 0x80) && !readPalette(c, header.Packedbit & 7, palette)) {
        error = QStringLiteral("ends inside its colour table");
        return false;
    }

    qint64 decodedPixels = 0;
    // The graphic-control record in force.
    bool haveControl = false;
    quint8 controlPacked = 0;
    quint16 controlDelay = 0;
    quint8 controlTransparent = 0;
    // The palette of the image before, to share when the next has the same.
    QVector<QRgb> lastPalette;
    bool lastWasGlobal = false;
    // -1 already stands for no transparent index, so -2 matches no image.
    int lastTransparent = -2;

    const auto ended = [this] {
        error = QStringLiteral("ends before its trailer");
        return false;
    };

    for (;;) {
        quint8 b = 0;
        for (;;) {
            if (!c.get(b))
                return ended();
            if (b == 0x2C || b == 0x3B)
                break;
            if (b != 0x21)
                continue; // stray bytes between blocks
            quint8 label = 0;
            if (!c.get(label))
                return ended();
            if (label == 0xF9) {
                quint8 n = 0;
                // 255 is the most that a size byte can announce, so the block always fits.
                quint8 block[255];
                if (!c.get(n) || !c.read(block, n))
                    return ended();
                if (n >= 4) {
                    haveControl = true;
                    controlPacked = block[0];
                    controlDelay = quint16(block[1] | (block[2] << 8));
                    controlTransparent = block[3];
                }
            }
            // Every extension's sub-blocks are skipped whole, so that their
            // bytes are never taken for blocks.
            if (!c.skipSubBlocks())
                return ended();
        }
        if (b == 0x3B)
            return true;

        // Image descriptor.
        quint16 left = 0, top = 0, w = 0, h = 0;
        quint8 packed = 0;
        if (!c.get16(left) || !c.get16(top) || !c.get16(w) || !c.get16(h) || !c.get(packed))
            return ended();
        lastInterlace = (packed & 0x40) != 0;
        TGifPalette local;
        const bool global = !(packed & 0x80);
        if (!global && !readPalette(c, packed & 7, local))
            return ended();
        // Tested once an image turns up, so data without images passes even with an empty screen.
        if (qint64(screenWidth) * screenHeight <= 0) {
            error = QStringLiteral("has an empty logical screen");
            return false;
        }
        if (images.size() >= maxFrames) {
            error = QStringLiteral("has more than %1 frames; the frames before are kept").arg(maxFrames);
            return false;
        }

        int transparent = -1;
        if (haveControl) {
            if (controlPacked & 1)
                transparent = controlTransparent;
        } else if (backgroundIndex != 0) {
            transparent = backgroundIndex;
        }

        GifImage im;
        im.pos = QPoint(left, top);
        im.size = QSize(w, h);
        im.interlace = lastInterlace;
        // The file counts in hundredths of a second: 5 becomes 50 ms.
        im.delayMs = haveControl ? controlDelay * 10 : 0;
        // Bits 2 to 4 hold the disposal. A packed byte of 9 means disposal 2 with a transparent
        // index.
        im.disposal = haveControl ? (controlPacked >> 2) & 7 : 0;
        // The global table does not change during a parse, so an equal transparent index is enough
        // to make the palettes equal. The vectors then share their memory.
        if (global && lastWasGlobal && transparent == lastTransparent) {
            im.palette = lastPalette;
        } else {
            const TGifPalette &pal = global ? palette : local;
            // The palette has 256 entries whatever the file gives, so any decoded byte can be
            // looked up without a range check. Missing entries stay transparent.
            im.palette = QVector<QRgb>(256, 0u);
            for (int i = 0; i < pal.size() && i < 256; ++i)
                im.palette[i] = i == transparent ? 0u : premultiplied(pal[i]);
        }
        lastPalette = im.palette;
        lastWasGlobal = global;
        lastTransparent = transparent;
        im.background = im.palette[backgroundIndex];
        im.needed = neededIndices(im, screenWidth, screenHeight);
        // Tested before the image's data is gathered, on the sum of all images so far, which is
        // the work of playing the animation once.
        if (decodedPixels + im.needed > maxDecodedPixels) {
            error = QStringLiteral("would decode more than %1 pixels a pass; the frames before are kept")
                        .arg(maxDecodedPixels);
            return false;
        }

        // Image data.
        quint8 minCodeSize = 0;
        if (!c.get(minCodeSize))
            return ended();
        im.minCodeSize = minCodeSize;
        const bool complete = c.collectSubBlocks(im.codes);
        // The codes stay in memory as long as the animation does, so the room reserved while
        // gathering is given back.
        im.codes.squeeze();
        decodedPixels += im.needed;
        // An image whose data breaks off is still kept; the composer draws the part that can be
        // decoded.
        images.append(std::move(im));
        if (!complete)
            return ended();
    }
}

// ---- GifComposer ---------------------------------------------------------------

GifComposer::GifComposer(std::shared_ptr<const GifAnimation> animation) : m_animation(std::move(animation)) {}

QImage GifComposer::frame(int index)
{
    if (!m_animation || index < 0 || index >= m_animation->images.size())
        return {};
    // Pictures are built forwards only. After frame 9, asking for frame 3 begins again and steps
    // through 0 to 3, while asking for 9 again returns the picture at hand.
    if (index < m_index) {
        m_index = -1;
        m_current = QImage();
        m_restore = QImage();
    }
    while (m_index < index)
        if (!step())
            return {};
    return m_current;
}

bool GifComposer::step()
{
    const GifAnimation &a = *m_animation;
    const int n = m_index + 1;
    const GifImage &im = a.images[n];
    const int sw = a.screenWidth, sh = a.screenHeight;

    // The start of the composed picture, by the previous frame's disposal.
    QImage composed;
    bool draw = true;
    const auto blank = [&](QRgb colour) {
        composed = QImage(sw, sh, QImage::Format_ARGB32_Premultiplied);
        if (!composed.isNull())
            composed.fill(colour);
    };
    if (n == 0) {
        blank(im.background);
    } else {
        const int prevDisposal = a.images[n - 1].disposal;
        if (prevDisposal <= 1)
            composed = m_current.copy();
        else if (prevDisposal == 2)
            blank(im.background);
        else if (prevDisposal == 3)
            composed = m_restore.copy();
        else {
            blank(0u);
            draw = false;
        }
    }
    // A picture that could not be allocated is null and ends the step here, before any member has
    // changed.
    if (composed.isNull() || composed.size() != QSize(sw, sh))
        return false;

    const int w = im.size.width();
    if (draw && im.needed > 0 && w > 0) {
        GifLzwDecoder lzw(im.minCodeSize, im.codes);
        // Holds a row of the image at its full width, even where it sticks out of the screen,
        // because the decoder has to pass the hidden pixels too.
        QByteArray rowBuffer(w, Qt::Uninitialized);
        auto *row = reinterpret_cast<quint8 *>(rowBuffer.data());
        auto *pixels = reinterpret_cast<QRgb *>(composed.bits());
        const qsizetype stride = composed.bytesPerLine() / qsizetype(sizeof(QRgb));
        const QRgb *pal = im.palette.constData();
        const int left = im.pos.x();
        // An image 20 wide at column 90 of a screen 100 wide draws 10 pixels a row.
        const int visibleWidth = std::max(0, std::min(w, sw - left));
        // Divides evenly, since neededIndices returns whole rows.
        const qint64 rows = im.needed / w;
        static constexpr int starts[4] = {0, 4, 2, 1};
        static constexpr int steps[4] = {8, 8, 4, 2};
        const int passes = im.interlace ? 4 : 1;
        qint64 done = 0;
        for (int p = 0; p < passes && done < rows; ++p) {
            const int from = im.interlace ? starts[p] : 0;
            const int by = im.interlace ? steps[p] : 1;
            for (int r = from; r < im.size.height() && done < rows; r += by, ++done) {
                // Rows below the screen are decoded as well, because in an interlaced image
                // visible rows can follow them.
                const qint64 got = lzw.decode(row, w);
                const int y = im.pos.y() + r;
                if (y < sh) {
                    QRgb *line = pixels + y * stride + left;
                    const int upTo = int(std::min<qint64>(got, visibleWidth));
                    for (int x = 0; x < upTo; ++x)
                        if (const QRgb colour = pal[row[x]])
                            line[x] = colour;
                }
                if (got < w) {
                    // The data has ended; setting done to the full count also stops the remaining
                    // passes. Rows not reached keep what the picture started with.
                    done = rows;
                    break;
                }
            }
        }
    }
    m_current = composed;
    if (n == 0 || im.disposal == 2)
        m_restore = composed;
    // Moves on only after success, so m_index and m_current stay in step and a failed step can be
    // tried again.
    m_index = n;
    return true;
}

} // namespace vt::scene
