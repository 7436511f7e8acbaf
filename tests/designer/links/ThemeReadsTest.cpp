// The designer opens a downloaded theme through the same gate as the runtime:
// its pictures, its script (which the script editor shows) and the previews
// of the property panel read only the theme's own files.
#include "designer/DesignerTestFixture.h"
#include "designer/frames/FrameWidgets.h"
#include "scene/controls/VtImage.h"
#include "support/PictureBytes.h"
#include "support/ThemeFixture.h"
#include "themes/DesignerHooks.h"
#include "themes/ThemeLoader.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

using vt::frames::TPictureBox;

namespace {

// What the script editor is given while the theme loads.
class EditorHooks : public IThemeDesignerHooks
{
public:
    void ThemeClosed() override {}
    void WallpaperReady(vt::scene::TvtWallpaperImage *) override {}
    void LayoutReading(const QString &) override {}
    // Keeps the last text handed over. No call and a call with an empty text both leave script
    // empty, so the test tells read from refused by the content alone.
    void ScriptRead(const QString &text) override { script = text; }
    void DataSourcesReading() override {}
    void DataSourceRead(TvtDataSource *) override {}
    IThemeDesignerNode *PageRead(vt::scene::TvtPage *) override { return nullptr; }
    QString UniqueObjectName(const QString &typeName) override { return typeName; }
    IThemeDesignerNode *ObjectRead(vt::ui::Control *, IThemeDesignerNode *) override { return nullptr; }
    void SettingPagesRead() override {}
    bool ScriptToSave(QString *) override { return false; }

    QString script;
};

// Turns a plain text into a JSON string literal with its quotation marks: sub\pic.png becomes
// "sub\\pic.png". Only backslashes are escaped, so the text must hold no quotation mark or control
// character.
QByteArray jsonText(QString text)
{
    // Left single, the backslash of sub\script.lua would start the escape \s, which JSON does not
    // have.
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return '"' + text.toUtf8() + '"';
}

} // namespace

TEST(DesignerThemeReads, TheDesignerOpensOnlyTheThemesOwnFiles)
{
    DesignerFixture env;
    ThemeStage stage;
    // Seen from a theme folder this is three steps up, as in the first case: out of D1, out of the
    // themes folder and out of its parent. cleanPath drops a closing slash, so one is added for
    // the file names.
    const QString outside = QDir::cleanPath(ThemesPath() + QStringLiteral("../../outside")) + QLatin1Char('/');
    const QByteArray png = SolidPngBytes(Qt::blue);
    // The files outside hold the same picture and script as those inside, so a refused case cannot
    // pass just because its target is absent or unreadable.
    ASSERT_TRUE(WriteTestFile(outside + "pic.png", png));
    ASSERT_TRUE(WriteTestFile(outside + "script.lua", "ran = 1"));
    QStringList heard;
    SetThemeReadListener([&](const QString &line) { heard << line; });

    struct Case {
        const char *shape;
        // Gives the name as the theme writes it, and for the two link shapes also makes the link
        // on disk, so the theme folder has to exist before the call.
        std::function<QString(const QString &theme, const QString &f)> name; // places the file
        bool read;
    };
    const Case cases[] = {
        {"..", [](const QString &, const QString &f) { return "../../../outside/" + f; }, false},
        {"absolute", [&](const QString &, const QString &f) { return outside + f; }, false},
        {"link outside",
         [&](const QString &t, const QString &f) {
             EXPECT_TRUE(QFile::link(outside + f, t + "out_" + f));
             return "out_" + f;
         },
         false},
        {"link inside",
         [](const QString &t, const QString &f) {
             // A relative link target counts from the folder of the link, so in_pic.png in D4
             // leads to D4/sub/pic.png.
             EXPECT_TRUE(QFile::link("sub/" + f, t + "in_" + f));
             return "in_" + f;
         },
         true},
        {"windows", [](const QString &, const QString &f) { return "sub\\" + f; }, true},
        {"letter case", [](const QString &, const QString &f) { return "SUB/" + f.toUpper(); }, true},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shape);
        const QString themeName = QStringLiteral("D%1").arg(++n);
        const QString theme = ThemesPath() + themeName + QLatin1Char('/');
        ASSERT_TRUE(WriteTestFile(theme + "sub/pic.png", png));
        ASSERT_TRUE(WriteTestFile(theme + "sub/script.lua", "ran = 1"));
        const QString pic = c.name(theme, QStringLiteral("pic.png"));
        const QString script = c.name(theme, QStringLiteral("script.lua"));
        ASSERT_TRUE(WriteTestFile(theme + "theme.vnt", R"({"name":"D","width":400,"height":300})"));
        ASSERT_TRUE(WriteTestFile(theme + "layout.jui",
                                  R"({"script":{"src":)" + jsonText(script) + R"(},"layout":{"pages":{"p":{"controls":[)"
                                      R"({"type":"image","name":"P","width":9,"height":9,"src":)"
                                      + jsonText(pic) + "}]}}}}"));
        // Declared ahead of the loader, hooks and messages outlive it; the loader is given a
        // pointer to the one and a reference to the other.
        EditorHooks hooks;
        QStringList messages;
        TThemeLoader loader(nullptr, QString(), stage.root, true, 400, 300);
        loader.messageSink = [&](const QString &m) { messages << m; };
        loader.summarySink = [](const QString &) {};
        loader.SetDesignerHooks(&hooks);
        loader.loadTheme(themeName);

        auto *p = qobject_cast<vt::scene::TvtImage *>(loader.FindObject(QStringLiteral("P")));
        // A refused picture leaves the object itself in the scene, just with an empty bitmap.
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(!p->Bitmap()->isEmpty(), c.read);
        EXPECT_EQ(hooks.script, c.read ? QStringLiteral("ran = 1") : QString());
        // the picture and the script, told once each among the problems
        EXPECT_EQ(messages.filter(QStringLiteral("is not read")).size(), c.read ? 0 : 2)
            << messages.join(QLatin1Char('\n')).toStdString();

        // The picture box of the property panel.
        heard.clear();
        TPictureBox box;
        box.setRootPath(theme);
        box.setSrc(pic);
        EXPECT_EQ(box.hasPreview(), c.read);
        // The list was emptied after the load, so it holds what the box alone caused: one line for
        // a refused picture, none for one that was read.
        EXPECT_EQ(heard.size(), c.read ? 0 : 1) << heard.join(QLatin1Char('\n')).toStdString();
    }
    SetThemeReadListener(nullptr);
}
