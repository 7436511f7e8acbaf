// An author makes a theme in the designer and tries it, as a person does:
// the real quillmark program in a private X session, every control found by
// the name a screen reader reads and pressed with real pointer and key
// events. From a new theme: a date-and-time source from the component box,
// a text bound to its time through the tag picker, an action made with the
// target picker whose move is set with the mouse (a list opened and chosen,
// a number box clicked and typed), and a menu item whose OnClick makes its
// own action; a picture imported by a double click on its object, through
// the real file dialog; a script function called by an action; then Save,
// and the saved layout holds each of them. Preview shows the new theme on
// the desktop in the Vantora the designer starts, a click on the picture
// there runs its action, and Back brings the user's own theme back.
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

#include <cstdlib>
#include <iostream>

#include <optional>

namespace {

using journey::Query;

const QString App = QStringLiteral("quillmark");


// The first command of an action that has the key, or an empty object.
QJsonObject commandOf(const QJsonObject &actions, const QString &action, const QString &key)
{
    for (const QJsonValue &c : actions.value(action).toObject().value(QStringLiteral("commands")).toArray())
        if (c.toObject().value(QStringLiteral("cmd")).toString() == key)
            return c.toObject();
    return {};
}

class AuthorJourney : public ::testing::Test
{
protected:
    void SetUp() override { home.useRuntimeFolder(); }
    void TearDown() override
    {
        if (HasFailure()) {
            // What the screen showed when it went wrong, and what the bus saw.
            const QString shot = QStringLiteral(VT_BIN_DIR "/../tests/journey_author_failure.png");
            journey::screenshot().save(shot);
            std::cerr << "screen: " << shot.toStdString() << "\n" << journey::dump(App).toStdString();
        }
        designer.reset();
    }

    std::optional<QRect> find(const Query &q, int timeoutMs = 15000) { return journey::find(App, q, timeoutMs); }
    // Finds and clicks; a failure names the control.
    void click(const Query &q, int count = 1)
    {
        const std::optional<QRect> r = find(q);
        ASSERT_TRUE(r && !r->isEmpty()) << "no " << q.role.toStdString() << " named " << q.name.toStdString();
        std::cerr << "click " << q.name.toStdString() << " at " << r->x() << "," << r->y() << " " << r->width() << "x"
                  << r->height() << "\n";
        journey::click(*r, 1, count);
    }
    // A control of a pop-up window: found once the window has settled where
    // the window manager put it (the control lies inside the window and
    // stays where it was a moment before).
    void clickIn(const QString &window, const Query &q)
    {
        Query inside = q;
        inside.within = window;
        std::optional<QRect> last;
        const bool settled = vt_test::waitUntil(
            [&] {
                const std::optional<QRect> w = find({window, "dialog"}, 2000);
                const std::optional<QRect> r = find(inside, 2000);
                const bool same = r && last && *r == *last;
                last = r;
                return w && r && w->contains(*r) && same;
            },
            15000);
        ASSERT_TRUE(settled) << "no " << q.role.toStdString() << " named " << q.name.toStdString() << " in "
                             << window.toStdString();
        std::cerr << "click " << q.name.toStdString() << " in " << window.toStdString() << " at " << last->x() << ","
                  << last->y() << "\n";
        journey::click(*last);
    }
    QString themeFolder() const { return home.path() + QStringLiteral("/Documents/Vantora/Themes/NewTheme/"); }

    PrivateHome home;
    std::unique_ptr<journey::Program> designer;
};

TEST_F(AuthorJourney, ATimeTextAnActionWithAMoveAndAMenuItemWithItsActionAreSaved)
{
    // The user's own theme on the desktop is a plain red one.
    const QString data = home.path() + QStringLiteral("/Documents/Vantora/");
    ASSERT_TRUE(WriteTestFile(data + QStringLiteral("settings.ini"), "[Root]\r\nisFirstRun=0\r\nThemeName=Home\r\n"));
    ASSERT_TRUE(WriteTestFile(data + QStringLiteral("Themes/Home/theme.vnt"),
                              R"({"name": "Home", "width": 1920, "height": 1080})"));
    ASSERT_TRUE(WriteTestFile(data + QStringLiteral("Themes/Home/layout.jui"),
                              R"({"layout": {"color": "200,0,0,255", "pages": {"main": {"controls": []}}}})"));
    designer = std::make_unique<journey::Program>(QStringLiteral(VT_BIN_DIR "/quillmark"), QStringList(), home.path());
    ASSERT_TRUE(designer->running());

    // A new theme, under the name the dialog offers.
    ASSERT_TRUE(find({"New Theme", "dialog"}, 60000)) << "the New Theme dialog did not show";
    ASSERT_NO_FATAL_FAILURE(clickIn("New Theme", {"OK", "push button"}));
    ASSERT_TRUE(vt_test::waitUntil([&] { return !find({"New Theme", "dialog"}, 300); }, 10000))
        << "the New Theme dialog stays open";
    ASSERT_TRUE(find({"DataSource", "page tab"}, 60000)) << "the designer did not open the new theme";

    // The component box: a date-and-time source, then a text.
    ASSERT_NO_FATAL_FAILURE(click({"DataSource", "page tab"}));
    ASSERT_NO_FATAL_FAILURE(click({"DateTimeData", "list item"}, 2));
    ASSERT_TRUE(find({"DateTimeData1", "list item"})) << "the data-source strip shows no new source";
    ASSERT_NO_FATAL_FAILURE(click({"Control", "page tab"}));
    ASSERT_NO_FATAL_FAILURE(click({"Text", "list item"}, 2));
    ASSERT_TRUE(find({"Text1", "table cell"})) << "no text was added";

    // Room for the property panel: its splitter is pulled to the left.
    const std::optional<QRect> propertyTab = find({"Property", "page tab"});
    ASSERT_TRUE(propertyTab);
    if (propertyTab->left() > 1300)
        journey::drag(QPoint(propertyTab->left() - 2, 600), QPoint(1250, 600));

    // The tag picker: the time with seconds replaces the text.
    ASSERT_NO_FATAL_FAILURE(click({"Select from DataSource", "push button"}));
    ASSERT_TRUE(find({"Select from DataSource", "dialog"})) << "the tag picker did not open";
    ASSERT_NO_FATAL_FAILURE(clickIn("Select from DataSource", {"Clear", "push button"}));
    ASSERT_NO_FATAL_FAILURE(clickIn("Select from DataSource", {"Time", "table cell"})); // the group opens
    ASSERT_NO_FATAL_FAILURE(clickIn("Select from DataSource", {"TimeSec", "table cell"}));
    journey::key(QStringLiteral("Escape"), App, QStringLiteral("Select from DataSource"));

    // An action through the target picker: its first command moves the text.
    ASSERT_NO_FATAL_FAILURE(click({"Add Action", "push button"}));
    ASSERT_TRUE(find({"Select target", "dialog"})) << "the target picker did not open";
    ASSERT_NO_FATAL_FAILURE(clickIn("Select target", {"move", "list item"}));
    // A list is read by the item it shows: a new move is an incremental one.
    ASSERT_TRUE(find({"Incremental Move", "combo box"})) << "the move command is not shown";
    ASSERT_NO_FATAL_FAILURE(click({"Incremental Move", "combo box"}));
    ASSERT_NO_FATAL_FAILURE(click({"Move to position", "list item"}));
    ASSERT_NO_FATAL_FAILURE(click({"Left", "spin button"}));
    // The picker closed: the keyboard goes back to the designer's window.
    journey::key(QStringLiteral("ctrl+a"), App, journey::DesignerWindow);
    journey::type(QStringLiteral("300"));
    journey::key(QStringLiteral("Tab"));

    // A menu item on the text, whose OnClick makes its own action; its
    // command is chosen from the keyboard.
    ASSERT_NO_FATAL_FAILURE(click({"Page1", "table cell"}));
    ASSERT_NO_FATAL_FAILURE(click({"Text1", "table cell"}));
    ASSERT_NO_FATAL_FAILURE(click({"Popup menu", "push button"}));
    ASSERT_NO_FATAL_FAILURE(click({"Add", "push button"}));
    journey::key(QStringLiteral("ctrl+a"));
    journey::type(QStringLiteral("Spin"));
    ASSERT_NO_FATAL_FAILURE(click({"Go to action", "push button"}));
    ASSERT_TRUE(find({"Select target", "dialog"})) << "the go button opened no target picker";
    ASSERT_TRUE(journey::waitForActive(App, QStringLiteral("Select target")))
        << "the target picker does not have the keyboard";
    journey::key(QStringLiteral("Tab"));
    journey::type(QStringLiteral("rotation"));
    journey::key(QStringLiteral("Return"));
    ASSERT_TRUE(vt_test::waitUntil([&] { return !find({"Select target", "dialog"}, 500); }, 10000));

    // A picture: its object is added, made large enough to aim at, and a
    // double click on it on the canvas opens the file dialog, which is
    // answered with the path of a picture made here.
    const QString picture = home.path() + QStringLiteral("/Pictures/badge.png");
    QImage badge(64, 64, QImage::Format_RGB32);
    badge.fill(qRgb(20, 200, 40));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(picture).path()) && badge.save(picture));
    ASSERT_NO_FATAL_FAILURE(click({"Control", "page tab"}));
    ASSERT_NO_FATAL_FAILURE(click({"Image", "list item"}, 2));
    ASSERT_TRUE(find({"Image1", "table cell"})) << "no picture was added";
    for (const char *size : {"Width", "Height"}) {
        ASSERT_NO_FATAL_FAILURE(click({size, "spin button"}));
        journey::key(QStringLiteral("ctrl+a"), App, journey::DesignerWindow);
        journey::type(QStringLiteral("300"));
        journey::key(QStringLiteral("Tab"));
    }
    const std::optional<QRect> canvas = find({"Design canvas", ""});
    ASSERT_TRUE(canvas);
    vt_test::pump(500);
    const QRect frame = journey::selectionFrame(journey::screenshot(), *canvas);
    ASSERT_GT(frame.width(), 100) << "the selected picture is not seen on the canvas";
    std::cerr << "picture on the canvas at " << frame.x() << "," << frame.y() << " " << frame.width() << "x"
              << frame.height() << "\n";
    journey::click(frame.center(), 1, 2);
    ASSERT_TRUE(find({"Select picture", ""}, 20000)) << "the double click opened no file dialog";
    journey::type(picture, App, QStringLiteral("Select picture"));
    journey::key(QStringLiteral("Return"));
    ASSERT_TRUE(vt_test::waitUntil([&] { return !find({"Select picture", ""}, 300); }, 10000))
        << "the file dialog stays open";

    // A click on the picture runs the first action.
    ASSERT_NO_FATAL_FAILURE(click({"Event", "page tab"}));
    ASSERT_NO_FATAL_FAILURE(click({"onClick", "combo box"}));
    journey::key(QStringLiteral("ctrl+a"), App, journey::DesignerWindow);
    journey::type(QStringLiteral("action1"));
    journey::key(QStringLiteral("Tab"));
    ASSERT_NO_FATAL_FAILURE(click({"Property", "page tab"}));

    // A script function typed in the script tab, called by a command of the
    // first action chosen in the target picker.
    ASSERT_NO_FATAL_FAILURE(click({"Script", "page tab"}));
    ASSERT_NO_FATAL_FAILURE(click({"Script editor", ""}));
    journey::key(QStringLiteral("ctrl+End"));
    journey::key(QStringLiteral("Return"));
    journey::type(QStringLiteral("function Hop() Image1.left = 600 end"));
    journey::key(QStringLiteral("Escape"));
    journey::key(QStringLiteral("Return"));
    ASSERT_NO_FATAL_FAILURE(click({"Designer", "page tab"}));
    ASSERT_NO_FATAL_FAILURE(click({"action1", "list item"}));
    ASSERT_NO_FATAL_FAILURE(click({"Add Command", "push button"}));
    ASSERT_TRUE(find({"Select target", "dialog"})) << "the target picker did not open";
    ASSERT_NO_FATAL_FAILURE(clickIn("Select target", {"Script function", ""}));
    ASSERT_NO_FATAL_FAILURE(clickIn("Select target", {"Hop", "list item"}));
    ASSERT_TRUE(vt_test::waitUntil([&] { return !find({"Select target", "dialog"}, 500); }, 10000));

    // Save, and read what was saved.
    const QString file = themeFolder() + QStringLiteral("layout.jui");
    const QDateTime before = QFileInfo(file).lastModified();
    ASSERT_NO_FATAL_FAILURE(click({"Text1", "table cell"}));
    journey::key(QStringLiteral("ctrl+s"), App, journey::DesignerWindow);
    ASSERT_TRUE(vt_test::waitUntil([&] { return QFileInfo(file).lastModified() != before; }, 15000))
        << "nothing was saved";
    vt_test::pump(500);
    journey::screenshot().save(QStringLiteral(VT_BIN_DIR "/../tests/journey_author_saved.png"));
    const QJsonObject saved = ReadTestJson(file);
    ASSERT_FALSE(saved.isEmpty()) << ReadTestFile(file).toStdString();

    const QJsonArray sources = saved.value(QStringLiteral("dataSource")).toArray();
    ASSERT_EQ(sources.size(), 1) << "the date-and-time source";
    EXPECT_EQ(sources.first().toObject().value(QStringLiteral("name")).toString(), QStringLiteral("DateTimeData1"));

    const QJsonArray controls = journey::pageControls(saved);
    ASSERT_EQ(controls.size(), 2) << "the text and the picture";
    const auto control = [&controls](const QString &name) {
        for (const QJsonValue &c : controls)
            if (c.toObject().value(QStringLiteral("name")).toString() == name)
                return c.toObject();
        return QJsonObject();
    };
    const QJsonObject text = control(QStringLiteral("Text1"));
    EXPECT_EQ(text.value(QStringLiteral("name")).toString(), QStringLiteral("Text1"));
    EXPECT_EQ(text.value(QStringLiteral("text")).toString(), QStringLiteral("${datetimedata1.TimeSec}"));

    // The picture was copied into the theme and the object shows it.
    const QJsonObject pictureObject = control(QStringLiteral("Image1"));
    const QString src = pictureObject.value(QStringLiteral("src")).toString();
    EXPECT_TRUE(src.endsWith(QStringLiteral("badge.png"))) << QJsonDocument(pictureObject).toJson().toStdString();
    EXPECT_TRUE(QFileInfo::exists(themeFolder() + src)) << src.toStdString();

    const QJsonObject actions = saved.value(QStringLiteral("actions")).toObject();
    const QJsonObject move = commandOf(actions, QStringLiteral("action1"), QStringLiteral("move"));
    EXPECT_EQ(move.value(QStringLiteral("mode")).toString(), QStringLiteral("move")) << "Move to position";
    EXPECT_EQ(move.value(QStringLiteral("x")).toInt(), 300);

    const QJsonObject call = commandOf(actions, QStringLiteral("action1"), QStringLiteral("script"));
    EXPECT_EQ(call.value(QStringLiteral("target")).toString(), QStringLiteral("Hop"))
        << QJsonDocument(actions).toJson().toStdString();
    EXPECT_TRUE(ReadTestFile(themeFolder() + QStringLiteral("script.lua")).contains("function Hop()"))
        << ReadTestFile(themeFolder() + QStringLiteral("script.lua")).toStdString();

    EXPECT_EQ(control(QStringLiteral("Image1")).value(QStringLiteral("onClick")).toString(), QStringLiteral("action1"))
        << QJsonDocument(control(QStringLiteral("Image1"))).toJson().toStdString();
    const QJsonObject menu = text.value(QStringLiteral("menu")).toObject();
    ASSERT_TRUE(menu.contains(QStringLiteral("Spin"))) << QJsonDocument(text).toJson().toStdString();
    const QString onClick = menu.value(QStringLiteral("Spin")).toObject().value(QStringLiteral("onClick")).toString();
    EXPECT_EQ(onClick, QStringLiteral("SpinOnClick"));
    EXPECT_FALSE(commandOf(actions, onClick, QStringLiteral("rotation")).isEmpty())
        << "the menu item's action holds the command chosen for it";

    // Preview: the designer starts Vantora, which shows the new theme on the
    // desktop with the picture at its place (the top left corner, below the
    // text's first line).
    ASSERT_NO_FATAL_FAILURE(click({"Preview", "push button"}));
    const QRgb green = qRgb(20, 200, 40);
    QImage shot;
    const bool previewed = vt_test::waitUntil(
        [&] {
            shot = journey::screenshot();
            return journey::pixelsLike(shot, QRect(4, 20, 52, 40), green) > 300;
        },
        60000);
    shot.save(QStringLiteral(VT_BIN_DIR "/../tests/journey_author_preview.png"));
    ASSERT_TRUE(previewed) << "the picture is not on the desktop";

    // A click on the picture on the desktop runs its action, whose move
    // takes the clicked picture to 300.
    journey::click(QPoint(30, 40));
    const bool moved = vt_test::waitUntil(
        [&] {
            shot = journey::screenshot();
            return journey::pixelsLike(shot, QRect(304, 20, 52, 40), green) > 300
                   && journey::pixelsLike(shot, QRect(4, 20, 52, 40), green) < 50;
        },
        20000);
    shot.save(QStringLiteral(VT_BIN_DIR "/../tests/journey_author_clicked.png"));
    EXPECT_TRUE(moved) << "a click on the picture did not move it";

    // Back: the user's red theme comes back once the designer is out of the way.
    const QString id = journey::run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--name"),
                                                                 QStringLiteral("Quillmark - NewTheme")})
                           .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                           .value(0);
    ASSERT_FALSE(id.isEmpty());
    journey::xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), id});
    ASSERT_NO_FATAL_FAILURE(click({"Back", "push button"}));
    ASSERT_TRUE(find({"Preview", "push button"})) << "the design buttons are not back";
    journey::xdotool({QStringLiteral("windowminimize"), QStringLiteral("--sync"), id});
    const bool back = vt_test::waitUntil(
        [&] {
            shot = journey::screenshot();
            return journey::pixelsLike(shot, QRect(860, 440, 200, 200), qRgb(200, 0, 0)) > 8000;
        },
        30000);
    shot.save(QStringLiteral(VT_BIN_DIR "/../tests/journey_author_back.png"));
    EXPECT_TRUE(back) << "Back did not bring the user's theme back";
    EXPECT_LT(journey::pixelsLike(shot, QRect(4, 20, 52, 40), green), 50) << "the previewed picture is still shown";
}

} // namespace
