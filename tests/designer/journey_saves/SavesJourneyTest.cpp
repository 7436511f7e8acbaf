// What an author set is what the designer saves, through the real
// quillmark in a private X session: a spectrum source added from the
// component box keeps its kind's 50 ms, a script the layout names in a file
// of its own is saved into that file and shows again when the theme is
// opened again, and the theme's two pages are counted in theme.vnt.
#include "support/Journey.h"
#include "support/PrivateHome.h"

#include <QDateTime>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <iostream>
#include <memory>

namespace {

using journey::Query;

const QString App = QStringLiteral("quillmark");

class SavesJourney : public ::testing::Test
{
protected:
    void SetUp() override
    {
        home.useRuntimeFolder();
        ASSERT_TRUE(WriteTestFile(data() + QStringLiteral("settings.ini"), "[Root]\r\nisFirstRun=0\r\n"));
        ASSERT_TRUE(WriteTestFile(theme() + QStringLiteral("theme.vnt"),
                                  R"({"name": "Named", "width": 1920, "height": 1080, "pageCount": 1})"));
        ASSERT_TRUE(WriteTestFile(theme() + QStringLiteral("main.lua"), "function Hello() end\n"));
        ASSERT_TRUE(WriteTestFile(theme() + QStringLiteral("layout.jui"), R"({
  "script": {"type": "text/lua", "src": "main.lua"},
  "layout": {"color": "20,40,60,255", "pages": {"page1": {"controls": []}, "page2": {"controls": []}}}
})"));
    }
    void TearDown() override
    {
        if (HasFailure()) {
            const QString shot = QStringLiteral(VT_BIN_DIR "/../tests/journey_saves_failure.png");
            journey::screenshot().save(shot);
            std::cerr << "screen: " << shot.toStdString() << "\n" << journey::dump(App).toStdString();
        }
    }
    QString data() const { return home.path() + QStringLiteral("/Documents/Vantora/"); }
    QString theme() const { return data() + QStringLiteral("Themes/Named/"); }
    void open()
    {
        designer = std::make_unique<journey::Program>(QStringLiteral(VT_BIN_DIR "/quillmark"),
                                                      QStringList{QStringLiteral("editTheme:Named")}, home.path());
        ASSERT_TRUE(designer->running());
        ASSERT_TRUE(journey::find(App, {"DataSource", "page tab"}, 60000)) << "the designer did not open the theme";
    }
    // A line typed at the end of the Script tab's editor (of a window that
    // may have just opened).
    void addScriptLine(const QString &line)
    {
        ASSERT_NO_FATAL_FAILURE(click({"Script", "page tab"}));
        ASSERT_NO_FATAL_FAILURE(click({"Script editor", ""}));
        journey::key(QStringLiteral("ctrl+End"), App, journey::DesignerWindow);
        journey::key(QStringLiteral("Return"));
        journey::type(line);
        journey::key(QStringLiteral("Escape"));
    }
    void click(const Query &q, int count = 1)
    {
        const std::optional<QRect> r = journey::find(App, q, 15000);
        ASSERT_TRUE(r && !r->isEmpty()) << "no " << q.role.toStdString() << " named " << q.name.toStdString();
        journey::click(*r, 1, count);
    }

    PrivateHome home;
    std::unique_ptr<journey::Program> designer;
};

TEST_F(SavesJourney, ASpectrumSourceANamedScriptAndTwoPagesAreSavedAsSet)
{
    ASSERT_NO_FATAL_FAILURE(open());
    // A spectrum source from the component box; no sound comes in this
    // session, so the source soon ticks slowly while it waits.
    ASSERT_NO_FATAL_FAILURE(click({"DataSource", "page tab"}));
    ASSERT_NO_FATAL_FAILURE(click({"SpectrumData", "list item"}, 2));
    ASSERT_TRUE(journey::find(App, {"SpectrumData1", "list item"})) << "the data-source strip shows no new source";
    vt_test::pump(1500);

    // The script the layout names shows in the Script tab and is edited.
    ASSERT_NO_FATAL_FAILURE(addScriptLine(QStringLiteral("function Bye() end")));
    ASSERT_NO_FATAL_FAILURE(click({"Designer", "page tab"}));

    const QString layout = theme() + QStringLiteral("layout.jui");
    const QDateTime before = QFileInfo(layout).lastModified();
    ASSERT_NO_FATAL_FAILURE(click({"SpectrumData1", "table cell"}));
    journey::key(QStringLiteral("ctrl+s"), App, journey::DesignerWindow);
    ASSERT_TRUE(vt_test::waitUntil([&] { return QFileInfo(layout).lastModified() != before; }, 15000))
        << "nothing was saved";
    vt_test::pump(500);

    const QJsonObject saved = ReadTestJson(layout);
    const QJsonArray sources = saved.value(QStringLiteral("dataSource")).toArray();
    ASSERT_EQ(sources.size(), 1) << ReadTestFile(layout).toStdString();
    const QJsonObject spectrum = sources.first().toObject();
    EXPECT_EQ(spectrum.value(QStringLiteral("type")).toString(), QStringLiteral("spectrumData"));
    // Its kind's 50 ms is left out; any other value would be an interval
    // the author never set.
    EXPECT_FALSE(spectrum.contains(QStringLiteral("interval"))) << ReadTestFile(layout).toStdString();
    EXPECT_EQ(saved.value(QStringLiteral("script")).toObject().value(QStringLiteral("src")).toString(),
              QStringLiteral("main.lua"));
    const QString script = QString::fromUtf8(ReadTestFile(theme() + QStringLiteral("main.lua")));
    EXPECT_TRUE(script.contains(QStringLiteral("function Hello() end"))) << script.toStdString();
    EXPECT_TRUE(script.contains(QStringLiteral("function Bye() end"))) << script.toStdString();
    EXPECT_FALSE(QFileInfo::exists(theme() + QStringLiteral("script.lua")));
    EXPECT_FALSE(saved.contains(QStringLiteral("onLoad")));
    EXPECT_EQ(ReadTestJson(theme() + QStringLiteral("theme.vnt")).value(QStringLiteral("pageCount")).toInt(), 2);

    // Opened again, the Script tab holds the edited file: a line added
    // there is saved beside both functions.
    designer->stop();
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_NO_FATAL_FAILURE(addScriptLine(QStringLiteral("function Again() end")));
    vt_test::pump(300);
    journey::screenshot().save(QStringLiteral(VT_BIN_DIR "/../tests/journey_saves_reopened.png"));
    ASSERT_NO_FATAL_FAILURE(click({"Designer", "page tab"}));
    ASSERT_NO_FATAL_FAILURE(click({"SpectrumData1", "table cell"}));
    journey::key(QStringLiteral("ctrl+s"), App, journey::DesignerWindow);
    const QString mainLua = theme() + QStringLiteral("main.lua");
    EXPECT_TRUE(vt_test::waitUntil(
        [&] { return QString::fromUtf8(ReadTestFile(mainLua)).contains(QStringLiteral("function Again() end")); },
        15000));
    const QString again = QString::fromUtf8(ReadTestFile(mainLua));
    EXPECT_TRUE(again.contains(QStringLiteral("function Hello() end")) && again.contains(QStringLiteral("function Bye() end")))
        << again.toStdString();
    journey::screenshot().save(QStringLiteral(VT_BIN_DIR "/../tests/journey_saves_reopened.png"));
}

} // namespace
