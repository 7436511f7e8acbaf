// An engine whose errors are collected instead of raised, for the script tests.
#pragma once

#include "scene/lua/LuaEngine.h"
#include "scene/lua/LuaObject.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QString>
#include <QVariant>

#include <ostream>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QVariant &v, std::ostream *os)
{
    QString s;
    QDebug(&s) << v;
    *os << s.toStdString();
}
QT_END_NAMESPACE

// Writes a file (making its folder); false when it cannot.
inline bool WriteTestFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

struct ReportedError {
    QString title;
    int line = 0;
    QString message;
};

class TestEngine
{
public:
    explicit TestEngine(bool handle = true)
    {
        lua.OnException = [this, handle](const QString &t, int l, const QString &m, bool &handled) {
            errors.append({t, l, m});
            handled = handle;
        };
        // what the theme's script surface registers on every state
        lua.RegisterLuaMethod(QStringLiteral("eval"), vt::lua::LuaEval);
        lua.RegisterLuaMethod(QStringLiteral("showMessage"), vt::lua::LuaShowMessage);
    }
    ~TestEngine() { vt::lua::LuaClassList().Clear(); }

    lua_State *L() const { return lua.LuaState(); }
    int top() const { return lua_gettop(lua.LuaState()); }
    // The value of a Lua expression.
    QVariant eval(const QString &expr)
    {
        lua.ExecuteCmd(QStringLiteral("__result = ") + expr);
        const QVariant v = lua.GetValue(QStringLiteral("__result"));
        lua.SetValue(QStringLiteral("__result"), QVariant());
        return v;
    }
    QString lastError() const { return errors.isEmpty() ? QString() : errors.last().message; }

    vt::lua::TLua lua;
    QList<ReportedError> errors;
};
