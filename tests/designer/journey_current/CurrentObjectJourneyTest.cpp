// What the author works on in the real Quillmark, in a private X session:
// controls found by the names a screen reader reads, pressed and typed into
// with real pointer and key events, results read from the saved layout and
// from screenshots. After a command bar, the object's tree node brings the
// object back and an edit lands in it; a new event action is named after the
// object's name of now; a text that sizes itself shows its new size after a
// font change; Tab moves on from the text box and the tree and the canvas
// show which has the keyboard; a first Preview on a new data folder shows
// the theme at once, a page command made in the designer goes to page 2 on
// the desktop, and Back leaves the default theme as the user's.
#include "support/Journey.h"
#include "support/PrivateHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <iostream>
#include <optional>

namespace {

using journey::Query;
const QString App = QStringLiteral("quillmark");
const QString ThemeName = QStringLiteral("Studio");

// Two pages (red, then blue) and, on the first, a green button that runs
// "toPage2" (a page command of the theme without a page yet), a picture Dial
// with an action "spin" of one command, and a text that sizes itself.
const char *const Layout = R"({
    "layout": {
        "color": "40,40,40,255",
        "pages": {
            "page1": {
                "color": "200,0,0,255",
                "controls": [
                    {"type": "image", "name": "Button", "left": 100, "top": 100, "width": 200, "height": 200,
                     "src": "button.png", "onClick": "toPage2"},
                    {"type": "image", "name": "Dial", "left": 400, "top": 100, "width": 100, "height": 100,
                     "src": "button.png"},
                    {"type": "text", "name": "Clock", "left": 600, "top": 100, "width": 80, "height": 30,
                     "text": "12:00", "autoSize": true, "font.size": 20, "font.color": "255,255,255,255"}
                ]
            },
            "page2": {"color": "0,0,200,255", "controls": []}
        }
    },
    "actions": {
        "spin": {"enabled": true, "commands": [{"cmd": "rotation", "target": "Dial", "angle": 90}]},
        "toPage2": {"enabled": true, "commands": [{"cmd": "GoPage", "target": "global", "animate": false}]}
    }
})";

QJsonObject controlOf(const QJsonObject &layout, const QString &name)
{
    for (const QJsonValue &c : journey::pageControls(layout))
        if (c.toObject().value(QStringLiteral("name")).toString() == name)
            return c.toObject();
    return {};
}

QJsonObject firstCommand(const QJsonObject &layout, const QString &action)
{
    return layout.value(QStringLiteral("actions"))
        .toObject()
        .value(action)
        .toObject()
        .value(QStringLiteral("commands"))
        .toArray()
        .first()
        .toObject();
}

bool looksLike(QRgb c, int r, int g, int b)
{
    return std::abs(qRed(c) - r) < 40 && std::abs(qGreen(c) - g) < 40 && std::abs(qBlue(c) - b) < 40;
}

class CurrentObjectJourney : public ::testing::Test
{
protected:
    void SetUp() override
    {
        home.useRuntimeFolder();
        ASSERT_TRUE(WriteTestFile(themeFolder() + QStringLiteral("theme.vnt"),
                                  R"({"name": "Studio", "width": 1920, "height": 1080, "ratio": "16:9",
                                      "pageCount": 2, "defaultPage": 0, "themeType": 0})"));
        ASSERT_TRUE(WriteTestFile(themeFolder() + QStringLiteral("layout.jui"), Layout));
        QImage button(200, 200, QImage::Format_RGB32);
        button.fill(qRgb(20, 200, 40));
        ASSERT_TRUE(button.save(themeFolder() + QStringLiteral("button.png")));
    }
    void TearDown() override
    {
        if (HasFailure()) {
            const QString shot = QStringLiteral(VT_BIN_DIR "/../tests/journey_current_failure.png");
            journey::screenshot().save(shot);
            std::cerr << "screen: " << shot.toStdString() << "\n" << journey::dump(App).toStdString();
        }
        designer.reset();
    }

    void start(bool firstRunDone = true)
    {
        if (firstRunDone) {
            ASSERT_TRUE(WriteTestFile(dataRoot() + QStringLiteral("settings.ini"), "[Root]\r\nisFirstRun=0\r\n"));
        }
        designer = std::make_unique<journey::Program>(QStringLiteral(VT_BIN_DIR "/quillmark"),
                                                      QStringList{QStringLiteral("editTheme:") + ThemeName}, home.path());
        ASSERT_TRUE(designer->running());
        ASSERT_TRUE(find({"Clock", "table cell"}, 60000)) << "the designer did not open the theme";
    }
    std::optional<QRect> find(const Query &q, int timeoutMs = 15000) { return journey::find(App, q, timeoutMs); }
    void click(const Query &q, int count = 1)
    {
        const std::optional<QRect> r = find(q);
        ASSERT_TRUE(r && !r->isEmpty()) << "no " << q.role.toStdString() << " named " << q.name.toStdString();
        journey::click(*r, 1, count);
    }
    // A box of the designer's window: the keys wait for the window, which
    // may have just opened or just had a picker close over it.
    void typeInto(const Query &q, const QString &text)
    {
        ASSERT_NO_FATAL_FAILURE(click(q));
        journey::key(QStringLiteral("ctrl+a"), App, journey::DesignerWindow);
        journey::type(text);
        journey::key(QStringLiteral("Tab"));
    }
    // The first command bar of the action shown in the action editor.
    void pressFirstBar()
    {
        const std::optional<QRect> rows = find({"Commands", ""});
        ASSERT_TRUE(rows) << "the action editor's commands are not seen";
        // The first row's bar begins 20 pixels in, under the 26-pixel ruler.
        journey::click(QPoint(rows->left() + 40, rows->top() + 27 + 10));
    }
    QStringList states(const Query &q)
    {
        return journey::run(QStringLiteral("/usr/bin/python3"), journey::queryArguments(QStringLiteral("states"), App, q, 2.0),
                            10000)
            .trimmed()
            .split(QLatin1Char(' '), Qt::SkipEmptyParts);
    }
    QJsonObject saved()
    {
        const QString file = themeFolder() + QStringLiteral("layout.jui");
        const QDateTime before = QFileInfo(file).lastModified();
        journey::key(QStringLiteral("ctrl+s"), App, journey::DesignerWindow);
        EXPECT_TRUE(vt_test::waitUntil([&] { return QFileInfo(file).lastModified() != before; }, 15000))
            << "nothing was saved";
        vt_test::pump(300);
        return ReadTestJson(file);
    }

    QString dataRoot() const { return home.path() + QStringLiteral("/Documents/Vantora/"); }
    QString themeFolder() const { return dataRoot() + QStringLiteral("Themes/") + ThemeName + QLatin1Char('/'); }

    PrivateHome home;
    std::unique_ptr<journey::Program> designer;
};

TEST_F(CurrentObjectJourney, TheObjectsNodeAfterACommandBarMakesTheNextEditLandInTheObject)
{
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(click({"Dial", "table cell"}));
    ASSERT_NO_FATAL_FAILURE(click({"spin", "list item"}));
    ASSERT_NO_FATAL_FAILURE(pressFirstBar());
    ASSERT_TRUE(find({"Rotation Angle", "spin button"})) << "the command bar did not show its command";
    // The node is still highlighted; a press on it brings the object back.
    ASSERT_NO_FATAL_FAILURE(click({"Dial", "table cell"}));
    ASSERT_TRUE(vt_test::waitUntil([&] { return !find({"Rotation Angle", "spin button"}, 300); }, 10000))
        << "the panel still shows the command";
    ASSERT_NO_FATAL_FAILURE(typeInto({"Left", "spin button"}, QStringLiteral("77")));
    const QJsonObject layout = saved();
    EXPECT_EQ(controlOf(layout, QStringLiteral("Dial")).value(QStringLiteral("left")).toInt(), 77)
        << QJsonDocument(controlOf(layout, QStringLiteral("Dial"))).toJson().toStdString();
    const QJsonObject rotation = firstCommand(layout, QStringLiteral("spin"));
    EXPECT_EQ(rotation.value(QStringLiteral("angle")).toInt(), 90);
    EXPECT_FALSE(rotation.contains(QStringLiteral("left")) || rotation.contains(QStringLiteral("x")))
        << QJsonDocument(rotation).toJson().toStdString();
}

TEST_F(CurrentObjectJourney, ARenamedObjectsNewEventActionIsNamedAfterItsNewName)
{
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(click({"Dial", "table cell"}));
    ASSERT_NO_FATAL_FAILURE(typeInto({"Name", "text"}, QStringLiteral("Knob")));
    ASSERT_TRUE(find({"Knob", "table cell"})) << "the tree does not show the new name";
    ASSERT_NO_FATAL_FAILURE(click({"Event", "page tab"}));
    // A double click in an empty event's box makes its action.
    ASSERT_NO_FATAL_FAILURE(click({"onClick", "combo box"}, 2));
    ASSERT_TRUE(find({"Select target", "dialog"})) << "no target picker for the new action";
    journey::key(QStringLiteral("Escape"), App, QStringLiteral("Select target"));
    ASSERT_TRUE(vt_test::waitUntil([&] { return !find({"Select target", "dialog"}, 300); }, 10000));
    ASSERT_NO_FATAL_FAILURE(click({"Knob", "table cell"}));
    const QJsonObject layout = saved();
    const QJsonObject actions = layout.value(QStringLiteral("actions")).toObject();
    EXPECT_TRUE(actions.contains(QStringLiteral("KnobOnClick"))) << QJsonDocument(actions).toJson().toStdString();
    EXPECT_FALSE(actions.contains(QStringLiteral("DialOnClick")));
    EXPECT_EQ(controlOf(layout, QStringLiteral("Knob")).value(QStringLiteral("onClick")).toString(),
              QStringLiteral("KnobOnClick"));
}

TEST_F(CurrentObjectJourney, ATextThatSizesItselfShowsItsNewSizeAfterAFontChange)
{
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(click({"Clock", "table cell"}));
    const QString heightBefore = journey::text(App, {"Height", "spin button"});
    ASSERT_FALSE(heightBefore.isEmpty());
    // The size box beside the colour button reads as the size it shows.
    ASSERT_NO_FATAL_FAILURE(typeInto({"20", "combo box"}, QStringLiteral("60")));
    // The size boxes show what the font gave (a wrapping text keeps its
    // width and takes the height of its lines), before anything else is
    // chosen.
    QString heightNow;
    ASSERT_TRUE(vt_test::waitUntil(
        [&] {
            heightNow = journey::text(App, {"Height", "spin button"}, 2000);
            return !heightNow.isEmpty() && heightNow.toDouble() > heightBefore.toDouble() + 20;
        },
        10000))
        << "Height stays " << heightNow.toStdString() << " (was " << heightBefore.toStdString() << ")";
    const QString widthNow = journey::text(App, {"Width", "spin button"});
    const QJsonObject clock = controlOf(saved(), QStringLiteral("Clock"));
    EXPECT_NEAR(clock.value(QStringLiteral("width")).toDouble(), widthNow.toDouble(), 1.0)
        << QJsonDocument(clock).toJson().toStdString();
    EXPECT_NEAR(clock.value(QStringLiteral("height")).toDouble(),
                journey::text(App, {"Height", "spin button"}).toDouble(), 1.0);
}

TEST_F(CurrentObjectJourney, TabMovesOnFromTheTextBoxAndTheTreeAndTheCanvasShowTheKeyboard)
{
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(click({"Clock", "table cell"}));
    // The tree has the keyboard: its frame shows it, the canvas's does not.
    const std::optional<QRect> tree = find({"Theme tree", ""});
    const std::optional<QRect> canvas = find({"Design canvas", ""});
    ASSERT_TRUE(tree && canvas);
    const QRgb highlight = qRgb(48, 140, 198);
    // A band along an edge, inside the area's own border, where no row or
    // bar lies: the canvas's top, the tree's bottom.
    const auto top = [](const QRect &r) { return QRect(r.left() + 6, r.top(), r.width() - 12, 6); };
    const auto bottom = [](const QRect &r) { return QRect(r.left() + 6, r.bottom() - 5, r.width() - 12, 6); };
    QImage shot = journey::screenshot();
    EXPECT_GT(journey::pixelsLike(shot, bottom(*tree), highlight, 60), tree->width() / 4) << "the tree shows no focus";
    EXPECT_LT(journey::pixelsLike(shot, top(*canvas), highlight, 60), canvas->width() / 8);
    // The canvas pressed: now it shows the keyboard and the tree does not.
    journey::click(QPoint(canvas->left() + 20, canvas->bottom() - 60));
    shot = journey::screenshot();
    EXPECT_GT(journey::pixelsLike(shot, top(*canvas), highlight, 60), canvas->width() / 4)
        << "the canvas shows no focus";
    EXPECT_LT(journey::pixelsLike(shot, bottom(*tree), highlight, 60), tree->width() / 8);
    shot.save(QStringLiteral(VT_BIN_DIR "/../tests/journey_current_focus.png"));

    // Tab in the text box moves on; the text keeps no tab.
    ASSERT_NO_FATAL_FAILURE(click({"Clock", "table cell"}));
    ASSERT_NO_FATAL_FAILURE(click({"Text", "text"}));
    journey::key(QStringLiteral("End"), App, journey::DesignerWindow);
    journey::type(QStringLiteral("!"));
    journey::key(QStringLiteral("Tab"));
    EXPECT_TRUE(vt_test::waitUntil([&] { return !states({"Text", "text"}).contains(QStringLiteral("focused")); }, 5000))
        << "Tab stayed in the text box";
    journey::key(QStringLiteral("Tab"));
    ASSERT_NO_FATAL_FAILURE(click({"Clock", "table cell"}));
    const QJsonObject clock = controlOf(saved(), QStringLiteral("Clock"));
    EXPECT_EQ(clock.value(QStringLiteral("text")).toString(), QStringLiteral("12:00!"))
        << QJsonDocument(clock).toJson().toStdString();
}

// A new data folder: no settings and no theme of the user's yet.
TEST_F(CurrentObjectJourney, AFirstPreviewShowsTheThemeAtOnceItsPageCommandWorksAndBackLeavesTheDefault)
{
    ASSERT_NO_FATAL_FAILURE(start(false));
    // The page command made in the designer goes to page 2.
    ASSERT_NO_FATAL_FAILURE(click({"toPage2", "list item"}));
    ASSERT_NO_FATAL_FAILURE(pressFirstBar());
    ASSERT_NO_FATAL_FAILURE(typeInto({"Page", "spin button"}, QStringLiteral("2")));
    const QJsonObject goPage = firstCommand(saved(), QStringLiteral("toPage2"));
    EXPECT_EQ(goPage.value(QStringLiteral("pageIndex")).toVariant().toInt(), 1)
        << QJsonDocument(goPage).toJson().toStdString();

    ASSERT_NO_FATAL_FAILURE(click({"Preview", "push button"}));
    QImage shot;
    const bool previewed = vt_test::waitUntil(
        [&] {
            shot = journey::screenshot();
            return looksLike(shot.pixel(960, 700), 200, 0, 0) && looksLike(shot.pixel(200, 200), 20, 200, 40);
        },
        60000);
    shot.save(QStringLiteral(VT_BIN_DIR "/../tests/journey_current_preview.png"));
    ASSERT_TRUE(previewed) << "the previewed theme is not on the desktop at once";
    EXPECT_FALSE(journey::find(QStringLiteral("vantora"), {"Change Theme", ""}, 2000))
        << "the gallery opened over the preview";

    journey::click(QPoint(200, 200));
    EXPECT_TRUE(vt_test::waitUntil([] { return looksLike(journey::screenshot().pixel(960, 700), 0, 0, 200); }, 20000))
        << "the page command did not go to page 2";

    const QString id = journey::run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--name"),
                                                                 QStringLiteral("Quillmark - Studio")})
                           .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                           .value(0);
    ASSERT_FALSE(id.isEmpty());
    journey::xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), id});
    ASSERT_NO_FATAL_FAILURE(click({"Back", "push button"}));
    ASSERT_TRUE(find({"Preview", "push button"})) << "the design buttons are not back";
    const QString settings = dataRoot() + QStringLiteral("settings.ini");
    EXPECT_TRUE(vt_test::waitUntil(
        [&] { return QString::fromUtf8(ReadTestFile(settings)).contains(QStringLiteral("ThemeName=Default")); }, 30000))
        << ReadTestFile(settings).toStdString();
}

} // namespace
