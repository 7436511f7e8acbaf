// The canvas and the tree with a real pointer and real keys, in the built
// quillmark: menus after a right click on a group node and on the selected
// object, a double click whose dialog is cancelled, arrow keys on the canvas
// and in a box of the property panel. Results are read from the saved
// layout and from the screen.
#include "CanvasJourney.h"
#include "../../runtime/XSession.h"

#include "platform/json/JsonNode.h"

#include <QDateTime>
#include <QFileInfo>

namespace {

using canvasjourney::App;

class PointerJourney : public ::testing::Test
{
protected:
    void SetUp() override
    {
        canvasjourney::Theme small{QStringLiteral("Small"), QStringLiteral(VT_TEST_DATA_DIR "/designer/tree/data/Small"),
                                   1280, 800};
        ASSERT_TRUE(canvasjourney::prepareHome(m_home.path(), small, QStringLiteral("[Root]\nIsShowBgGrid=0\n")));
        m_program = std::make_unique<journey::Program>(QStringLiteral(VT_BIN_DIR "/quillmark"),
                                                       QStringList{QStringLiteral("editTheme:Small")}, m_home.path(),
                                                       canvasjourney::extraEnvironment(m_home.path()));
        ASSERT_TRUE(m_program->running());
        const std::optional<QRect> canvas = journey::find(App, {QStringLiteral("Design canvas")}, 30000);
        ASSERT_TRUE(canvas && !canvas->isEmpty()) << journey::dump(App).toStdString();
        m_canvas = *canvas;
        rest();
        m_area = canvasjourney::themeArea(canvasjourney::settledScreen({}, 6000), m_canvas);
        ASSERT_FALSE(m_area.isEmpty()) << "no theme on the canvas";
        m_scale = double(m_area.width()) / 1280;
    }
    void TearDown() override
    {
        if (m_program)
            m_program->stop();
    }

    // Where a point of the theme shows on the screen.
    QPoint at(QPointF design) const
    {
        return m_area.topLeft() + QPoint(int(std::lround(design.x() * m_scale)), int(std::lround(design.y() * m_scale)));
    }
    // Away from everything that reacts.
    void rest() const { journey::moveTo(QPoint(m_canvas.left() + 4, m_canvas.bottom() - 40)); }
    // Whether a menu of the program is open (the bus does not list a
    // pop-up's items): a pop-up window of the program is shown.
    bool menuShows(int timeoutMs = 4000) const
    {
        return vt_test::waitUntil([] { return !xsession::shownPopups(App).isEmpty(); }, timeoutMs);
    }
    // The saved geometry of an object of the first page.
    QRectF saved(const QString &name) const
    {
        const QString file = m_home.path() + QStringLiteral("/Documents/Vantora/Themes/Small/layout.jui");
        const QDateTime before = QFileInfo(file).lastModified();
        journey::key(QStringLiteral("ctrl+s"), App, journey::DesignerWindow);
        EXPECT_TRUE(vt_test::waitUntil([&] { return QFileInfo(file).lastModified() != before; }, 8000))
            << "the theme was not saved";
        vt_test::pump(300);
        auto doc = JsonNode::loadFile(file);
        const JsonNode *controls = doc ? doc->findPath(QStringLiteral("layout.pages.page1.controls")) : nullptr;
        for (int i = 0; controls && i < controls->count(); ++i) {
            const JsonNode *c = controls->at(i);
            if (c->find(QStringLiteral("name")) && c->find(QStringLiteral("name"))->toText() == name) {
                const auto num = [c](const char *m) {
                    const JsonNode *v = c->find(QString::fromLatin1(m));
                    return v ? v->toFloat() : -1.0;
                };
                return QRectF(num("left"), num("top"), num("width"), num("height"));
            }
        }
        return {};
    }

    QTemporaryDir m_home;
    std::unique_ptr<journey::Program> m_program;
    QRect m_canvas;
    QRect m_area;
    double m_scale = 1;
};

TEST_F(PointerJourney, MenusComeAfterAGroupNodeAndOnTheSelectedObject)
{
    // A group node has no menu, and takes none of the later ones away.
    ASSERT_TRUE(journey::clickOn(App, {QStringLiteral("Data Sources"), QStringLiteral("table cell")}, 3))
        << journey::dump(App).toStdString();
    EXPECT_FALSE(menuShows(1500)) << "a group node showed a menu";
    journey::key(QStringLiteral("Escape"));
    ASSERT_TRUE(journey::clickOn(App, {QStringLiteral("Front"), QStringLiteral("table cell")}, 3));
    EXPECT_TRUE(menuShows()) << "no tree menu after the group node's";
    journey::key(QStringLiteral("Escape"));
    // The canvas's menu on an object, and again on it once it is selected
    // (the press lands on the selection frame then).
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        journey::click(at({750, 150}), 3);
        EXPECT_TRUE(menuShows()) << "no object menu";
        journey::key(QStringLiteral("Escape"));
        vt_test::pump(300);
    }
}

TEST_F(PointerJourney, AfterACancelledDoubleClickTheObjectStaysWhereItWas)
{
    const QPoint image = at({160, 115});
    journey::click(image);
    journey::click(image, 1, 2);
    // The picture question, answered with Escape.
    ASSERT_TRUE(journey::find(App, {QStringLiteral("re:Select picture.*")}, 8000)) << journey::dump(App).toStdString();
    journey::key(QStringLiteral("Escape"), App, QStringLiteral("re:^Select picture"));
    vt_test::pump(500);
    // The pointer moves on without a button held.
    for (int step = 1; step <= 4; ++step)
        journey::moveTo(image + QPoint(60 * step, 40 * step));
    rest();
    EXPECT_EQ(saved(QStringLiteral("Image1")), QRectF(100, 50, 120, 80));
}

TEST_F(PointerJourney, ArrowKeysNudgeTheObjectOnTheCanvasButNotFromABoxOfThePanel)
{
    journey::click(at({750, 150}));
    rest();
    for (const char *k : {"Right", "Right", "Right", "Down"})
        journey::key(QString::fromLatin1(k), App, journey::DesignerWindow);
    // The canvas did not scroll: the theme lies where it lay.
    const QRect after = canvasjourney::themeArea(canvasjourney::settledScreen({}, 4000), m_canvas);
    EXPECT_EQ(after, m_area) << "the canvas scrolled";
    const QRectF moved = saved(QStringLiteral("Back"));
    EXPECT_NEAR(moved.left(), 600 + 3 / m_scale, 1.0);
    EXPECT_NEAR(moved.top(), 20 + 1 / m_scale, 1.0);
    EXPECT_EQ(moved.size(), QSizeF(300, 200));
    // Caret keys typed in a box of the panel stay there (the box's left
    // end: the panel may reach past the screen's edge).
    const std::optional<QRect> box = journey::find(App, {QString(), QStringLiteral("spin button")});
    ASSERT_TRUE(box) << journey::dump(App).toStdString();
    journey::click(QPoint(box->left() + 8, box->center().y()));
    for (const char *k : {"End", "Left", "Left", "Right"})
        journey::key(QString::fromLatin1(k));
    EXPECT_EQ(saved(QStringLiteral("Back")), moved);
}

} // namespace
