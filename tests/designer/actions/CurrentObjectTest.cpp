// The designer's one current object: whichever road makes an object
// current, the tree, the selection frame, the data-source strip, the
// property panel, the action editor and its event rows agree on it, and
// what changes in it (its name, its size) reaches each of them.
#include "ActionTestFixture.h"

#include "datasources/DataSource.h"
#include "designer/DesignDocument.h"
#include "designer/actions/EventFrames.h"
#include "designer/canvas/DesignCanvas.h"
#include "designer/canvas/Selection.h"
#include "scene/controls/VtControls.h"
#include "platform/ui/Control.h"
#include "platform/ui/PropertyResolver.h"

#include <QDoubleSpinBox>
#include <QLineEdit>

using namespace designer::actions;

namespace {

class CurrentObjectTest : public ActionEditorFixture
{
protected:
    // Every view that shows the current object, checked against one.
    void expectEveryViewShows(QObject *obj)
    {
        EXPECT_EQ(form->NowYObj(), obj);
        EXPECT_EQ(form->tvObj()->currentItem(), form->nodeOf(obj));
        auto *control = qobject_cast<vt::ui::Control *>(obj);
        EXPECT_EQ(form->selection()->object(), control);
        auto *ds = qobject_cast<TvtDataSource *>(obj);
        QListWidgetItem *strip = form->lboxDS()->currentItem();
        if (ds) {
            ASSERT_NE(strip, nullptr);
            EXPECT_EQ(strip->text(), ds->objectName());
            EXPECT_TRUE(strip->isSelected());
        } else {
            EXPECT_TRUE(form->lboxDS()->selectedItems().isEmpty());
        }
        EXPECT_EQ(props()->Shown().obj(), obj);
        EXPECT_EQ(props()->Shown().cmd(), nullptr);
        EXPECT_EQ(ActionHost()->CurrentObject(), obj);
        EXPECT_EQ(ActionHost()->CurrentCommand(), nullptr);
    }
    // A command bar pressed: the panel shows the command, not the object.
    void showACommand()
    {
        vt::scene::TYCommand *cm = command("changevisible", "image1");
        ASSERT_NE(cm, nullptr);
        closePicker();
        const int row = timeline()->rowOf(cm);
        ASSERT_GE(row, 0);
        const QRectF bar = timeline()->barRect(row);
        mouse::click(timeline(), QPointF(bar.left() + 10, bar.center().y()).toPoint());
        ASSERT_EQ(props()->Shown().cmd(), cm);
        ASSERT_EQ(ActionHost()->CurrentCommand(), cm);
    }
    void pressNode(QObject *obj)
    {
        QTreeWidgetItem *node = form->nodeOf(obj);
        ASSERT_NE(node, nullptr);
        form->tvObj()->scrollToItem(node);
        const QPoint at = form->tvObj()->visualItemRect(node).center();
        mouse::click(form->tvObj()->viewport(), at);
    }
};

TEST_F(CurrentObjectTest, EveryRoadToTheCurrentObjectLeavesEveryViewShowingIt)
{
    enum class Road { TreeNode, CanvasPress, StripItem, Document };
    const struct
    {
        const char *name;
        const char *object;
        bool commandFirst; // a command bar was pressed just before
        Road road;
    } roads[] = {
        {"a tree node", "image1", false, Road::TreeNode},
        {"the object pressed on the canvas", "text1", false, Road::CanvasPress},
        {"a strip item", "clock1", false, Road::StripItem},
        {"the tree node still current after a command bar", "image1", true, Road::TreeNode},
        {"the object pressed again after a command bar", "text1", true, Road::CanvasPress},
        {"the strip item again after a command bar", "clock1", true, Road::StripItem},
        {"the document itself", "时钟", false, Road::Document},
    };
    for (const auto &r : roads) {
        SCOPED_TRACE(r.name);
        QObject *obj = object(r.object);
        ASSERT_NE(obj, nullptr);
        if (r.commandFirst) {
            // The object is current already; its command is shown instead.
            form->document()->SetNowYObj(obj);
            showACommand();
            ASSERT_EQ(form->tvObj()->currentItem(), form->nodeOf(obj));
        } else {
            selectNothing();
        }
        switch (r.road) {
        case Road::TreeNode: pressNode(obj); break;
        case Road::CanvasPress: form->YConOnEditModeMouseDown(obj); break;
        case Road::StripItem: form->SelectDataSource(obj); break;
        case Road::Document: form->document()->SetNowYObj(obj); break;
        }
        expectEveryViewShows(obj);
    }
}

TEST_F(CurrentObjectTest, AnEditAfterACommandWasShownLandsInTheObject)
{
    QObject *image = object("image1");
    select("image1");
    showACommand();
    vt::scene::TYCommand *cm = ActionHost()->CurrentCommand();
    ASSERT_NE(cm, nullptr);
    const int paramsBefore = cm->params.size();
    pressNode(image);
    auto *left = props()->Frame(QStringLiteral("TfmPos"))->findChild<QDoubleSpinBox *>(QStringLiteral("Left"));
    ASSERT_NE(left, nullptr);
    left->setValue(45);
    EXPECT_EQ(vt::ui::PropertyByPath(image, u"Position.X").toDouble(), 45.0);
    EXPECT_EQ(cm->params.size(), paramsBefore);
    EXPECT_EQ(cm->getdic(QStringLiteral("left"), "<none>"), QStringLiteral("<none>"));
}

TEST_F(CurrentObjectTest, ANewEventActionIsNamedAfterTheObjectsNameOfNow)
{
    select("image1");
    props()->edtName->setText(QStringLiteral("knob"));
    props()->edtNameChange();
    ASSERT_NE(object("knob"), nullptr);
    auto *events = qobject_cast<TFmEvents *>(props()->Frame(QStringLiteral("TFmEvents")));
    ASSERT_NE(events, nullptr);
    const std::vector<TFmAEvent *> rows = events->VisibleRows();
    ASSERT_FALSE(rows.empty());
    rows.front()->sbtgoClick();
    closePicker();
    const QString expected = QStringLiteral("knob") + UpperFirstChar(rows.front()->EventName(), false);
    EXPECT_NE(panel->GetActionByName(expected), nullptr) << expected.toStdString();
    EXPECT_EQ(panel->GetActionByName(QStringLiteral("image1") + UpperFirstChar(rows.front()->EventName(), false)),
              nullptr);
    // The tree shows the new name too.
    EXPECT_EQ(form->tvObj()->currentItem()->text(0), QStringLiteral("knob"));
}

// A picture that takes its file's size, a text that sizes itself to a new
// font, a script: the object changes size without the panel.
TEST_F(CurrentObjectTest, TheSizeRowsAndTheFrameFollowAnObjectResizedFromOutsideThePanel)
{
    QObject *text = object("text1");
    select("text1");
    auto *control = qobject_cast<vt::ui::Control *>(text);
    ASSERT_NE(control, nullptr);
    auto *width = props()->Frame(QStringLiteral("TfmPos"))->findChild<QDoubleSpinBox *>(QStringLiteral("Width"));
    auto *height = props()->Frame(QStringLiteral("TfmPos"))->findChild<QDoubleSpinBox *>(QStringLiteral("Height"));
    ASSERT_NE(width, nullptr);
    ASSERT_NE(height, nullptr);
    control->setSize({222, 44});
    EXPECT_DOUBLE_EQ(width->value(), 222);
    EXPECT_DOUBLE_EQ(height->value(), 44);
    const QRectF frame = form->selection()->frame()->boundsRect();
    EXPECT_NEAR(frame.width(), 222 * form->canvas()->zoomFactor(), 1.0);
    EXPECT_NEAR(frame.height(), 44 * form->canvas()->zoomFactor(), 1.0);
    // Another object is current: the rows stay with it.
    select("image1");
    const double imageWidth = width->value();
    control->setSize({111, 22});
    EXPECT_DOUBLE_EQ(width->value(), imageWidth);
}

} // namespace
