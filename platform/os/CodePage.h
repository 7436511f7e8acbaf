#pragma once
// Text files made on Windows: byte-order marks, UTF-8 and the legacy
// ("ANSI") code page that files without a mark were written in.
#include <QByteArray>
#include <QString>

enum class TextEncoding { Utf8, Utf8Bom, Utf16LE, Utf16BE, Legacy };

struct DecodedText {
    QString text;
    TextEncoding encoding = TextEncoding::Utf8;
};

// The iconv name of the legacy code page; GB18030 by default because the
// themes this program reads were mostly made on Chinese Windows (GB18030 is
// a superset of GBK/CP936). Set once at start when a setting says otherwise.
QByteArray LegacyCodePageName();
void SetLegacyCodePageName(const QByteArray &iconvName);

// Bytes in the legacy code page to text; undecodable bytes become U+FFFD.
QString DecodeLegacyText(const QByteArray &bytes);
// Text to the legacy code page; characters it cannot hold become "?".
QByteArray EncodeLegacyText(const QString &text);

bool IsValidUtf8(const QByteArray &bytes);

// Encoding from the byte-order mark (UTF-8, UTF-16 LE/BE); without one,
// UTF-8 when the bytes are valid UTF-8, else the legacy code page.
DecodedText DecodeTextBytes(const QByteArray &bytes);

// The bytes of a text in an encoding, with its byte-order mark where it has one.
QByteArray EncodeTextBytes(const QString &text, TextEncoding encoding);
