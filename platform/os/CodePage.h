#pragma once
// Text files made on Windows: byte-order marks, UTF-8, and the legacy
// ("ANSI") code page of files without a mark (see platform/ini/LegacyCodePage.h
// for how that code page is chosen).
#include <QByteArray>
#include <QString>

enum class TextEncoding { Utf8, Utf8Bom, Utf16LE, Utf16BE, Legacy };

struct DecodedText {
    QString text;
    TextEncoding encoding = TextEncoding::Utf8;
};

// Bytes in the legacy code page to text; undecodable bytes become U+FFFD.
QString DecodeLegacyText(const QByteArray &bytes);

bool IsValidUtf8(const QByteArray &bytes);

// Encoding from the byte-order mark (UTF-8, UTF-16 LE/BE); without one,
// UTF-8 when the bytes are valid UTF-8, else the legacy code page.
DecodedText DecodeTextBytes(const QByteArray &bytes);

// The bytes of a text in an encoding, with its byte-order mark where it has
// one; text the legacy code page cannot hold is written as UTF-8 with a mark.
QByteArray EncodeTextBytes(const QString &text, TextEncoding encoding);
