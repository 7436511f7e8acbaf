// The font manager: import into <theme>/Fonts, the listener trying fonts,
// Cancel restoring the family, Delete and Clear removing only the theme's
// own files.
#include "designer/DesignerTestFixture.h"
#include "designer/pickers/FrmFontMgr.h"
#include "foundation/ThemeFonts.h"
#include "support/PrivateHome.h"
#include "themes/ProgramConfig.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace designer;

namespace {

// VT_SOURCE_DIR has to be defined by the build as a string literal, since it is joined to the path
// at compile time.
const QString ShippedFonts = QStringLiteral(VT_SOURCE_DIR "/resources/Themes/Default/Fonts/");

// Opens the manager on a theme named Clock for a text in Arial. What the manager tells its
// listener is kept in heard, and its messages in said, so the tests can check both what happened
// and what stayed silent.
class FontManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The list of private fonts is not owned by the fixture, so it is emptied before and after
        // each test to keep one test's fonts from being counted in the next.
        RemovePrivateFonts();
        ASSERT_TRUE(WriteTestFile(ThemesPath() + QStringLiteral("Clock/theme.vnt"), "{}"));
        SetCurThemeFolder(QStringLiteral("Clock"));
        // Lies beyond the theme folder, so an import from here has to copy. The tests also check
        // that these originals survive Delete and Clear.
        outside = env.home() + QStringLiteral("/mine/");
        QDir().mkpath(outside);
        ASSERT_TRUE(QFile::copy(ShippedFonts + QStringLiteral("VantoraClock-Thin.ttf"),
                                outside + QStringLiteral("VantoraClock-Thin.ttf")));
        ASSERT_TRUE(QFile::copy(ShippedFonts + QStringLiteral("VantoraSans-Light.ttf"),
                                outside + QStringLiteral("VantoraSans-Light.ttf")));
        // Each call is kept as family, bar, file; going back to the first family is heard as
        // "Arial|", with no file.
        manager = ShowFontMgr(QStringLiteral("Arial"), -1, -1,
                              [this](const QString &family, const QString &file) { heard << family + "|" + file; });
        ASSERT_TRUE(manager);
        manager->message = [this](const QString &t) { said << t; };
    }
    void TearDown() override
    {
        // Null when the manager has already freed itself, as after Esc, and then the delete does
        // nothing.
        delete manager.data();
        RemovePrivateFonts();
    }
    QString fontsFolder() const { return ThemesPath() + QStringLiteral("Clock/Fonts/"); }
    void import(const QString &file)
    {
        // The answer has to be queued before the click, because the import asks the chooser for a
        // file while it runs.
        env.chooser.queue(file);
        manager->btImportClick();
    }

    DesignerFixture env;
    QPointer<TfrmFontMgr> manager;
    QString outside;
    QStringList heard, said;
};

TEST_F(FontManagerTest, ImportCopiesIntoTheThemeAndTriesTheFont)
{
    import(outside + QStringLiteral("VantoraClock-Thin.ttf"));
    const QString copy = fontsFolder() + QStringLiteral("VantoraClock-Thin.ttf");
    ASSERT_TRUE(QFileInfo(copy).isFile());
    ASSERT_EQ(manager->lboxFont()->count(), 1);
    QListWidgetItem *item = manager->lboxFont()->item(0);
    const QString family = item->data(TfrmFontMgr::FamilyRole).toString();
    ASSERT_FALSE(family.isEmpty());
    // The text shows the path relative to the theme folder, while FileRole holds the full path.
    EXPECT_EQ(item->text(), family + QStringLiteral("   [Fonts/VantoraClock-Thin.ttf]"));
    EXPECT_EQ(item->data(TfrmFontMgr::FileRole).toString(), copy);
    EXPECT_EQ(heard.last(), family + "|" + copy);
    EXPECT_TRUE(PrivateFontList().contains(family + "=" + copy));
    EXPECT_TRUE(manager->btDel()->isEnabled());

    // A font of the theme folder itself is registered where it lies.
    ASSERT_TRUE(QFile::copy(outside + QStringLiteral("VantoraSans-Light.ttf"),
                            ThemesPath() + QStringLiteral("Clock/Sans.ttf")));
    import(ThemesPath() + QStringLiteral("Clock/Sans.ttf"));
    ASSERT_EQ(manager->lboxFont()->count(), 2);
    EXPECT_EQ(manager->lboxFont()->item(1)->data(TfrmFontMgr::FileRole).toString(),
              ThemesPath() + QStringLiteral("Clock/Sans.ttf"));
    EXPECT_FALSE(QFileInfo::exists(fontsFolder() + QStringLiteral("Sans.ttf")));

    // A file that is no font is refused with a message.
    ASSERT_TRUE(WriteTestFile(outside + QStringLiteral("fake.ttf"), "not a font"));
    import(outside + QStringLiteral("fake.ttf"));
    // The count covers the whole test so far, so the two good imports gave no message.
    EXPECT_EQ(said.size(), 1);
    EXPECT_EQ(manager->lboxFont()->count(), 2);

    // Cancel after trying fonts gives the text its family back.
    heard.clear();
    // A second watch on the same object, which turns null with it.
    QPointer<TfrmFontMgr> closing = manager;
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(manager, &esc);
    EXPECT_EQ(heard, QStringList{QStringLiteral("Arial|")});
    // Deferred deletes normally wait for the event loop; asking for this event type by name
    // carries them out now, so the next check needs no waiting.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(closing);
}

TEST_F(FontManagerTest, DeleteRemovesOnlyTheThemesOwnFiles)
{
    // The copy fails (a file stands where the Fonts folder would be): the
    // manager says why and the theme gets no font from outside its folder.
    ASSERT_TRUE(WriteTestFile(ThemesPath() + QStringLiteral("Clock/Fonts"), "in the way"));
    import(outside + QStringLiteral("VantoraSans-Light.ttf"));
    EXPECT_EQ(manager->lboxFont()->count(), 0);
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said.first().contains(QStringLiteral("Fonts"))) << said.first().toStdString();
    said.clear();
    // The blocking file has to go first, or the later import could not make its Fonts folder.
    ASSERT_TRUE(QFile::remove(ThemesPath() + QStringLiteral("Clock/Fonts")));
    // A font of the theme beside its Fonts folder is registered where it lies.
    const QString beside = ThemesPath() + QStringLiteral("Clock/Sans.ttf");
    ASSERT_TRUE(QFile::copy(outside + QStringLiteral("VantoraSans-Light.ttf"), beside));
    import(beside);
    import(outside + QStringLiteral("VantoraClock-Thin.ttf"));
    ASSERT_EQ(manager->lboxFont()->count(), 2);
    EXPECT_EQ(manager->lboxFont()->item(0)->data(TfrmFontMgr::FileRole).toString(), beside);

    // Row 0 is the font beside the Fonts folder. Delete takes it off the list and keeps its file,
    // and the listener gets the first family back.
    manager->lboxFont()->setCurrentRow(0);
    heard.clear();
    manager->btDelClick();
    EXPECT_TRUE(QFileInfo::exists(beside));
    EXPECT_EQ(PrivateFontList().size(), 1);
    EXPECT_EQ(heard, QStringList{QStringLiteral("Arial|")});

    // The remaining font has moved up to row 0. Its file is the copy in the Fonts folder, so this
    // time the file goes too, while the original it was copied from stays.
    manager->lboxFont()->setCurrentRow(0);
    manager->btDelClick();
    EXPECT_FALSE(QFileInfo::exists(fontsFolder() + QStringLiteral("VantoraClock-Thin.ttf")));
    EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("VantoraClock-Thin.ttf")));
    EXPECT_EQ(manager->lboxFont()->count(), 0);
    EXPECT_TRUE(PrivateFontList().isEmpty());
    EXPECT_FALSE(manager->btDel()->isEnabled());
    EXPECT_FALSE(manager->btClear()->isEnabled());
    EXPECT_TRUE(said.isEmpty());
}

TEST_F(FontManagerTest, ClearEmptiesTheFontsFolderAndItsSubFolders)
{
    import(outside + QStringLiteral("VantoraClock-Thin.ttf"));
    // The comma operator makes the sub folder before the copy runs, as QFile::copy creates no
    // folders. The upper-case ending checks that Clear finds fonts whatever the case of their
    // suffix.
    ASSERT_TRUE(QFile::copy(outside + QStringLiteral("VantoraSans-Light.ttf"),
                            (QDir().mkpath(fontsFolder() + QStringLiteral("sub")), fontsFolder() + QStringLiteral("sub/Sans.TTF"))));
    // Clear removes font files only, so this text in the same folder has to survive.
    ASSERT_TRUE(WriteTestFile(fontsFolder() + QStringLiteral("LICENSE.txt"), "keep"));
    // The text used a theme font when the manager opened: it is forgotten.
    manager->oldFamily = manager->lboxFont()->item(0)->data(TfrmFontMgr::FamilyRole).toString();
    heard.clear();
    manager->btClearClick();
    // Both parts are empty: with the old family forgotten there is none to go back to, unlike the
    // "Arial|" heard after Delete.
    EXPECT_EQ(heard, QStringList{QStringLiteral("|")});
    EXPECT_TRUE(manager->oldFamily.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(fontsFolder() + QStringLiteral("VantoraClock-Thin.ttf")));
    EXPECT_FALSE(QFileInfo::exists(fontsFolder() + QStringLiteral("sub/Sans.TTF")));
    EXPECT_TRUE(QFileInfo::exists(fontsFolder() + QStringLiteral("LICENSE.txt")));
    EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("VantoraClock-Thin.ttf")));
    EXPECT_TRUE(PrivateFontList().isEmpty());
    EXPECT_EQ(manager->lboxFont()->count(), 0);
}

} // namespace
