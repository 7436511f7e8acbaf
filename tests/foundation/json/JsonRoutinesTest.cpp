/*
 * Checks the helpers that read and write single members of a JSON object, and the rule that
 * separates the two programs: the designer drops members equal to their default, the runtime keeps
 * them. The parameterised fixture sets the process-wide build flag before a test and clears it
 * afterwards, so each test body runs in both modes. Tests build a tree from a literal, act on it
 * through the helpers, and compare its compact text. Because that text shows member order, number
 * spelling and value kind, one string comparison covers the whole effect of a call.
 */
#include "foundation/EditMode.h"
#include "foundation/JsonRoutines.h"
#include "foundation/ValueText.h"
#include "platform/json/JsonNode.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The check does not stop the test: a literal that fails to parse is reported with the parser's
// message, and the caller then gets a null pointer.
std::unique_ptr<JsonNode> node(const char *json)
{
    QString error;
    auto n = JsonNode::parse(QByteArray(json), &error);
    EXPECT_TRUE(n) << error.toStdString();
    return n;
}

std::string compact(const JsonNode &n)
{
    return n.toJson(JsonNode::Format::Compact).toStdString();
}

// Runs a case once as the runtime and once as the designer.
class BothPrograms : public ::testing::TestWithParam<bool>
{
protected:
    // The flag is shared by the whole process, so it is set before each test and put back to the
    // runtime's value in TearDown(), which tests outside this fixture would otherwise not find.
    void SetUp() override { SetDesignerBuild(GetParam()); }
    void TearDown() override { SetDesignerBuild(false); }
    bool designer() const { return GetParam(); }
};

} // namespace

TEST_P(BothPrograms, ReadersGiveTheDefaultForMissingNodesAndNames)
{
    auto n = node(R"({"a": 1})");
    EXPECT_EQ(GetJsonStr(nullptr, QStringLiteral("a"), QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_EQ(GetJsonStr(n.get(), QString(), QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_EQ(GetJsonStr(n.get(), QStringLiteral("b"), QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_EQ(GetJsonInt(n.get(), QStringLiteral("b"), 7), 7);
    EXPECT_EQ(GetJsonBool(n.get(), QStringLiteral("b"), true), true);
    // The path fails at its first step, x, and the default comes back just as for a missing plain
    // name.
    EXPECT_EQ(GetJsonPathStr(n.get(), QStringLiteral("x.y"), QStringLiteral("d")), QStringLiteral("d"));
    // Writes without a node or without a name are ignored; the text compared below must be the
    // input unchanged.
    SetJsonStr(nullptr, QStringLiteral("a"), QStringLiteral("v"), QString());
    SetJsonInt(n.get(), QString(), 5, 0);
    EXPECT_EQ(compact(*n), R"({"a":1})");
}

TEST_P(BothPrograms, ReadersConvertTheMemberText)
{
    auto n = node(R"({"half": 2.5, "odd": 3.5, "text": "abc", "hex": "$FF", "comma": "1,5",
                     "one": 1, "truth": true, "minus": "-1", "yes": "yes",
                     "w": {"Temperature": {"Value": 21.6}}, "list": [1, 2]})");
    // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. The text 1,5 is read as 1.5
    // with a decimal comma and so gives 2.
    EXPECT_EQ(GetJsonInt(n.get(), QStringLiteral("half"), 0), 2);
    EXPECT_EQ(GetJsonInt(n.get(), QStringLiteral("odd"), 0), 4);
    EXPECT_EQ(GetJsonInt(n.get(), QStringLiteral("text"), 9), 9);
    EXPECT_EQ(GetJsonInt(n.get(), QStringLiteral("hex"), 0), 255);
    EXPECT_EQ(GetJsonInt(n.get(), QStringLiteral("comma"), 0), 2);
    EXPECT_TRUE(GetJsonBool(n.get(), QStringLiteral("one"), false));
    EXPECT_TRUE(GetJsonBool(n.get(), QStringLiteral("truth"), false));
    // A number other than zero counts as true, also when negative and stored as text. The text yes
    // is neither a number nor a truth value, so the default false comes back.
    EXPECT_TRUE(GetJsonBool(n.get(), QStringLiteral("minus"), false));
    EXPECT_FALSE(GetJsonBool(n.get(), QStringLiteral("yes"), false));
    // Follows the dotted path to 21.6 and answers it rounded to a whole number, 22.
    EXPECT_EQ(GetJsonNumberText(n.get(), QStringLiteral("w.Temperature.Value"), QString()), QStringLiteral("22"));
    EXPECT_EQ(GetJsonPathStr(n.get(), QStringLiteral("list[1]"), QString()), QStringLiteral("2"));
    // A list has no plain text of its own, so its compact JSON is returned.
    EXPECT_EQ(GetJsonStr(n.get(), QStringLiteral("list"), QString()), QStringLiteral("[1,2]"));
}

TEST_P(BothPrograms, ReadingTheDefaultRemovesTheMemberInTheDesignerOnly)
{
    // a text or integer member read with its default disappears in the designer
    auto n = node(R"({"empty": "", "five": 5, "other": "x", "flag": true})");
    EXPECT_EQ(GetJsonStr(n.get(), QStringLiteral("empty"), QString()), QString());
    EXPECT_EQ(GetJsonInt(n.get(), QStringLiteral("five"), 5), 5);
    // Text is compared with case, so x is not the default X and the member stays in the designer
    // too.
    EXPECT_EQ(GetJsonStr(n.get(), QStringLiteral("other"), QStringLiteral("X")), QStringLiteral("x"));
    // Unlike the text and integer readers, the bool reader leaves a member equal to its default in
    // place in both programs.
    EXPECT_TRUE(GetJsonBool(n.get(), QStringLiteral("flag"), true));
    EXPECT_EQ(compact(*n), designer() ? R"({"other":"x","flag":true})"
                                      : R"({"empty":"","five":5,"other":"x","flag":true})");
}

TEST_P(BothPrograms, WritersLeaveDefaultsOut)
{
    struct Case {
        const char *what;
        const char *before;
        std::function<void(JsonNode *)> write;
        const char *runtimeAfter;
        const char *designerAfter;
    };
    const QString name = QStringLiteral("v");
    // Writing a default over an existing member stores it in the runtime and deletes the member in
    // the designer; where the member is absent, neither creates it. An existing member keeps its
    // kind: 5 written over "x" becomes "5", and false written over 1 becomes 0. A new member takes
    // its kind from the value, so the text 5 becomes a number, and the float 2 is spelled 2.0 to
    // stay a float.
    const Case cases[] = {
        {"text, new", R"({})", [&](JsonNode *n) { SetJsonStr(n, name, QStringLiteral("a"), QString()); },
         R"({"v":"a"})", R"({"v":"a"})"},
        {"text of a number, new", R"({})", [&](JsonNode *n) { SetJsonStr(n, name, QStringLiteral("5"), QString()); },
         R"({"v":5})", R"({"v":5})"},
        {"text, default, absent", R"({})", [&](JsonNode *n) { SetJsonStr(n, name, QString(), QString()); }, R"({})",
         R"({})"},
        {"text, default over another value", R"({"v":"old"})",
         [&](JsonNode *n) { SetJsonStr(n, name, QStringLiteral("d"), QStringLiteral("d")); }, R"({"v":"d"})",
         R"({})"},
        {"integer, new", R"({})", [&](JsonNode *n) { SetJsonInt(n, name, 5, 0); }, R"({"v":5})", R"({"v":5})"},
        {"integer into a string member", R"({"v":"x"})", [&](JsonNode *n) { SetJsonInt(n, name, 5, 0); },
         R"({"v":"5"})", R"({"v":"5"})"},
        {"integer, default", R"({"v":3})", [&](JsonNode *n) { SetJsonInt(n, name, 0, 0); }, R"({"v":0})", R"({})"},
        {"truth, new", R"({})", [&](JsonNode *n) { SetJsonBool(n, name, true, false); }, R"({"v":true})",
         R"({"v":true})"},
        {"truth into a number member", R"({"v":1})", [&](JsonNode *n) { SetJsonBool(n, name, false, true); },
         R"({"v":0})", R"({"v":0})"},
        {"truth, default", R"({"v":true})", [&](JsonNode *n) { SetJsonBool(n, name, false, false); },
         R"({"v":false})", R"({})"},
        {"float, new", R"({})", [&](JsonNode *n) { SetJsonFloat(n, name, 0.3f, 1.0f); }, R"({"v":0.3})",
         R"({"v":0.3})"},
        {"float, whole", R"({})", [&](JsonNode *n) { SetJsonFloat(n, name, 2.0f, 1.0f); }, R"({"v":2.0})",
         R"({"v":2.0})"},
        {"float into an integer member", R"({"v":1})", [&](JsonNode *n) { SetJsonFloat(n, name, 1.5f, 0.0f); },
         R"({"v":1.5})", R"({"v":1.5})"},
        {"float, default", R"({"v":2.5})", [&](JsonNode *n) { SetJsonFloat(n, name, 1.0f, 1.0f); },
         R"({"v":1.0})", R"({})"},
        {"duplicate names: the first is written", R"({"v":1,"v":2})", [&](JsonNode *n) { SetJsonInt(n, name, 9, 0); },
         R"({"v":9,"v":2})", R"({"v":9,"v":2})"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh tree, so one write cannot influence the next.
        auto n = node(c.before);
        c.write(n.get());
        EXPECT_EQ(compact(*n), designer() ? c.designerAfter : c.runtimeAfter);
    }
}

TEST_P(BothPrograms, CommandParametersBecomeMembersButTargetAndEnabled)
{
    TextDictionary params;
    params.insert(QStringLiteral("target"), QStringLiteral("Layer1"));
    // The blanks and the capital are deliberate input: the name must be trimmed and compared
    // without case to be recognised as one to leave out.
    params.insert(QStringLiteral(" Enabled "), QStringLiteral("1"));
    params.insert(QStringLiteral("speed"), QStringLiteral("1.5"));
    params.insert(QStringLiteral("name"), QStringLiteral("move"));
    JsonNode n(JsonNode::Kind::Object);
    ParamsToJson(&n, params);
    // Values arrive as text, yet 1.5 becomes a number while move stays a string, and the members
    // keep the order in which they were inserted.
    EXPECT_EQ(compact(n), R"({"speed":1.5,"name":"move"})");
}

// Runs each test above twice, false as the runtime and true as the designer, with the names below
// as suffixes in the test report.
INSTANTIATE_TEST_SUITE_P(Programs, BothPrograms, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &param) {
                             return param.param ? std::string("Designer") : std::string("Runtime");
                         });
