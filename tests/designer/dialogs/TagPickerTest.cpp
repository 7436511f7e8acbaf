// The tag picker: the catalogue read in file order, the search, tags put at
// the caret (never through the clipboard), the mirror into the frame's box,
// the preview line and the icon list of pictures.
#include "designer/pickers/FrmSelectBindDS.h"
#include "designer/dialogs/PickerTheme.h"
#include "datasources/DateTimeData.h"
#include "datasources/SysInfoData.h"
#include "platform/ini/IniDocument.h"
#include "support/EventLoopWait.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSet>
#include <QTextCursor>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace designer;

namespace {

// One section for each rule of the reader: Now is taken as it stands except for its "//" line, cmd
// is left out, and a section with %s is repeated for days 1 to 15. The day replaces %s in the
// section, the key and the description, so day 3 gives the tag hi3 with "Day 3 high".
const char *const WeatherCatalogue = R"(; tags of the weather source
[Now]
curTemp=Current temperature
// hidden=Not shown
city=City name
[cmd]
Refresh=Refreshes the weather
[Forecasts Day %s]
hi%s=Day %s high
)";

class TagPickerTest : public ::testing::Test
{
protected:
    // A catalogue is found by the type name of its source, hence WeatherData.ini. The clock gets
    // none, which one test relies on.
    void SetUp() override
    {
        ASSERT_TRUE(WriteTestFile(DesignerStringsPath() + QStringLiteral("WeatherData.ini"), WeatherCatalogue));
        ASSERT_TRUE(WriteTestFile(DesignerStringsPath() + QStringLiteral("ShortcutData.ini"),
                                  "[Shortcut]\nIcon=Icon picture path\nDisplayName=Caption\n"));
        weather = theme.source("weather1");
        ASSERT_TRUE(weather);
        // Only these two labels have values, so previews can be checked for curTemp and hi3.
        weather->SetLabel(QStringLiteral("curTemp"), QStringLiteral("21"));
        weather->SetLabel(QStringLiteral("hi3"), QStringLiteral("25"));
        window.resize(800, 600);
        window.show();
    }
    // The picker is reached through a global and would outlive the test. It has to go while the
    // theme whose object and sources it was given still exists.
    void TearDown() override { delete FrmSelectBindDS(); }

    // Pass either edit or memo and null for the other. The one given is also the widget the picker
    // is opened for. The cast is needed because the two pointer types have no common type of their
    // own in a conditional.
    TFrmSelectBindDS *open(QLineEdit *edit, QPlainTextEdit *memo, const char *object)
    {
        TThemeLoader *loader = theme.loader.get();
        return ShowSelectBindDS(edit ? static_cast<QWidget *>(edit) : memo, edit, memo, theme.object(object),
                                [loader] { return loader->DataSources(); });
    }
    // Returns void because ASSERT_EQ leaves the function with a bare return. A failure ends only
    // this helper, and the calling test goes on.
    static void choose(TFrmSelectBindDS *p, const QString &source)
    {
        const auto found = p->lstDS()->findItems(source, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        p->lstDS()->setCurrentItem(found.first());
    }
    // Looks through the groups as well as the top level. Null means that the tag isn't in the tree
    // now, which the tests use to see that it was left out or filtered away.
    static QTreeWidgetItem *tag(TFrmSelectBindDS *p, const QString &name)
    {
        const auto found = p->tvTag()->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }
    static QStringList groups(TFrmSelectBindDS *p)
    {
        QStringList out;
        for (int i = 0; i < p->tvTag()->topLevelItemCount(); ++i)
            out << p->tvTag()->topLevelItem(i)->text(0);
        return out;
    }

    // The order matters: theme writes its files into the folders that env sets up, and members are
    // destroyed in reverse, so theme goes first.
    DesignerFixture env;
    PickerTheme theme;
    TvtDataSource *weather = nullptr;
    QWidget window;
};

TEST_F(TagPickerTest, TheCatalogueIsReadInFileOrderWithTheDaysUnfolded)
{
    QLineEdit box(&window);
    TFrmSelectBindDS *p = open(&box, nullptr, "Title");
    // The theme's sources by their lower-cased names.
    QStringList sources;
    for (int i = 0; i < p->lstDS()->count(); ++i)
        sources << p->lstDS()->item(i)->text();
    EXPECT_EQ(sources.size(), 3);
    EXPECT_TRUE(sources.contains(QStringLiteral("weather1")));
    choose(p, QStringLiteral("weather1"));

    // One group for Now and 15 for the forecast make 16. The cmd section must not leave even an
    // empty group.
    QStringList expected{QStringLiteral("Now")};
    for (int day = 1; day <= 15; ++day)
        expected << QStringLiteral("Forecasts Day %1").arg(day);
    EXPECT_EQ(groups(p), expected);
    QTreeWidgetItem *now = p->tvTag()->topLevelItem(0);
    ASSERT_EQ(now->childCount(), 2); // the "//" line is skipped
    EXPECT_EQ(now->child(0)->text(0), QStringLiteral("curTemp"));
    EXPECT_EQ(now->child(0)->data(0, TFrmSelectBindDS::DescRole).toString(), QStringLiteral("Current temperature"));
    // The preview text is the source's current label, here the 21 set in SetUp.
    EXPECT_EQ(now->child(0)->data(0, TFrmSelectBindDS::ValueRole).toString(), QStringLiteral("Preview: 21"));
    EXPECT_EQ(now->child(1)->text(0), QStringLiteral("city"));
    for (int day = 1; day <= 15; ++day) {
        QTreeWidgetItem *g = p->tvTag()->topLevelItem(day);
        ASSERT_EQ(g->childCount(), 1);
        EXPECT_EQ(g->child(0)->text(0), QStringLiteral("hi%1").arg(day));
        EXPECT_EQ(g->child(0)->data(0, TFrmSelectBindDS::DescRole).toString(), QStringLiteral("Day %1 high").arg(day));
    }
    EXPECT_EQ(tag(p, QStringLiteral("hi3"))->data(0, TFrmSelectBindDS::ValueRole).toString(),
              QStringLiteral("Preview: 25"));
    EXPECT_FALSE(tag(p, QStringLiteral("Refresh"))); // section "cmd"
    EXPECT_FALSE(now->isExpanded());

    // A kind without a catalogue shows an empty tree.
    choose(p, QStringLiteral("clock"));
    EXPECT_EQ(p->tvTag()->topLevelItemCount(), 0);
}

TEST_F(TagPickerTest, TheSearchWaitsHalfASecondAndMatchesNamesAndDescriptions)
{
    QLineEdit box(&window);
    TFrmSelectBindDS *p = open(&box, nullptr, "Title");
    choose(p, QStringLiteral("weather1"));
    // Remembered so that the filtered tree can be compared with it: the forecast groups have no
    // match for "TEMP" and yet must stay.
    const int all = p->tvTag()->topLevelItemCount();

    // Capitals on purpose, since the search must find curTemp regardless of case.
    p->edtSearch()->setText(QStringLiteral("TEMP"));
    EXPECT_TRUE(p->tmSearch()->isActive());
    EXPECT_EQ(p->tmSearch()->interval(), 500);
    EXPECT_TRUE(tag(p, QStringLiteral("city"))); // not yet filtered
    // Runs the event loop so that the timer can fire, and ends as soon as the tag is gone. The
    // 3000 ms are only the upper limit.
    ASSERT_TRUE(vt_test::waitUntil([&] { return !tag(p, QStringLiteral("city")); }, 3000));
    EXPECT_TRUE(tag(p, QStringLiteral("curTemp")));
    EXPECT_FALSE(tag(p, QStringLiteral("hi1")));
    // Groups stay, expanded, while a key is given.
    EXPECT_EQ(p->tvTag()->topLevelItemCount(), all);
    EXPECT_TRUE(p->tvTag()->topLevelItem(0)->isExpanded());

    // The description counts too ("high").
    p->edtSearch()->setText(QStringLiteral("HIGH"));
    ASSERT_TRUE(vt_test::waitUntil([&] { return !tag(p, QStringLiteral("curTemp")); }, 3000));
    // The name hi15 doesn't contain "high", so it can only be found by its description, "Day 15
    // high".
    EXPECT_TRUE(tag(p, QStringLiteral("hi15")));

    p->edtSearch()->clear();
    ASSERT_TRUE(vt_test::waitUntil([&] { return tag(p, QStringLiteral("city")) != nullptr; }, 3000));
    EXPECT_TRUE(tag(p, QStringLiteral("hi1")));
    // An empty key brings back the first state: all the tags, with the groups folded.
    EXPECT_FALSE(p->tvTag()->topLevelItem(0)->isExpanded());
}

TEST_F(TagPickerTest, ATagGoesToTheCaretAndIsMirroredAndPreviewed)
{
    // A known text that must still be there at the end, after every way of inserting has been
    // used.
    QApplication::clipboard()->setText(QStringLiteral("the user's clipboard"));
    QLineEdit box(QStringLiteral("Now "), &window);
    TFrmSelectBindDS *p = open(&box, nullptr, "Title");
    choose(p, QStringLiteral("weather1"));
    EXPECT_EQ(p->mm()->toPlainText(), QStringLiteral("Now "));

    // The caret stands behind the box's text, so the tag is added after "Now ". The memo holds the
    // tag itself, and the preview line shows its value.
    p->tvTagClick(tag(p, QStringLiteral("curTemp")));
    EXPECT_EQ(p->mm()->toPlainText(), QStringLiteral("Now ${weather1.curTemp}"));
    EXPECT_EQ(box.text(), QStringLiteral("Now ${weather1.curTemp}"));
    EXPECT_EQ(p->lbpre()->text(), QStringLiteral("Preview: Now 21"));

    // Into a selection in the middle: it is replaced.
    QTextCursor c = p->mm()->textCursor();
    // Selects the three letters of "Now" but not the blank after them. That blank stays between
    // the two tags, and the preview becomes "25 21".
    c.setPosition(0);
    c.setPosition(3, QTextCursor::KeepAnchor);
    p->mm()->setTextCursor(c);
    ASSERT_TRUE(tag(p, QStringLiteral("hi3")));
    p->tvTagClick(tag(p, QStringLiteral("hi3")));
    EXPECT_EQ(p->mm()->toPlainText(), box.text()) << box.text().toStdString();
    EXPECT_EQ(box.text(), QStringLiteral("${weather1.hi3} ${weather1.curTemp}"));
    EXPECT_EQ(p->lbpre()->text(), QStringLiteral("Preview: 25 21"));
    // The caret is now behind the hi3 tag, so the new blank joins the one already there and makes
    // two.
    p->btAddSpaceClick();
    EXPECT_EQ(box.text(), QStringLiteral("${weather1.hi3}  ${weather1.curTemp}")) << box.text().toStdString();

    // One undo takes back just the added blank and not the tag before it, and the box follows the
    // memo again.
    p->btundoClick();
    EXPECT_EQ(box.text(), QStringLiteral("${weather1.hi3} ${weather1.curTemp}")) << box.text().toStdString();
    p->btclearClick();
    EXPECT_EQ(box.text(), QString());
    // A group node only folds.
    QTreeWidgetItem *group = p->tvTag()->topLevelItem(0);
    p->tvTagClick(group);
    EXPECT_TRUE(group->isExpanded());
    EXPECT_EQ(box.text(), QString());

    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("the user's clipboard"));
}

TEST_F(TagPickerTest, PicturesGetTheIconListAndASecondOpeningEditsOnlyItsBox)
{
    QPlainTextEdit textBox(QStringLiteral("Hello"), &window);
    TFrmSelectBindDS *p = open(nullptr, &textBox, "Title");
    choose(p, QStringLiteral("weather1"));
    // A text object gets kind 0 and no icon list, although the source is the same weather source
    // that fills the list below.
    EXPECT_EQ(p->imgKind(), 0);
    EXPECT_FALSE(p->lboxImg()->isVisibleTo(p));

    QLineEdit pictureBox(QStringLiteral("images/old.png"), &window);
    // The second opening changes both the box and the object. A picture with a weather source
    // gives kind 1.
    p = open(&pictureBox, nullptr, "Logo");
    choose(p, QStringLiteral("weather1"));
    EXPECT_EQ(p->imgKind(), 1);
    EXPECT_TRUE(p->lboxImg()->isVisibleTo(p));
    // Sixteen rows: the current icon is row 0, and the icon of day 3 is row 3, so the row is the
    // day's number there.
    ASSERT_EQ(p->lboxImg()->count(), 16);
    EXPECT_EQ(p->lboxImg()->item(0)->text(), QStringLiteral("curWeatherIconPath"));
    EXPECT_EQ(p->lboxImg()->item(3)->text(), QStringLiteral("weatherIconPath3"));
    p->lboxImgItemClick(p->lboxImg()->item(3));
    // An icon replaces the whole text, where a tag goes to the caret: nothing of images/old.png
    // may remain. The source is written as Weather1 here, as in the theme, and not in lower case
    // as in the tags.
    EXPECT_EQ(pictureBox.text(), QStringLiteral("${Weather1.weatherIconPath3}"));
    EXPECT_EQ(textBox.toPlainText(), QStringLiteral("Hello"));

    // A shortcut gives kind 2 and a single row. DisplayName is in its catalogue too, but it's a
    // caption and not a picture.
    choose(p, QStringLiteral("launch"));
    EXPECT_EQ(p->imgKind(), 2);
    ASSERT_EQ(p->lboxImg()->count(), 1);
    EXPECT_EQ(p->lboxImg()->item(0)->text(), QStringLiteral("Icon"));
}

} // namespace

namespace {

TEST(TagCatalogue, EveryDateAndTimeTagIsALabelTheSourcePublishes)
{
    IniDocument catalogue;
    ASSERT_TRUE(catalogue.load(QStringLiteral(VT_BIN_DIR "/Designer/Res/Strings/DateTimeData.ini")));
    QSet<QString> published;
    DateTimeLabels labels;
    // Only the keys are collected, and the values are ignored. The check goes one way: a label may
    // lack a tag, but a tag without a label would never get a value.
    labels.update(DateTimeSettings{}, [&published](const QString &key, const QString &) { published.insert(key); });
    int tags = 0;
    for (const QString &section : catalogue.sectionNames())
        for (const QString &key : catalogue.keys(section)) {
            ++tags;
            EXPECT_TRUE(published.contains(key.trimmed())) << key.toStdString();
        }
    // Without this, an empty catalogue would pass, as the loop would check nothing.
    EXPECT_GT(tags, 0);
}

} // namespace

namespace {

// The default theme shows the computer's figures: their tags must be offered,
// and each must name a label the source really publishes.
TEST(TagCatalogue, TheSystemCatalogueListsExactlyTheSourcesLabels)
{
    IniDocument catalogue;
    ASSERT_TRUE(catalogue.load(QStringLiteral(VT_BIN_DIR "/Designer/Res/Strings/SysInfoData.ini")));
    QSet<QString> published;
    SysInfoLabels labels(QStringLiteral("/"), [] { return 1.6e9; });
    labels.update([&published](const QString &key, const QString &) { published.insert(key); });
    QSet<QString> listed;
    for (const QString &section : catalogue.sectionNames())
        for (const QString &key : catalogue.keys(section)) {
            // Checked before the insert, because a set swallows repeats and the comparison below
            // couldn't show them.
            EXPECT_FALSE(listed.contains(key.trimmed())) << "listed twice: " << key.toStdString();
            listed.insert(key.trimmed());
        }
    // A QSet has no fixed order, so both sides are sorted before they are compared. Equality
    // covers both directions: no tag without a label and no label without a tag.
    QStringList want = published.values(), got = listed.values();
    want.sort();
    got.sort();
    EXPECT_EQ(got, want);
    // Pins the number as well. A label dropped from the source and the catalogue together would
    // leave the two equal and show up only here.
    EXPECT_EQ(got.size(), 34);
}

} // namespace
