// Themes made on Windows spell their fixed files and folders in any case
// ("Theme.vnt", "Layout.jui", "Config.ini", "SCRIPT.LUA", "fonts"): such a
// theme loads to the same scene as its twin spelt as this program expects.
#include "foundation/Paths.h"
#include "platform/ini/LegacyCodePage.h"
#include "platform/ui/Control.h"
#include "platform/ui/PropertyResolver.h"
#include "platform/ui/Scene.h"
#include "platform/ui/Shapes.h"
#include "scene/controls/VtViewPager.h"
#include "scene/lua/LuaEngine.h"
#include "support/ThemeFixture.h"
#include "themes/ThemeCatalogue.h"
#include "themes/ThemeInfo.h"
#include "themes/ThemeLoader.h"

#include <QDir>
#include <QDirIterator>
#include <QFontDatabase>
#include <QImage>

#include <gtest/gtest.h>

namespace {

// Loads a theme with mixed-case file names and a twin of it in the expected spelling, then
// compares what came out. SetUp installs the first theme and copies it file by file into the twin,
// so the two differ in names and not in content. load() runs one theme in a stage of its own and
// reduces it to this struct of plain values, which can be compared after the stage and its objects
// are gone. The last test works on the mixed-case folder alone and checks how its extra layout
// files are listed.
struct SceneShot {
    QImage picture;
    QStringList objects;
    QString title;
    QString themeName;
    int pages = 0;
    int problems = 0;
    QVariant helloCalls;
    bool fontFound = false;
};

class CaseOfNames : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Set before a theme is loaded, because config.ini holds accented text as CP1252 bytes and
        // the title check depends on how they are decoded.
        LegacyCodePage::setCurrent("CP1252");
        ASSERT_TRUE(env.install(QStringLiteral("WinMade")));
        const QString font = QStringLiteral(VT_SOURCE_DIR "/resources/Themes/Default/Fonts/VantoraSans-Light.ttf");
        const QString mixed = ThemesPath() + QStringLiteral("WinMade/");
        QDir().mkpath(mixed + "fonts");
        ASSERT_TRUE(QFile::copy(font, mixed + "fonts/SANS.TTF"));
        // The twin: every fixed name as this program writes it.
        const QString twin = ThemesPath() + QStringLiteral("WinTwin/");
        // The left side must match the disk letter for letter, since QFile::copy opens the name as
        // given. For the font the folder alone changes case: SANS.TTF stays as it is in both
        // themes.
        const QList<QPair<QString, QString>> names = {
            {"Theme.vnt", "theme.vnt"},   {"Layout.jui", "layout.jui"}, {"Config.ini", "config.ini"},
            {"SCRIPT.LUA", "script.lua"}, {"fonts/SANS.TTF", "Fonts/SANS.TTF"},
            {"Images/Back.PNG", "images/back.png"}, {"Images/logo.png", "images/logo.png"},
        };
        for (const auto &n : names) {
            // QFile::copy creates no folders, so Fonts and images have to exist in the twin first.
            QDir().mkpath(QFileInfo(twin + n.second).path());
            ASSERT_TRUE(QFile::copy(mixed + n.first, twin + n.second)) << n.first.toStdString();
        }
    }
    // The code page is set through a static call, so it would otherwise carry over into later
    // tests in the same process.
    void TearDown() override { LegacyCodePage::setCurrent(QByteArray()); }

    SceneShot load(const QString &theme)
    {
        // A new stage for each call keeps objects of the twin out of the mixed theme's result.
        ThemeStage stage(400, 300);
        stage.loader->loadTheme(theme);
        SceneShot shot;
        shot.picture = stage.scene.renderToImage(QSize(400, 300), Qt::black, QRectF(0, 0, 400, 300));
        for (QObject *o : stage.loader->Objects())
            shot.objects << o->objectName();
        // Sorted so that the comparison is about which objects exist, not the order in which the
        // loader lists them.
        shot.objects.sort();
        if (auto *t = qobject_cast<vt::ui::Control *>(stage.loader->FindObject(QStringLiteral("title"))))
            shot.title = vt::ui::PropertyByPath(t, u"Text").toString();
        shot.themeName = CurThemeInfo().name;
        shot.pages = stage.loader->pager()->PageCount();
        shot.problems = int(stage.loader->LoadProblems().size());
        if (stage.loader->lua())
            shot.helloCalls = stage.loader->lua()->GetValue(QStringLiteral("helloCalls"));
        // This is the family name stored inside the font, which has nothing to do with the file
        // name SANS.TTF.
        shot.fontFound = QFontDatabase::families().contains(QStringLiteral("Vantora Sans"));
        return shot;
    }

    ThemeFixture env;
};

TEST_F(CaseOfNames, AMixedCaseThemeLoadsLikeItsTwin)
{
    const SceneShot twin = load(QStringLiteral("WinTwin"));
    const SceneShot mixed = load(QStringLiteral("WinMade"));
    // The twin itself is the scene the names describe.
    EXPECT_EQ(twin.themeName, QStringLiteral("Made on Windows"));
    EXPECT_EQ(twin.objects, QStringList({"Box", "Clock", "Deep", "Logo", "Stage", "Title"}));
    EXPECT_EQ(twin.title, QStringLiteral("Caf\u00e9 cr\u00e8me")); // config.ini in the legacy code page
    EXPECT_EQ(twin.helloCalls.toInt(), 1);
    EXPECT_TRUE(twin.fontFound);

    EXPECT_EQ(mixed.themeName, twin.themeName);
    EXPECT_EQ(mixed.objects, twin.objects);
    EXPECT_EQ(mixed.title, twin.title);
    EXPECT_EQ(mixed.pages, twin.pages);
    EXPECT_EQ(mixed.problems, twin.problems);
    EXPECT_EQ(mixed.helloCalls, twin.helloCalls);
    EXPECT_TRUE(mixed.fontFound);
    ASSERT_EQ(mixed.picture.size(), twin.picture.size());
    // No tolerance is needed: both pictures are drawn by the same renderer in the same run.
    EXPECT_TRUE(mixed.picture == twin.picture);

    // The theme list shows it under its own name, and a save goes back to
    // the files as they are spelt.
    LoadThemeList();
    bool listed = false;
    for (const auto &info : ThemeList())
        listed = listed || info->name == QStringLiteral("Made on Windows");
    EXPECT_TRUE(listed);
}

TEST_F(CaseOfNames, SubLayoutNamesInAnyCaseAreFound)
{
    const QString folder = ThemesPath() + QStringLiteral("WinMade/");
    ASSERT_TRUE(QFile::copy(folder + "Layout.jui", folder + "Layout_800X450.JUI"));
    LoadSubLayoutList(folder);
    ASSERT_EQ(SubLayoutList().size(), 1);
    EXPECT_EQ(SubLayoutList().first().fileName, QStringLiteral("Layout_800X450.JUI"));
    EXPECT_EQ(SubLayoutList().first().w, 800);
    EXPECT_EQ(SubLayoutList().first().h, 450);
    // The name is kept as spelt on disk, and the ratio joins the two numbers unreduced: 800X450
    // gives 800:450, not 16:9.
    EXPECT_EQ(SubLayoutList().first().strRatio, QStringLiteral("800:450"));
}

} // namespace
