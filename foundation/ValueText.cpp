/*
 * Converts between settings text and typed values: numbers, truth values, colours, rectangles,
 * flag sets and key=value files. Number parsing rests on parseInteger and TryTextToFloat, which
 * ignore the user's locale; the functions above them add ranges, rounding and fallbacks. The
 * dictionary pairs a list in insertion order with an index from key to list position, and the two
 * must change together. Loading stores keys in lower case, while removal by prefix compares
 * exactly, so the prefix given there has to be lower case to match loaded keys.
 */
#include "foundation/ValueText.h"

#include "platform/os/AtomicFile.h"
#include "platform/os/CodePage.h"
#include "platform/ui/ValueConvert.h"

#include <QFile>
#include <QIODevice>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QtDebug>

#include <charconv>
#include <cmath>
#include <limits>

namespace {

// Folds A to Z only, so the result never depends on the locale and letters such as "É" and "é"
// stay different.
QChar asciiLower(QChar c)
{
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ? QChar(c.unicode() + 32) : c;
}

bool asciiEqual(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (asciiLower(a[i]) != asciiLower(b[i]))
            return false;
    return true;
}

// The size test comes first so that a text shorter than the prefix is refused; an empty prefix
// matches any text.
bool asciiStartsWith(QStringView text, QStringView prefix)
{
    return text.size() >= prefix.size() && asciiEqual(text.left(prefix.size()), prefix);
}

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// Parses the framework's integer grammar into 64 bits; `hex` tells whether
// a hexadecimal prefix was used (those wrap at 32 bits for integers).
bool parseInteger(const QString &input, qint64 &value, bool &hex, int maxHexDigits)
{
    // Accepts an optional sign, then one of the prefixes "$", "0x" or "x" for hexadecimal, then
    // digits up to the end of the text. On failure value keeps what it had, though hex may already
    // be set.
    const QString text = input.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    hex = false;
    if (i < text.size() && text[i] == QLatin1Char('$')) {
        hex = true;
        ++i;
    } else if (i + 1 < text.size() && text[i] == QLatin1Char('0')
               && (text[i + 1] == QLatin1Char('x') || text[i + 1] == QLatin1Char('X'))) {
        hex = true;
        i += 2;
    } else if (i < text.size() && (text[i] == QLatin1Char('x') || text[i] == QLatin1Char('X'))) {
        hex = true;
        ++i;
    }
    // A lone sign or prefix, such as "-" or "$", has no digits and is refused here, as is empty
    // text.
    if (i >= text.size())
        return false;
    if (hex) {
        quint64 v = 0;
        int digits = 0;
        for (; i < text.size(); ++i) {
            const int d = hexDigit(text[i]);
            if (d < 0)
                return false;
            v = v * 16 + quint64(d);
            // Leading zeros leave v at 0 and are not counted, so "$00000000FF" passes a limit of
            // 8. With at most 16 counted digits v cannot overflow its 64 bits.
            if (v != 0 && ++digits > maxHexDigits)
                return false;
        }
        value = negative ? -qint64(v) : qint64(v);
        return true;
    }
    quint64 v = 0;
    for (; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u < '0' || u > '9')
            return false;
        // Tests before multiplying whether v * 10 plus the digit would pass the 64-bit maximum.
        // The sign is applied only afterwards, so the same limit of 9223372036854775807 holds for
        // negative numbers.
        if (v > (quint64(std::numeric_limits<qint64>::max()) - (u - '0')) / 10)
            return false;
        v = v * 10 + (u - '0');
    }
    value = negative ? -qint64(v) : qint64(v);
    return true;
}

bool hasDecimalSeparator(const QString &text)
{
    return text.contains(QLatin1Char('.')) || text.contains(QLatin1Char(','));
}

const char *const monthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                    "July",    "August",   "September", "October", "November", "December"};
// The lengths vary ("Sept" and "Tues" have four letters), so a layout or parser cannot count on
// three.
const char *const monthShortNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sept", "Oct", "Nov", "Dec"};
const char *const dayNames[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char *const dayShortNames[7] = {"Sun", "Mon", "Tues", "Wed", "Thur", "Fri", "Sat"};

// Text that is no integer, empty text included, counts as month 1. A number out of range such as
// "13" is passed on, and the callers turn it into an empty name.
int monthIndex(const QString &month)
{
    int m = 1;
    if (!TryTextToInt(month, m))
        m = 1;
    return m;
}

struct NamedBit {
    int bit;
    const char *name;
};
const NamedBit cornerNames[] = {{CornerTopLeft, "topleft"},
                                {CornerTopRight, "topright"},
                                {CornerBottomLeft, "bottomleft"},
                                {CornerBottomRight, "bottomright"}};
const NamedBit fontStyleNames[] = {
    {FontBold, "bold"}, {FontItalic, "italic"}, {FontUnderline, "underline"}, {FontStrikeOut, "strikeout"}};

// Names come out in table order, whatever the order they were read in, and bits without a table
// entry are dropped; bold with underline gives "bold,underline".
template<size_t N>
QString bitsToText(int bits, const NamedBit (&names)[N])
{
    QStringList parts;
    for (const NamedBit &n : names)
        if (bits & n.bit)
            parts << QLatin1String(n.name);
    return parts.join(QLatin1Char(','));
}

// Looks for each name anywhere in the text, case-sensitively and without splitting, so separators
// and blanks do not matter but "Bold" sets nothing. This works because no name in a table is part
// of another; a new name must keep that true.
template<size_t N>
int textToBits(const QString &text, const NamedBit (&names)[N])
{
    int bits = 0;
    for (const NamedBit &n : names)
        if (text.contains(QLatin1String(n.name)))
            bits |= n.bit;
    return bits;
}

} // namespace

// ---- comparison and splitting ------------------------------------------

bool SameTextTrim(const QString &a, const QString &b)
{
    return asciiEqual(QStringView(a).trimmed(), QStringView(b).trimmed());
}

bool StartsTextTrim(const QString &text, const QString &prefix)
{
    return asciiStartsWith(QStringView(text).trimmed(), QStringView(prefix).trimmed());
}

// Despite the name the text comes first and the prefix second, the reverse of TextStartsWith.
bool IsPrefixOf(const QString &text, const QString &prefix)
{
    return StartsTextTrim(text, prefix);
}

// Unlike StartsTextTrim this keeps surrounding blanks significant.
bool TextStartsWith(const QString &prefix, const QString &text)
{
    return asciiStartsWith(text, prefix);
}

int IndexOfText(const QStringList &texts, const QString &text)
{
    for (int i = 0; i < texts.size(); ++i)
        if (SameTextTrim(texts[i], text))
            return i;
    return -1;
}

// The first matching key wins when the list holds duplicates; a null list gives the fallback.
int GetValueByKey(const QList<RStrIntItem> *items, const QString &text, int fallback)
{
    if (!items)
        return fallback;
    for (const RStrIntItem &item : *items)
        if (SameTextTrim(item.key, text))
            return item.value;
    return fallback;
}

// Consumes text from the front: "a=b=c" split at "=" leaves head "a" and text "b=c". Callers can
// repeat it on the same string. text and head must be different strings, since text is overwritten
// after head is set.
void SplitFirst(QString &text, const QString &separator, bool trim, QString &head)
{
    // An empty separator would be found at position 0 and text would never get shorter, so it is
    // treated as not found.
    const qsizetype at = separator.isEmpty() ? -1 : text.indexOf(separator);
    // Without a separator the whole text is the last piece, and the emptied text tells a loop to
    // stop.
    if (at < 0) {
        head = text;
        text.clear();
    } else {
        head = text.left(at);
        text = text.mid(at + separator.size());
    }
    if (trim) {
        head = head.trimmed();
        text = text.trimmed();
    }
}

// index counts from 1, and anything lower is taken as 1: "abcd" from 3 gives "cd". Past the end
// the result is empty.
QString CopyFrom(const QString &text, int index)
{
    return text.mid(qMax(index, 1) - 1);
}

void AppendLine(QString &text, const QString &line)
{
    // Empty text takes the line without a break, so an empty first line leaves no trace.
    if (text.isEmpty())
        text = line;
    else
        text += QLatin1String("\r\n") + line;
}

QString LowerFirstChar(const QString &text)
{
    if (text.isEmpty())
        return text;
    return text.left(1).toLower() + text.mid(1);
}

QString UpperFirstChar(const QString &text, bool lowerRest)
{
    if (text.isEmpty())
        return text;
    return text.left(1).toUpper() + (lowerRest ? text.mid(1).toLower() : text.mid(1));
}

QString ReplaceWithLineBreak(const QString &text, const QString &token)
{
    // Replacing an empty token would insert a break around every character.
    if (token.isEmpty())
        return text;
    QString result = text;
    return result.replace(token, QLatin1String("\r\n"));
}

QString ReplaceCRLF(const QString &text, const QString &token)
{
    QString result = text;
    // Only the pair is replaced; a lone "\n" or "\r" stays.
    return result.replace(QLatin1String("\r\n"), token);
}

QString AsciiLower(const QString &text)
{
    QString result = text;
    for (QChar &c : result)
        c = asciiLower(c);
    return result;
}

// ---- numbers and truth values -------------------------------------------

qint64 RoundHalfEven(double value)
{
    return vt::ui::convert::roundHalfEven(value);
}

bool TryTextToInt64(const QString &text, qint64 &value)
{
    bool hex = false;
    qint64 v = 0;
    // Sixteen digits fill 64 bits, so "$FFFFFFFF" is 4294967295 here but -1 in TryTextToInt.
    if (!parseInteger(text, v, hex, 16))
        return false;
    value = v;
    return true;
}

bool TryTextToInt(const QString &text, int &value)
{
    bool hex = false;
    qint64 v = 0;
    if (!parseInteger(text, v, hex, 8))
        return false;
    if (hex) {
        value = int(quint32(quint64(v))); // "$FFFFFFFF" is -1, as an ARGB colour is
        return true;
    }
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return false;
    value = int(v);
    return true;
}

bool TryTextToFloat(const QString &text, double &value)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    // Dot and comma both serve as the decimal separator, so there is no thousands separator:
    // "1,234" is 1.234 and "1.234,5" is refused.
    if (t.count(QLatin1Char('.')) + t.count(QLatin1Char(',')) > 1)
        return false;
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    // std::from_chars does not accept a leading plus sign.
    if (t.startsWith(QLatin1Char('+')))
        t.remove(0, 1);
    for (QChar c : t) {
        const char16_t u = c.unicode();
        const bool allowed = (u >= '0' && u <= '9') || u == '.' || u == '-' || u == '+' || u == 'e' || u == 'E';
        if (!allowed)
            return false; // keeps out "inf", "nan" and hexadecimal floats
    }
    const QByteArray s = t.toLatin1();
    double v = 0;
    const char *end = s.constData() + s.size();
    auto [ptr, ec] = std::from_chars(s.constData(), end, v);
    // The whole text must be consumed, which refuses leftovers such as "5-3"; a number beyond the
    // range of a double is refused as well.
    if (ec != std::errc() || ptr != end || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

bool StrToBoolDefEx(const QString &text, bool fallback)
{
    // Blank but non-empty text gets past this test, matches nothing below and ends at the same
    // fallback.
    if (text.isEmpty())
        return fallback;
    const QString t = text.trimmed();
    if (SameTextTrim(t, QStringLiteral("true")) || t == QLatin1String("1") || t == QLatin1String("-1"))
        return true;
    if (SameTextTrim(t, QStringLiteral("false")) || t == QLatin1String("0"))
        return false;
    // the framework's own parse: any other number is true unless it is zero
    double v = 0;
    if (TryTextToFloat(t, v))
        return v != 0;
    qint64 i = 0;
    // Reached by hexadecimal text, which the float parser refuses: "$0" is false and "0x10" is
    // true.
    if (TryTextToInt64(t, i))
        return i != 0;
    return fallback;
}

QString BoolToText(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

int StrToIntDefEx(const QString &text, int fallback)
{
    const QString t = text.trimmed();
    // Only text with a separator takes the floating path, so "1.0e3" gives 1000 while "1e3" gives
    // the fallback.
    if (hasDecimalSeparator(t)) {
        double v = 0;
        if (!TryTextToFloat(t, v))
            return fallback;
        // Under the default rounding mode halves go to the even neighbour: "2.5" gives 2 and "3.5"
        // gives 4. The range is tested after rounding, so "2147483647.4" still fits.
        const double r = std::nearbyint(v);
        if (r < std::numeric_limits<int>::min() || r > std::numeric_limits<int>::max())
            return fallback;
        return int(r);
    }
    int v = 0;
    return TryTextToInt(t, v) ? v : fallback;
}

QString IntToText(qint64 value)
{
    return QString::number(value);
}

float StrToSingleDef(const QString &text, float fallback)
{
    double v = 0;
    // Checked while still a double, because a larger value does not fit a float.
    if (!TryTextToFloat(text, v) || std::fabs(v) > double(std::numeric_limits<float>::max()))
        return fallback;
    return float(v);
}

QString RoundNumberText(const QString &text)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return t;
    // A dot at either end is tidied before parsing: "5." becomes "5", and ".7" becomes "0.7" and
    // then "1". Text that is no number is returned with these edits kept, so "abc." comes back as
    // "abc".
    if (t.endsWith(QLatin1Char('.')))
        t.chop(1);
    if (t.startsWith(QLatin1Char('.')))
        t.prepend(QLatin1Char('0'));
    double v = 0;
    if (TryTextToFloat(t, v))
        return QString::number(RoundHalfEven(v));
    return t;
}

// decimalsPattern describes only the digits after the point: "0" is always shown, "#" only when
// needed. With "0##" the value 1.5 is first written "1.500" and then cut to "1.5".
QString FormatFloatText(double value, const QString &decimalsPattern, bool wholeAsInteger)
{
    if (wholeAsInteger && std::isfinite(value) && value == std::trunc(value))
        return QString::number(qint64(std::trunc(value)));
    int required = 0;
    int optional = 0;
    for (QChar c : decimalsPattern) {
        // A "0" after some "#" makes those required too, since a digit cannot be shown with a gap
        // before it: "#0" requires two decimals.
        if (c == QLatin1Char('0'))
            required = required + optional + 1, optional = 0;
        else if (c == QLatin1Char('#'))
            ++optional;
    }
    const int decimals = required + optional;
    QString text = QString::number(value, 'f', decimals);
    if (decimals > 0) {
        const qsizetype point = text.indexOf(QLatin1Char('.'));
        qsizetype keep = text.size();
        while (keep > point + 1 + required && text[keep - 1] == QLatin1Char('0'))
            --keep;
        // When no decimal is left the point goes too: 1.004 with "##" runs from "1.00" to "1".
        if (keep == point + 1)
            keep = point;
        text.truncate(keep);
    }
    // a value that rounds to zero is shown without a sign
    if (text.startsWith(QLatin1Char('-')) && !text.contains(QRegularExpression(QStringLiteral("[1-9]"))))
        text.remove(0, 1);
    return text;
}

QString FormatByteSize(qint64 bytes, const QString &decimalsPattern)
{
    // The smallest unit is M, so half a megabyte is shown as a fraction. From 1024 M on the value
    // moves to G: 1536 M becomes 1.5 G. Whole results ignore the pattern.
    const float megabytes = float(double(bytes) / 1024.0 / 1024.0);
    float shown = megabytes;
    QString unit = QStringLiteral("M");
    if (megabytes >= 1024.0f) {
        shown = megabytes / 1024.0f;
        unit = QStringLiteral("G");
    }
    if (shown == std::trunc(shown))
        return QString::number(qint64(std::trunc(shown))) + unit;
    return FormatFloatText(double(shown), decimalsPattern, false) + unit;
}

QString KmToMilesText(const QString &text)
{
    int km = 0;
    // Only whole kilometres are read; "10" gives "6", while "10.5" counts as 0.
    if (!TryTextToInt(text, km))
        km = 0;
    return QString::number(RoundHalfEven(km * 0.62137119));
}

QString CelsiusToFahrenheitText(const QString &text)
{
    // "--" passes through unchanged. Empty text gives "0" without conversion, but other unreadable
    // text counts as 0 degrees and gives "32". For a number, "21.5" becomes 70.7 and so "71".
    if (text == QLatin1String("--"))
        return text;
    if (text.isEmpty())
        return QStringLiteral("0");
    double v = 0;
    if (!TryTextToFloat(text, v))
        v = 0;
    const float celsius = float(v);
    return QString::number(RoundHalfEven(double(celsius) * 1.8 + 32));
}

// ---- value texts --------------------------------------------------------

AlphaColor TextToColor(const QString &text, AlphaColor fallback)
{
    QString rest = text.trimmed();
    // Text without a comma is not taken as a colour, and this is the only case that uses the
    // fallback; later errors are handled component by component.
    if (rest.isEmpty() || !rest.contains(QLatin1Char(',')))
        return fallback;
    auto component = [](const QString &part, int def) {
        int v = def;
        if (!TryTextToInt(part.trimmed(), v))
            v = def;
        // Only the low 8 bits are kept, so out-of-range numbers wrap instead of being clamped: 300
        // becomes 44 and -1 becomes 255.
        return quint32(v) & 0xFFu;
    };
    QString part;
    SplitFirst(rest, QStringLiteral(","), false, part);
    const quint32 red = component(part, 0);
    quint32 green = 0;
    if (rest.contains(QLatin1Char(','))) {
        SplitFirst(rest, QStringLiteral(","), false, part);
        green = component(part, 0);
    }
    quint32 blue = 0;
    quint32 alpha = 255;
    // A comma still left after green means an alpha part follows blue. "255,128,0,64" ends as
    // 0x40FF8000. Without alpha, or when it cannot be read, the colour is opaque; anything after a
    // fifth comma-separated part begins is ignored.
    if (rest.contains(QLatin1Char(','))) {
        SplitFirst(rest, QStringLiteral(","), false, part);
        blue = component(part, 0);
        const qsizetype comma = rest.indexOf(QLatin1Char(','));
        alpha = component(comma >= 0 ? rest.left(comma) : rest, 255);
    } else {
        blue = component(rest, 0);
    }
    return (alpha << 24) | (red << 16) | (green << 8) | blue;
}

AlphaColor TextToColorTrim(const QString &text, AlphaColor fallback)
{
    return TextToColor(text.trimmed(), fallback);
}

AlphaColor TextToColorDef(const QString &text, const QString &fallbackText)
{
    // When the fallback text holds no comma either, the result is opaque black.
    return TextToColor(text.trimmed(), TextToColor(fallbackText, 0xFF000000u));
}

// Writes red, green, blue, alpha, the order TextToColor reads, although alpha sits in the top byte
// of the number.
QString ColorToText(AlphaColor color)
{
    return QStringLiteral("%1,%2,%3,%4")
        .arg((color >> 16) & 0xFF)
        .arg((color >> 8) & 0xFF)
        .arg(color & 0xFF)
        .arg((color >> 24) & 0xFF);
}

QString AlphaColorToText(AlphaColor color)
{
    return ColorToText(color);
}

// Writes the right and bottom edges, not width and height, to match TextToRectF; fractions are
// lost in the rounding.
QString RectFToText(const QRectF &rect)
{
    return QStringLiteral("%1,%2,%3,%4")
        .arg(RoundHalfEven(rect.left()))
        .arg(RoundHalfEven(rect.top()))
        .arg(RoundHalfEven(rect.right()))
        .arg(RoundHalfEven(rect.bottom()));
}

bool TextToRectF(const QString &text, QRectF &rect)
{
    // The comma separates the edges here, so decimals need a dot. "10,20,110,70" gives a rectangle
    // 100 wide and 50 high. rect is changed only when all four parts parse.
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 4)
        return false;
    double v[4];
    for (int i = 0; i < 4; ++i)
        if (!TryTextToFloat(parts[i], v[i]))
            return false;
    rect = QRectF(QPointF(v[0], v[1]), QPointF(v[2], v[3]));
    return true;
}

QString CornersToText(int corners)
{
    return bitsToText(corners, cornerNames);
}

int TextToCorners(const QString &text)
{
    return textToBits(text, cornerNames);
}

QString FontStylesToText(int styles)
{
    return bitsToText(styles, fontStyleNames);
}

int TextToFontStyles(const QString &text)
{
    return textToBits(text.trimmed(), fontStyleNames);
}

QString MonthNameEn(const QString &month)
{
    const int m = monthIndex(month);
    return m >= 1 && m <= 12 ? QLatin1String(monthNames[m - 1]) : QString();
}

QString MonthShortNameEn(const QString &month)
{
    const int m = monthIndex(month);
    return m >= 1 && m <= 12 ? QLatin1String(monthShortNames[m - 1]) : QString();
}

// Day 1 is Sunday and 7 is Saturday; other numbers, 0 included, give an empty name.
QString DayNameEn(int day)
{
    return day >= 1 && day <= 7 ? QLatin1String(dayNames[day - 1]) : QString();
}

QString DayShortNameEn(int day)
{
    return day >= 1 && day <= 7 ? QLatin1String(dayShortNames[day - 1]) : QString();
}

// ---- dictionaries and key=value files -----------------------------------

QString TextDictionary::value(const QString &key, const QString &fallback) const
{
    const auto it = index_.constFind(key);
    return it == index_.constEnd() ? fallback : items_[*it].second;
}

void TextDictionary::insert(const QString &key, const QString &value)
{
    // A known key gets the new value but keeps its place in the order, so saving a changed
    // dictionary does not reshuffle the file.
    const auto it = index_.constFind(key);
    if (it != index_.constEnd()) {
        items_[*it].second = value;
        return;
    }
    index_.insert(key, int(items_.size()));
    items_.append({key, value});
}

bool TextDictionary::remove(const QString &key)
{
    const auto it = index_.constFind(key);
    if (it == index_.constEnd())
        return false;
    items_.removeAt(*it);
    // Every item behind the removed one has moved down a place, so the stored positions would
    // point at the wrong items without a rebuild.
    reindex();
    return true;
}

void TextDictionary::clear()
{
    items_.clear();
    index_.clear();
}

QStringList TextDictionary::keys() const
{
    QStringList result;
    result.reserve(items_.size());
    for (const Item &item : items_)
        result << item.first;
    return result;
}

void TextDictionary::reindex()
{
    index_.clear();
    for (int i = 0; i < int(items_.size()); ++i)
        index_.insert(items_[i].first, i);
}

bool LoadKeyValueFile(TextDictionary &dictionary, const QString &fileName, const QString &prefix)
{
    const QString lowerPrefix = prefix.toLower();
    QFile file(fileName);
    // A file that is missing or cannot be opened is no error: the dictionary stays as it is and
    // the result is still true.
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return true;
    const QString text = DecodeTextBytes(file.readAll()).text;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString &raw : lines) {
        QString line = raw;
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        // The first "=" splits the line and the value keeps its blanks and further "=": " Name =
        // a=b" stores " a=b" under "name". A line without "=" is a key with an empty value.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const QString key = (eq < 0 ? line : line.left(eq)).trimmed().toLower();
        const QString value = eq < 0 ? QString() : line.mid(eq + 1);
        // Entries are merged into what the dictionary already holds, and of duplicate keys in the
        // file the last value wins.
        if (!key.isEmpty() && (lowerPrefix.isEmpty() || key.startsWith(lowerPrefix)))
            dictionary.insert(key, value);
    }
    return true;
}

bool SaveKeyValueFile(const TextDictionary &dictionary, const QString &fileName, const QString &prefix)
{
    const QString lowerPrefix = prefix.toLower();
    QString text;
    for (const TextDictionary::Item &item : dictionary.items()) {
        // The text is built from the matching items alone, so saving with a prefix does not carry
        // over other keys the file held.
        if (!lowerPrefix.isEmpty() && !item.first.toLower().startsWith(lowerPrefix))
            continue;
        QString value = item.second;
        // A line break inside a value would be read back as a new entry. The pair is replaced
        // first so that it becomes one space, not two.
        value.replace(QLatin1String("\r\n"), QLatin1String(" "));
        value.replace(QLatin1Char('\r'), QLatin1Char(' '));
        value.replace(QLatin1Char('\n'), QLatin1Char(' '));
        text += item.first + QLatin1Char('=') + value + QLatin1String("\r\n");
    }
    QString error;
    if (!vt::os::WriteFileAtomic(fileName, EncodeTextBytes(text, TextEncoding::Utf8Bom), &error)) {
        qWarning("cannot save %s", qUtf8Printable(error));
        return false;
    }
    return true;
}

void RemoveKeysWithPrefix(TextDictionary &dictionary, const QString &prefix)
{
    // keys() returns a separate list, so removing while looping over it is sound. An empty prefix
    // matches every key and empties the dictionary.
    for (const QString &key : dictionary.keys())
        if (key.startsWith(prefix))
            dictionary.remove(key);
}

QString DecodeStreamText(QIODevice *stream, QStringConverter::Encoding encoding)
{
    if (!stream)
        return {};
    // A stream opened here is left open for the caller to close.
    if (!stream->isOpen() && !stream->open(QIODevice::ReadOnly))
        return {};
    // A sequential device cannot go back, so it is read from where it stands; others are always
    // read from the start.
    if (!stream->isSequential())
        stream->seek(0);
    QByteArray bytes = stream->readAll();
    QByteArray bom;
    switch (encoding) {
    case QStringConverter::Utf8: bom = QByteArrayLiteral("\xEF\xBB\xBF"); break;
    case QStringConverter::Utf16LE: bom = QByteArrayLiteral("\xFF\xFE"); break;
    case QStringConverter::Utf16BE: bom = QByteArrayLiteral("\xFE\xFF"); break;
    default: break;
    }
    // Only the byte order mark of the requested encoding is stripped; a different one stays in the
    // data.
    const QByteArray body = (!bom.isEmpty() && bytes.startsWith(bom)) ? bytes.mid(bom.size()) : bytes;
    // Stateless makes a sequence cut off at the end count as an error instead of being held back
    // for more data.
    QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless);
    // Storing the result in a QString runs the conversion, which has to happen before hasError can
    // tell anything.
    const QString text = decoder.decode(body);
    // Bytes invalid in the requested encoding are decoded again from the untouched input as legacy
    // text.
    if (decoder.hasError())
        return DecodeLegacyText(bytes);
    return text;
}
