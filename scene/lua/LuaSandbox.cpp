/*
 * Builds Lua states whose memory and running time are bounded, opens a reduced set of libraries in
 * them and loads source text, refusing bytecode. One ScriptLimits per state is the shared record:
 * the allocator carries its pointer, so code holding just a lua_State finds it through LimitsOf. A
 * breach calls StopScript, which notes the reason; the count hook and the guarded pcall, xpcall
 * and resume then keep raising the error until it leaves the outermost call, and ClearStop makes
 * the state usable again. NewLimitedState comes first, then OpenSandboxLibraries; the limits must
 * outlive the state, whose closing still frees through them.
 */
#include "scene/lua/LuaSandbox.h"

#include "foundation/ModalWait.h"
#include "foundation/Paths.h"
#include "scene/lua/LuaValue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vt::lua {

namespace {

// ---- limits ------------------------------------------------------------------

constexpr int HookEvery = 1000; // instructions between two looks at the clock

QSet<const ScriptLimits *> &liveLimits()
{
    static QSet<const ScriptLimits *> set;
    return set;
}

void countHook(lua_State *L, lua_Debug *);

// Lua passes the exact old size, so used follows by difference: with 100 bytes in use, growing a
// block from 40 to 60 gives 120. When growth fails nothing is counted and the old block stays
// valid, as Lua expects.
void *limitAlloc(void *ud, void *ptr, size_t osize, size_t nsize)
{
    auto *lim = static_cast<ScriptLimits *>(ud);
    if (nsize == 0) {
        std::free(ptr);
        lim->used -= osize;
        return nullptr;
    }
    // Growth alone is refused, as Lua takes it for granted that shrinking a block succeeds.
    // Outside an EnforceLimits scope memory is counted but not capped.
    if (nsize > osize && lim->enforce > 0 && lim->used - osize + nsize > lim->memoryLimit) {
        char reason[sizeof lim->reason];
        std::snprintf(reason, sizeof reason, "script stopped: it used more than %u MB of memory",
                      unsigned(lim->memoryLimit >> 20));
        if (lim->main)
            StopScript(lim->main, reason);
        return nullptr; // a memory error in the script
    }
    void *p = std::realloc(ptr, nsize);
    if (!p)
        return nullptr;
    lim->used = lim->used - osize + nsize;
    return p;
}

int panicHandler(lua_State *L)
{
    // Every run is protected; reaching this is a fault of the program.
    std::fprintf(stderr, "unprotected error in a theme script: %s\n", lua_tostring(L, -1));
    return 0;
}

void countHook(lua_State *L, lua_Debug *)
{
    if (!ScriptStopped(L))
        return;
    // A hook has no call level of its own, so level 0 is the interrupted function and the message
    // carries its line.
    RaiseStop(L, 0);
}

// pcall, xpcall and coroutine.resume, which hand a stop back to the script
// instead of returning it.
int guardedPcall(lua_State *L)
{
    luaL_checkany(L, 1);
    const int status = lua_pcall(L, lua_gettop(L) - 1, LUA_MULTRET, 0);
    // This also looks at the clock, so a call that ended normally but too late is stopped here
    // too.
    if (ScriptStopped(L))
        return RaiseStop(L);
    lua_pushboolean(L, status == 0);
    lua_insert(L, 1);
    return lua_gettop(L);
}

// The script's error handler, not called for a stop: after an error raised
// by the hook the engine runs handlers with the hook switched off, so a
// handler that loops could not be stopped.
int xpcallHandler(lua_State *L)
{
    if (ScriptStopped(L))
        return 1; // the error as it is
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, 1);
    return 1;
}

int guardedXpcall(lua_State *L)
{
    luaL_checkany(L, 2);
    lua_settop(L, 2);
    // The closure takes the script's handler off the stack as its upvalue. Slot 1 then serves as
    // error handler during the call and is overwritten by the status, so the results from slot 2
    // up stay where they are.
    lua_pushcclosure(L, xpcallHandler, 1);
    lua_insert(L, 1); // the handler below the function
    const int status = lua_pcall(L, 0, LUA_MULTRET, 1);
    if (ScriptStopped(L))
        return RaiseStop(L);
    lua_pushboolean(L, status == 0);
    lua_replace(L, 1);
    return lua_gettop(L);
}

int guardedResume(lua_State *L)
{
    // The upvalue is the library's own resume. A coroutine has its own stack but shares the
    // allocator, so ScriptStopped sees a stop that happened inside it, and the error is raised
    // again in the resuming thread.
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    if (ScriptStopped(L))
        return RaiseStop(L);
    return lua_gettop(L);
}

// newproxy() and newproxy(false) make a plain userdata and stay; a proxy
// with a metatable (the way to a finalizer) is refused.
int guardedNewproxy(lua_State *L)
{
    if (lua_isnoneornil(L, 1) || (lua_isboolean(L, 1) && !lua_toboolean(L, 1))) {
        lua_settop(L, 1);
        lua_pushvalue(L, lua_upvalueindex(1));
        lua_insert(L, 1);
        lua_call(L, 1, 1);
        return 1;
    }
    if (!LimitsOf(L))
        return luaL_error(L, "newproxy is not available to theme scripts");
    StopScript(L, "script stopped: newproxy (finalizers) is not available to theme scripts");
    return RaiseStop(L);
}

// Needs the libraries opened first: their newproxy and resume are fetched and kept as upvalues
// before the guards take over the names.
void installGuards(lua_State *L)
{
    lua_pushcfunction(L, guardedPcall);
    lua_setglobal(L, "pcall");
    lua_pushcfunction(L, guardedXpcall);
    lua_setglobal(L, "xpcall");
    lua_getglobal(L, "newproxy");
    lua_pushcclosure(L, guardedNewproxy, 1);
    lua_setglobal(L, "newproxy");
    lua_getglobal(L, "coroutine");
    if (lua_istable(L, -1)) {
        lua_pushliteral(L, "resume");
        lua_pushliteral(L, "resume");
        lua_rawget(L, -3);
        lua_pushcclosure(L, guardedResume, 1);
        lua_rawset(L, -3);
    }
    lua_pop(L, 1);
    InstallGuardedStringFunctions(L);
}

// The functions below run in protected mode and hold no C++ objects with
// destructors while they call anything that may raise a Lua error.

char kSandboxKey; // registry key of the module root text

const char kPrecompiled[] = "precompiled chunks are not accepted";

int loadAux(lua_State *L, int status)
{
    if (status == 0)
        return 1;
    lua_pushnil(L);
    lua_insert(L, -2);
    return 2;
}

int safeLoadString(lua_State *L)
{
    size_t len = 0;
    const char *s = luaL_checklstring(L, 1, &len);
    const char *chunkName = luaL_optstring(L, 2, s);
    // The first byte is what Lua 5.1 itself goes by when it chooses between the parser and the
    // bytecode loader.
    if (len > 0 && s[0] == LUA_SIGNATURE[0]) {
        lua_pushnil(L);
        lua_pushstring(L, kPrecompiled);
        return 2;
    }
    return loadAux(L, luaL_loadbuffer(L, s, len, chunkName));
}

struct ReaderState {
    bool first = true;
    bool binary = false;
};

const char *safeReader(lua_State *L, void *ud, size_t *size)
{
    auto *st = static_cast<ReaderState *>(ud);
    luaL_checkstack(L, 2, "too many nested functions");
    lua_pushvalue(L, 1);
    lua_call(L, 0, 1);
    if (lua_isnil(L, -1)) {
        *size = 0;
        return nullptr;
    }
    if (!lua_isstring(L, -1))
        luaL_error(L, "reader function must return a string");
    lua_replace(L, 3); // keeps the piece alive while the parser reads it
    const char *s = lua_tolstring(L, 3, size);
    if (*size > 0 && st->first) {
        st->first = false;
        if (s[0] == LUA_SIGNATURE[0]) {
            st->binary = true;
            *size = 0;
            return nullptr;
        }
    }
    return s;
}

int safeLoad(lua_State *L)
{
    const char *chunkName = luaL_optstring(L, 2, "=(load)");
    luaL_checktype(L, 1, LUA_TFUNCTION);
    // Makes slot 3 exist, where safeReader parks its current piece.
    lua_settop(L, 3);
    ReaderState st;
    const int status = lua_load(L, safeReader, &st, chunkName);
    // Cutting the input short makes lua_load see an empty chunk, which compiles. That function is
    // dropped here so the script gets nil and the message.
    if (st.binary) {
        lua_pop(L, 1);
        lua_pushnil(L);
        lua_pushstring(L, kPrecompiled);
        return 2;
    }
    return loadAux(L, status);
}

// package.loaders entry: finds a module inside the theme folder.
int themeSearcher(lua_State *L)
{
    bool found = false;
    bool failed = false;
    int status = 0;
    // The QString objects live inside the try block so that they are gone before lua_error jumps
    // out below.
    try {
        const QString name = ArgText(L, 1);
        QString root;
        lua_pushlightuserdata(L, &kSandboxKey);
        lua_rawget(L, LUA_REGISTRYINDEX);
        root = ArgText(L, -1);
        lua_pop(L, 1);
        const QString file = ResolveModuleFile(root, name);
        if (file.isEmpty()) {
            PushText(L, QStringLiteral("\n\tno module '%1' in the theme folder").arg(name));
        } else {
            found = true;
            status = LoadScriptFile(L, file);
        }
    } catch (...) {
        failed = true;
    }
    if (failed)
        return 0;
    // A file that exists but does not compile ends the require; returning the message would pass
    // for a module not found.
    if (found && status != 0)
        return lua_error(L); // the message is on top; nothing above needs unwinding
    return 1;
}

void openLib(lua_State *L, lua_CFunction opener, const char *name)
{
    lua_pushcfunction(L, opener);
    lua_pushstring(L, name);
    lua_call(L, 1, 0);
}

void clearFields(lua_State *L, const char *table, const char *const *names)
{
    lua_getglobal(L, table);
    if (lua_istable(L, -1))
        for (const char *const *n = names; *n; ++n) {
            lua_pushstring(L, *n);
            lua_pushnil(L);
            lua_rawset(L, -3);
        }
    lua_pop(L, 1);
}

int openSandbox(lua_State *L)
{
    const bool withDebug = lua_touserdata(L, 1) != nullptr;
    openLib(L, luaopen_base, "");
    openLib(L, luaopen_table, LUA_TABLIBNAME);
    openLib(L, luaopen_string, LUA_STRLIBNAME);
    openLib(L, luaopen_math, LUA_MATHLIBNAME);
    openLib(L, luaopen_os, LUA_OSLIBNAME);
    openLib(L, luaopen_package, LUA_LOADLIBNAME);
    if (withDebug)
        openLib(L, luaopen_debug, LUA_DBLIBNAME);
    installGuards(L);

    static const char *const baseGone[] = {"dofile", "loadfile", nullptr};
    clearFields(L, "_G", baseGone);
    lua_pushcfunction(L, safeLoad);
    lua_setglobal(L, "load");
    lua_pushcfunction(L, safeLoadString);
    lua_setglobal(L, "loadstring");

    static const char *const osGone[] = {"execute", "exit", "getenv", "remove", "rename", "setlocale", "tmpname",
                                         nullptr};
    clearFields(L, "os", osGone);

    static const char *const packageGone[] = {"loadlib", nullptr};
    clearFields(L, "package", packageGone);
    lua_getglobal(L, "package");
    if (lua_istable(L, -1)) {
        lua_pushliteral(L, "cpath");
        lua_pushliteral(L, "");
        lua_rawset(L, -3);
        // Keep the preload searcher, replace the file and C searchers.
        lua_pushliteral(L, "loaders");
        lua_rawget(L, -2);
        if (lua_istable(L, -1)) {
            lua_rawgeti(L, -1, 1);
            lua_newtable(L);
            lua_insert(L, -2);
            lua_rawseti(L, -2, 1);
            lua_pushcfunction(L, themeSearcher);
            lua_rawseti(L, -2, 2);
            // The stack is package, old list, new list; the key goes under the new list for a
            // rawset into package at -4.
            lua_pushliteral(L, "loaders");
            lua_insert(L, -2);
            lua_rawset(L, -4);
        }
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return 0;
}

QByteArray textOnly(const QByteArray &code)
{
    if (code.startsWith("\xEF\xBB\xBF"))
        return code.mid(3);
    return code;
}

} // namespace

lua_State *NewLimitedState(ScriptLimits &limits)
{
    // lua_newstate allocates through limits at once, so the fields must be set before it. With
    // enforce at 0 the cap cannot refuse these first blocks.
    limits.used = 0;
    limits.enforce = 0;
    limits.main = nullptr;
    limits.timeArmed = false;
    limits.stopped = false;
    limits.overTime = false;
    limits.reason[0] = 0;
    lua_State *L = lua_newstate(limitAlloc, &limits);
    if (!L)
        return nullptr;
    limits.main = L;
    liveLimits().insert(&limits);
    lua_atpanic(L, panicHandler);
    // Armed for good: threads made later inherit it.
    lua_sethook(L, countHook, LUA_MASKCOUNT, HookEvery);
    return L;
}

void ReleaseLimits(ScriptLimits &limits)
{
    liveLimits().remove(&limits);
}

bool LimitsAlive(const ScriptLimits *limits)
{
    // Compares addresses without reading through the pointer, so one kept past ReleaseLimits can
    // still be tested.
    return limits && liveLimits().contains(limits);
}

ScriptLimits *LimitsOf(lua_State *L)
{
    if (!L)
        return nullptr;
    void *ud = nullptr;
    // The allocator belongs to the global state, so each coroutine gives the same limits. With
    // another allocator ud would point to something else, hence null.
    return lua_getallocf(L, &ud) == limitAlloc ? static_cast<ScriptLimits *>(ud) : nullptr;
}

void ArmTimeLimit(lua_State *L, qint64 limitMs)
{
    ScriptLimits *lim = LimitsOf(L);
    if (!lim || limitMs <= 0)
        return;
    lim->timeArmed = true;
    lim->timeLimitMs = limitMs;
    lim->clock.start();
    lim->waitMsAtStart = ModalWaitMs();
}

void DisarmTimeLimit(ScriptLimits *limits)
{
    if (LimitsAlive(limits))
        limits->timeArmed = false;
}

bool ScriptStopped(lua_State *L)
{
    ScriptLimits *lim = LimitsOf(L);
    if (!lim)
        return false;
    if (lim->stopped)
        return true;
    if (!lim->timeArmed)
        return false;
    // Time spent in modal waits since arming does not count: 5000 ms on the clock with 4600 ms of
    // waiting is 400 ms, within a limit of 500. Running exactly as long as the limit is still
    // allowed.
    const qint64 ran = lim->clock.elapsed() - (ModalWaitMs() - lim->waitMsAtStart);
    if (ran <= lim->timeLimitMs)
        return false;
    char reason[sizeof lim->reason];
    std::snprintf(reason, sizeof reason, "script stopped: it ran longer than %d ms", int(lim->timeLimitMs));
    StopScript(L, reason);
    lim->overTime = true;
    return true;
}

void StopScript(lua_State *L, const char *reason)
{
    ScriptLimits *lim = LimitsOf(L);
    // The first reason wins; later ones during the same stop are ignored.
    if (!lim || lim->stopped)
        return;
    lim->stopped = true;
    std::snprintf(lim->reason, sizeof lim->reason, "%s", reason);
    // From now on at every instruction, until the outermost call returned.
    if (lim->main)
        lua_sethook(lim->main, countHook, LUA_MASKCOUNT, 1);
}

void ClearStop(lua_State *L)
{
    ScriptLimits *lim = LimitsOf(L);
    if (!lim || !lim->stopped)
        return;
    // The timer is left alone: if it is still armed and has run out, the next ScriptStopped stops
    // the script again.
    lim->stopped = false;
    lim->overTime = false;
    lim->reason[0] = 0;
    if (lim->main)
        lua_sethook(lim->main, countHook, LUA_MASKCOUNT, HookEvery);
}

// Does not return, as lua_error jumps; the int lets C functions write it as their return value. No
// C++ object with a destructor may be alive in the caller.
int RaiseStop(lua_State *L, int level)
{
    ScriptLimits *lim = LimitsOf(L);
    luaL_where(L, level);
    lua_pushstring(L, lim && lim->reason[0] ? lim->reason : "script stopped");
    lua_concat(L, 2);
    return lua_error(L);
}

// A count and not a flag, so scopes can nest. The limits must outlive the scope, and Lua errors
// must be caught inside it, or the count stays raised.
EnforceLimits::EnforceLimits(lua_State *L) : m_limits(LimitsOf(L))
{
    if (m_limits)
        ++m_limits->enforce;
}

EnforceLimits::~EnforceLimits()
{
    if (m_limits)
        --m_limits->enforce;
}

int OpenSandboxLibraries(lua_State *L, bool withDebug)
{
    static char on;
    return lua_cpcall(L, openSandbox, withDebug ? &on : nullptr);
}

// Leaves one value on the stack on either outcome: the compiled chunk, or a message with a nonzero
// status. themeSearcher counts on that when it raises or returns the top value.
int LoadTextChunk(lua_State *L, const QByteArray &code, const QByteArray &chunkName)
{
    const QByteArray text = textOnly(code);
    if (!text.isEmpty() && text[0] == LUA_SIGNATURE[0]) {
        const QByteArray msg = chunkName + ": " + kPrecompiled;
        lua_pushlstring(L, msg.constData(), size_t(msg.size()));
        return LUA_ERRSYNTAX;
    }
    const EnforceLimits enforce(L);
    return luaL_loadbuffer(L, text.constData(), size_t(text.size()), chunkName.constData());
}

int LoadScriptFile(lua_State *L, const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        PushText(L, QStringLiteral("cannot open %1: %2").arg(path, f.errorString()));
        return LUA_ERRFILE;
    }
    QByteArray code = textOnly(f.readAll());
    if (code.startsWith('#')) {
        const qsizetype eol = code.indexOf('\n');
        code = eol < 0 ? QByteArray() : code.mid(eol);
    }
    return LoadTextChunk(L, code, "@" + path.toUtf8());
}

void SetModuleRoot(lua_State *L, const QString &folder)
{
    lua_pushlightuserdata(L, &kSandboxKey);
    PushText(L, folder);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

QString ResolveModuleFile(const QString &root, const QString &moduleName)
{
    static const QRegularExpression part(QStringLiteral("^[A-Za-z0-9_-]+$"));
    if (root.isEmpty() || moduleName.isEmpty())
        return {};
    // The name a.b becomes a/b.lua. In a..b the middle part is empty and fails the pattern, as
    // does a part with a slash, so such names give an empty path.
    const QStringList parts = moduleName.split(QLatin1Char('.'));
    for (const QString &p : parts)
        if (!part.match(p).hasMatch())
            return {};
    // The theme's own files only; letter case as themes made on Windows spell it.
    return ThemeFileToRead(ThemeRead::Require, parts.join(QLatin1Char('/')) + QStringLiteral(".lua"), root);
}

} // namespace vt::lua
