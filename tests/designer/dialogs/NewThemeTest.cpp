// The New Theme and new-ratio dialogs: ratio texts, free names, cleaned
// folder names, the files written and the layouts of other ratios.
#include "designer/DesignerTestFixture.h"
#include "designer/dialogs/FrmCreateTheme.h"
#include "designer/dialogs/ScreenRatio.h"
#include "platform/json/JsonNode.h"
#include "support/PrivateHome.h"
#include "themes/ProgramConfig.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QSpinBox>

#include "designer/canvas/RatioBar.h"
#include "themes/ThemeCatalogue.h"
#include "themes/ThemeInfo.h"

#include <gtest/gtest.h>

using namespace designer;

namespace {

// RatioText divides both sides by their greatest common divisor and puts the given separator
// between them. 1920x1080 has the divisor 120 and so reads 16:9.
TEST(ScreenRatioTest, RatioTexts)
{
    struct Case
    {
        int a, b;
        const char *text;
    };
    // Two rows differ from plain division. 1280x800 would reduce to 8:5 but has to read 16:10, and
    // its upright twin 10:16. A pair of zeros has no divisor to divide by and stays 0:0. With one
    // zero the other side is the divisor, so 0 and 5 give 0:1. The rest reduce exactly, however
    // odd the result: 1366x768 has the divisor 2 and gives 683:384.
    const Case cases[] = {
        {1920, 1080, "16:9"}, {1280, 800, "16:10"}, {800, 1280, "10:16"}, {1024, 768, "4:3"},
        {1366, 768, "683:384"}, {0, 0, "0:0"}, {0, 5, "0:1"}, {2560, 1080, "64:27"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RatioText(c.a, c.b, QStringLiteral(":")), QString::fromLatin1(c.text)) << c.a << "x" << c.b;
    // The separator is the caller's choice, and 8 to 5 turns into 16 and 10 with this one too.
    EXPECT_EQ(RatioText(1920, 1200, QStringLiteral("x")), QStringLiteral("16x10"));
    // The sign is dropped, so a negative side can't turn the divisor negative. With a zero the
    // other number is the answer, which is where Euclid's steps end.
    EXPECT_EQ(Gcd(-12, 18), 6);
    EXPECT_EQ(Gcd(7, 0), 7);
}

TEST(ScreenRatioTest, ScreensAreNamedAsTheyAreSold)
{
    struct Case
    {
        int w, h;
        const char *name;
    };
    // Here nearness counts, not the exact fraction. 2560x1080 is 2.370 and 3440x1440 is 2.389, and
    // both go by 21:9, which is 2.333. 1366x768 is 1.7786 against 1.7778 for 16:9. RatioText gives
    // 64:27 and 683:384 for the same sizes. 1000x100 is near no common screen and keeps its
    // reduced 10:1, and a zero side gives an empty name where RatioText gives 0:1.
    const Case cases[] = {
        {2560, 1080, "21:9"}, {3440, 1440, "21:9"}, {1920, 1080, "16:9"}, {1366, 768, "16:9"},
        {1920, 1200, "16:10"}, {1600, 1200, "4:3"},  {1280, 1024, "5:4"},  {5120, 1440, "32:9"},
        {1080, 1920, "9:16"},  {1000, 100, "10:1"},  {0, 768, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ScreenRatioName(c.w, c.h), QString::fromLatin1(c.name)) << c.w << "x" << c.h;
}

// The ratio box names a layout file's ratio the same way.
TEST(ScreenRatioTest, TheRatioBoxNamesLayoutsAsScreensAreSold)
{
    // The layout's own ratio text is the raw 2560:1080, so the 21:9 expected below can't be a copy
    // of it.
    TvtThemeInfo info;
    info.defWidth = 2560;
    info.defHeight = 1440;
    info.strRatio = QStringLiteral("16:9");
    TSubLayoutInfo wide;
    wide.fileName = QStringLiteral("layout_2560x1080.jui");
    wide.strRatio = QStringLiteral("2560:1080");
    wide.w = 2560;
    wide.h = 1080;
    wide.ratio = 2560.0f / 1080.0f;
    const QList<RRatioItem> items = ThemeRatioItems(info, {wide});
    // The theme's own ratio comes first and the layout second. The size is asserted before
    // items[1] is read, since an index past the end would stop the whole test program.
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[1].text, QStringLiteral("Screen ratio 21:9 (2560x1080)"));
    // A theme without a ratio text of its own: named by its size.
    info.strRatio.clear();
    // With no layouts and no ratio text, the first entry is worked out from defWidth and
    // defHeight: 2560 and 1440 share 160, which leaves 16:9.
    EXPECT_EQ(ThemeRatioItems(info, {}).first().text, QStringLiteral("Screen ratio 16:9 (2560x1440)"));
}

// Each test gets a fresh fixture, so the list of messages starts empty. The dialog is deleted in
// TearDown, while the env member it works in still exists.
class NewThemeTest : public ::testing::Test
{
protected:
    // Builds the dialog on the disk as it stands at that moment, so a test prepares its folders
    // and presets first. Call it once per test, because TearDown deletes only the dialog held
    // last.
    TFrmCreateTheme *make()
    {
        dialog = new TFrmCreateTheme;
        // The tests read ThemeName, the result and the boxes after OK has closed the dialog, so
        // closing must not delete it.
        dialog->setAttribute(Qt::WA_DeleteOnClose, false);
        // Messages are collected rather than shown, as a message box would wait for a user.
        dialog->message = [this](const QString &text) { said << text; };
        return dialog;
    }
    void TearDown() override { delete dialog.data(); }

    DesignerFixture env;
    // A QPointer turns null when its dialog is deleted elsewhere, so the delete in TearDown can't
    // hit the same object twice.
    QPointer<TFrmCreateTheme> dialog;
    QStringList said;
};

TEST_F(NewThemeTest, ProposesTheFirstFreeNameAndCleansTheTypedOne)
{
    // Both folders must exist before make(), because the proposal is already in the box when the
    // dialog has been built. NewTheme and NewTheme1 are taken, which leaves NewTheme2.
    QDir().mkpath(ThemesPath() + QStringLiteral("NewTheme"));
    QDir().mkpath(ThemesPath() + QStringLiteral("NewTheme1"));
    EXPECT_EQ(make()->edtName()->text(), QStringLiteral("NewTheme2"));
    EXPECT_FALSE(dialog->edtAuthor()->text().isEmpty());

    struct Case
    {
        const char *typed;
        const char *folder;
    };
    // Slash and backslash become an underscore, the other forbidden characters vanish and outer
    // blanks are trimmed. The last row is x\y<|>*" once the C++ escapes are read: the backslash
    // gives x_y and the five characters after the y are dropped.
    const Case cases[] = {{"My:Theme?", "MyTheme"}, {"a/b", "a_b"}, {"  Autumn  ", "Autumn"}, {"x\\y<|>*\"", "x_y"}};
    // One dialog serves all rows. The four cleaned names differ, so no row meets a folder made by
    // an earlier one.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        said.clear();
        dialog->edtName()->setText(QString::fromUtf8(c.typed));
        dialog->btOKClick();
        EXPECT_TRUE(said.isEmpty()) << said.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(dialog->ThemeName, QString::fromLatin1(c.folder));
        // The cleaned name is also written back into the box, so the user sees the name the folder
        // got.
        EXPECT_EQ(dialog->edtName()->text(), QString::fromLatin1(c.folder));
        EXPECT_TRUE(QFileInfo(ThemesPath() + QString::fromLatin1(c.folder) + QStringLiteral("/theme.vnt")).isFile());
    }
}

TEST_F(NewThemeTest, RefusesEmptyTakenAndPathNamesWritingNothing)
{
    make();
    // Taken before the folder "Taken" is made, so the final count may be higher by exactly that
    // one folder.
    const QStringList before = QDir(ThemesPath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    QDir().mkpath(ThemesPath() + QStringLiteral("Taken"));
    struct Case
    {
        const char *typed;
        const char *message;
    };
    // Blanks and "?*" are empty once cleaned, and ".." would name the parent folder, so all three
    // count as no name. "Taken" is refused because its folder exists, even though no theme.vnt is
    // in it.
    const Case cases[] = {{"   ", "Please input theme name"},
                          {"?*", "Please input theme name"},
                          {"..", "Please input theme name"},
                          {"Taken", "Theme name already exists"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        said.clear();
        dialog->edtName()->setText(QString::fromLatin1(c.typed));
        dialog->btOKClick();
        // Comparing the whole list also shows that one click gives exactly one message.
        EXPECT_EQ(said, QStringList{QString::fromLatin1(c.message)});
        EXPECT_TRUE(dialog->ThemeName.isEmpty());
        EXPECT_NE(dialog->result(), QDialog::Accepted);
    }
    EXPECT_FALSE(QFileInfo::exists(ThemesPath() + QStringLiteral("Taken/theme.vnt")));
    EXPECT_EQ(QDir(ThemesPath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), before.size() + 1);
}

TEST_F(NewThemeTest, WritesThemeVntWithTheSizeAndRatioFromAPreset)
{
    // Three kinds of preset: a size without a ratio, a size with its own ratio text, and a record
    // with no name and a width that is no number.
    ASSERT_TRUE(WriteTestFile(DesignerStringsPath() + QStringLiteral("device.json"),
                              R"([{"name": "Laptop", "w": 1280, "h": 800},
                                  {"name": "Wide", "w": 2560, "h": 1080, "ratio": "21:9"},
                                  {"w": "broken"}])"));
    make();
    // One entry for "Custom" and one per record. The broken record keeps its row, shown as "NULL",
    // so rows and records stay in step: row 1 is the first record.
    ASSERT_EQ(dialog->cbbDevice()->count(), 4);
    EXPECT_EQ(dialog->cbbDevice()->itemText(0), QStringLiteral("Custom"));
    EXPECT_EQ(dialog->cbbDevice()->itemText(3), QStringLiteral("NULL"));
    dialog->cbbDevice()->setCurrentIndex(1);
    EXPECT_EQ(dialog->nbw()->value(), 1280);
    EXPECT_EQ(dialog->nbH()->value(), 800);
    // The record has no ratio, so it's worked out from 1280x800.
    EXPECT_EQ(dialog->edtRatio()->text(), QStringLiteral("16:10"));
    // The broken record falls back to a width of 1920 and the ratio 16:9. "Wide" is chosen last,
    // so that its width of 2560 is in the box for the steps below.
    dialog->cbbDevice()->setCurrentIndex(3);
    EXPECT_EQ(dialog->nbw()->value(), 1920);
    EXPECT_EQ(dialog->edtRatio()->text(), QStringLiteral("16:9"));
    dialog->cbbDevice()->setCurrentIndex(2);
    EXPECT_EQ(dialog->edtRatio()->text(), QStringLiteral("21:9"));
    // Typing a size computes the ratio again.
    dialog->nbH()->setValue(1440);
    EXPECT_EQ(dialog->edtRatio()->text(), QStringLiteral("16:9"));

    dialog->edtName()->setText(QStringLiteral("Wide"));
    dialog->edtAuthor()->setText(QStringLiteral("Ann"));
    dialog->btOKClick();
    ASSERT_EQ(dialog->ThemeName, QStringLiteral("Wide"));
    const QByteArray bytes = ReadTestFile(ThemesPath() + QStringLiteral("Wide/theme.vnt"));
    // The file starts with the UTF-8 byte order mark, and JsonNode::parse has to accept the bytes
    // with it.
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    const auto json = JsonNode::parse(bytes);
    ASSERT_TRUE(json);
    EXPECT_EQ(json->find(QStringLiteral("name"))->toText(), QStringLiteral("Wide"));
    EXPECT_EQ(json->find(QStringLiteral("author"))->toText(), QStringLiteral("Ann"));
    EXPECT_EQ(json->find(QStringLiteral("ver"))->toText(), QStringLiteral("1.0.0"));
    // The size is that of the boxes at the click, 2560 by the typed 1440, and not the preset's
    // 1080.
    EXPECT_EQ(json->find(QStringLiteral("width"))->toText(), QStringLiteral("2560"));
    EXPECT_EQ(json->find(QStringLiteral("height"))->toText(), QStringLiteral("1440"));
    EXPECT_EQ(json->find(QStringLiteral("ratio"))->toText(), QStringLiteral("16:9"));
    EXPECT_EQ(json->find(QStringLiteral("pageCount"))->toText(), QStringLiteral("1"));
}

TEST_F(NewThemeTest, OpenThemeTakesTheFolderOfAThemeVntInTheThemesFolder)
{
    // The unusual capitals are deliberate: the file name is matched without regard to case.
    ASSERT_TRUE(WriteTestFile(ThemesPath() + QStringLiteral("Autumn/Theme.VNT"), "{}"));
    ASSERT_TRUE(WriteTestFile(env.home() + QStringLiteral("/elsewhere/Autumn/theme.vnt"), "{}"));
    make();
    // Anything but a theme.vnt leaves the dialog open; one outside the
    // themes folder is refused with a message.
    for (const QString &file : {QString(), ThemesPath() + QStringLiteral("Autumn/layout.jui"),
                                env.home() + QStringLiteral("/elsewhere/Autumn/theme.vnt")}) {
        // The answer is queued before the click, since btOpenClick asks the chooser at once. The
        // empty name stands for a cancelled choice.
        env.chooser.queue(file);
        dialog->btOpenClick();
        EXPECT_EQ(env.chooser.requests().last().folder, ThemesPath());
        EXPECT_TRUE(dialog->ThemeName.isEmpty()) << file.toStdString();
    }
    // Three tries and one message: the cancelled choice and layout.jui are passed over in silence,
    // and only the theme.vnt outside the themes folder is reported.
    EXPECT_EQ(said.size(), 1);
    env.chooser.queue(ThemesPath() + QStringLiteral("Autumn/Theme.VNT"));
    dialog->btOpenClick();
    EXPECT_EQ(dialog->ThemeName, QStringLiteral("Autumn"));
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
}

class NewRatioTest : public ::testing::Test
{
protected:
    // The theme is written and made current before the dialog is built. If an assertion fails
    // here, the test body is skipped and TearDown deletes a null pointer, which does nothing.
    void SetUp() override
    {
        ASSERT_TRUE(WriteTestFile(ThemesPath() + QStringLiteral("Clock/theme.vnt"), "{}"));
        ASSERT_TRUE(WriteTestFile(ThemesPath() + QStringLiteral("Clock/layout.jui"), "main layout"));
        SetCurThemeFolder(QStringLiteral("Clock"));
        dialog = new TFrmNewRatio;
        dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    }
    void TearDown() override { delete dialog.data(); }

    DesignerFixture env;
    QPointer<TFrmNewRatio> dialog;
};

TEST_F(NewRatioTest, CopiesTheLayoutAndKeepsOneMadeBefore)
{
    dialog->nbw()->setValue(4);
    dialog->nbh()->setValue(3);
    dialog->btOKClick();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    // The numbers in the boxes form the file name, and both globals move on to the new variant:
    // the bare name and the full path.
    EXPECT_EQ(CurLayoutFileName, QStringLiteral("layout_4x3.jui"));
    EXPECT_EQ(CurLayoutFile, CurThemePath() + QStringLiteral("layout_4x3.jui"));
    EXPECT_EQ(ReadTestFile(CurLayoutFile), QByteArray("main layout"));

    // A variant edited before is opened as it is, never overwritten.
    ASSERT_TRUE(WriteTestFile(CurThemePath() + QStringLiteral("layout_16x9.jui"), "edited variant"));
    dialog->nbw()->setValue(16);
    dialog->nbh()->setValue(9);
    dialog->btOKClick();
    EXPECT_EQ(CurLayoutFileName, QStringLiteral("layout_16x9.jui"));
    EXPECT_EQ(ReadTestFile(CurLayoutFile), QByteArray("edited variant"));
}

TEST_F(NewRatioTest, PresetsFillTheBoxesAndNoSideIsBelowOne)
{
    ASSERT_TRUE(WriteTestFile(DesignerStringsPath() + QStringLiteral("device.json"),
                              R"([{"name": "Tablet", "ratio": "4:3"}, {"name": "Odd", "ratio": "wide"}])"));
    // The dialog from SetUp was built before this device.json was written, so it gives way to one
    // built afterwards.
    delete dialog.data();
    dialog = new TFrmNewRatio;
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    ASSERT_EQ(dialog->cbbDevice()->count(), 3);
    EXPECT_EQ(dialog->cbbDevice()->itemText(1), QStringLiteral("Tablet (4:3)"));
    dialog->cbbDevice()->setCurrentIndex(1);
    EXPECT_EQ(dialog->nbw()->value(), 4);
    EXPECT_EQ(dialog->nbh()->value(), 3);
    // "wide" holds no two numbers, so both boxes go to 1, not staying at the 4 and 3 of the preset
    // before.
    dialog->cbbDevice()->setCurrentIndex(2);
    EXPECT_EQ(dialog->nbw()->value(), 1);
    EXPECT_EQ(dialog->nbh()->value(), 1);
    // The box itself raises 0 to 1, so a file such as layout_0x1.jui can't come about.
    dialog->nbw()->setValue(0);
    EXPECT_EQ(dialog->nbw()->value(), 1);
    dialog->btOKClick();
    EXPECT_EQ(CurLayoutFileName, QStringLiteral("layout_1x1.jui"));
}

} // namespace

namespace {

// The presets the designer ships: every one complete, its ratio the one its
// size is sold under, and both device lists offer them all.
TEST(ShippedDevicePresets, FillBothDeviceListsWithConsistentSizes)
{
    DesignerFixture env;
    QFile shipped(QStringLiteral(VT_SOURCE_DIR "/resources/Designer/Res/Strings/device.json"));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    const QByteArray bytes = shipped.readAll();
    // The shipped bytes are copied into the fixture's folder, where the dialogs below find them.
    // The records checked and the records offered are thus the same.
    ASSERT_TRUE(WriteTestFile(DesignerStringsPath() + QStringLiteral("device.json"), bytes));
    const auto doc = JsonNode::parseText(QString::fromUtf8(bytes));
    ASSERT_TRUE(doc && doc->isArray());
    ASSERT_GE(doc->count(), 5);
    for (int i = 0; i < doc->count(); ++i) {
        JsonNode *e = doc->at(i);
        ASSERT_TRUE(e && e->isObject());
        // These must be assertions that stop the test, as the lines below use the found nodes
        // without checking them.
        ASSERT_TRUE(e->find(QStringLiteral("name")) && e->find(QStringLiteral("w")) && e->find(QStringLiteral("h")) &&
                    e->find(QStringLiteral("ratio")));
        // A value that is no number becomes 0. ScreenRatioName then gives an empty text, and the
        // comparison fails for any preset that states a ratio.
        const int w = int(e->find(QStringLiteral("w"))->toFloat(0));
        const int h = int(e->find(QStringLiteral("h"))->toFloat(0));
        // The ratio is the name used for screens, not the reduced fraction: a 2560x1080 preset
        // must say 21:9 and not 64:27.
        EXPECT_EQ(e->find(QStringLiteral("ratio"))->toString(), ScreenRatioName(w, h))
            << e->find(QStringLiteral("name"))->toString().toStdString();
    }
    TFrmCreateTheme create;
    // The one extra row in each list is the entry ahead of the presets, such as "Custom" here.
    EXPECT_EQ(create.cbbDevice()->count(), doc->count() + 1);
    TFrmNewRatio ratio;
    EXPECT_EQ(ratio.cbbDevice()->count(), doc->count() + 1);
}

} // namespace
