// The rows of every property frame against real objects of their kinds:
// a control changed as the user would writes the property (read back
// through the resolver), a property changed on the object shows in the
// control; the alignment grids' code tables; the background's kind tabs
// and gradient; the text's font, styles and wheel; pictures and the
// animated picture's strip or list; the context-menu editor; the theme
// information and setting pages; the data sources' interval choices and
// the shortcut's target menu.
#include "FramesFakes.h"
#include "support/EventLoopWait.h"

#include "designer/frames/ConMenuFrame.h"
#include "designer/frames/FrameRegistry.h"
#include "designer/frames/Propertys.h"
#include "designer/frames/RowBuilder.h"
#include "foundation/Lang.h"
#include "foundation/ThemeFonts.h"
#include "platform/ui/PropertyResolver.h"
#include "scene/Actions.h"
#include "scene/KindRegistry.h"
#include "scene/YControlBase.h"
#include "scene/controls/VtControls.h"
#include "scene/controls/VtImage.h"
#include "themes/ProgramConfig.h"
#include "themes/SettingPage.h"
#include "themes/ThemeCatalogue.h"
#include "themes/ThemeInfo.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QPushButton>
#include <QTabBar>
#include <QKeyEvent>
#include <QToolButton>
#include <QWheelEvent>

#include "designer/frames/ColorArea.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vt::frames;
using vt::ui::PropertyByPath;
using vt::ui::PropertyResolver;

namespace {

// Typing, one key event a character.
void typeText(QWidget *w, const QString &text)
{
    // The key code is 0 and only the text is filled in, so the widget has to act on the event's
    // text. sendEvent delivers at once: when this function returns, every character has been
    // handled and no event loop had to run. A character outside the 16-bit range would arrive as
    // two halves.
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &release);
    }
}

// The theme behind every test of the fixture. The names are the keys the tests look objects up by,
// and several expectations count its parts: two pages for the default-page list, four data sources
// for the setting page's list, two menu items on Logo. Adding or removing one of these means
// changing those numbers too.
QByteArray rowsLayout()
{
    // Two sources of the spectrum type are there so that the spectrum's row can switch from one to
    // the other. Of Logo's menu items one has an action and one has none, and the setting page
    // starts out bound to Clock.
    return R"({
  "layout": {
    "pages": {
      "page1": {
        "controls": [
          {"type": "text", "name": "Title", "left": 20, "top": 10, "width": 200, "height": 30, "text": "Hello"},
          {"type": "image", "name": "Logo", "left": 40, "top": 80, "width": 80, "height": 80,
           "menu": {"Open": {"onClick": "spin"}, "Close": {}}},
          {"type": "layer3D", "name": "Stage", "left": 40, "top": 190, "width": 100, "height": 80},
          {"type": "gif", "name": "Anim", "left": 0, "top": 0, "width": 20, "height": 20},
          {"type": "animateImage", "name": "Strip", "left": 0, "top": 0, "width": 20, "height": 20},
          {"type": "swimLayer", "name": "Fish", "left": 0, "top": 0, "width": 20, "height": 20},
          {"type": "spectrum", "name": "Bars", "left": 0, "top": 0, "width": 20, "height": 20}
        ]
      },
      "page2": {"controls": []}
    }
  },
  "dataSource": [
    {"type": "dateTimeData", "name": "Clock"},
    {"type": "spectrumData", "name": "Sound"},
    {"type": "spectrumData", "name": "Sound2"},
    {"type": "shortcutData", "name": "Link"}
  ],
  "setting": {"Look": {"isCustom": false, "dataSource": "Clock", "items": {}}},
  "actions": {
    "spin": {"enabled": true, "commands": [{"cmd": "move", "target": "Logo", "x": 10}]}
  }
})";
}

// Gives each test a theme of its own and one property panel over it. A test shows an object with
// InitAllFM, finds a row by frame name and control name, changes either side and compares the
// other. Where a property was set without telling the panel, tests show a different object and
// then the first one again, so that the frames load its values anew.
class FrameRows : public ::testing::Test
{
protected:
    // The panel is made only after the theme is known to have loaded. If the assertion fails,
    // SetUp returns early and gtest does not run the test body, so no test meets a null panel.
    void SetUp() override
    {
        ASSERT_NE(theme.object("Title"), nullptr) << theme.messages.join('\n').toStdString();
        panel = std::make_unique<TFmPropertys>(&theme.host);
    }
    // The panel was given the address of theme.host, so it has to go while the theme still exists.
    void TearDown() override { panel.reset(); }

    QObject *obj(const char *name) { return theme.object(name); }
    // Some rows bind to this companion of an object and not to the object itself: Background and
    // BindingDataSource are read here, while RotateAngle or Font.Size are read on the object.
    // Looking on the wrong one of the two gives a path that does not resolve as meant.
    QObject *behaviour(const char *name) { return vt::scene::GetYObjectBase(obj(name)); }
    // Looks for a control by its object name anywhere below the frame. Null comes back when the
    // frame is missing, when no child has the name, and also when the child is of another type
    // than W, so a wrong W looks just like a missing row.
    template <class W>
    W *row(const char *frame, const char *name)
    {
        auto *f = panel->Frame(QString::fromLatin1(frame));
        return f ? f->findChild<W *>(QString::fromLatin1(name)) : nullptr;
    }
    // For the tables, which know a control only by its name. Any widget type matches, and its
    // value is then reached through the member the table names.
    QWidget *control(const char *frame, const char *name) { return row<QWidget>(frame, name); }
    // Brings numbers, truth values, list indexes and colours to one form, so a table can hold its
    // expectations as plain strings: 45.0 reads as "45", 2.5 as "2.5" and true as "true".
    static QString text(QObject *source, const char *path)
    {
        return PropertyResolver::toText(PropertyByPath(source, QString::fromLatin1(path)));
    }

    // Declared before the panel, because members are built in this order and destroyed in the
    // reverse one: the host inside the theme must outlive the panel that points to it.
    PanelTheme theme{rowsLayout()};
    std::unique_ptr<TFmPropertys> panel;
};

// A change of a row's control, as the user makes it, and the property it
// must write; then a change of the property and what the control must show.
struct RowCase
{
    const char *object;   // the shown object (a name, or "@info", "@page", "@layout")
    const char *frame;
    const char *control;  // the row's control
    const char *member;   // its member, as the bindings name it
    // Written through QMetaProperty, so its type has to convert to the member's type: an int for a
    // list index or tab, a double for a number box, a QColor for a colour.
    QVariant userValue;
    char source;          // 'c' the object itself, 'b' its behaviour
    const char *path;
    const char *written;  // the property as text after the user's change
    // Has to differ from the user's value. With equal values the control would already show the
    // right thing, and the second half of the check would pass without the control having
    // followed.
    QVariant property;    // then written into the property ...
    const char *shown;    // ... and the control member as text
};

// Checks each table row in both directions: first control to property, then property to control.
// The objects are not reset between rows, so a row leaves its last value for the next one on the
// same object. The first row, for instance, leaves Title's background kind at 3 while the next one
// writes the background colour.
TEST_F(FrameRows, EachRowWritesItsPropertyAndShowsItsChanges)
{
    // Colours go in as 0xAARRGGBB but are read as text with the alpha last: 0x80FF0000 has alpha
    // 0x80, which is 128, and becomes "255,0,0,128".
    const RowCase cases[] = {
        // object frames
        {"Title", "TFmBackground", "Kind", "TabIndex", 1, 'b', "Background.Kind", "1", 3, "3"},
        {"Title", "TFmBackground", "BackgroundColor", "Color", QColor::fromRgba(0x80FF0000), 'b', "Background.Color",
         "255,0,0,128", QColor::fromRgba(0xFF00FF00), "0,255,0,255"},
        {"Title", "TFmBackground", "GradientStyle", "ItemIndex", 1, 'b', "Background.Gradient.Style", "1", 0, "0"},
        {"Title", "TFmBackground", "Wrap Mode", "ItemIndex", 2, 'b', "Background.Bitmap.WrapMode", "2", 1, "1"},
        {"Title", "TFmRotation", "Angle", "Value", 45.0, 'c', "RotateAngle", "45", 90.0, "90"},
        {"Title", "TFmRotation", "RotationCenter X", "Value", 0.25, 'c', "RotateCenter.X", "0.25", 0.75, "0.75"},
        {"Fish", "TFmSwimLayer", "Enabled Swim", "IsChecked", true, 'c', "Swim", "true", false, "false"},
        {"Fish", "TFmSwimLayer", "Swim style", "ItemIndex", 2, 'c', "Style", "2", 1, "1"},
        {"Fish", "TFmSwimLayer", "Start direction", "ItemIndex", 3, 'c', "StartDirection", "3", 0, "0"},
        {"Fish", "TFmSwimLayer", "Swim speed", "Value", 12.0, 'c', "Speed", "12", 30, "30"},
        {"Strip", "TFmAnimateImageSetting", "Frame Count", "Value", 8.0, 'c', "FrameCount", "8", 4, "4"},
        {"Strip", "TFmAnimateImageSetting", "Interval(ms)", "Value", 120.0, 'c', "Interval", "120", 50, "50"},
        {"Strip", "TFmAnimateImageSetting", "Inverse on Finish", "IsChecked", true, 'c', "InverseOnFinish", "true",
         false, "false"},
        {"Bars", "TFmSpectrum", "DataSource", "Text", QStringLiteral("Sound"), 'c', "DataSourceName", "Sound",
         QStringLiteral("Sound2"), "Sound2"},
        {"Bars", "TFmSpectrum", "Line Size", "Value", 2.5, 'c', "LineSize", "2.5", 4.0, "4"},
        {"Bars", "TFmSpectrum", "LineDash Style", "ItemIndex", 3, 'c', "ItemStroke.Dash", "3", 1, "1"},
        {"Bars", "TFmSpectrum", "Stroke", "TabIndex", 2, 'c', "ItemStroke.Kind", "2", 1, "1"},
        {"Bars", "TFmSpectrum", "StrokeColor", "Color", QColor::fromRgba(0xFF0000FF), 'c', "ItemStroke.Color",
         "0,0,255,255", QColor::fromRgba(0xFFFFFFFF), "255,255,255,255"},
        {"Stage", "TFMLayer3DRotationAngle", "Z axis", "Value", -40.0, 'c', "Z_axis", "-40", 25.0, "25"},
        // text frames
        {"Title", "TfmText", "Bold", "IsPressed", true, 'c', "IsBold", "true", false, "false"},
        {"Title", "TfmText", "Strikeout", "IsPressed", true, 'c', "IsStrikeOut", "true", false, "false"},
        {"Title", "TfmText", "Size", "Text", QStringLiteral("30"), 'c', "Font.Size", "30", 14, "14"},
        {"Title", "TfmText", "Font", "Text", QStringLiteral("Serif"), 'c', "Font.Family", "Serif",
         QStringLiteral("Sans"), "Sans"},
        {"Title", "TfmText", "Font Color", "Color", QColor::fromRgba(0xFF112233), 'c', "FontColor", "17,34,51,255",
         QColor::fromRgba(0xFF445566), "68,85,102,255"},
        {"Title", "TfmText", "Text", "Text", QStringLiteral("${Clock.time}"), 'b', "BindingDataSource",
         "${Clock.time}", QStringLiteral("plain"), "plain"},
        {"Title", "TFmTextFormat", "Trimming", "ItemIndex", 2, 'c', "Trimming", "2", 1, "1"},
        // picture frames
        {"Logo", "TFmImage", "WrapMode", "ItemIndex", 3, 'c', "WrapMode", "3", 4, "4"},
        {"Anim", "TFmImage", "Play", "IsChecked", false, 'c', "IsPlay", "false", true, "true"},
        {"Logo", "TFmOverlayImg", "Overlay", "Src", QStringLiteral("over.png"), 'c', "OverlaySrc", "over.png",
         QString(), ""},
        {"@layout", "TFmWallp", "WrapMode", "ItemIndex", 4, 'c', "WrapMode", "4", 1, "1"},
        {"@layout", "TFmWallp", "Vert Align", "ItemIndex", 2, 'c', "vAlign", "2", 0, "0"},
        {"@layout", "TFmWallp", "BackColor", "Color", QColor::fromRgba(0xFF203040), 'c', "Background.Color",
         "32,48,64,255", QColor::fromRgba(0xFF000000), "0,0,0,255"},
        // theme information and setting pages
        {"@info", "TFmThemeInfo", "Name", "Text", QStringLiteral("Renamed"), 'c', "name", "Renamed",
         QStringLiteral("Back"), "Back"},
        {"@info", "TFmThemeInfo", "VersionNum", "Value", 250.0, 'c', "verNo", "250", 120, "120"},
        {"@info", "TFmThemeInfo", "Default Page", "ItemIndex", 1, 'c', "defaultPage", "1", 0, "0"},
        {"@info", "TFmThemeInfo", "Categories", "ItemIndex", 3, 'c', "categories", "3", 1, "1"},
        {"@info", "TFmThemeInfo", "Description", "Text", QStringLiteral("two\nlines"), 'c', "description",
         "two\nlines", QStringLiteral("one"), "one"},
        {"@page", "TFmSettingPage", "Bind DataSource", "Text", QStringLiteral("Sound"), 'c', "Datasource", "Sound",
         QStringLiteral("Link"), "Link"},
        // data sources
        {"Clock", "TFmYDsBase", "Interval(ms)", "Value", 5000.0, 'c', "Interval", "5000", 2000, "2000"},
        {"Clock", "TFmDsDateTime", "Prefix Zero Style", "ItemIndex", 2, 'c', "PrefixZeroStyle", "2", 1, "1"},
        {"Sound", "TFmSpectrumData", "Data Count", "Value", 64.0, 'c', "ItemCount", "64", 32, "32"},
        {"Link", "TFmDsShortcut", "Target", "Text", QStringLiteral("/usr/bin/true"), 'c', "Path", "/usr/bin/true",
         QStringLiteral("x"), "x"},
        {"Link", "TFmDsShortcut", "Run Style", "ItemIndex", 3, 'c', "Showcmd", "3", 1, "1"},
        {"Link", "TFmDsShortcut", "Icon", "Src", QStringLiteral("icon.png"), 'c', "Icon", "icon.png", QString(), ""},
    };
    for (const RowCase &c : cases) {
        // Every row fails on the same few lines below, so the trace is what tells which frame and
        // control a message belongs to.
        SCOPED_TRACE(std::string(c.frame) + " / " + c.control);
        QObject *shown = nullptr;
        // The names with @ stand for things that are reached through a global function or the
        // loader instead of a name in the layout. The front of the setting page list exists
        // because the layout defines the page Look; with an empty list front() would be undefined.
        if (qstrcmp(c.object, "@info") == 0)
            shown = &CurThemeInfo();
        else if (qstrcmp(c.object, "@page") == 0)
            shown = SettingPageList().front().get();
        else if (qstrcmp(c.object, "@layout") == 0)
            shown = theme.loader->wallpaper();
        else
            shown = obj(c.object);
        // An object, frame, control or member that is missing ends the whole test, since the lines
        // after it would use it. A wrong value only fails its own row, and the loop goes on.
        ASSERT_NE(shown, nullptr);
        panel->InitAllFM(shown);
        ASSERT_TRUE(panel->VisibleFrames().contains(QString::fromLatin1(c.frame))) << panel->VisibleFrames().join(',').toStdString();
        QObject *source = c.source == 'b' ? vt::scene::GetYObjectBase(shown) : shown;
        QWidget *w = control(c.frame, c.control);
        ASSERT_NE(w, nullptr);
        // The table names members the way the bindings do, such as ItemIndex or IsPressed.
        // ControlMember turns that into the widget's real property, and the same one serves for
        // the write now and the read further down.
        const QMetaProperty member = TBindingsList::ControlMember(w, QString::fromLatin1(c.member));
        ASSERT_TRUE(member.isValid());

        // Nothing is notified by hand here: the control's own change has to reach the property
        // before write returns, because the next line already reads it.
        ASSERT_TRUE(member.write(w, c.userValue)); // as the user changes it
        EXPECT_EQ(text(source, c.path), QString::fromUtf8(c.written));

        ASSERT_TRUE(vt::ui::SetPropertyByPath(source, QString::fromLatin1(c.path), c.property));
        // The property was set from outside the panel, so the test tells the bindings that this
        // source changed, without naming a single property. Only then can the control be expected
        // to show the new value.
        panel->PropBD->Notify(source, QString());
        EXPECT_EQ(PropertyResolver::toText(member.read(w)), QString::fromUtf8(c.shown));
    }
}

// Does the same two-way check for the rows of effects. All the effects are added to one object and
// stay there, so the list of effect frames grows with every case and the right frame has to be
// picked out by its class.
TEST_F(FrameRows, EffectRowsWriteTheirEffect)
{
    struct Case
    {
        const char *effectClass, *control, *member;
        QVariant userValue;
        const char *path, *written;
        QVariant property;
        const char *shown;
    };
    // The control's name and the property's path have separate columns because they can differ:
    // the row Color writes GlowColor, and the row "Pixel blocks count" writes BlockCount.
    const Case cases[] = {
        {"TGlowEffect", "Softness", "Value", 2.5, "Softness", "2.5", 4.0, "4"},
        {"TInnerGlowEffect", "Color", "Color", QColor::fromRgba(0xFF102030), "GlowColor", "16,32,48,255",
         QColor::fromRgba(0xFFFFFFFF), "255,255,255,255"},
        {"TShadowEffect", "Distance", "Value", 12.0, "Distance", "12", 3.0, "3"},
        {"TScaleEffect", "Direction", "ItemIndex", 3, "Direction", "3", 1, "1"},
        {"TRadialBlurEffect", "BlurAmount", "Value", 0.5, "BlurAmount", "0.5", 2.0, "2"},
        {"TDirectionalBlurEffect", "Angle", "Value", 90.0, "Angle", "90", 45.0, "45"},
        {"TReflectionEffect", "Offset", "Value", -5.0, "Offset", "-5", 7.0, "7"},
        {"THueAdjustEffect", "Hue", "Value", -0.5, "hue", "-0.5", 0.25, "0.25"},
        {"TContrastEffect", "Contrast", "Value", 1.5, "Contrast", "1.5", 0.5, "0.5"},
        {"TPixelateEffect", "Pixel blocks count", "Value", 40.0, "BlockCount", "40", 25.0, "25"},
        {"TPencilStrokeEffect", "BrushSize", "Value", 7.0, "brushSize", "7", 3.0, "3"},
        {"TWaveEffect", "WaveSize", "Value", 100.0, "waveSize", "100", 64.0, "64"},
    };
    // Despite the variable's name this is the swimLayer called Fish, not the layer3D called Stage.
    QObject *stage = obj("Fish");
    panel->InitAllFM(stage);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.effectClass);
        ASSERT_TRUE(panel->AddEffect(QString::fromLatin1(c.effectClass)));
        TFmEfBase *frame = nullptr;
        // The loop has no break, so with several frames of one class the last one is taken.
        // Entries are tested for null before their class is asked for.
        for (TFmEfBase *f : panel->EffectFrames())
            if (f && f->efClassType() == QLatin1String(c.effectClass))
                frame = f;
        ASSERT_TRUE(frame && frame->ef);
        QWidget *w = frame->findChild<QWidget *>(QString::fromLatin1(c.control));
        ASSERT_NE(w, nullptr);
        const QMetaProperty member = TBindingsList::ControlMember(w, QString::fromLatin1(c.member));
        ASSERT_TRUE(member.write(w, c.userValue));
        EXPECT_EQ(text(frame->ef, c.path), QString::fromUtf8(c.written));
        ASSERT_TRUE(vt::ui::SetPropertyByPath(frame->ef, QString::fromLatin1(c.path), c.property));
        // The bound source of these rows is the effect itself, so the notification names the
        // effect and not the object that carries it.
        panel->PropBD->Notify(frame->ef, QString());
        EXPECT_EQ(PropertyResolver::toText(member.read(w)), QString::fromUtf8(c.shown));
    }
}

// Presses cells and compares the two codes and the two lists, then goes the other way and expects
// the grid to follow codes and lists. Text and picture number their positions differently, so a
// table that fits one of them fails on the other.
TEST_F(FrameRows, AlignmentGridsFollowTheirCodeTables)
{
    // text: 1 leading, 0 centre, 2 trailing; picture: 0 leading, 1 centre, 2 trailing
    struct Case
    {
        const char *object, *frame;
        int cell;        // row * 3 + column pressed
        int h, v;        // the codes it writes
    };
    // Cell 5 is row 1, column 2. For the text, trailing is 2 and the middle row is 0, hence 2 and
    // 0. For the picture the codes are simply column and row: cell 7 is 2 * 3 + 1, hence 1 and 2.
    const Case cases[] = {
        {"Title", "TFmTextFormat", 0, 1, 1}, {"Title", "TFmTextFormat", 1, 0, 1}, {"Title", "TFmTextFormat", 4, 0, 0},
        {"Title", "TFmTextFormat", 7, 0, 2}, {"Title", "TFmTextFormat", 8, 2, 2}, {"Title", "TFmTextFormat", 5, 2, 0},
        {"Logo", "TFmImageAlign", 0, 0, 0},  {"Logo", "TFmImageAlign", 1, 1, 0},  {"Logo", "TFmImageAlign", 4, 1, 1},
        {"Logo", "TFmImageAlign", 7, 1, 2},  {"Logo", "TFmImageAlign", 8, 2, 2},  {"Logo", "TFmImageAlign", 3, 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.object) + " cell " + std::to_string(c.cell));
        panel->InitAllFM(obj(c.object));
        auto *grid = row<TAlignGrid>(c.frame, "Align");
        ASSERT_NE(grid, nullptr);
        grid->press(c.cell);
        // The codes double as list indexes, so the lists are ordered by code and not by position
        // on screen: in the text's vertical list, index 0 is the middle and index 1 the top.
        EXPECT_EQ(text(obj(c.object), "hAlign"), QString::number(c.h));
        EXPECT_EQ(text(obj(c.object), "vAlign"), QString::number(c.v));
        // the lists follow
        EXPECT_EQ(row<QComboBox>(c.frame, "Horz")->currentIndex(), c.h);
        EXPECT_EQ(row<QComboBox>(c.frame, "Vert")->currentIndex(), c.v);
    }
    // the property read back presses the matching cell: bottom centre of a
    // text (vAlign 2, hAlign 0); choosing "Top" moves it to top centre
    auto *title = obj("Title");
    vt::ui::SetPropertyByPath(title, u"vAlign", 2);
    vt::ui::SetPropertyByPath(title, u"hAlign", 0);
    // The two codes were set directly on the object with no notification. Showing Logo first and
    // then the text again makes the frame read them, so the grid's cell has to come from the
    // properties.
    panel->InitAllFM(obj("Logo"));
    panel->InitAllFM(title);
    auto *grid = row<TAlignGrid>("TFmTextFormat", "Align");
    // hAlign 0 is the centre column, 1, and vAlign 2 the bottom row, 2, so the cell is 2 * 3 + 1 =
    // 7.
    EXPECT_EQ(grid->cell(), 7);
    EXPECT_TRUE(grid->button(7)->isChecked());
    // Index 1 of this list is the top, row 0, while the column stays at 1: 0 * 3 + 1 = 1. The old
    // button has to come up as well, since only one cell may be pressed.
    row<QComboBox>("TFmTextFormat", "Vert")->setCurrentIndex(1);
    EXPECT_EQ(grid->cell(), 1);
    EXPECT_FALSE(grid->button(7)->isChecked());
}

// The steps build on each other: a colour chosen on tab 1 has to survive a visit to tab 0, and the
// gradient made on tab 2 has to come back when the object is shown again. Moving a step changes
// what the later ones start from.
TEST_F(FrameRows, BackgroundKindTabsGradientAndThe3DSurface)
{
    QObject *title = obj("Title");
    QObject *yrc = behaviour("Title");
    panel->InitAllFM(title);
    auto *tabs = row<QTabBar>("TFmBackground", "Kind");
    ASSERT_NE(tabs, nullptr);
    tabs->setCurrentIndex(1);
    auto *colour = row<TColorPanel>("TFmBackground", "BackgroundColor");
    colour->setColor(QColor::fromRgba(0xFF336699));
    // isHidden tells whether the row itself was hidden. isVisible would also depend on the panel
    // being on screen, which this test does not see to.
    EXPECT_FALSE(colour->isHidden());
    EXPECT_TRUE(row<QWidget>("TFmBackground", "Gradient")->isHidden()) << "only the tab's own rows show";
    tabs->setCurrentIndex(0);
    EXPECT_EQ(text(yrc, "Background.Kind"), QStringLiteral("0"));
    tabs->setCurrentIndex(1);
    EXPECT_EQ(text(yrc, "Background.Color"), QStringLiteral("51,102,153,255")) << "switching back keeps the colour";

    tabs->setCurrentIndex(2);
    auto *start = row<TColorButton>("TFmBackground", "Start Color");
    auto *stop = row<TColorButton>("TFmBackground", "Stop Color");
    auto *direction = row<QComboBox>("TFmBackground", "Direction");
    ASSERT_TRUE(start && stop && direction);
    EXPECT_FALSE(direction->isHidden());
    start->setColor(QColor::fromRgba(0xFFFF0000));
    stop->setColor(QColor::fromRgba(0xFF0000FF));
    direction->setCurrentIndex(1);
    // The path ends at a sub-object, so the value holds a pointer to the gradient in use and not a
    // copy. The colours read through it are the ones the two buttons have just written.
    auto *gradient = PropertyByPath(yrc, u"Background.Gradient").value<vt::ui::Gradient *>();
    ASSERT_NE(gradient, nullptr);
    EXPECT_EQ(gradient->pointColor(0).rgba(), 0xFFFF0000u);
    EXPECT_EQ(gradient->pointColor(1).rgba(), 0xFF0000FFu);
    // A direction is not stored as a number of its own here but shows in the stop position: index
    // 1 puts it at X 1, Y 0.
    EXPECT_EQ(text(gradient, "StopPosition.X"), QStringLiteral("1"));
    EXPECT_EQ(text(gradient, "StopPosition.Y"), QStringLiteral("0"));
    // the colour button asks the host's picker
    start->button()->click();
    // value(0) gives a default value when nothing was recorded, so a click that did not reach the
    // host fails this comparison and does not read past the end.
    EXPECT_EQ(theme.host.colourPicks.value(0), start);

    // shown again, the stops read back
    panel->InitAllFM(obj("Logo"));
    // The pointers taken earlier are used again after this, so the test also relies on the frame
    // keeping its widgets while another object is shown; only their values are loaded anew.
    panel->InitAllFM(title);
    EXPECT_EQ(tabs->currentIndex(), 2);
    EXPECT_EQ(start->color().rgba(), 0xFFFF0000u);
    EXPECT_EQ(direction->currentIndex(), 1);

    // a 3D layer's surface follows its background at once
    QObject *stage = obj("Stage");
    panel->InitAllFM(stage);
    row<QTabBar>("TFmBackground", "Kind")->setCurrentIndex(1);
    row<TColorPanel>("TFmBackground", "BackgroundColor")->setColor(QColor::fromRgba(0xFF00FF00));
    // There is no notification and no second showing between the two lines: a change of the
    // background has to carry over to the layer's own fill by itself.
    EXPECT_EQ(text(stage, "Content.Fill.Color"), QStringLiteral("0,255,0,255"));
}

// Uses a panel that stands alone, with no object and no bindings behind it. The channel boxes, the
// text box, the square and the hue strip therefore have only one another to agree with.
TEST_F(FrameRows, ColourPanelChannelsTextAndSwatches)
{
    TColorPanel p;
    int changes = 0;
    QObject::connect(&p, &TColorPanel::colorChanged, &p, [&] { ++changes; });
    p.setRgbaText(QStringLiteral("10,20,30"));
    // 10, 20 and 30 are 0A, 14 and 1E in hexadecimal, and the alpha that was not given becomes FF.
    EXPECT_EQ(p.color().rgba(), 0xFF0A141Eu) << "three numbers: opaque";
    p.setRgbaText(QStringLiteral("garbage"));
    EXPECT_EQ(p.color().rgba(), 0xFFFFFFFFu) << "no comma: opaque white";
    // The channels are numbered in the order of the text, red, green, blue, alpha, so 3 is the
    // alpha and 1, used at the end, is green.
    p.setChannel(3, 127);
    EXPECT_EQ(p.color().alpha(), 127);
    EXPECT_EQ(p.channelBox(3)->value(), 127);
    // A swatch does not bring its own opacity but is scaled by the alpha the panel has, so the
    // alpha must be set before the pick. 127 is 7F in the result.
    p.setColor(QColor(255, 255, 255, 127)); // alpha about a half
    p.pickSwatch(TColorPanel::Swatches().at(1));
    EXPECT_EQ(p.color().rgba(), 0x7F000000u) << "black with 255 x 127 / 255";
    EXPECT_EQ(p.rgbaBox()->text(), QStringLiteral("0,0,0,127"));
    // The counter runs on through the whole test, so only the difference over this one call says
    // anything.
    const int before = changes;
    p.setColor(p.color());
    EXPECT_EQ(changes, before) << "the same colour signals nothing";

    // the square and the hue strip pick too, keeping the alpha, and follow
    // a colour typed or set
    ASSERT_TRUE(p.quad() && p.hueStrip());
    // An alpha of 200 is C8, so blue reads as C80000FF on the square. It is neither 0 nor 255, so
    // a pick that dropped the alpha would show in every comparison that follows.
    p.setColor(QColor(0, 0, 255, 200));
    EXPECT_EQ(p.quad()->color(), 0xC80000FFu);
    p.quad()->pickAt(QPointF(0, 0));
    EXPECT_EQ(p.color().rgba(), qRgba(255, 255, 255, 200));
    EXPECT_EQ(p.rgbaBox()->text(), QStringLiteral("255,255,255,200"));
    // The right end of the top edge is the pure hue; width() - 1 is the last pixel inside. It has
    // to be picked before the hue strip is tried: from the white corner a new hue would still give
    // white, and the strip's effect could not be seen.
    p.quad()->pickAt(QPointF(p.quad()->width() - 1, 0));
    p.hueStrip()->pickAt(QPointF(0, 0));
    EXPECT_EQ(p.color().rgba(), qRgba(255, 0, 0, 200));
    // The strip runs through the whole circle of hues, so a third of its length is 120 degrees,
    // which is green. The length is height() - 1, as the last pixel is the end of the scale.
    p.hueStrip()->pickAt(QPointF(0, (p.hueStrip()->height() - 1) / 3.0));
    EXPECT_EQ(p.color().rgba(), qRgba(0, 255, 0, 200));
    EXPECT_EQ(p.channelBox(1)->value(), 255);
}

// Goes through the text frame's special rows in turn: style buttons, font list with the font
// manager, the delayed size list and the text box. They share one text object, so each part sets
// its own starting value before it compares.
TEST_F(FrameRows, TextFontsStylesWheelAndTags)
{
    auto *title = qobject_cast<vt::scene::TvtText *>(obj("Title"));
    ASSERT_NE(title, nullptr);
    panel->InitAllFM(title);
    auto *bold = row<QToolButton>("TfmText", "Bold");
    bold->click();
    EXPECT_TRUE(title->IsBold());
    bold->click();
    EXPECT_FALSE(title->IsBold());

    // the font list offers the installed families; Custom Font adds the
    // family the manager chose and writes it
    auto *fonts = row<QComboBox>("TfmText", "Font");
    // Compared with the list function and not with a fixed number, because the installed families
    // differ from machine to machine.
    EXPECT_EQ(fonts->count(), GetFontFamilyList().size());
    // The fake host gives this answer in place of a font manager window. The name is not expected
    // among installed families, so finding it in the list afterwards shows that the button added
    // it.
    theme.host.fontManagerAnswer = QStringLiteral("Theme Font");
    row<QPushButton>("TfmText", "Custom Font")->click();
    EXPECT_GE(fonts->findText(QStringLiteral("Theme Font")), 0);
    EXPECT_EQ(text(title, "Font.Family"), QStringLiteral("Theme Font"));
    // opened beside its button; each family selected there shows on the text
    // at once, the one chosen last stays
    theme.host.fontManagerTries = {QStringLiteral("Try One"), QStringLiteral("Try Two")};
    QStringList seen;
    // Each time the list's text changes this records the font the text object has, not the text of
    // the list. A family that was only tried on the way is therefore caught, although a different
    // one is in place at the end.
    const QMetaObject::Connection watch =
        QObject::connect(fonts, &QComboBox::currentTextChanged, fonts, [&] { seen << text(title, "Font.Family"); });
    theme.host.fontManagerAnswer = QStringLiteral("Try Two");
    row<QPushButton>("TfmText", "Custom Font")->click();
    EXPECT_EQ(theme.host.fontManagerAnchor, row<QPushButton>("TfmText", "Custom Font"));
    EXPECT_TRUE(seen.contains(QStringLiteral("Try One"))) << seen.join(',').toStdString();
    EXPECT_EQ(text(title, "Font.Family"), QStringLiteral("Try Two"));
    theme.host.fontManagerTries.clear();
    QObject::disconnect(watch);
    // Puts a known family back before the cancelled round, so that the last check can tell a font
    // that was kept from one that was changed.
    theme.host.fontManagerAnswer = QStringLiteral("Theme Font");
    row<QPushButton>("TfmText", "Custom Font")->click();
    theme.host.fontManagerAnswer = QString(""); // cancelled: the list again, the font stays
    row<QPushButton>("TfmText", "Custom Font")->click();
    // The count is back to the installed families, so the added entry is gone from the list, even
    // though the text still uses that family.
    EXPECT_EQ(fonts->count(), GetFontFamilyList().size());
    EXPECT_EQ(text(title, "Font.Family"), QStringLiteral("Theme Font"));

    // wheel notches over the size list reach the text once, within 100 ms
    auto *size = row<QComboBox>("TfmText", "Size");
    // findText gives -1 for a size the list does not offer; the assertion below then stops the
    // test before the wheel part builds on a wrong start.
    size->setCurrentIndex(size->findText(QStringLiteral("12")));
    ASSERT_EQ(text(title, "Font.Size"), QStringLiteral("12"));
    // An angle of -120 is one wheel step towards the user. Both steps are sent directly, with no
    // event loop running between them, so a timer cannot fire after the first and split the change
    // in two.
    for (int notch = 0; notch < 2; ++notch) {
        QWheelEvent wheel(QPointF(5, 5), size->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(size, &wheel);
    }
    // The list itself moves at once, and its new text is kept as the value to wait for. The object
    // must still have 12, because the delayed push needs the event loop and that has not run yet.
    const QString afterNotches = size->currentText();
    EXPECT_NE(afterNotches, QStringLiteral("12"));
    EXPECT_EQ(text(title, "Font.Size"), QStringLiteral("12")) << "taken in one push after the delay";
    // Waiting stops when the size matches. The limit of 1000 ms is ten times the delay named
    // above, which leaves room for a slow machine.
    EXPECT_TRUE(vt_test::waitUntil([&] { return text(title, "Font.Size") == afterNotches; }, 1000));

    // every keystroke of the text reaches the binding text; "Clear" empties it
    auto *memo = row<QPlainTextEdit>("TfmText", "Text");
    memo->clear();
    memo->setFocus();
    // The comparison comes in the middle of a tag. A row that wrote only when the tag was
    // complete, or when the box lost the focus, would fail at this point.
    typeText(memo, QStringLiteral("${Clock.ti"));
    EXPECT_EQ(text(behaviour("Title"), "BindingDataSource"), QStringLiteral("${Clock.ti"));
    typeText(memo, QStringLiteral("me}"));
    EXPECT_EQ(text(behaviour("Title"), "BindingDataSource"), QStringLiteral("${Clock.time}"));
    row<QPushButton>("TfmText", "Clear")->click();
    EXPECT_EQ(text(behaviour("Title"), "BindingDataSource"), QString());
}

// How much bluer than red a picture is on the mean: about 0 for the grey
// of a plain button, well above for the accent fill of a pressed one.
double blueness(const QImage &picture)
{
    // Brought to one known format first, so that the pixels are read the same way whatever format
    // the picture was grabbed in.
    const QImage img = picture.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            sum += qBlue(img.pixel(x, y)) - qRed(img.pixel(x, y));
    // A null picture has no width and no height: the loops do not run, and the test for it avoids
    // dividing by zero. The sum is a double, so small differences are not lost to whole-number
    // division.
    return img.isNull() ? 0 : sum / (img.width() * img.height());
}

// The style toggles look pressed for a text that has the style when it is
// shown, not only after a click; each look is the other's opposite.
TEST_F(FrameRows, StyleTogglesLookPressedForAStyledText)
{
    auto *title = qobject_cast<vt::scene::TvtText *>(obj("Title"));
    ASSERT_NE(title, nullptr);
    struct Case
    {
        const char *button;
        // A pointer to the setter lets one loop drive all four styles. It sets the style on the
        // object directly, past the button, which is the case of a text that already had the
        // style.
        void (vt::scene::TvtText::*set)(bool);
        const char *property;
    };
    const Case cases[] = {{"Bold", &vt::scene::TvtText::SetIsBold, "IsBold"},
                          {"Italic", &vt::scene::TvtText::SetIsItalic, "IsItalic"},
                          {"Underline", &vt::scene::TvtText::SetIsUnderLine, "IsUnderLine"},
                          {"Strikeout", &vt::scene::TvtText::SetIsStrikeOut, "IsStrikeOut"}};
    QWidget window;
    // The parent is set before the window is shown. Qt shows existing children together with their
    // window, while a child added to a visible window would have to be shown separately.
    panel->setParent(&window);
    window.resize(400, 900);
    window.show();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.button);
        (title->*c.set)(false);
        panel->InitAllFM(title);
        auto *button = row<QToolButton>("TfmText", c.button);
        ASSERT_NE(button, nullptr);
        EXPECT_FALSE(button->isChecked());
        // The reference for the later comparisons. It is the same button in the same window, so
        // only the difference between its two looks counts and the colours of the widget style
        // need not be known.
        const QImage plain = button->grab().toImage();
        (title->*c.set)(true);
        // The style has just been set on the object without a notification, so the panel has to
        // load the text anew, by way of another object, before the button can show it.
        panel->InitAllFM(obj("Stage"));
        panel->InitAllFM(title);
        EXPECT_TRUE(button->isChecked());
        // Pressed has to be more than 20 levels bluer than the reference, and the plain look at
        // the end less than 5, so one picture cannot pass as both.
        EXPECT_GT(blueness(button->grab().toImage()), blueness(plain) + 20) << "the button does not look pressed";
        // pressed by a click, then a text without the style shown: plain again
        (title->*c.set)(false);
        panel->InitAllFM(obj("Stage"));
        panel->InitAllFM(title);
        // This time the pressed state comes from the user and not from loading the object. Loading
        // a text without the style has to undo that state as well.
        button->click();
        EXPECT_TRUE((title->property(c.property)).toBool());
        (title->*c.set)(false);
        panel->InitAllFM(obj("Stage"));
        panel->InitAllFM(title);
        EXPECT_FALSE(button->isChecked());
        EXPECT_LT(blueness(button->grab().toImage()), blueness(plain) + 5) << "the button still looks pressed";
    }
    // Taken out before the window goes out of scope. A widget deletes its children, and the
    // fixture's unique_ptr would then delete the panel a second time.
    panel->setParent(nullptr);
}

// A number typed beyond a box's largest value is that value: 400 into the
// angle (0..360) turns the object by 360, not by the 40 typed before.
TEST_F(FrameRows, ANumberTypedBeyondTheRangeIsTheLargestValue)
{
    auto *title = qobject_cast<vt::ui::Control *>(obj("Title"));
    ASSERT_NE(title, nullptr);
    panel->InitAllFM(title);
    auto *angle = row<QDoubleSpinBox>("TFmRotation", "Angle");
    ASSERT_NE(angle, nullptr);
    angle->setFocus();
    // With everything selected the first digit replaces the old number; otherwise the digits would
    // be added to it.
    angle->selectAll();
    // 4 and 40 lie within the range and are ordinary values on the way. The last 0 makes 400, and
    // a box that merely refused that key would stay at 40. The box and the object are both
    // compared, so the limited value has to be written too.
    typeText(angle, QStringLiteral("400"));
    EXPECT_DOUBLE_EQ(angle->value(), 360.0);
    EXPECT_DOUBLE_EQ(title->GetRotateAngle(), 360.0);
}

// The object takes its frames either from a list of files, Style 1, or from one strip picture,
// Style 0. Each import sets Style and Src together and decides which of the two controls shows,
// and the steps run one after the other on the same object.
TEST_F(FrameRows, AnimatedPictureStripOrFileList)
{
    QObject *strip = obj("Strip");
    // The preview further down loads these files, so they have to exist. All are blue, so that a
    // green file written over one of them later can be told from the rest.
    for (const char *name : {"a", "b", "c"}) {
        QImage frame(4, 4, QImage::Format_ARGB32);
        frame.fill(Qt::blue);
        // Saving a picture does not create folders, so the folder comes first. For b and c it
        // exists already, which mkpath accepts.
        QDir().mkpath(CurThemePath() + QStringLiteral("/images"));
        ASSERT_TRUE(frame.save(CurThemePath() + QStringLiteral("/images/%1.png").arg(QLatin1String(name))));
    }
    panel->InitAllFM(strip);
    auto *files = row<QPlainTextEdit>("TFmAnimateImage", "Files");
    auto *single = row<TPictureBox>("TFmAnimateImage", "Strip");
    ASSERT_TRUE(files && single);

    // The outer list holds one answer per import, the inner one the paths of that answer. An
    // import uses its answer up, which is why the second click on the strip's button below counts
    // as cancelled.
    theme.host.imports = {{"images/a.png", "images/b.png", "images/c.png"}};
    row<QPushButton>("TFmAnimateImage", "Import multiple images")->click();
    // The request is recorded as file filter, one or several files, and sub-folder of the theme.
    EXPECT_EQ(theme.host.importAsked.value(0), (QStringList{QString(), "multiple", "images"}));
    EXPECT_EQ(text(strip, "Style"), QStringLiteral("1"));
    // The object keeps the list as one string joined with bars, while the box shows one path a
    // line: three files give two bars and three lines.
    EXPECT_EQ(text(strip, "Src"), QStringLiteral("images/a.png|images/b.png|images/c.png"));
    EXPECT_EQ(text(strip, "FrameCount"), QStringLiteral("3")) << "one frame a file";
    EXPECT_EQ(files->toPlainText().split('\n').size(), 3);
    EXPECT_FALSE(files->isHidden());
    EXPECT_TRUE(single->isHidden());
    // The number box belongs to another frame than the import button, so the import also has to
    // refresh a frame that had no part in the change.
    EXPECT_DOUBLE_EQ(row<QDoubleSpinBox>("TFmAnimateImageSetting", "Frame Count")->value(), 3);

    files->setPlainText(QStringLiteral("images/a.png\nimages/c.png"));
    EXPECT_EQ(text(strip, "Src"), QStringLiteral("images/a.png|images/c.png"));
    // the caret's line is previewed: a green second file
    {
        QImage green(4, 4, QImage::Format_ARGB32);
        green.fill(Qt::green);
        ASSERT_TRUE(green.save(CurThemePath() + QStringLiteral("/images/c.png")));
        auto *preview = panel->Frame("TFmAnimateImage")->findChild<QLabel *>(QStringLiteral("FilesPreview"));
        ASSERT_NE(preview, nullptr);
        // textCursor returns a copy, and moving it does nothing to the box until setTextCursor
        // hands it back. That call is what moves the caret and with it the preview.
        QTextCursor caret = files->textCursor();
        caret.movePosition(QTextCursor::End);
        files->setTextCursor(caret);
        // The middle pixel is compared, so that a border or the edges of a scaled picture play no
        // part.
        const QImage shown = preview->pixmap().toImage();
        EXPECT_EQ(QColor(shown.pixel(shown.width() / 2, shown.height() / 2)), QColor(Qt::green));
        caret.movePosition(QTextCursor::Start);
        files->setTextCursor(caret);
        const QImage first = preview->pixmap().toImage();
        EXPECT_EQ(QColor(first.pixel(first.width() / 2, first.height() / 2)), QColor(Qt::blue));
    }
    row<QPushButton>("TFmAnimateImage", "Clear")->click();
    EXPECT_EQ(text(strip, "Src"), QString());

    theme.host.imports = {{"strip.png"}};
    row<QPushButton>("TFmAnimateImage", "Import Single PNG Serial Image")->click();
    EXPECT_EQ(text(strip, "Style"), QStringLiteral("0"));
    EXPECT_EQ(text(strip, "Src"), QStringLiteral("strip.png"));
    EXPECT_TRUE(files->isHidden());
    EXPECT_FALSE(single->isHidden());
    // cancelled: nothing changes
    row<QPushButton>("TFmAnimateImage", "Import Single PNG Serial Image")->click();
    EXPECT_EQ(text(strip, "Src"), QStringLiteral("strip.png"));
    // a strip path typed: the object takes the strip's size once
    QImage wide(40, 6, QImage::Format_ARGB32);
    wide.fill(Qt::green);
    ASSERT_TRUE(wide.save(CurThemePath() + QStringLiteral("/images/wide.png")));
    // Turned off beforehand, so that a new height shows the size was taken even without auto-size,
    // and the last check shows that the setting is off afterwards.
    vt::ui::SetPropertyByPath(strip, u"Autosize", false);
    single->pathBox()->setText(QStringLiteral("images/wide.png"));
    // Setting the text from code does not raise textEdited, which Qt keeps for edits by the user,
    // so the signal is sent by hand.
    Q_EMIT single->pathBox()->textEdited(QStringLiteral("images/wide.png"));
    EXPECT_EQ(text(strip, "Src"), QStringLiteral("images/wide.png"));
    // The picture is 40 by 6 and the layout gives the object a height of 20, so 6 can only come
    // from the file.
    EXPECT_EQ(text(strip, "Height"), QStringLiteral("6")) << "the object kept its size";
    EXPECT_EQ(text(strip, "Autosize"), QStringLiteral("false"));
}

// Follows the picture's path through the box, the object's binding text and the preview. The path
// is stored in BindingDataSource on the behaviour, while Autosize is read on the object.
TEST_F(FrameRows, ImageSourceImportAndTagPicker)
{
    QObject *logo = obj("Logo");
    panel->InitAllFM(logo);
    auto *source = row<QLineEdit>("TFmImage", "Source");
    ASSERT_NE(source, nullptr);
    // No file of this name is written in the test, so at this stage only the path is compared and
    // not a picture.
    theme.host.imports = {{"pics/logo.png"}};
    row<QPushButton>("TFmImage", "Import from file")->click();
    EXPECT_EQ(source->text(), QStringLiteral("pics/logo.png"));
    EXPECT_EQ(text(behaviour("Logo"), "BindingDataSource"), QStringLiteral("pics/logo.png"));
    EXPECT_EQ(text(logo, "Autosize"), QStringLiteral("false")) << "auto-size is turned off again";
    EXPECT_TRUE(row<QWidget>("TFmImage", "Play")->isHidden());
    // the path box clears itself; the preview shows the picture the object
    // shows, and a click on it imports as the button does
    EXPECT_TRUE(source->isClearButtonEnabled());
    QImage logoPicture(32, 16, QImage::Format_ARGB32);
    logoPicture.fill(QColor(250, 10, 10));
    ASSERT_TRUE(logoPicture.save(CurThemePath() + QStringLiteral("/red.png")));
    // Set from code, without textEdited, so the row has to react to any change of its text and the
    // preview has to follow within the call.
    source->setText(QStringLiteral("red.png"));
    auto *preview = panel->Frame("TFmImage")->findChild<QLabel *>(QStringLiteral("ImagePreview"));
    ASSERT_NE(preview, nullptr);
    const QImage shown = preview->pixmap().toImage();
    ASSERT_FALSE(shown.isNull());
    // The file has a single colour, so scaling it for the preview leaves the middle pixel as it
    // was and an exact comparison is possible.
    EXPECT_EQ(QColor(shown.pixel(shown.width() / 2, shown.height() / 2)), QColor(250, 10, 10));
    // The first import has used its answer up, so the click on the preview needs a new one. The
    // box holds red.png by now, so the old path coming back shows that the import ran.
    theme.host.imports = {{"pics/logo.png"}};
    // A label has no click() to call, so the mouse press is sent to it directly.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), preview->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(preview, &press);
    EXPECT_EQ(source->text(), QStringLiteral("pics/logo.png"));
    // a GIF asks for GIF files and shows Play instead of WrapMode
    panel->InitAllFM(obj("Anim"));
    // No file comes back from this import; only the request it makes is of interest.
    theme.host.imports = {{}};
    row<QPushButton>("TFmImage", "Import from file")->click();
    EXPECT_EQ(theme.host.importAsked.last().value(0), QStringLiteral("GIF Image(*.gif)"));
    EXPECT_FALSE(row<QWidget>("TFmImage", "Play")->isHidden());
    EXPECT_TRUE(row<QWidget>("TFmImage", "WrapMode")->isHidden());
}

// An edit is opened by Add or Edit and closed by Done or Cancel, and only Done may change the
// object's items. After each round the test compares the object's list, the rows of the menu list,
// or both. The later steps count on the items the earlier ones left.
TEST_F(FrameRows, ContextMenuEditor)
{
    auto *ycon = vt::scene::GetYControlBase(obj("Logo"));
    ASSERT_NE(ycon, nullptr);
    ASSERT_EQ(ycon->miList().size(), 2);
    panel->InitAllFM(obj("Logo"));
    auto *menu = qobject_cast<TFmConMenu *>(panel->Frame("TFmConMenu"));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->lbMenu->count(), 2);
    // A row shows the title, a line break and the name of the action.
    EXPECT_EQ(menu->lbMenu->item(0)->text(), QStringLiteral("Open\nspin"));

    // Add, then Cancel: unchanged
    menu->btAddClick();
    EXPECT_TRUE(menu->IsEditing());
    EXPECT_TRUE(menu->lbMenu->isHidden());
    menu->btCancelClick();
    EXPECT_EQ(ycon->miList().size(), 2);

    // Add, title, action, Done: one more at the end
    menu->btAddClick();
    row<QLineEdit>("TFmConMenu", "Title")->setText(QStringLiteral("Spin it"));
    auto *onClick = row<QComboBox>("TFmConMenu", "OnClick");
    // In a list that cannot be edited, setCurrentText ignores a text it does not find, so the
    // action has to be offered before it can be chosen.
    ASSERT_GE(onClick->findText(QStringLiteral("spin")), 0);
    onClick->setCurrentText(QStringLiteral("spin"));
    row<QCheckBox>("TFmConMenu", "IsChecked")->setChecked(true);
    menu->btDoneClick();
    ASSERT_EQ(ycon->miList().size(), 3);
    EXPECT_EQ(ycon->miList().last()->Text, QStringLiteral("Spin it"));
    EXPECT_EQ(ycon->miList().last()->OnClick, QStringLiteral("spin"));
    EXPECT_TRUE(ycon->miList().last()->IsChecked);
    EXPECT_EQ(menu->lbMenu->item(2)->text(), QStringLiteral("Spin it\nspin"));

    // Edit the first, change the title, Cancel restores; Done keeps its place
    menu->lbMenu->setCurrentRow(0);
    // Edit works on the current row, so the row has to be chosen first.
    menu->btEditClick();
    row<QLineEdit>("TFmConMenu", "Title")->setText(QStringLiteral("Changed"));
    menu->btCancelClick();
    EXPECT_EQ(ycon->miList().first()->Text, QStringLiteral("Open"));
    // The row is not chosen again, so this edit also relies on Cancel leaving the first row
    // selected.
    menu->btEditClick();
    row<QLineEdit>("TFmConMenu", "Title")->setText(QStringLiteral("Opened"));
    menu->btDoneClick();
    EXPECT_EQ(ycon->miList().first()->Text, QStringLiteral("Opened"));
    EXPECT_EQ(menu->lbMenu->item(0)->text(), QStringLiteral("Opened\nspin"));
    // an edit does not leak into the next item edited
    menu->lbMenu->setCurrentRow(1);
    menu->btEditClick();
    row<QLineEdit>("TFmConMenu", "Title")->setText(QStringLiteral("Shut"));
    menu->btDoneClick();
    EXPECT_EQ(ycon->miList().first()->Text, QStringLiteral("Opened"));
    EXPECT_EQ(ycon->miList().at(1)->Text, QStringLiteral("Shut"));

    // Delete the selected row
    menu->lbMenu->setCurrentRow(1);
    menu->btDeleteClick();
    ASSERT_EQ(ycon->miList().size(), 2);
    // The item added third has moved up to index 1, so it was the row in the middle that went and
    // not the last one.
    EXPECT_EQ(ycon->miList().at(1)->Text, QStringLiteral("Spin it"));

    // unchecking a row deletes its item a moment later ...
    menu->lbMenu->item(1)->setCheckState(Qt::Unchecked);
    // Still two items directly after the change: the deletion is delayed, and no event loop has
    // run since.
    EXPECT_EQ(ycon->miList().size(), 2);
    EXPECT_TRUE(vt_test::waitUntil([&] { return ycon->miList().size() == 1; }, 1000));
    // ... unless another object is shown meanwhile
    menu->lbMenu->item(0)->setCheckState(Qt::Unchecked);
    // Shown within the delay, this has to drop the pending deletion. Otherwise Logo would lose an
    // item after the user had moved on to another object.
    panel->InitAllFM(obj("Title"));
    // The condition never holds, so this simply lets three times the delay pass, long enough for a
    // deletion that was still pending to have happened.
    vt_test::waitUntil([] { return false; }, TFmConMenu::DeleteDelayMs * 3);
    EXPECT_EQ(ycon->miList().size(), 1);
}

// A menu keeps its items under their titles: an item without one is not
// kept (it would be gone after saving), and the editor says why. The go
// button of OnClick makes the item's action and keeps the item.
TEST_F(FrameRows, MenuItemsNeedATitleAndTheirOnClickCanMakeItsAction)
{
    auto *ycon = vt::scene::GetYControlBase(obj("Logo"));
    ASSERT_NE(ycon, nullptr);
    // Taken at the start, so that every later count is a comparison with it and does not depend on
    // how many items the layout gives.
    const qsizetype before = ycon->miList().size();
    panel->InitAllFM(obj("Logo"));
    auto *menu = qobject_cast<TFmConMenu *>(panel->Frame("TFmConMenu"));
    ASSERT_NE(menu, nullptr);
    auto *title = row<QLineEdit>("TFmConMenu", "Title");
    auto *go = row<QPushButton>("TFmConMenu", "sbtgo");
    ASSERT_NE(go, nullptr);

    struct Case
    {
        const char *what;
        bool isNew;
        bool viaGo;
    };
    for (const Case &c : {Case{"a new item, Done", true, false}, Case{"a new item, go", true, true},
                          Case{"an edited item, Done", false, false}}) {
        SCOPED_TRACE(c.what);
        if (c.isNew) {
            menu->btAddClick();
        } else {
            menu->lbMenu->setCurrentRow(0);
            menu->btEditClick();
        }
        ASSERT_TRUE(menu->IsEditing());
        // Blanks and not an empty text: a title has to count as missing once the spaces around it
        // are taken off.
        title->setText(QStringLiteral("  "));
        // Cleared in each round, so that the check for no request speaks for this case alone.
        theme.host.goAsked.clear();
        if (c.viaGo)
            go->click();
        else
            menu->btDoneClick();
        EXPECT_TRUE(menu->IsEditing()) << "the edit stays open";
        EXPECT_FALSE(menu->lbHint->isHidden());
        EXPECT_FALSE(menu->lbHint->text().isEmpty());
        EXPECT_TRUE(theme.host.goAsked.isEmpty()) << "no action is made for it";
        // The refused edit is still open and has to be closed before the next case can start one
        // of its own.
        menu->btCancelClick();
        EXPECT_EQ(ycon->miList().size(), before);
        // For the edited item this is the point that matters: the blanks in the box must not have
        // reached the item. Its count would be unchanged either way.
        EXPECT_NE(ycon->miList().first()->Text.trimmed(), QString());
    }

    // With a title, the go button asks for the action of the box (empty:
    // named after the title and the event) and keeps the item with it.
    menu->btAddClick();
    EXPECT_TRUE(menu->lbHint->isHidden()) << "the hint goes with the edit it was about";
    title->setText(QStringLiteral("Spin me"));
    theme.host.goAsked.clear();
    // The name the fake host returns as the action that was made; the item has to end up with this
    // name.
    theme.host.goAnswer = QStringLiteral("Spin_meOnClick");
    go->click();
    ASSERT_EQ(theme.host.goAsked.size(), 1);
    // The third entry is the proposed name: the title with its blank turned into an underscore,
    // followed by the event, so "Spin me" gives Spin_meOnClick.
    EXPECT_EQ(theme.host.goAsked.first(), (QStringList{QString(), QString(), QStringLiteral("Spin_meOnClick")}));
    // Nobody pressed Done here: the go button itself closes the edit and adds the item.
    EXPECT_FALSE(menu->IsEditing());
    ASSERT_EQ(ycon->miList().size(), before + 1);
    EXPECT_EQ(ycon->miList().last()->Text, QStringLiteral("Spin me"));
    EXPECT_EQ(ycon->miList().last()->OnClick, QStringLiteral("Spin_meOnClick"));
}

// The first half shows the theme's own information, the second the setting page bound to Clock.
// Both are reached through global functions, so the values set on them here are set directly and
// the panel has to be shown again to take them up.
TEST_F(FrameRows, ThemeInformationAndSettingPage)
{
    panel->InitAllFM(&CurThemeInfo());
    auto *pages = row<QComboBox>("TFmThemeInfo", "Default Page");
    EXPECT_EQ(pages->count(), 2);
    EXPECT_EQ(pages->itemText(1), QStringLiteral("page2"));
    auto *version = row<QDoubleSpinBox>("TFmThemeInfo", "VersionNum");
    version->setValue(5000);
    EXPECT_EQ(text(&CurThemeInfo(), "verNo"), QStringLiteral("999")) << "the box keeps 100..999";
    EXPECT_FALSE(row<QLineEdit>("TFmThemeInfo", "Width")->isEnabled());
    EXPECT_EQ(row<QLineEdit>("TFmThemeInfo", "Width")->text(), QStringLiteral("400"));
    // another ratio's layout open: its height and ratio, not the theme's own
    CurThemeInfo().curHeight = 171;
    CurThemeInfo().curStrRatio = QStringLiteral("21:9");
    panel->InitAllFM(&CurThemeInfo());
    EXPECT_EQ(row<QLineEdit>("TFmThemeInfo", "Height")->text(), QStringLiteral("171"));
    EXPECT_EQ(row<QLineEdit>("TFmThemeInfo", "Screen ratio")->text(), QStringLiteral("21:9"));
    // Showing the height of the open layout must not alter the theme's own height, which is a
    // separate value.
    EXPECT_EQ(text(&CurThemeInfo(), "height"), QString::number(CurThemeInfo().defHeight));

    TSettingPage *page = SettingPageList().front().get();
    panel->InitAllFM(page);
    auto *sources = row<QComboBox>("TFmSettingPage", "Bind DataSource");
    EXPECT_EQ(sources->count(), 5) << "an empty item, then the data sources";
    EXPECT_EQ(sources->currentText(), QStringLiteral("Clock"));
    // a source named in other letter case is the same source
    page->Datasource = QStringLiteral("cLOCK");
    // Another object comes in between so that the page is loaded anew with the name set just
    // before.
    panel->InitAllFM(obj("Title"));
    panel->InitAllFM(page);
    EXPECT_EQ(sources->currentText(), QStringLiteral("Clock"));
    // Selecting an entry while loading also changes the list, so a row that wrote on every change
    // would turn cLOCK into Clock merely by being shown.
    EXPECT_EQ(page->Datasource, QStringLiteral("cLOCK")) << "showing wrote back";
    sources->setCurrentIndex(0); // unbinds
    EXPECT_EQ(page->Datasource, QString());
    // Unbinding has an effect beyond its own row: without a data source the choice of a custom
    // page is not available.
    EXPECT_FALSE(row<QCheckBox>("TFmSettingPage", "Custom Setting Page")->isEnabled());
    // a custom page hides the data-source row
    page->IsCustom = true;
    panel->InitAllFM(obj("Title"));
    panel->InitAllFM(page);
    EXPECT_TRUE(sources->isHidden());
    // a deleted source leaves nothing selected
    page->IsCustom = false;
    page->Datasource = QStringLiteral("Gone");
    panel->InitAllFM(obj("Title"));
    panel->InitAllFM(page);
    EXPECT_FALSE(sources->isHidden());
    // Not 0, because index 0 is the empty item and stands for no binding, while this page names a
    // source that does not exist.
    EXPECT_EQ(sources->currentIndex(), -1);
}

// The interval can be chosen from a list or typed in milliseconds, and the box is open only for a
// free value. The second half is about the shortcut, whose target comes from a menu.
TEST_F(FrameRows, DataSourceIntervalChoicesAndShortcutTarget)
{
    QObject *clock = obj("Clock");
    auto *choice = row<QComboBox>("TFmYDsBase", "IntervalChoice");
    struct Case
    {
        qint64 interval;
        int index;
        bool boxEnabled;
    };
    // 3600000 ms is an hour and 86400000 ms a day, both offered as fixed choices. 5000 matches
    // none of them, so it falls to index 0, the free entry, and that is the case here where the
    // number box can be used.
    const Case cases[] = {{3600000, 5, false}, {5000, 0, true}, {1000, 1, false}, {86400000, 9, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.interval);
        vt::ui::SetPropertyByPath(clock, u"Interval", c.interval);
        panel->InitAllFM(obj("Title"));
        panel->InitAllFM(clock);
        // Looked up once the clock is shown. The lines after the loop go on with the pointer from
        // the last round.
        choice = row<QComboBox>("TFmYDsBase", "IntervalChoice");
        ASSERT_NE(choice, nullptr);
        EXPECT_EQ(choice->currentIndex(), c.index);
        EXPECT_EQ(row<QDoubleSpinBox>("TFmYDsBase", "Interval(ms)")->isEnabled(), c.boxEnabled);
    }
    choice->setCurrentIndex(9);
    EXPECT_EQ(text(clock, "Interval"), QStringLiteral("86400000"));
    choice->setCurrentIndex(0);
    EXPECT_TRUE(row<QDoubleSpinBox>("TFmYDsBase", "Interval(ms)")->isEnabled());
    // 0 typed into the box is refused: the default comes back
    row<QDoubleSpinBox>("TFmYDsBase", "Interval(ms)")->setValue(0);
    // The refused 0 must not stay anywhere: both the source and the box, compared next, have to
    // hold 1000 again.
    EXPECT_EQ(text(clock, "Interval"), QStringLiteral("1000"));
    EXPECT_DOUBLE_EQ(row<QDoubleSpinBox>("TFmYDsBase", "Interval(ms)")->value(), 1000);
    EXPECT_TRUE(row<QCheckBox>("TFmYDsBase", "Enabled")->isEnabled());

    QObject *link = obj("Link");
    SetStringsJsonPath(QStringLiteral(VT_SOURCE_DIR "/resources/Designer/Res/Strings/strings.json"));
    panel->InitAllFM(link);
    EXPECT_FALSE(row<QCheckBox>("TFmYDsBase", "Enabled")->isEnabled()) << "a shortcut is always enabled";
    auto *select = row<QPushButton>("TFmDsShortcut", "Select Target...");
    ASSERT_NE(select, nullptr);
    // The click has to return while the menu is open, as the next lines look for the menu below
    // the button. A menu that ran its own event loop would hold the test here.
    select->click();
    auto *menu = select->findChild<QMenu *>();
    ASSERT_NE(menu, nullptr);
    QAction *file = nullptr, *desktop = nullptr;
    int separators = 0;
    for (QAction *a : menu->actions()) {
        separators += a->isSeparator() ? 1 : 0;
        // Found by the data they carry and not by their label, so the wording shown to the user
        // does not matter.
        if (a->data().toString() == QLatin1String("Select File..."))
            file = a;
        if (a->data().toString() == QLatin1String("Desktop"))
            desktop = a;
    }
    EXPECT_EQ(separators, 2);
    ASSERT_TRUE(file && desktop);
    // The two actions are triggered after this, so closing the menu must not delete them. An
    // action can be triggered without its menu being open.
    menu->close();
    desktop->trigger();
    EXPECT_EQ(text(link, "Path"), QStringLiteral("Desktop"));
    theme.host.chosenFiles = {QString()}; // cancelled
    file->trigger();
    EXPECT_EQ(text(link, "Path"), QStringLiteral("Desktop"));
    // Joined without a slash, so the theme's path has to end in one. With that folder taken off
    // the front, tools/run.sh is left.
    theme.host.chosenFiles = {CurThemePath() + QStringLiteral("tools/run.sh")};
    file->trigger();
    EXPECT_EQ(text(link, "Path"), QStringLiteral("tools/run.sh")) << "inside the theme: relative";
}

} // namespace
