/*
 * Turns the bytes of a text file into a string plus the encoding they were in, and back, so a file
 * can be saved the way it was read. Decoding tries byte-order marks, then strict UTF-8, then the
 * legacy code page, which takes whatever is left.
 */
#include "platform/os/CodePage.h"

#include "platform/ini/LegacyCodePage.h"

#include <QStringDecoder>
#include <QStringEncoder>

QString DecodeLegacyText(const QByteArray &bytes)
{
    return bytes.isEmpty() ? QString() : LegacyCodePage::decode(bytes);
}

bool IsValidUtf8(const QByteArray &bytes)
{
    // Stateless makes a sequence cut off at the end an error (a lone C3 byte, say); otherwise the
    // decoder would hold it back, waiting for more input.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() converts lazily: assigning to a QString is what runs it, and hasError() means
    // nothing before that.
    const QString text = decoder.decode(bytes);
    return !decoder.hasError();
}

DecodedText DecodeTextBytes(const QByteArray &bytes)
{
    // The mark is itself valid UTF-8, so testing it after IsValidUtf8() would lose the Utf8Bom
    // result.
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
    case TextEncoding::Utf16LE: {
        QStringEncoder encoder(QStringEncoder::Utf16LE);
        return QByteArrayLiteral("\xFF\xFE") + QByteArray(encoder.encode(text));
    }
    case TextEncoding::Utf16BE: {
        QStringEncoder encoder(QStringEncoder::Utf16BE);
        return QByteArrayLiteral("\xFE\xFF") + QByteArray(encoder.encode(text));
    }
    case TextEncoding::Legacy: {
        QByteArray out;
        if (LegacyCodePage::encode(text, &out))
            return out;
        break;
    }
    case TextEncoding::Utf8Bom:
        break;
    }
    return QByteArrayLiteral("\xEF\xBB\xBF") + text.toUtf8();
}
