/*
 * Takes the JSON tree from bytes to nodes and back: parsing, lookup by name and by path, values
 * set from text, tree edits and saving. Most tests run a table of cases through one loop, where
 * SCOPED_TRACE names the row that fails. Input held in the source goes through a shared parsing
 * helper that reports the parser's own error. The first two tests read data files from a directory
 * fixed at build time, and tests that save do so in temporary directories. The encoding test
 * changes the current legacy code page, which is shared state and has to be put back at its end.
 */
#include "platform/ini/LegacyCodePage.h"
#include "platform/json/JsonNode.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
    // After a failed open readAll() gives an empty array, so the caller's comparison runs against
    // nothing.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

QString dataPath(const char *name)
{
    // The directory is joined to the suffix by the compiler, so VT_TEST_DATA_DIR has to be a plain
    // string literal.
    return QStringLiteral(VT_TEST_DATA_DIR "/foundation/data/") + QLatin1String(name);
}

// Records a failure with the parser's message but still returns the null node, so callers have to
// ASSERT_TRUE the result before using it.
std::unique_ptr<JsonNode> parseOk(const QByteArray &bytes)
{
    QString error;
    auto node = JsonNode::parse(bytes, &error);
    EXPECT_TRUE(node) << error.toStdString();
    return node;
}

} // namespace

TEST(JsonNode, WindowsLayoutNormalisesOnceThenRoundTripsByteForByte)
{
    QString error;
    auto first = JsonNode::loadFile(dataPath("layout-windows.jui"), &error);
    ASSERT_TRUE(first) << error.toStdString();
    const QByteArray normalised = first->toFileBytes();
    // The first save may differ from the input, so it is compared with a second data file that
    // holds the expected form. std::string makes a mismatch print as text.
    EXPECT_EQ(normalised.toStdString(), readFile(dataPath("layout-normalised.jui")).toStdString());

    QTemporaryDir dir;
    const QString saved = dir.filePath(QStringLiteral("layout.jui"));
    ASSERT_TRUE(first->saveFile(saved, &error)) << error.toStdString();
    auto second = JsonNode::loadFile(saved, &error);
    ASSERT_TRUE(second) << error.toStdString();
    // From here on the form is stable: loading the saved file and writing it again gives the same
    // bytes. toFileBytes() therefore has to contain everything saveFile() puts on disk, the byte
    // order mark included.
    EXPECT_EQ(second->toFileBytes(), readFile(saved));
}

TEST(JsonNode, KeepsDuplicateNamesInOrderAndNumberKinds)
{
    auto root = JsonNode::loadFile(dataPath("layout-windows.jui"));
    ASSERT_TRUE(root);
    const auto pages = root->findAll(QStringLiteral("page"));
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0]->toText(), QStringLiteral("first"));
    EXPECT_EQ(pages[1]->toText(), QStringLiteral("second"));
    // With a repeated name, find() gives the first one in document order, and it is the same node
    // that findAll() lists first, not a copy.
    EXPECT_EQ(root->find(QStringLiteral("page")), pages[0]);
    EXPECT_EQ(root->at(root->count() - 1)->name(), QStringLiteral("action"));

    struct Case {
        const char *path;
        JsonNode::Kind kind;
        const char *text;
    };
    // The kind survives loading apart from the value: a whole Float such as 1.0 keeps its kind and
    // its ".0" in the text, and 12345678901234, too large for 32 bits, is still an Integer. Null
    // reads as empty text.
    const Case cases[] = {
        {"width", JsonNode::Kind::Integer, "1920"},
        {"ratio", JsonNode::Kind::Float, "1.0"},
        {"scale", JsonNode::Kind::Float, "1.5"},
        {"big", JsonNode::Kind::Integer, "12345678901234"},
        {"exp", JsonNode::Kind::Float, "2000.0"},
        {"visible", JsonNode::Kind::Bool, "true"},
        {"nothing", JsonNode::Kind::Null, ""},
        {"pages[0].x", JsonNode::Kind::Integer, "0"},
        {"pages[1].x", JsonNode::Kind::Float, "1.0"},
        {"pages[1].page", JsonNode::Kind::String, "Main"},
        {"action.click", JsonNode::Kind::Array, "[]"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        JsonNode *n = root->findPath(QString::fromLatin1(c.path));
        // ASSERT ends the whole test here, since the lines below would dereference a null node.
        ASSERT_TRUE(n);
        EXPECT_EQ(n->kind(), c.kind);
        EXPECT_EQ(n->toText(), QString::fromLatin1(c.text));
    }
}

TEST(JsonNode, PathsReachArraysAndMissStepsCleanly)
{
    // The root is an array without a name, so each path has to begin with an index.
    auto root = parseOk(R"([{"Key": "k0", "AirAndPollen": [0, 1, 2, 3, 4, {"Value": 42}]}, [7, [8, 9]]])");
    ASSERT_TRUE(root);
    struct Case {
        const char *path;
        const char *text; // nullptr: not found
    };
    // "[1][1][0]" goes to [7, [8, 9]], then to [8, 9], then to 8. Blanks inside the brackets are
    // accepted. The misses cover an index one past the end (the inner array has 6 elements, 0 to
    // 5), a negative one, one that is no number, an unclosed bracket, an absent name and a step
    // into a string.
    const Case cases[] = {
        {"[0].Key", "k0"},
        {"[0].AirAndPollen[5].Value", "42"},
        {"[0].AirAndPollen[ 2 ]", "2"},
        {"[1][1][0]", "8"},
        {"[0].AirAndPollen[6]", nullptr},
        {"[0].AirAndPollen[-1]", nullptr},
        {"[0].Missing.Value", nullptr},
        {"[0].AirAndPollen[x]", nullptr},
        {"[0].AirAndPollen[5", nullptr},
        {"[0].Key.deeper", nullptr},
        {"[2]", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        JsonNode *n = root->findPath(QString::fromLatin1(c.path));
        if (!c.text) {
            EXPECT_EQ(n, nullptr);
        } else {
            ASSERT_TRUE(n);
            EXPECT_EQ(n->toText(), QString::fromLatin1(c.text));
        }
    }
}

TEST(JsonNode, ReadsEveryAcceptedEncoding)
{
    const QString text = QStringLiteral(R"({"name": "主题 Thème"})");
    QStringEncoder le(QStringEncoder::Utf16LE);
    QStringEncoder be(QStringEncoder::Utf16BE);
    // Has to come before the encode below and stay set during the loop: the last case has no byte
    // order mark and is read back through the same code page.
    LegacyCodePage::setCurrent("GB18030");
    QByteArray gbk;
    ASSERT_TRUE(LegacyCodePage::encode(QStringLiteral(R"({"name": "主题"})"), &gbk));
    struct Case {
        const char *what;
        QByteArray bytes;
        QString name;
    };
    // The byte order marks are put in front by hand because QStringEncoder writes none by default.
    const Case cases[] = {
        {"UTF-8", text.toUtf8(), QStringLiteral("主题 Thème")},
        {"UTF-8 with BOM", QByteArray("\xEF\xBB\xBF") + text.toUtf8(), QStringLiteral("主题 Thème")},
        {"UTF-16 LE with BOM", QByteArray("\xFF\xFE") + QByteArray(le.encode(text)), QStringLiteral("主题 Thème")},
        {"UTF-16 BE with BOM", QByteArray("\xFE\xFF") + QByteArray(be.encode(text)), QStringLiteral("主题 Thème")},
        {"legacy code page", gbk, QStringLiteral("主题")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto root = parseOk(c.bytes);
        ASSERT_TRUE(root);
        EXPECT_EQ(root->find(QStringLiteral("name"))->toText(), c.name);
    }
    // The setting outlives this test, so GB18030 is taken off again before other tests run.
    LegacyCodePage::setCurrent({});
}

TEST(JsonNode, RefusesBrokenDocumentsWithAReason)
{
    struct Case {
        const char *what;
        QByteArray bytes;
        const char *reasonPart;
    };
    const Case cases[] = {
        {"empty", QByteArray(), "unexpected end of input"},
        {"missing brace", QByteArray("{\n  \"a\": 1,\n  \"b\": \n"), "line 4"},
        {"trailing garbage", QByteArray("{} x"), "syntax error"},
        {"too deep", QByteArray(300, '[') + QByteArray(300, ']'), "nested deeper than 256"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QString error;
        EXPECT_EQ(JsonNode::parse(c.bytes, &error), nullptr);
        EXPECT_TRUE(error.contains(QLatin1String(c.reasonPart))) << error.toStdString();
    }

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bad.jui"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("{\"a\": }");
    // Closing flushes the buffered bytes; loadFile() opens the file by its path and would
    // otherwise not see them.
    f.close();
    QString error;
    EXPECT_EQ(JsonNode::loadFile(path, &error), nullptr);
    // parse() knows no file, so loadFile() has to put the path in front of the parser's reason.
    EXPECT_TRUE(error.startsWith(path)) << error.toStdString();
    EXPECT_EQ(JsonNode::loadFile(dir.filePath(QStringLiteral("none.jui")), &error), nullptr);
    EXPECT_TRUE(error.contains(QLatin1String("does not exist")));
}

TEST(JsonNode, TextDecidesTheKindOfANewMember)
{
    struct Case {
        const char *text;
        JsonNode::Kind kind;
    };
    // Only spellings that are JSON numbers count as numbers: no leading zeros, no blanks, digits
    // on both sides of the point. Twenty nines exceed the 64-bit maximum 9223372036854775807 and
    // stay a String, which loses no digits. Booleans are matched with case, and "null" is ordinary
    // text.
    const Case cases[] = {
        {"5", JsonNode::Kind::Integer},
        {"-12", JsonNode::Kind::Integer},
        {"1.5", JsonNode::Kind::Float},
        {"1e3", JsonNode::Kind::Float},
        {"true", JsonNode::Kind::Bool},
        {"false", JsonNode::Kind::Bool},
        {"True", JsonNode::Kind::String},
        {"007", JsonNode::Kind::String},
        {"1,5", JsonNode::Kind::String},
        {" 5", JsonNode::Kind::String},
        {"1.", JsonNode::Kind::String},
        {".5", JsonNode::Kind::String},
        {"99999999999999999999", JsonNode::Kind::String},
        {"null", JsonNode::Kind::String},
        {"", JsonNode::Kind::String},
        {"255,0,0,255", JsonNode::Kind::String},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(JsonNode::kindOfText(QString::fromLatin1(c.text)), c.kind);
    }
}

TEST(JsonNode, SettingFromTextKeepsTheKind)
{
    struct Case {
        const char *json;
        const char *text;
        bool accepted;
        const char *written;
    };
    // A String takes any text as it is. An Integer stays one for a whole value however it is spelt
    // ("3e1" gives 30) and turns into a Float for 2.5, while a Float given "2" stays a Float. A
    // Bool also takes "0" and "TRUE". Null has no kind to keep, so the text decides, and an object
    // is replaced by a String. Refused text leaves the old value.
    const Case cases[] = {
        {R"({"v": "abc"})", "5", true, R"({"v":"5"})"},
        {R"({"v": 3})", "5", true, R"({"v":5})"},
        {R"({"v": 3})", "2.5", true, R"({"v":2.5})"},
        {R"({"v": 27})", "27.0", true, R"({"v":27})"},
        {R"({"v": 27})", "3e1", true, R"({"v":30})"},
        {R"({"v": 3.5})", "2", true, R"({"v":2.0})"},
        {R"({"v": 3})", "abc", false, R"({"v":3})"},
        {R"({"v": true})", "0", true, R"({"v":false})"},
        {R"({"v": false})", "TRUE", true, R"({"v":true})"},
        {R"({"v": false})", "yes", false, R"({"v":false})"},
        {R"({"v": null})", "7", true, R"({"v":7})"},
        {R"({"v": {"a": 1}})", "x", true, R"({"v":"x"})"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.json) + " <- " + c.text);
        auto root = parseOk(c.json);
        ASSERT_TRUE(root);
        EXPECT_EQ(root->find(QStringLiteral("v"))->setTextKeepKind(QString::fromLatin1(c.text)), c.accepted);
        // The compact form shows kind and value together: "5" in quotes is a String, 5 an Integer,
        // 2.0 a Float.
        EXPECT_EQ(root->toJson(JsonNode::Format::Compact).toStdString(), std::string(c.written));
    }
}

TEST(JsonNode, FloatTextsAreShortestAndStayFloats)
{
    struct Case {
        double value;
        const char *text;
    };
    // 0.1 + 0.2 is not the double nearest to 0.3, so it needs 17 digits. Whole values get ".0" so
    // that they read back as Float; 1e+21 does without, as the exponent already marks it.
    const Case doubles[] = {
        {1.0, "1.0"},       {0.5, "0.5"},     {-2.25, "-2.25"},    {100000.0, "100000.0"},
        {0.1 + 0.2, "0.30000000000000004"}, {1e21, "1e+21"},  {1.5e-7, "1.5e-07"}, {0.0, "0.0"},
    };
    for (const Case &c : doubles) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(JsonNode::floatText(c.value), QString::fromLatin1(c.text));
        JsonNode n;
        n.setFloat(c.value);
        auto back = parseOk(n.toJson());
        ASSERT_TRUE(back);
        EXPECT_TRUE(back->isFloat());
        // Exact comparison is meant: the shortest text still has to read back as the very same
        // double.
        EXPECT_EQ(back->toFloat(), c.value);
    }
    JsonNode single;
    // Widened to double, 0.3f is 0.30000001192092896. The text has to be the shortest one for a
    // float, not for that double.
    single.setSingle(0.3f);
    EXPECT_EQ(single.toText(), QStringLiteral("0.3"));
    single.setSingle(1.1f);
    EXPECT_EQ(single.toJson(), QByteArray("1.1"));
}

TEST(JsonNode, EscapesWhatJsonNeedsAndKeepsTheRest)
{
    JsonNode root(JsonNode::Kind::Object);
    root.addString(QStringLiteral("t\"x"), QStringLiteral("a\"b\\c\n\t\x01/蓝"));
    const QByteArray json = root.toJson(JsonNode::Format::Compact);
    EXPECT_EQ(json.toStdString(), std::string("{\"t\\\"x\":\"a\\\"b\\\\c\\n\\t\\u0001/\xE8\x93\x9D\"}"));
    auto back = parseOk(json);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->at(0)->name(), QStringLiteral("t\"x"));
    EXPECT_EQ(back->at(0)->toText(), QStringLiteral("a\"b\\c\n\t\x01/蓝"));
}

TEST(JsonNode, BuildsEditsAndCopiesTrees)
{
    // A node made without a kind becomes an object when the first named member is added.
    JsonNode root;
    root.addText(QStringLiteral("type"), QStringLiteral("Text"));
    JsonNode *action = root.addObject(QStringLiteral("action"));
    action->addInt(QStringLiteral("n"), 1);
    root.addText(QStringLiteral("name"), QStringLiteral("t1"));
    EXPECT_TRUE(root.isObject());

    // moving "action" last: take and append
    root.append(root.take(root.indexOfName(QStringLiteral("action"))));
    EXPECT_EQ(root.toJson(JsonNode::Format::Compact), QByteArray(R"({"type":"Text","name":"t1","action":{"n":1}})"));

    auto copy = root.clone();
    copy->find(QStringLiteral("action"))->find(QStringLiteral("n"))->setInt(2);
    EXPECT_EQ(root.findPath(QStringLiteral("action.n"))->toInt(), 1);
    EXPECT_EQ(copy->findPath(QStringLiteral("action.n"))->toInt(), 2);
    // A cloned child has to point to its new parent; a pointer left at the original would tie the
    // two trees together.
    EXPECT_EQ(copy->find(QStringLiteral("action"))->parent(), copy.get());

    // assigning a node from its own child must not read freed memory
    JsonNode *a = root.find(QStringLiteral("action"));
    // The child that `a` points to is replaced along with the rest of root's content, so `a` must
    // not be used after this line.
    root.assign(*a);
    EXPECT_EQ(root.toJson(JsonNode::Format::Compact), QByteArray(R"({"n":1})"));

    JsonNode list;
    // An empty name makes the fresh node an array, where a named member would make it an object.
    list.add(QString(), JsonNode::Kind::Integer);
    EXPECT_TRUE(list.isArray());
    EXPECT_TRUE(root.remove(QStringLiteral("n")));
    EXPECT_FALSE(root.remove(QStringLiteral("n")));
    EXPECT_EQ(root.toJson(), QByteArray("{}"));
}

TEST(JsonNode, SavingReplacesTheFileWholeWithAByteOrderMark)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("theme.vnt"));
    auto root = parseOk(R"({"a": [1, 2.5, "x"]})");
    ASSERT_TRUE(root);
    ASSERT_TRUE(root->saveFile(path));
    // The default format indents by two spaces, gives each element its own line and ends with a
    // line break. The first three bytes are the UTF-8 byte order mark.
    EXPECT_EQ(readFile(path), QByteArray("\xEF\xBB\xBF{\n  \"a\": [\n    1,\n    2.5,\n    \"x\"\n  ]\n}\n"));
    QString error;
    // Saving does not create folders on the way: the path fails and the error is filled.
    EXPECT_FALSE(root->saveFile(dir.filePath(QStringLiteral("missing/folder/x.jui")), &error));
    EXPECT_FALSE(error.isEmpty());
}
