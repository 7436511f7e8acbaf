#include "scene/lua/LuaSandbox.h"

#include "scene/lua/LuaValue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace vt::lua {

namespace {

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
    lua_settop(L, 3);
    ReaderState st;
    const int status = lua_load(L, safeReader, &st, chunkName);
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

int OpenSandboxLibraries(lua_State *L, bool withDebug)
{
    static char on;
    return lua_cpcall(L, openSandbox, withDebug ? &on : nullptr);
}

int LoadTextChunk(lua_State *L, const QByteArray &code, const QByteArray &chunkName)
{
    const QByteArray text = textOnly(code);
    if (!text.isEmpty() && text[0] == LUA_SIGNATURE[0]) {
        const QByteArray msg = chunkName + ": " + kPrecompiled;
        lua_pushlstring(L, msg.constData(), size_t(msg.size()));
        return LUA_ERRSYNTAX;
    }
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
    const QStringList parts = moduleName.split(QLatin1Char('.'));
    for (const QString &p : parts)
        if (!part.match(p).hasMatch())
            return {};
    const QString rootCanon = QFileInfo(root).canonicalFilePath();
    if (rootCanon.isEmpty())
        return {};
    QString dir = rootCanon;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const bool last = i == parts.size() - 1;
        const QString want = last ? parts[i] + QStringLiteral(".lua") : parts[i];
        QString found;
        if (QFileInfo::exists(dir + QLatin1Char('/') + want)) {
            found = want;
        } else {
            // Themes made on Windows may differ in letter case.
            const QDir::Filters filter = last ? QDir::Files : QDir::Dirs | QDir::NoDotAndDotDot;
            for (const QString &entry : QDir(dir).entryList(filter))
                if (entry.compare(want, Qt::CaseInsensitive) == 0) {
                    found = entry;
                    break;
                }
        }
        if (found.isEmpty())
            return {};
        dir += QLatin1Char('/') + found;
    }
    const QFileInfo fi(dir);
    const QString canon = fi.canonicalFilePath();
    if (!fi.isFile() || !canon.startsWith(rootCanon + QLatin1Char('/')))
        return {};
    return canon;
}

} // namespace vt::lua
