// The design canvas: zoom steps, fit, the zoom box and the scroll extent;
// the selection frame over its object at several zooms and on a turned 3D
// layer, and the object following the frame; arrow-key nudging; hit tests;
// the component box and the entries of new objects.
#include "designer/tree/SmallTheme.h"

#include "designer/pickers/DragLine.h"
#include "designer/canvas/ComponentBox.h"
#include "designer/canvas/DesignCanvas.h"
#include "designer/canvas/Selection.h"
#include "designer/canvas/Zoom.h"
#include "designer/frames/Propertys.h"
#include "platform/json/JsonNode.h"
#include "platform/ui/Control.h"
#include "platform/ui/Scene.h"
#include "scene/KindRegistry.h"
#include "scene/controls/VtControls.h"
#include "scene/controls/VtViewPager.h"
#include "scene/controls/VtImage.h"
#include "platform/ui/PropertyResolver.h"
#include "themes/ProgramConfig.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QBackingStore>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QMouseEvent>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QKeyEvent>
#include <QToolButton>

#include <cmath>

using designer::TDesignCanvas;

namespace {

// Sends each flag through ZoomFor with a fit scale of 0.5 and checks the scale, the mode and
// whether anything changed. A refused request returns the scale it came with.
TEST(ZoomMath, StepsLimitsOriginalAndPercentages)
{
    // A step is 0.05 and stops at the limits: 0.22 less a step would be 0.17 and gives 0.2, and
    // 1.98 plus a step would be 2.03 and gives 2.0. " 70.4 %" loses its blanks and is rounded to
    // 70 percent. Zero, negative, unreadable and unknown flags change nothing.
    const struct
    {
        QString flag;
        double from;
        bool changed;
        double to;
        QString mode;
    } cases[] = {
        {"in", 1.0, true, 1.05, ""},   {"out", 1.0, true, 0.95, ""},  {"out", 0.2, false, 0.2, ""},
        {"out", 0.22, true, 0.2, ""},  {"in", 2.0, false, 2.0, ""},   {"in", 1.98, true, 2.0, ""},
        {"org", 0.4, true, 1.0, "org"}, {"fit", 1.0, true, 0.5, "fit"}, {"150%", 1.0, true, 1.5, ""},
        {" 70.4 %", 1.0, true, 0.7, ""}, {"-20%", 1.0, false, 1.0, ""}, {"0%", 1.0, false, 1.0, ""},
        {"abc%", 1.0, false, 1.0, ""}, {"zoom", 1.0, false, 1.0, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE((c.flag + QStringLiteral(" from ") + QString::number(c.from)).toStdString());
        const designer::ZoomRequest r = designer::ZoomFor(c.flag, c.from, 0.5);
        EXPECT_EQ(r.changed, c.changed);
        // Compared with a tolerance, because steps of 0.05 have no exact binary form.
        EXPECT_NEAR(r.scale, c.to, 1e-9);
        EXPECT_EQ(r.mode, c.mode);
    }
    // Steps down from 1 end at 0.2, never below; the box shows whole percents.
    double s = 1;
    // From 1 to 0.2 takes sixteen steps of 0.05, so thirty go well past the limit.
    for (int i = 0; i < 30; ++i)
        s = designer::ZoomFor(QStringLiteral("out"), s, 1).scale;
    EXPECT_NEAR(s, 0.2, 1e-9);
    EXPECT_EQ(designer::ZoomText(s), QStringLiteral("20%"));
    EXPECT_EQ(designer::ZoomText(0.95), QStringLiteral("95%"));
    EXPECT_EQ(designer::ZoomText(0.5104), QStringLiteral("51%"));
}

TEST(ZoomMath, FitAndScrollExtent)
{
    // The expected 0.5104 is 980 / 1920: the width decides, counted as 20 less than the box's
    // 1000. The height without the 30 would allow 570 / 1080, about 0.528.
    const double fit = designer::FitScale(QSizeF(1000, 600), 30, QSizeF(1920, 1080));
    EXPECT_NEAR(fit, 0.5104, 1e-4);
    EXPECT_EQ(designer::ZoomText(fit), QStringLiteral("51%"));
    // Each axis is twice the larger of box and canvas: 2 * 1920 by 2 * 1080 here, and 2 * 1000 by
    // 2 * 600 below, where the canvas is smaller than the box.
    EXPECT_EQ(designer::ScrollExtent(QSizeF(1000, 600), QSizeF(1920, 1080)), QSizeF(3840, 2160));
    EXPECT_EQ(designer::ScrollExtent(QSizeF(1000, 600), QSizeF(500, 300)), QSizeF(2000, 1200));
}

// A plain arrow moves the frame by 1 and Ctrl by 10. Shift leaves the corner in place and changes
// the width or height by 1. With Ctrl and Shift together Ctrl decides, and Alt makes no
// difference.
TEST(Nudge, ArrowKeysMoveOrSizeTheFrame)
{
    const QRectF start(100, 100, 50, 40);
    const struct
    {
        int key;
        Qt::KeyboardModifiers mods;
        QRectF result;
    } cases[] = {
        {Qt::Key_Right, Qt::NoModifier, {101, 100, 50, 40}},
        {Qt::Key_Up, Qt::NoModifier, {100, 99, 50, 40}},
        {Qt::Key_Right, Qt::ControlModifier, {110, 100, 50, 40}},
        {Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier, {100, 110, 50, 40}},
        {Qt::Key_Left, Qt::ShiftModifier, {100, 100, 49, 40}},
        {Qt::Key_Right, Qt::ShiftModifier, {100, 100, 51, 40}},
        {Qt::Key_Up, Qt::ShiftModifier, {100, 100, 50, 39}},
        {Qt::Key_Down, Qt::ShiftModifier | Qt::AltModifier, {100, 100, 50, 41}},
    };
    for (const auto &c : cases) {
        QRectF out;
        ASSERT_TRUE(designer::NudgeRect(start, c.key, c.mods, &out));
        EXPECT_EQ(out, c.result) << c.key << " " << int(c.mods);
    }
    QRectF out;
    // A key that is no arrow is reported by false, which lets the caller tell it from a nudge.
    EXPECT_FALSE(designer::NudgeRect(start, Qt::Key_A, Qt::NoModifier, &out));
}

// The JSON is compared byte by byte, so the order of the fields counts as well as their values. A
// negative position is kept as it is given.
TEST(ComponentEntries, NewObjectsAndDataSources)
{
    const struct
    {
        QString type;
        QString name;
        int x, y;
        QByteArray json;
    } cases[] = {
        {"Text", "Text1", 120, 40,
         // light on the dark canvas, and sized by its words and font
         R"({"name":"Text1","text":"Text1","height":22,"width":100,"font.color":"255,255,255,255","autoSize":true,)"
         R"("wordWrap":false,"left":120,"top":40})"},
        {"Image", "Image1", 0, 0, R"({"name":"Image1","left":0,"top":0})"},
        {"Layer3D", "Layer3D2", -5, 7, R"({"name":"Layer3D2","left":-5,"top":7})"},
    };
    for (const auto &c : cases) {
        auto e = designer::NewObjectEntry(c.type, c.name, c.x, c.y);
        // The entry is named after the type with its first letter lowered, so Layer3D becomes
        // layer3D, while the "name" field keeps its capitals.
        EXPECT_EQ(e->name(), c.type.left(1).toLower() + c.type.mid(1));
        EXPECT_EQ(e->toJson(JsonNode::Format::Compact), c.json);
    }
    auto ds = designer::NewDataSourceEntry(QStringLiteral("DateTimeData"), QStringLiteral("DateTimeData1"));
    EXPECT_EQ(ds->name(), QStringLiteral("dateTimeData"));
    // A data source has no place on the canvas, so its entry holds a name and no left or top.
    EXPECT_EQ(ds->toJson(JsonNode::Format::Compact), QByteArray(R"({"name":"DateTimeData1"})"));
}

// Opens the small theme in a form for each test. The order of the members matters: the form is
// built from env, so env has to be made before it and destroyed after it.
class CanvasTest : public ::testing::Test
{
protected:
    DesignerFixture env;
    SmallThemeForm small{env};
    designer::TFrmQuillmark &form() { return *small.form; }
    TDesignCanvas *canvas() { return form().canvas(); }
    vt::scene::TvtSelection *frame() { return canvas()->selectionObj(); }
    // The scene point of a control's local point.
    static QPointF seen(const vt::ui::Control *c, QPointF local = {}) { return c->localToAbsolute(local); }
};

// Follows one zoom factor through the buttons, the box, the fit switch and the wheel. Each part
// starts from the factor the one before left, so the steps cannot be reordered freely.
TEST_F(CanvasTest, ZoomButtonsBoxAndExtent)
{
    canvas()->zoom(QStringLiteral("100%"));
    // The button hinted "Zoom In" makes the canvas larger.
    EXPECT_EQ(canvas()->sbtZoomIn()->toolTip(), QStringLiteral("Zoom In"));
    canvas()->sbtZoomIn()->click();
    EXPECT_NEAR(canvas()->zoomFactor(), 1.05, 1e-9);
    // The background grows with the zoom: the theme is 1280 wide, so 1.05 makes it 1344.
    EXPECT_EQ(canvas()->rctBg()->width(), 1280 * 1.05);
    EXPECT_EQ(canvas()->sbtZoomOut()->toolTip(), QStringLiteral("Zoom Out"));
    // Two steps down from 1.05 pass 1.0 and end at 0.95.
    canvas()->sbtZoomOut()->click();
    canvas()->sbtZoomOut()->click();
    EXPECT_NEAR(canvas()->zoomFactor(), 0.95, 1e-9);
    EXPECT_EQ(canvas()->combzoom()->currentText(), QStringLiteral("95%"));

    // "150%" from the box: no mode, so the zoom button fits next.
    canvas()->combzoom()->setCurrentIndex(canvas()->combzoom()->findText(QStringLiteral("150%")));
    EXPECT_NEAR(canvas()->zoomFactor(), 1.5, 1e-9);
    EXPECT_EQ(canvas()->zoomMode(), QString());
    // After a choice the box goes back to entry 0, which shows the current percentage, so the text
    // stays right for factors that are not in the list too.
    EXPECT_EQ(canvas()->combzoom()->currentIndex(), 0);
    EXPECT_EQ(canvas()->combzoom()->currentText(), QStringLiteral("150%"));
    // The box's size depends on the window, so the expected extent is worked out from it and not
    // written as a constant.
    const QSize box = canvas()->boxSize();
    EXPECT_EQ(canvas()->scrollExtent(),
              QSizeF(2 * std::max<double>(box.width(), 1280 * 1.5), 2 * std::max<double>(box.height(), 800 * 1.5)));
    // With no mode set the button fits the canvas; pressed again while fitted, it goes to the
    // original size.
    canvas()->sbtZoom()->click();
    EXPECT_EQ(canvas()->zoomMode(), QStringLiteral("fit"));
    // The third part of the box's height taken off here is the real height of the ratio bar, where
    // the ZoomMath test uses a plain 30.
    const double fit = designer::FitScale(QSizeF(box), canvas()->tbarRatio()->height(), QSizeF(1280, 800));
    EXPECT_NEAR(canvas()->zoomFactor(), fit, 1e-9);
    canvas()->sbtZoom()->click();
    EXPECT_EQ(canvas()->zoomMode(), QStringLiteral("org"));
    EXPECT_NEAR(canvas()->zoomFactor(), 1.0, 1e-9);

    // The wheel zooms: away from the user larger, towards smaller.
    QWheelEvent up(QPointF(50, 50), canvas()->view()->viewport()->mapToGlobal(QPointF(50, 50)), QPoint(),
                   QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // One notch of the wheel, an angle of 120, is one zoom step: from the 1.0 left by the button
    // to 1.05. The two notches down below then end at 0.95.
    QApplication::sendEvent(canvas()->view()->viewport(), &up);
    EXPECT_NEAR(canvas()->zoomFactor(), 1.05, 1e-9);
    QWheelEvent down(QPointF(50, 50), canvas()->view()->viewport()->mapToGlobal(QPointF(50, 50)), QPoint(),
                     QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(canvas()->view()->viewport(), &down);
    QApplication::sendEvent(canvas()->view()->viewport(), &down);
    EXPECT_NEAR(canvas()->zoomFactor(), 0.95, 1e-9);
}

// Takes the design point under the middle of the box before and after each zoom; the two must
// agree. The steps form a chain from the fitted canvas through 1.0, 1.5, 1.55, 1.5 and 2.0 to 1.1.
TEST_F(CanvasTest, ZoomingKeepsThePointInTheMiddleOfTheCanvas)
{
    canvas()->zoomFit();
    const QPoint middle = QRect(QPoint(0, 0), canvas()->boxSize()).center();
    const struct
    {
        const char *flag;
    } steps[] = {{"org"}, {"150%"}, {"in"}, {"out"}, {"200%"}, {"110%"}};
    for (const auto &s : steps) {
        SCOPED_TRACE(s.flag);
        const QPointF before = canvas()->ViewPointToDesign(middle);
        canvas()->zoom(QString::fromLatin1(s.flag));
        // The check is meant for a canvas that reaches beyond its box, so a window too large for
        // that ends the test here.
        ASSERT_LT(canvas()->boxSize().width(), canvas()->rctBg()->width()) << "the canvas is not larger than its box";
        const QPointF after = canvas()->ViewPointToDesign(middle);
        // The tolerance allows for scroll positions, which are whole pixels.
        EXPECT_NEAR(after.x(), before.x(), 1.5);
        EXPECT_NEAR(after.y(), before.y(), 1.5);
    }
}

// Checks both directions for objects on the page, inside another object and on a 3D layer:
// selecting puts the frame over the object, and UpdateObjBySelection carries the frame's new
// bounds back into the object.
TEST_F(CanvasTest, TheFrameCoversItsObjectAndTheObjectFollowsTheFrame)
{
    QList<QPair<QObject *, QString>> told;
    // Records each notice with its object and property name, so the end of every round can check
    // which were sent and in what order.
    form().selection()->notifyBindings = [&told](QObject *o, const QString &m) { told.append({o, m}); };
    const struct
    {
        QString object;
        double zoom;
    } cases[] = {{"Image1", 0.5}, {"Image1", 1.0}, {"Image1", 2.0}, {"Caption", 2.0},
                 {"Inside", 0.5}, {"Inside", 1.0}, {"Inside", 2.0}};
    for (const auto &c : cases) {
        SCOPED_TRACE((c.object + QStringLiteral(" at ") + QString::number(c.zoom)).toStdString());
        // Goes through the percentage text, so a zoom of 0.5 is asked for as "50%".
        canvas()->zoom(QString::number(int(c.zoom * 100)) + QLatin1Char('%'));
        small.select(c.object);
        vt::ui::Control *obj = small.control(c.object);
        ASSERT_EQ(form().selection()->object(), obj);
        ASSERT_TRUE(frame()->isVisible());
        // The frame's corner is where the screen shows the object's origin.
        const QPointF corner = seen(frame());
        EXPECT_NEAR(corner.x(), seen(obj).x(), 1e-6);
        EXPECT_NEAR(corner.y(), seen(obj).y(), 1e-6);
        // The frame is measured in canvas pixels and the object in theme pixels, so their sizes
        // differ by the zoom: an object 120 wide has a frame 60 wide at 0.5.
        EXPECT_NEAR(frame()->width(), obj->width() * c.zoom, 1e-9);
        EXPECT_NEAR(frame()->height(), obj->height() * c.zoom, 1e-9);

        // Moved and sized by 20 canvas pixels: the object's origin lies under
        // the new corner, its size grows by 20 / zoom, both in whole theme
        // pixels (what the layout keeps), so within half a theme pixel.
        const QSizeF size = obj->size();
        // Emptied after the selection, so only the notices of the update below are counted.
        told.clear();
        // The left and top edges move by 20 and 10, the right and bottom by 40 and 30. The frame
        // is thus shifted by (20, 10) and grows by 20 in both directions.
        frame()->setBounds(frame()->boundsRect().adjusted(20, 10, 40, 30));
        form().selection()->UpdateObjBySelection(true);
        // Half a theme pixel as seen on the canvas: 0.25 at a zoom of 0.5, and 1 at 2.0. The small
        // addition covers rounding of doubles.
        const double half = 0.5 * c.zoom + 1e-6;
        EXPECT_NEAR(seen(obj).x(), seen(frame()).x(), half);
        EXPECT_NEAR(seen(obj).y(), seen(frame()).y(), half);
        EXPECT_EQ(obj->position()->x(), std::round(obj->position()->x()));
        EXPECT_EQ(obj->position()->y(), std::round(obj->position()->y()));
        // The same 20 canvas pixels are 40 theme pixels at 0.5 but only 10 at 2.0, rounded to a
        // whole number.
        EXPECT_EQ(obj->width(), std::round(size.width() + 20 / c.zoom));
        EXPECT_EQ(obj->height(), std::round(size.height() + 20 / c.zoom));
        // Exactly three notices in this order, with the move told once as "Position" and not by
        // its two coordinates.
        EXPECT_EQ(told, (QList<QPair<QObject *, QString>>{
                            {obj, "Position"}, {obj, "Width"}, {obj, "Height"}}));
    }
    // Without a flat layer between: on the turned 3D layer the object moves
    // in the layer's plane, so a frame moved 20 pixels right moves it more.
    canvas()->zoom(QStringLiteral("100%"));
    small.select(QStringLiteral("Inside"));
    vt::ui::Control *inside = small.control(QStringLiteral("Inside"));
    // Kept as a copy, since the update changes the object's position in place.
    const QPointF before = inside->position()->point();
    frame()->setBounds(frame()->boundsRect().translated(20, 0));
    form().selection()->UpdateObjBySelection(false);
    EXPECT_GT(std::abs(inside->position()->point().x() - before.x()), 0.5);
}

// Disabled and locked have the same effect on the frame: it is disabled itself and draws no
// handles-and-all selection, only the outline.
TEST_F(CanvasTest, ADisabledOrLockedObjectGetsAnOutlineOnly)
{
    vt::ui::Control *back = small.control(QStringLiteral("Back"));
    const struct
    {
        bool enabled, locked, frameEnabled, outline;
    } cases[] = {{true, false, true, false}, {false, false, false, true}, {true, true, false, true}};
    for (const auto &c : cases) {
        // Both states are set before SelectObj, so each round selects the object as the case
        // describes it.
        back->setControlEnabled(c.enabled);
        back->setLocked(c.locked);
        form().selection()->SelectObj(back);
        EXPECT_EQ(frame()->isControlEnabled(), c.frameEnabled);
        EXPECT_EQ(frame()->HideSelection(), c.outline);
    }
}

// At 50% one canvas pixel is two theme pixels, so a nudge of 1 shows as 2 on the object and one of
// 10 as 20.
TEST_F(CanvasTest, ArrowKeysNudgeTheSelectedObjectOnTheScaledCanvas)
{
    canvas()->zoom(QStringLiteral("50%"));
    QWidget *view = canvas()->view();
    form().activateWindow();
    view->setFocus();
    // A key as the application delivers it: to the focused control.
    const auto keyClick = [this](QWidget *, int key, Qt::KeyboardModifiers mods) {
        // The focus widget is null when the window system gave this program no focus; the key then
        // goes to the form.
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : &form();
        QKeyEvent press(QEvent::KeyPress, key, mods);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, mods);
        QApplication::sendEvent(target, &release);
    };
    vt::ui::Control *back = small.control(QStringLiteral("Back"));
    // Nothing selected: nothing moves.
    form().selection()->HideSelectObj();
    // Even the large step must leave Back at its place when nothing is selected.
    keyClick(view, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(back->position()->point(), QPointF(600, 20));

    small.select(QStringLiteral("Back"));
    // The focus is given back to the canvas after the selection, because keyClick sends to
    // whatever widget has it.
    view->setFocus();
    const struct
    {
        // The expected values add up from step to step: Back starts at (600, 20) with 300 by 200,
        // and each row holds the result of all keys so far.
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        QPointF pos;
        QSizeF size;
    } steps[] = {
        {Qt::Key_Right, Qt::ControlModifier, {620, 20}, {300, 200}},
        {Qt::Key_Down, Qt::NoModifier, {620, 22}, {300, 200}},
        {Qt::Key_Left, Qt::ShiftModifier, {620, 22}, {298, 200}},
        {Qt::Key_Up, Qt::ShiftModifier, {620, 22}, {298, 198}},
    };
    for (const auto &s : steps) {
        keyClick(view, s.key, s.mods);
        EXPECT_NEAR(back->position()->point().x(), s.pos.x(), 1e-6);
        EXPECT_NEAR(back->position()->point().y(), s.pos.y(), 1e-6);
        EXPECT_NEAR(back->width(), s.size.width(), 1e-6);
        EXPECT_NEAR(back->height(), s.size.height(), 1e-6);
    }
}

TEST_F(CanvasTest, ThePointOfTheViewFindsTheFrontMostThemeObject)
{
    canvas()->zoom(QStringLiteral("100%"));
    // ObjectAtViewPoint takes view coordinates, so a control's local point goes through the scene
    // first and then through the view's scroll position.
    auto viewPoint = [this](const vt::ui::Control *c, QPointF local) {
        return canvas()->view()->mapFromScene(c->localToAbsolute(local));
    };
    const struct
    {
        // Caption lies inside Image1, so its row shows that the child is found and not the parent
        // beneath it.
        QString object;
        QPointF local;
        QString found; // empty: nothing
    } cases[] = {
        {"Front", {20, 20}, "Front"},
        {"Caption", {10, 10}, "Caption"},
        {"Image1", {100, 60}, "Image1"},
        {"Inside", {50, 30}, "Inside"},
    };
    // The frame over an object does not hide it.
    small.select(QStringLiteral("Image1"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.object.toStdString());
        vt::ui::Control *hit = canvas()->ObjectAtViewPoint(viewPoint(small.control(c.object), c.local));
        ASSERT_NE(hit, nullptr);
        EXPECT_EQ(hit->name(), c.found);
    }
    // This point of the view lies outside the theme's objects, and the answer there is null.
    EXPECT_EQ(canvas()->ObjectAtViewPoint(QPoint(2, 2)), nullptr);
}

// Adds each entry of the component box once, checks its place in the tree and on the page, then
// saves and loads the theme to see that nothing was lost.
TEST_F(CanvasTest, EachComponentIsAddedWithItsEntry)
{
    // Each control kind, double-clicked with the page selected, lands at
    // (0, 0) in the page; a text is 100 by 22.
    small.select(QStringLiteral("Page3"));
    QListWidget *controls = form().lboxControl();
    ASSERT_EQ(controls->count(), 8);
    QStringList names;
    for (int i = 0; i < controls->count(); ++i) {
        const QString type = controls->item(i)->data(Qt::UserRole).toString();
        // Selected again in each round: AddNewObj leaves the new node current, and the next
        // component takes its parent from the selection.
        small.select(QStringLiteral("Page3"));
        designer::TDesignTreeItem *node = designer::AddNewObj(form(), type, 0, 0);
        ASSERT_NE(node, nullptr) << type.toStdString();
        auto *c = qobject_cast<vt::ui::Control *>(node->object.data());
        // Compared without regard to case, because the box and the registry need not write a
        // kind's name with the same capitals.
        EXPECT_EQ(vt::scene::KindRegistry::TypeNameOf(c).toLower(), type.toLower());
        EXPECT_EQ(c->findAncestor<vt::scene::TvtPage>()->objectName(), QStringLiteral("page3"));
        EXPECT_EQ(c->position()->point(), QPointF(0, 0));
        EXPECT_EQ(form().tvObj()->currentItem(), node);
        names << node->text(0);
    }
    // A new name is the kind with a number that is still free: Image1 is taken in this theme, so
    // the new image is Image2, while a kind without such a name starts at 1.
    EXPECT_EQ(names, (QStringList{"Image2", "Text1", "Layer1", "Layer3D1", "AnimateImage1", "GIF1", "SwimLayer1",
                                  "Spectrum1"}));
    // A new text sizes itself to its words and font.
    vt::ui::Control *text1 = small.control(QStringLiteral("Text1"));
    EXPECT_TRUE(text1->property("AutoSize").toBool());
    EXPECT_FALSE(text1->property("WordWrap").toBool());
    EXPECT_GT(text1->width(), 0);
    EXPECT_GT(text1->height(), 0);
    // Next to a selected object: the same parent.
    small.select(QStringLiteral("Caption"));
    // Caption is itself a child of Image1, so a component added beside it must get Image1 as its
    // parent, both as a control and in the tree.
    designer::TDesignTreeItem *sibling = designer::AddNewObj(form(), QStringLiteral("Text"), 7, 8);
    ASSERT_NE(sibling, nullptr);
    EXPECT_EQ(qobject_cast<vt::ui::Control *>(sibling->object.data())->parentControl()->name(),
              QStringLiteral("Image1"));
    EXPECT_EQ(sibling->parent(), small.node(QStringLiteral("Image1")));

    // Data sources: every kind of the box.
    QStringList sources;
    for (const QString &type : designer::ComponentDataSourceTypes()) {
        designer::TDesignTreeItem *node = designer::AddNewDS(form(), type);
        ASSERT_NE(node, nullptr) << type.toStdString();
        EXPECT_EQ(node->parent(), form().dataSourcesNode());
        sources << node->text(0);
    }
    EXPECT_EQ(form().lboxDataSource()->count(), sources.size());
    // Two data sources come with the theme; the ones added here are counted on top of them.
    EXPECT_EQ(form().lboxDS()->count(), 2 + sources.size());
    EXPECT_TRUE(sources.contains(QStringLiteral("DateTimeData1")));

    // All of them are saved with their kinds.
    small.saveAndReload();
    // Looked up by name again after the reload, not through the pointers taken before it.
    for (const QString &n : names)
        EXPECT_NE(small.control(n), nullptr) << n.toStdString();
    for (const QString &n : sources)
        EXPECT_NE(form().ThemeLoader()->GetDSbyName(n), nullptr) << n.toStdString();
    // This is the text added beside Caption; Text1 had gone to the page, so it became Text2.
    EXPECT_EQ(small.control(QStringLiteral("Text2"))->position()->point(), QPointF(7, 8));
}

TEST_F(CanvasTest, ADropAddsTheComponentUnderThePointer)
{
    canvas()->zoom(QStringLiteral("50%"));
    small.select(QStringLiteral("Page1"));
    // The drop takes a view point, so the design point (240, 100) is mapped through the zoomed and
    // scrolled canvas first.
    const QPoint at = canvas()->view()->mapFromScene(
        canvas()->layDesignRoot()->localToAbsolute(QPointF(240, 100)));
    QMimeData data;
    // The payload is a group and a type joined by a colon. The format and the group are both
    // checked, as the two refused drops below show.
    data.setData(QString::fromLatin1(designer::ComponentMimeType), "control:Text");
    ASSERT_TRUE(canvas()->canDrop(&data));
    form().DropOnCanvas(&data, at);
    vt::ui::Control *made = small.control(QStringLiteral("Text1"));
    ASSERT_NE(made, nullptr);
    // At 50% a view pixel covers two theme pixels, so the place can be off by that much.
    EXPECT_NEAR(made->position()->point().x(), 240, 2.1);
    EXPECT_NEAR(made->position()->point().y(), 100, 2.1);
    // Other data is refused.
    QMimeData other;
    // The right words, but as plain text and not in the component format.
    other.setText(QStringLiteral("control:Text"));
    EXPECT_FALSE(canvas()->canDrop(&other));
    QMimeData bad;
    // The right format, but a group that the canvas does not know.
    bad.setData(QString::fromLatin1(designer::ComponentMimeType), "elsewhere:Text");
    EXPECT_FALSE(canvas()->canDrop(&bad));
}

// Covers both outcomes of a left press: on an object its tree node and frame are selected, on bare
// canvas the frame goes and the theme's node becomes current.
TEST_F(CanvasTest, PressingAnObjectSelectsItAndPressingEmptyCanvasTheTheme)
{
    canvas()->zoom(QStringLiteral("100%"));
    vt::ui::Control *back = small.control(QStringLiteral("Back"));
    canvas()->scene()->handleMouseDown(back->localToAbsolute(QPointF(150, 100)), vt::ui::MouseButton::Left, {});
    canvas()->scene()->handleMouseUp(back->localToAbsolute(QPointF(150, 100)), vt::ui::MouseButton::Left, {});
    EXPECT_EQ(form().tvObj()->currentItem(), small.node(QStringLiteral("Back")));
    EXPECT_EQ(form().selection()->object(), back);
    EXPECT_TRUE(frame()->isVisible());

    const QPoint empty(2, 2);
    // Makes sure the point really is bare; over an object the rest would test something else.
    ASSERT_EQ(canvas()->ObjectAtViewPoint(empty), nullptr);
    // Sent to the viewport as a real event, unlike the press above, which is handed to the scene
    // directly.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(empty), canvas()->view()->viewport()->mapToGlobal(QPointF(empty)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas()->view()->viewport(), &press);
    EXPECT_FALSE(frame()->isVisible());
    EXPECT_EQ(form().tvObj()->currentItem(), form().themeNode());
}

// The chooser of the fixture stands in for the dialogs: it returns what was queued and records
// each request, and with nothing queued it acts as a cancelled dialog.
TEST_F(CanvasTest, ADoubleClickOnTheFrameAsksForAPictureOrAText)
{
    QImage picture(64, 32, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    // Saving fails when the images folder does not exist. The second part then makes the folder
    // and saves again, and the test goes on if either way worked.
    ASSERT_TRUE(picture.save(CurThemePath() + QStringLiteral("images/new.png")) ||
                (QDir().mkpath(CurThemePath() + QStringLiteral("images"))
                 && picture.save(CurThemePath() + QStringLiteral("images/new.png"))));
    canvas()->zoom(QStringLiteral("100%"));
    small.select(QStringLiteral("Image1"));
    vt::ui::Control *image = small.control(QStringLiteral("Image1"));
    // Cancelled: nothing changes.
    form().selectionObjDblClick(image);
    EXPECT_EQ(image->size(), QSizeF(120, 80));
    // A file: the picture shows it at its own size, and the frame follows.
    env.chooser.queue(CurThemePath() + QStringLiteral("images/new.png"));
    form().selectionObjDblClick(image);
    EXPECT_TRUE(vt::ui::PropertyByPath(image, u"Src").toString().endsWith(QStringLiteral("images/new.png")));
    // The size is taken over from the picture, 64 by 32, while AutoSize is off, so it is an
    // ordinary size that can be changed afterwards.
    EXPECT_EQ(image->size(), QSizeF(64, 32));
    EXPECT_FALSE(vt::ui::PropertyByPath(image, u"AutoSize").toBool());
    // At a zoom of 100% the frame's size equals the object's, so it can be compared with the
    // picture's directly.
    EXPECT_EQ(frame()->size(), QSizeF(64, 32));

    const auto asked = [this] { return env.chooser.requests().size(); };
    // The cancelled request counts too, hence two.
    EXPECT_EQ(asked(), 2);
    vt::ui::Control *text = small.control(QStringLiteral("Front"));
    // The queued answer is the whole new text, not an addition: "front" becomes "front and more".
    env.chooser.queue(vt::ui::PropertyByPath(text, u"Text").toString() + QStringLiteral(" and more"));
    form().selectionObjDblClick(text);
    EXPECT_EQ(asked(), 3);
    EXPECT_EQ(env.chooser.requests().last().kind, ChooseRequest::Kind::Text);
    EXPECT_EQ(vt::ui::PropertyByPath(text, u"Text").toString(), QStringLiteral("front and more"));
    // Other kinds ask nothing.
    form().selectionObjDblClick(small.control(QStringLiteral("Back")));
    EXPECT_EQ(asked(), 3);
}

// Written to hold for either starting state, since the switch is a setting shared beyond this
// form. One click must change the setting, the grid's brush and the file.
TEST_F(CanvasTest, TheGridSwitchIsSavedAndDrawn)
{
    const bool before = IsShowBgGrid;
    EXPECT_EQ(canvas()->sbtDisplayGird()->isChecked(), before);
    canvas()->sbtDisplayGird()->click();
    EXPECT_EQ(IsShowBgGrid, !before);
    EXPECT_EQ(form().ThemeLoader()->wallpaper()->Grid()->kind(),
              IsShowBgGrid ? vt::ui::BrushKind::Solid : vt::ui::BrushKind::None);
    // Read from disk right after the click, so the setting has to be written at once and not when
    // the program ends.
    const QString ini = QString::fromUtf8(ReadTestFile(DataRootPath() + QStringLiteral("settings.ini")));
    EXPECT_TRUE(ini.contains(QStringLiteral("IsShowBgGrid=") + (IsShowBgGrid ? QStringLiteral("1") : QStringLiteral("0"))))
        << ini.toStdString();
    // The second click puts the shared setting back to the value it had before the test.
    canvas()->sbtDisplayGird()->click();
    EXPECT_EQ(IsShowBgGrid, before);
}

} // namespace

namespace {

// A viewport mouse event as the window system delivers it.
void sendMouse(QWidget *viewport, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held)
{
    // The first button is the one that changed, the second argument the buttons held after the
    // event: a release has none held, and a free move has none in either. sendEvent returns after
    // delivery, so results can be checked at once.
    QMouseEvent e(type, QPointF(at), viewport->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(viewport, &e);
}

} // namespace

// Sends the same arrow keys with three different widgets in focus. Only with the canvas in focus
// may the object move, and the view's origin must stay where it is.
TEST_F(CanvasTest, ArrowKeysNudgeOnlyWithoutAnEditControlAndNeverScrollTheCanvas)
{
    canvas()->zoom(QStringLiteral("150%"));
    form().activateWindow();
    small.select(QStringLiteral("Back"));
    vt::ui::Control *back = small.control(QStringLiteral("Back"));
    vt_test::pump(100);
    QWidget *spin = nullptr;
    // Takes the first spin box that is not hidden inside the panel; a hidden one could not take
    // the focus.
    for (QAbstractSpinBox *s : form().propertyPanel()->findChildren<QAbstractSpinBox *>())
        if (s->isVisibleTo(form().propertyPanel())) {
            spin = s;
            break;
        }
    ASSERT_NE(spin, nullptr);
    const struct
    {
        const char *where;
        QWidget *focus;
        bool nudges;
    } cases[] = {
        {"the canvas", canvas()->view(), true},
        {"a box of the property panel", spin, false},
        {"the tree", form().tvObj(), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.where);
        c.focus->setFocus();
        vt_test::pump(50);
        // Without the real focus a case would prove nothing, so it ends the test here.
        ASSERT_EQ(QApplication::focusWidget(), c.focus);
        const QPoint origin = canvas()->viewportOrigin();
        const QPointF before = back->position()->point();
        // (Up and down are a box's own steps: only the caret keys here.)
        for (int i = 0; i < 2; ++i) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
            QApplication::sendEvent(c.focus, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier);
            QApplication::sendEvent(c.focus, &release);
        }
        // Two steps of a canvas pixel at zoom 1.5: 4/3 theme pixels, the
        // nearest whole one.
        EXPECT_EQ(back->position()->point().x(), before.x() + (c.nudges ? 1 : 0));
        // The right arrow must not touch the vertical position, whichever widget has the focus.
        EXPECT_EQ(back->position()->point().y(), before.y());
        if (c.focus == canvas()->view()) {
            EXPECT_EQ(canvas()->viewportOrigin(), origin) << "the canvas scrolled";
        }
    }
    // Nothing selected: the arrows do not scroll the canvas either.
    form().selection()->HideSelectObj();
    canvas()->view()->setFocus();
    // Read again after the loop, so the comparison holds only the effect of this one key.
    const QPoint origin = canvas()->viewportOrigin();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(canvas()->view(), &press);
    EXPECT_EQ(canvas()->viewportOrigin(), origin);
}

// Runs a double click on an image, which asks for a picture, and on a text, which asks for words.
// Nothing is queued in the chooser, so both questions count as cancelled and the object must stay
// where it was.
TEST_F(CanvasTest, AfterADoubleClickOnTheFrameTheObjectFollowsThePointerOnlyWhilePressed)
{
    canvas()->zoom(QStringLiteral("100%"));
    small.select(QStringLiteral("Back"));
    vt::ui::Control *back = small.control(QStringLiteral("Back"));
    QWidget *viewport = canvas()->view()->viewport();
    // The question takes the second release, as a modal dialog does.
    const auto asked = [this] { return env.chooser.requests().size(); };
    for (const QString &name : {QStringLiteral("Image1"), QStringLiteral("Front")}) {
        SCOPED_TRACE(name.toStdString());
        vt::ui::Control *c = small.control(name);
        small.select(name);
        // The middle of the object, so that the press falls inside the frame and away from its
        // edges.
        const QPoint p = canvas()->view()->mapFromScene(c->localToAbsolute(QPointF(c->width() / 2, c->height() / 2)));
        const QPointF before = c->position()->point();
        // Requests add up over both rounds, so each round counts from its own start.
        const auto questions = asked();
        sendMouse(viewport, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
        sendMouse(viewport, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
        // Qt reports the second press of a double click as this event of its own. No release
        // follows it here, so the frame has to end its press without one.
        sendMouse(viewport, QEvent::MouseButtonDblClick, p, Qt::LeftButton, Qt::LeftButton);
        EXPECT_EQ(asked(), questions + 1);
        // The pointer moves on with no button held.
        for (int step = 1; step <= 3; ++step)
            sendMouse(viewport, QEvent::MouseMove, p + QPoint(30 * step, 20 * step), Qt::NoButton, Qt::NoButton);
        EXPECT_EQ(c->position()->point(), before) << "the object follows the pointer without a press";
        // A new press and drag moves it, as ever.
        sendMouse(viewport, QEvent::MouseButtonPress, p + QPoint(90, 60), Qt::LeftButton, Qt::LeftButton);
        sendMouse(viewport, QEvent::MouseButtonRelease, p + QPoint(90, 60), Qt::LeftButton, Qt::NoButton);
    }
    // Back was never pressed: it stayed.
    EXPECT_EQ(back->position()->point(), QPointF(600, 20));
}

// The frame covers the selected object and gets the press in its place, so the menu has to come
// from the frame and still be about Back.
TEST_F(CanvasTest, ARightPressOnTheSelectedObjectShowsItsMenu)
{
    canvas()->zoom(QStringLiteral("100%"));
    small.select(QStringLiteral("Back"));
    vt::ui::Control *back = small.control(QStringLiteral("Back"));
    ASSERT_TRUE(frame()->isVisible());
    const QPointF inside = back->localToAbsolute(QPointF(150, 100));
    ASSERT_TRUE(frame()->pointInObject(inside)) << "the frame lies over its object";
    canvas()->scene()->handleMouseDown(inside, vt::ui::MouseButton::Right, {});
    // Gives the event loop a moment, so the menu can open before it is checked.
    vt_test::pump(50);
    EXPECT_TRUE(form().pmObj()->isVisible());
    // An open popup takes the mouse to itself, so it is closed before the button is released.
    form().pmObj()->close();
    canvas()->scene()->handleMouseUp(inside, vt::ui::MouseButton::Right, {});
    EXPECT_EQ(form().NowYObj(), back);
}

// Follows the dot from its place beside the frame through its drawing to its use: a press must
// start the drag line, and the release must end it.
TEST_F(CanvasTest, TheFrameCarriesATargetDotThatPullsTheDragLine)
{
    canvas()->zoom(QStringLiteral("50%"));
    small.select(QStringLiteral("Front"));
    designer::TTargetDot *dot = form().selection()->targetDot();
    ASSERT_NE(dot, nullptr);
    EXPECT_TRUE(dot->isVisible());
    EXPECT_EQ(dot->parentControl(), frame());
    // The dot's left edge is 10 beyond the right edge of the frame, measured in the frame's own
    // coordinates.
    EXPECT_DOUBLE_EQ(dot->position()->point().x(), frame()->width() + 10);
    // Scrolls the dot into sight, since only what is visible is grabbed. The points below are
    // mapped after this, because scrolling changes where they lie in the view.
    canvas()->view()->centerOn(dot->localToAbsolute(QPointF(6, 6)));
    // Drawn: the dot's middle is blue on the canvas.
    const QImage shot = canvas()->view()->viewport()->grab().toImage();
    const QPoint middle = canvas()->view()->mapFromScene(dot->localToAbsolute(QPointF(6, 6)));
    const QColor seen = shot.pixelColor(middle);
    // Bounds and not an exact colour, since the drawing is smoothed.
    EXPECT_GT(seen.blue(), 150);
    EXPECT_LT(seen.red(), 120);
    // Pressed, it pulls the line; released, the line ends.
    const QPointF press = dot->localToAbsolute(QPointF(6, 6));
    QWidget *viewport = canvas()->view()->viewport();
    sendMouse(viewport, QEvent::MouseButtonPress, canvas()->view()->mapFromScene(press), Qt::LeftButton, Qt::LeftButton);
    ASSERT_NE(designer::actions::DragLineSelector(), nullptr);
    EXPECT_TRUE(designer::actions::DragLineSelector()->IsStartDragLine);
    EXPECT_TRUE(frame()->isVisible()) << "pressing the dot is no press on empty canvas";
    sendMouse(viewport, QEvent::MouseButtonRelease, canvas()->view()->mapFromScene(press), Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(designer::actions::DragLineSelector()->IsStartDragLine);
    // The line's selector is reached by a free function and not through the form, so it is freed
    // here and does not outlast the test.
    designer::actions::FreeDragLineSelector();
}

// The canvas sits away from the window's corner: a translucent rounded card
// over a scaled wallpaper picture shows there as the canvas's own picture
// of the same theme does.
TEST(CanvasPicture, ARoundedCardOverAWallpaperShowsWhereTheCanvasLies)
{
    // Has to come before the form, which is built from it and must be gone first.
    DesignerFixture env;
    SmallThemeForm rounded(env, QStringLiteral("Rounded"), DesignerFixture::dataDir() + QStringLiteral("designer/canvas/data/Rounded"));
    designer::TFrmQuillmark &form = *rounded.form;
    form.showNormal();
    form.resize(1600, 1000);
    vt_test::pump(100);
    form.canvas()->zoom(QStringLiteral("100%"));
    // The grid's lines would cross the places looked at.
    if (form.canvas()->sbtDisplayGird()->isChecked())
        form.canvas()->sbtDisplayGird()->click();
    // The frame would be drawn over the card and change the colours looked at.
    form.selection()->HideSelectObj();
    // Scrolls to the middle of the card, so that all the points below come into sight.
    form.canvas()->view()->centerOn(form.canvas()->layDesignRoot()->localToAbsolute(QPointF(540, 340)));
    // Several rounds of repaint and event loop, so that the window's picture holds the final state
    // after the resize, the zoom and the scroll.
    for (int i = 0; i < 3; ++i) {
        form.canvas()->view()->viewport()->update();
        vt_test::pump(60);
    }
    QWidget *viewport = form.canvas()->view()->viewport();
    // At the corner the offset would be zero, and a picture drawn without it would look right as
    // well.
    ASSERT_NE(viewport->mapTo(&form, QPoint()), QPoint()) << "the canvas lies at the window's corner";
    // Reads what the window itself holds, cut to the viewport, and not a new rendering by grab().
    // The cast needs a backing store whose paint device is a QImage, and the rectangle fits when
    // one logical pixel is one pixel of the image.
    const QImage held = static_cast<QImage *>(form.backingStore()->paintDevice())
                            ->copy(QRect(viewport->mapTo(&form, QPoint()), viewport->size()))
                            .convertToFormat(QImage::Format_RGB32);
    vt::ui::Control *card = rounded.control(QStringLiteral("Card"));
    ASSERT_NE(card, nullptr);
    // Turns a design point into viewport coordinates, which are also those of the cut picture, as
    // it begins at the viewport's origin.
    const auto at = [&](QPointF design) {
        return form.canvas()->view()->mapFromScene(form.canvas()->layDesignRoot()->localToAbsolute(design));
    };
    const struct
    {
        const char *what;
        QPointF design;
        // True where the card's red must prevail, false where the blue wallpaper must show. The
        // rounded corner counts as wallpaper, so a card drawn with square corners fails there.
        bool red;
    } points[] = {{"the card's middle", {540, 340}, true},
                  {"the card's rounded corner", {306, 206}, false},
                  {"the wallpaper above the card", {400, 150}, false},
                  {"the wallpaper left below the card", {250, 550}, false}};
    for (const auto &p : points) {
        SCOPED_TRACE(p.what);
        // A point outside the picture has no colour to compare, so it ends the test.
        ASSERT_TRUE(held.rect().contains(at(p.design))) << "not in sight";
        const QColor c = held.pixelColor(at(p.design));
        if (p.red) {
            // The card lets the wallpaper through, so its colour is a mixture and is held to
            // bounds only.
            EXPECT_GT(c.red(), 150);
            EXPECT_LT(c.blue(), 120);
        } else {
            EXPECT_GT(c.blue(), 180);
            EXPECT_LT(c.red(), 60);
        }
    }
}
