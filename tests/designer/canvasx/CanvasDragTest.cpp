// The design canvas with a real pointer in a private X session: a
// component dragged from the component box onto the canvas lands under the
// pointer; the selection frame dragged moves its object, and the saved
// layout holds the new place.
#include "designer/tree/SmallTheme.h"

#include "designer/canvas/ComponentBox.h"
#include "designer/canvas/DesignCanvas.h"
#include "designer/canvas/Selection.h"
#include "platform/json/JsonNode.h"
#include "platform/ui/Control.h"
#include "platform/ui/Scene.h"
#include "scene/controls/VtControls.h"
#include "themes/ProgramConfig.h"

#include <QListWidget>
#include <QProcess>
#include <QTabWidget>
#include <QWindow>

namespace {

// Moves the pointer with the button held along the points, one step at a
// time, while the event loop runs.
void dragAlong(const QList<QPoint> &points)
{
    QStringList args{QStringLiteral("mousemove"), QString::number(points.first().x()),
                     QString::number(points.first().y()), QStringLiteral("sleep"), QStringLiteral("0.3"),
                     QStringLiteral("mousedown"), QStringLiteral("1")};
    for (int i = 1; i < points.size(); ++i)
        args << QStringLiteral("sleep") << QStringLiteral("0.15") << QStringLiteral("mousemove")
             << QString::number(points[i].x()) << QString::number(points[i].y());
    args << QStringLiteral("sleep") << QStringLiteral("0.4") << QStringLiteral("mouseup") << QStringLiteral("1");
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    ASSERT_TRUE(p.waitForStarted(5000));
    vt_test::waitUntil([&p] { return p.state() == QProcess::NotRunning; }, 15000);
    vt_test::pump(300);
}

class CanvasDragTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(vt_test::waitUntil([this] { return form().isVisible() && form().windowHandle()
                                                       && form().windowHandle()->isExposed(); },
                                       5000));
        // The pointer is aimed through the window's place on the screen:
        // wait until the window manager has framed and placed the window and
        // the place holds, as a loaded machine can take its time.
        QWindow *window = form().windowHandle();
        EXPECT_TRUE(vt_test::waitUntil([window] { return !window->frameMargins().isNull(); }, 5000));
        QPoint place = window->position();
        for (int still = 0, tries = 0; still < 5 && tries < 50; ++tries) {
            vt_test::pump(100);
            still = window->position() == place ? still + 1 : 0;
            place = window->position();
        }
        vt_test::pump(200);
        form().canvas()->zoom(QStringLiteral("100%"));
    }
    designer::TFrmQuillmark &form() { return *small.form; }
    QPoint globalOfDesign(QPointF designPoint)
    {
        designer::TDesignCanvas *c = form().canvas();
        const QPoint v = c->view()->mapFromScene(c->layDesignRoot()->localToAbsolute(designPoint));
        return c->view()->viewport()->mapToGlobal(v);
    }

    DesignerFixture env;
    SmallThemeForm small{env};
};

TEST_F(CanvasDragTest, AComponentDraggedOntoTheCanvasLandsUnderThePointer)
{
    small.select(QStringLiteral("Page1"));
    QListWidget *box = form().lboxControl();
    form().findChild<QTabWidget *>(QStringLiteral("tcComponet"))->setCurrentIndex(0);
    vt_test::pump(200);
    QListWidgetItem *text = nullptr;
    for (int i = 0; i < box->count(); ++i)
        if (box->item(i)->data(Qt::UserRole).toString() == QLatin1String("Text"))
            text = box->item(i);
    ASSERT_NE(text, nullptr);
    const QPoint from = box->viewport()->mapToGlobal(box->visualItemRect(text).center());
    const QPoint to = globalOfDesign(QPointF(300, 200));
    dragAlong({from, from + QPoint(12, 0), from + QPoint(40, 0), (from + to) / 2, to, to + QPoint(1, 1), to});
    ASSERT_TRUE(vt_test::waitUntil([this] { return small.control(QStringLiteral("Text1")) != nullptr; }, 5000));
    vt::ui::Control *made = small.control(QStringLiteral("Text1"));
    EXPECT_NEAR(made->position()->point().x(), 300, 3);
    EXPECT_NEAR(made->position()->point().y(), 200, 3);
    EXPECT_EQ(form().tvObj()->currentItem(), small.node(QStringLiteral("Text1")));
}

TEST_F(CanvasDragTest, DraggingTheFrameMovesTheObjectAndTheSaveKeepsIt)
{
    small.select(QStringLiteral("Back"));
    vt::ui::Control *back = small.control(QStringLiteral("Back"));
    ASSERT_TRUE(form().canvas()->selectionObj()->isVisible());
    const QPoint from = globalOfDesign(QPointF(750, 120)); // inside Back, away from the handles
    dragAlong({from, from + QPoint(10, 5), from + QPoint(30, 20), from + QPoint(50, 30)});
    EXPECT_NEAR(back->position()->point().x(), 650, 1.01);
    EXPECT_NEAR(back->position()->point().y(), 50, 1.01);
    ASSERT_TRUE(form().Save());
    auto doc = JsonNode::loadFile(ThemesPath() + QStringLiteral("Small/layout.jui"));
    ASSERT_NE(doc, nullptr);
    const JsonNode *controls = doc->findPath(QStringLiteral("layout.pages.page1.controls"));
    ASSERT_NE(controls, nullptr);
    const JsonNode *saved = nullptr;
    for (int i = 0; i < controls->count(); ++i)
        if (controls->at(i)->find(QStringLiteral("name"))
            && controls->at(i)->find(QStringLiteral("name"))->toText() == QLatin1String("Back"))
            saved = controls->at(i);
    ASSERT_NE(saved, nullptr);
    EXPECT_NEAR(saved->find(QStringLiteral("left"))->toFloat(), 650, 1.01);
    EXPECT_NEAR(saved->find(QStringLiteral("top"))->toFloat(), 50, 1.01);
}

} // namespace
