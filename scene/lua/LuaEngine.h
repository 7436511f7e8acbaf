// The script engine of a loaded theme: one Lua 5.1 state with the sandboxed
// libraries, loading and running scripts, global native functions, calling a
// script function by name, and error reporting split into title, line and
// message.
//
// Every operation leaves the Lua stack as it found it. Compile and run errors
// go through OnException; where an operation raises, an error the handler did
// not mark handled is thrown as LuaException.
//
// User-interface thread only. The engine must not be destroyed from inside a
// call it is running (free it with deleteLater from script callbacks); a
// Close asked for meanwhile waits until the outermost call returns.
//
// The state carries the limits of LuaSandbox.h: a memory cap (64 MB unless
// set otherwise) and, while a caller arms it, a time limit. A script that a
// limit stopped is reported like any error, with the reason as its message,
// and also to the stop listener.
//
// A script that once ran past the time limit is retired: a handler that
// loops would otherwise hold the user-interface thread for the whole limit
// at every call (each tick of a clock, each click). From then on the engine
// runs nothing more of it (no function exists, no call, no chunk) until its
// state is opened again, and the stop is told once, to OnRetired when set
// (instead of OnException).
#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <lua.hpp>

#include <functional>
#include <memory>
#include <stdexcept>

namespace vt::lua {

struct ScriptLimits;

class LuaException : public std::runtime_error
{
public:
    explicit LuaException(const QString &message);
    QString Message() const { return m_message; }

private:
    QString m_message;
};

// A Lua error message split at the first colon that is followed directly by
// digits and another colon: "C:\t\s.lua:12: boom" -> ("C:\t\s.lua", 12,
// " boom"). Without that pattern: ("", 0, the whole text).
struct LuaErrorParts {
    QString Title;
    int Line = 0;
    QString Message;
};
LuaErrorParts SplitLuaError(const QString &text);

class TLua : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString LibName READ LibName WRITE SetLibName)
    Q_PROPERTY(QString LuaPath READ LuaPath WRITE SetLuaPath)
    Q_PROPERTY(QString LuaCPath READ LuaCPath WRITE SetLuaCPath)
    Q_PROPERTY(bool UseDebug READ UseDebug WRITE SetUseDebug)

public:
    using TLuaOnException = std::function<void(const QString &Title, int Line, const QString &Message, bool &Handled)>;
    using TLuaOnLoadLibs = std::function<void(TLua &engine)>;
    // function: the name of the function called from outside whose run was
    // stopped ("table.name" for a table's function), empty for a chunk (the
    // script file or a text); message: the reason as reported.
    using TLuaOnRetired = std::function<void(const QString &function, const QString &message)>;

    explicit TLua(QObject *anOwner = nullptr);
    ~TLua() override;

    lua_State *LuaState() const { return m_L; }

    // The memory cap of the state, in bytes (effective at once).
    void SetMemoryLimit(size_t bytes);
    size_t MemoryLimit() const;
    // How many engine calls are on the stack, all engines together: while
    // one is, nothing may close a theme or run a command under it.
    static int ActiveCalls();
    // Told of every script that a limit stopped (time, memory, a refused
    // function, a stack that ran out, a pattern nested too deep), with the
    // message as reported.
    using StopListener = std::function<void(const QString &message)>;
    static void SetStopListener(StopListener listener);
    // The script ran past the time limit once and runs no more.
    bool Retired() const { return m_retired; }

    // A new state (closing the old one) with the libraries, the registered
    // global functions and the class types; then OnLoadLibs.
    void Open();
    // Releases this state's script instances and closes it.
    void Close();

    // Remembers an existing file (forgetting any text) and checks that it
    // compiles; a compile error is reported, not raised.
    void LoadFile(const QString &fileName);
    // Remembers the text (forgetting any file) and runs it when not blank;
    // errors are reported, not raised.
    void LoadScript(const QString &script);
    // Compiles and runs the remembered text or file; errors are raised.
    void Execute();
    // Compiles and runs a text; errors are reported, not raised.
    void ExecuteCmd(const QString &script);
    // Compiles and runs a file; errors are raised.
    void ExecuteFile(const QString &fileName);

    void RegisterLuaMethod(const QString &name, lua_CFunction func);
    void RegisterLuaTable(const QString &name, lua_CFunction reader, lua_CFunction writer);
    bool FunctionExists(const QString &name) const;
    // The number of results, -1 when no such function; a failing call goes to
    // error handling and answers 0. Results, when given, receive the values.
    int CallFunction(const QString &name, const QVariantList &args = {}, QVariantList *results = nullptr);
    bool TableFunctionExists(const QString &table, const QString &name) const;
    int CallTableFunction(const QString &table, const QString &name, const QVariantList &args = {},
                          QVariantList *results = nullptr);
    // The global's value (null when absent).
    QVariant GetValue(const QString &name) const;
    void SetValue(const QString &name, const QVariant &value);

    QString LibName() const { return m_libName; }
    void SetLibName(const QString &name) { m_libName = name; }
    QString LuaPath() const;
    void SetLuaPath(const QString &path);
    QString LuaCPath() const;
    void SetLuaCPath(const QString &path);
    bool UseDebug() const { return m_useDebug; }
    // Takes effect at the next Open.
    void SetUseDebug(bool on) { m_useDebug = on; }
    // The folder require() may load .lua modules from (the theme folder).
    QString ModuleRoot() const { return m_moduleRoot; }
    void SetModuleRoot(const QString &folder);

    QString ScriptText() const { return m_scriptText; }
    QString ScriptFile() const { return m_scriptFile; }

    TLuaOnException OnException;
    TLuaOnLoadLibs OnLoadLibs;
    TLuaOnRetired OnRetired;

private:
    void ensureOpen();
    // Takes the message off the stack, raises OnException and, when
    // mayRaise and not handled, throws.
    void handleError(bool mayRaise);
    // Runs the function on top with no arguments and no results.
    void runChunk(int status, bool mayRaise);
    int callPushed(int funcIndex, const QVariantList &args, QVariantList *results);
    QString packageField(const char *field) const;
    void setPackageField(const char *field, const QString &value);
    void enter();
    void leave();
    // Names the run that this call starts when it is the outermost one.
    void nameRun(const QString &function);
    int protectedCall(int nargs, int nresults);

    lua_State *m_L = nullptr;
    QString m_libName = QStringLiteral("script");
    bool m_useDebug = false;
    QString m_moduleRoot;
    QString m_scriptText;
    QString m_scriptFile;
    QList<QPair<QByteArray, lua_CFunction>> m_methods;
    int m_depth = 0;
    bool m_closePending = false;
    bool m_retired = false;
    QString m_runName;
    std::unique_ptr<ScriptLimits> m_limits;
    size_t m_memoryLimit;
    friend struct DepthGuard;
};

} // namespace vt::lua
