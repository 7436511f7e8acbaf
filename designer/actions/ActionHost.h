// What the action editor, its frames, pickers and the drag line need from
// the designer's main form. The main form's adapter implements it
// (QuillmarkActionHost); tests may give their own.
#pragma once

#include "foundation/ValueText.h"

#include <QList>
#include <QString>

class QObject;
class QWidget;
class TThemeLoader;

namespace vt::frames {
class TFmPropertys;
} // namespace vt::frames

namespace vt::scene {
class TYCommand;
}

namespace designer::actions {

class IActionHost
{
public:
    virtual ~IActionHost() = default;

    // The edit-mode loader, or null while no theme is open.
    virtual TThemeLoader *ThemeLoader() = 0;
    // The theme object selected in the designer (a control or a data
    // source), or null.
    virtual QObject *CurrentObject() = 0;
    // What the property panel shows when no command is current: the
    // designer's selected control or data source (may be null).
    virtual QObject *CurrentControl() = 0;
    // The command shown instead of the current object, or null.
    virtual vt::scene::TYCommand *CurrentCommand() = 0;
    // A command of an action becomes the one shown (null: the current
    // object again).
    virtual void ShowCommand(QObject *action, vt::scene::TYCommand *command) = 0;
    virtual vt::frames::TFmPropertys *PropertyPanel() = 0;
    // Opens the "Action and Command" area.
    virtual void ExpandActionArea() = 0;
    // The window the drag line dims and the scale of the design root.
    virtual QWidget *RootForm() = 0;
    virtual double DesignScale() = 0;

    // ---- the script editor ----------------------------------------------
    virtual QString ScriptText() = 0;
    // Appends text at the end of the script.
    virtual void AppendScript(const QString &text) = 0;
    virtual int ScriptLineCount() = 0;
    // Re-reads the script's functions and answers them (name, line index).
    virtual QList<RStrIntItem> UpdateScriptFuncList() = 0;
    // Shows the script editor with the caret on a line, `column` characters
    // in; a negative line only gives the editor the focus.
    virtual void GotoScriptLine(int line, int column) = 0;
};

// The host every part of the action editor uses (null before the program
// set it).
IActionHost *ActionHost();
void SetActionHost(IActionHost *host);

} // namespace designer::actions
