#include "scene/gif/GifReader.h"

#include <QBuffer>
#include <QFile>
#include <QIODevice>

#include <array>
#include <cstring>

namespace vt::scene {

namespace {

// Reads bytes of a block of memory; every read checks what is left, so no
// read goes past the end.
class ByteCursor
{
public:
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
        if (m_size - m_pos < 2)
            return false;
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
    const int n = 2 << (exponent & 7);
    quint8 rgb[3 * 256];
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
    return c.A == 0 ? 0u : qRgba(c.R, c.G, c.B, 255);
}

QRgb backgroundEntry(const TGifPalette &pal, quint8 index)
{
    return index < pal.size() ? premultiplied(pal[index]) : 0u;
}

bool headerMatches(const char *h)
{
    return h[0] == 'G' && h[1] == 'I' && h[2] == 'F' && h[3] == '8' && (h[4] == '7' || h[4] == '9') && h[5] == 'a';
}

// The file row of each decoded row: in order, or in the four interlace
// passes (rows 0, 4, 2, 1 with steps 8, 8, 4, 2).
QVector<int> rowOrder(int height, bool interlaced)
{
    QVector<int> rows;
    rows.reserve(height);
    if (!interlaced) {
        for (int y = 0; y < height; ++y)
            rows.append(y);
        return rows;
    }
    static constexpr int starts[4] = {0, 4, 2, 1};
    static constexpr int steps[4] = {8, 8, 4, 2};
    for (int p = 0; p < 4; ++p)
        for (int y = starts[p]; y < height; y += steps[p])
            rows.append(y);
    return rows;
}

} // namespace

qint64 GifLzwDecode(int minCodeSize, const QByteArray &data, quint8 *out, qint64 pixels)
{
    if (minCodeSize < 1 || minCodeSize > 11 || pixels <= 0 || !out)
        return 0;
    constexpr int kTable = 4096;
    std::array<quint16, kTable> prefix{};
    std::array<quint8, kTable> suffix{};
    std::array<quint8, kTable> firstByte{};
    std::array<quint8, kTable> stack{};

    const int clear = 1 << minCodeSize;
    const int end = clear + 1;
    for (int i = 0; i < clear; ++i) {
        prefix[i] = 0xFFFF;
        suffix[i] = quint8(i);
        firstByte[i] = quint8(i);
    }
    int next = clear + 2;
    int len = minCodeSize + 1;
    int prev = -1;

    const auto *p = reinterpret_cast<const quint8 *>(data.constData());
    const qsizetype size = data.size();
    qsizetype pos = 0;
    quint32 acc = 0;
    int nbits = 0;
    qint64 n = 0;

    while (n < pixels) {
        while (nbits < len) {
            if (pos >= size)
                return n;
            acc |= quint32(p[pos++]) << nbits;
            nbits += 8;
        }
        const int code = int(acc & ((1u << len) - 1));
        acc >>= len;
        nbits -= len;

        if (code == clear) {
            len = minCodeSize + 1;
            next = clear + 2;
            prev = -1;
            continue;
        }
        // The end code, or a code the table cannot have yet, ends the data.
        if (code == end || code > next)
            return n;
        if (prev < 0) {
            // After a reset only a literal can come.
            if (code >= clear)
                return n;
            out[n++] = quint8(code);
            prev = code;
            continue;
        }

        // The string of the code, or for the code being defined right now
        // the previous string and its own first byte.
        const bool known = code < next;
        int sp = 0;
        if (!known)
            stack[sp++] = firstByte[prev];
        for (int c = known ? code : prev; c != 0xFFFF && sp < kTable; c = prefix[c])
            stack[sp++] = suffix[c];
        while (sp > 0 && n < pixels)
            out[n++] = stack[--sp];

        // The table fills up to its last entry and then takes nothing until
        // the next clear code.
        if (next < kTable) {
            prefix[next] = quint16(prev);
            suffix[next] = known ? firstByte[code] : firstByte[prev];
            firstByte[next] = firstByte[prev];
            if (next == (1 << len) - 1 && len < 12)
                ++len;
            ++next;
        }
        prev = code;
    }
    return n;
}

bool TGifReader::Check(const QByteArray &data)
{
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

bool TGifReader::Read(QIODevice *stream, TGifFrameList &list)
{
    if (!Check(stream)) {
        FError = QStringLiteral("not a GIF picture");
        return false;
    }
    if (stream->size() > MaxFileBytes) {
        FError = QStringLiteral("larger than %1 bytes").arg(MaxFileBytes);
        return false;
    }
    if (!stream->isSequential())
        stream->seek(0);
    const QByteArray data = stream->read(MaxFileBytes + 1);
    if (data.size() > MaxFileBytes) {
        FError = QStringLiteral("larger than %1 bytes").arg(MaxFileBytes);
        return false;
    }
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
    return Read(resName.startsWith(QLatin1Char(':')) ? resName : QStringLiteral(":/") + resName, list);
}

bool TGifReader::readData(const QByteArray &data, TGifFrameList &list)
{
    list.clear();
    FScreenWidth = FScreenHeight = 0;
    FBitsPerPixel = FBackgroundColorIndex = FResolution = 0;
    FGifVer = TGifVer::verUnknow;
    FError.clear();
    FPalette.clear();
    FInterlace = false;
    ByteCursor c(data);

    // Header and logical screen descriptor.
    quint8 raw[13];
    if (!c.read(raw, 13)) {
        FError = QStringLiteral("Unknown GIF image format");
        return false;
    }
    std::memcpy(FHeader.Signature, raw, 3);
    std::memcpy(FHeader.Version, raw + 3, 3);
    FHeader.ScreenWidth = quint16(raw[6] | (raw[7] << 8));
    FHeader.ScreenHeight = quint16(raw[8] | (raw[9] << 8));
    FHeader.Packedbit = raw[10];
    FHeader.BackgroundColor = raw[11];
    FHeader.AspectRatio = raw[12];
    if (!headerMatches(reinterpret_cast<const char *>(raw))) {
        FError = QStringLiteral("Unknown GIF image format");
        return false;
    }
    FScreenWidth = FHeader.ScreenWidth;
    FScreenHeight = FHeader.ScreenHeight;
    FResolution = quint8(((FHeader.Packedbit >> 4) & 7) + 1);
    FBitsPerPixel = quint8((FHeader.Packedbit & 7) + 1);
    FBackgroundColorIndex = FHeader.BackgroundColor;
    FGifVer = raw[4] == '7' ? TGifVer::ver87a : TGifVer::ver89a;
    if ((FHeader.Packedbit & 0x80) && !readPalette(c, FHeader.Packedbit & 7, FPalette)) {
        FError = QStringLiteral("ends inside its colour table");
        return false;
    }

    const qint64 screenPixels = qint64(FScreenWidth) * FScreenHeight;
    qint64 totalPixels = 0;
    // The graphic-control record in force.
    bool haveControl = false;
    quint8 controlPacked = 0;
    quint16 controlDelay = 0;
    quint8 controlTransparent = 0;

    const auto ended = [this] {
        FError = QStringLiteral("ends before its trailer");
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
        FInterlace = (packed & 0x40) != 0;
        TGifPalette pal;
        if (packed & 0x80) {
            if (!readPalette(c, packed & 7, pal))
                return ended();
        } else {
            pal = FPalette;
        }

        int transparent = -1;
        if (haveControl) {
            if (controlPacked & 1)
                transparent = controlTransparent;
        } else if (FBackgroundColorIndex != 0) {
            transparent = FBackgroundColorIndex;
        }
        if (transparent >= 0 && transparent < pal.size())
            pal[transparent].A = 0;

        TGifFrameItem frame;
        frame.FTime = haveControl ? controlDelay * 10 : 0;
        frame.FPos = QPoint(left, top);
        frame.FDisposalMethod = haveControl ? (controlPacked >> 2) & 7 : 0;

        const qint64 imagePixels = qint64(w) * h;
        if (screenPixels <= 0) {
            FError = QStringLiteral("has an empty logical screen");
            return false;
        }
        if (totalPixels + screenPixels > FMaxTotalPixels || imagePixels > FMaxTotalPixels) {
            FError = QStringLiteral("holds more than %1 pixels; the frames before are kept").arg(FMaxTotalPixels);
            return false;
        }

        // Image data.
        quint8 minCodeSize = 0;
        if (!c.get(minCodeSize))
            return ended();
        QByteArray codes;
        const bool complete = c.collectSubBlocks(codes);
        QByteArray indices;
        qint64 decoded = 0;
        if (imagePixels > 0) {
            indices.resize(qsizetype(imagePixels));
            decoded = GifLzwDecode(minCodeSize, codes, reinterpret_cast<quint8 *>(indices.data()), imagePixels);
        }

        // The start of the composed picture, by the previous frame's disposal.
        QImage composed;
        bool draw = true;
        if (list.isEmpty()) {
            composed = QImage(FScreenWidth, FScreenHeight, QImage::Format_ARGB32_Premultiplied);
            if (!composed.isNull())
                composed.fill(backgroundEntry(pal, FBackgroundColorIndex));
        } else {
            const int prevDisposal = list.last().FDisposalMethod;
            if (prevDisposal <= 1) {
                composed = list.last().FDisbitmap.copy();
            } else if (prevDisposal == 2) {
                composed = QImage(FScreenWidth, FScreenHeight, QImage::Format_ARGB32_Premultiplied);
                if (!composed.isNull())
                    composed.fill(backgroundEntry(pal, FBackgroundColorIndex));
            } else if (prevDisposal == 3) {
                qsizetype k = list.size() - 1;
                while (k > 0 && list[k].FDisposalMethod != 2)
                    --k;
                composed = list[k].FDisbitmap.copy();
            } else {
                composed = QImage(FScreenWidth, FScreenHeight, QImage::Format_ARGB32_Premultiplied);
                if (!composed.isNull())
                    composed.fill(0u);
                draw = false;
            }
        }
        if (composed.isNull() || composed.size() != QSize(FScreenWidth, FScreenHeight)) {
            FError = QStringLiteral("could not make a picture of %1 by %2 pixels").arg(FScreenWidth).arg(FScreenHeight);
            return false;
        }

        if (draw && decoded > 0) {
            const QVector<int> rows = rowOrder(h, FInterlace);
            const auto *idx = reinterpret_cast<const quint8 *>(indices.constData());
            auto *pixels = reinterpret_cast<QRgb *>(composed.bits());
            const qsizetype stride = composed.bytesPerLine() / qsizetype(sizeof(QRgb));
            for (qint64 i = 0; i < decoded; ++i) {
                const int entry = idx[i];
                if (entry >= pal.size() || pal[entry].A == 0)
                    continue;
                const int x = left + int(i % w);
                const int y = top + rows[int(i / w)];
                if (x >= FScreenWidth || y >= FScreenHeight)
                    continue;
                pixels[y * stride + x] = premultiplied(pal[entry]);
            }
        }
        frame.FDisbitmap = composed;
        list.append(frame);
        totalPixels += screenPixels;
        if (!complete)
            return ended();
    }
}

} // namespace vt::scene
