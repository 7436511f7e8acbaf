/*
 * Defines the Lua classes a theme script works with and starts the script. CreateThemeLua opens an
 * engine, registers the classes and the loader as the global Theme, and then runs the file under a
 * time limit. The members of a class are lambdas in a TLuaClassInfo that act on the Qt object
 * behind a Lua instance. The class list is shared by the states, so a later state reuses the
 * descriptions that an earlier one built. Removing an object takes it out of the theme's lists and
 * drops its Lua records before it is deleted.
 */
#include "scene/lua/ThemeScript.h"

#include "platform/ui/Control.h"
#include "scene/ControlCommands.h"
#include "platform/ui/PropertyResolver.h"
#include "scene/KindRegistry.h"
#include "scene/YControlBase.h"
#include "foundation/ModalWait.h"
#include "scene/lua/LuaObject.h"
#include "scene/lua/LuaSandbox.h"
#include "scene/lua/LuaValue.h"
#include "scene/timers/DelayCmd.h"

#include <QFileInfo>
#include <QGraphicsScene>

#include <optional>

namespace vt::lua {

using vt::scene::GetYControlBase;
using vt::scene::GetYObjectBase;
using vt::scene::KindRegistry;
using vt::ui::Control;

namespace {

// Decides in buildClass which members a class gets, and in LuaRegThemeObject whether an object
// becomes a global.
enum class Family { Loader, Control, DataSource };

struct ClassDef {
    const char *name;
    Family family;
};

// Each name serves both as the Lua class name and, outside the Loader family, as the kind that
// KindRegistry creates. addOwnMembers compares the same spelling, letter case included.
const ClassDef kClasses[] = {
    {"TThemeLoader", Family::Loader}, {"Text", Family::Control},          {"Layer", Family::Control},
    {"Image", Family::Control},       {"Layer3d", Family::Control},       {"DateTimeData", Family::DataSource},
    {"WeatherData", Family::DataSource}, {"ShortcutData", Family::DataSource},
};

// ---- members -------------------------------------------------------------

Control *asControl(QObject *o)
{
    return qobject_cast<Control *>(o);
}

bool isScriptOwned(lua_State *L, QObject *obj)
{
    // An object without an instance record counts as not owned by the script.
    TLuaInstanceInfo *rec = TLuaClassList::GetInfo(L, obj);
    return rec && rec->OwnsObject;
}

IThemeScriptHost *hostOf(QObject *obj)
{
    // The first matching case decides: a theme object whose yOwner is no host gives null, and
    // neither its control owner nor its parent is tried. Callers must therefore expect null.
    if (auto *yo = GetYObjectBase(obj))
        return dynamic_cast<IThemeScriptHost *>(yo->yOwner());
    if (auto *c = asControl(obj))
        return dynamic_cast<IThemeScriptHost *>(c->owner());
    return dynamic_cast<IThemeScriptHost *>(obj->parent());
}

// Every theme object in the subtree is taken out of the theme's lists.
void unlinkTree(QObject *obj)
{
    if (IThemeScriptHost *host = hostOf(obj))
        host->UnlinkObject(obj);
    if (auto *c = asControl(obj))
        for (Control *child : c->controls())
            unlinkTree(child);
}

void forgetTree(lua_State *L, QObject *obj)
{
    // A control's children are dropped along with it, so that no Lua record is left for a child
    // when the whole tree goes.
    ForgetLuaInstance(L, obj);
    if (auto *c = asControl(obj))
        for (Control *child : c->controls())
            forgetTree(L, child);
}

// The return value is the number of Lua results, so a reader can end with this call.
int pushNumber(lua_State *L, double v)
{
    lua_pushnumber(L, v);
    return 1;
}
int pushBool(lua_State *L, bool v)
{
    lua_pushboolean(L, v);
    return 1;
}

// Adapts a function on Control to the general member signature. A target that is no Control yields
// no result instead of reaching f with null.
plua_ClassMethodWrapper controlReader(std::function<int(Control *, lua_State *)> f)
{
    return [f](QObject *o, lua_State *L, int, int) -> int {
        Control *c = asControl(o);
        return c ? f(c, L) : 0;
    };
}
// The writer's counterpart: idx is the stack position of the assigned value, and the result count
// is 0 because an assignment returns nothing.
plua_ClassMethodWrapper controlWriter(std::function<void(Control *, lua_State *, int)> f)
{
    return [f](QObject *o, lua_State *L, int idx, int) -> int {
        if (Control *c = asControl(o))
            f(c, L, idx);
        return 0;
    };
}

// A member reaches its property through the property resolver, as every
// other road does: names without case, the resolver's conversions.
QVariant readProperty(QObject *o, QStringView name)
{
    return ui::PropertyByPath(o, name);
}
void writeProperty(QObject *o, QStringView name, const QVariant &value)
{
    ui::SetPropertyByPath(o, name, value);
}

// The behaviour's (else the object's) property of that name as text.
QString behaviourText(QObject *o, QStringView prop)
{
    ui::PropertyRef ref;
    // The property is looked up before it is read, so a behaviour that lacks it falls through to
    // the object rather than giving an empty text.
    if (auto *yo = GetYObjectBase(o); yo && ui::FindPropertyByPath(yo, prop, ref))
        return readProperty(yo, prop).toString();
    return readProperty(o, prop).toString();
}
void setBehaviourText(QObject *o, QStringView prop, const QString &text)
{
    ui::PropertyRef ref;
    // Makes the same choice as behaviourText, so a text is written to the place it will be read
    // from.
    if (auto *yo = GetYObjectBase(o); yo && ui::FindPropertyByPath(yo, prop, ref)) {
        writeProperty(yo, prop, text);
        return;
    }
    writeProperty(o, prop, text);
}

// A visual container the control may move into: a control that is neither
// the control itself nor one of its descendants.
bool acceptableParent(Control *child, QObject *candidate)
{
    Control *p = asControl(candidate);
    if (!p)
        return false;
    // Walks from the candidate up to the root, starting with the candidate itself. If A holds B,
    // moving A into B visits B and then A and is refused; accepting it would close the parent
    // chain into a loop.
    for (Control *up = p; up; up = up->parentControl())
        if (up == child)
            return false;
    return true;
}

// A control whose parent is set to none is neither drawn nor hit: it leaves
// its parent and the scene, and shows again once it is given a parent.
void detachFromScene(Control *c)
{
    c->setParentItem(nullptr);
    // An item without a parent item stays in its scene as a top-level item, so it has to be
    // removed from there as well.
    if (QGraphicsScene *scene = c->scene())
        scene->removeItem(c);
}

void initBase(TLuaClassInfo &info, const QString &className)
{
    InitLuaClassInfo(info);
    info.ClassName = className;
    // The first script argument, if given, names the owner; with no arguments first is greater
    // than top and the owner is null. className is captured by value because the lambda outlives
    // this call. A null result means that the registry could not create the kind.
    info.New = [className](lua_State *L, int first, int top, TLuaInstanceInfo *) -> QObject * {
        QObject *owner = first <= top ? GetLuaObject(L, first) : nullptr;
        QObject *obj = KindRegistry::Create(className, owner);
        if (!obj)
            return nullptr;
        if (Control *c = asControl(obj)) {
            c->setOwner(owner);
            c->setVisible(true);
        }
        return obj;
    };
    // Deletes a target unless it is a control that sits in a parent control. The order matters:
    // records are dropped and the children unlinked while the tree still exists, and the delete
    // comes last. L can be null, and then there are no records to drop.
    info.Release = [](QObject *target, lua_State *L) {
        Control *c = asControl(target);
        if (c && c->parentControl())
            return; // the scene holds it now
        if (L)
            forgetTree(L, target);
        if (c)
            for (Control *child : c->controls())
                unlinkTree(child);
        delete target;
    };
    info.AddProperty(
        QStringLiteral("name"),
        [](QObject *o, lua_State *L, int, int) -> int {
            PushText(L, o->objectName());
            return 1;
        },
        [](QObject *o, lua_State *L, int idx, int) -> int {
            const QString n = ArgText(L, idx);
            // An unusable name is ignored without an error and the old name stays. The same holds
            // for a name the host reports as taken.
            if (!Control::isValidName(n) || n.isEmpty())
                return 0;
            if (IThemeScriptHost *host = hostOf(o); host && host->IsNameTaken(n, o))
                return 0;
            // Three ways to set the name, in order: a control's own setter, a Name property found
            // by the resolver, and the plain Qt object name.
            if (auto *c = asControl(o))
                c->setName(n);
            else if (ui::PropertyRef ref; ui::FindPropertyByPath(o, u"Name", ref))
                writeProperty(o, u"Name", n);
            else
                o->setObjectName(n);
            return 0;
        });
    info.AddMethod(QStringLiteral("free"), [](QObject *o, lua_State *L, int, int) -> int {
        // Read before forgetTree runs, since the answer comes from the instance record that
        // forgetTree drops.
        const bool owned = isScriptOwned(L, o);
        // An object the script does not own is unlinked with its whole subtree. For a script-owned
        // control only the children that the script does not own are unlinked, each with its own
        // subtree.
        if (!owned)
            unlinkTree(o);
        else if (auto *c = asControl(o))
            for (Control *child : c->controls())
                if (!isScriptOwned(L, child))
                    unlinkTree(child);
        forgetTree(L, o);
        // The deletion waits for the event loop, so the control is hidden now to vanish at once.
        // Deleting it here could destroy an object whose own handler is still running this script.
        if (auto *c = asControl(o))
            c->setVisible(false);
        o->deleteLater();
        return 0;
    });
}

void addControlMembers(TLuaClassInfo &info)
{
    // Positions are cut to whole numbers toward zero, so 10.9 becomes 10 and -10.9 becomes -10.
    // The clamp in ArgNumber keeps the value within the range of int.
    info.AddProperty(QStringLiteral("left"), controlReader([](Control *c, lua_State *L) {
                         return pushNumber(L, readProperty(c, u"Left").toDouble());
                     }),
                     controlWriter([](Control *c, lua_State *L, int i) { c->setLeft(int(ArgNumber(L, i))); }));
    info.AddProperty(QStringLiteral("top"), controlReader([](Control *c, lua_State *L) {
                         return pushNumber(L, readProperty(c, u"Top").toDouble());
                     }),
                     controlWriter([](Control *c, lua_State *L, int i) { c->setTop(int(ArgNumber(L, i))); }));
    // Sizes are passed on with their fraction, unlike left and top.
    info.AddProperty(QStringLiteral("width"),
                     controlReader([](Control *c, lua_State *L) { return pushNumber(L, c->width()); }),
                     controlWriter([](Control *c, lua_State *L, int i) { c->setWidth(ArgNumber(L, i)); }));
    info.AddProperty(QStringLiteral("height"),
                     controlReader([](Control *c, lua_State *L) { return pushNumber(L, c->height()); }),
                     controlWriter([](Control *c, lua_State *L, int i) { c->setHeight(ArgNumber(L, i)); }));
    // Assigning nil hides the control, because ArgBool falls back to false, while assigning 0
    // shows it, as 0 is true in Lua.
    info.AddProperty(QStringLiteral("visible"),
                     controlReader([](Control *c, lua_State *L) { return pushBool(L, c->isControlVisible()); }),
                     controlWriter([](Control *c, lua_State *L, int i) { c->setVisible(ArgBool(L, i)); }));
    info.AddProperty(QStringLiteral("enabled"),
                     controlReader([](Control *c, lua_State *L) { return pushBool(L, c->isControlEnabled()); }),
                     controlWriter([](Control *c, lua_State *L, int i) { c->setControlEnabled(ArgBool(L, i)); }));
    info.AddProperty(QStringLiteral("parent"), controlReader([](Control *c, lua_State *L) {
                         PushInstanceOf(L, c->parentControl());
                         return 1;
                     }),
                     controlWriter([](Control *c, lua_State *L, int i) {
                         // Only a visual container is taken; anything that is
                         // no instance takes the object out of the scene.
                         QObject *p = GetLuaObject(L, i);
                         // There are three outcomes: an acceptable container takes the control, a
                         // value that is no instance detaches it, and an instance that cannot be
                         // its parent, such as its own child, changes nothing.
                         if (acceptableParent(c, p))
                             c->setParentControl(asControl(p));
                         else if (!p)
                             detachFromScene(c);
                     }));
    info.AddProperty(
        QStringLiteral("onClick"),
        [](QObject *o, lua_State *L, int, int) -> int {
            // The text is kept in the behaviour object and not in the control, so without a
            // behaviour a read gives no result and a write is ignored.
            auto *yc = GetYControlBase(o);
            if (!yc)
                return 0;
            PushText(L, yc->GetOnClick());
            return 1;
        },
        [](QObject *o, lua_State *L, int i, int) -> int {
            if (auto *yc = GetYControlBase(o))
                yc->SetOnClick(ArgText(L, i));
            return 0;
        });
    // Arguments are positional: the two coordinates, duration, animation type, interpolation,
    // delay, and then the flags for hide on finish, loop, auto reverse, inverse and wait. Without
    // a behaviour the call does nothing.
    info.AddMethod(QStringLiteral("moveTo"), [](QObject *o, lua_State *L, int first, int top) -> int {
        auto *yc = GetYControlBase(o);
        if (!yc)
            return 0;
        // Trailing arguments may be left out. In moveTo(100, 50, 300) top is first + 2, so num(2)
        // gives 300 for the duration, while num(3) lies past top and gives 0.
        auto num = [&](int k) { return first + k <= top ? ArgNumber(L, first + k) : 0.0; };
        auto flag = [&](int k) { return first + k <= top ? ArgBool(L, first + k) : false; };
        scene::TAniOptions opt;
        opt.duration = num(2);
        opt.animationType = int(num(3));
        opt.interpolation = int(num(4));
        opt.delay = num(5);
        opt.hideOnFinish = flag(6);
        opt.loop = flag(7);
        opt.autoReverse = flag(8);
        opt.inverse = flag(9);
        opt.waitFinish = flag(10);
        // Scripts have no argument for this option, so it is fixed here.
        opt.inverseOnFinish = false;
        // Waiting for the move is not the script's running time.
        std::optional<ModalWaitScope> wait;
        // The optional keeps the scope alive until the lambda returns, so it spans the moveTo call
        // below. A move that is not waited for opens no scope, and its start counts as script
        // time.
        if (opt.waitFinish)
            wait.emplace();
        scene::moveTo(*yc, num(0), num(1), opt);
        return 0;
    });
}

void addDataSourceMembers(TLuaClassInfo &info)
{
    info.AddProperty(
        QStringLiteral("enabled"),
        [](QObject *o, lua_State *L, int, int) -> int { return pushBool(L, readProperty(o, u"Enabled").toBool()); },
        [](QObject *o, lua_State *L, int i, int) -> int {
            writeProperty(o, u"Enabled", ArgBool(L, i));
            return 0;
        });
    info.AddProperty(
        QStringLiteral("interval"),
        [](QObject *o, lua_State *L, int, int) -> int {
            return pushNumber(L, double(readProperty(o, u"Interval").toLongLong()));
        },
        [](QObject *o, lua_State *L, int i, int) -> int {
            // The fraction is cut off and the value is at most 1e9 after ArgNumber's clamp; a text
            // that is no number gives 0.
            writeProperty(o, u"Interval", qint64(ArgNumber(L, i)));
            return 0;
        });
    // Both handler texts share one pair of lambdas. prop is captured by value because the
    // registered lambdas live on after the loop variable is gone.
    for (const char *ev : {"onDataUpdated", "onBeforeDataUpdate"}) {
        const QString prop = QString::fromLatin1(ev);
        info.AddProperty(
            prop,
            [prop](QObject *o, lua_State *L, int, int) -> int {
                PushText(L, behaviourText(o, prop));
                return 1;
            },
            [prop](QObject *o, lua_State *L, int i, int) -> int {
                setBehaviourText(o, prop, ArgText(L, i));
                return 0;
            });
    }
}

// Adds the one property that sets Text and Image apart; the other classes leave here unchanged.
void addOwnMembers(TLuaClassInfo &info, const QString &className)
{
    if (className == QLatin1String("Text"))
        info.AddProperty(
            QStringLiteral("text"),
            [](QObject *o, lua_State *L, int, int) -> int {
                PushText(L, readProperty(o, u"Text").toString());
                return 1;
            },
            [](QObject *o, lua_State *L, int i, int) -> int {
                // ValueText lets a script assign a boolean directly: true shows as "true" and 5 as
                // "5", while nil empties the text.
                writeProperty(o, u"Text", ValueText(L, i));
                return 0;
            });
    else if (className == QLatin1String("Image"))
        info.AddProperty(
            QStringLiteral("src"),
            [](QObject *o, lua_State *L, int, int) -> int {
                PushText(L, readProperty(o, u"Src").toString());
                return 1;
            },
            [](QObject *o, lua_State *L, int i, int) -> int {
                writeProperty(o, u"Src", ArgText(L, i));
                return 0;
            });
}

void addLoaderMembers(TLuaClassInfo &info)
{
    info.AddMethod(QStringLiteral("doAction"), [](QObject *o, lua_State *L, int first, int top) -> int {
        auto *container = scene::QueryIntf<scene::IYContainerIntf>(o);
        // A loader without the container interface, or a call without an argument, is ignored
        // quietly.
        if (!container || first > top)
            return 0;
        // The action's commands are the program's work, not the script's,
        // and may wait (a delay, an animation, a box).
        const QString action = ArgText(L, first);
        // Opened after the argument has been read and closed on return, so it covers the DoAction
        // call, during which the time limit does not count.
        const ModalWaitScope wait;
        container->DoAction(o, action);
        return 0;
    });
}

TLuaClassInfo buildClass(const ClassDef &def)
{
    TLuaClassInfo info;
    const QString name = QString::fromLatin1(def.name);
    // The loader skips initBase and so gets none of its New, name, free and Release. What a script
    // finds on it is doAction.
    if (def.family == Family::Loader) {
        InitLuaClassInfo(info);
        info.ClassName = name;
        addLoaderMembers(info);
        return info;
    }
    initBase(info, name);
    if (def.family == Family::Control)
        addControlMembers(info);
    else
        addDataSourceMembers(info);
    addOwnMembers(info, name);
    return info;
}

} // namespace

const QStringList &ThemeScriptClassNames()
{
    // Built on the first call and kept, so the returned reference stays valid; the order is that
    // of kClasses.
    static const QStringList names = [] {
        QStringList l;
        for (const ClassDef &d : kClasses)
            l << QString::fromLatin1(d.name);
        return l;
    }();
    return names;
}

ScriptDeadline::ScriptDeadline(lua_State *L, int timeLimitMs) : m_limits(LimitsOf(L))
{
    // Handles nested calls: if a limit is already armed, the outer one keeps counting and this
    // guard does nothing. With 5000 ms armed outside, an inner guard can neither restart nor
    // extend that time. Clearing m_limits keeps the inner destructor from disarming the outer
    // limit. States without limits and a limit of 0 or less take the same way out.
    if (!m_limits || timeLimitMs <= 0 || m_limits->timeArmed) {
        m_limits = nullptr;
        return;
    }
    ArmTimeLimit(L, timeLimitMs);
}

ScriptDeadline::~ScriptDeadline()
{
    // The state may have closed meanwhile (a close deferred to the end of
    // the call).
    DisarmTimeLimit(m_limits);
}

void LuaRegThemeClasses(lua_State *L)
{
    for (const ClassDef &def : kClasses) {
        const QString name = QString::fromLatin1(def.name);
        // The list outlives a single state, so only the first state builds a description. Later
        // ones register the known description under its index.
        const int index = LuaClassList().IndexOf(name);
        if (index >= 0) {
            // Listed by an earlier state: its class table is still needed here.
            if (ClassInfoPtr known = LuaClassList().GetClassInfo(index))
                RegisterLuaClass(L, *known, index);
            continue;
        }
        // The index -1 marks a class that the list does not hold yet.
        RegisterLuaClass(L, buildClass(def), -1);
    }
}

void LuaRegGlobalObject(lua_State *L, const QString &name, QObject *obj)
{
    if (!L || !obj)
        return;
    // Looks for a class under the object's C++ class name first and falls back to the loader
    // class, so an object of an unlisted type is offered as a loader. The class list must be
    // filled before this call.
    ClassInfoPtr info = LuaClassList().GetClassInfo(QString::fromLatin1(obj->metaObject()->className()));
    if (!info)
        info = LuaClassList().GetClassInfo(QStringLiteral("TThemeLoader"));
    RegisterLuaInstance(L, name, obj, false, info);
}

void LuaRegThemeFunctions(TLua &engine)
{
    engine.RegisterLuaMethod(QStringLiteral("eval"), LuaEval);
    engine.RegisterLuaMethod(QStringLiteral("showMessage"), LuaShowMessage);
}

void LuaRegThemeObject(lua_State *L, QObject *obj, const QString &typeName, const QString &instanceName)
{
    if (!L || !obj || instanceName.isEmpty())
        return;
    // The registry's canonical name is used so that differing spellings of a type reach one class.
    // Layer3D is changed by hand because the class table spells it Layer3d.
    QString cls = KindRegistry::CanonicalName(typeName);
    if (cls.compare(QLatin1String("Layer3D"), Qt::CaseInsensitive) == 0)
        cls = QStringLiteral("Layer3d");
    bool visual = false;
    for (const ClassDef &d : kClasses)
        if (d.family == Family::Control && cls.compare(QLatin1String(d.name), Qt::CaseInsensitive) == 0)
            visual = true;
    // Only the Control family becomes a global here; a data source such as WeatherData returns
    // without being registered.
    if (!visual)
        return;
    ClassInfoPtr info = LuaClassList().GetClassInfo(cls);
    // Without a listed class nothing is registered, so LuaRegThemeClasses has to come first.
    if (info)
        RegisterLuaInstance(L, instanceName, obj, false, info);
}

void ClearThemeScriptClasses()
{
    // With the list empty, the next LuaRegThemeClasses finds no index and builds every class anew.
    LuaClassList().Clear();
}

TLua *CreateThemeLua(const QString &scriptFile, QObject *loader, const TLua::TLuaOnException &onError,
                     const QString &themeFolder, int timeLimitMs, const TLua::TLuaOnRetired &onRetired)
{
    // The static initializer installs the registrar once per process, on the first call. One
    // callback serves all engines because the state is passed to it as an argument.
    static const bool registrarInstalled = [] {
        Control::setScriptRegistrar([](lua_State *L, QObject *obj, const QString &cls, const QString &inst) {
            LuaRegThemeObject(L, obj, cls, inst);
        });
        return true;
    }();
    Q_UNUSED(registrarInstalled);

    auto *engine = new TLua(loader);
    // The callbacks are set before Open and ExecuteFile so that they are in place for whatever
    // those calls report.
    engine->OnException = onError;
    engine->OnRetired = onRetired;
    engine->SetModuleRoot(themeFolder);
    LuaRegThemeFunctions(*engine);
    engine->Open();
    lua_State *L = engine->LuaState();
    // The classes come before the Theme global, which needs the TThemeLoader description, and both
    // come before the script, whose top-level code may use them at once.
    LuaRegThemeClasses(L);
    LuaRegGlobalObject(L, QStringLiteral("Theme"), loader);
    // A theme without a script file still gets a working engine, with its classes and the Theme
    // global.
    if (QFileInfo(scriptFile).isFile()) {
        try {
            // Lives inside the try block, so the limit is disarmed while an exception unwinds,
            // before the catch block runs.
            ScriptDeadline guard(L, timeLimitMs);
            engine->ExecuteFile(scriptFile);
        } catch (...) {
            // reported through OnException already
        }
    }
    // Returned even when the script failed, so the caller must learn of an error through
    // OnException and not from a null pointer.
    return engine;
}

} // namespace vt::lua
