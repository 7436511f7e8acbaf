// The libraries a theme script may use. A theme, its script included, is a
// downloaded file, so a script gets the base library without dofile and
// loadfile, string, table, math, coroutine, os.clock/date/time/difftime and
// a require that loads only .lua files inside the theme's folder. No io, no
// os.execute or os.remove, no C modules (package.loadlib), and the debug
// library only when the designer asks for it. Precompiled chunks are refused
// everywhere: Lua 5.1 does not verify bytecode, and crafted bytecode reads
// and writes memory at will.
#pragma once

#include <QByteArray>
#include <QString>
#include <lua.hpp>

namespace vt::lua {

// Opens the allowed libraries into a fresh state (in protected mode).
// 0 on success, else a Lua status with the message pushed.
int OpenSandboxLibraries(lua_State *L, bool withDebug);

// Compiles a text chunk and pushes the function (status 0) or a message.
// A leading UTF-8 byte-order mark is skipped.
int LoadTextChunk(lua_State *L, const QByteArray &code, const QByteArray &chunkName);
// Reads and compiles a script file (chunk name "@" + path); a first line
// starting with "#" is skipped as the stand-alone interpreter does.
int LoadScriptFile(lua_State *L, const QString &path);

// The folder require() loads modules from; empty: require finds nothing.
void SetModuleRoot(lua_State *L, const QString &folder);
// The file a module name stands for inside root ("a.b" -> root/a/b.lua,
// letter case of the files ignored when the exact name is missing), or
// empty when the name is not a plain dotted name or the file lies outside.
QString ResolveModuleFile(const QString &root, const QString &moduleName);

} // namespace vt::lua
