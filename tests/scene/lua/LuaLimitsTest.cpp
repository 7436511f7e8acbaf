// The limits of a theme script: every way a script can keep the thread (a
// loop, a loop that catches the stop, a backtracking pattern, a huge
// string.rep, finalizers) is stopped within the time limit, a pattern nested
// too deeply or a script that takes too much memory fails as a script error,
// and the engine keeps working afterwards, but for a script that ran past the
// time limit: that one runs no more (a handler that loops would hold the
// thread again at every call). Time spent in a wait (a message box) is not
// the script's.
#include "LuaTestSupport.h"

#include "foundation/ModalWait.h"
#include "platform/os/Asker.h"
#include "scene/lua/LuaSandbox.h"
#include "scene/lua/ThemeScript.h"

#include "support/EventLoopWait.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace {

constexpr int LimitMs = 400;

struct Hostile {
    const char *name;
    const char *script; // defines run(), called with the limit armed
    const char *message; // part of the reported error
    bool isStop;         // a limit stopped it (the stop listener hears it)
};

const Hostile kHostile[] = {
    {"endless loop", "function run() while true do end end", "ran longer than", true},
    {"pcall around an endless loop", "function run() while true do pcall(function() while true do end end) end end",
     "ran longer than", true},
    {"xpcall with a handler that loops",
     "function run() while true do xpcall(function() while true do end end, function(e) while true do end end) end "
     "end",
     "ran longer than", true},
    {"coroutine around an endless loop",
     "function run() while true do coroutine.resume(coroutine.create(function() while true do end end)) end end",
     "ran longer than", true},
    {"pattern backtracking", "function run() return string.find(string.rep('a', 60), string.rep('a*', 60) .. 'b') end",
     "ran longer than", true},
    {"gsub backtracking", "function run() return ('a'):rep(5000):gsub('.-.-.-b', '') end", "ran longer than", true},
    {"plain find on a long needle",
     "function run() local s = ('a'):rep(4000000) local n = ('a'):rep(2000000) .. 'b' "
     "for i = 1, 100 do s:find(n, 1, true) end end",
     "ran longer than", true},
    {"deep pattern nesting",
     "function run() return string.find(string.rep('a', 200000), string.rep('a?', 200000)) end",
     "pattern too complex", true},
    {"string.rep past the memory", "function run() return string.rep('x', 2^40) end", "string.rep", true},
    {"memory bomb",
     "function run() local t, s = {}, ('x'):rep(100000) for i = 1, 1e9 do t[i] = s .. i end end",
     "memory", true},
    {"memory bomb caught by pcall",
     "function run() while true do pcall(function() local s = 'x' while true do s = s .. s end end) end end",
     "memory", true},
    {"recursion", "function run() local function f() return 1 + f() end return f() end", "stack overflow", true},
    {"finalizer loop",
     "function run() local p = newproxy(true) getmetatable(p).__gc = function() while true do end end p = nil "
     "collectgarbage() end",
     "newproxy", true},
    {"finalizer error",
     "function run() local p = newproxy(true) getmetatable(p).__gc = function() error('x') end p = nil "
     "collectgarbage() end",
     "newproxy", true},
    {"plain error", "function run() error('a mistake of the author') end", "a mistake of the author", false},
};

TEST(LuaLimits, HostileScriptsAreStoppedAndTheEngineGoesOn)
{
    for (const Hostile &h : kHostile) {
        SCOPED_TRACE(h.name);
        TestEngine e;
        e.lua.SetMemoryLimit(size_t(16) << 20);
        QStringList stops;
        vt::lua::TLua::SetStopListener([&](const QString &m) { stops << m; });
        e.lua.ExecuteCmd(QString::fromLatin1(h.script));
        ASSERT_TRUE(e.errors.isEmpty()) << e.lastError().toStdString();
        QElapsedTimer clock;
        clock.start();
        {
            vt::lua::ScriptDeadline guard(e.L(), LimitMs);
            e.lua.CallFunction(QStringLiteral("run"));
        }
        EXPECT_LT(clock.elapsed(), LimitMs + 3000);
        EXPECT_TRUE(e.lastError().contains(QString::fromLatin1(h.message))) << e.lastError().toStdString();
        EXPECT_EQ(stops.size() == 1, h.isStop) << stops.join(QLatin1Char('|')).toStdString();
        vt::lua::TLua::SetStopListener({});
        // Nothing is left over: the stack, the stop, the engine, which runs
        // nothing more of a script that took too long.
        EXPECT_EQ(e.top(), 0);
        const bool tooLong = QLatin1String(h.message) == QLatin1String("ran longer than");
        EXPECT_EQ(e.lua.Retired(), tooLong);
        EXPECT_EQ(e.lua.FunctionExists(QStringLiteral("run")), !tooLong);
        EXPECT_EQ(e.eval(QStringLiteral("(function() local ok = pcall(function() end) return ok and 1 + 1 end)()")),
                  tooLong ? QVariant() : QVariant(2));
        EXPECT_EQ(e.top(), 0);
    }
}

TEST(LuaLimits, GuardedStringFunctionsKeepTheirResults)
{
    TestEngine e;
    const struct {
        const char *expr;
        QVariant want;
    } cases[] = {
        {"select(2, string.find('hello world', 'o w'))", 7},
        {"string.find('hello', 'l+')", 3},
        {"select(3, string.find('key = value', '(%w+)%s*=%s*(%w+)'))", QStringLiteral("key")},
        {"string.match('2026-12-16', '(%d+)-(%d+)')", QStringLiteral("2026")},
        {"string.match('  x  ', '^%s*(.-)%s*$')", QStringLiteral("x")},
        {"string.match('THE (quick) fox', '%((%a+)%)')", QStringLiteral("quick")},
        {"string.match('f(a(b)c)d', '%b()')", QStringLiteral("(a(b)c)")},
        {"string.match('THE quick', '%f[%a]%a+', 4)", QStringLiteral("quick")},
        {"string.match('hello', '()ll()')", 3},
        {"(string.gsub('hello world', 'o', '0'))", QStringLiteral("hell0 w0rld")},
        {"select(2, string.gsub('abc', '', '-'))", 4},
        {"(string.gsub('abc', '%w', '%0%0'))", QStringLiteral("aabbcc")},
        {"(string.gsub('$name is $age', '%$(%w+)', {name = 'Ann', age = 7}))", QStringLiteral("Ann is 7")},
        {"(string.gsub('a b', '%a', function(c) return c:upper() end))", QStringLiteral("A B")},
        {"(string.gsub('abc', 'b', '%1'))", QStringLiteral("abc")},
        {"(function() local t = {} for w in string.gmatch('one two  three', '%a+') do t[#t+1] = w end "
         "return table.concat(t, ',') end)()",
         QStringLiteral("one,two,three")},
        {"(function() local n = 0 for k, v in ('a=1, b=2'):gmatch('(%w+)=(%w+)') do n = n + v end return n end)()", 3},
        {"string.rep('ab', 3)", QStringLiteral("ababab")},
        {"string.rep('ab', 0)", QString()},
        {"('x'):rep(2)", QStringLiteral("xx")},
        {"string.find('a.b', '.', 1, true)", 2},
        {"string.find('abc', 'c', -1)", 3},
        {"string.find('abc', 'x')", QVariant()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.expr);
        const QVariant got = e.eval(QString::fromLatin1(c.expr));
        if (c.want.isNull())
            EXPECT_TRUE(got.isNull()) << got.toString().toStdString();
        else
            EXPECT_EQ(got.toString(), c.want.toString());
    }
    EXPECT_TRUE(e.errors.isEmpty()) << e.lastError().toStdString();
    // Malformed patterns are errors, as they were.
    for (const char *bad : {"string.find('a', '[a')", "string.find('a', '%')", "string.gsub('a', '(', '%1')"}) {
        SCOPED_TRACE(bad);
        e.errors.clear();
        e.lua.ExecuteCmd(QString::fromLatin1(bad));
        EXPECT_FALSE(e.errors.isEmpty());
    }
}

// Answers after a while, as a user who takes their time to press OK.
class SlowAsker : public Asker
{
public:
    explicit SlowAsker(int ms) : m_ms(ms) {}
    int ask(const AskRequest &) override
    {
        vt_test::pump(m_ms);
        return AskRequest::Ok;
    }

private:
    int m_ms;
};

TEST(LuaLimits, TimeInAMessageBoxIsNotTheScriptsAndTheMemoryCapCounts)
{
    SlowAsker slow(LimitMs * 3);
    SetAsker(&slow);
    TestEngine e;
    e.lua.ExecuteCmd(QStringLiteral("function run() showMessage('wait for me') done = true end"));
    {
        vt::lua::ScriptDeadline guard(e.L(), LimitMs);
        e.lua.CallFunction(QStringLiteral("run"));
    }
    SetAsker(nullptr);
    EXPECT_TRUE(e.errors.isEmpty()) << e.lastError().toStdString();
    EXPECT_TRUE(e.lua.GetValue(QStringLiteral("done")).toBool());
    EXPECT_EQ(ModalWaitDepth(), 0);

    // A few megabytes are fine, past the cap is a stop; the memory is back
    // once the script let go of it.
    e.lua.SetMemoryLimit(size_t(8) << 20);
    e.lua.ExecuteCmd(QStringLiteral("small = string.rep('x', 2^20) .. 'y'"));
    EXPECT_TRUE(e.errors.isEmpty()) << e.lastError().toStdString();
    e.lua.ExecuteCmd(QStringLiteral("big = {} for i = 1, 1e7 do big[i] = i end"));
    EXPECT_TRUE(e.lastError().contains(QStringLiteral("more than 8 MB"))) << e.lastError().toStdString();
    e.lua.ExecuteCmd(QStringLiteral("big = nil collectgarbage() after = #small"));
    EXPECT_EQ(e.lua.GetValue(QStringLiteral("after")).toInt(), (1 << 20) + 1);
}

} // namespace
