/*
 * Checks what a script can reach from inside the engine: which library functions are gone, that
 * bytecode is refused, and that require finds modules only below the module root. Forbidden calls
 * must end as ordinary script errors, leaving the engine usable. The tests run scripts in a
 * TestEngine and look at the reported errors, at values read back and at files on disk. The module
 * root and the debug switch belong to the engine, not to one Lua state, so some checks open the
 * state again.
 */
#include "LuaTestSupport.h"

#include "scene/lua/LuaSandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vt::lua;

namespace {

// ASSERT_TRUE needs a function returning void, and it leaves only this helper: after a failed
// write the test is marked as failed but carries on.
void writeFile(const QString &path, const QByteArray &data)
{
    ASSERT_TRUE(WriteTestFile(path, data)) << path.toStdString();
}

} // namespace

TEST(LuaSandbox, ForbiddenFacilitiesFailCleanlyAndTheHostGoesOn)
{
    QTemporaryDir dir;
    // The scripts that try to write or start a command name this path, so its absence at the end
    // shows that none of them got through.
    const QString marker = dir.filePath(QStringLiteral("marker"));
    TestEngine e;
    e.lua.ExecuteCmd(QStringLiteral("function alive() return 'yes' end"));
    const QString scripts[] = {
        QStringLiteral("os.execute('touch %1')").arg(marker),
        QStringLiteral("io.open('%1', 'w')").arg(marker),
        QStringLiteral("io.popen('touch %1')").arg(marker),
        QStringLiteral("loadfile('/etc/hostname')"),
        QStringLiteral("dofile('/etc/hostname')"),
        QStringLiteral("package.loadlib('libc.so.6', 'system')"),
        QStringLiteral("debug.getregistry()"),
        QStringLiteral("os.remove('%1')").arg(marker),
        QStringLiteral("os.exit(3)"),
        QStringLiteral("os.getenv('HOME')"),
        QStringLiteral("require('os').execute('touch %1')").arg(marker),
        QStringLiteral("require('io')"),
        QStringLiteral("require('debug')"),
    };
    for (const QString &s : scripts) {
        const qsizetype before = e.errors.size();
        e.lua.ExecuteCmd(s);
        // One error and no more: a call that quietly does nothing would fail here just as one that
        // succeeds.
        EXPECT_EQ(e.errors.size(), before + 1) << s.toStdString();
        EXPECT_EQ(e.top(), 0);
        QVariantList r;
        // alive was defined once, before the loop, so its answer also shows that the script did
        // not cost the engine its state.
        EXPECT_EQ(e.lua.CallFunction(QStringLiteral("alive"), {}, &r), 1);
        EXPECT_EQ(r, QVariantList{QStringLiteral("yes")});
    }
    EXPECT_FALSE(QFileInfo::exists(marker));
    EXPECT_TRUE(e.lua.LuaCPath().isEmpty());
}

TEST(LuaSandbox, AllowedLibrariesWork)
{
    TestEngine e;
    const char *checks[] = {
        "type(os.time()) == 'number'",
        "type(os.clock()) == 'number'",
        "#os.date('%Y') == 4",
        "os.difftime(10, 4) == 6",
        "string.format('%d-%s', 3, 'x') == '3-x'",
        "math.floor(2.7) == 2",
        "table.concat({1, 2}, ',') == '1,2'",
        "select(2, coroutine.resume(coroutine.create(function() return 5 end))) == 5",
        "select(1, pcall(error, 'x')) == false",
        "loadstring('return 1 + 1')() == 2",
        "type(setmetatable) == 'function' and type(require) == 'function'",
    };
    for (const char *c : checks)
        EXPECT_EQ(e.eval(QString::fromUtf8(c)), QVariant(true)) << c;

    // load calls the function until it returns nil and joins the pieces: "return " and "8", then
    // parts[3] is nil, which gives the chunk "return 8".
    e.lua.ExecuteCmd(QStringLiteral("local parts = {'return ', '8'} local i = 0\n"
                                    "f = load(function() i = i + 1 return parts[i] end)"));
    EXPECT_EQ(e.eval(QStringLiteral("f()")), QVariant(qint64(8)));
    EXPECT_TRUE(e.errors.isEmpty()) << e.lastError().toStdString();
}

TEST(LuaSandbox, PrecompiledChunksAreRefused)
{
    TestEngine e;
    // loadstring and load answer nil and a message, like any load failure
    EXPECT_EQ(e.eval(QStringLiteral("select(2, loadstring(string.dump(function() return 1 end)))")),
              QVariant(QStringLiteral("precompiled chunks are not accepted")));
    // The reader hands over the whole dump at once and then nil, so the refusal has to work on
    // pieces from a function as well as on a complete string.
    e.lua.ExecuteCmd(QStringLiteral("local d = string.dump(function() return 1 end) local sent = false\n"
                                    "g, why = load(function() if sent then return nil end sent = true return d end)"));
    EXPECT_EQ(e.eval(QStringLiteral("g == nil and why")), QVariant(QStringLiteral("precompiled chunks are not accepted")));

    // a script file or a module holding bytecode is refused too
    QTemporaryDir dir;
    e.lua.ExecuteCmd(QStringLiteral("bytes = string.dump(function() ran = true end)"));
    // The bytes are read through the Lua API with their length, because bytecode contains zero
    // bytes and is not valid text, so a conversion to QString would damage it. The copy is made
    // before the pop, as Lua guarantees the pointer only while the string is on the stack.
    lua_pushliteral(e.L(), "bytes");
    lua_rawget(e.L(), LUA_GLOBALSINDEX);
    size_t len = 0;
    const char *raw = lua_tolstring(e.L(), -1, &len);
    const QByteArray exact(raw, qsizetype(len));
    lua_pop(e.L(), 1);
    // Lua bytecode begins with the escape byte; without this check a damaged dump could be refused
    // for another reason and the test would still pass.
    ASSERT_EQ(exact.left(1), QByteArray("\x1b"));
    writeFile(dir.filePath(QStringLiteral("script.lua")), exact);
    writeFile(dir.filePath(QStringLiteral("mod.lua")), exact);
    e.lua.ExecuteFile(dir.filePath(QStringLiteral("script.lua")));
    EXPECT_TRUE(e.lastError().contains(QStringLiteral("precompiled")));
    e.lua.SetModuleRoot(dir.path());
    e.lua.ExecuteCmd(QStringLiteral("require('mod')"));
    EXPECT_TRUE(e.lastError().contains(QStringLiteral("precompiled")));
    // The dumped function would have set ran to true, so nil shows that neither the script file
    // nor the module was executed.
    EXPECT_EQ(e.eval(QStringLiteral("ran")), QVariant());
    EXPECT_EQ(e.top(), 0);
}

TEST(LuaSandbox, RequireLoadsOnlyModulesInsideTheThemeFolder)
{
    QTemporaryDir outside;
    writeFile(outside.filePath(QStringLiteral("evil.lua")), "return 'outside'");
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("Theme"));
    // Neither the Theme folder nor Lib below it exists yet, so the write has to create them.
    writeFile(root + QStringLiteral("/util.lua"), "return { n = 1 }");
    writeFile(root + QStringLiteral("/Lib/Helpers.lua"), "return 'helpers'");
    writeFile(dir.filePath(QStringLiteral("sibling.lua")), "return 'sibling'");
    // The link itself lies inside the root and only its target is outside, so comparing the plain
    // path with the root would not be enough.
    ASSERT_TRUE(QFile::link(outside.filePath(QStringLiteral("evil.lua")), root + QStringLiteral("/linked.lua")));

    struct Case {
        const char *name;
        QString file; // empty: refused
    };
    const Case cases[] = {
        {"util", root + QStringLiteral("/util.lua")},
        {"lib.helpers", root + QStringLiteral("/Lib/Helpers.lua")}, // letter case of Windows-made themes
        {"Lib.Helpers", root + QStringLiteral("/Lib/Helpers.lua")},
        {"linked", {}},        // a link out of the folder
        {"../sibling", {}},
        {"..", {}},
        {"/etc/passwd", {}},
        {"lib..helpers", {}},
        {"", {}},
        {"missing", {}},
    };
    for (const Case &c : cases) {
        // Resolved files are compared in canonical form, because the temporary folder may itself
        // be reached through a link.
        const QString expected = c.file.isEmpty() ? QString() : QFileInfo(c.file).canonicalFilePath();
        EXPECT_EQ(ResolveModuleFile(root, QString::fromUtf8(c.name)), expected) << c.name;
    }
    // Without a root there is no folder to search, so even a plain name is refused.
    EXPECT_TRUE(ResolveModuleFile(QString(), QStringLiteral("util")).isEmpty());

    TestEngine e;
    e.lua.SetModuleRoot(root);
    EXPECT_EQ(e.eval(QStringLiteral("require('util').n")), QVariant(qint64(1)));
    EXPECT_EQ(e.eval(QStringLiteral("require('lib.helpers')")), QVariant(QStringLiteral("helpers")));
    // evil.lua does exist in the folder that package.path now names, so "not found" means that
    // require does not follow a path set by the script.
    e.lua.ExecuteCmd(QStringLiteral("package.path = '%1/?.lua'; x = require('evil')").arg(outside.path()));
    EXPECT_TRUE(e.lastError().contains(QStringLiteral("not found"))) << e.lastError().toStdString();
    EXPECT_EQ(e.eval(QStringLiteral("x")), QVariant());
    // the root stays with the engine when the state is opened again
    e.lua.Open();
    // A new state has no modules loaded, so this require has to find the file through the root
    // again.
    EXPECT_EQ(e.eval(QStringLiteral("require('util').n")), QVariant(qint64(1)));
}

TEST(LuaSandbox, DebugLibraryOnlyOnRequest)
{
    TestEngine e;
    EXPECT_EQ(e.eval(QStringLiteral("debug")), QVariant());
    e.lua.SetUseDebug(true);
    // The switch is followed by Open because the libraries are put in place when a state is
    // opened.
    e.lua.Open();
    EXPECT_EQ(e.eval(QStringLiteral("type(debug.getregistry())")), QVariant(QStringLiteral("table")));
    // the rest of the sandbox stays
    EXPECT_EQ(e.eval(QStringLiteral("io == nil and os.execute == nil")), QVariant(true));
}
