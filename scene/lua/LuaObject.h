// The script class system: class descriptions with property readers,
// writers and methods; class tables and instance tables in a Lua state tied to
// objects of the system; the script functions "eval" and "showMessage".
//
// Instances are plain Lua tables. An instance table holds the id of its
// record, never an address: every use resolves the id through the list of
// live records and checks that the record's table is the very table it was
// given, so a released record, a freed object or a forged link gives nil.
//
// Readers, writers, methods, constructors and destructors run inside native
// functions called from Lua. They must not raise Lua errors (no lua_error, no
// luaL_check*, no luaL_error): the Lua library unwinds by longjmp and would
// skip the destructors of the C++ objects on the way. C++ exceptions they
// throw are caught by the handlers, which then answer nothing.
//
// User-interface thread only; the process-wide lists are not locked.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <lua.hpp>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace vt::lua {

struct TLuaInstanceInfo;

// (target, L, first parameter index, stack top) -> number of values pushed.
using plua_ClassMethodWrapper = std::function<int(QObject *target, lua_State *L, int paramidxstart, int paramcount)>;
// (L, first parameter after the class table, stack top, the new record) -> the new object.
using plua_ClassConstructor = std::function<QObject *(lua_State *L, int paramidxstart, int paramcount, TLuaInstanceInfo *info)>;
// (object, L or null when the state is closing).
using plua_ClassDestructor = std::function<void(QObject *target, lua_State *L)>;

// Names to data, letters a to z matched without case (no other folding);
// words are trimmed when added.
class TWordList
{
public:
    // Adds the word (trimmed); false for an empty word.
    bool AddWord(const QString &word);
    bool WordExists(const QString &word, bool allowPartial = false) const;
    bool GetWordData(const QString &word, qintptr &data) const;
    // Adds the word when it is missing.
    void SetWordData(const QString &word, qintptr data);
    void Clear();
    bool IsEmpty() const { return m_words.empty(); }

    // Called for every word that holds data when the list is cleared.
    std::function<void(qintptr)> OnReleaseWordData;

private:
    struct Entry {
        bool hasData = false;
        qintptr data = 0;
    };
    static QString fold(const QString &s);
    std::map<QString, Entry> m_words;
};

struct TLuaClassProperty {
    QString PropName;
    plua_ClassMethodWrapper Reader;
    plua_ClassMethodWrapper Writer;
};

struct TLuaClassMethod {
    QString MethodName;
    plua_ClassMethodWrapper wrapper;
};

struct TLuaClassInfo {
    QString ClassName;
    plua_ClassConstructor New;
    plua_ClassDestructor Release;
    TWordList PropHandlers; // property name -> index in Properties
    plua_ClassMethodWrapper UnhandledReader;
    plua_ClassMethodWrapper UnhandledWriter;
    QList<TLuaClassProperty> Properties;
    QList<TLuaClassMethod> Methods;

    void AddProperty(const QString &name, plua_ClassMethodWrapper reader, plua_ClassMethodWrapper writer);
    void AddMethod(const QString &name, plua_ClassMethodWrapper wrapper);
};

void InitLuaClassInfo(TLuaClassInfo &info);

struct TLuaInstanceInfo {
    quint64 Id = 0;
    bool OwnsObject = false;
    int LuaRef = LUA_NOREF;
    std::shared_ptr<TLuaClassInfo> ClassInfo;
    lua_State *L = nullptr; // the main state
    QPointer<QObject> Object;
    const QObject *Key = nullptr; // the object's address when registered (lookups)
};

using ClassInfoPtr = std::shared_ptr<TLuaClassInfo>;

class TLuaClassList
{
public:
    // Copies the description over an entry of the same name (without case),
    // in place so that live instances see it, or appends it; the index.
    int Add(const TLuaClassInfo &info);
    void Remove(const QString &name);
    int IndexOf(const QString &name) const;
    ClassInfoPtr GetClassInfo(int index) const;
    ClassInfoPtr GetClassInfo(const QString &name) const;
    int Count() const { return int(m_items.size()); }
    void Clear();

    static plua_ClassMethodWrapper GetPropReader(const TLuaClassInfo &info, const QString &name);
    static plua_ClassMethodWrapper GetPropWriter(const TLuaClassInfo &info, const QString &name, bool &ReadOnly);
    // The instance record of that object in that state, or null.
    static TLuaInstanceInfo *GetInfo(lua_State *L, QObject *object);

private:
    std::vector<ClassInfoPtr> m_items;
};

// The process-wide lists.
TLuaClassList &LuaClassList();
// Descriptions registered into every newly opened state.
QList<ClassInfoPtr> &LuaClassTypesList();
// Every live instance record, in creation order.
const std::vector<std::unique_ptr<TLuaInstanceInfo>> &LuaInstanceList();

// Prepares a new state for the class system; the engine calls it once per state.
void InitBindingState(lua_State *L);
// The main state of L (L itself unless L is a coroutine of it).
lua_State *MainState(lua_State *L);

// Builds the class table (global ClassName) and its metatable "<ClassName>_mt".
// With index < 0 the description is first added to the class list.
void RegisterLuaClass(lua_State *L, const TLuaClassInfo &info, int index);
// Sets the global `name` to the instance table of the object, making the
// record and the table on first registration in this state.
void RegisterLuaInstance(lua_State *L, const QString &name, QObject *object, bool ownsObject,
                         const ClassInfoPtr &info);
// The live object behind the instance table at idx, or null.
QObject *GetLuaObject(lua_State *L, int idx);
// The record behind the instance table at idx (verified), or null.
TLuaInstanceInfo *GetLuaInstance(lua_State *L, int idx);
// A QVariant naming the object's first record (any state), or null.
QVariant GetLuaInstanceObject(QObject *object);
// Pushes the instance table of record `id` as seen from L, or nil.
void PushInstanceById(lua_State *L, quint64 id);
// Pushes the instance table of the object in L's state, or nil.
void PushInstanceOf(lua_State *L, QObject *object);
// Forgets the object's record in L's state without freeing the object: its
// instance table then refers to no object (reads nil, calls do nothing).
// For an object freed by a script ("free") or unlinked from a theme.
void ForgetLuaInstance(lua_State *L, QObject *object);
// Drops every record of this state, newest first, freeing what the script owns.
void ClearLuaInstances(lua_State *L);

// Native functions behind "eval" and "showMessage" (an information box
// through the foundation's message boxes).
int LuaEval(lua_State *L);
int LuaShowMessage(lua_State *L);

// Runs body inside a native function: any C++ exception is caught, the stack
// is put back as it was on entry, and nothing is answered.
template <class F>
int Guarded(lua_State *L, F &&body) noexcept
{
    const int top = lua_gettop(L);
    try {
        return body();
    } catch (...) {
        lua_settop(L, top);
        return 0;
    }
}

} // namespace vt::lua
