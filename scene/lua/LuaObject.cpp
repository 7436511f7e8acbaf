#include "scene/lua/LuaObject.h"

#include "foundation/MsgBox.h"
#include "scene/lua/LuaReflection.h"
#include "scene/lua/LuaValue.h"

#include <QGraphicsObject>
#include <QHash>

#include <algorithm>

namespace vt::lua {

// ---------------------------------------------------------------- word list

QString TWordList::fold(const QString &s)
{
    QString out = s;
    for (QChar &c : out)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    return out;
}

bool TWordList::AddWord(const QString &word)
{
    const QString w = word.trimmed();
    if (w.isEmpty())
        return false;
    m_words.try_emplace(fold(w));
    return true;
}

bool TWordList::WordExists(const QString &word, bool allowPartial) const
{
    const QString w = fold(word);
    if (!allowPartial)
        return m_words.count(w) != 0;
    auto it = m_words.lower_bound(w);
    return it != m_words.end() && it->first.startsWith(w);
}

bool TWordList::GetWordData(const QString &word, qintptr &data) const
{
    auto it = m_words.find(fold(word));
    if (it == m_words.end() || !it->second.hasData)
        return false;
    data = it->second.data;
    return true;
}

void TWordList::SetWordData(const QString &word, qintptr data)
{
    const QString w = word.trimmed();
    if (w.isEmpty())
        return;
    Entry &e = m_words[fold(w)];
    e.hasData = true;
    e.data = data;
}

void TWordList::Clear()
{
    if (OnReleaseWordData)
        for (const auto &[w, e] : m_words)
            if (e.hasData)
                OnReleaseWordData(e.data);
    m_words.clear();
}

// -------------------------------------------------------- class descriptions

void TLuaClassInfo::AddProperty(const QString &name, plua_ClassMethodWrapper reader, plua_ClassMethodWrapper writer)
{
    Properties.append({name, std::move(reader), std::move(writer)});
    PropHandlers.SetWordData(name, Properties.size() - 1);
}

void TLuaClassInfo::AddMethod(const QString &name, plua_ClassMethodWrapper wrapper)
{
    Methods.append({name, std::move(wrapper)});
}

void InitLuaClassInfo(TLuaClassInfo &info)
{
    info = TLuaClassInfo();
}

int TLuaClassList::Add(const TLuaClassInfo &info)
{
    const int i = IndexOf(info.ClassName);
    if (i >= 0) {
        *m_items[size_t(i)] = info;
        return i;
    }
    m_items.push_back(std::make_shared<TLuaClassInfo>(info));
    return int(m_items.size()) - 1;
}

void TLuaClassList::Remove(const QString &name)
{
    const int i = IndexOf(name);
    if (i >= 0)
        m_items.erase(m_items.begin() + i);
}

int TLuaClassList::IndexOf(const QString &name) const
{
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i]->ClassName.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

ClassInfoPtr TLuaClassList::GetClassInfo(int index) const
{
    return index >= 0 && size_t(index) < m_items.size() ? m_items[size_t(index)] : nullptr;
}

ClassInfoPtr TLuaClassList::GetClassInfo(const QString &name) const
{
    return GetClassInfo(IndexOf(name));
}

void TLuaClassList::Clear()
{
    m_items.clear();
}

plua_ClassMethodWrapper TLuaClassList::GetPropReader(const TLuaClassInfo &info, const QString &name)
{
    qintptr idx = -1;
    if (info.PropHandlers.GetWordData(name, idx) && idx >= 0 && idx < info.Properties.size()
        && info.Properties[idx].Reader)
        return info.Properties[idx].Reader;
    return info.UnhandledReader;
}

plua_ClassMethodWrapper TLuaClassList::GetPropWriter(const TLuaClassInfo &info, const QString &name, bool &ReadOnly)
{
    ReadOnly = false;
    qintptr idx = -1;
    if (info.PropHandlers.GetWordData(name, idx) && idx >= 0 && idx < info.Properties.size()) {
        if (info.Properties[idx].Writer)
            return info.Properties[idx].Writer;
        ReadOnly = true;
        return {};
    }
    return info.UnhandledWriter;
}

TLuaClassList &LuaClassList()
{
    static TLuaClassList list;
    return list;
}

QList<ClassInfoPtr> &LuaClassTypesList()
{
    static QList<ClassInfoPtr> list;
    return list;
}

// ----------------------------------------------------------- instance records

namespace {

std::vector<std::unique_ptr<TLuaInstanceInfo>> &records()
{
    static std::vector<std::unique_ptr<TLuaInstanceInfo>> list;
    return list;
}

QHash<quint64, TLuaInstanceInfo *> &recordsById()
{
    static QHash<quint64, TLuaInstanceInfo *> map;
    return map;
}

// The records of each object, by the address it had when it was registered:
// registering the objects of a large theme asks for each whether it is known
// already. An object freed without being forgotten leaves its record behind
// under its old address; lookups compare the record's live pointer, so a new
// object at that address is not taken for it.
QMultiHash<const QObject *, TLuaInstanceInfo *> &recordsByObject()
{
    static QMultiHash<const QObject *, TLuaInstanceInfo *> map;
    return map;
}

// The records of each object name at registration (lower case), for
// "eval". A name may change later: lookups check the object's name of now.
QMultiHash<QString, quint64> &recordsByName()
{
    static QMultiHash<QString, quint64> map;
    return map;
}

quint64 g_nextId = 0;

TLuaInstanceInfo *findRecord(quint64 id)
{
    return recordsById().value(id, nullptr);
}

TLuaInstanceInfo *appendRecord(std::unique_ptr<TLuaInstanceInfo> rec)
{
    TLuaInstanceInfo *raw = rec.get();
    recordsById().insert(raw->Id, raw);
    raw->Key = raw->Object.data();
    recordsByObject().insert(raw->Key, raw);
    records().push_back(std::move(rec));
    return raw;
}

std::unique_ptr<TLuaInstanceInfo> takeRecord(quint64 id)
{
    TLuaInstanceInfo *found = findRecord(id);
    if (!found)
        return nullptr;
    // Records go mostly in the reverse order of their making (a theme that
    // closes): the search starts from the newest.
    auto &list = records();
    auto it = std::find_if(list.rbegin(), list.rend(), [found](const auto &r) { return r.get() == found; });
    if (it == list.rend())
        return nullptr;
    std::unique_ptr<TLuaInstanceInfo> rec = std::move(*it);
    list.erase(std::next(it).base());
    recordsById().remove(id);
    recordsByObject().remove(rec->Key, rec.get());
    return rec;
}

// The earliest record of a live object, in one state or (null) in any.
TLuaInstanceInfo *recordOf(const QObject *object, lua_State *main)
{
    TLuaInstanceInfo *best = nullptr;
    auto &byObject = recordsByObject();
    for (auto it = byObject.constFind(object); it != byObject.cend() && it.key() == object; ++it) {
        TLuaInstanceInfo *r = it.value();
        if (r->Object == object && (!main || r->L == main) && (!best || r->Id < best->Id))
            best = r;
    }
    return best;
}

std::unique_ptr<TLuaInstanceInfo> newRecord(lua_State *L, const ClassInfoPtr &info, QObject *object, bool owns)
{
    auto rec = std::make_unique<TLuaInstanceInfo>();
    rec->Id = ++g_nextId;
    rec->OwnsObject = owns;
    rec->ClassInfo = info;
    rec->L = MainState(L);
    rec->Object = object;
    return rec;
}

// A framework object that nothing else holds: no QObject parent, no item parent.
bool isParentless(QObject *o)
{
    if (o->parent())
        return false;
    if (auto *item = qobject_cast<QGraphicsObject *>(o))
        return item->parentItem() == nullptr;
    return true;
}

void freeOwned(TLuaInstanceInfo &rec, lua_State *L, bool closing)
{
    QObject *obj = rec.Object.data();
    if (!rec.OwnsObject || !obj)
        return;
    if (rec.ClassInfo && rec.ClassInfo->Release) {
        const plua_ClassDestructor release = rec.ClassInfo->Release;
        release(obj, L);
    } else if (!closing || isParentless(obj)) {
        delete obj;
    }
}

char kBindingKey; // registry key of the class system's private table

// Pushes the private table of this state (created by InitBindingState).
bool pushPrivate(lua_State *L)
{
    lua_pushlightuserdata(L, &kBindingKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_type(L, -1) == LUA_TTABLE)
        return true;
    lua_pop(L, 1);
    return false;
}

// The class name of a registered class table at idx, or empty.
QString classNameOfTable(lua_State *L, int idx)
{
    idx = AbsIndex(L, idx);
    if (lua_type(L, idx) != LUA_TTABLE || !pushPrivate(L))
        return {};
    lua_pushliteral(L, "classes");
    lua_rawget(L, -2);
    QString name;
    if (lua_type(L, -1) == LUA_TTABLE) {
        lua_pushvalue(L, idx);
        lua_rawget(L, -2);
        name = ArgText(L, -1);
        lua_pop(L, 1);
    }
    lua_pop(L, 2);
    return name;
}

void rawSetFunction(lua_State *L, int table, const char *key, lua_CFunction fn)
{
    lua_pushstring(L, key);
    lua_pushcfunction(L, fn);
    lua_rawset(L, table);
}

int luaConstruct(lua_State *L);
int luaRelease(lua_State *L);
int luaIndex(lua_State *L);
int luaNewIndex(lua_State *L);
int luaMethod(lua_State *L);

// Pushes the metatable "<ClassName>_mt", making it when it is missing.
void pushClassMetatable(lua_State *L, const QString &className)
{
    const QByteArray mtName = (className + QStringLiteral("_mt")).toUtf8();
    luaL_newmetatable(L, mtName.constData());
    const int mt = lua_gettop(L);
    rawSetFunction(L, mt, "__call", luaConstruct);
    rawSetFunction(L, mt, "__gc", luaRelease);
    rawSetFunction(L, mt, "__index", luaIndex);
    rawSetFunction(L, mt, "__newindex", luaNewIndex);
}

// Pushes a new instance table for the record and takes a registry reference.
void buildInstanceTable(lua_State *L, TLuaInstanceInfo &rec)
{
    lua_newtable(L);
    const int t = lua_gettop(L);
    lua_pushliteral(L, "__instance");
    lua_pushnumber(L, lua_Number(rec.Id));
    lua_rawset(L, t);
    rawSetFunction(L, t, "release", luaRelease);
    if (rec.ClassInfo) {
        for (const TLuaClassMethod &m : rec.ClassInfo->Methods) {
            PushText(L, m.MethodName);
            PushText(L, m.MethodName);
            lua_pushcclosure(L, luaMethod, 1);
            lua_rawset(L, t);
        }
        pushClassMetatable(L, rec.ClassInfo->ClassName);
        lua_setmetatable(L, t);
    }
    lua_pushvalue(L, t);
    rec.LuaRef = luaL_ref(L, LUA_REGISTRYINDEX);
}

int clampResults(lua_State *L, int before, int n)
{
    return std::clamp(n, 0, std::max(0, lua_gettop(L) - before));
}

int luaConstruct(lua_State *L)
{
    return Guarded(L, [L]() -> int {
        if (lua_gettop(L) < 1)
            return 0;
        const QString cls = classNameOfTable(L, 1);
        if (cls.isEmpty())
            return 0;
        const ClassInfoPtr info = LuaClassList().GetClassInfo(cls);
        if (!info)
            return 0;
        std::unique_ptr<TLuaInstanceInfo> rec = newRecord(L, info, nullptr, true);
        const int top = lua_gettop(L);
        QObject *obj = nullptr;
        if (info->New) {
            const plua_ClassConstructor make = info->New;
            obj = make(L, 2, top, rec.get());
        } else {
            obj = new QObject;
        }
        lua_settop(L, top);
        rec->Object = obj;
        TLuaInstanceInfo *raw = appendRecord(std::move(rec));
        buildInstanceTable(L, *raw);
        return 1;
    });
}

int luaRelease(lua_State *L)
{
    return Guarded(L, [L]() -> int {
        TLuaInstanceInfo *found = GetLuaInstance(L, 1);
        if (!found)
            return 0;
        std::unique_ptr<TLuaInstanceInfo> rec = takeRecord(found->Id);
        freeOwned(*rec, L, false);
        luaL_unref(L, LUA_REGISTRYINDEX, rec->LuaRef);
        return 0;
    });
}

int luaMethod(lua_State *L)
{
    return Guarded(L, [L]() -> int {
        const QString name = ArgText(L, lua_upvalueindex(1));
        TLuaInstanceInfo *rec = GetLuaInstance(L, 1);
        if (!rec || !rec->Object || !rec->ClassInfo)
            return 0;
        QObject *obj = rec->Object.data();
        const ClassInfoPtr info = rec->ClassInfo;
        plua_ClassMethodWrapper wrapper;
        for (const TLuaClassMethod &m : info->Methods)
            if (m.MethodName == name) {
                wrapper = m.wrapper;
                break;
            }
        if (!wrapper)
            return 0;
        const int top = lua_gettop(L);
        return clampResults(L, top, wrapper(obj, L, 2, top));
    });
}

// What "__index" and "__newindex" work on: a live instance (argument 1)
// and a key (argument 2) that is a name or a number.
struct PropertyAccess {
    QObject *obj = nullptr;
    ClassInfoPtr info;
    QString key;
};

bool propertyAccess(lua_State *L, PropertyAccess &a)
{
    TLuaInstanceInfo *rec = GetLuaInstance(L, 1);
    if (!rec || !rec->Object || !rec->ClassInfo)
        return false;
    const int kt = lua_type(L, 2);
    if (kt != LUA_TSTRING && kt != LUA_TNUMBER)
        return false;
    a.obj = rec->Object.data();
    a.info = rec->ClassInfo;
    a.key = ArgText(L, 2);
    return true;
}

int luaIndex(lua_State *L)
{
    return Guarded(L, [L]() -> int {
        PropertyAccess a;
        if (!propertyAccess(L, a))
            return 0;
        const plua_ClassMethodWrapper reader = TLuaClassList::GetPropReader(*a.info, a.key);
        if (reader) {
            const int top = lua_gettop(L);
            return clampResults(L, top, reader(a.obj, L, 3, top));
        }
        QVariant v;
        if (!ReadPublishedProperty(a.obj, a.key, v))
            return 0;
        PushVariant(L, v);
        return 1;
    });
}

int luaNewIndex(lua_State *L)
{
    return Guarded(L, [L]() -> int {
        PropertyAccess a;
        if (!propertyAccess(L, a))
            return 0;
        bool readOnly = false;
        const plua_ClassMethodWrapper writer = TLuaClassList::GetPropWriter(*a.info, a.key, readOnly);
        if (writer) {
            const int top = lua_gettop(L);
            writer(a.obj, L, 3, top);
            lua_settop(L, top);
            return 0;
        }
        if (!readOnly)
            WritePropertyPath(a.obj, a.key, ValueText(L, 3));
        return 0;
    });
}

QString joinedArgs(lua_State *L)
{
    QString text;
    const int n = lua_gettop(L);
    for (int i = 1; i <= n; ++i)
        text += ArgText(L, i);
    return text;
}

} // namespace

const std::vector<std::unique_ptr<TLuaInstanceInfo>> &LuaInstanceList()
{
    return records();
}

TLuaInstanceInfo *TLuaClassList::GetInfo(lua_State *L, QObject *object)
{
    if (!object)
        return nullptr;
    lua_State *main = L ? MainState(L) : nullptr;
    if (!main)
        return nullptr;
    return recordOf(object, main);
}

void InitBindingState(lua_State *L)
{
    lua_pushlightuserdata(L, &kBindingKey);
    lua_newtable(L);
    lua_pushliteral(L, "classes");
    lua_newtable(L);
    lua_rawset(L, -3);
    lua_pushliteral(L, "main");
    lua_pushlightuserdata(L, L);
    lua_rawset(L, -3);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

lua_State *MainState(lua_State *L)
{
    if (!pushPrivate(L))
        return L;
    lua_pushliteral(L, "main");
    lua_rawget(L, -2);
    auto *main = static_cast<lua_State *>(lua_touserdata(L, -1));
    lua_pop(L, 2);
    return main ? main : L;
}

void RegisterLuaClass(lua_State *L, const TLuaClassInfo &info, int index)
{
    if (!L || info.ClassName.isEmpty())
        return;
    if (index < 0)
        index = LuaClassList().Add(info);
    const int base = lua_gettop(L);
    pushClassMetatable(L, info.ClassName);
    const int mt = lua_gettop(L);
    lua_newtable(L);
    const int cls = lua_gettop(L);
    rawSetFunction(L, cls, "new", luaConstruct);
    lua_pushliteral(L, "__classID");
    lua_pushnumber(L, index);
    lua_rawset(L, cls);
    lua_pushliteral(L, "__classPTR");
    PushText(L, info.ClassName);
    lua_rawset(L, cls);
    lua_pushvalue(L, mt);
    lua_setmetatable(L, cls);
    if (pushPrivate(L)) {
        lua_pushliteral(L, "classes");
        lua_rawget(L, -2);
        if (lua_type(L, -1) == LUA_TTABLE) {
            lua_pushvalue(L, cls);
            PushText(L, info.ClassName);
            lua_rawset(L, -3);
        }
    }
    PushText(L, info.ClassName);
    lua_pushvalue(L, cls);
    lua_rawset(L, LUA_GLOBALSINDEX);
    lua_settop(L, base);
}

void RegisterLuaInstance(lua_State *L, const QString &name, QObject *object, bool ownsObject,
                         const ClassInfoPtr &info)
{
    if (!L || !info || !object)
        return;
    const int base = lua_gettop(L);
    if (TLuaInstanceInfo *rec = TLuaClassList::GetInfo(L, object)) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, rec->LuaRef);
    } else {
        TLuaInstanceInfo *raw = appendRecord(newRecord(L, info, object, ownsObject));
        buildInstanceTable(L, *raw);
        recordsByName().insert(object->objectName().toLower(), raw->Id);
    }
    const int t = lua_gettop(L);
    PushText(L, name);
    lua_pushvalue(L, t);
    lua_rawset(L, LUA_GLOBALSINDEX);
    lua_settop(L, base);
}

TLuaInstanceInfo *GetLuaInstance(lua_State *L, int idx)
{
    idx = AbsIndex(L, idx);
    if (lua_type(L, idx) != LUA_TTABLE)
        return nullptr;
    lua_pushliteral(L, "__instance");
    lua_rawget(L, idx);
    const bool isNumber = lua_type(L, -1) == LUA_TNUMBER;
    const lua_Number n = isNumber ? lua_tonumber(L, -1) : 0;
    lua_pop(L, 1);
    if (!isNumber || n < 1 || n > 9007199254740992.0)
        return nullptr;
    TLuaInstanceInfo *rec = findRecord(quint64(n));
    if (!rec || rec->L != MainState(L))
        return nullptr;
    lua_rawgeti(L, LUA_REGISTRYINDEX, rec->LuaRef);
    const bool same = lua_rawequal(L, -1, idx) != 0;
    lua_pop(L, 1);
    return same ? rec : nullptr;
}

QObject *GetLuaObject(lua_State *L, int idx)
{
    TLuaInstanceInfo *rec = GetLuaInstance(L, idx);
    return rec ? rec->Object.data() : nullptr;
}

QVariant GetLuaInstanceObject(QObject *object)
{
    if (!object)
        return {};
    if (const TLuaInstanceInfo *r = recordOf(object, nullptr))
        return QVariant::fromValue(LuaInstanceRef{r->Id});
    return {};
}

void PushInstanceOf(lua_State *L, QObject *object)
{
    if (TLuaInstanceInfo *rec = TLuaClassList::GetInfo(L, object))
        lua_rawgeti(L, LUA_REGISTRYINDEX, rec->LuaRef);
    else
        lua_pushnil(L);
}

void PushInstanceById(lua_State *L, quint64 id)
{
    TLuaInstanceInfo *rec = findRecord(id);
    if (!rec) {
        lua_pushnil(L);
    } else if (rec->L == MainState(L)) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, rec->LuaRef);
    } else {
        PushInstanceOf(L, rec->Object.data());
    }
}

void ForgetLuaInstance(lua_State *L, QObject *object)
{
    if (!L)
        return;
    if (TLuaInstanceInfo *found = TLuaClassList::GetInfo(L, object)) {
        std::unique_ptr<TLuaInstanceInfo> rec = takeRecord(found->Id);
        luaL_unref(L, LUA_REGISTRYINDEX, rec->LuaRef);
    }
}

void ClearLuaInstances(lua_State *L)
{
    if (!L)
        return;
    std::vector<quint64> ids;
    for (const auto &r : records())
        if (r->L == L)
            ids.push_back(r->Id);
    for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
        std::unique_ptr<TLuaInstanceInfo> rec = takeRecord(*it);
        if (!rec)
            continue; // a destructor above released it already
        try {
            freeOwned(*rec, nullptr, true);
        } catch (...) {
        }
    }
}

int LuaEval(lua_State *L)
{
    return Guarded(L, [L]() -> int {
        const QString name = joinedArgs(L).trimmed().toLower();
        if (name.isEmpty())
            return 0;
        lua_State *main = MainState(L);
        const auto matches = [&](const TLuaInstanceInfo *r) {
            return r && r->L == main && r->Object && r->Object->objectName().toLower() == name;
        };
        // The earliest record registered under the name that still bears
        // it; else (renamed since) the earliest that bears it now.
        const TLuaInstanceInfo *found = nullptr;
        auto &byName = recordsByName();
        for (auto it = byName.constFind(name); it != byName.cend() && it.key() == name;) {
            const TLuaInstanceInfo *r = findRecord(it.value());
            if (!r) {
                it = byName.erase(it); // forgotten since
                continue;
            }
            if (matches(r) && (!found || r->Id < found->Id))
                found = r;
            ++it;
        }
        if (!found)
            for (const auto &r : records())
                if (matches(r.get())) {
                    found = r.get();
                    break;
                }
        if (!found)
            return 0;
        lua_rawgeti(L, LUA_REGISTRYINDEX, found->LuaRef);
        return 1;
    });
}

int LuaShowMessage(lua_State *L)
{
    return Guarded(L, [L]() -> int {
        if (lua_gettop(L) < 1)
            return 0;
        const QString text = joinedArgs(L);
        ShowMsgBox(text, 0);
        return 0;
    });
}

} // namespace vt::lua
