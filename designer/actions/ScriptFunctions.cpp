/*
 * Finds functions of the theme's script by name, moves the script editor to them and appends an
 * empty one when none is found. The script is reached through the action host, and each search
 * works on the list UpdateScriptFuncList returns at that moment. GoToOrCreateScriptFunction
 * settles the name first and appends only after its search has failed.
 */
#include "designer/actions/ScriptFunctions.h"

#include "designer/actions/ActionHost.h"
#include "designer/actions/ActionModel.h"
#include "designer/actions/FmAction.h"
#include "themes/ProgramConfig.h"
#include "foundation/ValueText.h"
#include "scene/Actions.h"
#include "scene/KindRegistry.h"
#include "scene/YObjectBase.h"

#include <QRandomGenerator>

#include <algorithm>

namespace designer::actions {

namespace {

int lineOf(const QList<RStrIntItem> &functions, const QString &name)
{
    for (const RStrIntItem &f : functions)
        if (f.key == name)
            return f.value;
    return -1;
}

QString currentObjectName()
{
    IActionHost *host = ActionHost();
    QObject *obj = host ? host->CurrentObject() : nullptr;
    if (auto *yo = vt::scene::GetYObjectBase(obj))
        return yo->name().trimmed();
    return obj ? obj->objectName().trimmed() : QString();
}

} // namespace

QString NewFunctionName(const QString &objectName, const QString &actionName)
{
    const QString action = UpperFirstChar(actionName, false);
    if (objectName.trimmed().isEmpty())
        return LuaIdentifier(QStringLiteral("Func") + action);
    return LuaIdentifier(objectName.trimmed() + action);
}

void LocalLineByFunName(const QString &name)
{
    IActionHost *host = ActionHost();
    if (AppClosing || !host)
        return;
    int line = 0;
    if (!name.trimmed().isEmpty())
        line = std::max(0, lineOf(host->UpdateScriptFuncList(), name.trimmed())) + 1;
    host->GotoScriptLine(line, 2);
}

QString GoToOrCreateScriptFunction(const QString &typed, bool *created)
{
    if (created)
        *created = false;
    IActionHost *host = ActionHost();
    if (!host)
        return typed.trimmed();
    QString name = typed.trimmed();
    if (!name.isEmpty() && lineOf(host->UpdateScriptFuncList(), name) >= 0) {
        LocalLineByFunName(name);
        return name;
    }
    if (name.isEmpty()) {
        // Used when no action is selected; the upper bound is exclusive, so the number lies
        // between 0 and 998.
        name = QStringLiteral("Func") + QString::number(QRandomGenerator::global()->bounded(999));
        if (TFmAction *panel = ActionPanel())
            if (vt::scene::TYAction *ac = panel->SelectedAction())
                name = UpperFirstChar(ac->name, false);
        const QString obj = currentObjectName();
        // The object's name is put in front once only: "Button1" and "Click" give "Button1Click",
        // but an action already called "Button1Click" stays as it is.
        if (!obj.isEmpty() && !name.startsWith(obj, Qt::CaseInsensitive))
            name = obj + name;
        name = LuaIdentifier(name);
        // A name made up here may belong to an existing function, which is then shown instead of a
        // second one being appended.
        if (lineOf(host->UpdateScriptFuncList(), name) >= 0) {
            LocalLineByFunName(name);
            return name;
        }
    }
    host->AppendScript(QStringLiteral("\r\nfunction ") + name + QStringLiteral("(sender)\r\n  \r\nend"));
    if (created)
        *created = true;
    // The appended text ends with the body line and "end". In a script of 10 lines "end" has index
    // 9, so 10 - 2 = 8 is the body line.
    host->GotoScriptLine(std::max(0, host->ScriptLineCount() - 2), 2);
    host->UpdateScriptFuncList();
    return name;
}

} // namespace designer::actions
