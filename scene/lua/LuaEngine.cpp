/*
 * Runs script chunks and named functions in one Lua state and turns their failures into callbacks
 * or exceptions. Methods that run script code first take a DepthGuard, then compile or look up a
 * function and pass it to protectedCall; errors meet in handleError, which chooses between the
 * stop listener, OnRetired, OnException and a throw. The depth count ties calls and lifetime
 * together: while it is above zero, Close only marks itself pending, and the outermost leave
 * finishes it. The remembered script, the registered functions, the module root and the memory
 * limit belong to the engine and outlast a state, whereas a global set with SetValue goes with it.
 */
#include "scene/lua/LuaEngine.h"

#include "platform/ui/Control.h"
#include "scene/lua/LuaObject.h"
#include "scene/lua/LuaSandbox.h"
#include "scene/lua/LuaValue.h"

#include <QFileInfo>

#include <utility>

namespace vt::lua {

// The base class gets the text as UTF-8 for what(); the QString copy spares handlers a conversion
// back.
LuaException::LuaException(const QString &message)
    : std::runtime_error(message.toStdString()), m_message(message)
{
}

LuaErrorParts SplitLuaError(const QString &text)
{
    for (qsizetype i = text.indexOf(QLatin1Char(':')); i >= 0; i = text.indexOf(QLatin1Char(':'), i + 1)) {
        qsizetype j = i + 1;
        // isDigit also accepts digits of other scripts, so the code point test limits the run to
        // ASCII.
        while (j < text.size() && text[j].isDigit() && text[j].unicode() < 128)
            ++j;
        if (j > i + 1 && j < text.size() && text[j] == QLatin1Char(':')) {
            LuaErrorParts parts;
            parts.Title = text.left(i);
            bool ok = false;
            // A digit run too large for int still counts as the line field: the split stands and
            // the line becomes 0.
            parts.Line = text.mid(i + 1, j - i - 1).toInt(&ok);
            if (!ok)
                parts.Line = 0;
            parts.Message = text.mid(j + 1);
            return parts;
        }
    }
    return {QString(), 0, text};
}

namespace {

// The control extension's script registration lands here: a control is
// registered under its instance name when the state knows its class.
void registerControl(lua_State *L, QObject *obj, const QString &className, const QString &instanceName)
{
    if (!L || !obj)
        return;
    // Exceptions end here, so a registration that fails this way never unwinds into the control
    // code that called the registrar.
    try {
        if (const ClassInfoPtr info = LuaClassList().GetClassInfo(className))
            RegisterLuaInstance(L, instanceName, obj, false, info);
    } catch (...) {
    }
}

// The sum of the depths of all engines, changed only by enter and leave; a nested call counts
// again.
int g_activeCalls = 0;
// Lua's own messages for a stack that ran out, and the pattern matcher's
// refusal of nesting past its depth.
bool RanOutOfStack(const QString &message)
{
    // Lua reports these as ordinary error strings, with no status code of their own, so the text
    // is what tells them apart.
    return message.contains(QLatin1String("stack overflow")) || message.contains(QLatin1String("pattern too complex"));
}

TLua::StopListener &stopListener()
{
    static TLua::StopListener listener;
    return listener;
}

// Leaves one value on the stack, nil when the global is absent. The raw read skips metamethods, so
// a lookup outside a protected call cannot run script code or raise through an __index on the
// globals table.
void pushGlobal(lua_State *L, const QString &name)
{
    PushText(L, name);
    lua_rawget(L, LUA_GLOBALSINDEX);
}

} // namespace

// Pairs enter with leave on every way out, including an early return and a LuaException. Since
// leave may close the state, the guard has to outlive every use of the stack in its scope, hence
// its place as the first local.
struct DepthGuard {
    explicit DepthGuard(TLua &e) : engine(e) { engine.enter(); }
    ~DepthGuard() { engine.leave(); }
    TLua &engine;
};

TLua::TLua(QObject *anOwner) : QObject(anOwner), m_memoryLimit(DefaultScriptMemoryLimit)
{
    // The registrar is one hook for the whole process, so only the first engine installs it.
    static bool installed = false;
    if (!installed) {
        ui::Control::setScriptRegistrar(registerControl);
        installed = true;
    }
    // OnLoadLibs cannot be set yet at this point, so the first state opens without it; an owner
    // that needs the hook sets it and calls Open again.
    Open();
}

TLua::~TLua()
{
    // With a depth left above zero, Close would only postpone itself and the state would never be
    // freed.
    m_depth = 0;
    Close();
}

int TLua::ActiveCalls()
{
    return g_activeCalls;
}

void TLua::SetStopListener(StopListener listener)
{
    stopListener() = std::move(listener);
}

void TLua::SetMemoryLimit(size_t bytes)
{
    // Kept here for states opened later, and handed to the current one so that it applies without
    // a reopen.
    m_memoryLimit = bytes;
    if (m_limits)
        m_limits->memoryLimit = bytes;
}

size_t TLua::MemoryLimit() const
{
    return m_memoryLimit;
}

void TLua::enter()
{
    ++m_depth;
    ++g_activeCalls;
}

void TLua::nameRun(const QString &function)
{
    // The guard has already counted this call, so 1 means the outermost. If Execute runs a chunk
    // whose native function calls CallFunction, the inner call is at depth 2 and the run keeps the
    // chunk's empty name.
    if (m_depth == 1)
        m_runName = function;
}

void TLua::leave()
{
    --g_activeCalls;
    if (--m_depth > 0)
        return;
    // Nothing of a stopped script is on the stack any more.
    if (m_L)
        ClearStop(m_L);
    if (m_closePending) {
        // The depth is zero now, so this Close goes through. An Open asked for during the run is
        // not repeated here; the next ensureOpen makes the new state.
        m_closePending = false;
        Close();
    }
}

int TLua::protectedCall(int nargs, int nresults)
{
    // A scope object: the limits are enforced for as long as it lives, which is exactly the call
    // below.
    const EnforceLimits enforce(m_L);
    return lua_pcall(m_L, nargs, nresults, 0);
}

void TLua::Open()
{
    Close();
    if (m_L)
        return; // a call is still running; the old state stays until it ends
    // Reached only once the old state is gone, so an Open refused during a call does not bring a
    // retired engine back to life.
    m_retired = false;
    auto limits = std::make_unique<ScriptLimits>();
    limits->memoryLimit = m_memoryLimit;
    lua_State *L = NewLimitedState(*limits);
    if (!L)
        return;
    // The state was created against this object by reference. Moving the pointer keeps the
    // object's address, and Close frees it only after lua_close.
    m_limits = std::move(limits);
    m_L = L;
    InitBindingState(L);
    if (OpenSandboxLibraries(L, m_useDebug) != 0)
        lua_pop(L, 1);
    lua::SetModuleRoot(L, m_moduleRoot);
    lua_settop(L, 0);
    // Replays what RegisterLuaMethod collected. Tables made by RegisterLuaTable are not recorded,
    // so after a reopen they have to be registered again, for instance from OnLoadLibs.
    for (const auto &[name, func] : std::as_const(m_methods)) {
        lua_pushlstring(L, name.constData(), size_t(name.size()));
        lua_pushcfunction(L, func);
        lua_rawset(L, LUA_GLOBALSINDEX);
    }
    for (const ClassInfoPtr &info : std::as_const(LuaClassTypesList()))
        if (info)
            RegisterLuaClass(L, *info, -1);
    // Last, so that the hook finds a complete state. m_L is already set, so an ensureOpen reached
    // from the hook does not open a second one.
    if (OnLoadLibs)
        OnLoadLibs(*this);
}

void TLua::Close()
{
    if (!m_L)
        return;
    if (m_depth > 0) {
        m_closePending = true;
        return;
    }
    lua_State *L = m_L;
    // Instances are released while the state is still usable. The member is cleared before
    // lua_close because finalizers run in there, and the engine should already look closed to
    // them.
    ClearLuaInstances(L);
    m_L = nullptr;
    lua_close(L);
    if (m_limits)
        ReleaseLimits(*m_limits);
    m_limits.reset();
}

void TLua::ensureOpen()
{
    // A state with a pending Close still counts as open and serves until the outermost call
    // returns.
    if (!m_L)
        Open();
}

void TLua::SetModuleRoot(const QString &folder)
{
    m_moduleRoot = folder;
    if (m_L)
        lua::SetModuleRoot(m_L, folder);
}

// Expects the error value on top of the stack and pops it before any callback or throw, so callers
// find the stack without it.
void TLua::handleError(bool mayRaise)
{
    // Lua treats numbers as strings here, so error(42) keeps its text; a table or nil gets the
    // placeholder.
    QString message = lua_type(m_L, -1) == LUA_TSTRING || lua_type(m_L, -1) == LUA_TNUMBER
                                ? ArgText(m_L, -1)
                                : QStringLiteral("(error object is not a string)");
    lua_pop(m_L, 1);
    if (m_limits && m_limits->stopped) {
        // A memory error says only "not enough memory": say which limit.
        if (!message.contains(QLatin1String("script stopped")))
            message = QString::fromUtf8(m_limits->reason);
        if (const StopListener &listener = stopListener())
            listener(message);
        // Running out of time retires the engine, whereas a memory stop or a refused function is
        // reported and later calls still run.
        if (m_limits->overTime) {
            // Each call that the stop unwinds comes here: told once.
            const bool first = !std::exchange(m_retired, true);
            // With this hook set, a time stop reaches neither OnException nor the throw, even
            // where mayRaise is true. Without it, the stop continues below like any other error.
            if (OnRetired) {
                if (first)
                    OnRetired(m_runName, message);
                return;
            }
        }
    } else if (RanOutOfStack(message)) {
        // Endless recursion and a pattern nested past what the matcher
        // takes are limits of the engine too: the script is stopped by them
        // as surely as by the clock.
        if (const StopListener &listener = stopListener())
            listener(message);
    }
    bool handled = false;
    if (OnException) {
        const LuaErrorParts parts = SplitLuaError(message);
        OnException(parts.Title, parts.Line, parts.Message, handled);
    }
    if (!handled && mayRaise)
        throw LuaException(message);
}

void TLua::runChunk(int status, bool mayRaise)
{
    // A nonzero status comes from the loader: the top of the stack is then its message, not a
    // function to run.
    if (status != 0) {
        handleError(mayRaise);
        return;
    }
    if (protectedCall(0, 0) != 0)
        handleError(mayRaise);
}

void TLua::LoadFile(const QString &fileName)
{
    // A path that is no existing file changes nothing, so the script remembered before stays.
    if (!QFileInfo(fileName).isFile())
        return;
    ensureOpen();
    m_scriptFile = fileName;
    m_scriptText.clear();
    if (!m_L)
        return;
    const int top = lua_gettop(m_L);
    // Compiles only: the settop below discards the resulting function and Execute compiles the
    // file again. The name was stored beforehand, so a file with an error stays remembered.
    if (LoadScriptFile(m_L, fileName) != 0)
        handleError(false);
    lua_settop(m_L, top);
}

void TLua::LoadScript(const QString &script)
{
    DepthGuard depth(*this); // first, so that a Close asked for meanwhile runs last
    ensureOpen();
    // Stored before the checks, so a blank text or a retired engine still replaces the earlier
    // script.
    m_scriptText = script;
    m_scriptFile.clear();
    if (!m_L || m_retired || script.trimmed().isEmpty())
        return;
    const int top = lua_gettop(m_L);
    runChunk(LoadTextChunk(m_L, script.toUtf8(), m_libName.toUtf8()), false);
    lua_settop(m_L, top);
}

void TLua::Execute()
{
    DepthGuard depth(*this); // first, so that a Close asked for meanwhile runs last
    ensureOpen();
    if (!m_L || m_retired)
        return;
    nameRun(QString());
    int status = 0;
    // LoadFile and LoadScript each clear the other's field, so at most one of the two is filled.
    if (!m_scriptText.isEmpty())
        status = LoadTextChunk(m_L, m_scriptText.toUtf8(), m_libName.toUtf8());
    else if (!m_scriptFile.isEmpty())
        status = LoadScriptFile(m_L, m_scriptFile);
    else
        return;
    // No settop is needed even when this throws: a good run leaves no results, and handleError
    // pops the message first.
    runChunk(status, true);
}

void TLua::ExecuteCmd(const QString &script)
{
    DepthGuard depth(*this); // first, so that a Close asked for meanwhile runs last
    ensureOpen();
    if (!m_L || m_retired)
        return;
    nameRun(QString());
    const int top = lua_gettop(m_L);
    // The remembered script is left alone, so a later Execute still runs that and not this text.
    runChunk(LoadTextChunk(m_L, script.toUtf8(), m_libName.toUtf8()), false);
    lua_settop(m_L, top);
}

void TLua::ExecuteFile(const QString &fileName)
{
    DepthGuard depth(*this); // first, so that a Close asked for meanwhile runs last
    ensureOpen();
    if (!m_L || m_retired)
        return;
    nameRun(QString());
    runChunk(LoadScriptFile(m_L, fileName), true);
}

void TLua::RegisterLuaMethod(const QString &name, lua_CFunction func)
{
    ensureOpen();
    const QByteArray key = name.toUtf8();
    bool replaced = false;
    // A name registered again swaps its function in place, so the list holds one entry per name.
    for (auto &entry : m_methods)
        if (entry.first == key) {
            entry.second = func;
            replaced = true;
        }
    if (!replaced)
        m_methods.append({key, func});
    // Without a state the entry just waits in the list until Open installs it.
    if (!m_L)
        return;
    lua_pushlstring(m_L, key.constData(), size_t(key.size()));
    lua_pushcfunction(m_L, func);
    lua_rawset(m_L, LUA_GLOBALSINDEX);
}

void TLua::RegisterLuaTable(const QString &name, lua_CFunction reader, lua_CFunction writer)
{
    ensureOpen();
    if (!m_L)
        return;
    const int top = lua_gettop(m_L);
    pushGlobal(m_L, name);
    const bool isTable = lua_istable(m_L, -1);
    lua_settop(m_L, top);
    // An existing table stays as it is, with its old reader and writer; a global of another type
    // is replaced.
    if (isTable)
        return;
    lua_newtable(m_L);
    lua_newtable(m_L);
    lua_pushliteral(m_L, "__index");
    lua_pushcfunction(m_L, reader);
    lua_rawset(m_L, -3);
    lua_pushliteral(m_L, "__newindex");
    lua_pushcfunction(m_L, writer);
    lua_rawset(m_L, -3);
    // The table itself stays empty, so ordinary reads and writes keep missing and go to the reader
    // and writer.
    lua_setmetatable(m_L, -2);
    PushText(m_L, name);
    // Moves the name below the table, since rawset wants the key under the value.
    lua_insert(m_L, -2);
    lua_rawset(m_L, LUA_GLOBALSINDEX);
    lua_settop(m_L, top);
}

bool TLua::FunctionExists(const QString &name) const
{
    if (!m_L || m_retired)
        return false;
    pushGlobal(m_L, name);
    const bool yes = lua_isfunction(m_L, -1);
    lua_pop(m_L, 1);
    return yes;
}

bool TLua::TableFunctionExists(const QString &table, const QString &name) const
{
    if (!m_L || m_retired)
        return false;
    const int top = lua_gettop(m_L);
    pushGlobal(m_L, table);
    bool yes = false;
    if (lua_istable(m_L, -1)) {
        PushText(m_L, name);
        // A raw read: a function that the table only offers through a metatable does not count,
        // here as in CallTableFunction.
        lua_rawget(m_L, -2);
        yes = lua_isfunction(m_L, -1);
    }
    lua_settop(m_L, top);
    return yes;
}

int TLua::callPushed(int funcIndex, const QVariantList &args, QVariantList *results)
{
    // The function sits at funcIndex; everything above the base it was
    // pushed onto is removed before returning, whatever happens.
    const int base = funcIndex - 1;
    if (!lua_checkstack(m_L, int(args.size()) + 2)) {
        lua_settop(m_L, base);
        return 0;
    }
    for (const QVariant &a : args)
        PushVariant(m_L, a);
    if (protectedCall(int(args.size()), LUA_MULTRET) != 0) {
        // handleError may throw, and the stack has to be back at base before the exception leaves.
        try {
            handleError(true);
        } catch (...) {
            lua_settop(m_L, base);
            throw;
        }
        lua_settop(m_L, base);
        return 0;
    }
    // With base 3 the function sits at 4 and its arguments above it; the call replaces them all
    // with its results. Two results fill 4 and 5, so 5 - 3 gives 2. A function that returns
    // nothing also answers 0, the same as a failed call.
    const int n = lua_gettop(m_L) - base;
    if (results) {
        // Touched only after success: when the call fails, the caller's list keeps its old
        // contents.
        results->clear();
        for (int i = 1; i <= n; ++i)
            results->append(ToVariant(m_L, base + i));
    }
    lua_settop(m_L, base);
    return n;
}

int TLua::CallFunction(const QString &name, const QVariantList &args, QVariantList *results)
{
    DepthGuard depth(*this); // first, so that a Close asked for meanwhile runs last
    // Does not open a state by itself: a closed engine answers -1, as for a missing function.
    if (!m_L || m_retired)
        return -1;
    nameRun(name);
    const int top = lua_gettop(m_L);
    pushGlobal(m_L, name);
    if (!lua_isfunction(m_L, -1)) {
        lua_settop(m_L, top);
        return -1;
    }
    return callPushed(top + 1, args, results);
}

int TLua::CallTableFunction(const QString &table, const QString &name, const QVariantList &args,
                            QVariantList *results)
{
    DepthGuard depth(*this); // first, so that a Close asked for meanwhile runs last
    if (!m_L || m_retired)
        return -1;
    nameRun(table + QLatin1Char('.') + name);
    const int top = lua_gettop(m_L);
    pushGlobal(m_L, table);
    if (!lua_istable(m_L, -1)) {
        lua_settop(m_L, top);
        return -1;
    }
    PushText(m_L, name);
    lua_rawget(m_L, -2);
    if (!lua_isfunction(m_L, -1)) {
        lua_settop(m_L, top);
        return -1;
    }
    // callPushed clears down to the slot below the function, so a table left under it would remain
    // on the stack.
    lua_replace(m_L, top + 1); // the function takes the table's slot
    return callPushed(top + 1, args, results);
}

QVariant TLua::GetValue(const QString &name) const
{
    // Retirement is not checked, so globals of a stopped script can still be read.
    if (!m_L)
        return {};
    pushGlobal(m_L, name);
    QVariant v = ToVariant(m_L, -1);
    lua_pop(m_L, 1);
    return v;
}

void TLua::SetValue(const QString &name, const QVariant &value)
{
    ensureOpen();
    if (!m_L)
        return;
    PushText(m_L, name);
    PushVariant(m_L, value);
    lua_rawset(m_L, LUA_GLOBALSINDEX);
}

QString TLua::packageField(const char *field) const
{
    if (!m_L)
        return {};
    const int top = lua_gettop(m_L);
    lua_pushliteral(m_L, "package");
    lua_rawget(m_L, LUA_GLOBALSINDEX);
    QString value;
    if (lua_istable(m_L, -1)) {
        lua_pushstring(m_L, field);
        lua_rawget(m_L, -2);
        value = ArgText(m_L, -1);
    }
    lua_settop(m_L, top);
    return value;
}

// Changes only the current state: the engine keeps no copy, so a path set here is gone after the
// next Open. Without a package table nothing happens.
void TLua::setPackageField(const char *field, const QString &value)
{
    ensureOpen();
    if (!m_L)
        return;
    const int top = lua_gettop(m_L);
    lua_pushliteral(m_L, "package");
    lua_rawget(m_L, LUA_GLOBALSINDEX);
    if (lua_istable(m_L, -1)) {
        lua_pushstring(m_L, field);
        PushText(m_L, value);
        lua_rawset(m_L, -3);
    }
    lua_settop(m_L, top);
}

QString TLua::LuaPath() const
{
    return packageField("path");
}

void TLua::SetLuaPath(const QString &path)
{
    setPackageField("path", path);
}

QString TLua::LuaCPath() const
{
    return packageField("cpath");
}

void TLua::SetLuaCPath(const QString &path)
{
    setPackageField("cpath", path);
}

} // namespace vt::lua
