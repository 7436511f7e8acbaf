// A designer save writes what the author set and nothing the running theme
// changed on its own: the pages the theme has, the script file the layout
// names, the interval and frame an author chose; empty events are left out;
// two saves of an untouched theme are the same bytes.
#include "foundation/EditMode.h"
#include "platform/json/JsonNode.h"
#include "scene/controls/VtAnimateImage.h"
#include "scene/controls/VtViewPager.h"
#include "scene/timers/TickClock.h"
#include "scene/timers/YTimer.h"
#include "support/ThemeFixture.h"
#include "themes/DesignerHooks.h"
#include "themes/ThemeInfo.h"
#include "themes/ThemeLoader.h"
#include "datasources/DataSource.h"

#include <QBuffer>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// The designer's side of a load and a save: only the script text matters.
class ScriptHooks : public IThemeDesignerHooks
{
public:
    // Filled while a theme loads and emptied when it closes, so one theme's script cannot be taken
    // for the next one's.
    QString read;
    // Left empty, the designer has no script to offer at a save.
    QString toSave;
    void ThemeClosed() override { read.clear(); }
    void WallpaperReady(vt::scene::TvtWallpaperImage *) override {}
    void LayoutReading(const QString &) override {}
    void ScriptRead(const QString &text) override { read = text; }
    void DataSourcesReading() override {}
    void DataSourceRead(TvtDataSource *) override {}
    IThemeDesignerNode *PageRead(vt::scene::TvtPage *) override { return nullptr; }
    // Gives the same name for a type each time it is asked, so it serves cases that need no two
    // fresh names of one type.
    QString UniqueObjectName(const QString &typeName) override { return typeName + QStringLiteral("1"); }
    IThemeDesignerNode *ObjectRead(vt::ui::Control *, IThemeDesignerNode *) override { return nullptr; }
    void SettingPagesRead() override {}
    // On false the text is left as the caller had it.
    bool ScriptToSave(QString *text) override
    {
        if (toSave.isEmpty())
            return false;
        *text = toSave;
        return true;
    }
};

// Draws the frames side by side, 10 by 10 pixels each, in one picture: four frames give 40 by 10.
// Frame i has red 40 * i and green 255 - 40 * i, so frame 3 is (120, 135, 0). The colours stay in
// range up to i = 6, which gives 240 and 15.
QByteArray stripPng(int frames)
{
    QImage img(10 * frames, 10, QImage::Format_ARGB32);
    for (int i = 0; i < frames; ++i)
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                img.setPixel(10 * i + x, y, qRgb(40 * i, 255 - 40 * i, 0));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return bytes;
}

class AuthorValues : public ::testing::Test
{
protected:
    // The switch outlives the fixture, so TearDown has to put it back for the tests that follow.
    void SetUp() override { SetDesignerBuild(true); }
    void TearDown() override
    {
        // The loader goes while the designer switch is still on, so it ends in the mode it was
        // made in.
        loader.reset();
        SetDesignerBuild(false);
    }

    // Sinks and hooks are set before the load, since the script text is handed over while the
    // theme is being read; hooks set later would miss it.
    void open(const QMap<QString, QByteArray> &files)
    {
        ASSERT_TRUE(env.write(QStringLiteral("Saved"), files));
        loader = std::make_unique<TThemeLoader>(nullptr, QString(), stage.root, true, 400, 300);
        loader->messageSink = [](const QString &) {};
        loader->summarySink = [](const QString &) {};
        loader->SetDesignerHooks(&hooks);
        loader->loadTheme(QStringLiteral("Saved"));
    }
    // Returns the layout as it now stands on disk. A failed save is reported here, but the test
    // goes on.
    QByteArray save()
    {
        QString error;
        EXPECT_TRUE(loader->SaveTheme(&error)) << error.toStdString();
        return file(QStringLiteral("layout.jui"));
    }
    // A file that cannot be opened reads as empty, the same as an empty file. Where that matters,
    // ask QFile::exists as well, as the script case does.
    static QByteArray file(const QString &name)
    {
        QFile f(ThemesPath() + QStringLiteral("Saved/") + name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static std::unique_ptr<JsonNode> json(const QString &name)
    {
        return JsonNode::loadFile(ThemesPath() + QStringLiteral("Saved/") + name);
    }
    // Follows layout, pages, the first page and its controls without checking any step, so the
    // document must have them all. The node returned belongs to the document, which must outlive
    // it.
    static JsonNode *firstControl(JsonNode *layout)
    {
        JsonNode *pages = layout->find(QStringLiteral("layout"))->find(QStringLiteral("pages"));
        return pages->items().front()->find(QStringLiteral("controls"))->items().front().get();
    }

    ThemeFixture env;
    ThemeStage stage;
    ScriptHooks hooks;
    // Drives a strip's frames in place of the real ticker.
    vt::scene::ManualTickClock clock;
    // Keeps the address of the clock, so the clock has to be declared before it.
    vt::scene::TAniThread ticker{&clock};
    // Declared last and so destroyed first, while the hooks, the ticker and the stage it was given
    // still exist.
    std::unique_ptr<TThemeLoader> loader;
};

// It says one page for all cases. In the case with two pages a saved 2 can therefore come from
// counting, not from copying this.
const QByteArray kInfo = R"({"name": "Saved", "width": 400, "height": 300, "pageCount": 1})";

} // namespace

TEST_F(AuthorValues, TheSavedFilesHoldWhatTheAuthorSet)
{
    struct Case
    {
        const char *what;
        QMap<QString, QByteArray> files;
        // Runs after the load and before the first save; null where the theme is saved just as it
        // was read.
        std::function<void(TThemeLoader &, ScriptHooks &)> edit;
        // Looks at the files on disk, so it has to run after a save. It returns nothing because
        // the ASSERT macros need a void function.
        std::function<void()> check;
    };
    const QList<Case> cases = {
        {"a theme of two pages counts two in theme.vnt",
         {{"theme.vnt", kInfo},
          {"layout.jui", R"({"layout": {"pages": {"page1": {"controls": []}, "page2": {"controls": []}}}})"}},
         nullptr,
         [] {
             auto info = json(QStringLiteral("theme.vnt"));
             ASSERT_TRUE(info);
             ASSERT_NE(info->find(QStringLiteral("pageCount")), nullptr);
             EXPECT_EQ(info->find(QStringLiteral("pageCount"))->toInt(), 2);
         }},
        {"an empty onLoad is left out",
         {{"theme.vnt", kInfo},
          {"layout.jui", R"({"onLoad": "", "onBeforeLoad": "", "layout": {"pages": {"page1": {"controls": []}}}})"}},
         nullptr,
         [] {
             auto doc = json(QStringLiteral("layout.jui"));
             ASSERT_TRUE(doc);
             EXPECT_EQ(doc->find(QStringLiteral("onLoad")), nullptr);
             EXPECT_EQ(doc->find(QStringLiteral("onBeforeLoad")), nullptr);
         }},
        {"the script goes to the file the layout names",
         {{"theme.vnt", kInfo},
          {"main.lua", "function a() end\n"},
          {"layout.jui",
           R"({"script": {"src": "main.lua"}, "layout": {"pages": {"page1": {"controls": []}}}})"}},
         [](TThemeLoader &, ScriptHooks &h) {
             // Shows that the named file was read in the first place, before other text is put in
             // its stead.
             EXPECT_EQ(h.read, QStringLiteral("function a() end\n"));
             h.toSave = QStringLiteral("function b() end\n");
         },
         [] {
             EXPECT_EQ(file(QStringLiteral("main.lua")), QByteArray("function b() end\n"));
             // The text must not also land in a script.lua beside the file the layout names.
             EXPECT_FALSE(QFile::exists(ThemesPath() + QStringLiteral("Saved/script.lua")));
             auto doc = json(QStringLiteral("layout.jui"));
             ASSERT_TRUE(doc && doc->find(QStringLiteral("script")));
             EXPECT_EQ(doc->find(QStringLiteral("script"))->find(QStringLiteral("src"))->toText(),
                       QStringLiteral("main.lua"));
         }},
        {"a spectrum source keeps its own interval, slowed down or not",
         {{"theme.vnt", kInfo},
          {"layout.jui", R"({"dataSource": [{"type": "spectrumData", "name": "Bars"},
                                            {"type": "spectrumData", "name": "Fast", "interval": 40}],
                             "layout": {"pages": {"page1": {"controls": []}}}})"}},
         [](TThemeLoader &l, ScriptHooks &) {
             // No sound comes: the source ticks once a second meanwhile.
             for (const char *n : {"Bars", "Fast"})
                 if (auto *s = qobject_cast<TvtDataSource *>(l.GetDSbyName(QLatin1String(n))))
                     s->Timer()->SetInterval(1000);
         },
         [] {
             auto doc = json(QStringLiteral("layout.jui"));
             ASSERT_TRUE(doc);
             const auto &sources = doc->find(QStringLiteral("dataSource"))->items();
             // The sources keep their order, so 0 is "Bars", which names no interval, and 1 is
             // "Fast", which names 40.
             ASSERT_EQ(sources.size(), 2u);
             EXPECT_EQ(sources[0]->find(QStringLiteral("interval")), nullptr) << "its kind's 50 ms";
             ASSERT_NE(sources[1]->find(QStringLiteral("interval")), nullptr);
             // The timer ran at 1000 when the save was made; the author's 40 is written all the
             // same.
             EXPECT_EQ(sources[1]->find(QStringLiteral("interval"))->toInt(), 40);
         }},
        {"a playing strip saves the frame the author set",
         {{"theme.vnt", kInfo},
          {"strip.png", stripPng(4)},
          {"layout.jui", R"({"layout": {"pages": {"page1": {"controls": [
                {"type": "animateImage", "name": "Strip", "frameCount": 4, "src": "strip.png",
                 "frameIndex": 2, "interval": 10, "play": true}]}}}})"}},
         [this](TThemeLoader &l, ScriptHooks &) {
             auto *a = qobject_cast<vt::scene::TvtAnimateImage *>(l.FindObject(QStringLiteral("Strip")));
             ASSERT_NE(a, nullptr);
             // The layout has the strip playing from the load on, so the frame is set again as the
             // author would set it. Play then stops while the timer gets the manual ticker and
             // starts again on it.
             a->SetFrameIndex(2);
             a->SetPlay(false);
             a->FrameTimer()->SetTicker(&ticker);
             a->SetPlay(true);
             // Three steps of the strip's 10 ms interval. At one frame a step that leads from 2
             // over 3 and 0 to 1; a fourth step would come round to 2 again and hide the movement.
             for (int i = 0; i < 3; ++i) {
                 clock.AdvanceMs(10);
                 ticker.Tick();
             }
             // Without this the case would also pass for a strip that never moved.
             EXPECT_NE(a->FrameIndex(), 2) << "the strip moved on";
         },
         [] {
             auto doc = json(QStringLiteral("layout.jui"));
             ASSERT_TRUE(doc);
             JsonNode *strip = firstControl(doc.get());
             ASSERT_NE(strip->find(QStringLiteral("frameIndex")), nullptr);
             EXPECT_EQ(strip->find(QStringLiteral("frameIndex"))->toInt(), 2);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Files of the case before, such as main.lua or strip.png, would otherwise still lie in
        // the folder.
        QDir(ThemesPath() + QStringLiteral("Saved")).removeRecursively();
        // Assigned in place, since the loader is given the address of this object. No loader is
        // alive at this point.
        hooks = ScriptHooks();
        open(c.files);
        if (c.edit)
            c.edit(*loader, hooks);
        const QByteArray first = save();
        // Must come before the second save, because it reads what the first one wrote.
        c.check();
        // Saved again untouched: the same bytes.
        hooks.toSave.clear();
        // The script offer is withdrawn first, so this save brings no edit of its own; a
        // difference would come from the writer or the running theme.
        EXPECT_EQ(save(), first);
        loader.reset();
    }
}
