// The editor of a theme's Lua script, in the "Script" tab of the main form:
// a Scintilla editor with the Lua lexer, folding, line numbers and zoom, and
// beside it the form's own vertical scroll bar, coupled to the editor line by
// line. It also tells which functions the script declares, for the pickers
// that aim a command at a script function.
#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class QScrollBar;
class QsciScintilla;

namespace designer {

// One function of the script: its name and the 0-based index of the line
// that declares it.
struct RStrIntItem
{
    QString key;
    int value = 0;
    bool operator==(const RStrIntItem &o) const { return key == o.key && value == o.value; }
};

// The functions a script declares, in line order: the name after the
// keyword "function" ("onLoad", "a.b:c", the name of a "local function"),
// never from a comment or a string; anonymous functions have none.
QList<RStrIntItem> ParseScriptFunctions(const QString &script);

class TScriptEditor : public QWidget
{
    Q_OBJECT
public:
    explicit TScriptEditor(QWidget *parent = nullptr);

    // Applies the editor's settings (each call); the editor exists from the
    // start.
    void initScriptEditor();

    QsciScintilla *editor() const { return se; }
    QScrollBar *scrollBar() const { return sbvscript; }

    QString text() const;
    // Replaces the text; the editor counts as unchanged afterwards.
    void setText(const QString &text);
    void clear();
    bool isModified() const;
    // Only an edit marks the text changed; this clears the mark (after a
    // save).
    void clearModified();
    QStringList lines() const;

    // The file as text (its byte-order mark or UTF-8, else the legacy code
    // page), and back as UTF-8, written whole or not at all.
    bool loadFromFile(const QString &path, QString *error = nullptr);
    bool saveToFile(const QString &path, QString *error = nullptr);

    // The scroll bar follows the editor: shown when the script has more
    // lines than fit, its range in pixels of whole lines.
    void seOnUpdateUI();
    // A change of the bar by the user scrolls the editor to its line.
    void sbvscriptChange(int value);
    bool isScriptScrollBarTracking() const { return m_tracking; }

    int firstVisibleLine() const;
    int linesOnScreen() const;

private:
    double pixelsPerLine() const;

    QsciScintilla *se = nullptr;
    QScrollBar *sbvscript = nullptr;
    bool m_tracking = false;
};

} // namespace designer
