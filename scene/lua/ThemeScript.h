// What a theme's script sees: the global "Theme" (the theme loader), the
// script classes of the theme object kinds, one global per visual object,
// and the functions "showMessage" and "eval", on top of the sandboxed
// standard libraries of the engine.
//
// Objects a script makes with a class table belong to the script; the
// theme's own objects and the loader belong to the loader. "free" on an
// object of the theme does not pull it from under the loader: the host is
// asked to unlink it first (IThemeScriptHost), then it goes at the next
// turn of the event loop, so a script freeing the object whose click is
// running does not delete it under its own handler.
//
// A script that runs too long in one go (an endless loop in a handler) is
// stopped with an error after a time limit, counted from the start of the
// outermost run or call, less the time spent waiting in a message box, for
// a move with waitFinish or in the commands of Theme:doAction.
#pragma once

#include "scene/lua/LuaEngine.h"

#include <QString>

namespace vt::lua {

// Implemented by the theme loader.
class IThemeScriptHost
{
public:
    virtual ~IThemeScriptHost() = default;
    // Takes the object out of the theme's lists, the delayed-command queue
    // and the bindings; the caller frees it afterwards.
    virtual void UnlinkObject(QObject *obj) = 0;
    // True when another object of the theme (or a data source) already
    // answers to the name; a script rename to it is ignored.
    virtual bool IsNameTaken(const QString &name, const QObject *except) const = 0;
};

// The class names, in registration order.
const QStringList &ThemeScriptClassNames();

// Makes the engine for a theme: classes, "Theme", the functions, the theme
// folder as module root, then runs the script file when it exists (errors go
// to onError). Null when the script library is missing, with the message
// "Can not found lua.dll" shown. A script that runs past the time limit is
// retired (TLua) and told once to onRetired.
TLua *CreateThemeLua(const QString &scriptFile, QObject *loader, const TLua::TLuaOnException &onError,
                     const QString &themeFolder, int timeLimitMs, const TLua::TLuaOnRetired &onRetired = {});

void LuaRegThemeClasses(lua_State *L);
void LuaRegGlobalObject(lua_State *L, const QString &name, QObject *obj);
void LuaRegThemeFunctions(TLua &engine);
// Registers a theme object under its name when its type has a script class.
void LuaRegThemeObject(lua_State *L, QObject *obj, const QString &typeName, const QString &instanceName);
// Clears the class list when a theme closes.
void ClearThemeScriptClasses();

// Runs body with the time limit armed on L (nested runs keep the outer
// deadline).
class ScriptDeadline
{
public:
    ScriptDeadline(lua_State *L, int timeLimitMs);
    ~ScriptDeadline();
    ScriptDeadline(const ScriptDeadline &) = delete;
    ScriptDeadline &operator=(const ScriptDeadline &) = delete;

private:
    ScriptLimits *m_limits; // null unless this one armed the limit
};

} // namespace vt::lua
