// Conversions between Qt values and Lua 5.1 values, and the small argument
// readers that native functions use.
//
// Lua 5.1 here is the C build: a Lua error unwinds with longjmp and skips C++
// destructors. Nothing in this file raises a Lua error; the only failing calls
// it makes are allocations, which fail only when memory is exhausted.
#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <lua.hpp>

namespace vt::lua {

// A reference to one script instance record, packed into a QVariant. Pushing
// it into Lua pushes that instance's table, or nil once the record is gone.
struct LuaInstanceRef {
    quint64 id = 0;
    bool operator==(const LuaInstanceRef &o) const { return id == o.id; }
};

// Tables nested deeper than this, tables met again on their own path (cycles)
// and anything beyond the item budget convert to an invalid (null) QVariant.
constexpr int kMaxConvertDepth = 32;
constexpr int kMaxConvertItems = 100000;

// Pushes a Qt value: null -> nil, dates -> text, texts -> UTF-8 strings,
// bool -> boolean, lists -> tables 1..n, instance refs -> instance tables,
// anything else -> number.
void PushVariant(lua_State *L, const QVariant &v);

// Reads the value at idx: nil -> null, boolean -> bool, userdata -> address as
// qint64, whole numbers within +-2147483647 -> qint64, other numbers -> double,
// strings -> QString (UTF-8), tables -> QVariantList of their values.
QVariant ToVariant(lua_State *L, int idx);

// The text Lua would print for a string or a number ("%.14g"), else empty.
// Unlike lua_tostring it never changes the value on the stack.
QString ArgText(lua_State *L, int idx);
// As ArgText, but booleans give "true" and "false".
QString ValueText(lua_State *L, int idx);
// A number or a numeric string; NaN and the infinities give def, values
// beyond +-1e9 are clamped (both logged), so a script's number is safe to
// turn into a whole number or a position.
double ArgNumber(lua_State *L, int idx, double def = 0);
bool ArgBool(lua_State *L, int idx, bool def = false);
void PushText(lua_State *L, const QString &s);

// Number formatting identical to Lua's own, independent of the C locale.
QString NumberText(lua_Number n);

// The absolute form of a stack index (pseudo-indices are left alone).
int AbsIndex(lua_State *L, int idx);

} // namespace vt::lua

Q_DECLARE_METATYPE(vt::lua::LuaInstanceRef)
