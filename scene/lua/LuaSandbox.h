// The libraries a theme script may use. A theme, its script included, is a
// downloaded file, so a script gets the base library without dofile and
// loadfile, string, table, math, coroutine, os.clock/date/time/difftime and
// a require that loads only .lua files inside the theme's folder. No io, no
// os.execute or os.remove, no C modules (package.loadlib), and the debug
// library only when the designer asks for it. Precompiled chunks are refused
// everywhere: Lua 5.1 does not verify bytecode, and crafted bytecode reads
// and writes memory at will.
//
// A script must not be able to keep the user-interface thread or take the
// program's memory, so a state made by NewLimitedState carries limits:
// - memory: its own allocator refuses to grow past a cap while a script
//   runs; running past it stops the script;
// - time: while a limit is armed (ArmTimeLimit), the instruction-count hook
//   stops the script once it ran longer than the limit, not counting the
//   time spent in waits of the user-interface thread (ModalWait.h);
// - a stopped script cannot go on: pcall, xpcall and coroutine.resume
//   raise the stop again instead of returning it, and the hook fires at
//   every instruction until the outermost call has returned;
// - the pattern functions (find, match, gmatch, gsub) are a copy of the
//   library's matcher that watches the time limit and refuses patterns
//   nested deeper than the C stack allows; string.rep refuses results over
//   the memory cap;
// - newproxy(true) is refused (a plain newproxy() stays): the finalizer a
//   proxy's metatable can carry runs with the hook switched off and outside
//   any protected call, so it could loop for ever or end the program.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <lua.hpp>

#include <cstddef>

namespace vt::lua {

constexpr size_t DefaultScriptMemoryLimit = size_t(64) << 20;

// The allocator's user data of a limited state.
struct ScriptLimits {
    size_t used = 0;
    size_t memoryLimit = DefaultScriptMemoryLimit;
    // > 0 while the state runs protected (script code or a compile): only
    // then may an allocation be refused without ending the program.
    int enforce = 0;
    lua_State *main = nullptr;

    bool timeArmed = false;
    qint64 timeLimitMs = 0;
    QElapsedTimer clock;
    qint64 waitMsAtStart = 0;

    // Set when a limit stopped the script; cleared when the outermost call
    // has returned (ClearStop).
    bool stopped = false;
    // The stop was the time limit's (not memory or a refused function).
    bool overTime = false;
    char reason[160] = {};
};

// A new state with the limit allocator and the count hook (null when even
// that fails). Close it with lua_close as usual.
// (The limits are owned by the caller and must outlive the state.)
lua_State *NewLimitedState(ScriptLimits &limits);
// Called once the state of these limits is closed.
void ReleaseLimits(ScriptLimits &limits);
// Whether the limits belong to a state that is still open.
bool LimitsAlive(const ScriptLimits *limits);
// The limits of a limited state, from any of its threads; null for a state
// made otherwise.
ScriptLimits *LimitsOf(lua_State *L);

void ArmTimeLimit(lua_State *L, qint64 limitMs);
void DisarmTimeLimit(ScriptLimits *limits);
// True when a limit stopped the script running in L (it is stopped now when
// the time limit passed meanwhile).
bool ScriptStopped(lua_State *L);
// Forgets a stop once nothing of the stopped script is on the stack.
void ClearStop(lua_State *L);
// Marks the script stopped with that reason (the first reason stays).
void StopScript(lua_State *L, const char *reason);
// Raises the stop as a Lua error, placed at the function "level" levels up
// (the caller holds no C++ objects: lua_error leaves by longjmp).
int RaiseStop(lua_State *L, int level = 1);

// Counts a protected run of the state (script code, a compile), during
// which the memory cap applies.
class EnforceLimits
{
public:
    explicit EnforceLimits(lua_State *L);
    ~EnforceLimits();
    EnforceLimits(const EnforceLimits &) = delete;
    EnforceLimits &operator=(const EnforceLimits &) = delete;

private:
    ScriptLimits *m_limits;
};

// Replaces string.find, match, gmatch (and gfind), gsub and rep with the
// guarded copies; the string table is a global of L. (LuaPatterns.cpp)
void InstallGuardedStringFunctions(lua_State *L);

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
