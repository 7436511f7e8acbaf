// The layout document: load, save, load again keeps every member; children
// front-most first; "controls" and "dataSource" as arrays or objects; the
// "script" member kept as read; an empty document.
#include "foundation/EditMode.h"
#include "platform/json/JsonNode.h"
#include "platform/ui/Control.h"
#include "platform/ui/Scene.h"
#include "platform/ui/Shapes.h"
#include "scene/controls/VtViewPager.h"
#include "support/ThemeFixture.h"
#include "themes/ThemeCatalogue.h"
#include "themes/ThemeInfo.h"
#include "themes/ThemeLoader.h"

#include <gtest/gtest.h>

#include <memory>

using namespace vt::scene;

namespace {

// Checks what the loader makes of a layout document. Themes are written or installed into the
// test's theme folder and loaded; pages and controls are then read from the pager, or turned back
// into JSON by BuildLayoutDocument. One test goes the whole way round, load, save and load again,
// and needs the designer switch on throughout. The others load small hand-written documents and
// compare names or the page shown. The short members are references into the stage, so they show
// what a load changed there.
class LayoutTest : public ::testing::Test
{
protected:
    // controls() runs from the back to the front, so each name is put before the ones already
    // taken: C, B, A comes out as A, B, C.
    QStringList names(vt::ui::Control *parent)
    {
        QStringList out;
        for (vt::ui::Control *c : parent->controls())
            out.prepend(c->name()); // front-most first
        return out;
    }

    ThemeFixture env;
    ThemeStage stage;
    vt::ui::Scene &scene = stage.scene;
    // A reference to the pointer itself, so it follows if the stage gets another root.
    vt::ui::Layout *&root = stage.root;
    std::unique_ptr<TThemeLoader> &loader = stage.loader;
    QStringList &messages = stage.messages;
};

TEST_F(LayoutTest, LoadSaveLoadKeepsEveryMember)
{
    // Only the designer saves layouts, so only it keeps what it read.
    SetDesignerBuild(true);
    // Puts the switch back on every way out, also when an ASSERT returns in the middle of the
    // test.
    struct Back {
        ~Back() { SetDesignerBuild(false); }
    } back;
    // Installed under another name, so the save writes to a copy of the fixture theme.
    ASSERT_TRUE(env.install(QStringLiteral("Fixture"), QStringLiteral("Copy")));
    loader->loadTheme(QStringLiteral("Copy"));
    const QByteArray first = loader->BuildLayoutDocument()->toJson();
    // Has to be read before SaveTheme writes theme.vnt again, and after the load, which decides
    // what CurThemePath() points to.
    const QByteArray vntBefore = JsonNode::loadFile(CurThemePath() + "theme.vnt")->toJson();
    QString error;
    ASSERT_TRUE(loader->SaveTheme(&error)) << error.toStdString();
    loader->loadTheme(QStringLiteral("Copy"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    const QByteArray second = loader->BuildLayoutDocument()->toJson();
    EXPECT_EQ(first.toStdString(), second.toStdString());
    const auto saved = JsonNode::loadFile(CurThemePath() + "layout.jui");
    ASSERT_TRUE(saved);
    // Ties the file on disk to the document built from the reloaded scene; the line before
    // compared two documents built in memory.
    EXPECT_EQ(saved->toJson().toStdString(), second.toStdString());
    // theme.vnt member for member.
    auto vntAfter = JsonNode::loadFile(CurThemePath() + "theme.vnt");
    ASSERT_TRUE(vntAfter);
    auto before = JsonNode::parse(vntBefore);
    // Goes by the members that were there before, so the save may add others. Values are compared
    // as text.
    for (const auto &m : before->items()) {
        JsonNode *n = vntAfter->find(m->name());
        ASSERT_NE(n, nullptr) << m->name().toStdString();
        EXPECT_EQ(n->toText(), m->toText()) << m->name().toStdString();
    }
    // The script member stays as it was read, and the order of the
    // children is kept.
    ASSERT_NE(saved->find("script"), nullptr);
    // findPath takes the dot as a step down, from "script" to its "src"; find takes a name whole.
    EXPECT_EQ(saved->findPath("script.src")->toText(), QStringLiteral("script.lua"));
    JsonNode *controls = saved->findPath("layout.pages.page1.controls");
    ASSERT_NE(controls, nullptr);
    QStringList order;
    for (const auto &c : controls->items())
        order << c->find("name")->toText();
    EXPECT_EQ(order, QStringList({"Title", "Logo", "Panel", "Stage"}));
    // The writer's order inside an entry: type, then name, and the children of the panel after all
    // its other members.
    EXPECT_EQ(controls->at(0)->at(0)->name(), QStringLiteral("type"));
    EXPECT_EQ(controls->at(0)->at(1)->name(), QStringLiteral("name"));
    EXPECT_EQ(controls->at(2)->at(controls->at(2)->count() - 1)->name(), QStringLiteral("controls"));
}

TEST_F(LayoutTest, DocumentFormsAndDefaults)
{
    struct Case {
        const char *name;
        QByteArray layout;
        // "{}" still gives one page, called "page1"; otherwise the names are the keys under
        // "pages", in the order of the file.
        QStringList pages;
        // Types are read without case, so "TEXT" makes a text. With "controls" as an object the
        // key of an entry is its type, and an entry without a name makes no control.
        QStringList frontFirst; // objects of the first page
    };
    const Case cases[] = {
        {"Empty", "{}", {"page1"}, {}},
        {"Order",
         "{\"layout\":{\"pages\":{\"one\":{\"controls\":[{\"type\":\"text\",\"name\":\"A\"},"
         "{\"type\":\"TEXT\",\"name\":\"B\"},{\"type\":\"layer\",\"name\":\"C\"}]},\"two\":{}}}}",
         {"one", "two"},
         {"A", "B", "C"}},
        {"NamedEntries",
         "{\"layout\":{\"pages\":{\"p\":{\"controls\":{\"text\":{\"name\":\"T\"},\"image\":{\"name\":\"I\"}}}}}}",
         {"p"},
         {"T", "I"}},
        {"NamelessSkipped",
         "{\"layout\":{\"pages\":{\"p\":{\"controls\":[{\"type\":\"text\"},{\"type\":\"text\",\"name\":\"K\"}]}}}}",
         {"p"},
         {"K"}},
    };
    // One loader takes all the documents in turn, so each load must also clear away the pages of
    // the one before.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(env.write(c.name, {{"theme.vnt", "{\"width\":400,\"height\":300}"}, {"layout.jui", c.layout}}));
        loader->loadTheme(QString::fromLatin1(c.name));
        QStringList pages;
        for (TvtPage *p : loader->pager()->Pages())
            pages << p->name();
        EXPECT_EQ(pages, c.pages);
        EXPECT_EQ(names(loader->pager()->Pages().first()), c.frontFirst);
    }
}

TEST_F(LayoutTest, DefaultPageShowsFirst)
{
    ASSERT_TRUE(env.write("TwoPages", {{"theme.vnt", "{\"width\":400,\"height\":300,\"defaultPage\":1}"},
                                       {"layout.jui", "{\"layout\":{\"pages\":{\"a\":{},\"b\":{}}}}"}}));
    loader->loadTheme(QStringLiteral("TwoPages"));
    // Pages count from 0, so 1 is "b", the second.
    EXPECT_EQ(loader->pager()->PageIndex(), 1);
}

} // namespace
