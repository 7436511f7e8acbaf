#pragma once
// Text forms of the values themes store (colours, rectangles, corner sets,
// font styles, truth values, numbers) and the comparisons and small string
// helpers used for keys, commands, property names and labels.
//
// Numbers are always written with "." and read with "." or ",", so a theme
// saved on a machine with a decimal comma loads unchanged. Integer texts read
// as the Windows framework read them: decimal or hexadecimal ("$1F", "0x1F").
// Every rounding here is half to even (2.5 gives 2, 3.5 gives 4).
#include <QHash>
#include <QList>
#include <QPair>
#include <QRectF>
#include <QString>
#include <QStringConverter>
#include <QStringList>

class QIODevice;

// ---- comparison and splitting ------------------------------------------

// Both sides trimmed and compared with the letters A to Z folded to lower case.
bool SameTextTrim(const QString &a, const QString &b);
// The trimmed text begins with the trimmed prefix, letters A to Z folded.
bool StartsTextTrim(const QString &text, const QString &prefix);
bool IsPrefixOf(const QString &text, const QString &prefix);
// The text begins with the prefix, letters folded, nothing trimmed.
bool TextStartsWith(const QString &prefix, const QString &text);
// Index of the first element equal by SameTextTrim, -1 when none.
int IndexOfText(const QStringList &texts, const QString &text);

struct RStrIntItem {
    QString key;
    int value = 0;
};
// The value of the first item whose key equals the text by SameTextTrim.
int GetValueByKey(const QList<RStrIntItem> *items, const QString &text, int fallback);

// head = the part before the first separator, text keeps the part after it;
// without a separator head is the whole text and text becomes empty.
void SplitFirst(QString &text, const QString &separator, bool trim, QString &head);
// The rest of the text from a 1-based index.
QString CopyFrom(const QString &text, int index);
// Appends CR LF and the line, or just the line to an empty text.
void AppendLine(QString &text, const QString &line);
QString LowerFirstChar(const QString &text);
QString UpperFirstChar(const QString &text, bool lowerRest);
QString ReplaceWithLineBreak(const QString &text, const QString &token);
QString ReplaceCRLF(const QString &text, const QString &token);
// The text with the letters A to Z lower-cased and nothing else changed.
QString AsciiLower(const QString &text);

// ---- numbers and truth values -------------------------------------------

qint64 RoundHalfEven(double value);
// An integer text as the framework read it: optional sign, decimal digits
// or "$"/"0x"/"x" and up to eight hexadecimal digits (which wrap into the
// 32-bit range, so "$FFFFFFFF" is -1). Surrounding blanks are allowed.
bool TryTextToInt(const QString &text, int &value);
bool TryTextToInt64(const QString &text, qint64 &value);
// A float text with "." or "," as decimal separator, optional exponent.
bool TryTextToFloat(const QString &text, double &value);

bool StrToBoolDefEx(const QString &text, bool fallback);
QString BoolToText(bool value);
// A text with a decimal separator is read as a float and rounded.
int StrToIntDefEx(const QString &text, int fallback);
QString IntToText(qint64 value);
float StrToSingleDef(const QString &text, float fallback);
// "12.5" gives "12", ".5" gives "0", "7." gives "7"; a text that is no
// number comes back trimmed and otherwise unchanged.
QString RoundNumberText(const QString &text);
// The value with the pattern "0." + decimalsPattern ("0" a digit always
// shown, "#" a digit shown when not a trailing zero).
QString FormatFloatText(double value, const QString &decimalsPattern, bool wholeAsInteger);
// "1.5M", "2G".
QString FormatByteSize(qint64 bytes, const QString &decimalsPattern);
QString KmToMilesText(const QString &text);
QString CelsiusToFahrenheitText(const QString &text);

// ---- value texts --------------------------------------------------------

// Colours are 32-bit ARGB (alpha in the top byte, as QRgb).
using AlphaColor = quint32;

// "r,g,b" or "r,g,b,a" (alpha 255 when absent); the default for a text
// without a comma. Each component keeps its low eight bits.
AlphaColor TextToColor(const QString &text, AlphaColor fallback);
AlphaColor TextToColorTrim(const QString &text, AlphaColor fallback);
AlphaColor TextToColorDef(const QString &text, const QString &fallbackText);
QString ColorToText(AlphaColor color);
QString AlphaColorToText(AlphaColor color);

// "left,top,right,bottom", each rounded to an integer.
QString RectFToText(const QRectF &rect);
// Reads that form back (four numbers; "." or "," decimals); false and the
// rectangle untouched when the text does not hold four numbers.
bool TextToRectF(const QString &text, QRectF &rect);

enum CornerBits { CornerTopLeft = 1, CornerTopRight = 2, CornerBottomLeft = 4, CornerBottomRight = 8 };
QString CornersToText(int corners);
// A name counts where it occurs in the text (case-sensitive).
int TextToCorners(const QString &text);

enum FontStyleBits { FontBold = 1, FontItalic = 2, FontUnderline = 4, FontStrikeOut = 8 };
QString FontStylesToText(int styles);
int TextToFontStyles(const QString &text);

// Month 1 to 12 from an integer text (1 when it is none), empty outside.
QString MonthNameEn(const QString &month);
QString MonthShortNameEn(const QString &month);
// Weekday 1 (Sunday) to 7, empty outside.
QString DayNameEn(int day);
QString DayShortNameEn(int day);

// ---- dictionaries and key=value files -----------------------------------

// Texts keyed by text (case-sensitive), kept in insertion order; setting an
// existing key keeps its place.
class TextDictionary
{
public:
    using Item = QPair<QString, QString>;

    bool contains(const QString &key) const { return index_.contains(key); }
    QString value(const QString &key, const QString &fallback = {}) const;
    void insert(const QString &key, const QString &value);
    bool remove(const QString &key);
    void clear();
    int size() const { return int(items_.size()); }
    bool isEmpty() const { return items_.isEmpty(); }
    QStringList keys() const;
    const QList<Item> &items() const { return items_; }

private:
    void reindex();
    QList<Item> items_;
    QHash<QString, int> index_;
};

// Adds the key=value lines of a file (keys trimmed and lower-cased, values
// as they stand) whose key begins with the lower-cased prefix; the encoding
// comes from the byte-order mark, else UTF-8 or the legacy code page.
bool LoadKeyValueFile(TextDictionary &dictionary, const QString &fileName, const QString &prefix);
// Writes the entries whose lower-cased key begins with the lower-cased prefix
// as key=value lines, UTF-8 with a byte-order mark, atomically. Line breaks
// inside a value are written as blanks so that no value can add a key.
bool SaveKeyValueFile(const TextDictionary &dictionary, const QString &fileName, const QString &prefix);
// Removes every entry whose key begins with the prefix (case-sensitive).
void RemoveKeysWithPrefix(TextDictionary &dictionary, const QString &prefix);

// The whole stream from its start in the encoding (its byte-order mark
// skipped); bytes that do not decode so are read in the legacy code page.
QString DecodeStreamText(QIODevice *stream, QStringConverter::Encoding encoding = QStringConverter::Utf8);
