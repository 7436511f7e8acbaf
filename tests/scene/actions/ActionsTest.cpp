// Actions, commands and menu items through their JSON forms, and the typed
// readers and writers of command parameters.
#include "scene/Actions.h"

#include "foundation/EditMode.h"
#include "platform/json/JsonNode.h"

#include <QObject>

#include <gtest/gtest.h>

#include <memory>

using namespace vt::scene;

namespace {

// A text that does not parse only records a failure here, and the null still goes back to the
// caller. The tests dereference the result without a check, so every literal passed in has to be
// valid JSON.
std::unique_ptr<JsonNode> parse(const char *text)
{
    QString error;
    auto node = JsonNode::parse(QByteArray(text), &error);
    EXPECT_NE(node, nullptr) << error.toStdString();
    return node;
}

// The compact form keeps the members in document order, so comparing it with a literal checks
// order, names, kinds and values in one step.
std::string compact(const JsonNode &node)
{
    return node.toJson(JsonNode::Format::Compact).toStdString();
}

// Loads every action of an "actions" object and saves them again, in order,
// into a fresh document.
std::unique_ptr<JsonNode> roundTrip(JsonNode *actions, std::vector<std::unique_ptr<TYAction>> *loaded = nullptr)
{
    // Saving creates the "actions" member inside this empty object when the first action with
    // something to write arrives. Later actions are appended to it, so the loop order becomes the
    // output order.
    auto out = std::make_unique<JsonNode>(JsonNode::Kind::Object);
    std::vector<std::unique_ptr<TYAction>> list;
    for (const auto &member : actions->items()) {
        // The action starts without a name and takes it from the member it loads, which is why the
        // saved keys match the source.
        auto action = std::make_unique<TYAction>(nullptr, QString());
        action->LoadAction(member.get());
        action->SaveAction(out.get());
        list.push_back(std::move(action));
    }
    // Moving the list moves only the owning pointers, not the actions themselves. Their addresses
    // stay the same, so the parent pointers held by the commands remain valid for the caller.
    if (loaded)
        *loaded = std::move(list);
    return out;
}

// Runs a case once as the runtime and once as the designer.
template <class F>
void inBothPrograms(F f)
{
    // The build flag is global state. A failed ASSERT inside the callable leaves only that call,
    // so the second pass and the reset below still run; an exception would skip both.
    for (bool designer : {false, true}) {
        SCOPED_TRACE(designer ? "designer" : "runtime");
        SetDesignerBuild(designer);
        f();
    }
    SetDesignerBuild(false);
}

// The smallest target a command can hold: a QObject that also implements the command interface. It
// refuses commands and offers no lists, since the test using it looks only at its lifetime.
class CmdTarget : public QObject, public IYCMDIntf
{
public:
    bool DoDelayCmd(QObject *, const QString &, const TCmdParams &, float) override { return false; }
    bool DoCmd(QObject *, const QString &, const TCmdParams &) override { return false; }
    QString GetCmdList() override { return {}; }
    QString GetPropList() override { return {}; }
    bool IsAnimationCmd(const QString &) override { return false; }
    QObject *GetObject() override { return this; }
};

} // namespace

// A layout's actions come back member for member: action and command order,
// the kinds of the parameters, "enabled" only where it differs from the
// default; incomplete command items are gone.
TEST(Actions, ActionsRoundTripWithOrderAndKinds)
{
    // The four items under "dropped" each lack a usable half: no target, a blank "cmd", no "cmd"
    // and a blank target. "nothing" differs from "onlyOn" in having no member worth saving.
    auto doc = parse(R"({"actions": {
        "zeta": {"enabled": true, "commands": [
            {"cmd": "move", "target": "Logo", "x": 10, "delay": 1.5, "mode": "inc_move"},
            {"cmd": "changeVisible", "target": "sender", "enabled": false, "transitionEffect": "Fade"},
            {"cmd": "script", "target": "onTick"}]},
        "alpha": {"commands": [{"cmd": "rotation", "target": "global", "angle": 45, "addUp": true}]},
        "onlyOn": {"enabled": true},
        "nothing": {},
        "dropped": {"enabled": true, "commands": [
            {"cmd": "move", "x": 1},
            {"cmd": "  ", "target": "Logo"},
            {"target": "Logo"},
            {"cmd": "move", "target": "   "}]}
    }})");
    // The document is parsed once and read by both passes, so loading must leave it unchanged for
    // the second pass to give the same text.
    inBothPrograms([&] {
        std::vector<std::unique_ptr<TYAction>> actions;
        auto saved = roundTrip(doc->find(QStringLiteral("actions")), &actions);
        // "nothing" is gone because it is off and has no commands, while "dropped" survives on its
        // "enabled" alone, without an empty "commands" array. An action writes "enabled" when
        // true, a command when false, as their defaults are opposite.
        EXPECT_EQ(compact(*saved),
                  R"({"actions":{)"
                  R"("zeta":{"enabled":true,"commands":[)"
                  R"({"cmd":"move","target":"Logo","x":10,"delay":1.5,"mode":"inc_move"},)"
                  R"({"cmd":"changeVisible","target":"sender","enabled":false,"transitionEffect":"Fade"},)"
                  R"({"cmd":"script","target":"onTick"}]},)"
                  R"("alpha":{"commands":[{"cmd":"rotation","target":"global","angle":45,"addUp":true}]},)"
                  R"("onlyOn":{"enabled":true},)"
                  R"("dropped":{"enabled":true}}})");

        // All five members load, including "nothing", which is left out only when saving.
        ASSERT_EQ(actions.size(), 5u);
        const TYAction &zeta = *actions[0];
        EXPECT_EQ(zeta.name, QStringLiteral("zeta"));
        EXPECT_TRUE(zeta.enabled);
        ASSERT_EQ(zeta.Count(), 3);
        const TYCommand &move = *zeta.commands[0];
        EXPECT_EQ(move.cmd, QStringLiteral("move"));
        EXPECT_EQ(move.target, QStringLiteral("Logo"));
        EXPECT_EQ(move.parent, &zeta);
        // The source has no "enabled" on this command: a command is on unless told otherwise.
        EXPECT_TRUE(move.enabled);
        // "target" and "delay" are parameters too, in document order.
        EXPECT_EQ(move.params.keys(), (QStringList{"target", "x", "delay", "mode"}));
        // 1.5 has an exact binary form, so plain equality is enough here.
        EXPECT_EQ(move.getdic(QStringLiteral("delay"), 0.0), 1.5f);
        EXPECT_FALSE(zeta.commands[1]->enabled);
        EXPECT_FALSE(actions[1]->enabled) << "an action without \"enabled\" is off";
        EXPECT_EQ(actions[3]->Count(), 0);
        EXPECT_EQ(actions[4]->Count(), 0);
    });
}

// Saving writes each parameter with the kind its text reads as.
TEST(Actions, ParameterKindsComeFromTheirTexts)
{
    struct Case
    {
        const char *text;
        JsonNode::Kind kind;
        const char *written;
    };
    // Only a text that is strictly a JSON number or a lower-case truth value changes kind. A
    // leading zero, a leading space or a decimal comma keeps it a string, so "007" is not turned
    // into 7. Floats are written anew: "1.50" loses its zero, and "1e3" becomes 1000.0, which
    // still reads as a float.
    const Case cases[] = {
        {"007", JsonNode::Kind::String, R"("007")"},
        {"1.50", JsonNode::Kind::Float, "1.5"},
        {"true", JsonNode::Kind::Bool, "true"},
        {"True", JsonNode::Kind::String, R"("True")"},
        {"x", JsonNode::Kind::String, R"("x")"},
        {"10", JsonNode::Kind::Integer, "10"},
        {"-3", JsonNode::Kind::Integer, "-3"},
        {"1e3", JsonNode::Kind::Float, "1000.0"},
        {"", JsonNode::Kind::String, R"("")"},
        {" 5", JsonNode::Kind::String, R"(" 5")"},
        {"12,5", JsonNode::Kind::String, R"("12,5")"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        TYAction action(nullptr, QStringLiteral("a"));
        TYCommand *cmd = action.AddCmd(QStringLiteral("changeProperty"), QStringLiteral("Logo"));
        // The text goes straight into the parameters, past the typed writers, so that saving alone
        // decides the kind.
        cmd->params.insert(QStringLiteral("value"), QString::fromUtf8(c.text));
        JsonNode doc(JsonNode::Kind::Object);
        action.SaveAction(&doc);
        JsonNode *value = doc.findPath(QStringLiteral("actions.a.commands[0].value"));
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->kind(), c.kind);
        EXPECT_EQ(value->toJson(JsonNode::Format::Compact).toStdString(), c.written);
    }
}

TEST(Actions, SavingAddsToTheActionsOfTheDocument)
{
    auto doc = parse(R"({"name": "theme", "actions": {"first": {"enabled": true}}})");
    TYAction second(nullptr, QStringLiteral("second"));
    // Only the command is switched off here. The action is off by default, so the expected text
    // shows "enabled" on the command and none on the action.
    second.AddCmd(QStringLiteral("move"), QStringLiteral("Logo"))->enabled = false;
    second.SaveAction(doc.get());
    TYAction off(nullptr, QStringLiteral("off"));
    // An action that is off and has no commands adds no member, not even an empty one.
    off.SaveAction(doc.get());
    EXPECT_EQ(compact(*doc), R"({"name":"theme","actions":{"first":{"enabled":true},)"
                             R"("second":{"commands":[{"cmd":"move","target":"Logo","enabled":false}]}}})");

    // A member of another kind under that name is left alone.
    auto odd = parse(R"({"actions": "none"})");
    second.SaveAction(odd.get());
    EXPECT_EQ(compact(*odd), R"({"actions":"none"})");
}

TEST(Actions, CommandNamedByItsMember)
{
    // Here "commands" is an object instead of an array. The item has no "cmd" of its own, so the
    // member name "move" supplies it.
    auto doc = parse(R"({"a": {"enabled": true, "commands": {"move": {"target": "Logo", "x": 3}}}})");
    TYAction action(nullptr, QString());
    action.LoadAction(doc->find(QStringLiteral("a")));
    ASSERT_EQ(action.Count(), 1);
    EXPECT_EQ(action.commands[0]->cmd, QStringLiteral("move"));
    EXPECT_EQ(action.commands[0]->getdic(QStringLiteral("x"), 0), 3);
}

TEST(Actions, ReadersOfParameterTexts)
{
    // The texts cover what a hand-edited layout may hold: fractions, a hex number, a decimal
    // comma, and words where a number is expected.
    TextDictionary d;
    d.insert(QStringLiteral("i"), QStringLiteral("12.7"));
    d.insert(QStringLiteral("half"), QStringLiteral("2.5"));
    d.insert(QStringLiteral("hex"), QStringLiteral("$1F"));
    d.insert(QStringLiteral("bad"), QStringLiteral("abc"));
    d.insert(QStringLiteral("comma"), QStringLiteral("1,5"));
    d.insert(QStringLiteral("one"), QStringLiteral("1"));
    d.insert(QStringLiteral("minus"), QStringLiteral("-1"));
    d.insert(QStringLiteral("no"), QStringLiteral("false"));
    d.insert(QStringLiteral("empty"), QString());

    // Whole-number readers round instead of cutting off: 12.7 gives 13, and a tie such as 2.5 goes
    // to the even neighbour, 2.
    EXPECT_EQ(GetDicInt(&d, QStringLiteral("i"), 0), 13);
    EXPECT_EQ(GetDicInt(&d, QStringLiteral("half"), 0), 2) << "half to even";
    // A leading "$" marks hexadecimal: 1F is 1 * 16 + 15 = 31.
    EXPECT_EQ(GetDicInt(&d, QStringLiteral("hex"), 0), 31);
    EXPECT_EQ(GetDicInt(&d, QStringLiteral("bad"), 7), 7);
    EXPECT_EQ(GetDicInt(&d, QStringLiteral("missing"), 7), 7);
    EXPECT_EQ(GetDicInt(&d, QStringLiteral("I"), 7), 7) << "keys compare exactly";
    // The float reader accepts a comma as decimal sign, although saving keeps such a text as a
    // string.
    EXPECT_FLOAT_EQ(GetDicFloat(&d, QStringLiteral("comma"), 0), 1.5f);
    EXPECT_FLOAT_EQ(GetDicFloat(&d, QStringLiteral("bad"), 0.3f), 0.3f);
    EXPECT_TRUE(GetDicBool(&d, QStringLiteral("one"), false));
    // A number other than zero counts as true, negative ones included. A text that is neither a
    // number nor a truth value gives the default, as "bad" shows below.
    EXPECT_TRUE(GetDicBool(&d, QStringLiteral("minus"), false));
    EXPECT_FALSE(GetDicBool(&d, QStringLiteral("no"), true));
    EXPECT_TRUE(GetDicBool(&d, QStringLiteral("bad"), true));
    EXPECT_EQ(GetDicStr(&d, QStringLiteral("empty"), QStringLiteral("x")), QString()) << "present though empty";
    EXPECT_EQ(GetDicStr(&d, QStringLiteral("missing"), QStringLiteral("x")), QStringLiteral("x"));

    // A null map reads like one without the key, so callers get their default. The typed variable
    // tells the compiler which map is meant.
    const TextDictionary *none = nullptr;
    EXPECT_EQ(GetDicInt(none, QStringLiteral("i"), 4), 4);

    // The map a target receives reads the same.
    const TCmdParams pms = ToCmdParams(d);
    EXPECT_EQ(GetDicInt(&pms, QStringLiteral("i"), 0), 13);
    EXPECT_EQ(GetDicStr(&pms, QStringLiteral("bad"), QString()), QStringLiteral("abc"));
}

TEST(Actions, WritersKeepDefaultsOut)
{
    // These entries exist beforehand so that the first writes can show removal: writing a value
    // equal to the default deletes the key, and a later read then falls back to that default.
    TextDictionary d;
    d.insert(QStringLiteral("wait"), QStringLiteral("true"));
    d.insert(QStringLiteral("duration"), QStringLiteral("2"));
    d.insert(QStringLiteral("mode"), QStringLiteral("show"));

    SetDicBool(&d, QStringLiteral("wait"), false, false);
    EXPECT_FALSE(d.contains(QStringLiteral("wait")));
    SetDicFloat(&d, QStringLiteral("duration"), 0.3f, 0.3f);
    EXPECT_FALSE(d.contains(QStringLiteral("duration")));
    SetDicStr(&d, QStringLiteral("mode"), QStringLiteral(" Switch "), QStringLiteral("switch"));
    EXPECT_FALSE(d.contains(QStringLiteral("mode"))) << "compared trimmed, without case";

    // Whole floats are written without decimals, others with two: 1.0 becomes "1" and 12.5 becomes
    // "12.50".
    SetDicFloat(&d, QStringLiteral("duration"), 1.0f, 0.3f);
    EXPECT_EQ(d.value(QStringLiteral("duration")), QStringLiteral("1"));
    SetDicFloat(&d, QStringLiteral("size"), 12.5f, 100.0f);
    EXPECT_EQ(d.value(QStringLiteral("size")), QStringLiteral("12.50"));
    SetDicBool(&d, QStringLiteral("loop"), true, false);
    EXPECT_EQ(d.value(QStringLiteral("loop")), QStringLiteral("true"));
    SetDicInt(&d, QStringLiteral("x"), -4, 0);
    EXPECT_EQ(d.value(QStringLiteral("x")), QStringLiteral("-4"));
    SetDicInt(&d, QStringLiteral("x"), 0, 0);
    EXPECT_FALSE(d.contains(QStringLiteral("x")));
    // An empty key is ignored. What remains is "duration", "size" and "loop", hence the three
    // entries checked next.
    SetDicStr(&d, QString(), QStringLiteral("v"), QString());
    EXPECT_EQ(d.size(), 3);

    TCmdParams pms;
    SetDicBool(&pms, QStringLiteral("wait"), true, false);
    EXPECT_EQ(pms.value(QStringLiteral("wait")), QStringLiteral("true"));
    TCmdParams *none = nullptr;
    // Writing to a null map does nothing; the check is simply that the call returns.
    SetDicStr(none, QStringLiteral("k"), QStringLiteral("v"), QString());
}

TEST(Actions, ThemeTargets)
{
    // An empty or blank target means the theme, as does "global" or the spelling "globel". Case
    // and outer spaces do not matter, but a longer word or a space inside does.
    for (const char *t : {"", "  ", "global", " Global ", "GLOBEL", "globel"})
        EXPECT_TRUE(IsThemeTarget(QString::fromLatin1(t))) << t;
    for (const char *t : {"sender", "globals", "Logo", "glob al"})
        EXPECT_FALSE(IsThemeTarget(QString::fromLatin1(t))) << t;
}

TEST(Actions, CachedTargetIsForgottenWhenItGoes)
{
    // The command does not own its target and outlives it here. It must notice the deletion by
    // itself, since nobody clears the cached pointer.
    TYCommand cmd;
    auto *target = new CmdTarget;
    cmd.setTargetIntf(target);
    EXPECT_EQ(cmd.targetIntf(), target);
    delete target;
    EXPECT_EQ(cmd.targetIntf(), nullptr);
}

TEST(MenuItems, MenuRoundTripsInOrder)
{
    auto doc = parse(R"({"menu": {
        "Open": {"onClick": "openIt"},
        "Pinned": {"isChecked": true, "enabled": false},
        "Quit": {"onClick": "quit", "isChecked": 1}}})");
    // Each item takes its text from the name of its member, as with actions.
    inBothPrograms([&] {
        std::vector<std::unique_ptr<TYMenuItem>> items;
        for (const auto &member : doc->find(QStringLiteral("menu"))->items()) {
            items.push_back(std::make_unique<TYMenuItem>());
            items.back()->LoadAttr(member.get());
        }
        ASSERT_EQ(items.size(), 3u);
        EXPECT_EQ(items[0]->Text, QStringLiteral("Open"));
        EXPECT_TRUE(items[0]->Enabled);
        EXPECT_FALSE(items[0]->IsChecked);
        EXPECT_EQ(items[0]->OnClick, QStringLiteral("openIt"));
        EXPECT_TRUE(items[2]->IsChecked) << "truth values read as the framework read them";

        // SaveAttr fills an object that the caller has already named, so the item's text is
        // written as the key and not as a member.
        JsonNode out(JsonNode::Kind::Object);
        JsonNode *menu = out.addObject(QStringLiteral("menu"));
        for (const auto &item : items)
            item->SaveAttr(menu->addObject(item->Text));
        // The saver fixes the member order: "Quit" had "onClick" first in the source but gets
        // "isChecked" first here, and its 1 comes back as true. Members at their defaults are left
        // out.
        EXPECT_EQ(compact(out), R"({"menu":{"Open":{"onClick":"openIt"},)"
                                R"("Pinned":{"isChecked":true,"enabled":false},)"
                                R"("Quit":{"isChecked":true,"onClick":"quit"}}})");
    });
}
