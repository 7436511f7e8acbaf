/*
 * Checks how a theme's description file is read into a TvtThemeInfo and written back. Init resets
 * the object, reads the members with a fallback for unusable ones, and derives the ratio and the
 * folder fields. SaveToFile writes a complete file, while SaveAttr updates a document that already
 * exists. Each test works in its own temporary folder.
 */
#include "themes/ThemeInfo.h"
#include "platform/json/JsonNode.h"

#include "support/PrivateHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaProperty>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class ThemeInfoTest : public ::testing::Test
{
protected:
    QTemporaryDir tmp;
};

// Shared by the tests in which Init fails. The ratio is a number even though its text is empty,
// since it comes from the size: 1024 / 768 is 4 / 3.
void expectDefaults(const TvtThemeInfo &info)
{
    EXPECT_EQ(info.name, "newTheme");
    EXPECT_EQ(info.ver, "1.0.0");
    EXPECT_EQ(info.verNo, 100);
    EXPECT_EQ(info.pageCount, 1);
    EXPECT_EQ(info.defaultPage, 0);
    EXPECT_EQ(info.defWidth, 1024);
    EXPECT_EQ(info.defHeight, 768);
    EXPECT_TRUE(info.strRatio.isEmpty());
    EXPECT_FALSE(info.pageScroll);
    EXPECT_EQ(info.themeType, 0);
    EXPECT_FLOAT_EQ(info.defRatio, 4.0f / 3.0f);
    EXPECT_EQ(info.curHeight, 768);
    EXPECT_FLOAT_EQ(info.curRatio, 4.0f / 3.0f);
}

TEST_F(ThemeInfoTest, AMissingFileLeavesTheDefaults)
{
    TvtThemeInfo info;
    // Set to values other than the defaults, so the check below shows that a failed Init resets
    // the object and does not just leave it alone.
    info.name = "changed";
    info.defHeight = 5;
    QString error;
    EXPECT_FALSE(info.Init(tmp.path() + "/Nope/theme.vnt", &error));
    expectDefaults(info);
    // The folder fields stay empty although the path names a folder; they are filled only when the
    // file could be read.
    EXPECT_TRUE(info.folderName.isEmpty());
    EXPECT_TRUE(info.folderPath.isEmpty());
    EXPECT_FALSE(info.dt.isValid());
    EXPECT_TRUE(error.contains("theme.vnt"));
}

// The expected values are those after the fallbacks, and the label tells which row failed.
struct ReadCase
{
    const char *label;
    QByteArray file;
    int width, height;
    float ratio;
    QString name;
    bool pageScroll;
    int verNo;
};

TEST_F(ThemeInfoTest, MembersAreReadWithTheirFallbacks)
{
    // Width and height fall back separately, and the ratio uses the results: with 1920 and 0 the
    // height becomes 768 and the ratio 1920 / 768 = 2.5. A negative size counts as missing, 1024.4
    // is read as 1024, and a "verNo" of "abc" leaves 100.
    const QList<ReadCase> cases = {
        {"design size only", R"({"width": 1920, "height": 1080})", 1920, 1080, 1920.0f / 1080.0f, "newTheme", false, 100},
        {"height of 0", R"({"width": 1920, "height": 0})", 1920, 768, 1920.0f / 768.0f, "newTheme", false, 100},
        {"no size at all", R"({"width": 0, "height": -5})", 1024, 768, 4.0f / 3.0f, "newTheme", false, 100},
        {"numbers as texts and floats", R"({"width": "1280", "height": 1024.4, "verNo": "abc"})", 1280, 1024,
         1280.0f / 1024.0f, "newTheme", false, 100},
        {"truth from a number", R"({"pageScroll": 1, "verNo": 205})", 1024, 768, 4.0f / 3.0f, "newTheme", true, 205},
        {"truth from a text", R"({"pageScroll": "true"})", 1024, 768, 4.0f / 3.0f, "newTheme", true, 100},
        {"names without case", R"({"Name": "Sunset", "WIDTH": 800, "height": 600})", 800, 600, 800.0f / 600.0f,
         "Sunset", false, 100},
        {"a later duplicate wins", R"({"name": "first", "name": "second"})", 1024, 768, 4.0f / 3.0f, "second", false, 100},
        {"number into a text", R"({"name": 42})", 1024, 768, 4.0f / 3.0f, "42", false, 100},
        {"byte-order mark", "\xEF\xBB\xBF{\"name\": \"bom\"}", 1024, 768, 4.0f / 3.0f, "bom", false, 100},
    };
    const QString path = tmp.path() + "/T/theme.vnt";
    for (const ReadCase &c : cases) {
        ASSERT_TRUE(WriteTestFile(path, c.file));
        // A new object for each row, so no value of an earlier row can pass for one that was read.
        TvtThemeInfo info;
        EXPECT_TRUE(info.Init(path)) << c.label;
        EXPECT_EQ(info.defWidth, c.width) << c.label;
        EXPECT_EQ(info.defHeight, c.height) << c.label;
        EXPECT_FLOAT_EQ(info.defRatio, c.ratio) << c.label;
        EXPECT_EQ(info.curHeight, c.height) << c.label;
        EXPECT_FLOAT_EQ(info.curRatio, c.ratio) << c.label;
        EXPECT_EQ(info.name, c.name) << c.label;
        EXPECT_EQ(info.pageScroll, c.pageScroll) << c.label;
        EXPECT_EQ(info.verNo, c.verNo) << c.label;
        EXPECT_EQ(info.themeType, 0) << c.label;
        EXPECT_EQ(info.pageCount, 1) << c.label;
    }
}

TEST_F(ThemeInfoTest, BrokenFilesLeaveTheDefaultsAndNameTheFile)
{
    const QString path = tmp.path() + "/T/theme.vnt";
    // In turn an object cut short, valid JSON whose root is an array, and an empty file.
    for (const QByteArray &bytes : {QByteArray("{\"name\": \"x\""), QByteArray("[1, 2]"), QByteArray("")}) {
        ASSERT_TRUE(WriteTestFile(path, bytes));
        TvtThemeInfo info;
        QString error;
        EXPECT_FALSE(info.Init(path, &error)) << bytes.constData();
        expectDefaults(info);
        EXPECT_TRUE(error.contains("theme.vnt")) << error.toStdString();
    }
}

TEST_F(ThemeInfoTest, FolderFieldsComeFromTheFile)
{
    const QString path = tmp.path() + "/Themes/Sunset/theme.vnt";
    // An empty object is enough for Init to succeed, as every member has a default.
    ASSERT_TRUE(WriteTestFile(path, "{}"));
    TvtThemeInfo info;
    ASSERT_TRUE(info.Init(path));
    EXPECT_EQ(info.folderName, "Sunset");
    // The path keeps its closing slash, while the name is the last folder alone.
    EXPECT_EQ(info.folderPath, tmp.path() + "/Themes/Sunset/");
    EXPECT_EQ(info.dt, QFileInfo(path).lastModified());
}

TEST_F(ThemeInfoTest, WritingKeepsTheFileOrderAndRoundTrips)
{
    TvtThemeInfo info;
    const QString path = tmp.path() + "/theme.vnt";
    // Defaults: every member is written, "ratio" as an empty text.
    ASSERT_TRUE(info.SaveToFile(path));
    // The comparison is byte for byte, so it also fixes the byte-order mark, the order of the
    // members, the indent of two spaces and the final line break.
    EXPECT_EQ(ReadTestFile(path), QByteArray("\xEF\xBB\xBF") + R"({
  "name": "newTheme",
  "ver": "1.0.0",
  "verNo": 100,
  "author": "",
  "authorURL": "",
  "categories": 0,
  "tags": "",
  "description": "",
  "pageCount": 1,
  "defaultPage": 0,
  "width": 1024,
  "height": 768,
  "ratio": "",
  "pageScroll": false,
  "themeType": 0,
  "src": ""
}
)");

    // From here every written member gets a value other than its default, so one lost in writing
    // or reading shows as a difference. The name has characters outside ASCII, and the description
    // a line break and quotes that must be escaped.
    info.name = QString::fromUtf8("\xE6\x97\xA5\xE8\x90\xBD Sunset");
    info.ver = "2.1";
    info.verNo = 210;
    info.author = "A. Maker";
    info.authorURL = "https://example.org/a";
    info.categories = 3;
    info.tags = "sky,sea";
    info.description = "line one\nline \"two\"";
    info.pageCount = 4;
    info.defaultPage = 2;
    info.defWidth = 1920;
    info.defHeight = 1080;
    info.strRatio = "16:9";
    info.pageScroll = true;
    info.themeType = 1;
    info.src = "clip.mp4";
    ASSERT_TRUE(info.SaveToFile(path));

    TvtThemeInfo back;
    ASSERT_TRUE(back.Init(path));
    const QMetaObject *meta = info.metaObject();
    // Starts after the properties of QObject itself and compares the rest by name, so a property
    // declared later is compared without a change here.
    for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
        const char *prop = meta->property(i).name();
        EXPECT_EQ(back.property(prop), info.property(prop)) << prop;
    }
    // Init works this out from the width and height it read; the text "16:9" is carried
    // separately.
    EXPECT_FLOAT_EQ(back.defRatio, 1920.0f / 1080.0f);
    EXPECT_EQ(back.curStrRatio, "16:9");
}

TEST_F(ThemeInfoTest, SavingIntoADocumentKeepsItsOtherMembers)
{
    auto doc = JsonNode::parse(R"({"extra": [1, 2], "width": "1", "name": "old"})");
    ASSERT_TRUE(doc);
    TvtThemeInfo info;
    info.name = "new";
    info.SaveAttr(*doc);
    // Members already present keep their places, and "width" turns from the text "1" into the
    // integer 1024.
    ASSERT_EQ(doc->at(0)->name(), "extra");
    EXPECT_EQ(doc->at(1)->name(), "width");
    EXPECT_TRUE(doc->at(1)->isInteger());
    EXPECT_EQ(doc->at(1)->toInt(), 1024);
    EXPECT_EQ(doc->find("name")->toText(), "new");
    // The 16 members of a theme file plus "extra"; "width" and "name" were replaced, not added a
    // second time.
    EXPECT_EQ(doc->count(), 17);
}

} // namespace
