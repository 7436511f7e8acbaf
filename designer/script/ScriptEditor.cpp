/*
 * Finds the functions declared in a Lua script and wraps a Scintilla editor for such text.
 * ParseScriptFunctions has comments and strings blanked line by line and searches what is left, so
 * its results keep the script's line numbers. The editor shows no scroll bars of its own:
 * seOnUpdateUI copies its position to the outer bar in pixels, and sbvscriptChange turns the bar's
 * value back into lines. m_tracking keeps the first from setting off the second.
 */
#include "designer/script/ScriptEditor.h"

#include "foundation/Lang.h"
#include "platform/os/AtomicFile.h"
#include "platform/os/CodePage.h"

#include <Qsci/qscilexerlua.h>
#include <Qsci/qsciscintilla.h>

#include <QFile>
#include <QHBoxLayout>
#include <QRegularExpression>
#include <QScrollBar>

#include <cmath>

namespace designer {

namespace {

// The length of a long bracket "[", "="..., "[" at i (0 when there is none)
// and its level (the number of "=").
int longBracketAt(const QString &s, int i, int *level)
{
    if (i >= s.size() || s[i] != QLatin1Char('['))
        return 0;
    int j = i + 1;
    while (j < s.size() && s[j] == QLatin1Char('='))
        ++j;
    // For "[==[" at i the scan stops at j = i + 3, which gives level 3 - 1 = 2 and length 4; "[["
    // gives level 0 and length 2.
    if (j < s.size() && s[j] == QLatin1Char('[')) {
        *level = j - i - 1;
        return j - i + 1;
    }
    return 0;
}

// Every line of the script with its comments and strings blanked out, so
// that only code is searched.
QStringList codeLines(const QString &script)
{
    // A long comment and a long string share one state, as both are blanked and end with the same
    // kind of bracket. Long is the state that lasts across line ends.
    enum class State { Code, Short, Long };
    State state = State::Code;
    QChar quote;
    int level = 0;
    QStringList out;
    // The pair \r\n stands first in the pattern so that it counts as one break. Empty lines are
    // kept, so an index in the result is the script's line number from 0.
    const QStringList lines = script.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    for (const QString &line : lines) {
        QString code(line.size(), QLatin1Char(' '));
        int i = 0;
        if (state == State::Short)
            state = State::Code; // a short string never spans lines
        while (i < line.size()) {
            const QChar c = line[i];
            if (state == State::Long) {
                if (c == QLatin1Char(']')) {
                    int j = i + 1;
                    while (j < line.size() && line[j] == QLatin1Char('='))
                        ++j;
                    // The closing bracket must have the level of the opening one. If not, only one
                    // character is passed, so in "]=]]" at level 0 the last two brackets still
                    // close it.
                    if (j < line.size() && line[j] == QLatin1Char(']') && j - i - 1 == level) {
                        state = State::Code;
                        i = j + 1;
                        continue;
                    }
                }
                ++i;
            } else if (state == State::Short) {
                // The escaped character is skipped as well, so \" does not end the string. At the
                // end of a line i may pass the size, which just stops the loop.
                if (c == QLatin1Char('\\'))
                    i += 2;
                else {
                    if (c == quote)
                        state = State::Code;
                    ++i;
                }
            } else if (c == QLatin1Char('-') && i + 1 < line.size() && line[i + 1] == QLatin1Char('-')) {
                const int n = longBracketAt(line, i + 2, &level);
                if (n == 0)
                    break; // a line comment: the rest of the line
                state = State::Long;
                i += 2 + n;
            } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                state = State::Short;
                quote = c;
                ++i;
            } else if (const int n = longBracketAt(line, i, &level)) {
                state = State::Long;
                i += n;
            } else {
                code[i] = c;
                ++i;
            }
        }
        out << code;
    }
    return out;
}

} // namespace

QList<RStrIntItem> ParseScriptFunctions(const QString &script)
{
    // The lookbehind rejects words that merely end in "function", such as myfunction. A name is
    // required before the parenthesis, so anonymous functions are left out.
    static const QRegularExpression declaration(
        QStringLiteral("(?<![A-Za-z0-9_])function\\s+([A-Za-z_][A-Za-z0-9_]*(?:\\s*[.:]\\s*[A-Za-z_][A-Za-z0-9_]*)*)"
                       "\\s*\\("),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QList<RStrIntItem> list;
    const QStringList lines = codeLines(script);
    for (int i = 0; i < lines.size(); ++i) {
        auto it = declaration.globalMatch(lines[i]);
        while (it.hasNext()) {
            QString name = it.next().captured(1);
            name.remove(blanks);
            // The line counts from 0. Repeated names are all kept, in the order they appear.
            list.append({name, i});
        }
    }
    return list;
}

// ---- the editor ---------------------------------------------------------------

TScriptEditor::TScriptEditor(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("fmse"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    se = new QsciScintilla(this);
    se->setObjectName(QStringLiteral("se"));
    se->setAccessibleName(Lang(QStringLiteral("Script editor")));
    sbvscript = new QScrollBar(Qt::Vertical, this);
    sbvscript->setObjectName(QStringLiteral("sbvscript"));
    sbvscript->setVisible(false);
    row->addWidget(se, 1);
    row->addWidget(sbvscript);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    setAutoFillBackground(true);
    connect(se, &QsciScintilla::SCN_UPDATEUI, this, [this](int) { seOnUpdateUI(); });
    connect(sbvscript, &QScrollBar::valueChanged, this, &TScriptEditor::sbvscriptChange);
}

void TScriptEditor::initScriptEditor()
{
    const QColor back(25, 25, 25);
    const QColor foldMargin(85, 87, 83);
    se->setUtf8(true);
    se->setModified(false);
    se->setFolding(QsciScintilla::NoFoldStyle);
    auto *lexer = qobject_cast<QsciLexerLua *>(se->lexer());
    // A second call reuses the Lua lexer already attached; a new one is a child of the editor and
    // is freed with it.
    if (!lexer) {
        lexer = new QsciLexerLua(se);
        lexer->setFoldCompact(false);
    }
    lexer->setDefaultPaper(back);
    lexer->setPaper(back, -1);
    // Every style of the lexer light on the dark ground: its own colours
    // are made for a white page (navy keywords, dark greens and greys).
    const struct
    {
        int style;
        QColor color;
    } palette[] = {
        {QsciLexerLua::Default, QColor(220, 220, 220)},
        {QsciLexerLua::Comment, QColor(128, 178, 128)},
        {QsciLexerLua::LineComment, QColor(128, 178, 128)},
        {QsciLexerLua::Number, QColor(181, 206, 168)},
        {QsciLexerLua::Keyword, QColor(110, 170, 255)},
        {QsciLexerLua::String, QColor(230, 180, 120)},
        {QsciLexerLua::Character, QColor(230, 180, 120)},
        {QsciLexerLua::LiteralString, QColor(230, 180, 120)},
        {QsciLexerLua::Preprocessor, QColor(200, 160, 230)},
        {QsciLexerLua::Operator, QColor(220, 220, 220)},
        {QsciLexerLua::Identifier, QColor(220, 220, 220)},
        {QsciLexerLua::UnclosedString, QColor(255, 140, 140)},
        {QsciLexerLua::BasicFunctions, QColor(90, 200, 220)},
        {QsciLexerLua::StringTableMathsFunctions, QColor(90, 200, 220)},
        {QsciLexerLua::CoroutinesIOSystemFacilities, QColor(90, 200, 220)},
        {QsciLexerLua::KeywordSet5, QColor(220, 200, 110)},
        {QsciLexerLua::KeywordSet6, QColor(220, 200, 110)},
        {QsciLexerLua::KeywordSet7, QColor(220, 200, 110)},
        {QsciLexerLua::KeywordSet8, QColor(220, 200, 110)},
        {QsciLexerLua::Label, QColor(200, 160, 230)},
    };
    lexer->setDefaultColor(QColor(220, 220, 220));
    for (const auto &entry : palette) {
        lexer->setColor(entry.color, entry.style);
        lexer->setPaper(back, entry.style);
    }
    se->setLexer(lexer);
    se->setFolding(QsciScintilla::BoxedTreeFoldStyle);
    se->setPaper(back);
    se->setCaretForegroundColor(Qt::white);
    se->setSelectionForegroundColor(Qt::white);
    se->setSelectionBackgroundColor(QColor(44, 144, 38));
    se->setTabWidth(4);
    se->setMarginLineNumbers(0, true);
    se->setMarginWidth(0, 40);
    se->setFoldMarginColors(foldMargin, foldMargin);
    // Style 33 is the line numbers' style.
    se->SendScintilla(QsciScintillaBase::SCI_STYLESETFORE, 33, QColor(162, 163, 156));
    se->SendScintilla(QsciScintillaBase::SCI_STYLESETBACK, 33, QColor(46, 52, 54));
    se->setMarginsForegroundColor(QColor(162, 163, 156));
    se->setMarginsBackgroundColor(QColor(46, 52, 54));
    // The form's bar replaces the editor's own bars.
    se->SendScintilla(QsciScintillaBase::SCI_SETHSCROLLBAR, 0L);
    se->SendScintilla(QsciScintillaBase::SCI_SETVSCROLLBAR, 0L);
    se->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    se->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // zoomTo sets a fixed level instead of adding to the present one, so calling this method again
    // does not enlarge the text. The number of lines on screen changes with the zoom, hence the
    // update of the bar afterwards.
    se->zoomTo(3);
    seOnUpdateUI();
}

QString TScriptEditor::text() const
{
    return se->text();
}

void TScriptEditor::setText(const QString &text)
{
    se->setText(text);
    // Putting in text counts as a change for the editor; the flag is reset so that isModified
    // reports only later edits.
    se->setModified(false);
    seOnUpdateUI();
}

void TScriptEditor::clear()
{
    setText(QString());
}

bool TScriptEditor::isModified() const
{
    return se->isModified();
}

void TScriptEditor::clearModified()
{
    se->setModified(false);
}

// The editor returns a line together with its end characters, which are cut off here; an empty
// editor still gives one empty line.
QStringList TScriptEditor::lines() const
{
    QStringList out;
    const int n = se->lines();
    for (int i = 0; i < n; ++i) {
        QString line = se->text(i);
        while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        out << line;
    }
    return out;
}

// A file that cannot be opened leaves the text as it was. After a successful load the text counts
// as unmodified, as setText sees to that.
bool TScriptEditor::loadFromFile(const QString &path, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, f.errorString());
        return false;
    }
    setText(DecodeTextBytes(f.readAll()).text);
    return true;
}

// Writes UTF-8 whatever encoding was read, and leaves the modified flag alone; clearModified is a
// separate call.
bool TScriptEditor::saveToFile(const QString &path, QString *error)
{
    return vt::os::WriteFileAtomic(path, text().toUtf8(), error);
}

int TScriptEditor::firstVisibleLine() const
{
    return int(se->SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE));
}

int TScriptEditor::linesOnScreen() const
{
    return int(se->SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN));
}

// Gives 0 when no line fits on the screen, and sbvscriptChange then leaves the editor where it is.
double TScriptEditor::pixelsPerLine() const
{
    const int onScreen = linesOnScreen();
    return onScreen > 0 ? double(se->height()) / onScreen : 0.0;
}

void TScriptEditor::seOnUpdateUI()
{
    const int onScreen = linesOnScreen();
    const bool visible = onScreen > 0 && se->lines() > onScreen;
    sbvscript->setVisible(visible);
    if (!visible) {
        m_tracking = true;
        return;
    }
    // setRange and setValue can emit valueChanged. With the flag down sbvscriptChange ignores it;
    // otherwise a half-updated bar could scroll the editor.
    m_tracking = false;
    const double k = pixelsPerLine();
    const int height = se->height();
    const int total = int(std::lround(se->lines() * k));
    sbvscript->setPageStep(height);
    sbvscript->setSingleStep(qMax(1, int(std::lround(k))));
    sbvscript->setRange(0, qMax(0, total - height));
    sbvscript->setValue(int(std::lround(firstVisibleLine() * k)));
    m_tracking = true;
}

void TScriptEditor::sbvscriptChange(int value)
{
    if (!m_tracking)
        return;
    const double k = pixelsPerLine();
    if (k <= 0)
        return;
    const long lines = std::lround(value / k - firstVisibleLine());
    if (lines != 0)
        se->SendScintilla(QsciScintillaBase::SCI_LINESCROLL, 0L, lines);
}

} // namespace designer
