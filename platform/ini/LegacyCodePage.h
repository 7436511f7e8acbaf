#pragma once
// The "legacy code page": the single-byte or double-byte encoding that files
// written by older Windows builds of the programs use when they carry no
// byte-order mark (the system ANSI code page of the machine that wrote them).
// Linux has no such setting, so it is chosen from the user's locale the way
// Windows chooses its ANSI code page from the system locale; tests and callers
// may set it explicitly.
#include <QByteArray>
#include <QLocale>
#include <QString>

namespace LegacyCodePage {

// iconv name of the code page Windows uses for this locale ("GB18030" for
// Simplified Chinese, "CP1252" for Western languages, ...).
QByteArray forLocale(const QLocale &locale);

// The code page in use: set by setCurrent, else forLocale(QLocale::system()).
QByteArray current();
// An empty name returns to the locale's choice.
void setCurrent(const QByteArray &iconvName);

// Decodes bytes of the current code page; bytes that do not decode become
// U+FFFD, so a damaged file still loads.
QString decode(const QByteArray &bytes);
// Encodes into the current code page; false (and nothing written to *out) when
// a character has no form in it, so the caller can fall back to UTF-8.
bool encode(const QString &text, QByteArray *out);

} // namespace LegacyCodePage
