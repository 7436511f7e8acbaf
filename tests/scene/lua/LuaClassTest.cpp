/*
 * Checks how C++ objects appear to Lua scripts as tables: a class description supplies the
 * handlers, registration ties an object to a table, and scripts then read, write and call through
 * that table. A small class "Box" serves most tests, with its state kept on the object so that C++
 * and Lua can both look at it. A class must be registered before its instances, since an instance
 * is given the description found in the shared class list. The tests then follow an instance
 * through its life: made by a script or by C++, found by name, released, forgotten, or freed
 * behind Lua's back. The class list is also tested alone, without a Lua state.
 */
#include "LuaTestSupport.h"

#include "platform/os/Asker.h"
#include "platform/ui/Control.h"
#include "scene/lua/LuaValue.h"

#include <QPointer>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace vt::lua;

namespace {

// A class "Box" over plain QObjects: a read-write property "Left" kept in a
// dynamic property, a read-only "Kind", a method "grow" and a method "name".
ClassInfoPtr boxClass(int *constructed = nullptr, int *released = nullptr)
{
    // The counters are held by pointer, so they must outlive any call of the handlers, including
    // releases made while the Lua state closes.
    auto info = std::make_shared<TLuaClassInfo>();
    info->ClassName = QStringLiteral("Box");
    info->New = [constructed](lua_State *L, int first, int top, TLuaInstanceInfo *rec) -> QObject * {
        if (constructed)
            ++*constructed;
        auto *o = new QObject;
        // The arguments lie between the two stack indexes. With none, the first index is past the
        // top and the value starts at 0.
        o->setProperty("left", first <= top ? ArgNumber(L, first) : 0.0);
        o->setProperty("owned", rec && rec->OwnsObject);
        return o;
    };
    info->Release = [released](QObject *o, lua_State *) {
        if (released)
            ++*released;
        // The handler deletes the object itself, so it must run at most once for each one.
        delete o;
    };
    // As in a plain Lua C function, the returned number tells how many values were pushed: one for
    // a read, none for a write.
    info->AddProperty(
        QStringLiteral("Left"),
        [](QObject *o, lua_State *L, int, int) {
            lua_pushnumber(L, o->property("left").toDouble());
            return 1;
        },
        [](QObject *o, lua_State *L, int idx, int) {
            o->setProperty("left", ArgNumber(L, idx));
            return 0;
        });
    // A property without a writer is read-only; a script's assignment to it is dropped without an
    // error.
    info->AddProperty(
        QStringLiteral("Kind"),
        [](QObject *, lua_State *L, int, int) {
            lua_pushliteral(L, "box");
            return 1;
        },
        nullptr);
    // Changes the object first and then answers with the new value, so a box at 5 grown by 2
    // returns 7.
    info->AddMethod(QStringLiteral("grow"), [](QObject *o, lua_State *L, int first, int) {
        o->setProperty("left", o->property("left").toDouble() + ArgNumber(L, first, 1));
        lua_pushnumber(L, o->property("left").toDouble());
        return 1;
    });
    info->AddMethod(QStringLiteral("name"), [](QObject *o, lua_State *L, int, int) {
        PushText(L, o->objectName());
        return 1;
    });
    return info;
}

class LuaClasses : public ::testing::Test
{
protected:
    // The class list is shared by the tests, so it is emptied to keep earlier classes out. The
    // first class registered then has index 0, which several tests rely on.
    void SetUp() override { LuaClassList().Clear(); }
    TestEngine e;
};

} // namespace

TEST_F(LuaClasses, PropertyNamesIgnoreCaseAndFallBackToPublishedProperties)
{
    RegisterLuaClass(e.L(), *boxClass(), -1);
    vt::ui::Control control;
    control.setName(QStringLiteral("panel"));
    control.setWidth(40);
    control.setAlign(vt::ui::AlignLayout::Client);
    control.setProperty("left", 7);
    // The control is a local and is gone before the fixture's engine, so Lua must not be the one
    // to delete it.
    RegisterLuaInstance(e.L(), QStringLiteral("panel"), &control, false, LuaClassList().GetClassInfo(QStringLiteral("box")));

    struct Case {
        const char *expr;
        QVariant expected;
    };
    // Whole Lua numbers come back as 64-bit integers although the handler pushes a double, and nil
    // comes back as an invalid variant.
    const Case reads[] = {
        {"panel.Left", qint64(7)},  // the handler
        {"panel.left", qint64(7)},  // same handler, any case
        {"panel.LEFT", qint64(7)},
        {"panel.lef", QVariant()},  // not a name of the class nor a published property
        {"panel.width", qint64(40)}, // published property of the control
        {"panel.Align", QStringLiteral("Client")}, // enumerations by name
        {"panel.Opacity", qint64(1)},
        {"panel.Visible", true},
        {"panel.kind", QStringLiteral("box")},
        {"panel.nosuchthing", QVariant()},
        {"panel[1]", QVariant()},
    };
    for (const Case &c : reads)
        EXPECT_EQ(e.eval(QString::fromUtf8(c.expr)), c.expected) << c.expr;

    // writes: the handler first, else a property path with the value's text
    e.lua.ExecuteCmd(QStringLiteral("panel.LEFT = 12\n"
                                    "panel.Opacity = 0.25\n"
                                    "panel['Position.Y'] = 30\n"
                                    "panel.Kind = 'crate'\n"));
    EXPECT_EQ(control.property("left").toDouble(), 12);
    EXPECT_DOUBLE_EQ(control.opacity(), 0.25);
    // The path is given as one key in brackets. Written with dots, Lua would first read
    // panel.Position and then index that result.
    EXPECT_DOUBLE_EQ(control.position()->point().y(), 30);
    EXPECT_EQ(e.eval(QStringLiteral("panel.kind")), QVariant(QStringLiteral("box"))); // read-only stays

    // truth values are written as truth values, both ways
    e.lua.ExecuteCmd(QStringLiteral("panel.Visible = false"));
    EXPECT_FALSE(control.isControlVisible());
    e.lua.ExecuteCmd(QStringLiteral("panel.Visible = true"));
    EXPECT_TRUE(control.isControlVisible());
    EXPECT_TRUE(e.errors.isEmpty()) << e.lastError().toStdString();
    // Neither running script text nor evaluating an expression may leave values on the Lua stack,
    // or it would grow with each call.
    EXPECT_EQ(e.top(), 0);
}

TEST_F(LuaClasses, ClassTablesConstructAndReleaseInstances)
{
    int constructed = 0, released = 0;
    RegisterLuaClass(e.L(), *boxClass(&constructed, &released), -1);
    e.lua.ExecuteCmd(QStringLiteral("a = Box(5)\n"
                                    "b = Box.new(Box, 6)\n"
                                    "c = Box:new(7)\n"
                                    "d = Box.new()\n" // no class table: nothing
                                    "e = Box.new({}, 1)\n"));
    // Three of the five calls construct: the plain call and the two that pass Box itself, once by
    // hand and once through the colon. A missing or foreign first argument gives nil.
    EXPECT_EQ(constructed, 3);
    EXPECT_EQ(e.eval(QStringLiteral("a.left + b.left + c.left")), QVariant(qint64(18)));
    EXPECT_EQ(e.eval(QStringLiteral("d == nil and e == nil")), QVariant(true));
    EXPECT_EQ(e.eval(QStringLiteral("a:grow(2)")), QVariant(qint64(7)));
    // The list was emptied before the test, so this first class has index 0.
    EXPECT_EQ(e.eval(QStringLiteral("Box.__classID")), QVariant(qint64(0)));

    // Counted just before the release, so the check shows that exactly one entry leaves the list.
    const size_t before = LuaInstanceList().size();
    e.lua.ExecuteCmd(QStringLiteral("a:release()"));
    EXPECT_EQ(released, 1);
    EXPECT_EQ(LuaInstanceList().size(), before - 1);
    // the released table answers nothing, its methods do nothing
    EXPECT_EQ(e.eval(QStringLiteral("a.left")), QVariant());
    EXPECT_EQ(e.eval(QStringLiteral("a:grow(1)")), QVariant());
    e.lua.ExecuteCmd(QStringLiteral("a.left = 3; a:release()"));
    // The second release finds no instance behind the table, so the handler is not run and the
    // object is not deleted twice.
    EXPECT_EQ(released, 1);
    EXPECT_TRUE(e.errors.isEmpty()) << e.lastError().toStdString();

    // closing the state releases what the script still owns
    e.lua.Close();
    // One was released by the script; closing adds b and c, which makes three. The state is closed
    // here, inside the test, while the counters still exist.
    EXPECT_EQ(released, 3);
    EXPECT_TRUE(LuaInstanceList().empty());
}

TEST_F(LuaClasses, OneObjectUnderTwoNamesIsOneTable)
{
    auto info = boxClass();
    RegisterLuaClass(e.L(), *info, -1);
    QObject obj;
    obj.setObjectName(QStringLiteral("Clock1"));
    RegisterLuaInstance(e.L(), QStringLiteral("first"), &obj, false, LuaClassList().GetClassInfo(0));
    RegisterLuaInstance(e.L(), QStringLiteral("second"), &obj, false, LuaClassList().GetClassInfo(0));
    // The second registration reuses the first table and only adds another global name for it. Raw
    // equality rules out two tables that merely compare as equal.
    EXPECT_EQ(e.eval(QStringLiteral("rawequal(first, second)")), QVariant(true));
    e.lua.ExecuteCmd(QStringLiteral("first.left = 9"));
    EXPECT_EQ(e.eval(QStringLiteral("second.left")), QVariant(qint64(9)));
    // The globals table is an ordinary table with no object behind it, so the lookup gives null.
    EXPECT_EQ(GetLuaObject(e.L(), LUA_GLOBALSINDEX), nullptr);

    // eval finds it by component name without case, arguments joined and trimmed
    EXPECT_EQ(e.eval(QStringLiteral("rawequal(eval('  clock1 '), first)")), QVariant(true));
    // The three pieces join to "CLOCK1", with the number turned into text, and match "Clock1"
    // without regard to case.
    EXPECT_EQ(e.eval(QStringLiteral("rawequal(eval('CLO', 'CK', 1), first)")), QVariant(true));
    EXPECT_EQ(e.eval(QStringLiteral("eval('clock2')")), QVariant());
    EXPECT_EQ(e.eval(QStringLiteral("eval()")), QVariant());

    // a reference handed to a script function arrives as the same table
    e.lua.ExecuteCmd(QStringLiteral("function same(x) return rawequal(x, first) end"));
    QVariantList results;
    // The object travels as a variant and is turned back into its existing table on the way into
    // Lua, so scripts can compare it by identity.
    e.lua.CallFunction(QStringLiteral("same"), {GetLuaInstanceObject(&obj)}, &results);
    EXPECT_EQ(results, QVariantList{true});
    EXPECT_FALSE(GetLuaInstanceObject(nullptr).isValid());
    EXPECT_EQ(e.top(), 0);
}

TEST_F(LuaClasses, FreedObjectsAndForgedLinksGiveNothing)
{
    auto info = boxClass();
    RegisterLuaClass(e.L(), *info, -1);
    // Made on the heap because the test deletes it halfway while the script still holds its table.
    auto *obj = new QObject;
    obj->setProperty("left", 4);
    RegisterLuaInstance(e.L(), QStringLiteral("held"), obj, false, LuaClassList().GetClassInfo(0));
    EXPECT_EQ(e.eval(QStringLiteral("held.left")), QVariant(qint64(4)));

    // a table that copies the link, with or without the metatable, is no instance
    e.lua.ExecuteCmd(QStringLiteral("fake = setmetatable({__instance = held.__instance}, getmetatable(held))"));
    EXPECT_EQ(e.eval(QStringLiteral("fake.left")), QVariant());
    EXPECT_EQ(e.eval(QStringLiteral("held.grow(fake, 1)")), QVariant());
    // Calling the metatable's function by hand skips the normal table access, so the handler
    // itself has to check which table it was given.
    EXPECT_EQ(e.eval(QStringLiteral("getmetatable(held).__index(fake, 'left')")), QVariant());
    // overwriting the link breaks only that table
    e.lua.ExecuteCmd(QStringLiteral("other = Box(1); other.__instance = held.__instance"));
    // This table began as a real Box, but its link now names another object. It must answer
    // nothing, and not act as a second way to the held object.
    EXPECT_EQ(e.eval(QStringLiteral("other.left")), QVariant());
    EXPECT_EQ(e.eval(QStringLiteral("held.left")), QVariant(qint64(4)));

    // the object is freed by its owner: reads give nil, writes and calls do nothing
    delete obj;
    EXPECT_EQ(e.eval(QStringLiteral("held.left")), QVariant());
    // Each of these would touch freed memory if the stale pointer were used, and the release would
    // delete it a second time.
    e.lua.ExecuteCmd(QStringLiteral("held.left = 5; held:grow(1); held:release()"));
    EXPECT_TRUE(e.errors.isEmpty()) << e.lastError().toStdString();
    EXPECT_EQ(e.top(), 0);
}

TEST_F(LuaClasses, AMethodMayFreeItsOwnObject)
{
    auto info = boxClass();
    info->AddMethod(QStringLiteral("free"), [](QObject *o, lua_State *L, int, int) {
        // The instance is forgotten before the delete, while the pointer is still valid. The
        // script made this box, so an entry left behind would be released again when the state
        // closes.
        ForgetLuaInstance(L, o);
        delete o;
        return 0;
    });
    RegisterLuaClass(e.L(), *info, -1);
    e.lua.ExecuteCmd(QStringLiteral("b = Box(3)\n"
                                    "alias = b\n"
                                    "b:free()\n"
                                    "b:free()\n" // a second time does nothing
                                    "b.left = 1\n"));
    // Both names refer to one table, so freeing through the first also empties the second.
    EXPECT_EQ(e.eval(QStringLiteral("alias.left")), QVariant());
    EXPECT_EQ(e.eval(QStringLiteral("alias:grow(1)")), QVariant());
    EXPECT_TRUE(LuaInstanceList().empty());
    EXPECT_TRUE(e.errors.isEmpty()) << e.lastError().toStdString();
}

TEST_F(LuaClasses, MethodsWorkInsideCoroutines)
{
    RegisterLuaClass(e.L(), *boxClass(), -1);
    QObject obj;
    obj.setObjectName(QStringLiteral("inner"));
    RegisterLuaInstance(e.L(), QStringLiteral("inner"), &obj, false, LuaClassList().GetClassInfo(0));
    // A coroutine runs on its own Lua state with its own stack. Handlers must use the state they
    // are given; results pushed on the main one would not reach the caller.
    e.lua.ExecuteCmd(QStringLiteral("co = coroutine.create(function() coroutine.yield(inner:name(), eval('inner') == inner) end)\n"
                                    "ok, n, same = coroutine.resume(co)"));
    EXPECT_EQ(e.eval(QStringLiteral("n")), QVariant(QStringLiteral("inner")));
    EXPECT_EQ(e.eval(QStringLiteral("same")), QVariant(true));
}

TEST_F(LuaClasses, HandlersSwallowExceptions)
{
    auto info = std::make_shared<TLuaClassInfo>();
    info->ClassName = QStringLiteral("Thrower");
    // The reader pushes a value before it throws. That half-finished result must not reach the
    // script, which sees nil instead of 1.
    info->AddProperty(
        QStringLiteral("bad"),
        [](QObject *, lua_State *L, int, int) -> int {
            lua_pushnumber(L, 1);
            throw std::runtime_error("reader fails");
        },
        [](QObject *, lua_State *, int, int) -> int { throw std::runtime_error("writer fails"); });
    // Throws a plain number, so catching only standard exceptions would let it escape through
    // Lua's C code.
    info->AddMethod(QStringLiteral("boom"), [](QObject *, lua_State *, int, int) -> int { throw 42; });
    RegisterLuaClass(e.L(), *info, -1);
    QObject obj;
    RegisterLuaInstance(e.L(), QStringLiteral("t"), &obj, false, LuaClassList().GetClassInfo(0));
    EXPECT_EQ(e.eval(QStringLiteral("t.bad")), QVariant());
    e.lua.ExecuteCmd(QStringLiteral("t.bad = 1; t:boom()"));
    // Counts the returned values: a failed method gives none at all, which is not the same as
    // giving one nil.
    EXPECT_EQ(e.eval(QStringLiteral("select('#', t:boom())")), QVariant(qint64(0)));
    EXPECT_TRUE(e.errors.isEmpty());
}

// Lookups by object and by name over many objects: a rename is followed, and
// an object freed without being forgotten is not taken for a new one made at
// its address.
TEST_F(LuaClasses, LookupsFollowRenamesAndFreedObjects)
{
    RegisterLuaClass(e.L(), *boxClass(), -1);
    const ClassInfoPtr box = LuaClassList().GetClassInfo(QStringLiteral("box"));
    std::vector<std::unique_ptr<QObject>> objects;
    // The global names start with a small letter and the object names with a capital, and the
    // value is the index, so a result tells which object was found.
    for (int i = 0; i < 300; ++i) {
        objects.push_back(std::make_unique<QObject>());
        objects.back()->setObjectName(QStringLiteral("Box%1").arg(i));
        objects.back()->setProperty("left", i);
        RegisterLuaInstance(e.L(), QStringLiteral("box%1").arg(i), objects.back().get(), false, box);
    }
    EXPECT_EQ(e.eval(QStringLiteral("eval('BOX150').left")), QVariant(qint64(150)));
    EXPECT_EQ(e.eval(QStringLiteral("rawequal(eval('box299'), box299)")), QVariant(true));
    // Renamed after registration, without telling the Lua side. The lookup must follow the
    // object's present name and stop answering to the old one.
    objects[7]->setObjectName(QStringLiteral("Moved"));
    EXPECT_EQ(e.eval(QStringLiteral("eval('moved').left")), QVariant(qint64(7)));
    EXPECT_EQ(e.eval(QStringLiteral("eval('box7')")), QVariant());
    EXPECT_TRUE(GetLuaInstanceObject(objects[42].get()).isValid());

    // Freed, not forgotten; whatever lands at its address is a stranger.
    const QObject *was = objects[42].get();
    objects[42].reset();
    auto stranger = std::make_unique<QObject>();
    // Whether the new object gets the old address is up to the allocator, so this check runs only
    // when it does.
    if (stranger.get() == was) {
        EXPECT_FALSE(GetLuaInstanceObject(stranger.get()).isValid());
    }
    EXPECT_EQ(TLuaClassList::GetInfo(e.L(), stranger.get()), nullptr);
    stranger->setObjectName(QStringLiteral("Box42"));
    stranger->setProperty("left", -1);
    // The stranger takes over the freed object's name. The stale entry must not hide it or lend it
    // the old value 42.
    RegisterLuaInstance(e.L(), QStringLiteral("again"), stranger.get(), false, box);
    EXPECT_EQ(e.eval(QStringLiteral("again.left")), QVariant(qint64(-1)));
    EXPECT_EQ(e.eval(QStringLiteral("rawequal(eval('box42'), again)")), QVariant(true));
    // Slot 42 is empty by now and is skipped. The others are forgotten while they still live,
    // before the vector frees them ahead of the engine.
    for (auto &o : objects) {
        if (o)
            ForgetLuaInstance(e.L(), o.get());
    }
    ForgetLuaInstance(e.L(), stranger.get());
    // The object itself still exists here, so it is the missing entry that makes the lookup fail.
    EXPECT_EQ(e.eval(QStringLiteral("eval('box150')")), QVariant());
}

TEST_F(LuaClasses, ControlsRegisterThroughTheControlExtension)
{
    RegisterLuaClass(e.L(), *boxClass(), -1);
    vt::ui::Control control;
    control.setName(QStringLiteral("tile"));
    control.LuaRegObj(e.L(), &control, QStringLiteral("BOX"), QStringLiteral("tile"));
    // An unknown class leaves the global unset, and the call without a Lua state below simply
    // returns.
    control.LuaRegObj(e.L(), &control, QStringLiteral("Unknown"), QStringLiteral("ghost"));
    control.LuaRegObj(nullptr, &control, QStringLiteral("Box"), QStringLiteral("nostate"));
    // The method reads the object's name, which the control's own name setter has filled.
    EXPECT_EQ(e.eval(QStringLiteral("tile:name()")), QVariant(QStringLiteral("tile")));
    EXPECT_EQ(e.eval(QStringLiteral("ghost")), QVariant());
}

TEST_F(LuaClasses, ShowMessageJoinsItsArguments)
{
    ScriptedAsker asker;
    SetAsker(&asker);
    e.lua.ExecuteCmd(QStringLiteral("showMessage('Hello ', 42, '!')\nshowMessage()"));
    // Taken back before the checks: a failed assertion leaves the function at once, and the shared
    // pointer would then outlive this local asker.
    SetAsker(nullptr);
    // The call without arguments asks nothing, so two calls give one request.
    ASSERT_EQ(asker.requests().size(), 1);
    EXPECT_EQ(asker.requests()[0].text, QStringLiteral("Hello 42!"));
}

TEST(LuaClassList, AddReplacesInPlaceAndFindsWithoutCase)
{
    // A local list, so the shared one and its registered classes are not touched.
    TLuaClassList list;
    TLuaClassInfo a;
    a.ClassName = QStringLiteral("Text");
    EXPECT_EQ(list.Add(a), 0);
    const ClassInfoPtr first = list.GetClassInfo(0);
    TLuaClassInfo b;
    b.ClassName = QStringLiteral("TEXT");
    b.AddMethod(QStringLiteral("m"), nullptr);
    // The same name in another case lands in the existing slot: the index stays 0 and the count
    // stays 1.
    EXPECT_EQ(list.Add(b), 0);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(first->Methods.size(), 1); // the entry live instances hold sees the new description
    EXPECT_EQ(list.IndexOf(QStringLiteral("text")), 0);
    EXPECT_EQ(list.IndexOf(QStringLiteral("Layer")), -1);
    list.Remove(QStringLiteral("tExt"));
    EXPECT_EQ(list.Count(), 0);

    TLuaClassInfo c;
    // The name is registered with spaces around it and is found without them.
    c.AddProperty(QStringLiteral(" onClick "), nullptr, nullptr);
    bool ro = false;
    // An empty writer alone is ambiguous. The flag tells the cases apart: true for a property that
    // exists but cannot be written, false for an unknown name.
    EXPECT_FALSE(TLuaClassList::GetPropWriter(c, QStringLiteral("ONCLICK"), ro));
    EXPECT_TRUE(ro);
    // One letter short, so it is not a match, and the flag left true by the call before is set
    // back to false.
    EXPECT_FALSE(TLuaClassList::GetPropWriter(c, QStringLiteral("onClic"), ro));
    EXPECT_FALSE(ro);
    // With true the start of a word is enough, with false the whole word is needed; "oncl" only
    // begins "onClick".
    EXPECT_TRUE(c.PropHandlers.WordExists(QStringLiteral("oncl"), true));
    EXPECT_FALSE(c.PropHandlers.WordExists(QStringLiteral("oncl"), false));
}
