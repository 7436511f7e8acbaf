// The script side of the action editor: going to a function of the theme's
// script, and appending a new one for a script command.
#pragma once

#include <QString>

namespace designer::actions {

// The name a new function of an action gets: the current object's name (a
// valid identifier made of it) followed by the action's name with its first
// letter raised, or "Func" and the action's name without a current object.
QString NewFunctionName(const QString &objectName, const QString &actionName);

// Shows the script editor at the first body line of the function (the top
// of the script when it is not there or the name is empty).
void LocalLineByFunName(const QString &name);

// The go button of the script frame, for the name typed (may be empty):
// goes to that function when it exists; an empty name becomes the selected
// action's (or "Func" and a number) with the current object's name in
// front; a missing function is appended as "function Name(sender)" with an
// empty body line and "end", and the editor goes to the body line. The name
// used; created tells whether the function was appended.
QString GoToOrCreateScriptFunction(const QString &typed, bool *created = nullptr);

} // namespace designer::actions
