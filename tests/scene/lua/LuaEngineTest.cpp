/*
 * Drives the Lua engine through its public calls and checks how it reports errors, calls
 * functions, reopens and closes, and converts values between Lua and QVariant. A test builds its
 * own TestEngine, runs script text through the lua member and reads the outcome from the collected
 * errors, from eval or GetValue, or from the results list. Errors pile up in the order they were
 * reported, so the indexes and counts in a test depend on the scripts run before them. The
 * recurring check that top() is 0 holds the engine to leaving the Lua stack as it found it, on
 * failing paths too.
 */
#include "LuaTestSupport.h"

#include "scene/lua/LuaValue.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

using namespace vt::lua;

// The position is recognised by a colon, digits and a second colon, and what stands before it
// becomes the title. So "a:b:2:late" splits into "a:b", 2 and "late", while "a::b" has no digits
// and stays whole as the message. A blank after the second colon is kept in the message.
// 99999999999 does not fit an int: title and message are still split, but the line is 0.
TEST(LuaErrorSplit, Table)
{
    struct Case {
        const char *text;
        const char *title;
        int line;
        const char *message;
    };
    const Case cases[] = {
        // a drive letter's colon is not followed by digits
        {"C:\\Themes\\Clock\\script.lua:12: attempt to call a nil value", "C:\\Themes\\Clock\\script.lua", 12,
         " attempt to call a nil value"},
        {"[string \"script\"]:3: '=' expected near 'x'", "[string \"script\"]", 3, " '=' expected near 'x'"},
        {"/t/s.lua:7:no blank", "/t/s.lua", 7, "no blank"},
        {"a:b:2:late", "a:b", 2, "late"},
        {"just words", "", 0, "just words"},
        {"x:12 without a second colon", "", 0, "x:12 without a second colon"},
        {"a::b", "", 0, "a::b"},
        {"s.lua:99999999999: line too big", "s.lua", 0, " line too big"},
        {"", "", 0, ""},
    };
    for (const Case &c : cases) {
        const LuaErrorParts p = SplitLuaError(QString::fromUtf8(c.text));
        EXPECT_EQ(p.Title, QString::fromUtf8(c.title)) << c.text;
        EXPECT_EQ(p.Line, c.line) << c.text;
        EXPECT_EQ(p.Message, QString::fromUtf8(c.message)) << c.text;
    }
}

TEST(LuaEngine, ErrorsAreReportedWithTheirParts)
{
    TestEngine e;
    e.lua.SetLibName(QStringLiteral("myscript"));
    // LoadScript also runs the text, so this is a runtime error, raised on the second line of the
    // script.
    e.lua.LoadScript(QStringLiteral("x = 1\nerror('boom')"));
    ASSERT_EQ(e.errors.size(), 1);
    // Lua shows the name of a chunk loaded from text in the form [string "name"], which is how the
    // library name gets into the title.
    EXPECT_EQ(e.errors[0].title, QStringLiteral("[string \"myscript\"]"));
    EXPECT_EQ(e.errors[0].line, 2);
    EXPECT_EQ(e.errors[0].message, QStringLiteral(" boom"));
    EXPECT_EQ(e.top(), 0);

    // compile errors of a remembered file: reported, nothing left on the stack
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bad.lua"));
    ASSERT_TRUE(WriteTestFile(path, "\xEF\xBB\xBF-- a byte-order mark and a comment\nlocal = 3\n"));
    e.lua.LoadFile(path);
    ASSERT_EQ(e.errors.size(), 2);
    // For a file the title is the plain path, without the [string "..."] wrapping of the script
    // text above.
    EXPECT_EQ(e.errors[1].title, path);
    EXPECT_EQ(e.errors[1].line, 2);
    EXPECT_EQ(e.top(), 0);
    // The path is remembered although the file did not compile, and the text of the earlier
    // LoadScript is dropped: the engine holds either a file or a text here, not both.
    EXPECT_EQ(e.lua.ScriptFile(), path);
    EXPECT_TRUE(e.lua.ScriptText().isEmpty());
}

// With an error left unhandled, LoadScript and ExecuteCmd only report it, while Execute and
// CallFunction also throw LuaException. The stack must be level after the throw as well, since the
// engine is used again afterwards.
TEST(LuaEngine, UnhandledErrorsRaiseWhereTheOperationRaises)
{
    TestEngine quiet(false); // reports but leaves handled false
    quiet.lua.LoadScript(QStringLiteral("error('reported only')"));
    EXPECT_EQ(quiet.errors.size(), 1);
    quiet.lua.ExecuteCmd(QStringLiteral("error('reported only')"));
    EXPECT_EQ(quiet.errors.size(), 2);
    EXPECT_THROW(quiet.lua.Execute(), LuaException); // the remembered text runs again
    EXPECT_EQ(quiet.top(), 0);

    quiet.lua.ExecuteCmd(QStringLiteral("function fails() error('inside') end"));
    EXPECT_THROW(quiet.lua.CallFunction(QStringLiteral("fails")), LuaException);
    EXPECT_EQ(quiet.top(), 0);

    TestEngine handled;
    handled.lua.ExecuteCmd(QStringLiteral("function fails() error('inside') end"));
    // Once the listener has handled the error, nothing is thrown and the call returns 0. That
    // differs from the -1 given for a function that does not exist.
    EXPECT_EQ(handled.lua.CallFunction(QStringLiteral("fails")), 0);
    EXPECT_EQ(handled.errors.last().line, 1);
    EXPECT_EQ(handled.top(), 0);

    // an error object that is not a string is still reported
    handled.lua.ExecuteCmd(QStringLiteral("error({})"));
    EXPECT_EQ(handled.lastError(), QStringLiteral("(error object is not a string)"));
}

TEST(LuaEngine, CallsByNameWithArgumentsAndResults)
{
    TestEngine e;
    e.lua.ExecuteCmd(QStringLiteral("function add(a, b) return a + b, 'sum' end\n"
                                    "T = { twice = function(x) return x * 2 end, notfn = 1 }"));
    QVariantList results;
    EXPECT_EQ(e.lua.CallFunction(QStringLiteral("add"), {2, 5}, &results), 2);
    // The arguments went in as int, but whole numbers come back as qint64, so the expected list
    // has to name that type.
    EXPECT_EQ(results, (QVariantList{qint64(7), QStringLiteral("sum")}));
    EXPECT_EQ(e.lua.CallFunction(QStringLiteral("missing")), -1);
    EXPECT_EQ(e.lua.CallTableFunction(QStringLiteral("T"), QStringLiteral("twice"), {21}, &results), 1);
    // The list still held 7 and "sum" from the call before; that only 42 is left shows that
    // results are replaced, not appended.
    EXPECT_EQ(results, QVariantList{qint64(42)});
    // -1 stands for nothing callable, whether the field holds something else, as here, or the
    // table itself is missing, as in the next check.
    EXPECT_EQ(e.lua.CallTableFunction(QStringLiteral("T"), QStringLiteral("notfn")), -1);
    EXPECT_EQ(e.lua.CallTableFunction(QStringLiteral("nosuch"), QStringLiteral("twice")), -1);
    EXPECT_TRUE(e.lua.FunctionExists(QStringLiteral("add")));
    EXPECT_FALSE(e.lua.FunctionExists(QStringLiteral("T")));
    EXPECT_TRUE(e.lua.TableFunctionExists(QStringLiteral("T"), QStringLiteral("twice")));
    EXPECT_FALSE(e.lua.TableFunctionExists(QStringLiteral("T"), QStringLiteral("notfn")));
    EXPECT_EQ(e.top(), 0);

    // a metatable on the globals that raises does not reach the lookups
    e.lua.ExecuteCmd(QStringLiteral("setmetatable(_G, {__index = function() error('trap') end})"));
    EXPECT_EQ(e.lua.CallFunction(QStringLiteral("stillmissing")), -1);
    EXPECT_FALSE(e.lua.GetValue(QStringLiteral("stillmissing")).isValid());
    EXPECT_EQ(e.top(), 0);
}

TEST(LuaEngine, RegisteredFunctionsSurviveReopening)
{
    TestEngine e;
    e.lua.RegisterLuaMethod(QStringLiteral("answer"), [](lua_State *L) -> int {
        lua_pushnumber(L, 42);
        return 1;
    });
    int loads = 0;
    // The hook is set when the engine has already run, so a count of 1 further down means that the
    // explicit Open called it once and the eval in between did not.
    e.lua.OnLoadLibs = [&loads](TLua &) { ++loads; };
    EXPECT_EQ(e.eval(QStringLiteral("answer()")), QVariant(qint64(42)));
    e.lua.Open();
    EXPECT_EQ(loads, 1);
    // Nothing is registered again here. The engine itself has to put its registered functions into
    // the state it has just opened.
    EXPECT_EQ(e.eval(QStringLiteral("answer()")), QVariant(qint64(42)));
    EXPECT_EQ(e.top(), 0);
}

namespace {
// The registered lambda captures nothing, so it reaches the engine through this pointer. It must
// be set before a script calls closeEngine, and is cleared before the engine goes out of scope.
TLua *g_closing = nullptr;
}

TEST(LuaEngine, ClosingFromInsideARunningCallWaitsUntilItReturns)
{
    TestEngine e;
    g_closing = &e.lua;
    e.lua.RegisterLuaMethod(QStringLiteral("closeEngine"), [](lua_State *) -> int {
        g_closing->Close();
        return 0;
    });
    // The statements after closeEngine() need a live state: if Close freed it at once, the
    // assignment and the return would run on released memory.
    e.lua.ExecuteCmd(QStringLiteral("function f() closeEngine() after = true return 1 end"));
    QVariantList results;
    EXPECT_EQ(e.lua.CallFunction(QStringLiteral("f"), {}, &results), 1);
    EXPECT_EQ(results, QVariantList{qint64(1)});
    // The close took effect only after the result had been fetched, so the caller gets its 1 and
    // then finds no state.
    EXPECT_EQ(e.lua.LuaState(), nullptr);

    // the next operation opens a new state
    e.lua.ExecuteCmd(QStringLiteral("closeEngine()"));
    EXPECT_EQ(e.lua.LuaState(), nullptr);
    e.lua.ExecuteCmd(QStringLiteral("x = 5"));
    EXPECT_EQ(e.lua.GetValue(QStringLiteral("x")), QVariant(qint64(5)));
    g_closing = nullptr;
}

TEST(LuaValues, FromLua)
{
    TestEngine e;
    struct Case {
        const char *expr;
        QVariant expected;
    };
    // Whole numbers from -2147483647 to 2147483647 become qint64, and anything beyond stays a
    // double. The range is symmetric, so -2147483648 is already a double although it would fit 32
    // bits. An empty table becomes an empty list, not an invalid value.
    const Case cases[] = {
        {"3.0", qint64(3)},
        {"-7", qint64(-7)},
        {"2147483647", qint64(2147483647)},
        {"-2147483647", qint64(-2147483647)},
        {"2^31", 2147483648.0},
        {"-2147483648", -2147483648.0},
        {"0.5", 0.5},
        {"true", true},
        {"false", false},
        {"nil", QVariant()},
        {"'h\\195\\169llo'", QStringLiteral("h\u00e9llo")},
        {"{1, 'a', {2, 3}}", QVariantList{qint64(1), QStringLiteral("a"), QVariantList{qint64(2), qint64(3)}}},
        {"{}", QVariantList{}},
    };
    for (const Case &c : cases) {
        const QVariant v = e.eval(QString::fromUtf8(c.expr));
        // The type is compared separately because QVariant equality converts between number types:
        // 3 as qint64 equals 3.0 as double.
        EXPECT_EQ(v.typeId(), c.expected.typeId()) << c.expr;
        EXPECT_EQ(v, c.expected) << c.expr;
    }
    // userdata comes back as its address
    const QVariant ud = e.eval(QStringLiteral("newproxy()"));
    EXPECT_EQ(ud.typeId(), QMetaType::LongLong);
    EXPECT_NE(ud.toLongLong(), 0);
    EXPECT_EQ(e.top(), 0);
}

namespace {

// Follows the first element of each list and counts the lists that are not empty. An empty
// innermost list is not counted, so {{{}}} gives 2.
int depthOf(const QVariant &v)
{
    int d = 0;
    QVariant cur = v;
    while (cur.typeId() == QMetaType::QVariantList && !cur.toList().isEmpty()) {
        ++d;
        cur = cur.toList().first();
    }
    return d;
}

} // namespace

TEST(LuaValues, CyclicAndDeepTablesStop)
{
    TestEngine e;
    // a table inside itself is cut where it repeats
    const QVariant cyclic = e.eval(QStringLiteral("(function() local t = {1}; t[2] = t; return t end)()"));
    // The repeated table leaves an invalid value in its slot, so the list keeps its length and the
    // other elements keep their positions.
    EXPECT_EQ(cyclic, (QVariantList{qint64(1), QVariant()}));

    // a shared (not cyclic) table is copied each time it appears
    const QVariant shared = e.eval(QStringLiteral("(function() local s = {5}; return {s, s} end)()"));
    // The cycle check may therefore look only at the tables enclosing the current one; a record of
    // all tables already visited would cut the second {5}.
    EXPECT_EQ(shared, (QVariantList{QVariantList{qint64(5)}, QVariantList{qint64(5)}}));

    // very deep nesting stops at the limit
    const QVariant deep = e.eval(QStringLiteral(
        "(function() local t = {} local c = t for i = 1, 500 do c[1] = {} c = c[1] end return t end)()"));
    EXPECT_LE(depthOf(deep), kMaxConvertDepth);
    // The lower bound catches a conversion that gives up too early. It allows one level less
    // because depthOf does not count an empty list at the bottom.
    EXPECT_GE(depthOf(deep), kMaxConvertDepth - 1);

    // wide sharing cannot multiply into an exponential copy
    const QVariant wide = e.eval(QStringLiteral(
        "(function() local t = {} for d = 1, 40 do t = {t, t, t, t} end return t end)()"));
    EXPECT_EQ(wide.typeId(), QMetaType::QVariantList);
    EXPECT_EQ(e.top(), 0);
}

TEST(LuaValues, IntoLua)
{
    TestEngine e;
    struct Case {
        QVariant value;
        const char *check; // a Lua expression over v that must be true
    };
    // The value is judged by Lua, not by converting it back, so a mistake made alike in both
    // directions cannot hide. 2^40 needs more than 32 bits but is still exact in a Lua number, and
    // a date arrives as text.
    const Case cases[] = {
        {QVariant(), "v == nil"},
        {QVariant(3), "v == 3 and type(v) == 'number'"},
        {QVariant(2.5), "v == 2.5"},
        {QVariant(qint64(1) << 40), "v == 2^40"},
        {QVariant(true), "v == true"},
        {QVariant(QStringLiteral("\u00e9t\u00e9")), "v == '\\195\\169t\\195\\169'"},
        {QVariant(QVariantList{1, QStringLiteral("b"), QVariantList{2}}), "v[1] == 1 and v[2] == 'b' and v[3][1] == 2 and #v == 3"},
        {QVariant(QStringList{QStringLiteral("x"), QStringLiteral("y")}), "v[1] == 'x' and v[2] == 'y'"},
        {QVariant(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5))), "v == '2024-01-02 03:04:05'"},
    };
    for (const Case &c : cases) {
        e.lua.SetValue(QStringLiteral("v"), c.value);
        EXPECT_EQ(e.eval(QString::fromUtf8(c.check)), QVariant(true)) << c.check;
    }
    EXPECT_EQ(e.top(), 0);
}

TEST(LuaEngine, StackDepthIsUnchangedAfterEveryOperation)
{
    TestEngine e;
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("good.lua"));
    // The "#!" line is not Lua, so the loader has to skip it. The check of fromfile at the end
    // shows that the rest of the file ran.
    ASSERT_TRUE(WriteTestFile(good, "#!/usr/bin/lua\nfromfile = 1\n"));
    auto info = std::make_shared<TLuaClassInfo>();
    info->ClassName = QStringLiteral("Thing");
    QObject thing;
    thing.setObjectName(QStringLiteral("thing"));

    // The operations share one engine and their order matters: CallFunction needs the f defined by
    // the first LoadScript, GetValue reads the y set by ExecuteCmd, and Execute runs the file that
    // LoadFile remembered. The failing variants matter as much, since an early exit is where a
    // leftover value is easily missed.
    const std::pair<const char *, std::function<void()>> ops[] = {
        {"LoadScript", [&] { e.lua.LoadScript(QStringLiteral("function f(a) return a, a end")); }},
        {"LoadScript error", [&] { e.lua.LoadScript(QStringLiteral("error('x')")); }},
        {"LoadScript syntax", [&] { e.lua.LoadScript(QStringLiteral("if")); }},
        {"ExecuteCmd", [&] { e.lua.ExecuteCmd(QStringLiteral("y = 2")); }},
        {"ExecuteCmd error", [&] { e.lua.ExecuteCmd(QStringLiteral("nil()")); }},
        {"LoadFile", [&] { e.lua.LoadFile(good); }},
        {"Execute file", [&] { e.lua.Execute(); }},
        {"ExecuteFile", [&] { e.lua.ExecuteFile(good); }},
        {"ExecuteFile missing", [&] { e.lua.ExecuteFile(dir.filePath(QStringLiteral("none.lua"))); }},
        {"CallFunction", [&] {
             QVariantList r;
             e.lua.CallFunction(QStringLiteral("f"), {1}, &r);
         }},
        {"CallFunction missing", [&] { e.lua.CallFunction(QStringLiteral("nothere")); }},
        {"CallFunction error", [&] { e.lua.CallFunction(QStringLiteral("error"), {QStringLiteral("e")}); }},
        {"CallTableFunction", [&] { e.lua.CallTableFunction(QStringLiteral("string"), QStringLiteral("len"), {QStringLiteral("abc")}); }},
        {"FunctionExists", [&] { e.lua.FunctionExists(QStringLiteral("f")); }},
        {"TableFunctionExists", [&] { e.lua.TableFunctionExists(QStringLiteral("math"), QStringLiteral("floor")); }},
        {"GetValue", [&] { e.lua.GetValue(QStringLiteral("y")); }},
        {"SetValue", [&] { e.lua.SetValue(QStringLiteral("z"), QVariantList{1, 2}); }},
        {"RegisterLuaMethod", [&] { e.lua.RegisterLuaMethod(QStringLiteral("nop"), [](lua_State *) { return 0; }); }},
        {"RegisterLuaTable", [&] { e.lua.RegisterLuaTable(QStringLiteral("Tab"), [](lua_State *) { return 0; }, [](lua_State *) { return 0; }); }},
        {"LuaPath", [&] {
             e.lua.SetLuaPath(QStringLiteral("./?.lua"));
             (void)e.lua.LuaPath();
         }},
        {"RegisterLuaClass", [&] { RegisterLuaClass(e.L(), *info, -1); }},
        {"RegisterLuaInstance", [&] { RegisterLuaInstance(e.L(), QStringLiteral("thing"), &thing, false, info); }},
        {"RegisterLuaInstance again", [&] { RegisterLuaInstance(e.L(), QStringLiteral("thing2"), &thing, false, info); }},
        {"MainState", [&] { (void)MainState(e.L()); }},
        {"GetInfo", [&] { (void)TLuaClassList::GetInfo(e.L(), &thing); }},
    };
    for (const auto &[name, op] : ops) {
        // Stops the test at the first operation after a leak, so that one leftover value is not
        // blamed on all that follow.
        ASSERT_EQ(e.top(), 0) << "before " << name;
        op();
        EXPECT_EQ(e.top(), 0) << name;
    }
    EXPECT_EQ(e.lua.LuaPath(), QStringLiteral("./?.lua"));
    EXPECT_EQ(e.eval(QStringLiteral("fromfile")), QVariant(qint64(1)));
}
