// The script editor: its settings, the file round trip, the function list
// and the coupling of the form's scroll bar to the editor's lines.
#include "designer/script/ScriptEditor.h"
#include "support/PrivateHome.h"

#include <Qsci/qscilexerlua.h>
#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QScrollBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using designer::ParseScriptFunctions;
using designer::RStrIntItem;
using designer::TScriptEditor;

namespace {

TEST(ScriptFunctionList, NamesComeFromDeclarationsOnly)
{
    const struct
    {
        const char *line;
        // In the order of the declarations; an empty list means that the line declares nothing.
        QStringList names;
    } cases[] = {
        {"function onLoad(sender)", {"onLoad"}},
        {"Function Go(n)", {"Go"}},
        {"    function tick()", {"tick"}},
        {"local function tool()", {"tool"}},
        {"function a.b:c(x)", {"a.b:c"}},
        {"function clock.update (self)", {"clock.update"}},
        {"-- the function list", {}},
        {"  -- function hidden()", {}},
        {"x = 1 -- function later()", {}},
        {"print(\"function fake(\")", {}},
        {"local f = function(a) return a end", {}},
        {"myfunction(3)", {}},
        {"function one() end function two() end", {"one", "two"}},
        {"function", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        QStringList names;
        for (const RStrIntItem &item : ParseScriptFunctions(QString::fromLatin1(c.line)))
            names << item.key;
        EXPECT_EQ(names, c.names);
    }
}

TEST(ScriptFunctionList, LineIndexesAndBlockComments)
{
    const QString script = QStringLiteral("-- header\r\n"
                                          "function first(sender)\r\n"
                                          "end\r\n"
                                          "--[[ an old one:\r\n"
                                          "function gone()\r\n"
                                          "end ]]\r\n"
                                          "local s = [==[\nfunction inText()\n]==]\n"
                                          "function second()\n"
                                          "end\n");
    const QList<RStrIntItem> list = ParseScriptFunctions(script);
    EXPECT_EQ(list, (QList<RStrIntItem>{{"first", 1}, {"second", 9}}));
    EXPECT_TRUE(ParseScriptFunctions(QStringLiteral("x = 1\ny = 2\n")).isEmpty());
}

class ScriptEditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        editor.resize(600, 400);
        editor.initScriptEditor();
    }
    // GoogleTest builds a new fixture for each test, so text, scroll position and the modified
    // state do not carry over from one to the next.
    TScriptEditor editor;
};

TEST_F(ScriptEditorTest, SettingsOfTheEditor)
{
    QsciScintilla *se = editor.editor();
    EXPECT_TRUE(se->isUtf8());
    // Fatal, because the lexer is dereferenced further down.
    ASSERT_NE(qobject_cast<QsciLexerLua *>(se->lexer()), nullptr);
    EXPECT_NE(se->folding(), QsciScintilla::NoFoldStyle);
    EXPECT_EQ(se->tabWidth(), 4);
    EXPECT_EQ(se->marginWidth(0), 40);
    EXPECT_TRUE(se->marginLineNumbers(0));
    EXPECT_EQ(se->lexer()->defaultPaper(), QColor(25, 25, 25));
    // Scintilla keeps red in the lowest byte: 0xA2 is 162, 0xA3 is 163 and 0x9C is 156.
    EXPECT_EQ(se->SendScintilla(QsciScintillaBase::SCI_STYLEGETFORE, 33), long(0x9CA3A2)); // BGR of 162,163,156
    EXPECT_EQ(se->SendScintilla(QsciScintillaBase::SCI_STYLEGETBACK, 33), long(0x36342E));
    EXPECT_EQ(se->SendScintilla(QsciScintillaBase::SCI_GETZOOM), 3);
    // Scintilla's own vertical bar is off; the bar beside the editor, tested below, does the
    // scrolling.
    EXPECT_EQ(se->SendScintilla(QsciScintillaBase::SCI_GETVSCROLLBAR), 0);
    EXPECT_FALSE(editor.isModified());
}

TEST_F(ScriptEditorTest, LoadEditSaveRoundTrip)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("script.lua"));
    const QByteArray original = "-- 时钟\r\nfunction onLoad(sender)\r\n  print(\"ü\")\r\nend\r\n";
    ASSERT_TRUE(WriteTestFile(file, original));
    ASSERT_TRUE(editor.loadFromFile(file));
    EXPECT_EQ(editor.text(), QString::fromUtf8(original));
    EXPECT_FALSE(editor.isModified());
    // lines() counts from 0 and gives the line without its CR LF, while text() keeps the line
    // ends.
    EXPECT_EQ(editor.lines().value(1), QStringLiteral("function onLoad(sender)"));

    // Unchanged text saves to the same bytes, CR LF included.
    const QString copy = dir.filePath(QStringLiteral("copy.lua"));
    ASSERT_TRUE(editor.saveToFile(copy));
    EXPECT_EQ(ReadTestFile(copy), original);

    // An edit by keystrokes marks the editor changed and saves as UTF-8.
    editor.editor()->setCursorPosition(0, 0);
    // The cursor is at the very start, so the saved file is the new line followed by the original
    // bytes. The euro sign becomes the three bytes E2 82 AC.
    editor.editor()->insert(QStringLiteral("-- €\r\n"));
    EXPECT_TRUE(editor.isModified());
    ASSERT_TRUE(editor.saveToFile(file));
    EXPECT_EQ(ReadTestFile(file), QByteArray("-- \xE2\x82\xAC\r\n") + original);

    // A legacy-code-page file (no mark, not UTF-8) is read as text.
    const QString legacy = dir.filePath(QStringLiteral("legacy.lua"));
    // In UTF-8 the byte E9 must be followed by two continuation bytes; a line feed comes instead,
    // so the file cannot be UTF-8. Only the text before that byte is compared, since its letter
    // depends on the code page.
    ASSERT_TRUE(WriteTestFile(legacy, QByteArray("-- caf\xE9\n")));
    ASSERT_TRUE(editor.loadFromFile(legacy));
    EXPECT_TRUE(editor.text().startsWith(QLatin1String("-- caf")));
    EXPECT_FALSE(editor.loadFromFile(dir.filePath(QStringLiteral("missing.lua"))));
}

TEST_F(ScriptEditorTest, TheScrollBarFollowsTheLines)
{
    editor.show();
    QApplication::processEvents();
    editor.setText(QStringLiteral("x = 1\n"));
    QApplication::processEvents();
    EXPECT_FALSE(editor.scrollBar()->isVisibleTo(&editor));

    QString text;
    // Each of the 300 lines ends in a line feed, which leaves an empty last line: 301 in all, the
    // number used for the bar's range below.
    for (int i = 0; i < 300; ++i)
        text += QStringLiteral("line_%1 = %1\n").arg(i);
    editor.setText(text);
    QApplication::processEvents();
    ASSERT_TRUE(editor.scrollBar()->isVisibleTo(&editor));
    const int onScreen = editor.linesOnScreen();
    ASSERT_GT(onScreen, 0);
    const double k = double(editor.editor()->height()) / onScreen;
    EXPECT_EQ(editor.scrollBar()->pageStep(), editor.editor()->height());
    // A scroll bar's maximum is the last position of the top edge, so adding one page gives the
    // height of the whole text. Rounding may cost up to two pixels.
    EXPECT_NEAR(editor.scrollBar()->maximum() + editor.scrollBar()->pageStep(), 301 * k, 2.0);

    // The bar to line 100's place makes line 100 the first one shown.
    editor.scrollBar()->setValue(int(100 * k + 0.5));
    QApplication::processEvents();
    EXPECT_EQ(editor.firstVisibleLine(), 100);
    // Scrolling the editor moves the bar, and that move scrolls nothing.
    editor.editor()->SendScintilla(QsciScintillaBase::SCI_LINESCROLL, 0L, 20L);
    QApplication::processEvents();
    // 100 from the bar plus the 20 scrolled here. If the bar's own move were passed back to the
    // editor, rounding to pixels could shift this line.
    EXPECT_EQ(editor.firstVisibleLine(), 120);
    EXPECT_NEAR(editor.scrollBar()->value(), 120 * k, 1.0);
    EXPECT_TRUE(editor.isScriptScrollBarTracking());
}

} // namespace

namespace {

// Relative luminance as WCAG defines it, from 0 for black to 1 for white; the three weights add up
// to 1. The grey 25,25,25 comes to about 0.0097.
double luminance(QColor c)
{
    auto channel = [](double v) {
        v /= 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

// The lighter colour goes on top, so the order of the arguments does not matter and the result
// runs from 1 to 21. On the ground 25,25,25 a ratio of 4.5 needs a text luminance of about 0.22.
double contrast(QColor a, QColor b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Takes the bytes apart from the lowest up: 0x9CA3A2 gives red 162, green 163 and blue 156.
QColor fromScintilla(long bgr)
{
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

} // namespace

// Every style the Lua lexer gives text (keywords, strings, comments, numbers,
// library names...) reads on the editor's ground, as the editor paints it:
// a contrast of at least 4.5 to 1.
TEST(ScriptEditorLook, EveryLexerStyleIsReadableOnTheBackground)
{
    PrivateHome home;
    TScriptEditor editor;
    editor.initScriptEditor();
    auto *lexer = qobject_cast<QsciLexerLua *>(editor.editor()->lexer());
    ASSERT_TRUE(lexer);
    int checked = 0;
    for (int style = 0; style < 128; ++style) {
        // QScintilla gives an empty description for a style number the lexer does not use.
        if (lexer->description(style).isEmpty())
            continue;
        ++checked;
        // Asked of Scintilla and not of the lexer, so a colour set on the editor afterwards counts
        // too.
        const QColor fore = fromScintilla(
            editor.editor()->SendScintilla(QsciScintillaBase::SCI_STYLEGETFORE, (unsigned long)style, 0L));
        const QColor back = fromScintilla(
            editor.editor()->SendScintilla(QsciScintillaBase::SCI_STYLEGETBACK, (unsigned long)style, 0L));
        EXPECT_GE(contrast(fore, back), 4.5) << lexer->description(style).toStdString() << ": " << fore.name().toStdString()
                                             << " on " << back.name().toStdString();
    }
    // Without this the test would pass with no style checked at all.
    EXPECT_GE(checked, 20);
}
