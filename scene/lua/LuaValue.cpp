/*
 * Carries values between Qt and Lua 5.1 over the Lua stack, in both directions. The readers test
 * the exact Lua type before they fetch, so a value on the stack is not converted in place, and the
 * pushers leave one value on top. Lists and tables are handled by recursion, with the stack grown
 * at every level and one ConvertState limiting a whole ToVariant call.
 */
#include "scene/lua/LuaValue.h"

#include "platform/ui/CheckedNumber.h"
#include "scene/lua/LuaObject.h"

#include <QDateTime>
#include <QStringList>

#include <cmath>
#include <vector>

namespace vt::lua {

int AbsIndex(lua_State *L, int idx)
{
    // With three values on the stack, -1 becomes 3 - 1 + 1 = 3, which stays right after further
    // pushes.
    return (idx > 0 || idx <= LUA_REGISTRYINDEX) ? idx : lua_gettop(L) + idx + 1;
}

QString NumberText(lua_Number n)
{
    if (std::isnan(n))
        return QStringLiteral("nan");
    if (std::isinf(n))
        return n > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
    // Fourteen significant digits, so 3.0 gives "3" and 0.1 + 0.2 gives "0.3".
    return QString::number(n, 'g', 14);
}

QString ArgText(lua_State *L, int idx)
{
    // lua_tolstring rewrites a number on the stack as a string, which would break a lua_next walk
    // when done to a key, so numbers take their own branch.
    switch (lua_type(L, idx)) {
    case LUA_TSTRING: {
        size_t len = 0;
        const char *s = lua_tolstring(L, idx, &len);
        return QString::fromUtf8(s, qsizetype(len));
    }
    case LUA_TNUMBER:
        return NumberText(lua_tonumber(L, idx));
    default:
        return {};
    }
}

QString ValueText(lua_State *L, int idx)
{
    if (lua_type(L, idx) == LUA_TBOOLEAN)
        return lua_toboolean(L, idx) ? QStringLiteral("true") : QStringLiteral("false");
    return ArgText(L, idx);
}

double ArgNumber(lua_State *L, int idx, double def)
{
    double d = def;
    if (lua_type(L, idx) == LUA_TNUMBER) {
        d = lua_tonumber(L, idx);
    } else if (lua_type(L, idx) == LUA_TSTRING) {
        bool ok = false;
        d = ArgText(L, idx).trimmed().toDouble(&ok);
        if (!ok)
            return def;
    } else {
        return def;
    }
    return ui::CheckedNumberOr(d, def, -ui::kMaxMagnitude, ui::kMaxMagnitude, u"script argument");
}

bool ArgBool(lua_State *L, int idx, bool def)
{
    // Only a missing argument or nil gives def. The rest follows Lua's truth rule, so 0 and "" are
    // true.
    if (lua_type(L, idx) == LUA_TNONE || lua_type(L, idx) == LUA_TNIL)
        return def;
    return lua_toboolean(L, idx) != 0;
}

void PushText(lua_State *L, const QString &s)
{
    const QByteArray u = s.toUtf8();
    lua_pushlstring(L, u.constData(), size_t(u.size()));
}

void PushVariant(lua_State *L, const QVariant &v)
{
    // Tested first, because an invalid variant would otherwise reach the default branch and become
    // the number 0.
    if (!v.isValid() || v.isNull()) {
        lua_pushnil(L);
        return;
    }
    const int type = v.typeId();
    if (type == qMetaTypeId<LuaInstanceRef>()) {
        PushInstanceById(L, v.value<LuaInstanceRef>().id);
        return;
    }
    switch (type) {
    case QMetaType::QDateTime:
    case QMetaType::QDate:
    case QMetaType::QTime: {
        const QDateTime dt = v.toDateTime();
        PushText(L, type == QMetaType::QTime ? v.toTime().toString(QStringLiteral("HH:mm:ss"))
                    : type == QMetaType::QDate ? v.toDate().toString(QStringLiteral("yyyy-MM-dd"))
                                               : dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        return;
    }
    case QMetaType::QString:
    case QMetaType::QChar:
        PushText(L, v.toString());
        return;
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        lua_pushlstring(L, b.constData(), size_t(b.size()));
        return;
    }
    case QMetaType::Bool:
        lua_pushboolean(L, v.toBool() ? 1 : 0);
        return;
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        const QVariantList items = v.toList();
        lua_createtable(L, int(items.size()), 0);
        int i = 0;
        for (const QVariant &item : items) {
            // A stack that cannot grow ends the list early; the table keeps what was stored so
            // far.
            if (!lua_checkstack(L, 2))
                break;
            PushVariant(L, item);
            // The index advances for null items too, so [1, null, 3] sets t[1] and t[3] and leaves
            // t[2] nil.
            lua_rawseti(L, -2, ++i);
        }
        return;
    }
    default:
        lua_pushnumber(L, v.toDouble());
        return;
    }
}

namespace {

// items counts over all nested tables of one conversion and is not lowered again, while path holds
// just the current branch.
struct ConvertState {
    std::vector<const void *> path; // tables being converted, outermost first
    int items = 0;
};

QVariant toVariant(lua_State *L, int idx, ConvertState &st)
{
    idx = AbsIndex(L, idx);
    switch (lua_type(L, idx)) {
    case LUA_TBOOLEAN:
        return bool(lua_toboolean(L, idx));
    case LUA_TLIGHTUSERDATA:
    case LUA_TUSERDATA:
        return qint64(reinterpret_cast<quintptr>(lua_touserdata(L, idx)));
    case LUA_TNUMBER: {
        const lua_Number n = lua_tonumber(L, idx);
        if (std::isfinite(n) && n == std::floor(n) && std::fabs(n) <= 2147483647.0)
            return qint64(n);
        return double(n);
    }
    case LUA_TSTRING:
        return ArgText(L, idx);
    case LUA_TTABLE: {
        const void *self = lua_topointer(L, idx);
        if (int(st.path.size()) >= kMaxConvertDepth)
            return {};
        // Only the current path is compared, so a table that appears twice side by side is
        // converted twice.
        for (const void *p : st.path)
            if (p == self)
                return {};
        if (!lua_checkstack(L, 3))
            return {};
        st.path.push_back(self);
        QVariantList list;
        lua_pushnil(L);
        while (lua_next(L, idx) != 0) {
            if (++st.items > kMaxConvertItems) {
                // Leaving the walk early means popping both the value and the key that lua_next
                // would have consumed.
                lua_pop(L, 2);
                break;
            }
            list.append(toVariant(L, -1, st));
            lua_pop(L, 1);
        }
        st.path.pop_back();
        // The keys are dropped: {a = 5} becomes [5], in whatever order lua_next visits.
        return list;
    }
    default:
        return {};
    }
}

} // namespace

QVariant ToVariant(lua_State *L, int idx)
{
    ConvertState st;
    return toVariant(L, idx, st);
}

} // namespace vt::lua
