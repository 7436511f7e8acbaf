// Themes a theme author or an attacker could write: object names in any
// script (and names that cannot be used), numbers a script should not pass,
// and heavy themes (one huge picture shown by many objects, a text of
// megabytes) that must not keep the program busy.
#include "support/EventLoopWait.h"
#include "support/QtPrinters.h"
#include "support/ThemeFixture.h"

#include "datasources/DataSource.h"
#include "foundation/IniStore.h"
#include "platform/json/JsonNode.h"
#include "platform/ui/CheckedNumber.h"
#include "platform/ui/PictureCache.h"
#include "platform/ui/Shapes.h"
#include "platform/ui/SubObjects.h"
#include "scene/KindRegistry.h"
#include "scene/YObjectBase.h"
#include "scene/controls/VtControls.h"
#include "scene/controls/VtImage.h"
#include "scene/lua/LuaEngine.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace vt::scene;

namespace {

// Loads themes with unusual names, extreme numbers, a huge picture and a very long text, and
// checks that the objects stay usable and the work stays bounded. The fixture writes the theme
// folder, the stage's loader reads it, and the tests then reach objects by name, through actions,
// through Lua statements or by rendering the scene to an image. Problems the loader reports are
// looked up in the stage's message list. The two heavy tests compare counters before and after a
// step, so the order of loading, waiting and rendering matters there.
const QByteArray kVnt = R"({"name":"T","width":400,"height":300,"ratio":"4:3"})";

class HostileThemeTest : public ::testing::Test
{
protected:
    void load(const QString &name) { stage.loader->loadTheme(name); }
    QObject *find(const QString &name) const { return stage.loader->FindObject(name); }
    // Null both when no object has the name and when the object is not a control, so tests check
    // it before use.
    vt::ui::Control *control(const QString &name) const { return qobject_cast<vt::ui::Control *>(find(name)); }
    QString shown(const QString &name) const
    {
        auto *t = qobject_cast<vt::ui::Text *>(find(name));
        // The marker makes a missing text fail a comparison instead of crashing the test.
        return t ? t->text() : QStringLiteral("<none>");
    }
    // Both fragments must occur in the same message. An empty second fragment is contained in any
    // string, so a call with one argument tests the first alone.
    bool reported(const QString &a, const QString &b = QString()) const
    {
        for (const QString &m : stage.messages)
            if (m.contains(a) && m.contains(b))
                return true;
        return false;
    }

    ThemeFixture env;
    ThemeStage stage;
};

} // namespace

TEST_F(HostileThemeTest, NamesInAnyScriptReachTheirObjects)
{
    // The names cover several cases: Chinese and accented ones that are usable, "my-clock", which
    // works in a tag though it is no identifier, and "bad.name", whose dot would clash with the
    // one between source and label. "Clock 1" and "1st" fail as object names. The second command
    // writes "ämter" for "Ämter", so matching must ignore case beyond ASCII too.
    const QByteArray layout = R"({
      "dataSource": [
        {"type": "DateTimeData", "name": "时钟"},
        {"type": "DateTimeData", "name": "my-clock"},
        {"type": "DateTimeData", "name": "bad.name"}
      ],
      "layout": {"pages": {"页面": {"controls": [
        {"type": "text", "name": "日期", "left": 10, "top": 10, "width": 100, "height": 20, "text": "${时钟.Year}"},
        {"type": "text", "name": "Ämter", "left": 10, "top": 40, "width": 100, "height": 20, "text": "${my-clock.Year}"},
        {"type": "text", "name": "Clock 1", "left": 10, "top": 70, "width": 100, "height": 20, "text": "a"},
        {"type": "text", "name": "1st", "left": 10, "top": 100, "width": 100, "height": 20, "text": "b"}
      ]}}},
      "actions": {"go": {"enabled": true, "commands": [
        {"cmd": "changeProperty", "target": "日期", "property": "Opacity", "value": "0.5"},
        {"cmd": "changeProperty", "target": "ämter", "property": "Opacity", "value": "0.25"}
      ]}}
    })";
    // These values differ from the layout's left 10 and top 40, so 77 and 66 can only have come
    // from the saved settings.
    const QByteArray config = "[日期]\r\nleft=77\r\n[Ämter]\r\ntop=66\r\n";
    ASSERT_TRUE(env.write(QStringLiteral("Names"), {{"theme.vnt", kVnt}, {"layout.jui", layout}, {"config.ini", config}}));
    load(QStringLiteral("Names"));

    // Saved settings reach each object by its own section.
    ASSERT_NE(control(QStringLiteral("日期")), nullptr);
    ASSERT_NE(control(QStringLiteral("Ämter")), nullptr);
    EXPECT_EQ(control(QStringLiteral("日期"))->left(), 77);
    EXPECT_EQ(control(QStringLiteral("Ämter"))->top(), 66);

    // Commands reach them.
    stage.loader->DoAction(stage.loader.get(), QStringLiteral("go"));
    EXPECT_DOUBLE_EQ(control(QStringLiteral("日期"))->opacity(), 0.5);
    EXPECT_DOUBLE_EQ(control(QStringLiteral("Ämter"))->opacity(), 0.25);

    // Tags of both sources work; the one whose name is no identifier is
    // reported, and so is the one whose name could not be a tag at all.
    for (TvtDataSource *s : stage.loader->DataSources())
        s->ForceRefresh();
    // Comparing the first two digits shows that the tag was replaced, and still holds if the year
    // turns between the refresh and this line.
    const QString year = QString::number(QDate::currentDate().year());
    EXPECT_EQ(shown(QStringLiteral("日期")).left(2), year.left(2));
    EXPECT_EQ(shown(QStringLiteral("Ämter")).left(2), year.left(2));
    EXPECT_TRUE(reported(QStringLiteral("my-clock"), QStringLiteral("no identifier")));
    EXPECT_TRUE(reported(QStringLiteral("bad.name"), QStringLiteral("cannot be used")));

    // Names that cannot be used are reported with the file, and each such
    // object gets a name of its own (never the one empty name).
    EXPECT_TRUE(reported(QStringLiteral("layout.jui"), QStringLiteral("\"Clock 1\"")));
    EXPECT_TRUE(reported(QStringLiteral("layout.jui"), QStringLiteral("\"1st\"")));
    // The names are read from the document the loader builds, which shows what the two unusable
    // ones were replaced with.
    const auto doc = stage.loader->BuildLayoutDocument();
    JsonNode *controls = doc->findPath(QStringLiteral("layout.pages.页面.controls"));
    ASSERT_TRUE(controls);
    QSet<QString> names;
    for (int i = 0; i < controls->count(); ++i) {
        const QString n = controls->at(i)->find(QStringLiteral("name"))->toText();
        EXPECT_TRUE(vt::ui::Control::isIdentifier(n)) << n.toStdString();
        names.insert(n);
    }
    // The set drops duplicates, so four entries for four controls mean that no two share a name.
    EXPECT_EQ(names.size(), 4);
    EXPECT_TRUE(names.contains(QStringLiteral("日期")));
    EXPECT_TRUE(names.contains(QStringLiteral("Ämter")));
}

TEST_F(HostileThemeTest, ScriptSettersTakeOnlyUsableNumbers)
{
    const QByteArray layout = R"({"layout": {"pages": {"p": {"controls": [
        {"type": "text", "name": "Box", "left": 10, "top": 10, "width": 100, "height": 20, "text": "x"}]}}}})";
    // The script is empty: the statements under test come from the loop below through ExecuteCmd.
    ASSERT_TRUE(env.write(QStringLiteral("Numbers"), {{"theme.vnt", kVnt}, {"layout.jui", layout}, {"script.lua", ""}}));
    load(QStringLiteral("Numbers"));
    vt::lua::TLua *lua = stage.loader->lua();
    ASSERT_NE(lua, nullptr);
    auto *box = control(QStringLiteral("Box"));
    ASSERT_NE(box, nullptr);
    // In Lua, 0/0 is not a number and 1/0 is infinite. 1e300 is finite as a double but far beyond
    // the range of a float. The quoted values are strings, which a setter might convert to the
    // same numbers.
    const char *values[] = {"0/0", "1/0", "-1/0", "1e300", "-1e300", "'nan'", "'1e300'"};
    // The same value goes in by plain property, by dotted path and by method call. arg() replaces
    // every %1 in a pattern, so moveTo gets it for both coordinates.
    const char *setters[] = {"Box.left = %1", "Box.top = %1", "Box.width = %1", "Box.height = %1",
                             "Box['font.size'] = %1", "Box.Opacity = %1", "Box['Position.X'] = %1",
                             "Box:moveTo(%1, %1)", "Box:moveTo(1, 1, %1, 0, 0, %1, false, true, true)"};
    QElapsedTimer watch;
    watch.start();
    for (const char *v : values)
        for (const char *s : setters) {
            const QString code = QString::fromLatin1(s).arg(QLatin1String(v));
            // Whether the statement succeeds is not checked: a setter may refuse the number or
            // limit it, as long as the box stays within range. The box is not reset between
            // statements, so the checks run after each one and name the code that was just
            // executed.
            lua->ExecuteCmd(code);
            const std::string what = code.toStdString();
            EXPECT_TRUE(std::isfinite(box->position()->x()) && std::fabs(box->position()->x()) <= vt::ui::kMaxCoordinate)
                << what;
            EXPECT_TRUE(std::isfinite(box->position()->y()) && std::fabs(box->position()->y()) <= vt::ui::kMaxCoordinate)
                << what;
            EXPECT_TRUE(std::isfinite(box->width()) && box->width() >= 0 && box->width() <= vt::ui::kMaxCoordinate) << what;
            // The height is held to being finite and not negative; unlike the width, no upper
            // limit is checked here.
            EXPECT_TRUE(std::isfinite(box->height()) && box->height() >= 0) << what;
            EXPECT_TRUE(std::isfinite(box->opacity())) << what;
            const double font = qobject_cast<vt::ui::Text *>(box)->font()->size();
            // Zero is refused as well: a font size must be above 0 and at most kMaxFontSize.
            EXPECT_TRUE(std::isfinite(font) && font > 0 && font <= vt::ui::kMaxFontSize) << what;
        }
    // Seven values times nine setters make 63 statements, which together must finish within ten
    // seconds.
    EXPECT_LT(watch.elapsed(), 10000);
}

TEST_F(HostileThemeTest, OnePictureShownByTwelveObjectsIsDecodedOnce)
{
    // 8192 by 8192 in one colour: a small file that decodes to 256 MB.
    QImage big(8192, 8192, QImage::Format_RGB32);
    big.fill(QColor(30, 120, 200));
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(big.save(&buffer, "PNG"));
    }
    // Frees the test's own decoded copy before the theme is loaded; the compressed bytes in png
    // are enough from here on.
    big = QImage();
    QByteArray controls;
    // The first object gets no comma before it. Objects stand 32 apart and are 30 wide, so P11
    // runs from 352 to 382 and all twelve fit into the 400 wide scene.
    for (int i = 0; i < 12; ++i)
        controls += QStringLiteral(R"(%1{"type":"image","name":"P%2","left":%3,"top":10,"width":30,"height":30,"src":"big.png"})")
                        .arg(i ? QStringLiteral(",") : QString())
                        .arg(i)
                        .arg(i * 32)
                        .toUtf8();
    const QByteArray layout = R"({"layout": {"pages": {"p": {"controls": [)" + controls + "]}}}}";
    ASSERT_TRUE(env.write(QStringLiteral("Heavy"), {{"theme.vnt", kVnt}, {"layout.jui", layout}, {"big.png", png}}));

    vt::ui::PictureCache &cache = vt::ui::PictureCache::instance();
    // The cache is shared by the whole process and may have counted decodes for other tests, so
    // the difference is what gets compared.
    const int decodesBefore = cache.decodeCount();
    QElapsedTimer watch;
    watch.start();
    load(QStringLiteral("Heavy"));
    const qint64 loadMs = watch.elapsed();
    // The picture is decoded on a worker: the load returns before it is
    // shown, and the program goes on answering meanwhile.
    QList<TvtImage *> images;
    for (int i = 0; i < 12; ++i) {
        auto *img = qobject_cast<TvtImage *>(find(QStringLiteral("P%1").arg(i)));
        ASSERT_NE(img, nullptr);
        // Must be checked before waitUntil below, which lets the finished picture arrive.
        EXPECT_TRUE(img->Bitmap()->isEmpty()) << "decoded on the user-interface thread";
        images << img;
    }
    // Each is kept at the size it is drawn: one decode of that size serves
    // all twelve.
    ASSERT_TRUE(vt_test::waitUntil(
        [&] {
            return std::all_of(images.cbegin(), images.cend(), [](TvtImage *img) {
                // The natural width stays that of the file, 8192, even though the kept picture is
                // smaller. It shows that the file was really read, and isLoading() that nothing is
                // still pending.
                return img->Bitmap()->naturalWidth() == 8192 && !img->Bitmap()->isLoading();
            });
        },
        60000));
    EXPECT_EQ(cache.decodeCount() - decodesBefore, 1);
    // The limit is one full picture at four bytes a pixel, 268435456 bytes, plus 1024. Two full
    // copies would exceed it.
    EXPECT_LE(cache.usedBytes(), qint64(8192) * 8192 * 4 + 1024);
    // Equal cache keys mean that both objects share the same pixels rather than holding equal
    // copies.
    EXPECT_EQ(images.first()->Bitmap()->image().cacheKey(), images.last()->Bitmap()->image().cacheKey());
    // A frame of the scene, after the first one made the scaled copies.
    stage.scene.renderToImage(QSize(400, 300), Qt::black, QRectF(0, 0, 400, 300));
    watch.restart();
    stage.scene.renderToImage(QSize(400, 300), Qt::black, QRectF(0, 0, 400, 300));
    EXPECT_LT(watch.elapsed(), 1000);
    // Recorded for the test report without a limit, since load time depends on the machine.
    RecordProperty("loadMs", int(loadMs));
}

TEST_F(HostileThemeTest, TextOfMegabytesIsLaidOutOncePerChange)
{
    QByteArray text;
    const QByteArray word = "lorem ipsum dolor sit amet ";
    // Adds whole phrases of 27 bytes until 4 MiB is reached: 155345 of them, 4194315 bytes. They
    // hold no quotes or backslashes, so the text can go into the JSON without escaping.
    while (text.size() < 4 * 1024 * 1024)
        text += word;
    const QByteArray layout = R"({"layout": {"pages": {"p": {"controls": [
        {"type": "text", "name": "Long", "left": 0, "top": 0, "width": 400, "height": 300, "text": ")" + text +
                              R"("}]}}}})";
    ASSERT_TRUE(env.write(QStringLiteral("Long"), {{"theme.vnt", kVnt}, {"layout.jui", layout}}));
    load(QStringLiteral("Long"));
    auto *t = qobject_cast<vt::ui::Text *>(find(QStringLiteral("Long")));
    ASSERT_NE(t, nullptr);
    QElapsedTimer watch;
    watch.start();
    // The first rendering lays the text out, so the count read after it is the baseline for the
    // repaints.
    stage.scene.renderToImage(QSize(400, 300), Qt::black, QRectF(0, 0, 400, 300));
    const qint64 firstMs = watch.elapsed();
    const int layouts = t->layoutCount();
    for (int i = 0; i < 3; ++i) {
        watch.restart();
        // Asks for a fresh drawing without changing the text, so the rendering that follows should
        // find the lines ready.
        t->repaint();
        stage.scene.renderToImage(QSize(400, 300), Qt::black, QRectF(0, 0, 400, 300));
        EXPECT_LT(watch.elapsed(), 1000) << "a repaint of the laid-out text";
    }
    EXPECT_EQ(t->layoutCount(), layouts) << "repaints reuse the lines";
    t->setText(QString::fromLatin1(text.left(1000)));
    stage.scene.renderToImage(QSize(400, 300), Qt::black, QRectF(0, 0, 400, 300));
    // Exactly one more: setText and the rendering after it must not both lay the text out.
    EXPECT_EQ(t->layoutCount(), layouts + 1) << "a change lays it out again";
    // The first paint has to lay out the whole text, so its time is recorded but not limited.
    RecordProperty("firstPaintMs", int(firstMs));
}
