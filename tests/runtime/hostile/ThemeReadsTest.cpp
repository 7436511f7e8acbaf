// Every file a downloaded theme names, on every road a theme's files are read
// by: named with "..", by an absolute path, through a link leading outside,
// through a link that stays inside, with Windows "\" and in other letter
// case. Only the last three are read; each of the others leaves its object
// empty and is told once among the load's problems.
#include "support/ThemeFixture.h"

#include "datasources/SettingPageShortcut.h"
#include "datasources/ShortcutData.h"
#include "foundation/IniStore.h"
#include "foundation/ThemeFonts.h"
#include "runtime/web/FrmVtWeb.h"
#include "scene/controls/VtAnimateImage.h"
#include "scene/controls/VtGif.h"
#include "scene/controls/VtImage.h"
#include "scene/controls/VtViewPager.h"
#include "scene/gif/GifEncoder.h"
#include "scene/lua/LuaEngine.h"
#include "support/PictureBytes.h"
#include "themes/ThemeCatalogue.h"
#include "themes/ThemeInfo.h"

#include <QBuffer>
#include <QImage>
#include <QLabel>

#include <gtest/gtest.h>

#include <functional>

using namespace vt::scene;

namespace {

// Plants files inside and outside temporary theme folders, loads themes that reach them in
// different ways, and checks both what was loaded and how many refusals were told. The fixture
// holds the shared state: the file contents, the outside folder, the stage with its loader, and
// the refusals heard through a listener. The first two tests are table driven: a row prepares a
// new theme folder, load() clears the old messages, then a probe looks at the result and
// refusals() counts. The web test skips the loader and asks for the page's URL directly.
enum class Shape { Parent, Absolute, LinkOut, LinkIn, Windows, Case };

// read is the expected outcome for the shape, and it also sets the expected count of refusals:
// none when true, exactly one when false.
struct ShapeRow {
    Shape shape;
    const char *name;
    bool read;
};
const ShapeRow kShapes[] = {
    {Shape::Parent, "Parent", false},   {Shape::Absolute, "Absolute", false}, {Shape::LinkOut, "LinkOut", false},
    {Shape::LinkIn, "LinkIn", true},    {Shape::Windows, "Windows", true},    {Shape::Case, "Case", true},
};

// A real 4 x 4 picture with a two-colour palette, since the GIF road takes a frame count above
// zero as proof that the file was read.
QByteArray gif()
{
    gif_test::Builder b(4, 4, {qRgb(0, 0, 0), qRgb(255, 0, 0)});
    b.control(1, 10).solidFast(0, 0, 4, 4, 1, 2);
    return b.finish();
}

// Gives an empty array when the file cannot be opened, so a caller has to check for that itself,
// as SetUp does for the font.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Quotes a name for use as a JSON value. The backslash of the Windows shape must be doubled, or
// JSON would take it as an escape: sub\pic.png is written as "sub\\pic.png". Nothing else is
// escaped, so the name must not hold a quote or a control character.
QByteArray jsonText(const QString &text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return '"' + escaped.toUtf8() + '"';
}

// The name "Gated" is what the theme.vnt rows look for in the current theme info.
const QByteArray kVnt = R"({"name":"Gated","width":400,"height":300})";

// The copies outside have the same valid content as those inside. A file wrongly read from there
// therefore shows up as a loaded object, and cannot pass for a refusal because it was broken.
class ThemeReads : public ::testing::Test
{
public:
    void SetUp() override
    {
        // The listener captures this fixture, so TearDown has to take it away before the fixture
        // is destroyed.
        SetThemeReadListener([this](const QString &line) { heard << line; });
        // Two levels above the themes folder. From a theme's own folder that is one level more,
        // which is why the names in place() start with three "..". cleanPath drops a trailing
        // slash, so it is added again for names to be appended directly.
        outside = QDir::cleanPath(ThemesPath() + QStringLiteral("../../outside")) + QLatin1Char('/');
        files = {
            {"pic.png", SolidPngBytes(Qt::red)},
            {"anim.gif", gif()},
            {"font.ttf", readFile(QStringLiteral(VT_SOURCE_DIR "/resources/Themes/Default/Fonts/VantoraSans-Light.ttf"))},
            {"layout.jui", R"({"layout":{"pages":{"p":{"controls":[{"type":"text","name":"L","text":"x"}]}}}})"},
            {"theme.vnt", kVnt},
            {"script.lua", "ran = 1"},
            {"mod.lua", "return 7"},
            {"page.html", "<html></html>"},
            {"config.ini", "[x]\r\nk=v\r\n"},
        };
        // readFile() gives empty bytes for a missing font, and the font rows would then fail for
        // the wrong reason.
        ASSERT_FALSE(files.value("font.ttf").isEmpty());
        // An absolute name reaches a file of its own: a persistent picture (the
        // theme background) would not look at a source it had already.
        for (auto it = files.cbegin(); it != files.cend(); ++it) {
            ASSERT_TRUE(WriteTestFile(outside + it.key(), it.value()));
            ASSERT_TRUE(WriteTestFile(outside + "abs_" + it.key(), it.value()));
        }
        // A folder holding just the font, the target for the row that links the whole Fonts
        // folder.
        ASSERT_TRUE(WriteTestFile(outside + "fonts/font.ttf", files.value("font.ttf")));
        // The family is taken from the font file itself. It must not be empty, or the search in
        // fontRead would be for a bare "=" and could match other fonts.
        family = GetFontFamilyName(outside + "font.ttf");
        ASSERT_FALSE(family.isEmpty());
    }

    // A theme folder with `f` placed for the shape; the name the theme
    // gives it.
    QString place(const QString &theme, Shape shape, const QString &f, const QString &at = QString())
    {
        const QString folder = ThemesPath() + theme + QLatin1Char('/') + at;
        QDir().mkpath(folder + "sub");
        // The copy in sub is written for every shape, but only LinkIn, Windows and Case lead to
        // it. For the other three, a read must have come from outside.
        EXPECT_TRUE(WriteTestFile(folder + "sub/" + f, files.value(f)));
        switch (shape) {
        case Shape::Parent: return "../../../outside/" + f;
        case Shape::Absolute: return outside + "abs_" + f;
        // QFile::link takes the target first and the link's own path second. A link that could not
        // be made fails the test here, as a missing file could otherwise look like a refused one.
        case Shape::LinkOut: EXPECT_TRUE(QFile::link(outside + f, folder + "out_" + f)); return "out_" + f;
        // The target is relative and counts from the folder the link lies in, so the link stays
        // inside the theme.
        case Shape::LinkIn: EXPECT_TRUE(QFile::link("sub/" + f, folder + "in_" + f)); return "in_" + f;
        case Shape::Windows: return "sub\\" + f;
        // Folder and file both change case: sub/pic.png is named SUB/PIC.PNG. On a case-sensitive
        // file system no such path exists, so the loader has to find the match itself.
        case Shape::Case: return "SUB/" + f.toUpper();
        }
        return {};
    }
    QString themeFolder(const QString &theme) const { return ThemesPath() + theme + QLatin1Char('/'); }
    void load(const QString &theme, const QString &layoutFile = QString())
    {
        // Both lists are emptied before the load, so refusals() counts this theme alone.
        stage.messages.clear();
        heard.clear();
        stage.loader->loadTheme(theme, nullptr, nullptr, false, layoutFile);
    }
    // Refusals told while the theme loaded, and after (a settings page).
    int refusals() const
    {
        // Each line from the listener counts, but a stage message counts only if it says "is not
        // read", as a load may report other things too. A refusal told in both places would count
        // as two and fail the tests.
        int n = int(heard.size());
        for (const QString &m : stage.messages)
            n += m.contains(QLatin1String("is not read")) ? 1 : 0;
        return n;
    }
    // Null when the object is missing or of another type, so the probes test the pointer before
    // they use it.
    template<class T> T *object(const char *name) const
    {
        return qobject_cast<T *>(stage.loader->FindObject(QString::fromLatin1(name)));
    }

    // Without this, a theme read after the test would call into a destroyed fixture.
    void TearDown() override { SetThemeReadListener(nullptr); }

    ThemeFixture env;
    ThemeStage stage;
    QStringList heard;
    QString outside;
    QMap<QString, QByteArray> files;
    QString family;
};

// One road: how a theme names its file, and whether it was read.
struct Road {
    const char *what;
    // A key of ThemeReads::files; place() looks up the content to write by it.
    const char *file;
    // the layout around the name; empty: the road puts its own files
    std::function<QByteArray(const QByteArray &name)> layout;
    // Asked after the load. It may cause further reads itself, as the shortcut icon road does when
    // it builds a settings page.
    std::function<bool(ThemeReads &)> wasRead;
};

// Wraps one control in a layout with the single page "p".
QByteArray inPage(const QByteArray &control)
{
    return R"({"layout":{"pages":{"p":{"controls":[)" + control + "]}}}}";
}

} // namespace

TEST_F(ThemeReads, EveryNamedFileIsReadOnlyInsideItsTheme)
{
    // Nine roads by six shapes make 54 loads, in the theme folders T1 to T54.
    const Road roads[] = {
        {"picture", "pic.png",
         [](const QByteArray &n) { return inPage(R"({"type":"image","name":"P","width":9,"height":9,"src":)" + n + "}"); },
         [](ThemeReads &t) { auto *p = t.object<TvtImage>("P"); return p && !p->Bitmap()->isEmpty(); }},
        {"overlay", "pic.png",
         [](const QByteArray &n) { return inPage(R"({"type":"image","name":"P","overlaySrc":)" + n + "}"); },
         [](ThemeReads &t) { auto *p = t.object<TvtImage>("P"); return p && !p->OverlayBitmap()->isEmpty(); }},
        {"wallpaper", "pic.png", [](const QByteArray &n) { return R"({"layout":{"src":)" + n + "}}"; },
         [](ThemeReads &t) { return t.stage.loader->wallpaper() && !t.stage.loader->wallpaper()->Bitmap()->isEmpty(); }},
        {"page background", "pic.png",
         [](const QByteArray &n) { return R"({"layout":{"pages":{"p":{"src":)" + n + "}}}}"; },
         [](ThemeReads &t) {
             TvtViewPager *vp = t.stage.loader->pager();
             return vp && !vp->Pages().isEmpty() && !vp->Pages().first()->Bitmap()->isEmpty();
         }},
        {"strip", "pic.png",
         [](const QByteArray &n) { return inPage(R"({"type":"animateImage","name":"A","frameCount":2,"src":)" + n + "}"); },
         [](ThemeReads &t) { auto *a = t.object<TvtAnimateImage>("A"); return a && !a->Frames().isEmpty(); }},
        {"frame list", "pic.png",
         [](const QByteArray &n) {
             // The name arrives quoted. The quotes are cut off so that two copies fit in one
             // string, such as "out_pic.png|out_pic.png"; a doubled backslash stays doubled. The
             // list names the same refused file twice, yet one refusal is expected.
             const QByteArray bare = n.mid(1, n.size() - 2);
             return inPage(R"({"type":"animateImage","name":"A","src":")" + bare + "|" + bare + "\"}");
         },
         [](ThemeReads &t) { auto *a = t.object<TvtAnimateImage>("A"); return a && !a->Frames().isEmpty(); }},
        {"GIF", "anim.gif",
         [](const QByteArray &n) { return inPage(R"({"type":"gif","name":"G","src":)" + n + "}"); },
         [](ThemeReads &t) { auto *g = t.object<TvtGif>("G"); return g && g->FrameCount() > 0; }},
        {"script", "script.lua", [](const QByteArray &n) { return R"({"script":{"src":)" + n + "}}"; },
         [](ThemeReads &t) {
             // place() puts no script.lua at the top of the theme folder, so ran can be 1 only
             // through the file the layout names.
             return t.stage.loader->lua() && t.stage.loader->lua()->GetValue(QStringLiteral("ran")).toInt() == 1;
         }},
        {"shortcut icon", "pic.png",
         [](const QByteArray &n) { return R"({"dataSource":[{"type":"ShortcutData","name":"S","icon":)" + n + "}]}"; },
         [](ThemeReads &t) {
             auto *sd = t.object<TvtShortcutData>("S");
             if (!sd)
                 return false;
             // The icon is looked at on the settings page built for the data source, so its
             // refusal may come after the load and reach only the listener.
             std::unique_ptr<TFmSettingPageShortcut> page(TFmSettingPageBase::Create<TFmSettingPageShortcut>(sd));
             return !page->imgicon->pixmap().isNull();
         }},
    };
    int n = 0;
    for (const Road &road : roads)
        for (const ShapeRow &s : kShapes) {
            SCOPED_TRACE(std::string(road.what) + " / " + s.name);
            // A new folder for each pair, because QFile::link does not replace an existing file
            // and leftovers of an earlier shape could be read.
            const QString theme = QStringLiteral("T%1").arg(++n);
            const QString name = place(theme, s.shape, QString::fromLatin1(road.file));
            ASSERT_TRUE(WriteTestFile(themeFolder(theme) + "theme.vnt", kVnt));
            ASSERT_TRUE(WriteTestFile(themeFolder(theme) + "layout.jui", road.layout(jsonText(name))));
            load(theme);
            // The probe has to run before refusals() is asked: for the shortcut icon it builds the
            // page whose refusal is counted next.
            EXPECT_EQ(road.wasRead(*this), s.read);
            EXPECT_EQ(refusals(), s.read ? 0 : 1) << stage.messages.join(QLatin1Char('\n')).toStdString();
        }
}

// The files a theme does not name but has by their place: theme.vnt, the
// layout, its settings, the fonts, and the modules a script asks for.
TEST_F(ThemeReads, TheFilesOfFixedNamesAreReadOnlyInsideTheirTheme)
{
    struct Row {
        const char *what;
        Shape shape;
        // Runs after the two plain files are written and before the load, so it may remove, rename
        // or replace them.
        std::function<void(ThemeReads &, const QString &theme)> plant; // beside theme.vnt and layout.jui
        std::function<bool(ThemeReads &)> wasRead;
        // Set by the Parent row alone, which plants nothing and hands the outside path to the
        // loader. The theme's own layout.jui stays "{}" there, so falling back to it would not
        // produce the object L.
        QString layoutFile = QString();
    };
    const auto link = [](const QString &target, const QString &at) { EXPECT_TRUE(QFile::link(target, at)); };
    const auto layoutRead = [](ThemeReads &t) { return t.stage.loader->FindObject(QStringLiteral("L")) != nullptr; };
    // The themes loaded before also carried the name "Gated", so the LinkOut row passes only if
    // the info of the previous theme is not kept.
    const auto infoRead = [](ThemeReads &) { return CurThemeInfo().name == QLatin1String("Gated"); };
    // The "=" ends the family name, so a longer name that merely starts with it does not match.
    // Exactly one entry is wanted: a font left over from an earlier theme and listed again would
    // make two.
    const auto fontRead = [](ThemeReads &t) {
        return PrivateFontList().filter(t.family + QLatin1Char('='), Qt::CaseInsensitive).size() == 1;
    };
    // The default is an empty string, so a file that was not read cannot give "v".
    const auto configRead = [](ThemeReads &) { return ReadConfigStr("x", "k", QString()) == QLatin1String("v"); };
    // The 7 is what mod.lua returns, passed on through ran; the script road uses 1 for its own
    // check.
    const auto moduleRead = [](ThemeReads &t) {
        return t.stage.loader->lua() && t.stage.loader->lua()->GetValue(QStringLiteral("ran")).toInt() == 7;
    };
    // Writes a script whose only work is the require, for example ran = require('out_mod').
    const auto script = [](ThemeReads &t, const QString &theme, const char *module) {
        EXPECT_TRUE(WriteTestFile(t.themeFolder(theme) + "script.lua", QByteArray("ran = require('") + module + "')"));
    };
    // The rows keep references to the lambdas above, which therefore have to be declared first and
    // live as long as the table.
    const Row rows[] = {
        {"layout", Shape::LinkOut,
         [&](ThemeReads &t, const QString &th) {
             // The loop has already written a plain layout.jui, and a link cannot be made over an
             // existing file.
             QFile::remove(t.themeFolder(th) + "layout.jui");
             link(t.outside + "layout.jui", t.themeFolder(th) + "layout.jui");
         },
         layoutRead},
        {"layout", Shape::LinkIn,
         [&](ThemeReads &t, const QString &th) {
             QFile::remove(t.themeFolder(th) + "layout.jui");
             WriteTestFile(t.themeFolder(th) + "sub/layout.jui", t.files.value("layout.jui"));
             link("sub/layout.jui", t.themeFolder(th) + "layout.jui");
         },
         layoutRead},
        {"layout", Shape::Case,
         [&](ThemeReads &t, const QString &th) {
             // With the plain file gone, the name in other letter case is the only layout left to
             // find.
             QFile::remove(t.themeFolder(th) + "layout.jui");
             WriteTestFile(t.themeFolder(th) + "Layout.JUI", t.files.value("layout.jui"));
         },
         layoutRead},
        {"layout", Shape::Parent, [](ThemeReads &, const QString &) {}, layoutRead,
         QStringLiteral("../../../outside/layout.jui")},
        {"theme.vnt", Shape::LinkOut,
         [&](ThemeReads &t, const QString &th) {
             QFile::remove(t.themeFolder(th) + "theme.vnt");
             link(t.outside + "theme.vnt", t.themeFolder(th) + "theme.vnt");
         },
         infoRead},
        {"theme.vnt", Shape::LinkIn,
         [&](ThemeReads &t, const QString &th) {
             // QFile::rename does not create the folder it moves into.
             QDir().mkpath(t.themeFolder(th) + "sub");
             QFile::rename(t.themeFolder(th) + "theme.vnt", t.themeFolder(th) + "sub/theme.vnt");
             link("sub/theme.vnt", t.themeFolder(th) + "theme.vnt");
         },
         infoRead},
        {"theme.vnt", Shape::Case,
         [&](ThemeReads &t, const QString &th) {
             QFile::rename(t.themeFolder(th) + "theme.vnt", t.themeFolder(th) + "Theme.VNT");
         },
         infoRead},
        {"config.ini", Shape::LinkOut,
         [&](ThemeReads &t, const QString &th) { link(t.outside + "config.ini", t.themeFolder(th) + "config.ini"); },
         configRead},
        {"config.ini", Shape::LinkIn,
         [&](ThemeReads &t, const QString &th) {
             WriteTestFile(t.themeFolder(th) + "sub/config.ini", t.files.value("config.ini"));
             link("sub/config.ini", t.themeFolder(th) + "config.ini");
         },
         configRead},
        {"config.ini", Shape::Case,
         [&](ThemeReads &t, const QString &th) {
             WriteTestFile(t.themeFolder(th) + "Config.INI", t.files.value("config.ini"));
         },
         configRead},
        {"font", Shape::LinkOut,
         [&](ThemeReads &t, const QString &th) {
             // Here Fonts is a real folder and only the file in it leads outside; in the next row
             // the folder itself is the link.
             QDir().mkpath(t.themeFolder(th) + "Fonts");
             link(t.outside + "font.ttf", t.themeFolder(th) + "Fonts/out.ttf");
         },
         fontRead},
        {"font folder", Shape::LinkOut,
         [&](ThemeReads &t, const QString &th) { link(t.outside + "fonts", t.themeFolder(th) + "Fonts"); }, fontRead},
        {"font", Shape::LinkIn,
         [&](ThemeReads &t, const QString &th) {
             WriteTestFile(t.themeFolder(th) + "sub/font.ttf", t.files.value("font.ttf"));
             QDir().mkpath(t.themeFolder(th) + "Fonts");
             // Counted from Fonts, where the link lies, so one step up and then into sub.
             link("../sub/font.ttf", t.themeFolder(th) + "Fonts/in.ttf");
         },
         fontRead},
        {"font", Shape::Case,
         [&](ThemeReads &t, const QString &th) {
             WriteTestFile(t.themeFolder(th) + "fonts/FONT.TTF", t.files.value("font.ttf"));
         },
         fontRead},
        {"require", Shape::LinkOut,
         [&](ThemeReads &t, const QString &th) {
             link(t.outside + "mod.lua", t.themeFolder(th) + "out_mod.lua");
             script(t, th, "out_mod");
         },
         moduleRead},
        {"require folder", Shape::LinkOut,
         [&](ThemeReads &t, const QString &th) {
             // The module file is an ordinary file here; it is the folder on the way to it that
             // leads outside. The dot in lib.mod stands for the folder separator, giving
             // lib/mod.lua.
             link(t.outside, t.themeFolder(th) + "lib");
             script(t, th, "lib.mod");
         },
         moduleRead},
        {"require", Shape::LinkIn,
         [&](ThemeReads &t, const QString &th) {
             WriteTestFile(t.themeFolder(th) + "sub/mod.lua", t.files.value("mod.lua"));
             link("sub/mod.lua", t.themeFolder(th) + "in_mod.lua");
             script(t, th, "in_mod");
         },
         moduleRead},
        {"require", Shape::Case,
         [&](ThemeReads &t, const QString &th) {
             WriteTestFile(t.themeFolder(th) + "sub/mod.lua", t.files.value("mod.lua"));
             // The module name is in capitals while the file is sub/mod.lua, so folder and file
             // both have to be matched without regard to case.
             script(t, th, "SUB.MOD");
         },
         moduleRead},
    };
    int n = 0;
    for (const Row &row : rows) {
        // Rows carry no expected result, it follows from the shape. A row of another shape added
        // here would count as refused, even Windows.
        const bool read = row.shape == Shape::LinkIn || row.shape == Shape::Case;
        SCOPED_TRACE(std::string(row.what) + (read ? " read" : " refused") + " " + std::to_string(int(row.shape)));
        const QString theme = QStringLiteral("F%1").arg(++n);
        ASSERT_TRUE(WriteTestFile(themeFolder(theme) + "theme.vnt", kVnt));
        // An empty layout, so that an object L can come only from a layout the row has planted.
        ASSERT_TRUE(WriteTestFile(themeFolder(theme) + "layout.jui", "{}"));
        // Has to follow the two writes above, or they would write over what the row planted.
        row.plant(*this, theme);
        load(theme, row.layoutFile);
        EXPECT_EQ(row.wasRead(*this), read);
        EXPECT_EQ(refusals(), read ? 0 : 1) << stage.messages.join(QLatin1Char('\n')).toStdString();
    }
}

// The page of a web theme: an address is shown as it is, a page of the
// theme's own as a file, anything else as a blank page, told once.
TEST_F(ThemeReads, AWebThemeShowsOnlyItsOwnPage)
{
    int n = 0;
    for (const ShapeRow &s : kShapes) {
        SCOPED_TRACE(s.name);
        const QString theme = QStringLiteral("W%1").arg(++n);
        const QString name = place(theme, s.shape, QStringLiteral("page.html"));
        // load() is not used here, so the list must be emptied by hand; place() has already run,
        // and only PageUrl() is to be counted.
        heard.clear();
        const QUrl url = TfrmVtWeb::PageUrl(name, themeFolder(theme));
        EXPECT_EQ(url.isLocalFile(), s.read) << url.toString().toStdString();
        // Being a local file is not enough, the path must also lie in this theme's folder. For
        // LinkIn that holds for the link's path and for its target in sub alike.
        if (s.read)
            EXPECT_TRUE(url.toLocalFile().startsWith(themeFolder(theme))) << url.toString().toStdString();
        else
            EXPECT_EQ(url.toString(), QStringLiteral("about:blank"));
        // No theme is loaded, so the stage has nothing to add and the listener's lines are counted
        // alone.
        EXPECT_EQ(heard.size(), s.read ? 0 : 1) << heard.join(QLatin1Char('\n')).toStdString();
    }
}
