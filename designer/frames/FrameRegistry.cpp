/*
 * Declares the property frames as data: which frames exist, which objects each applies to, and
 * which rows it shows. Each row table is a static built at its first use; the factories near the
 * end put its address, a caption and an applies rule into a TRowFrameSpec and wrap that in a
 * TFrameClass whose lambda makes the frame later. PropertyFrameClasses hands out the fixed frames
 * followed by those given to RegisterCommandFrames, and EffectFrameClasses those for effects. Row
 * handlers find sibling controls by name through rowOf and mostly write into the control instead
 * of the object, so the sibling's own binding carries the value on.
 */
#include "designer/frames/FrameRegistry.h"

#include "designer/frames/ConMenuFrame.h"
#include "designer/frames/RowBuilder.h"
#include "datasources/DataSource.h"
#include "foundation/Lang.h"
#include "foundation/Paths.h"
#include "foundation/ThemeFonts.h"
#include "platform/json/JsonNode.h"
#include "platform/ui/PropertyResolver.h"
#include "themes/ThemeLoader.h"
#include "platform/ui/Control.h"
#include "scene/Actions.h"
#include "scene/KindRegistry.h"
#include "scene/controls/VtImage.h"
#include "scene/controls/VtViewPager.h"
#include "themes/SettingPage.h"
#include "themes/ThemeInfo.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QCoreApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextBlock>

#include <iterator>
#include <limits>

namespace vt::frames {

namespace {

// ---- which objects a frame applies to ---------------------------------------

// A frame of a kind's own members: shown for the kinds whose descriptor
// lists it.
std::function<bool(const RShownObj &)> listedByKind(const char *frameName)
{
    // Copied into a QString that the lambda captures by value, so the predicate does not depend on
    // the caller's character pointer.
    const QString name = QString::fromLatin1(frameName);
    return [name](const RShownObj &s) {
        // An object without a descriptor gets no kind frame. The name must be spelled in the
        // descriptor's frames list exactly as in the frame table below, for example "TFmImage"; a
        // mismatch just leaves the frame unshown.
        const scene::KindDescriptor *d = scene::KindRegistry::DescriptorOf(s.obj());
        return d && d->frames.contains(name);
    };
}

// The applies rule of the "TFmWallp" frame. A null object fails the cast and so answers false.
bool isWallpaper(const RShownObj &s)
{
    return qobject_cast<scene::TvtWallpaperImage *>(s.obj()) != nullptr;
}

// ---- rows ---------------------------------------------------------------------

bool hasAutoSize(QObject *obj)
{
    // Decides whether the "AutoSize" row of the position frame appears: only for kinds whose
    // descriptor says they size themselves, and not for an object without a descriptor.
    const scene::KindDescriptor *d = scene::KindRegistry::DescriptorOf(obj);
    return d && d->sizesItself;
}

// Like the other row tables, this returns a reference to a function-local static. The frame specs
// keep only the address of the table, so it has to outlive every frame made from it; a table built
// on the stack would leave them dangling.
const TFrameRows &posRows()
{
    static const TFrameRows rows = {
        {.label = "Left", .widget = TRowWidget::Spin, .path = "Position.X", .min = -999999, .max = 999999,
         .push = TRowPush::ValueSelection},
        {.label = "Top", .widget = TRowWidget::Spin, .path = "Position.Y", .min = -999999, .max = 999999,
         .push = TRowPush::ValueSelection},
        {.label = "Width", .widget = TRowWidget::Spin, .path = "Width", .min = 0, .max = 999999,
         .push = TRowPush::ValueSelection},
        {.label = "Height", .widget = TRowWidget::Spin, .path = "Height", .min = 0, .max = 999999,
         .push = TRowPush::ValueSelection},
        {.label = "Lock Position", .widget = TRowWidget::Switch, .path = "locked",
         .push = TRowPush::CheckSelection},
        // Auto-sizing changes the size: the size boxes show what it gave.
        {.label = "AutoSize", .widget = TRowWidget::Switch, .path = "Autosize",
         .handler =
             [](TFmBindBase &frame, QWidget *) {
                 // The object, not the user, changed the two sizes, so no box has passed a value.
                 // Notifying both properties makes their bindings read the object again.
                 if (frame.PropBD && frame.Obj) {
                     frame.PropBD->Notify(frame.Obj, QStringLiteral("Width"));
                     frame.PropBD->Notify(frame.Obj, QStringLiteral("Height"));
                 }
                 // Runs even without bindings or an object, since the selection has to follow the
                 // new size in any case.
                 frame.UpdateSelection();
             },
         .shownFor = hasAutoSize},
    };
    return rows;
}

const TFrameRows &commonRows()
{
    static const TFrameRows rows = {
        {.label = "Opacity", .widget = TRowWidget::SpinTrack, .path = "Opacity", .min = 0, .max = 1, .step = 0.1,
         .decimals = 2},
    };
    return rows;
}

// The two string literals join into one comma-separated list, so the comma after "Center" at the
// end of the first is needed; without it "Center" and "VertCenter" would become one entry. The
// handler updates the selection because a new alignment can move or resize the control.
const TFrameRows &alignRows()
{
    static const TFrameRows rows = {
        {.label = "Align", .widget = TRowWidget::List, .path = "Align",
         .items = "None,Top,Left,Right,Bottom,MostTop,MostBottom,MostLeft,MostRight,Client,Contents,Center,"
                  "VertCenter,HorzCenter,Horizontal,Vertical,Scale,Fit,FitLeft,FitRight",
         .handler = [](TFmBindBase &frame, QWidget *) { frame.UpdateSelection(); },
         .name = "Align"},
    };
    return rows;
}

// The rows address two different targets. The four marked Behaviour write to the theme object's
// behaviour, while the two clip rows leave the source at its default. Moving a property from one
// to the other means changing its source here as well.
const TFrameRows &othersRows()
{
    static const TFrameRows rows = {
        {.label = "Mouse Through", .widget = TRowWidget::Switch, .path = "MouseThrough",
         .source = TRowSource::Behaviour},
        {.label = "HandPoint Cursor", .widget = TRowWidget::Switch, .path = "CursorHandPoint",
         .source = TRowSource::Behaviour},
        {.label = "Clip Children", .widget = TRowWidget::Switch, .path = "ClipChildren"},
        {.label = "Clip Parent", .widget = TRowWidget::Switch, .path = "ClipParent"},
        {.label = "Allow Drag", .widget = TRowWidget::Switch, .path = "AllowDrag", .source = TRowSource::Behaviour},
        {.label = "Allow Drag Parent", .widget = TRowWidget::Switch, .path = "AllowDragParent",
         .source = TRowSource::Behaviour},
    };
    return rows;
}

// The two flips are the X and Y parts of one RotationAngle property, each limited to 0 to 360; the
// Z axis is a separate property that also takes negative values.
const TFrameRows &layer3DRows()
{
    static const TFrameRows rows = {
        {.label = "Vert 3D Flip", .widget = TRowWidget::SpinTrack, .path = "RotationAngle.X", .min = 0, .max = 360},
        {.label = "Horz 3D Flip", .widget = TRowWidget::SpinTrack, .path = "RotationAngle.Y", .min = 0, .max = 360},
        {.label = "Z axis", .widget = TRowWidget::SpinTrack, .path = "Z_axis", .min = -999, .max = 999},
    };
    return rows;
}

// These rows belong to a data source shown through yobjKindFrame, so each one names Object as its
// source instead of relying on the default.
const TFrameRows &dateTimeRows()
{
    static const TFrameRows rows = {
        {.label = "Use 12-hour Clock", .widget = TRowWidget::Switch, .path = "is12hr", .source = TRowSource::Object},
        {.label = "Prefix Zero Style", .widget = TRowWidget::List, .path = "PrefixZeroStyle",
         .items = "Auto,No prefix with zero,Prefix with Zero", .source = TRowSource::Object},
        {.label = "DST", .widget = TRowWidget::Switch, .path = "DST", .source = TRowSource::Object},
    };
    return rows;
}

// Both limits start at 1, so neither a height nor a count of 0 can be entered here.
const TFrameRows &spectrumDataRows()
{
    static const TFrameRows rows = {
        {.label = "Max Height(pixel)", .widget = TRowWidget::Spin, .path = "MaxHeight", .min = 1, .max = 99999,
         .source = TRowSource::Object},
        {.label = "Data Count", .widget = TRowWidget::Spin, .path = "ItemCount", .min = 1, .max = 99999,
         .source = TRowSource::Object},
    };
    return rows;
}

// ---- helpers for rows ---------------------------------------------------------

TThemeLoader *loaderOf(TFmBindBase &frame)
{
    // Null while the frame has no host, so callers have to test the result before they use it.
    return frame.Host ? frame.Host->ThemeLoader() : nullptr;
}

// Names of the theme's data sources in the loader's order; only those of one
// kind when given.
QStringList dataSourceNames(TFmBindBase &frame, const char *kind = nullptr)
{
    // Stays empty when there is no loader, which gives the row an empty list. Null entries are
    // skipped, and leaving out the kind accepts each remaining source.
    QStringList out;
    if (TThemeLoader *l = loaderOf(frame))
        for (TvtDataSource *ds : l->DataSources())
            if (ds && (!kind || IsKind(ds, kind)))
                out << ds->objectName();
    return out;
}

QObject *shownObject(TFmBindBase &frame)
{
    // Obj is a QPointer, so this gives null once the shown object is destroyed. Handlers that let
    // events run in between call it again instead of keeping the old pointer.
    return frame.Obj.data();
}

template <class W>
W *rowOf(TFmBindBase &frame, const char *name)
{
    // The name is the row's .name where the table sets one and otherwise its label, so "Source",
    // "Files" or "Interval(ms)" in a table has to change together with the lookups here. W must be
    // the class the row's widget kind makes, for example QLineEdit for an Edit row and
    // QPlainTextEdit for a Memo.
    return RowControl<W>(frame, name);
}

bool isGif(QObject *o)
{
    // Takes just the object, so it serves directly as the shownFor rule of the "Play" row as well
    // as in the handlers.
    return IsKind(o, "GIF");
}

// Reads a property as an integer. A null object, or a value that does not convert, gives 0.
int intOf(QObject *o, const char16_t *path)
{
    return o ? ui::PropertyByPath(o, QStringView(path)).toInt() : 0;
}

// A picture that is not auto-sized takes the size of its new picture once.
void sizeToPictureOnce(TFmBindBase &frame)
{
    QObject *o = shownObject(frame);
    // An object that already sizes itself needs no help, and going on would leave its Autosize
    // switched off at the end.
    if (!o || ui::PropertyByPath(o, u"Autosize").toBool())
        return;
    // Autosize is switched on only long enough for the object to take the picture's size, then
    // switched off again so that the user can resize it freely afterwards.
    ui::SetPropertyByPath(o, u"Autosize", true);
    // Pending events are handled while Autosize is still on. Without this, a size change that
    // waits for the event loop would come only after the switch is off again.
    QCoreApplication::processEvents();
    ui::SetPropertyByPath(o, u"Autosize", false);
    QCoreApplication::processEvents();
    // The size was changed behind the boxes of the position frame, so their bindings are told to
    // read it again.
    if (frame.PropBD) {
        frame.PropBD->Notify(o, QStringLiteral("Width"));
        frame.PropBD->Notify(o, QStringLiteral("Height"));
    }
    frame.UpdateSelection();
}

// ---- background and stroke kinds ------------------------------------------------

const TFrameRows &backgroundRows()
{
    // The onTab numbers are positions in the items of "Kind": None 0, Solid 1, Gradient 2, Bitmap
    // 3. With Gradient chosen the index is 2, which matches "Start Color" and "Style". Adding a
    // kind anywhere but at the end shifts these numbers, so the rows below have to follow.
    static const TFrameRows rows = {
        {.label = "Kind", .widget = TRowWidget::Tabs, .path = "Background.Kind", .items = "None,Solid,Gradient,Bitmap",
         .source = TRowSource::Behaviour},
        {.label = "Color", .widget = TRowWidget::ColorPanel, .path = "Background.Color",
         .source = TRowSource::Behaviour, .name = "BackgroundColor", .onTab = 1},
        {.label = "Start Color", .widget = TRowWidget::Gradient, .path = "Background.Gradient",
         .items = "Vertical,Horizontal,ForwardDiagonal,BackwardDiagonal", .source = TRowSource::Behaviour,
         .name = "Gradient", .onTab = 2},
        {.label = "Style", .widget = TRowWidget::List, .path = "Background.Gradient.Style", .items = "Linear,Radial",
         .source = TRowSource::Behaviour, .name = "GradientStyle", .onTab = 2},
        {.label = "Bitmap", .widget = TRowWidget::Picture, .path = "BackgroundBitmapSrc",
         .source = TRowSource::Behaviour, .onTab = 3},
        {.label = "Wrap Mode", .widget = TRowWidget::List, .path = "Background.Bitmap.WrapMode",
         .items = "Tile,Original,Stretch", .source = TRowSource::Behaviour, .onTab = 3},
    };
    return rows;
}

// The angle takes whole values from 0 to 360, whereas both centre coordinates run from 0 to 1 with
// two decimals, so 0.5 is the middle of their range.
const TFrameRows &rotationRows()
{
    static const TFrameRows rows = {
        {.label = "Angle", .widget = TRowWidget::SpinTrack, .path = "RotateAngle", .min = 0, .max = 360},
        {.label = "RotationCenter X", .widget = TRowWidget::SpinTrack, .path = "RotateCenter.X", .min = 0, .max = 1,
         .step = 0.1, .decimals = 2},
        {.label = "RotationCenter Y", .widget = TRowWidget::SpinTrack, .path = "RotateCenter.Y", .min = 0, .max = 1,
         .step = 0.1, .decimals = 2},
    };
    return rows;
}

// Swimming is turned off by the switch, not by the speed, whose box starts at 1.
const TFrameRows &swimRows()
{
    static const TFrameRows rows = {
        {.label = "Enabled Swim", .widget = TRowWidget::Switch, .path = "Swim"},
        {.label = "Swim style", .widget = TRowWidget::List, .path = "Style", .items = "FishSwim,HorzMove,VertMove"},
        {.label = "Start direction", .widget = TRowWidget::List, .path = "StartDirection", .items = "Right,Left,Up,Down"},
        {.label = "Swim speed", .widget = TRowWidget::Spin, .path = "Speed", .min = 1, .max = 999},
    };
    return rows;
}

// "FrameCount" is also bound by a hidden row in animateImageRows. When an import sets that row,
// afterFramesImport notifies the bindings so that the boxes here show the new values.
const TFrameRows &animateSettingRows()
{
    static const TFrameRows rows = {
        {.label = "Play", .widget = TRowWidget::Switch, .path = "Play"},
        {.label = "Frame Count", .widget = TRowWidget::Spin, .path = "FrameCount", .min = 1, .max = 99999},
        {.label = "Frame Index", .widget = TRowWidget::Spin, .path = "FrameIndex", .min = 0, .max = 9999},
        {.label = "Interval(ms)", .widget = TRowWidget::Spin, .path = "Interval", .min = 10, .max = 9999},
        {.label = "Loop Count", .widget = TRowWidget::Spin, .path = "LoopCount", .min = 0, .max = 9999},
        {.label = "Hide on finish", .widget = TRowWidget::Switch, .path = "HideOnFinish"},
        {.label = "Inverse", .widget = TRowWidget::Switch, .path = "Inverse"},
        {.label = "Inverse on Finish", .widget = TRowWidget::Switch, .path = "InverseOnFinish"},
    };
    return rows;
}

// Only sources of the kind "SpectrumData" are offered. Two rows carry the label "Style", so the
// gradient's one has its own name to keep lookups apart. The onTab numbers follow the items of
// "Stroke": Solid is 1 and shows the colour, Gradient is 2 and shows the two gradient rows, None
// is 0 and shows neither.
const TFrameRows &spectrumRows()
{
    static const TFrameRows rows = {
        {.label = "DataSource", .widget = TRowWidget::EditList, .path = "DataSourceName",
         .itemsFor = [](TFmBindBase &f, QObject *) { return dataSourceNames(f, "SpectrumData"); }},
        {.label = "Style", .widget = TRowWidget::List, .path = "Style",
         .items = "Horz Line,Ring Line,Ring Line width Dot"},
        {.label = "Line Size", .widget = TRowWidget::Spin, .path = "LineSize", .min = 0.1, .max = 9999, .step = 0.1,
         .decimals = 1},
        {.label = "Dot Size", .widget = TRowWidget::Spin, .path = "DotSize", .min = 0, .max = 9999, .step = 0.1,
         .decimals = 1},
        {.label = "LineCap Style", .widget = TRowWidget::List, .path = "ItemStroke.Cap", .items = "Flat,Round"},
        {.label = "LineDash Style", .widget = TRowWidget::List, .path = "ItemStroke.Dash",
         .items = "Solid,Dash,Dot,DashDot,DashDotDot"},
        {.label = "Stroke", .widget = TRowWidget::Tabs, .path = "ItemStroke.Kind", .items = "None,Solid,Gradient"},
        {.label = "Color", .widget = TRowWidget::ColorPanel, .path = "ItemStroke.Color", .name = "StrokeColor",
         .onTab = 1},
        {.label = "Start Color", .widget = TRowWidget::Gradient, .path = "ItemStroke.Gradient",
         .items = "Vertical,Horizontal,ForwardDiagonal,BackwardDiagonal", .name = "Gradient", .onTab = 2},
        {.label = "Style", .widget = TRowWidget::List, .path = "ItemStroke.Gradient.Style", .items = "Linear,Radial",
         .name = "GradientStyle", .onTab = 2},
    };
    return rows;
}

// ---- text -----------------------------------------------------------------------

void customFont(TFmBindBase &frame, QWidget *button)
{
    // Opens the host's font manager and puts the chosen family into the "Font" list. The list's
    // own binding then writes Font.Family, so this handler never touches the object.
    auto *fonts = rowOf<QComboBox>(frame, "Font");
    if (!fonts || !frame.Host)
        return;
    // The callback is handed to the host, so it holds a guarded pointer and does nothing if the
    // list is gone by the time it is called.
    QPointer<QComboBox> list(fonts);
    // Every family selected in the manager shows on the text at once.
    const auto tryFamily = [list](const QString &f) {
        if (!list || f.isEmpty())
            return;
        // The family is added first so that it can be selected as a real entry. findText compares
        // the whole text with its case by default, so a name that differs only in case becomes an
        // entry of its own.
        if (list->findText(f) < 0)
            list->addItem(f);
        list->setCurrentText(f);
    };
    // The current family is passed in as the starting point, and tryFamily may be called any
    // number of times before this returns.
    const QString family = frame.Host->ShowFontManager(fonts->currentText(), button, tryFamily);
    // An empty answer means that no family was settled on. The list is still rebuilt, and the box
    // goes back to the text it showed just before.
    if (family.isEmpty()) {
        // the theme's fonts may have changed: the list again
        const QSignalBlocker block(fonts);
        // Read before clear(), which would wipe it. The blocker above keeps the emptying and
        // refilling silent; otherwise each passing text would be written to the object as a font
        // change.
        const QString text = fonts->currentText();
        fonts->clear();
        fonts->addItems(GetFontFamilyList());
        fonts->setCurrentText(text);
        return;
    }
    // The same steps as in tryFamily: a family the list lacks is added before it is selected.
    if (fonts->findText(family) < 0)
        fonts->addItem(family);
    fonts->setCurrentText(family); // pushes the family into the text
}

// The four style toggles have one-letter labels and therefore longer names for lookups. The
// handlers below find "Font" and "Text" by their labels. A row with sameLine joins the line of the
// row before it, so the order of the rows is also the layout.
const TFrameRows &textRows()
{
    static const TFrameRows rows = {
        {.label = "Font", .widget = TRowWidget::EditList, .path = "Font.Family",
         .itemsFor = [](TFmBindBase &, QObject *) { return GetFontFamilyList(); }},
        {.label = "Custom Font", .widget = TRowWidget::Button, .handler = customFont, .sameLine = true},
        {.label = "B", .widget = TRowWidget::Toggle, .path = "IsBold", .name = "Bold"},
        {.label = "U", .widget = TRowWidget::Toggle, .path = "IsUnderLine", .name = "Underline", .sameLine = true},
        {.label = "I", .widget = TRowWidget::Toggle, .path = "IsItalic", .name = "Italic", .sameLine = true},
        {.label = "S", .widget = TRowWidget::Toggle, .path = "IsStrikeOut", .name = "Strikeout", .sameLine = true},
        {.label = "Size", .widget = TRowWidget::EditList, .path = "Font.Size",
         .items = "5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,30,40,50,60,70,80", .wheelDelay = 100,
         .sameLine = true},
        {.label = "Font Color", .widget = TRowWidget::Color, .path = "FontColor", .sameLine = true},
        // the binding text: the object follows each keystroke
        {.label = "Text", .widget = TRowWidget::Memo, .path = "BindingDataSource", .source = TRowSource::Behaviour},
        {.label = "Select from DataSource", .widget = TRowWidget::Button,
         .handler =
             [](TFmBindBase &f, QWidget *button) {
                 // ShowTagPicker takes a line edit and a plain text edit as possible targets. The
                 // memo goes into the second place and the first stays null; the "Source" row of
                 // the image frame does it the other way round.
                 if (f.Host)
                     f.Host->ShowTagPicker(button, nullptr, rowOf<QPlainTextEdit>(f, "Text"));
             }},
        {.label = "Clear", .widget = TRowWidget::Button,
         .handler =
             [](TFmBindBase &f, QWidget *) {
                 // Clearing the memo instead of the property lets the row's binding write the
                 // empty text, so box and object stay the same.
                 if (auto *memo = rowOf<QPlainTextEdit>(f, "Text"))
                     memo->clear();
             },
         .sameLine = true},
    };
    return rows;
}

// The two lists and the grid edit the same pair, hAlign and vAlign. The codes give the value for
// the leading, middle and trailing cell, and they match the list order Center, Left, Right: the
// left column writes 1, and Left is entry 1. Reordering a list without the codes would make grid
// and list disagree.
const TFrameRows &textFormatRows()
{
    static const TFrameRows rows = {
        {.label = "Horz", .widget = TRowWidget::List, .path = "hAlign", .items = "Center,Left,Right"},
        {.label = "Vert", .widget = TRowWidget::List, .path = "vAlign", .items = "Center,Top,Bottom"},
        // a text's codes: 1 leading, 0 centre, 2 trailing
        {.label = "Align", .widget = TRowWidget::AlignGrid, .path = "hAlign", .path2 = "vAlign", .codes = {1, 0, 2}},
        {.label = "Trimming", .widget = TRowWidget::List, .path = "Trimming", .items = "None,Character,Word"},
    };
    return rows;
}

// ---- pictures -----------------------------------------------------------------

const char *const PictureWrapModes = "Original,Fit,FitMax,Stretch,Tile,Center,StretchFit";

// The "Image" frame's preview: the picture the object shows now (also when
// its source is a tag), over a checkered ground; a click imports a file.
class TImagePreview : public QLabel
{
public:
    // Called on a left click; while it is empty a click does nothing.
    std::function<void()> onClick;
    void showPictureOf(QObject *o)
    {
        // Stays null for an object that is not an image or has no bitmap yet, and showPicture then
        // draws the bare ground. hasBitmap is asked first because the next line dereferences the
        // bitmap.
        QImage picture;
        if (auto *img = qobject_cast<scene::TvtImage *>(o); img && scene::TvtImage::hasBitmap(img->Bitmap()))
            picture = img->Bitmap()->image();
        showPicture(picture);
    }
    // A file of the theme in root (a missing, unreadable or refused one shows
    // the ground only).
    void showFile(const QString &root, const QString &name)
    {
        QImage picture;
        // The image is loaded from the path ThemeFileToRead answers, not from the name as typed.
        // An empty answer skips loading, and a file that QImage cannot read leaves the picture
        // null as well, so both end with the bare ground.
        if (const QString file = ThemeFileToRead(ThemeRead::Picture, name, root); !file.isEmpty())
            picture = QImage(file);
        showPicture(picture);
    }
    void showPicture(const QImage &picture)
    {
        // Painted at the label's present size, so the size has to be set before the first picture
        // is shown. A new pixmap has undefined content, which is why the checker pattern below
        // covers it completely before the picture is drawn.
        QPixmap shown(size());
        QPainter p(&shown);
        // Squares of 8 pixels alternate by the parity of (x + y) / 8. At x 8, y 0 that is 1, the
        // lighter grey; at x 8, y 8 it is 2, the darker one. Transparent parts of a picture let
        // this pattern show through.
        for (int y = 0; y < shown.height(); y += 8)
            for (int x = 0; x < shown.width(); x += 8)
                p.fillRect(x, y, 8, 8, ((x + y) / 8) % 2 ? QColor(0x9A, 0x9A, 0x9A) : QColor(0x66, 0x66, 0x66));
        if (!picture.isNull()) {
            // The picture is fitted into the label with its proportions kept and then centred. In
            // a 64 by 64 label a picture of 128 by 64 becomes 64 by 32 and is drawn at x 0, y 16.
            // Smaller pictures are enlarged in the same way.
            const QImage fitted = picture.scaled(shown.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
            p.drawImage((shown.width() - fitted.width()) / 2, (shown.height() - fitted.height()) / 2, fitted);
        }
        // Painting has to end before the pixmap is handed to the label, since a pixmap should not
        // be copied while a painter is still active on it.
        p.end();
        setPixmap(shown);
        m_hasPicture = !picture.isNull();
    }
    // Tells whether the last showPicture had a picture or just drew the ground; false before the
    // first call.
    bool hasPicture() const { return m_hasPicture; }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        // Other buttons are ignored, and so is a click before onClick is set.
        if (event->button() == Qt::LeftButton && onClick)
            onClick();
    }

private:
    bool m_hasPicture = false;
};

// Shared by the "Import from file" button and a click on the preview; near is the widget handed to
// the host with the request.
void importImageFile(TFmBindBase &f, QWidget *near)
{
    if (!f.Host)
        return;
    // A GIF object is offered only GIF files; for other images the host gets no filter of its own.
    const QString filter = isGif(shownObject(f)) ? QStringLiteral("GIF Image(*.gif)") : QString();
    // value(0) gives an empty string for an empty list, so a cancelled import falls through the
    // next test and the source stays as it was.
    const QString file = f.Host->ImportPictures(near, filter, false, QString()).value(0);
    // Setting the text of the box does the rest: its binding writes BindingDataSource, and the
    // row's handler resizes the object and redraws the preview.
    if (auto *edit = rowOf<QLineEdit>(f, "Source"); edit && !file.isEmpty())
        edit->setText(file);
}

// The preview of the frame, made beside the path box at the first showing.
TImagePreview *imagePreview(TFmBindBase &f, QWidget *pathBox)
{
    // The frame is made once and refilled for each object, so the preview is looked up by its
    // object name first. Without this each showing would add another one to the line.
    if (auto *made = f.findChild<TImagePreview *>(QStringLiteral("ImagePreview")))
        return made;
    // The preview needs a horizontal layout around the path box. If the row is built in another
    // way the result is null, and the callers go on without a preview.
    auto *line = pathBox->parentWidget() ? qobject_cast<QHBoxLayout *>(pathBox->parentWidget()->layout()) : nullptr;
    if (!line)
        return nullptr;
    // Made without a parent: insertWidget below gives it to the widget that owns the line, which
    // then deletes it. That is also why the layout is checked before anything is created.
    auto *preview = new TImagePreview;
    preview->setObjectName(QStringLiteral("ImagePreview"));
    preview->setAccessibleName(f.Lang(QStringLiteral("Image")));
    // showPicture paints at the label's size, so this has to come before the first picture.
    preview->setFixedSize(64, 64);
    preview->setCursor(Qt::PointingHandCursor);
    // The click callback guards the frame with a QPointer. The preview can be captured plainly,
    // because the callback is a member of the preview and goes when it goes.
    QPointer<TFmBindBase> frame(&f);
    preview->onClick = [frame, preview] {
        if (frame)
            importImageFile(*frame, preview);
    };
    line->insertWidget(0, preview);
    return preview;
}

// One table serves still images and GIFs, since the frame is made once and reused. The shownFor
// rules pick the difference: "WrapMode" is hidden for a GIF, "Play" is shown only for one. The
// "Source" row draws its preview both when it is filled and when its text changes.
const TFrameRows &imageRows()
{
    static const TFrameRows rows = {
        // a theme-relative path or a text with tags
        {.label = "Source", .widget = TRowWidget::Edit, .path = "BindingDataSource", .source = TRowSource::Behaviour,
         .handler =
             [](TFmBindBase &f, QWidget *box) {
                 // A GIF starts to play as soon as it gets a new source, whatever its switch said
                 // before.
                 if (QObject *o = shownObject(f); isGif(o))
                     ui::SetPropertyByPath(o, u"IsPlay", true);
                 // Done before the preview is drawn. For an object that is not auto-sized this
                 // also lets pending events run, which is why the object is looked up again below
                 // instead of reusing o.
                 sizeToPictureOnce(f);
                 if (TImagePreview *preview = imagePreview(f, box))
                     preview->showPictureOf(shownObject(f));
             },
         .fill =
             [](TFmBindBase &f, QWidget *box, QObject *o) {
                 // Runs at each filling. The first one also creates the preview; later ones find
                 // it and only change its picture.
                 qobject_cast<QLineEdit *>(box)->setClearButtonEnabled(true);
                 if (TImagePreview *preview = imagePreview(f, box))
                     preview->showPictureOf(o);
             }},
        {.label = "Select from DataSource", .widget = TRowWidget::Button,
         .handler =
             [](TFmBindBase &f, QWidget *button) {
                 if (f.Host)
                     f.Host->ShowTagPicker(button, rowOf<QLineEdit>(f, "Source"), nullptr);
             }},
        {.label = "Import from file", .widget = TRowWidget::Button,
         .handler = [](TFmBindBase &f, QWidget *button) { importImageFile(f, button); }, .sameLine = true},
        {.label = "WrapMode", .widget = TRowWidget::List, .path = "WrapMode", .items = PictureWrapModes,
         .shownFor = [](QObject *o) { return !isGif(o); }},
        {.label = "Play", .widget = TRowWidget::Switch, .path = "IsPlay", .shownFor = isGif},
    };
    return rows;
}

// Here the codes run 0, 1, 2 because the lists are ordered Left, Center, Right and Top, Center,
// Bottom: the middle cell writes 1, which is entry Center. A text object uses other codes for the
// same cells, so the two align tables cannot be merged.
const TFrameRows &imageAlignRows()
{
    static const TFrameRows rows = {
        {.label = "Horz", .widget = TRowWidget::List, .path = "hAlign", .items = "Left,Center,Right"},
        {.label = "Vert", .widget = TRowWidget::List, .path = "vAlign", .items = "Top,Center,Bottom"},
        // a picture's codes: 0 leading, 1 centre, 2 trailing
        {.label = "Align", .widget = TRowWidget::AlignGrid, .path = "hAlign", .path2 = "vAlign", .codes = {0, 1, 2}},
    };
    return rows;
}

const TFrameRows &overlayRows()
{
    static const TFrameRows rows = {
        {.label = "Overlay", .widget = TRowWidget::Picture, .path = "OverlaySrc"},
    };
    return rows;
}

bool isFileList(QObject *o)
{
    // Style 1 is the second entry of the "SrcStyle" items, "Files". A null object reads as 0 and
    // so counts as a strip.
    return intOf(o, u"Style") == 1;
}

void afterFramesImport(TFmBindBase &f)
{
    // An import may have changed the source style, which decides whether the "Strip" or the
    // "Files" row applies.
    f.RefreshRows();
    // the "Animate Setting" frame shows the new frame count and index
    if (f.PropBD && f.Obj)
        f.PropBD->Notify(f.Obj, QString());
}

// The file of a line of the file list, resolved against the theme folder.
// The preview beside the file list, made at the first showing and following
// the line of the caret from then on.
void previewFileLine(TFmBindBase &f, QPlainTextEdit *files)
{
    // The caller passes the result of a cast, so null is possible here.
    if (!files)
        return;
    // Found by object name at each later filling, so preview and signal connection are made only
    // once per frame.
    auto *preview = f.findChild<TImagePreview *>(QStringLiteral("FilesPreview"));
    if (!preview) {
        // As with the image preview, a box outside a horizontal layout gets no preview, and
        // nothing is created.
        auto *line = files->parentWidget() ? qobject_cast<QHBoxLayout *>(files->parentWidget()->layout()) : nullptr;
        if (!line)
            return;
        preview = new TImagePreview;
        preview->setObjectName(QStringLiteral("FilesPreview"));
        preview->setAccessibleName(f.Lang(QStringLiteral("Files")));
        preview->setFixedSize(64, 64);
        line->insertWidget(0, preview, 0, Qt::AlignTop);
        QPointer<TFmBindBase> frame(&f);
        // The preview is the context of the connection and the list its sender, so Qt drops the
        // connection when either is destroyed and both can be captured as plain pointers. Only the
        // frame needs a guard. Each line of the list is one text block, so the block at the caret
        // is the file name.
        QObject::connect(files, &QPlainTextEdit::cursorPositionChanged, preview, [frame, files, preview] {
            if (frame)
                preview->showFile(frame->RootPath(), files->textCursor().block().text());
        });
    }
    // Drawn directly as well, since the caret need not move when the frame is filled; otherwise
    // the preview would stay blank or show a file of the object before.
    preview->showFile(f.RootPath(), files->textCursor().block().text());
}

// "SrcStyle" and "FrameCount" are never visible. They exist so that the import buttons can set
// Style and FrameCount through ordinary bound controls. "Strip" and "Files" both edit Src, and
// isFileList shows one of them at a time.
const TFrameRows &animateImageRows()
{
    static const TFrameRows rows = {
        // the style of the source: 0 one strip, 1 a list of files
        {.label = "SrcStyle", .widget = TRowWidget::List, .path = "Style", .items = "Strip,Files",
         .shownFor = [](QObject *) { return false; }},
        {.label = "FrameCount", .widget = TRowWidget::Spin, .path = "FrameCount", .min = 1, .max = 99999,
         .shownFor = [](QObject *) { return false; }},
        // A strip path typed or chosen: the object takes the strip's size once.
        {.label = "Strip", .widget = TRowWidget::Picture, .path = "Src",
         .handler = [](TFmBindBase &f, QWidget *) { sizeToPictureOnce(f); },
         .shownFor = [](QObject *o) { return !isFileList(o); }},
        // A click or an arrow key in the list previews the file of its line.
        {.label = "Files", .widget = TRowWidget::Memo, .path = "Src", .conversion = TBindConversion::Lines,
         .shownFor = isFileList,
         .fill = [](TFmBindBase &f, QWidget *box, QObject *) { previewFileLine(f, qobject_cast<QPlainTextEdit *>(box)); }},
        {.label = "Import Single PNG Serial Image", .widget = TRowWidget::Button,
         .handler =
             [](TFmBindBase &f, QWidget *button) {
                 if (!f.Host)
                     return;
                 // Asks for a single file, so the first entry is the whole answer; a cancelled
                 // dialog gives an empty string.
                 const QString file = f.Host->ImportPictures(button, QString(), false, QString()).value(0);
                 if (!file.isEmpty()) {
                     // The style is set to strip before the path is written, so the object already
                     // takes Src as one strip and not as a list of files when the new value
                     // arrives.
                     rowOf<QComboBox>(f, "SrcStyle")->setCurrentIndex(0);
                     rowOf<TPictureBox>(f, "Strip")->setSrc(file);
                 }
                 // Runs after a cancelled import too; it then merely refreshes rows and bindings.
                 afterFramesImport(f);
             }},
        {.label = "Import multiple images", .widget = TRowWidget::Button,
         .handler =
             [](TFmBindBase &f, QWidget *button) {
                 if (!f.Host)
                     return;
                 const QStringList files =
                     f.Host->ImportPictures(button, QString(), true, QStringLiteral("images"));
                 // Leaves before anything is written, so a cancelled import keeps the style, the
                 // files and the count.
                 if (files.isEmpty())
                     return;
                 // Order matters here: first the style, so that Src is taken as a list, then the
                 // files, then their number, and the resizing last.
                 rowOf<QComboBox>(f, "SrcStyle")->setCurrentIndex(1);
                 // One file per line, which the row's Lines conversion carries into Src. Three
                 // chosen files give three lines here and a FrameCount of 3 below.
                 rowOf<QPlainTextEdit>(f, "Files")->setPlainText(files.join(QLatin1Char('\n')));
                 rowOf<QDoubleSpinBox>(f, "FrameCount")->setValue(files.size());
                 // Called directly because the "Files" row has no handler; for a strip the handler
                 // of the "Strip" row does this.
                 sizeToPictureOnce(f);
                 afterFramesImport(f);
             }},
        {.label = "Clear", .widget = TRowWidget::Button,
         .handler =
             [](TFmBindBase &f, QWidget *) {
                 // Both rows edit Src, but only one of them is shown for the present style, so the
                 // visible one is emptied and its binding clears the property.
                 if (isFileList(shownObject(f)))
                     rowOf<QPlainTextEdit>(f, "Files")->clear();
                 else
                     rowOf<TPictureBox>(f, "Strip")->setSrc(QString());
             },
         .sameLine = true},
    };
    return rows;
}

// "WrapMode" shares its items with the image frame through PictureWrapModes, so a change to that
// list reaches both frames.
const TFrameRows &wallpaperRows()
{
    static const TFrameRows rows = {
        {.label = "Picture", .widget = TRowWidget::Picture, .path = "Src"},
        {.label = "WrapMode", .widget = TRowWidget::List, .path = "WrapMode", .items = PictureWrapModes},
        {.label = "Horz Align", .widget = TRowWidget::List, .path = "hAlign", .items = "Near,Center,Far"},
        {.label = "Vert Align", .widget = TRowWidget::List, .path = "vAlign", .items = "Near,Center,Far"},
        {.label = "BackColor", .widget = TRowWidget::Color, .path = "Background.Color"},
    };
    return rows;
}

// ---- theme information and setting pages -----------------------------------------

QStringList pageNames(TFmBindBase &frame, QObject *)
{
    // Offers the names of the pages for "Default Page". Without a loader or a pager the list is
    // empty; the shown object plays no part.
    QStringList out;
    if (TThemeLoader *l = loaderOf(frame))
        if (scene::TvtViewPager *pager = l->pager())
            for (scene::TvtPage *p : pager->Pages())
                out << p->objectName();
    return out;
}

// Height and ratio have no path and therefore no binding; their fill functions write the text, so
// they change only when the frame is filled. Width has a path but is disabled and read-only like
// them. The version number is held to three digits by its limits, 100 to 999.
const TFrameRows &themeInfoRows()
{
    static const TFrameRows rows = {
        {.label = "Name", .widget = TRowWidget::Edit, .path = "name", .source = TRowSource::Object},
        {.label = "Version", .widget = TRowWidget::Edit, .path = "ver", .source = TRowSource::Object},
        {.label = "VersionNum", .widget = TRowWidget::Spin, .path = "verNo", .min = 100, .max = 999,
         .source = TRowSource::Object},
        {.label = "Author", .widget = TRowWidget::Edit, .path = "author", .source = TRowSource::Object},
        {.label = "URL/Email", .widget = TRowWidget::Edit, .path = "authorURL", .source = TRowSource::Object},
        {.label = "Width", .widget = TRowWidget::Edit, .path = "width", .source = TRowSource::Object,
         .enabledFor = [](QObject *) { return false; }, .readOnly = true},
        // The height and ratio of the layout open now, which may be another
        // ratio's than the theme's own.
        {.label = "Height", .widget = TRowWidget::Edit, .source = TRowSource::Object,
         .enabledFor = [](QObject *) { return false; },
         .fill =
             [](TFmBindBase &, QWidget *box, QObject *o) {
                 // An object of another type leaves the text as it is.
                 if (auto *info = qobject_cast<TvtThemeInfo *>(o))
                     qobject_cast<QLineEdit *>(box)->setText(QString::number(info->curHeight));
             },
         .readOnly = true},
        {.label = "Screen ratio", .widget = TRowWidget::Edit, .source = TRowSource::Object,
         .enabledFor = [](QObject *) { return false; },
         .fill =
             [](TFmBindBase &, QWidget *box, QObject *o) {
                 if (auto *info = qobject_cast<TvtThemeInfo *>(o))
                     qobject_cast<QLineEdit *>(box)->setText(info->curStrRatio);
             },
         .readOnly = true},
        {.label = "Default Page", .widget = TRowWidget::List, .path = "defaultPage", .source = TRowSource::Object,
         .itemsFor = pageNames},
        {.label = "Enable Page Scroll", .widget = TRowWidget::Switch, .path = "pageScroll",
         .source = TRowSource::Object},
        {.label = "Categories", .widget = TRowWidget::List, .path = "categories",
         .items = "UnKnown,Simple,Tech,Game,Cute", .source = TRowSource::Object},
        {.label = "Tags", .widget = TRowWidget::Edit, .path = "tags", .source = TRowSource::Object},
        {.label = "Description", .widget = TRowWidget::Memo, .path = "description", .source = TRowSource::Object},
    };
    return rows;
}

bool isCustomPage(QObject *o)
{
    // A null object or a missing property counts as not custom, so the "Bind DataSource" row is
    // then shown.
    return o && ui::PropertyByPath(o, u"IsCustom").toBool();
}

// "Bind DataSource" is shown only for pages that are not custom, so a change of IsCustom has to
// refresh the rows. Its list starts with a blank entry ahead of the source names, which lets a
// page be bound to none of them.
const TFrameRows &settingPageRows()
{
    static const TFrameRows rows = {
        {.label = "Custom Setting Page", .widget = TRowWidget::Switch, .path = "IsCustom",
         .source = TRowSource::Object, .handler = [](TFmBindBase &f, QWidget *) { f.RefreshRows(); },
         .enabledFor = [](QObject *) { return false; }},
        {.label = "Bind DataSource", .widget = TRowWidget::TextList, .path = "Datasource",
         .source = TRowSource::Object, .shownFor = [](QObject *o) { return !isCustomPage(o); },
         .itemsFor = [](TFmBindBase &f, QObject *) { return QStringList{QString()} + dataSourceNames(f); }},
    };
    return rows;
}

// ---- data sources ---------------------------------------------------------------

// The interval choices: "Custom" (the box's own value), then fixed periods.
const qint64 IntervalChoices[] = {0, 1000, 60000, 600000, 1800000, 3600000, 10800000, 21600000, 43200000, 86400000};

// The items of the "Interval" list and IntervalChoices go together by position: entry 2, "Every
// minute", is 60000. A new period has to be added to both at the same place. The list itself has
// no path; it works through the "Interval(ms)" box, which is the control bound to the property.
const TFrameRows &dataSourceRows()
{
    static const TFrameRows rows = {
        {.label = "Enabled", .widget = TRowWidget::Switch, .path = "Enabled", .source = TRowSource::Object,
         .enabledFor = [](QObject *o) { return !IsKind(o, "ShortcutData"); }},
        {.label = "Interval", .widget = TRowWidget::List,
         .items = "Custom,Every second,Every minute,Every 10 minutes,Every 30 minutes,Every 1 hour,Every 3 hours,"
                  "Every 6 hours,Every 12 hours,Every day",
         .handler =
             [](TFmBindBase &f, QWidget *list) {
                 const int index = qobject_cast<QComboBox *>(list)->currentIndex();
                 auto *box = rowOf<QDoubleSpinBox>(f, "Interval(ms)");
                 if (!box)
                     return;
                 // Entry 0, "Custom", writes nothing and keeps the number in the box as the
                 // starting value. The upper bound guards the array in case the list has more
                 // entries than there are periods; a list without a selection gives -1 and is
                 // skipped too.
                 if (index > 0 && index < int(std::size(IntervalChoices)))
                     box->setValue(double(IntervalChoices[index])); // writes the interval
                 // The number can be typed only for "Custom"; for a fixed period the box just
                 // shows it.
                 box->setEnabled(index == 0);
             },
         .name = "IntervalChoice",
         .fill =
             [](TFmBindBase &f, QWidget *list, QObject *o) {
                 // Works back from the stored interval to a list entry: 1800000 matches position
                 // 4, "Every 30 minutes", while 5000 matches none and stays at 0, "Custom". The
                 // loop starts at 1 because position 0 stands for "Custom" and not for a period.
                 const qint64 interval = o ? ui::PropertyByPath(o, u"Interval").toLongLong() : 0;
                 int index = 0;
                 for (int i = 1; i < int(std::size(IntervalChoices)); ++i)
                     if (IntervalChoices[i] == interval)
                         index = i;
                 qobject_cast<QComboBox *>(list)->setCurrentIndex(index);
                 // Repeated from the handler, because change handlers do nothing while the frame
                 // is being filled; without it the box would keep the state of the object before.
                 if (auto *box = rowOf<QDoubleSpinBox>(f, "Interval(ms)"))
                     box->setEnabled(index == 0);
             }},
        // 0 is refused by the source (it keeps its default); the longest
        // period is the integer range
        {.label = "Interval(ms)", .widget = TRowWidget::Spin, .path = "Interval", .min = 0,
         .max = double(std::numeric_limits<int>::max()), .source = TRowSource::Object,
         // a refused value: the box shows what the source kept
         .handler =
             [](TFmBindBase &f, QWidget *) {
                 // Sends the stored value back to the box after each change, so a number the
                 // source did not accept does not stay visible.
                 if (f.PropBD && f.Obj)
                     f.PropBD->Notify(f.Obj, QStringLiteral("Interval"));
             }},
    };
    return rows;
}

// The target menu of a shortcut: the entries of the string resources.
void shortcutTargetMenu(TFmBindBase &f, QWidget *button)
{
    // The menu is a child of its button and is used again at each click. It is emptied below, so
    // entries do not pile up and the list follows the resources.
    auto *menu = button->findChild<QMenu *>();
    if (!menu)
        menu = new QMenu(button);
    menu->clear();
    // Comes before the lookup so that the string resources are loaded. If the list is missing the
    // menu stays empty and is not opened.
    LoadStringRes();
    if (JsonNode *list = GetStringRes(QStringLiteral("shortcut_list")))
        for (const auto &item : list->items()) {
            const QString entry = item->toText();
            // An entry that is just a dash, with or without blanks around it, becomes a separator
            // line.
            if (entry.trimmed() == QLatin1String("-")) {
                menu->addSeparator();
                continue;
            }
            // The visible text is translated, while the untranslated entry is kept as the action's
            // data. The comparison with "Select File..." further down needs the original text and
            // would fail on a translated one.
            QAction *a = menu->addAction(f.Lang(entry));
            a->setData(entry);
            QPointer<TFmBindBase> self(&f);
            // popup() returns at once and the choice comes later, so the frame is guarded. The
            // action belongs to the menu and the menu to the button, so both are still there when
            // the signal arrives.
            QObject::connect(a, &QAction::triggered, menu, [self, a, button] {
                if (!self)
                    return;
                const QString tag = a->data().toString().trimmed();
                if (tag.isEmpty())
                    return;
                // An ordinary entry is itself the target and goes into the path as it stands, with
                // blanks trimmed; only the two select entries ask for a path.
                QString target = tag;
                if (tag == QLatin1String("Select File...") || tag == QLatin1String("Select Folder...")) {
                    const bool folder = tag == QLatin1String("Select Folder...");
                    target = self->Host ? self->Host->ChooseFile(button, self->Lang(tag), folder) : QString();
                    if (target.isEmpty())
                        return; // cancelled: the path stays
                    // A chosen file goes through GetShortPath, whereas a folder keeps the path as
                    // the host gave it.
                    if (!folder)
                        target = GetShortPath(target);
                }
                if (auto *path = rowOf<QLineEdit>(*self, "Target"))
                    path->setText(target); // writes "Path"
            });
        }
    // Opens 5 pixels below the button, aligned with its left edge.
    if (!menu->isEmpty())
        menu->popup(button->mapToGlobal(QPoint(0, button->height() + 5)));
}

// shortcutTargetMenu finds the "Target" row by its label, and that row's binding writes Path, so
// the label must not change alone.
const TFrameRows &shortcutRows()
{
    static const TFrameRows rows = {
        {.label = "Icon", .widget = TRowWidget::Picture, .path = "Icon", .source = TRowSource::Object},
        {.label = "Select Target...", .widget = TRowWidget::Button, .handler = shortcutTargetMenu},
        {.label = "Target", .widget = TRowWidget::Edit, .path = "Path", .source = TRowSource::Object},
        {.label = "Display Name", .widget = TRowWidget::Edit, .path = "DisplayName", .source = TRowSource::Object},
        {.label = "Param", .widget = TRowWidget::Edit, .path = "Param", .source = TRowSource::Object},
        {.label = "Run Style", .widget = TRowWidget::List, .path = "Showcmd", .items = "Hide,Show,Minimized,Maximized",
         .source = TRowSource::Object},
    };
    return rows;
}

// The weather source's pictures, one row per weather, named as the source's
// properties.
const char *const WeatherIcons[] = {"sun",  "sun_cloudy", "cloudy", "haze", "fog",        "windy",
                                    "rain", "lightning",  "snow",   "moon", "moon_cloudy"};

TFrameRow weatherIconRow(const char *name)
{
    // One name serves as label, property path, file name of the fallback picture and key for
    // rowOf. For "snow" the fallback is Images/Weather/snow.png under ResPath(). The path is put
    // together when the picture is asked for, not when the table is built.
    const QString n = QString::fromLatin1(name);
    return {.label = n, .widget = TRowWidget::Picture, .path = n, .source = TRowSource::Object,
            .fallbackPicture = [n] { return ResPath() + QStringLiteral("Images/Weather/") + n + QStringLiteral(".png"); }};
}

// Fills the picture rows from one folder by file name, going through the rows so that their
// bindings write the properties.
void weatherIconsFromFolder(TFmBindBase &f, QWidget *button)
{
    if (!f.Host)
        return;
    const QString folder = f.Host->ChooseFile(button, f.Lang(QStringLiteral("Select weather icons folder")), true);
    // Covers a cancelled dialog and an answer that is not an existing folder; the icons stay as
    // they are.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return;
    for (const char *name : WeatherIcons) {
        const QString file = QDir(folder).filePath(QString::fromLatin1(name) + QStringLiteral(".png"));
        // A folder may hold only some of the pictures. A weather without its file, say no fog.png,
        // keeps the icon it has.
        if (!QFileInfo(file).isFile())
            continue;
        if (auto *row = rowOf<TPictureBox>(f, name))
            row->setSrc(GetShortPath(file)); // used where it is, not copied
    }
}

const TFrameRows &weatherRows()
{
    // The table is put together by a lambda that is called on the spot and runs once, at the first
    // use: two switches, then one picture row for each name in WeatherIcons, then the button. A
    // name added to that array gets its row and its place in the folder import without further
    // changes, provided the source has a property of that name.
    static const TFrameRows rows = [] {
        TFrameRows r = {
            {.label = "Metric Unit(\u00b0C)", .widget = TRowWidget::Switch, .path = "IsMetric",
             .source = TRowSource::Object, .name = "Metric"},
            {.label = "Auto location", .widget = TRowWidget::Switch, .path = "IsAutoLocation",
             .source = TRowSource::Object, .shownFor = [](QObject *) { return false; }},
        };
        for (const char *name : WeatherIcons)
            r.push_back(weatherIconRow(name));
        r.push_back({.label = "Auto select...", .widget = TRowWidget::Button, .handler = weatherIconsFromFolder});
        return r;
    }();
    return rows;
}

// ---- frame factories ------------------------------------------------------------

TFrameClass yconFrame(const char *name, const char *caption, bool expanded, const TFrameRows *rows = nullptr,
                 std::function<bool(const RShownObj &)> applies = {},
                 std::function<QString(const RShownObj &)> captionFor = {}, bool ownRule = false)
{
    // The spec copies the texts and takes over the rules but holds only the address of the rows.
    // The creation lambda captures the whole spec by value, so a frame can be made long after this
    // call has returned. Nothing is built here; making the widget is left to whoever calls the
    // lambda.
    TRowFrameSpec spec{QString::fromLatin1(name), QString::fromLatin1(caption), std::move(applies), rows,
                       std::move(captionFor), ownRule};
    return {spec.name, spec.caption, expanded, [spec] { return new TFmYConRows(spec); }};
}

TFrameClass yobjFrame(const char *name, const char *caption, bool expanded, const TFrameRows *rows,
                 std::function<bool(const RShownObj &)> applies)
{
    // Works like yconFrame but makes a TFmYObjRows, for theme objects that need not be a visual
    // control, such as data sources. It passes no caption rule and no rule of its own.
    TRowFrameSpec spec{QString::fromLatin1(name), QString::fromLatin1(caption), std::move(applies), rows, {}, false};
    return {spec.name, spec.caption, expanded, [spec] { return new TFmYObjRows(spec); }};
}

// Frames of a kind's own members, shown for the kinds that list them.
TFrameClass yconKindFrame(const char *name, const char *caption, bool expanded, const TFrameRows *rows,
                          std::function<QString(const RShownObj &)> captionFor = {})
{
    // The name is used twice, as the frame's own name and as the entry looked up in the kind's
    // descriptor, so renaming a frame here also means changing the descriptors that list it.
    return yconFrame(name, caption, expanded, rows, listedByKind(name), std::move(captionFor));
}

TFrameClass yobjKindFrame(const char *name, const char *caption, bool expanded, const TFrameRows *rows)
{
    // The counterpart of yconKindFrame for data sources, with the same double use of the name.
    return yobjFrame(name, caption, expanded, rows, listedByKind(name));
}

TFrameClass bindFrame(const char *name, const char *caption, bool expanded, std::function<bool(const RShownObj &)> applies,
                 std::function<QString(const RShownObj &)> captionFor = {}, const TFrameRows *rows = nullptr)
{
    // Makes a TFmBindRows, which sits outside the theme-object bases. It serves the theme
    // information and the setting page, so the applies rule passed in has to pick out the object's
    // type.
    TRowFrameSpec spec{QString::fromLatin1(name), QString::fromLatin1(caption), std::move(applies), rows,
                       std::move(captionFor), false};
    return {spec.name, spec.caption, expanded, [spec] { return new TFmBindRows(spec); }};
}

TFrameClass effectFrame(const char *name, const char *effectClass, const char *caption, const TFrameRows *rows)
{
    // No applies rule is given, because an effect frame is chosen by the class name handed to
    // TFmEfRows. That name has to equal the effect's registered class exactly; a related class
    // does not count. Effect frames always start expanded.
    TRowFrameSpec spec{QString::fromLatin1(name), QString::fromLatin1(caption), {}, rows, {}, false};
    const QString cls = QString::fromLatin1(effectClass);
    return {spec.name, spec.caption, true, [spec, cls] { return new TFmEfRows(spec, cls); }};
}

// ---- effect rows ----------------------------------------------------------------

TFrameRow spinTrack(const char *label, const char *path, double min, double max, double step, int decimals)
{
    // This and the two helpers below fix the source to Effect, so path names a property of the
    // edited effect and not of the object that carries it.
    return {.label = label, .widget = TRowWidget::SpinTrack, .path = path, .min = min, .max = max, .step = step,
            .decimals = decimals, .source = TRowSource::Effect};
}

TFrameRow spin(const char *label, const char *path, double min, double max, double step = 1, int decimals = 0)
{
    // With the defaults the box takes whole numbers in steps of 1.
    return {.label = label, .widget = TRowWidget::Spin, .path = path, .min = min, .max = max, .step = step,
            .decimals = decimals, .source = TRowSource::Effect};
}

TFrameRow colour(const char *label, const char *path)
{
    return {.label = label, .widget = TRowWidget::Color, .path = path, .source = TRowSource::Effect};
}

// Used for both the glow and the inner glow frame, so a change here reaches both effects.
const TFrameRows &glowRows()
{
    static const TFrameRows rows = {colour("Color", "GlowColor"), spinTrack("Opacity", "Opacity", 0, 1, 0.1, 2),
                                    spinTrack("Softness", "Softness", 0, 9, 0.1, 1)};
    return rows;
}

// Distance and direction may be negative, so a shadow can be given either way round; both take
// whole numbers.
const TFrameRows &shadowRows()
{
    static const TFrameRows rows = {colour("Color", "ShadowColor"), spin("Distance", "Distance", -9999, 9999),
                                    spin("Direction", "Direction", -999, 999),
                                    spinTrack("Opacity", "Opacity", 0, 1, 0.1, 2),
                                    spinTrack("Softness", "Softness", 0, 9, 0.1, 1)};
    return rows;
}

// The direction has an extra handler that asks the designer to redraw, besides the binding that
// writes the value.
const TFrameRows &scaleRows()
{
    static const TFrameRows rows = {
        spin("Scale Percent(%)", "Size", 0, 999999),
        {.label = "Direction", .widget = TRowWidget::List, .path = "Direction", .items = "Center,Top,Bottom,Left,Right",
         .source = TRowSource::Effect,
         .handler = [](TFmBindBase &frame, QWidget *) { frame.InvalideDesigner(); }},
    };
    return rows;
}

const TFrameRows &blurRows()
{
    static const TFrameRows rows = {spinTrack("Softness", "Softness", 0, 9, 0.1, 1)};
    return rows;
}

// Shared by the radial and the box blur. The range starts at 0.01, so an amount of 0 cannot be
// set.
const TFrameRows &amountBlurRows()
{
    static const TFrameRows rows = {spinTrack("BlurAmount", "BlurAmount", 0.01, 10, 0.01, 2)};
    return rows;
}

const TFrameRows &directionalBlurRows()
{
    static const TFrameRows rows = {spinTrack("BlurAmount", "BlurAmount", 0.01, 10, 0.01, 2),
                                    spinTrack("Angle", "Angle", 0, 360, 1, 0)};
    return rows;
}

// Length takes a value from 0 to 1 with two decimals, unlike the offset, which is a whole number
// and may be negative.
const TFrameRows &reflectionRows()
{
    static const TFrameRows rows = {spin("Offset", "Offset", -9999, 9999), spin("Length", "Length", 0, 1, 0.1, 2),
                                    spinTrack("Opacity", "Opacity", 0, 1, 0.1, 2)};
    return rows;
}

// The label is "Hue" but the property is spelled "hue", in lower case.
const TFrameRows &hueRows()
{
    static const TFrameRows rows = {spinTrack("Hue", "hue", -1, 1, 0.01, 2)};
    return rows;
}

// The ranges have different middles: 0 for the brightness, which runs from -1 to 1, and 1 for the
// contrast, which runs from 0 to 2.
const TFrameRows &contrastRows()
{
    static const TFrameRows rows = {spinTrack("Brightness", "Brightness", -1, 1, 0.1, 2),
                                    spinTrack("Contrast", "Contrast", 0, 2, 0.1, 2)};
    return rows;
}

// An empty table for an effect without settings of its own. The monochrome frame then shows just
// what its base puts there, the enabled switch and the trigger list.
const TFrameRows &noRows()
{
    static const TFrameRows rows;
    return rows;
}

const TFrameRows &pixelateRows()
{
    static const TFrameRows rows = {spinTrack("Pixel blocks count", "BlockCount", 2, 1000, 1, 0)};
    return rows;
}

// Shared by the paper sketch and the pencil stroke frames.
const TFrameRows &brushRows()
{
    static const TFrameRows rows = {spinTrack("BrushSize", "brushSize", 1, 19, 1, 0)};
    return rows;
}

const TFrameRows &waveRows()
{
    static const TFrameRows rows = {spinTrack("Time", "time", 0, 2048, 1, 0),
                                    spinTrack("WaveSize", "waveSize", 32, 256, 1, 0)};
    return rows;
}

} // namespace

namespace {

// A static inside a function is created at its first use, so a registration made during program
// start finds it ready whatever the order in which source files are initialised.
std::vector<TFrameClass> &commandFrames()
{
    static std::vector<TFrameClass> frames;
    return frames;
}

} // namespace

// Gives the fixed frames first and the registered command frames after them. The fixed list is
// built once; the joined copy is kept apart so that later registrations can still be added.
const std::vector<TFrameClass> &PropertyFrameClasses()
{
    static const std::vector<TFrameClass> frames = {
        bindFrame("TFmThemeInfo", "Theme Information", true,
             [](const RShownObj &s) { return qobject_cast<TvtThemeInfo *>(s.obj()) != nullptr; }, {},
             &themeInfoRows()),
        yconFrame("TFmWallp", "Background", true, &wallpaperRows(), isWallpaper,
             [](const RShownObj &s) {
                 // The wallpaper named "layout", in any letter case, is captioned as the theme's
                 // background and each other one as a page's. Without an object the page caption
                 // is used.
                 return s.obj() && s.obj()->objectName().compare(QLatin1String("layout"), Qt::CaseInsensitive) == 0
                            ? QStringLiteral("Theme Background")
                            : QStringLiteral("Page Background");
             },
             true),
        bindFrame("TFmSettingPage", "Setting Page", true,
             [](const RShownObj &s) { return qobject_cast<TSettingPage *>(s.obj()) != nullptr; }, {},
             &settingPageRows()),
        yconFrame("TfmPos", "Position", true, &posRows()),
        yobjFrame("TFmYDsBase", "Data Source", true, &dataSourceRows(),
             [](const RShownObj &s) { return qobject_cast<TvtDataSource *>(s.obj()) != nullptr; }),
        yconKindFrame("TFmImage", "Image", true, &imageRows(),
             [](const RShownObj &s) { return IsKind(s.obj(), "GIF") ? QStringLiteral("GIF Image") : QStringLiteral("Image"); }),
        yconKindFrame("TFmImageAlign", "Image Align", false, &imageAlignRows()),
        yconKindFrame("TFmSpectrum", "Spectrum", true, &spectrumRows()),
        yconKindFrame("TFmSwimLayer", "Swimlayer setting", true, &swimRows()),
        yconKindFrame("TFmAnimateImage", "Animate image", true, &animateImageRows()),
        yconKindFrame("TFmAnimateImageSetting", "Animate Setting", true, &animateSettingRows()),
        yconKindFrame("TFmOverlayImg", "Overlay image", false, &overlayRows()),
        yconKindFrame("TfmText", "Text", true, &textRows()),
        yconKindFrame("TFmTextFormat", "Format", false, &textFormatRows()),
        yconFrame("TFmConComm", "Common", false, &commonRows()),
        yconFrame("TFmRotation", "Rotation", false, &rotationRows()),
        yobjKindFrame("TFmDsDateTime", "DateTime", true, &dateTimeRows()),
        yobjKindFrame("TFmDsWeather", "Weather", true, &weatherRows()),
        yobjKindFrame("TFmDsShortcut", "Shortcut", true, &shortcutRows()),
        yobjKindFrame("TFmSpectrumData", "Spectrum DataSource", true, &spectrumDataRows()),
        yconFrame("TFmBackground", "Background", false, &backgroundRows()),
        yconFrame("TFmConAlign", "Align", false, &alignRows()),
        yconKindFrame("TFMLayer3DRotationAngle", "3D Rotation Angle", true, &layer3DRows()),
        {QStringLiteral("TFmConMenu"), QStringLiteral("Popup menu"), false, [] { return new TFmConMenu; }},
        yconFrame("TFmConOthers", "Others", false, &othersRows()),
    };
    static std::vector<TFrameClass> all;
    // Joins the lists at the first call and again whenever the total number of frames differs; the
    // test looks at counts, not contents. A rebuild replaces the elements of the vector handed out
    // earlier, so pointers and iterators into it must not be kept across a later registration.
    if (all.size() != frames.size() + commandFrames().size()) {
        all = frames;
        all.insert(all.end(), commandFrames().begin(), commandFrames().end());
    }
    return all;
}

void RegisterCommandFrames(std::vector<TFrameClass> frames)
{
    // Replaces the earlier set instead of adding to it, so one call has to bring the complete list
    // of command frames.
    commandFrames() = std::move(frames);
}

// Ties each effect class to its frame. The entries stand in the same order as in EffectClassOrder,
// and a new effect needs an entry in both. The captions are written by hand and can differ from
// EffectMenuText: "TBlurEffect" has the caption "GaussianBlur" here, whereas that function gives
// "Blur".
const std::vector<TFrameClass> &EffectFrameClasses()
{
    static const std::vector<TFrameClass> frames = {
        effectFrame("TFmGlowEffect", "TGlowEffect", "Glow", &glowRows()),
        effectFrame("TFmInnerGlowEffect", "TInnerGlowEffect", "InnerGlow", &glowRows()),
        effectFrame("TFmShadowEffect", "TShadowEffect", "Shadow", &shadowRows()),
        effectFrame("TFmScaleEffect", "TScaleEffect", "Scale", &scaleRows()),
        effectFrame("TFmBlurEffect", "TBlurEffect", "GaussianBlur", &blurRows()),
        effectFrame("TFmRadialBlurEffect", "TRadialBlurEffect", "RadialBlur", &amountBlurRows()),
        effectFrame("TFmBoxBlurEffect", "TBoxBlurEffect", "BoxBlur", &amountBlurRows()),
        effectFrame("TFmDirectionalBlurEffect", "TDirectionalBlurEffect", "DirectionalBlur", &directionalBlurRows()),
        effectFrame("TFmReflectionEffect", "TReflectionEffect", "Reflection", &reflectionRows()),
        effectFrame("TFmHueAdjustEffect", "THueAdjustEffect", "HueAdjust", &hueRows()),
        effectFrame("TFmContrastEffect", "TContrastEffect", "Contrast", &contrastRows()),
        effectFrame("TFmMonochromeEffect", "TMonochromeEffect", "Monochrome", &noRows()),
        effectFrame("TFmPixelateEffect", "TPixelateEffect", "Pixelate", &pixelateRows()),
        effectFrame("TFmPaperSketchEffect", "TPaperSketchEffect", "PaperSketch", &brushRows()),
        effectFrame("TFmPencilStrokeEffect", "TPencilStrokeEffect", "PencilStroke", &brushRows()),
        effectFrame("TFmWaveEffect", "TWaveEffect", "Wave", &waveRows()),
    };
    return frames;
}

// The class names must match those passed to effectFrame above letter for letter, since both name
// the same registered classes.
const QStringList &EffectClassOrder()
{
    static const QStringList order = {
        "TGlowEffect",        "TInnerGlowEffect",       "TShadowEffect",     "TScaleEffect",
        "TBlurEffect",        "TRadialBlurEffect",      "TBoxBlurEffect",    "TDirectionalBlurEffect",
        "TReflectionEffect",  "THueAdjustEffect",       "TContrastEffect",   "TMonochromeEffect",
        "TPixelateEffect",    "TPaperSketchEffect",     "TPencilStrokeEffect", "TWaveEffect",
    };
    return order;
}

QString EffectMenuText(const QString &className)
{
    // Drops the first letter whatever it is, then the first "Effect" with its 6 letters:
    // "TInnerGlowEffect" becomes "InnerGlowEffect" and then "InnerGlow". A name without "Effect"
    // loses only its first letter, and an empty name stays empty.
    QString t = className.mid(1);
    const int at = t.indexOf(QLatin1String("Effect"));
    if (at >= 0)
        t.remove(at, 6);
    return t;
}

} // namespace vt::frames
