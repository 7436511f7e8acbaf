// A theme is a downloaded folder and its files may be links. Nothing the
// programs write into a theme (config.ini, the layout, theme.vnt, the script,
// imported pictures and fonts) goes through a link to a file of the user's,
// no link to an outside file is packed, and a link under Themes is no theme.
// And a save never replaces a layout the load could not read whole.
#include "designer/DesignerTestFixture.h"
#include "designer/pickers/FrmFontMgr.h"
#include "designer/frames/PictureImport.h"
#include "foundation/Paths.h"
#include "datasources/DataSource.h"
#include "foundation/ThemeFonts.h"
#include "foundation/ThemePackage.h"
#include "support/ThemeFixture.h"
#include "themes/DesignerHooks.h"
#include "themes/ProgramConfig.h"
#include "themes/ThemeCatalogue.h"
#include "themes/ThemeInfo.h"
#include "themes/ThemeLoader.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace designer;

namespace {

// The names clock and hello are what the cases look up with FindObject, so a rename here has to be
// made there too. The not-read-whole test also cuts these bytes in half to get a broken layout.
const QByteArray kLayout = R"({"dataSource":[{"type":"DateTimeData","name":"clock"}],
  "layout":{"pages":{"page1":{"controls":[{"type":"text","name":"hello","text":"Hi","width":80}]}}}})";
const QByteArray kVnt = R"({"name":"Linked","width":400,"height":300,"ratio":"4:3"})";
// Planted outside the theme as .profile. The package case compares each installed file with
// exactly these bytes, so they must differ from the contents of the theme's own files.
const QByteArray kSecret = "export SECRET=mine\n";

// The designer's view of a load: only the script to save matters here.
class ScriptHooks : public IThemeDesignerHooks
{
public:
    void ThemeClosed() override {}
    void WallpaperReady(vt::scene::TvtWallpaperImage *) override {}
    void LayoutReading(const QString &) override {}
    void ScriptRead(const QString &) override {}
    void DataSourcesReading() override {}
    void DataSourceRead(TvtDataSource *) override {}
    IThemeDesignerNode *PageRead(vt::scene::TvtPage *) override { return nullptr; }
    // The same type gets the same name at each call. That is enough here because kLayout holds one
    // source and one control, each with a name of its own.
    QString UniqueObjectName(const QString &typeName) override { return typeName + QStringLiteral("_1"); }
    IThemeDesignerNode *ObjectRead(vt::ui::Control *, IThemeDesignerNode *) override { return nullptr; }
    void SettingPagesRead() override {}
    // Returning true hands the loader a script at each save, so the script.lua case has something
    // to write. The text differs from the "x = 1" planted outside, and a write through the link
    // would therefore show.
    bool ScriptToSave(QString *text) override
    {
        *text = QStringLiteral("-- edited\n");
        return true;
    }
};

// Every file below a folder with its bytes, links read through.
QMap<QString, QByteArray> contentsOf(const QString &folder)
{
    // Keys are paths relative to the folder, which must be given with its trailing slash: below
    // /mine/ a file gets the key "pictures/keep.txt". A link to a file is read, but a link to a
    // folder is not entered, as the iterator is not told to follow links.
    QMap<QString, QByteArray> out;
    // Without QDir::Hidden the listing would skip .profile, the very file two of the cases watch.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        // An unreadable file still gets its key, with "?" for its bytes, so it shows up as changed
        // rather than as gone.
        out.insert(f.fileName().mid(folder.size()), f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("?"));
    }
    return out;
}

class ThemeLinksTest : public ::testing::Test
{
protected:
    void SetUp() override { plant(); }
    // My files outside, one to import, and the theme, all anew.
    void plant()
    {
        // On the first call outside and picked are still empty, and an empty path given to QDir
        // means the working directory, which removeRecursively would then empty. The check for an
        // empty name must stay.
        for (const QString &folder : {outside, picked, ThemesPath()})
            if (!folder.isEmpty())
                QDir(folder).removeRecursively();
        // One case leaves a link where the theme folder was. cleanPath drops the trailing slash,
        // so the path names the link itself and not the folder behind it.
        if (!theme.isEmpty())
            QFile::remove(QDir::cleanPath(theme));
        outside = env.home() + QStringLiteral("/mine/");
        ASSERT_TRUE(WriteTestFile(outside + QStringLiteral(".profile"), kSecret));
        // These two hold the same bytes as the theme's own files, so a load through a link reads a
        // whole layout and the refusal has to come from the link, not from bad content.
        ASSERT_TRUE(WriteTestFile(outside + QStringLiteral("layout.jui"), kLayout));
        ASSERT_TRUE(WriteTestFile(outside + QStringLiteral("theme.vnt"), kVnt));
        ASSERT_TRUE(WriteTestFile(outside + QStringLiteral("script.lua"), "x = 1\n"));
        // The keep files give the linked folders something to lose, and make the folders exist as
        // targets for the links.
        ASSERT_TRUE(WriteTestFile(outside + QStringLiteral("pictures/keep.txt"), "mine"));
        ASSERT_TRUE(WriteTestFile(outside + QStringLiteral("fonts/keep.txt"), "mine"));
        // A complete theme, so when Themes/Linked points here only its being a link can rule it
        // out.
        ASSERT_TRUE(WriteTestFile(outside + QStringLiteral("theme/theme.vnt"), kVnt));
        ASSERT_TRUE(WriteTestFile(outside + QStringLiteral("theme/layout.jui"), kLayout));
        picked = env.home() + QStringLiteral("/picked/");
        ASSERT_TRUE(WriteTestFile(picked + QStringLiteral("sun.png"), "not really a picture"));
        // QFile::copy neither makes folders nor overwrites: it relies on sun.png having just
        // created the folder, and on the clearing above having removed the last Light.ttf.
        ASSERT_TRUE(QFile::copy(QStringLiteral(VT_SOURCE_DIR "/resources/Themes/Default/Fonts/VantoraSans-Light.ttf"),
                                picked + QStringLiteral("Light.ttf")));
        theme = ThemesPath() + QStringLiteral("Linked/");
        ASSERT_TRUE(WriteTestFile(theme + QStringLiteral("theme.vnt"), kVnt));
        ASSERT_TRUE(WriteTestFile(theme + QStringLiteral("layout.jui"), kLayout));
    }
    void TearDown() override { RemovePrivateFonts(); }

    // A file or folder of the theme replaced by a link to one of mine.
    void link(const QString &inTheme, const QString &toMine) const
    {
        // The order matters: should the name already be a link to a folder, the first call takes
        // away the link, and the recursive removal then has nothing to follow. Both do nothing for
        // a missing name, and QFile::link needs the name to be free.
        QFile::remove(theme + inTheme);
        QDir(theme + inTheme).removeRecursively();
        ASSERT_TRUE(QFile::link(outside + toMine, theme + inTheme)) << inTheme.toStdString();
    }
    // The designer opens the theme and saves it; false when refused.
    bool designerSave(QString *error)
    {
        // The build switch outlives this call, and some cases turn it off before they come here.
        // Each save uses a new loader, so it rests on a fresh load of what is on disk; the hooks
        // go in before loadTheme because the load reports to them.
        SetDesignerBuild(true);
        TThemeLoader loader(nullptr, QString(), stage.root, true, 400, 300);
        loader.messageSink = [this](const QString &m) { messages << m; };
        loader.summarySink = [](const QString &) {};
        loader.SetDesignerHooks(&hooks);
        loader.loadTheme(QStringLiteral("Linked"));
        return loader.SaveTheme(error);
    }

    // Members are built in this order and destroyed in reverse, so the fixture's home is there
    // before the stage and outlasts it.
    DesignerFixture env;
    ThemeStage stage;
    ScriptHooks hooks;
    QString outside, picked, theme;
    QStringList messages;
};

TEST_F(ThemeLinksTest, NothingIsWrittenThroughALinkNorPacked)
{
    // Planting and acting are separate so that the outside files can be recorded between them. An
    // act returns text instead of asserting, since ASSERT macros can only leave a function that
    // returns void.
    struct Case {
        const char *what;
        std::function<void()> plant;
        // What the programs do; the text that tells why (a refusal, a
        // message), empty when the case has none to check.
        std::function<QString()> act;
        const char *why;
    };
    const QList<Case> cases = {
        {"config.ini stored by a data source as the runtime shows the theme",
         [&] { link(QStringLiteral("config.ini"), QStringLiteral(".profile")); },
         [&] {
             SetDesignerBuild(false);
             stage.loader->loadTheme(QStringLiteral("Linked"));
             auto *clock = qobject_cast<TvtDataSource *>(stage.loader->FindObject(QStringLiteral("clock")));
             if (!clock)
                 return QStringLiteral("no clock");
             clock->SaveConfig();
             // A save that reports success is the failure here. The steps after it try the other
             // way out, the save made on switching to another config.ini, and .profile is compared
             // only after both.
             if (ConfigIni().save())
                 return QStringLiteral("saved through the link");
             stage.loader->closeTheme();
             OpenConfigIni(QString()); // switching away saves what is left
             return QString();
         },
         ""},
        {"layout.jui saved by the designer", [&] { link(QStringLiteral("layout.jui"), QStringLiteral("layout.jui")); },
         [&] {
             QString error;
             return designerSave(&error) ? QStringLiteral("saved") : error;
         },
         "is a link"},
        {"theme.vnt saved by the designer", [&] { link(QStringLiteral("theme.vnt"), QStringLiteral("theme.vnt")); },
         [&] {
             QString error;
             return designerSave(&error) ? QStringLiteral("saved") : error;
         },
         "is a link"},
        {"script.lua saved by the designer", [&] { link(QStringLiteral("script.lua"), QStringLiteral("script.lua")); },
         [&] {
             QString error;
             return designerSave(&error) ? QStringLiteral("saved") : error;
         },
         "is a link"},
        {"a picture imported into a linked folder",
         [&] { link(QStringLiteral("images"), QStringLiteral("pictures")); },
         [&] {
             const auto r = CopyFileIntoTheme(picked + QStringLiteral("sun.png"), theme,
                                                            QStringLiteral("images"));
             return r.path.isEmpty() ? r.error : QStringLiteral("imported as ") + r.path;
         },
         "is a link"},
        {"a font imported into a linked Fonts folder", [&] { link(QStringLiteral("Fonts"), QStringLiteral("fonts")); },
         [&] {
             // The font manager is not handed a theme, so the current theme folder is set before
             // it is built.
             SetCurThemeFolder(QStringLiteral("Linked"));
             TfrmFontMgr manager;
             QString said;
             manager.message = [&](const QString &t) { said += t; };
             env.chooser.queue(picked + QStringLiteral("Light.ttf"));
             manager.btImportClick();
             return said;
         },
         "is a link"},
        {"a link under Themes to a folder of mine",
         [&] {
             // The real folder goes first, as QFile::link replaces nothing. The link's name is put
             // together without the trailing slash that theme carries.
             QDir(theme).removeRecursively();
             ASSERT_TRUE(QFile::link(outside + QStringLiteral("theme"), ThemesPath() + QStringLiteral("Linked")));
         },
         [&] {
             // Four ways in are tried in turn: the list, the name check, the runtime's load and
             // the designer's save. Each wrong result returns its own word, so the failure tells
             // which one let the link in.
             LoadThemeList();
             for (const auto &info : ThemeList())
                 if (info->folderName == QLatin1String("Linked"))
                     return QStringLiteral("listed");
             if (IsThemeFolderName(QStringLiteral("Linked")))
                 return QStringLiteral("taken for a theme folder");
             SetDesignerBuild(false);
             stage.loader->loadTheme(QStringLiteral("Linked"));
             if (stage.loader->FindObject(QStringLiteral("hello")))
                 return QStringLiteral("loaded");
             QString error;
             return designerSave(&error) ? QStringLiteral("saved") : error;
         },
         "is a link"},
        {"a package of a theme holding a link to a file of mine",
         [&] { link(QStringLiteral("notes.txt"), QStringLiteral(".profile")); },
         [&] {
             QString archive, error;
             const QString packages = env.home() + QStringLiteral("/packages/");
             if (!MakeThemePackage(DataRootPath(), ThemesPath(), packages, archive, QString(), QStringList(),
                                   QStringLiteral(".vnp"), QStringLiteral("Linked"), &error))
                 return QStringLiteral("not packed: ") + error;
             QTemporaryDir other;
             const ThemeInstallResult r = InstallThemePackage(other.path(), archive);
             // Packing and installing must both succeed: the link is to be left out, not to stop
             // the package. The contents are judged from a copy installed into an empty folder.
             if (!r.installed())
                 return QStringLiteral("not installed: ") + r.error;
             for (const QByteArray &bytes : contentsOf(other.path() + QStringLiteral("/")))
                 if (bytes == kSecret)
                     return QStringLiteral("my file is in the package");
             return QString();
         },
         ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        plant();
        c.plant();
        const QMap<QString, QByteArray> mine = contentsOf(outside);
        const QString said = c.act();
        const QMap<QString, QByteArray> after = contentsOf(outside);
        for (auto it = mine.cbegin(); it != mine.cend(); ++it)
            EXPECT_EQ(after.value(it.key()).toStdString(), it.value().toStdString()) << it.key().toStdString();
        // The loop above only looks at files that were there before. A font written through the
        // link would add the key "fonts/Light.ttf" and pass that loop, but not this comparison.
        EXPECT_EQ(after.keys(), mine.keys()) << "files of mine came or went";
        // An empty why demands an empty answer, so any text an act returns fails such a case.
        if (*c.why)
            EXPECT_TRUE(said.contains(QLatin1String(c.why))) << said.toStdString();
        else
            EXPECT_TRUE(said.isEmpty()) << said.toStdString();
        // A case may end with the runtime's setting, so the designer's is put back before the next
        // one plants.
        SetDesignerBuild(true);
    }
}

TEST_F(ThemeLinksTest, ALinkInsideTheThemeIsReadButNeverWrittenThrough)
{
    // A theme may share a picture between two names; reading it is fine.
    ASSERT_TRUE(WriteTestFile(theme + QStringLiteral("shared/logo.txt"), "logo"));
    ASSERT_TRUE(QFile::link(theme + QStringLiteral("shared/logo.txt"), theme + QStringLiteral("logo.txt")));
    QFile read(theme + QStringLiteral("logo.txt"));
    ASSERT_TRUE(read.open(QIODevice::ReadOnly));
    EXPECT_EQ(read.readAll(), QByteArray("logo"));
    QString why;
    // The link is refused although its target lies in the same theme: what counts is that the name
    // is a link, not where it leads.
    EXPECT_FALSE(MayWriteInThemeFolder(theme, theme + QStringLiteral("logo.txt"), &why));
    EXPECT_TRUE(why.contains(QLatin1String("logo.txt"))) << why.toStdString();
    EXPECT_TRUE(MayWriteInThemeFolder(theme, theme + QStringLiteral("shared/logo.txt")));
    EXPECT_TRUE(MayWriteInThemeFolder(theme, theme + QStringLiteral("new/folder/file.txt")));
    // From Themes/Linked/shared two steps up lead to Themes, so this is the same file as in the
    // next line. Comparing only the start of the text with the theme's path would let it through.
    EXPECT_FALSE(MayWriteInThemeFolder(theme, theme + QStringLiteral("shared/../../Other/config.ini")));
    EXPECT_FALSE(MayWriteInThemeFolder(theme, ThemesPath() + QStringLiteral("Other/config.ini")));
}

TEST_F(ThemeLinksTest, ALayoutNotReadWholeIsNotOverwrittenBySave)
{
    // The result is well-formed JSON: 300 layers opened and closed, then one bracket and four
    // braces for the opening text in the table below. Its depth is thus the only reason to refuse
    // it.
    QByteArray deep;
    for (int i = 0; i < 300; ++i)
        deep += R"({"type":"layer","name":"n","controls":[)";
    for (int i = 0; i < 300; ++i)
        deep += "]}";
    deep += "]}}}}";
    const QList<QPair<const char *, QByteArray>> layouts = {
        {"cut short", kLayout.left(kLayout.size() / 2)},
        {"nested past the limit", R"({"layout":{"pages":{"page1":{"controls":[)" + deep},
        {"no object", "[1, 2, 3]"},
    };
    for (const auto &[what, bytes] : layouts) {
        SCOPED_TRACE(what);
        ASSERT_TRUE(WriteTestFile(theme + QStringLiteral("layout.jui"), bytes));
        // Read before the save, to show that a refusal leaves theme.vnt as it was too, and not
        // just the layout.
        const QByteArray vnt = contentsOf(theme).value(QStringLiteral("theme.vnt"));
        QString error;
        EXPECT_FALSE(designerSave(&error));
        EXPECT_TRUE(error.contains(QLatin1String("layout.jui")) && error.contains(QLatin1String("not read whole")))
            << error.toStdString();
        EXPECT_EQ(contentsOf(theme).value(QStringLiteral("layout.jui")), bytes);
        EXPECT_EQ(contentsOf(theme).value(QStringLiteral("theme.vnt")), vnt);
    }
    // A missing layout loses nothing: the save makes one.
    QFile::remove(theme + QStringLiteral("layout.jui"));
    QString error;
    EXPECT_TRUE(designerSave(&error)) << error.toStdString();
    EXPECT_TRUE(QFileInfo::exists(theme + QStringLiteral("layout.jui")));
}

} // namespace
