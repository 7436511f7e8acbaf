// The theme tree of the designer: what selecting each kind of node shows,
// the tree menu, new pages and setting pages, delete, clone, front and back,
// dragging a node to another parent, the check box, the ratio box and the
// log.
#include "designer/tree/SmallTheme.h"

#include "datasources/DataSource.h"
#include "designer/canvas/DesignCanvas.h"
#include "designer/canvas/RatioBar.h"
#include "designer/canvas/Selection.h"
#include "designer/frames/Propertys.h"
#include "platform/ui/Control.h"
#include "scene/controls/VtControls.h"
#include "scene/controls/VtViewPager.h"
#include "themes/ProgramConfig.h"
#include "themes/SettingPage.h"
#include "themes/ThemeCatalogue.h"
#include "themes/ThemeInfo.h"

#include <QAction>
#include <QComboBox>
#include <QListWidget>
#include <QMenu>
#include <QRegularExpression>
#include <QTimer>
#include <QTreeWidgetItemIterator>

#include <functional>
#include <QToolButton>

using designer::TDesignTreeItem;
namespace tree = designer::tree;

namespace {

// Each test gets its own form over a fresh copy of the small theme, so a test may delete, move or
// save at will. The tests drive the tree as a user would, selecting nodes by their text, then
// calling the tree functions or changing a widget, and compare three views of the result: the
// nodes, the loader's objects, and the panel or selection frame.
class TreeTest : public ::testing::Test
{
protected:
    // Must stay declared before small, whose constructor takes it and clears its asker. Members
    // are destroyed in reverse order, so the form also goes before the fixture it runs in.
    DesignerFixture env;
    SmallThemeForm small{env};
    designer::TFrmQuillmark &form() { return *small.form; }
    // The object in the property panel at this moment, asked for anew on each call. For group
    // nodes the tests look at isTreeNode instead.
    QObject *shown() { return form().propertyPanel()->Shown().obj(); }
};

// One selection has to reach the panel, the frame, the active page and the data source strip
// together. The table covers the first two for each kind of node, the lines after it the other
// two.
TEST_F(TreeTest, SelectingANodeShowsWhatItStandsFor)
{
    const struct
    {
        QString node;
        QString shownName; // objectName of what the panel shows; "-" a group node
        // True just for the visual objects, Image1 and Caption. A page, a data source and a group
        // have nothing on the canvas to put a frame round.
        bool frame;        // the selection frame is shown
    } cases[] = {
        {"Image1", "Image1", true}, {"Page3", "page3", false},   {"DateTime", "DateTime", false},
        {"Data Sources", "-", false}, {"Settings", "-", false}, {"Caption", "Caption", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.node.toStdString());
        small.select(c.node);
        // A group stands for no object, so there is no objectName to compare and the panel's own
        // mark is checked.
        if (c.shownName == QLatin1String("-")) {
            EXPECT_TRUE(form().propertyPanel()->Shown().isTreeNode);
        } else {
            ASSERT_NE(shown(), nullptr);
            EXPECT_EQ(shown()->objectName(), c.shownName);
        }
        EXPECT_EQ(form().canvas()->selectionObj()->isVisible(), c.frame);
        // The selection must let go of its object too, not just hide the frame, or later edits
        // could still reach the object selected before.
        EXPECT_EQ(form().selection()->object() != nullptr, c.frame);
    }
    // A page node makes its page the active one; an object's page follows too.
    small.select(QStringLiteral("Page3"));
    // The last case left Caption on page1 selected, so this is a real change of page, and
    // selecting Front below has to change it back.
    EXPECT_EQ(form().ThemeLoader()->ActivePage()->objectName(), QStringLiteral("page3"));
    small.select(QStringLiteral("Front"));
    EXPECT_EQ(form().ThemeLoader()->ActivePage()->objectName(), QStringLiteral("page1"));
    // A data source is selected in the strip as well.
    small.select(QStringLiteral("System"));
    ASSERT_NE(form().lboxDS()->currentItem(), nullptr);
    EXPECT_EQ(form().lboxDS()->currentItem()->text(), QStringLiteral("System"));
    small.select(QStringLiteral("Settings"));
    EXPECT_TRUE(form().propertyPanel()->Shown().isTreeNode);
    small.select(QStringLiteral("Date and time"));
    EXPECT_NE(qobject_cast<TSettingPage *>(shown()), nullptr);
}

TEST_F(TreeTest, TheTreeMenuShowsTheItemsOfTheNodeKind)
{
    // The names stand in the order of the menu's actions, since the lists are compared as a whole.
    // A page offers everything an object does except miClone.
    const struct
    {
        QString node;
        QStringList visible;
    } cases[] = {
        {"Theme - Small", {"miNewPage"}},
        {"Layout", {"miNewPage"}},
        {"Page1", {"miNewPage", "miDv2", "miBringtofront", "miSenttoback", "miDelete"}},
        {"Front", {"miNewPage", "miDv2", "miBringtofront", "miSenttoback", "miDelete", "miClone"}},
        {"DateTime", {"miDelete"}},
        {"Data Sources", {}},
        {"Settings", {"miNewSettingpage"}},
        {"Date and time", {"miNewSettingpage", "miDelete"}},
    };
    auto *tv = static_cast<designer::TDesignTree *>(form().tvObj());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.node.toStdString());
        small.select(c.node);
        // A kind without items has no menu to show at all.
        EXPECT_EQ(tv->pmTvPopup(), !c.visible.isEmpty());
        QStringList visible;
        // Items that do not fit the node are hidden, not removed from the menu, so the visible
        // ones have to be filtered out here.
        for (QAction *a : tv->pmTv()->actions())
            if (a->isVisible())
                visible << a->objectName();
        EXPECT_EQ(visible, c.visible);
    }
}

TEST_F(TreeTest, NewPageTakesTheFirstFreeNumber)
{
    small.select(QStringLiteral("Layout"));
    TDesignTreeItem *made = tree::NewPage(form());
    ASSERT_NE(made, nullptr);
    // A page made in the designer shows its object name as it is, in lower case. After a load the
    // node reads "Page2", as the list at the end of this test shows.
    EXPECT_EQ(made->text(0), QStringLiteral("page2"));
    EXPECT_EQ(made->object->objectName(), QStringLiteral("page2"));
    EXPECT_EQ(made->tag, 7002);
    EXPECT_EQ(form().tvObj()->currentItem(), made);
    EXPECT_EQ(form().ThemeLoader()->ActivePage(), made->object.data());
    // With page1 and page3 there, the first call filled the gap at 2. Now 1, 2 and 3 are taken, so
    // the next free number is 4.
    EXPECT_EQ(tree::NewPage(form())->object->objectName(), QStringLiteral("page4"));
    EXPECT_EQ(form().ThemeLoader()->pager()->PageCount(), 4);
    // A new page is saved and read back.
    small.saveAndReload();
    EXPECT_EQ(form().ThemeLoader()->pager()->PageCount(), 4);
    // The file keeps the order in which the pages were added, not that of their numbers: page2
    // came after page3 and stays behind it.
    EXPECT_EQ(small.childTexts(QStringLiteral("Layout")),
              (QStringList{"Page1", "Page3", "Page2", "Page4"}));
}

TEST_F(TreeTest, NewSettingPageIsNamedAfterTheFirstFreeNumber)
{
    small.select(QStringLiteral("Settings"));
    // The list is reached through a free function and may already hold pages, such as "Date and
    // time", so the test counts from here and not from zero.
    const size_t before = SettingPageList().size();
    TDesignTreeItem *first = tree::NewSettingPage(form());
    // The second call has to see the name the first one took, or both pages would be called
    // SettingPage1.
    TDesignTreeItem *second = tree::NewSettingPage(form());
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->text(0), QStringLiteral("SettingPage1"));
    EXPECT_EQ(second->text(0), QStringLiteral("SettingPage2"));
    EXPECT_EQ(SettingPageList().size(), before + 2);
    // Delete takes it out of the list again.
    small.select(QStringLiteral("SettingPage1"));
    tree::Delete(form());
    EXPECT_EQ(SettingPageList().size(), before + 1);
    EXPECT_EQ(small.node(QStringLiteral("SettingPage1")), nullptr);
}

TEST_F(TreeTest, DeletingAPageRemovesItAndTheOnlyPageIsEmptied)
{
    TThemeLoader *loader = form().ThemeLoader();
    small.select(QStringLiteral("Page3"));
    // Taken before the delete, while Page3 still has a row to look above. This very item must be
    // the current one afterwards.
    QTreeWidgetItem *above = form().tvObj()->itemAbove(small.node(QStringLiteral("Page3")));
    tree::Delete(form());
    EXPECT_EQ(loader->pager()->PageCount(), 1);
    EXPECT_EQ(small.node(QStringLiteral("Page3")), nullptr);
    // Other lies on page3, so its node and its entry in the loader have to go along with the page.
    EXPECT_EQ(small.node(QStringLiteral("Other")), nullptr);
    EXPECT_EQ(loader->FindObject(QStringLiteral("Other")), nullptr);
    EXPECT_EQ(form().tvObj()->currentItem(), above);

    // The last page stays, emptied; only its objects leave the lists: the
    // data sources still answer as command targets.
    small.select(QStringLiteral("Image1"));
    small.select(QStringLiteral("Page1"));
    tree::Delete(form());
    EXPECT_EQ(loader->pager()->PageCount(), 1);
    ASSERT_NE(small.node(QStringLiteral("Page1")), nullptr);
    EXPECT_EQ(small.node(QStringLiteral("Page1"))->childCount(), 0);
    // Nodes and controls are separate lists, so an empty node does not prove an empty page. Both
    // are checked.
    EXPECT_TRUE(loader->pager()->Pages().first()->controls().isEmpty());
    for (const char *gone : {"Front", "Image1", "Caption", "Turned", "Inside", "Back"})
        EXPECT_EQ(loader->FindObject(QString::fromLatin1(gone)), nullptr) << gone;
    EXPECT_NE(loader->FindObject(QStringLiteral("DateTime")), nullptr);
    EXPECT_NE(loader->GetCmdIntfObj(QStringLiteral("DateTime")), nullptr);
    EXPECT_NE(loader->GetDSbyName(QStringLiteral("System")), nullptr);
    EXPECT_FALSE(form().canvas()->selectionObj()->isVisible());
}

TEST_F(TreeTest, DeletingObjectsAndDataSources)
{
    TThemeLoader *loader = form().ThemeLoader();
    small.select(QStringLiteral("Image1"));
    tree::Delete(form());
    EXPECT_EQ(loader->FindObject(QStringLiteral("Image1")), nullptr);
    // Caption is a child of Image1. Deleting the parent must take the child out of the loader and
    // the tree as well, or its name would still be found.
    EXPECT_EQ(loader->FindObject(QStringLiteral("Caption")), nullptr);
    EXPECT_EQ(small.node(QStringLiteral("Caption")), nullptr);
    // The row above is selected, and the frame goes over its object.
    EXPECT_EQ(form().tvObj()->currentItem()->text(0), QStringLiteral("Front"));
    EXPECT_EQ(form().selection()->object(), small.control(QStringLiteral("Front")));

    small.select(QStringLiteral("DateTime"));
    tree::Delete(form());
    EXPECT_EQ(loader->GetDSbyName(QStringLiteral("DateTime")), nullptr);
    // The small theme has two data sources, so after DateTime only System may remain in the strip.
    EXPECT_EQ(form().lboxDS()->count(), 1);
    EXPECT_EQ(form().lboxDS()->item(0)->text(), QStringLiteral("System"));

    // The theme and layout nodes are never deleted.
    small.select(QStringLiteral("Layout"));
    tree::Delete(form());
    EXPECT_NE(small.node(QStringLiteral("Layout")), nullptr);

    // Loading from disk shows that the deletions reached the saved theme and not just the open
    // form.
    small.saveAndReload();
    EXPECT_EQ(small.node(QStringLiteral("Image1")), nullptr);
    EXPECT_EQ(small.node(QStringLiteral("DateTime")), nullptr);
    EXPECT_NE(small.node(QStringLiteral("Front")), nullptr);
}

TEST_F(TreeTest, CloneCopiesTheObjectAndItsChildrenUnderFreeNames)
{
    small.select(QStringLiteral("Image1"));
    TDesignTreeItem *copy = tree::Clone(form());
    ASSERT_NE(copy, nullptr);
    // Image1 is taken, so the copy counts on to Image2.
    EXPECT_EQ(copy->text(0), QStringLiteral("Image2"));
    EXPECT_EQ(form().tvObj()->currentItem(), copy);
    vt::ui::Control *c = small.control(QStringLiteral("Image2"));
    ASSERT_NE(c, nullptr);
    // The original is at (100, 50). The copy is moved by 4 both ways, to (104, 54), and so does
    // not cover it exactly.
    EXPECT_EQ(c->left(), 104);
    EXPECT_EQ(c->top(), 54);
    EXPECT_EQ(c->width(), 120);
    ASSERT_EQ(copy->childCount(), 1);
    // The copied child is not named after Caption: it gets the free name Text1. The original keeps
    // its own, so both can be found after the reload below.
    EXPECT_EQ(copy->child(0)->text(0), QStringLiteral("Text1"));
    EXPECT_EQ(c->controls().size(), 1);
    // The copy is the front-most object of the page, first among the nodes.
    EXPECT_EQ(small.node(QStringLiteral("Page1"))->child(0), copy);
    small.saveAndReload();
    ASSERT_NE(small.control(QStringLiteral("Image2")), nullptr);
    EXPECT_EQ(small.control(QStringLiteral("Image2"))->left(), 104);
    EXPECT_NE(small.control(QStringLiteral("Text1")), nullptr);
    EXPECT_NE(small.control(QStringLiteral("Caption")), nullptr);
}

// Controls and nodes run in opposite directions. A page's controls go from back to front, so the
// front-most is last, while its nodes go from front to back, so the front-most is first. Every
// move has to change both lists.
TEST_F(TreeTest, FrontAndBackMoveTheControlAndItsNode)
{
    small.select(QStringLiteral("Back"));
    tree::BringToFront(form(), true);
    vt::ui::Control *page = small.control(QStringLiteral("Back"))->parentControl();
    EXPECT_EQ(page->controls().last()->name(), QStringLiteral("Back"));
    EXPECT_EQ(small.childTexts(QStringLiteral("Page1")).first(), QStringLiteral("Back"));
    EXPECT_EQ(form().tvObj()->currentItem()->text(0), QStringLiteral("Back"));
    tree::BringToFront(form(), false);
    EXPECT_EQ(page->controls().first()->name(), QStringLiteral("Back"));
    EXPECT_EQ(small.childTexts(QStringLiteral("Page1")).last(), QStringLiteral("Back"));

    // A page moves among the pages.
    small.select(QStringLiteral("Page3"));
    tree::BringToFront(form(), true);
    // Pages do not follow the order of controls: the page brought to the front is first in the
    // pager and first among the nodes.
    EXPECT_EQ(form().ThemeLoader()->pager()->Pages().first()->objectName(), QStringLiteral("page3"));
    EXPECT_EQ(small.childTexts(QStringLiteral("Layout")), (QStringList{"Page3", "Page1"}));
}

TEST_F(TreeTest, WhereANodeMayBeDropped)
{
    // An object may go into another object or onto a page, also one on another page. Caption is
    // refused as a target for Image1 because it lies inside it, and the drop would make a loop.
    // Pages and data sources do not go into objects or pages at all.
    const struct
    {
        QString dragged;
        QString target;
        bool allowed;
    } cases[] = {
        {"Front", "Back", true},          {"Front", "Page3", true},      {"Image1", "Caption", false},
        {"Image1", "Image1", false},      {"Front", "Theme - Small", false}, {"Front", "Layout", false},
        {"Front", "Data Sources", false}, {"DateTime", "Page1", false},  {"Page3", "Back", false},
        {"Caption", "Turned", true},      {"Front", "Date and time", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE((c.dragged + QStringLiteral(" -> ") + c.target).toStdString());
        EXPECT_EQ(designer::CanDropTreeNode(small.node(c.dragged), small.node(c.target)), c.allowed);
    }
}

TEST_F(TreeTest, AReparentedObjectKeepsItsPlaceOnTheScreenAndComesToTheFront)
{
    const struct
    {
        QString object;
        // Three kinds of move: within a page, to another page, and into the turned layer. Caption
        // must make up for leaving Image1, which is at (100, 50), and Image1 needs a place that
        // looks the same through the 30 degree turn. Caption goes first, so Image1 is moved
        // without it.
        QString target;
    } cases[] = {{"Front", "Back"}, {"Caption", "Page3"}, {"Image1", "Turned"}};
    for (const auto &c : cases) {
        SCOPED_TRACE((c.object + QStringLiteral(" -> ") + c.target).toStdString());
        vt::ui::Control *obj = small.control(c.object);
        // The top left corner in absolute coordinates. The position within the parent has to
        // change with the parent, so only this point can be compared.
        const QPointF seen = obj->localToAbsolute(QPointF(0, 0));
        ASSERT_TRUE(tree::Reparent(form(), small.node(c.object), small.node(c.target)));
        const QPointF after = obj->localToAbsolute(QPointF(0, 0));
        // The way into the new parent and back goes through floating point sums, with a rotation
        // for Turned, hence the small tolerance.
        EXPECT_NEAR(after.x(), seen.x(), 0.01);
        EXPECT_NEAR(after.y(), seen.y(), 0.01);
        EXPECT_EQ(obj->parentControl()->controls().last(), obj);
        EXPECT_EQ(small.childTexts(c.target).first(), c.object);
    }
    // The new places are saved.
    const QPointF frontAt = small.control(QStringLiteral("Front"))->position()->point();
    small.saveAndReload();
    vt::ui::Control *front = small.control(QStringLiteral("Front"));
    ASSERT_NE(front, nullptr);
    EXPECT_EQ(front->parentControl()->name(), QStringLiteral("Back"));
    EXPECT_EQ(front->position()->point(), frontAt);
    EXPECT_EQ(small.control(QStringLiteral("Caption"))->findAncestor<vt::scene::TvtPage>()->objectName(),
              QStringLiteral("page3"));
}

TEST_F(TreeTest, AfterADragToAnotherParentTheTreeTheFrameAndThePanelShowTheMovedObject)
{
    const struct
    {
        QString object;
        // The moves build on each other. Front goes into Back, Back then carries Front into
        // Turned, and at the end Caption comes from page3, where Image1 took it, into Front, three
        // levels deep.
        QString target;
    } cases[] = {{"Front", "Back"}, {"Image1", "Page3"}, {"Back", "Turned"}, {"Caption", "Front"}};
    for (const auto &c : cases) {
        SCOPED_TRACE((c.object + QStringLiteral(" -> ") + c.target).toStdString());
        small.select(c.object);
        vt::ui::Control *obj = small.control(c.object);
        // Makes sure the object was current before the move. Without this the checks below could
        // not tell kept from newly set.
        ASSERT_EQ(form().NowYObj(), obj);
        ASSERT_TRUE(tree::Reparent(form(), small.node(c.object), small.node(c.target)));
        // Moving a node means taking it out of the tree, which can shift the current row. Row,
        // current object, frame and panel must all be on the moved object again.
        EXPECT_EQ(form().tvObj()->currentItem(), small.node(c.object));
        EXPECT_EQ(form().NowYObj(), obj);
        EXPECT_EQ(form().NowYControl(), obj);
        EXPECT_EQ(form().selection()->object(), obj);
        EXPECT_EQ(shown(), obj);
    }
    // Another node current (a page): it stays current, and no object is.
    small.select(QStringLiteral("Page1"));
    // Here the moved node is not the current one, so the move must not pull the selection over to
    // Front.
    ASSERT_TRUE(tree::Reparent(form(), small.node(QStringLiteral("Front")), small.node(QStringLiteral("Page1"))));
    EXPECT_EQ(form().tvObj()->currentItem(), small.node(QStringLiteral("Page1")));
    EXPECT_EQ(form().NowYObj(), nullptr);
    EXPECT_FALSE(form().canvas()->selectionObj()->isVisible());
}

TEST_F(TreeTest, EveryObjectFindsItsOwnNodeAfterEachChangeOfTheTree)
{
    // Each object's node, as the tree shows it, against the node found from
    // the object.
    const auto allFound = [this]() -> ::testing::AssertionResult {
        for (QTreeWidgetItemIterator it(form().tvObj()); *it; ++it) {
            TDesignTreeItem *node = designer::asDesignItem(*it);
            // Groups have no object to look up, and the theme node is left out of the check.
            if (!node || !node->object || node->kind == QLatin1String(designer::KindTheme))
                continue;
            if (form().nodeOf(node->object) != node)
                return ::testing::AssertionFailure() << "the node of " << node->text(0).toStdString() << " is not found";
        }
        return ::testing::AssertionSuccess();
    };
    EXPECT_TRUE(allFound());
    // The steps run one after another on the same form, each on the tree the last one left. They
    // look up nodes by text when they run, because a pointer taken earlier may not outlive a
    // delete or the load.
    const struct
    {
        const char *step;
        std::function<void()> run;
    } steps[] = {
        {"a drag to another parent",
         [this] { tree::Reparent(form(), small.node(QStringLiteral("Image1")), small.node(QStringLiteral("Back"))); }},
        {"a clone", [this] { small.select(QStringLiteral("Image1")); tree::Clone(form()); }},
        {"a delete", [this] { small.select(QStringLiteral("Caption")); tree::Delete(form()); }},
        {"front and back", [this] { small.select(QStringLiteral("Back")); tree::BringToFront(form(), false); }},
        {"an emptied page", [this] { tree::ClearPage(form(), small.node(QStringLiteral("Page3"))); }},
        {"a new page", [this] { small.select(QStringLiteral("Layout")); tree::NewPage(form()); }},
        {"a load", [this] { small.saveAndReload(); }},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.step);
        s.run();
        EXPECT_TRUE(allFound());
    }
    // A freed object has no node, and its node's address finds nothing.
    vt::ui::Control *other = small.control(QStringLiteral("Inside"));
    ASSERT_NE(other, nullptr);
    small.select(QStringLiteral("Inside"));
    tree::Delete(form());
    EXPECT_EQ(small.node(QStringLiteral("Inside")), nullptr);
    // By now only the address is left, so nodeOf has to answer without looking at the object
    // behind it.
    EXPECT_EQ(form().nodeOf(other), nullptr);
}

TEST_F(TreeTest, TheCheckBoxIsTheVisibilityOfAnObject)
{
    TDesignTreeItem *front = small.node(QStringLiteral("Front"));
    // Setting the mark is all that is done here. The form has to notice the change itself and pass
    // it on to the control.
    front->setCheckState(0, Qt::Unchecked);
    EXPECT_FALSE(small.control(QStringLiteral("Front"))->isControlVisible());
    front->setCheckState(0, Qt::Checked);
    EXPECT_TRUE(small.control(QStringLiteral("Front"))->isControlVisible());
    // Nodes without a visual object change only their mark.
    small.node(QStringLiteral("Theme - Small"))->setCheckState(0, Qt::Unchecked);
    small.node(QStringLiteral("DateTime"))->setCheckState(0, Qt::Unchecked);
    EXPECT_TRUE(small.control(QStringLiteral("Front"))->isControlVisible());
    // Unchecking the node must not switch the data source off: its mark has no bearing on
    // GetEnabled.
    EXPECT_TRUE(qobject_cast<TvtDataSource *>(form().ThemeLoader()->GetDSbyName(QStringLiteral("DateTime")))
                    ->GetEnabled());
}

TEST_F(TreeTest, UniqueNamesGoOnCountingHoweverManyAreTaken)
{
    // A bare tree without a form is enough, since the name functions work on the items' texts
    // alone.
    QTreeWidget tree;
    for (int i = 1; i <= 1500; ++i)
        designer::AddTreeItem(&tree, nullptr, QStringLiteral("text") + QString::number(i), QStringLiteral("yobj"),
                              nullptr, QString(), 0);
    // The items are called "text" and the name asked for is "Text". Case is ignored, so 1 to 1500
    // count as taken and 1501 is the first free number. With case respected the answer would be
    // Text1.
    EXPECT_EQ(designer::GetUnqNameByTree(&tree, QStringLiteral("Text"), 1), QStringLiteral("Text1501"));
    EXPECT_EQ(designer::GetUnqNameByTree(&tree, QStringLiteral("Image"), 1), QStringLiteral("Image1"));
    EXPECT_TRUE(designer::TreeViewHasText(&tree, QStringLiteral("TEXT7")));
    // Case is ignored but blanks are not: a leading space makes it another name.
    EXPECT_FALSE(designer::TreeViewHasText(&tree, QStringLiteral(" text7")));
}

TEST_F(TreeTest, TheRatioBoxListsTheLayoutsAndSwitchesAfterADelay)
{
    TvtThemeInfo info;
    info.defWidth = 1280;
    info.defHeight = 800;
    info.strRatio = QStringLiteral("16:10");
    info.defRatio = 1.6f;
    TSubLayoutInfo sub;
    sub.fileName = QStringLiteral("layout_16x9.jui");
    sub.strRatio = QStringLiteral("16:9");
    sub.ratio = 16.0f / 9.0f;
    TSubLayoutInfo odd;
    odd.fileName = QStringLiteral("layout_5x2.jui");
    odd.strRatio = QStringLiteral("5:2");
    odd.ratio = 2.5f;
    QStringList texts;
    // Each entry keeps the theme's width of 1280 and works out its height from the ratio: 1280 /
    // (16 / 9) = 720 and 1280 / 2.5 = 512. The theme's own layout comes first, the item for adding
    // one last.
    for (const designer::RRatioItem &item : designer::ThemeRatioItems(info, {sub, odd}))
        texts << item.text;
    EXPECT_EQ(texts, (QStringList{"Screen ratio 16:10 (1280x800)", "Screen ratio 16:9 (1280x720)",
                                  "Screen ratio 5:2 (1280x512)", "Add screen ratio..."}));

    // The form's box: the theme's own layouts; the last item cancelled
    // returns to the layout shown without loading.
    QComboBox *box = form().canvas()->cbbRatio();
    // Index 0 is the theme's own layout, 1 the 16:9 variant and 2 the item for adding a ratio. The
    // indexes set below rely on this order.
    ASSERT_EQ(box->count(), 3);
    EXPECT_EQ(box->currentIndex(), 0);
    EXPECT_FALSE(form().canvas()->sbtRemoveRatio()->isVisible());
    int dialogs = 0;
    // Takes the place of the real dialog, so no window waits for a user, and counts how often it
    // was asked for.
    form().ratio()->newRatioDialog = [&dialogs] {
        ++dialogs;
        return QString();
    };
    // Kept to compare later: the same page object afterwards shows that the theme was not loaded
    // again.
    QObject *pageBefore = form().ThemeLoader()->pager()->Pages().first();
    box->setCurrentIndex(2);
    EXPECT_EQ(dialogs, 1);
    // The dialog has already been asked for when setCurrentIndex returns, but the box may go back
    // to index 0 a little later, so this is waited for.
    EXPECT_TRUE(vt_test::waitUntil([box] { return box->currentIndex() == 0; }, 2000));
    EXPECT_EQ(form().ThemeLoader()->pager()->Pages().first(), pageBefore);

    // A layout item loads the whole theme with it once the timer is up.
    box->setCurrentIndex(1);
    EXPECT_TRUE(form().ratio()->tmd()->isActive());
    // Choosing the item just starts the timer. The old layout must still be in use here, or the
    // switch came without the delay.
    EXPECT_EQ(CurLayoutFileName.compare(QLatin1String("layout_16x9.jui"), Qt::CaseInsensitive) == 0, false);
    EXPECT_TRUE(vt_test::waitUntil(
        [] { return CurLayoutFileName.compare(QLatin1String("layout_16x9.jui"), Qt::CaseInsensitive) == 0; }, 3000));
    // The load must leave the box on the chosen layout and not put it back to the first item.
    EXPECT_EQ(form().canvas()->cbbRatio()->currentIndex(), 1);
    // Front is not part of the 16:9 layout, so its absence shows that the tree was filled from the
    // other file.
    EXPECT_EQ(small.node(QStringLiteral("Front")), nullptr);
}

TEST_F(TreeTest, TheLogKeepsTheLast1001Lines)
{
    form().lboxLog()->clear();
    for (int i = 0; i < 1005; ++i)
        form().PrintLog(QStringLiteral("line %1").arg(i));
    ASSERT_EQ(form().lboxLog()->count(), 1001);
    EXPECT_TRUE(form().lboxLog()->item(0)->text().endsWith(QStringLiteral(": line 4")));
    EXPECT_TRUE(form().lboxLog()->item(1000)->text().endsWith(QStringLiteral(": line 1004")));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\[\\d\\d:\\d\\d:\\d\\d\\]: line 4$"))
                    .match(form().lboxLog()->item(0)->text())
                    .hasMatch());
}

} // namespace
