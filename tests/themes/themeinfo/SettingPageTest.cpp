/*
 * Checks how the pages under a layout's "setting" object are read into one shared list and written
 * back to JSON from it. LoadSettingPages replaces the list and SaveSettingPages writes what it
 * holds at that moment, so a load followed by a save is a round trip through that list. The
 * designer flag changes what a save writes. It outlives a test as the list does, so the fixture
 * resets both.
 */
#include "themes/SettingPage.h"
#include "foundation/EditMode.h"
#include "platform/json/JsonNode.h"

#include <QObject>

#include <gtest/gtest.h>

namespace {

// A failed parse is recorded but does not stop the test, and the callers dereference the result at
// once, so the text passed in must be valid JSON.
std::unique_ptr<JsonNode> parse(const QByteArray &text)
{
    QString error;
    auto doc = JsonNode::parse(text, &error);
    EXPECT_TRUE(doc) << error.toStdString();
    return doc;
}

// "Weather" has items but no "isCustom", so they are to be ignored. "Look" mixes the case of its
// member names and repeats "size"; "Empty" is custom without items.
const QByteArray layoutWithPages = R"({
  "setting": {
    "Weather": {"dataSource": "weather1", "items": {"ignored": {"caption": "not read"}}},
    "Look": {
      "isCustom": true,
      "items": {
        "color": {"itemType": "color", "caption": "Text colour", "hint": "of the clock", "value": "255,0,0,255"},
        "size": {"ItemType": "edit", "VALUE": "12"},
        "size": {"caption": "a second item of the same name"}
      }
    },
    "Empty": {"isCustom": true}
  }
})";

class SettingPageTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The pages hold the loader as their owner, so they are cleared here, before the fixture's
        // loader member is destroyed.
        ClearSettingPages();
        SetDesignerBuild(false);
    }
    QObject loader;
};

TEST_F(SettingPageTest, PagesAndItemsAreReadInOrder)
{
    auto doc = parse(layoutWithPages);
    LoadSettingPages(*doc->find("setting"), &loader);
    const auto &pages = SettingPageList();
    ASSERT_EQ(pages.size(), 3u);

    EXPECT_EQ(pages[0]->Caption, "Weather");
    EXPECT_FALSE(pages[0]->IsCustom);
    EXPECT_EQ(pages[0]->Datasource, "weather1");
    EXPECT_TRUE(pages[0]->itemList.empty()); // a data-source page reads no items
    EXPECT_EQ(pages[0]->Owner(), &loader);

    const TSettingPage &look = *pages[1];
    EXPECT_EQ(look.Caption, "Look");
    EXPECT_TRUE(look.IsCustom);
    ASSERT_EQ(look.itemList.size(), 3u);
    const TSettingItem &color = *look.itemList[0];
    EXPECT_EQ(color.Name, "color");
    EXPECT_EQ(color.ItemType, "color");
    EXPECT_EQ(color.Caption, "Text colour");
    EXPECT_EQ(color.Hint, "of the clock");
    EXPECT_EQ(color.Value, "255,0,0,255");
    // "ItemType" and "VALUE" are matched without regard to case. This item gives no caption, so it
    // gets the default "The Caption".
    const TSettingItem &size = *look.itemList[1];
    EXPECT_EQ(size.Name, "size");
    EXPECT_EQ(size.ItemType, "edit");
    EXPECT_EQ(size.Caption, "The Caption");
    EXPECT_EQ(size.Value, "12");
    EXPECT_EQ(look.itemList[2]->Name, "size");
    EXPECT_EQ(look.itemList[2]->Caption, "a second item of the same name");

    EXPECT_TRUE(pages[2]->IsCustom);
    EXPECT_TRUE(pages[2]->itemList.empty());

    // Reading another layout starts a new list.
    auto other = parse(R"({"setting": {"Only": {}}})");
    LoadSettingPages(*other->find("setting"), &loader);
    ASSERT_EQ(SettingPageList().size(), 1u);
    EXPECT_EQ(SettingPageList()[0]->Caption, "Only");
}

TEST_F(SettingPageTest, ALoadAndSaveKeepsEveryItem)
{
    auto doc = parse(layoutWithPages);
    LoadSettingPages(*doc->find("setting"), &loader);
    JsonNode saved(JsonNode::Kind::Object);
    SaveSettingPages(saved);
    // Texts written through the JSON writers take the kind of their text, so
    // the value "12" is stored as a number and read back as the text "12".
    EXPECT_EQ(saved.toJson(JsonNode::Format::Compact),
              QByteArray(R"({"setting":{"Weather":{"dataSource":"weather1"},)"
              R"("Look":{"isCustom":true,"items":{)"
              R"("color":{"itemType":"color","caption":"Text colour","hint":"of the clock","value":"255,0,0,255"},)"
              R"("size":{"itemType":"edit","caption":"The Caption","value":12},)"
              R"("size":{"itemType":"edit","caption":"a second item of the same name"}}},)"
              R"("Empty":{"isCustom":true}}})"));

    // Read back, the same pages and items come out.
    auto again = parse(saved.toJson());
    LoadSettingPages(*again->find("setting"), &loader);
    JsonNode savedAgain(JsonNode::Kind::Object);
    SaveSettingPages(savedAgain);
    // The second save is compared with the first, not with the source text, because the first
    // already drops the ignored items and fills in defaults.
    EXPECT_EQ(savedAgain.toJson(), saved.toJson());
}

TEST_F(SettingPageTest, TheDesignerLeavesOutDefaults)
{
    SetDesignerBuild(true);
    auto doc = parse(layoutWithPages);
    LoadSettingPages(*doc->find("setting"), &loader);
    JsonNode saved(JsonNode::Kind::Object);
    SaveSettingPages(saved);
    // Two items are named "size"; the path leads to the first, the one with a value. Its type
    // "edit" and its caption equal the defaults, so only the value is left.
    const JsonNode *size = saved.findPath("setting.Look.items.size");
    ASSERT_TRUE(size);
    EXPECT_EQ(size->toJson(JsonNode::Format::Compact), QByteArray(R"({"value":12})"));
}

TEST_F(SettingPageTest, NoPagesWriteNoSettingMember)
{
    // Nothing is loaded here, so the test relies on the list being empty at its start.
    auto doc = parse(R"({"pages": {}})");
    SaveSettingPages(*doc);
    EXPECT_EQ(doc->find("setting"), nullptr);
}

} // namespace
