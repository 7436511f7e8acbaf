// Writing what changed into a document as it was read: unchanged members
// keep their kind and text, changed ones take the new value in the kind
// they had, members nobody knows stay, duplicates resolve to the one a
// reader takes.
#include "platform/json/JsonMerge.h"
#include "platform/json/JsonNode.h"

#include <gtest/gtest.h>

#include <memory>

using namespace json_merge;

namespace {

std::unique_ptr<JsonNode> parsed(const char *text)
{
    QString error;
    auto n = JsonNode::parse(QByteArray(text), &error);
    EXPECT_TRUE(n) << error.toStdString();
    return n;
}

std::string compact(const JsonNode &n)
{
    return n.toJson(JsonNode::Format::Compact).toStdString();
}

} // namespace

TEST(JsonMerge, SameMeaningAcrossKindsAndForms)
{
    struct Case {
        const char *a;
        const char *b;
        bool same;
    };
    const Case cases[] = {
        {"27", "27.0", true},
        {"\"1e3\"", "1000.0", true},
        {"\" 12 \"", "12", true},
        {"0.3", "0.30000001192092896", true}, // a single's digits
        {"0.3", "0.31", false},
        {"true", "\"1\"", true},
        {"false", "0", true},
        {"true", "2", false},
        {"\"0, 0,0,255\"", "\"0,0,0,255\"", true},
        {"\"0,0,0\"", "\"0,0,0,255\"", false},
        {"\"abc\"", "\"ABC\"", false},
        {"null", "\"\"", false},
        {"[1, 2.0]", "[1.0, 2]", true},
        {R"({"a": 1, "b": 2})", R"({"b": 2, "a": 1})", false}, // order counts
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.a) + " ~ " + c.b);
        auto a = parsed(c.a);
        auto b = parsed(c.b);
        ASSERT_TRUE(a && b);
        EXPECT_EQ(SameMeaning(*a, *b), c.same);
        EXPECT_EQ(SameMeaning(*b, *a), c.same);
    }
}

TEST(JsonMerge, ANewValueKeepsTheKindItsMemberHad)
{
    struct Case {
        const char *target;
        const char *value;
        const char *written;
    };
    const Case cases[] = {
        {R"({"v": 27})", "30.0", R"({"v":30})"},
        {R"({"v": 27})", "30.5", R"({"v":30.5})"},
        {R"({"v": 27.0})", "30", R"({"v":30.0})"},
        {R"({"v": "27"})", "30.0", R"({"v":"30.0"})"},
        {R"({"v": "1e3"})", "1000.0", R"({"v":"1e3"})"}, // same value: left as written
        {R"({"v": true})", "false", R"({"v":false})"},
        {R"({"v": 1})", "false", R"({"v":false})"},
        {R"({"v": 5})", "\"255,0,0,255\"", R"({"v":"255,0,0,255"})"},
        {R"({"v": {"a": 1, "x": "k"}})", R"({"a": 2.0, "b": 3})", R"({"v":{"a":2,"b":3}})"},
        {R"({"v": [1, "2"]})", "[1.0, 3, 4]", R"({"v":[1,"3",4]})"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.target) + " <- " + c.value);
        auto target = parsed(c.target);
        auto value = parsed(c.value);
        ASSERT_TRUE(target && value);
        TakeValueKeepKind(*target->find("v"), *value);
        EXPECT_EQ(compact(*target), c.written);
    }
}

TEST(JsonMerge, OnlyWhatChangedSinceTheLoadIsWritten)
{
    // As read: kinds, an alias path, a member nobody knows, a duplicate.
    auto target = parsed(R"({"type":"Text","name":"T","font.size":27,"text":"1e3",)"
                         R"("TextSettings.FontColor":"255,0,0,255","future":{"a":[1]},)"
                         R"("left":5,"left":10,"opacity":0.5,"Visible":false})");
    // The writer's view after the load and at the save.
    auto before = parsed(R"({"name":"T","text":"1000.0","font.size":27.0,"font.color":"255,0,0,255",)"
                         R"("left":10,"opacity":0.5,"visible":false})");
    auto after = parsed(R"({"name":"T","text":"1000.0","font.size":30.0,"font.color":"255,0,0,255",)"
                        R"("left":12,"visible":true,"onClick":"go"})");
    ASSERT_TRUE(target && before && after);
    ApplyChanges(*target, *before, *after);
    EXPECT_EQ(compact(*target),
              R"({"type":"Text","name":"T","font.size":30,"text":"1e3","TextSettings.FontColor":"255,0,0,255",)"
              R"("future":{"a":[1]},"left":5,"left":12,"Visible":true,"onClick":"go"})");

    // Views that mean the same change nothing at all.
    auto again = target->clone();
    ApplyChanges(*again, *after, *after);
    EXPECT_EQ(compact(*again), compact(*target));
}

TEST(JsonMerge, NamedEntriesMatchByOccurrence)
{
    // Two actions of one name are two entries: each keeps its own form.
    auto target = parsed(R"({"a":{"enabled":true,"n":1},"a":{"enabled":true,"n":"2"}})");
    auto before = parsed(R"({"a":{"enabled":true,"n":1},"a":{"enabled":true,"n":2}})");
    auto after = parsed(R"({"a":{"enabled":true,"n":1},"a":{"enabled":true,"n":3}})");
    ASSERT_TRUE(target && before && after);
    ApplyChanges(*target, *before, *after);
    EXPECT_EQ(compact(*target), R"({"a":{"enabled":true,"n":1},"a":{"enabled":true,"n":"3"}})");
    // The second goes: the first stays as it was.
    auto fewer = parsed(R"({"a":{"enabled":true,"n":1}})");
    ApplyChanges(*target, *after, *fewer);
    EXPECT_EQ(compact(*target), R"({"a":{"enabled":true,"n":1}})");
}
