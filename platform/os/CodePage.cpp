#include "platform/os/CodePage.h"

#include <QMutex>
#include <QStringDecoder>
#include <QStringEncoder>

#include <cerrno>
#include <iconv.h>

namespace {

QMutex codePageLock;
QByteArray codePageName = QByteArrayLiteral("GB18030");

// Runs iconv over the whole input; a byte it cannot convert is replaced by
// `bad` and skipped, so one stray byte never loses the rest of a file.
QByteArray convert(const QByteArray &from, const QByteArray &to, const QByteArray &input,
                   const QByteArray &bad)
{
    iconv_t cd = iconv_open(to.constData(), from.constData());
    if (cd == reinterpret_cast<iconv_t>(-1))
        return {};
    QByteArray out;
    out.reserve(input.size() * 2 + 16);
    char buffer[4096];
    char *in = const_cast<char *>(input.constData());
    size_t inLeft = size_t(input.size());
    while (inLeft > 0) {
        char *dst = buffer;
        size_t dstLeft = sizeof buffer;
        size_t r = iconv(cd, &in, &inLeft, &dst, &dstLeft);
        out.append(buffer, qsizetype(dst - buffer));
        if (r == size_t(-1)) {
            if (errno == E2BIG)
                continue;
            // EILSEQ or EINVAL (a sequence cut at the end): skip one byte
            out.append(bad);
            ++in;
            --inLeft;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    char *dst = buffer;
    size_t dstLeft = sizeof buffer;
    iconv(cd, nullptr, nullptr, &dst, &dstLeft);
    out.append(buffer, qsizetype(dst - buffer));
    iconv_close(cd);
    return out;
}

} // namespace

QByteArray LegacyCodePageName()
{
    QMutexLocker lock(&codePageLock);
    return codePageName;
}

void SetLegacyCodePageName(const QByteArray &iconvName)
{
    QMutexLocker lock(&codePageLock);
    codePageName = iconvName.isEmpty() ? QByteArrayLiteral("GB18030") : iconvName;
}

QString DecodeLegacyText(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return {};
    const QByteArray utf8 = convert(LegacyCodePageName(), "UTF-8", bytes, "\xEF\xBF\xBD");
    if (utf8.isEmpty())
        return QString::fromLatin1(bytes); // no such code page on this system
    return QString::fromUtf8(utf8);
}

QByteArray EncodeLegacyText(const QString &text)
{
    if (text.isEmpty())
        return {};
    const QByteArray out = convert("UTF-8", LegacyCodePageName(), text.toUtf8(), "?");
    return out.isEmpty() ? text.toLatin1() : out;
}

bool IsValidUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    return !decoder.hasError();
}

DecodedText DecodeTextBytes(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return {QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3), TextEncoding::Utf8Bom};
    if (bytes.startsWith("\xFF\xFE")) {
        QStringDecoder decoder(QStringDecoder::Utf16LE);
        return {decoder.decode(bytes.mid(2)), TextEncoding::Utf16LE};
    }
    if (bytes.startsWith("\xFE\xFF")) {
        QStringDecoder decoder(QStringDecoder::Utf16BE);
        return {decoder.decode(bytes.mid(2)), TextEncoding::Utf16BE};
    }
    if (IsValidUtf8(bytes))
        return {QString::fromUtf8(bytes), TextEncoding::Utf8};
    return {DecodeLegacyText(bytes), TextEncoding::Legacy};
}

QByteArray EncodeTextBytes(const QString &text, TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Utf8:
        return text.toUtf8();
    case TextEncoding::Utf8Bom:
        return QByteArrayLiteral("\xEF\xBB\xBF") + text.toUtf8();
    case TextEncoding::Utf16LE: {
        QStringEncoder encoder(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
        return encoder.encode(text);
    }
    case TextEncoding::Utf16BE: {
        QStringEncoder encoder(QStringEncoder::Utf16BE, QStringEncoder::Flag::WriteBom);
        return encoder.encode(text);
    }
    case TextEncoding::Legacy:
        return EncodeLegacyText(text);
    }
    return text.toUtf8();
}
