/*
 * Fixes the rules for turning settings text into values and back, mostly with tables of input and
 * expected result: colours, rectangles, bit sets, numbers, truth values, names and small string
 * helpers. Fallback values are chosen so that a refused text can be told from an accepted one, and
 * several types are also written and read back. The last two tests go through files and streams.
 * They switch the process-wide legacy code page, so it has to be set before encoding, stay set
 * while decoding and be cleared afterwards.
 */
#include "foundation/ValueText.h"
#include "platform/ini/LegacyCodePage.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Turns a QString into a type that GoogleTest prints as readable text in failure messages.
std::string s(const QString &text)
{
    return text.toStdString();
}

} // namespace

TEST(ValueText, ColourTextsReadByTheFrameworkRules)
{
    // No accepted case below produces this value, so getting it back means the text was refused.
    const AlphaColor fallback = 0x11223344;
    struct Case {
        const char *text;
        AlphaColor color;
    };
    // The text order is red, green, blue, alpha, while the number holds alpha in its top byte. Two
    // numbers fill red and blue, so "10,20" is 0xFF0A0014; one number alone is refused. Parts keep
    // their low byte: 256 becomes 0 and -1 becomes 255. A part that is no number counts 0 for a
    // colour but 255 for alpha, and a fifth part is ignored.
    const Case cases[] = {
        {"255,0,0", 0xFFFF0000},
        {"255,0,0,128", 0x80FF0000},
        {"10,20", 0xFF0A0000 | 20},
        {" 1 , 2 , 3 , 4 ", 0x04010203},
        {"1,2,3,4,5", 0x04010203},
        {"256,0,0", 0xFF000000},
        {"-1,0,0", 0xFFFF0000},
        {"$FF,0x10,x1", 0xFFFF1001},
        {"a,b,c,d", 0xFF000000},
        {"255", fallback},
        {"", fallback},
        {"   ", fallback},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TextToColor(QString::fromLatin1(c.text), fallback), c.color);
    }
    // The second text is read when the first is refused; when both are, the result is opaque
    // black.
    EXPECT_EQ(TextToColorDef(QStringLiteral("x"), QStringLiteral("0,0,255")), 0xFF0000FFu);
    EXPECT_EQ(TextToColorDef(QStringLiteral("x"), QStringLiteral("y")), 0xFF000000u);
}

TEST(ValueText, ColoursAndRectanglesRoundTrip)
{
    for (AlphaColor color : {0xFFFFFFFFu, 0x00000000u, 0x80FF0000u, 0x01020304u}) {
        const QString text = ColorToText(color);
        // The fallback differs from the four colours tested, so a refused text can't pass as a
        // round trip.
        EXPECT_EQ(TextToColor(text, 0x12345678u), color) << s(text);
    }
    EXPECT_EQ(ColorToText(0xFFFFFFFF), QStringLiteral("255,255,255,255"));
    EXPECT_EQ(AlphaColorToText(0x80FF0000), QStringLiteral("255,0,0,128"));

    // Built from two corners, because the text holds left, top, right and bottom and not a width
    // and height.
    const QRectF rect(QPointF(10, 20), QPointF(110, 70));
    QRectF back;
    ASSERT_TRUE(TextToRectF(RectFToText(rect), back));
    EXPECT_EQ(back, rect);
    // Writing rounds halves to the even number: 0.5 gives 0, 1.5 gives 2, 2.5 gives 2, and 3.49
    // gives 3. So only rectangles with whole coordinates survive a round trip.
    EXPECT_EQ(RectFToText(QRectF(QPointF(0.5, 1.5), QPointF(2.5, 3.49))), QStringLiteral("0,2,2,3"));
    EXPECT_TRUE(TextToRectF(QStringLiteral("1,5;2"), back) == false);
    // Reading keeps fractions, unlike writing, and allows blanks around the parts.
    ASSERT_TRUE(TextToRectF(QStringLiteral("0.5, 1 ,2,3"), back));
    EXPECT_EQ(back.left(), 0.5);
}

TEST(ValueText, CornerAndFontStyleSets)
{
    EXPECT_EQ(CornersToText(15), QStringLiteral("topleft,topright,bottomleft,bottomright"));
    EXPECT_EQ(CornersToText(CornerTopRight | CornerBottomLeft), QStringLiteral("topright,bottomleft"));
    EXPECT_EQ(CornersToText(0), QString());
    EXPECT_EQ(TextToCorners(QStringLiteral("bottomright,topleft")), CornerTopLeft | CornerBottomRight);
    // The words are matched by exact letter case; an unknown word adds no bit and is not an error.
    EXPECT_EQ(TextToCorners(QStringLiteral("TopLeft")), 0);
    // Covers the 16 combinations of four bits, the empty set included, for corners and font styles
    // alike.
    for (int bits = 0; bits < 16; ++bits) {
        EXPECT_EQ(TextToCorners(CornersToText(bits)), bits);
        EXPECT_EQ(TextToFontStyles(FontStylesToText(bits)), bits);
    }
    EXPECT_EQ(TextToFontStyles(QStringLiteral("Bold")), 0);
    EXPECT_EQ(TextToFontStyles(QStringLiteral(" bold,underline ")), FontBold | FontUnderline);
    EXPECT_EQ(TextToFontStyles(QStringLiteral("  ")), 0);
}

TEST(ValueText, NumbersReadWithPointOrCommaAndRoundHalfToEven)
{
    struct IntCase {
        const char *text;
        int fallback;
        int value;
    };
    // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Hex digits fill the 32 bits as
    // they are, so $FFFFFFFF is -1, while decimal 2147483648 is one above the largest int and
    // gives the fallback. Exponents are refused here.
    const IntCase ints[] = {
        {"2.5", 0, 2},   {"3.5", 0, 4},      {"1,5", 0, 2},     {"-2.5", 0, -2},  {" 42 ", 0, 42},
        {"abc", 3, 3},   {"", 7, 7},         {"$1F", 0, 31},    {"0x1F", 0, 31},  {"$FFFFFFFF", 0, -1},
        {"-$10", 0, -16}, {"1e3", 9, 9},     {"2147483648", 5, 5}, {"1.2.3", 5, 5}, {"9e9.0", 6, 6},
    };
    for (const IntCase &c : ints) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StrToIntDefEx(QString::fromLatin1(c.text), c.fallback), c.value);
    }

    struct FloatCase {
        const char *text;
        float value;
    };
    // Unlike whole numbers, these accept an exponent: "2e2" is 200. Point and comma together, or
    // "inf", give the fallback. The accepted values are exact in binary, so a plain comparison is
    // enough.
    const FloatCase floats[] = {{"1.5", 1.5f}, {"1,5", 1.5f}, {" -0.25 ", -0.25f}, {".5", 0.5f},
                                {"2e2", 200.0f}, {"x", -1.0f}, {"1,2.3", -1.0f}, {"inf", -1.0f}};
    for (const FloatCase &c : floats) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StrToSingleDef(QString::fromLatin1(c.text), -1.0f), c.value);
    }

    struct RoundCase {
        const char *text;
        const char *rounded;
    };
    // A text that is no number comes back trimmed but otherwise unchanged, so " x " gives "x".
    // Numbers round halves to even, also below zero: -7.5 becomes -8.
    const RoundCase rounds[] = {{"12.5", "12"}, {"13.5", "14"}, {".5", "0"},   {"7.", "7"},
                                {"abc", "abc"}, {" 1,5 ", "2"}, {"", ""},      {"-7.5", "-8"},
                                {" x ", "x"}};
    for (const RoundCase &c : rounds) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(RoundNumberText(QString::fromLatin1(c.text)), QString::fromLatin1(c.rounded));
    }
}

TEST(ValueText, TruthValues)
{
    struct Case {
        const char *text;
        bool fallback;
        bool value;
    };
    // Where a text has a truth value, the fallback is its opposite, so returning the fallback
    // would fail. Any other text gives the fallback, as the two "yes" cases show; numbers count as
    // true unless they are zero.
    const Case cases[] = {
        {"1", false, true},   {"-1", false, true},  {"true", false, true}, {" TRUE ", false, true},
        {"0", true, false},   {"false", true, false}, {"", true, true},    {"yes", false, false},
        {"yes", true, true},  {"2", false, true},    {"0.0", true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StrToBoolDefEx(QString::fromLatin1(c.text), c.fallback), c.value);
    }
    EXPECT_EQ(BoolToText(true), QStringLiteral("1"));
    EXPECT_EQ(BoolToText(false), QStringLiteral("0"));
}

TEST(ValueText, NumberTextsAreWrittenWithAPoint)
{
    struct Case {
        double value;
        const char *pattern;
        bool whole;
        const char *text;
    };
    // Zeros in the pattern ask for fixed decimals and # for optional ones: 1.0 gives "1.00" with
    // "00" but "1" with "##". The flag drops decimals from a whole value. A result that rounds to
    // zero loses its minus sign, as -0.04 shows.
    const Case cases[] = {
        {1.5, "0", false, "1.5"},   {1.25, "00", false, "1.25"}, {1.0, "00", false, "1.00"},
        {1.0, "##", false, "1"},    {1.5, "##", false, "1.5"},   {2.0, "0", true, "2"},
        {-0.04, "0", false, "0.0"}, {3.14159, "", false, "3"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FormatFloatText(c.value, QString::fromLatin1(c.pattern), c.whole), QString::fromLatin1(c.text));
    }
    // Units are powers of 1024: 1572864 / 1048576 = 1.5. Whole amounts are written without
    // decimals even when the pattern asks for two.
    EXPECT_EQ(FormatByteSize(2147483648LL, QStringLiteral("0")), QStringLiteral("2G"));
    EXPECT_EQ(FormatByteSize(1572864, QStringLiteral("0")), QStringLiteral("1.5M"));
    EXPECT_EQ(FormatByteSize(1048576, QStringLiteral("00")), QStringLiteral("1M"));
    EXPECT_EQ(FormatByteSize(1610612736LL, QStringLiteral("0")), QStringLiteral("1.5G"));
    // A text that isn't a number is passed through, so a placeholder stays visible. An empty text
    // gives "0", not the "32" of zero degrees.
    EXPECT_EQ(CelsiusToFahrenheitText(QStringLiteral("--")), QStringLiteral("--"));
    EXPECT_EQ(CelsiusToFahrenheitText(QString()), QStringLiteral("0"));
    EXPECT_EQ(CelsiusToFahrenheitText(QStringLiteral("0")), QStringLiteral("32"));
    // 37 * 1.8 + 32 = 98.6, which rounds to 99; 36.6 gives 97.88 and so 98.
    EXPECT_EQ(CelsiusToFahrenheitText(QStringLiteral("37")), QStringLiteral("99"));
    EXPECT_EQ(CelsiusToFahrenheitText(QStringLiteral("36,6")), QStringLiteral("98"));
    EXPECT_EQ(KmToMilesText(QStringLiteral("100")), QStringLiteral("62"));
    EXPECT_EQ(KmToMilesText(QStringLiteral("x")), QStringLiteral("0"));
}

TEST(ValueText, ComparisonsFoldOnlyAsciiLetters)
{
    EXPECT_TRUE(SameTextTrim(QStringLiteral("  OnClick "), QStringLiteral("onclick")));
    EXPECT_FALSE(SameTextTrim(QStringLiteral("Ä"), QStringLiteral("ä")));
    EXPECT_TRUE(SameTextTrim(QStringLiteral("我的电脑"), QStringLiteral(" 我的电脑")));
    // Blanks are trimmed from both arguments, the prefix included.
    EXPECT_TRUE(StartsTextTrim(QStringLiteral("  HTTP://x"), QStringLiteral("http:// ")));
    EXPECT_TRUE(IsPrefixOf(QStringLiteral("Layer1"), QStringLiteral("layer")));
    // TextStartsWith() doesn't trim. The shorter text also comes first in this call and the next,
    // where IsPrefixOf() above has it second.
    EXPECT_FALSE(TextStartsWith(QStringLiteral(" lay"), QStringLiteral("Layer")));
    EXPECT_TRUE(TextStartsWith(QStringLiteral("LAY"), QStringLiteral("layer")));
    EXPECT_EQ(IndexOfText({QStringLiteral("a"), QStringLiteral(" B ")}, QStringLiteral("b")), 1);
    EXPECT_EQ(IndexOfText({QStringLiteral("a")}, QStringLiteral("c")), -1);
    // Two keys that are equal apart from case: the first one in the list wins. A null list gives
    // the default.
    const QList<RStrIntItem> items{{QStringLiteral("Left"), 1}, {QStringLiteral("left"), 2}};
    EXPECT_EQ(GetValueByKey(&items, QStringLiteral(" LEFT"), 9), 1);
    EXPECT_EQ(GetValueByKey(&items, QStringLiteral("right"), 9), 9);
    EXPECT_EQ(GetValueByKey(nullptr, QStringLiteral("left"), 9), 9);
}

TEST(ValueText, StringHelpers)
{
    QString text = QStringLiteral("a=b=c");
    QString head;
    // Works in place: head receives what precedes the first separator and text keeps the rest, so
    // repeated calls walk through a list.
    SplitFirst(text, QStringLiteral("="), false, head);
    EXPECT_EQ(head, QStringLiteral("a"));
    EXPECT_EQ(text, QStringLiteral("b=c"));
    text = QStringLiteral(" x ");
    // Without a separator the whole text moves to head and text is left empty, which is how a
    // caller's loop comes to its end. The flag asks for trimming.
    SplitFirst(text, QStringLiteral("="), true, head);
    EXPECT_EQ(head, QStringLiteral("x"));
    EXPECT_TRUE(text.isEmpty());

    // Positions count from 1, so 3 starts at "c".
    EXPECT_EQ(CopyFrom(QStringLiteral("abcdef"), 3), QStringLiteral("cdef"));
    QString lines;
    // The line break is put before a line when there is already text, so the result has none at
    // the end.
    AppendLine(lines, QStringLiteral("one"));
    AppendLine(lines, QStringLiteral("two"));
    EXPECT_EQ(lines, QStringLiteral("one\r\ntwo"));
    EXPECT_EQ(LowerFirstChar(QStringLiteral("OnClick")), QStringLiteral("onClick"));
    // With true the remaining letters are lower-cased; with false only the first letter changes.
    EXPECT_EQ(UpperFirstChar(QStringLiteral("hELLO"), true), QStringLiteral("Hello"));
    EXPECT_EQ(UpperFirstChar(QStringLiteral("hELLO"), false), QStringLiteral("HELLO"));
    EXPECT_EQ(ReplaceWithLineBreak(QStringLiteral("a|b"), QStringLiteral("|")), QStringLiteral("a\r\nb"));
    EXPECT_EQ(ReplaceCRLF(QStringLiteral("a\r\nb"), QStringLiteral("|")), QStringLiteral("a|b"));
}

TEST(ValueText, EnglishMonthAndDayNames)
{
    // The short names are not all three letters long: "Sept", "Tues" and "Thur" have four.
    EXPECT_EQ(MonthShortNameEn(QStringLiteral("9")), QStringLiteral("Sept"));
    EXPECT_EQ(MonthNameEn(QStringLiteral("12")), QStringLiteral("December"));
    // A month that is no number reads as January, while a number out of range gives an empty text.
    EXPECT_EQ(MonthNameEn(QStringLiteral("x")), QStringLiteral("January"));
    EXPECT_EQ(MonthNameEn(QStringLiteral("13")), QString());
    // Days run from 1 for Sunday to 7, so 3 is Tuesday; 0 and 8 give an empty text.
    EXPECT_EQ(DayShortNameEn(3), QStringLiteral("Tues"));
    EXPECT_EQ(DayShortNameEn(5), QStringLiteral("Thur"));
    EXPECT_EQ(DayNameEn(1), QStringLiteral("Sunday"));
    EXPECT_EQ(DayNameEn(0), QString());
    EXPECT_EQ(DayNameEn(8), QString());
}

TEST(ValueText, LabelFilesLoadByPrefixAndSaveAsUtf8)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("labels.txt"));
    TextDictionary labels;
    labels.insert(QStringLiteral("weather.temp"), QStringLiteral("21"));
    // Written as it is, this value would add lines to the file that read as a section and a
    // setting of their own. Saving turns each line break into one blank, CR LF counting as one, so
    // an entry stays on its line.
    labels.insert(QStringLiteral("weather.city"), QStringLiteral("北京\r\n[Root]\nThemeName=x"));
    labels.insert(QStringLiteral("clock.time"), QStringLiteral("12:00"));
    // The prefix is matched without regard to letter case, and clock.time is left out.
    ASSERT_TRUE(SaveKeyValueFile(labels, path, QStringLiteral("Weather.")));

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_FALSE(bytes.contains("clock"));

    TextDictionary loaded;
    LoadKeyValueFile(loaded, path, QString());
    // The order is that of the insertions above; sorted keys would put weather.city first.
    EXPECT_EQ(loaded.keys(), (QStringList{QStringLiteral("weather.temp"), QStringLiteral("weather.city")}));
    EXPECT_EQ(loaded.value(QStringLiteral("weather.city")), QStringLiteral("北京 [Root] ThemeName=x"));

    // a Windows-made cache: legacy code page, mixed-case keys, blanks kept in values
    QFile legacy(dir.filePath(QStringLiteral("legacy.txt")));
    ASSERT_TRUE(legacy.open(QIODevice::WriteOnly));
    // Used twice: by encode() here and by LoadKeyValueFile() below, which meets bytes that are not
    // UTF-8. It has to stay set until the load is done.
    LegacyCodePage::setCurrent("GB18030");
    QByteArray gbk;
    ASSERT_TRUE(LegacyCodePage::encode(QStringLiteral("Weather.temp=21\r\nWeather.City= 北京 \r\n\r\nnoequals\r\n=x\r\nother.k=v\r\n"), &gbk));
    legacy.write(gbk);
    // Closed before loading, since the loader opens the file by name and buffered bytes would not
    // be there yet.
    legacy.close();
    TextDictionary fromWindows;
    // An old value under the lower-case key shows that loading overwrites it and lower-cases the
    // keys from the file.
    fromWindows.insert(QStringLiteral("weather.temp"), QStringLiteral("old"));
    LoadKeyValueFile(fromWindows, legacy.fileName(), QStringLiteral("WEATHER."));
    LegacyCodePage::setCurrent({});
    EXPECT_EQ(fromWindows.value(QStringLiteral("weather.temp")), QStringLiteral("21"));
    EXPECT_EQ(fromWindows.value(QStringLiteral("weather.city")), QStringLiteral(" 北京 "));
    EXPECT_FALSE(fromWindows.contains(QStringLiteral("other.k")));
    // The empty line, the line without "=", the one with an empty key and the key outside the
    // prefix add nothing, which leaves two entries.
    EXPECT_EQ(fromWindows.size(), 2);

    RemoveKeysWithPrefix(loaded, QStringLiteral("weather.t"));
    EXPECT_EQ(loaded.keys(), QStringList{QStringLiteral("weather.city")});
    // A missing file is not reported as a failure.
    EXPECT_TRUE(LoadKeyValueFile(loaded, dir.filePath(QStringLiteral("none.txt")), QString()));
}

TEST(ValueText, StreamTextFallsBackToTheLegacyCodePage)
{
    LegacyCodePage::setCurrent("GB18030");
    QByteArray gbk;
    ASSERT_TRUE(LegacyCodePage::encode(QStringLiteral("主题"), &gbk));
    struct Case {
        const char *what;
        QByteArray bytes;
        QStringConverter::Encoding encoding;
        QString text;
    };
    // The mark decides where there is one. The legacy bytes are not valid UTF-8, so they are read
    // by the current code page although UTF-8 is asked for. In the last case the low byte comes
    // first: 3B 4E is U+4E3B.
    const Case cases[] = {
        {"UTF-8 with mark", QByteArray("\xEF\xBB\xBF") + QStringLiteral("主题").toUtf8(), QStringConverter::Utf8,
         QStringLiteral("主题")},
        {"UTF-8", QStringLiteral("主题").toUtf8(), QStringConverter::Utf8, QStringLiteral("主题")},
        {"legacy", gbk, QStringConverter::Utf8, QStringLiteral("主题")},
        {"UTF-16 LE with mark", QByteArray("\xFF\xFE\x3B\x4E\x98\x98", 6), QStringConverter::Utf16LE,
         QStringLiteral("主题")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // QBuffer needs an array it may change, and the case is const. The copy is declared before
        // the buffer so that it outlives it.
        QByteArray bytes = c.bytes;
        QBuffer buffer(&bytes);
        ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
        buffer.seek(bytes.size()); // read from the start whatever the position
        EXPECT_EQ(DecodeStreamText(&buffer, c.encoding), c.text);
    }
    // Puts the shared setting back for later tests; the null device below needs no code page and
    // gives an empty text.
    LegacyCodePage::setCurrent({});
    EXPECT_EQ(DecodeStreamText(nullptr), QString());
}
