#include "designer/frames/FrameRegistry.h"

#include "designer/frames/RowBuilder.h"
#include "datasources/DataSource.h"
#include "platform/ui/Control.h"
#include "scene/Actions.h"
#include "scene/KindRegistry.h"
#include "scene/controls/VtImage.h"
#include "scene/controls/VtViewPager.h"
#include "themes/SettingPage.h"
#include "themes/ThemeInfo.h"

namespace vt::frames {

namespace {

// ---- which objects a frame applies to ---------------------------------------

bool isCommand(const RShownObj &s, const char *key)
{
    const scene::TYCommand *c = s.cmd();
    return c && c->cmd.trimmed().toLower() == QLatin1String(key);
}

std::function<bool(const RShownObj &)> kinds(std::initializer_list<const char *> list)
{
    std::vector<const char *> v(list);
    return [v](const RShownObj &s) {
        for (const char *k : v)
            if (IsKind(s.obj(), k))
                return true;
        return false;
    };
}

std::function<bool(const RShownObj &)> command(const char *key)
{
    return [key](const RShownObj &s) { return isCommand(s, key); };
}

bool isWallpaper(const RShownObj &s)
{
    return qobject_cast<scene::TvtWallpaperImage *>(s.obj()) != nullptr;
}

// ---- rows ---------------------------------------------------------------------

bool hasAutoSize(QObject *obj)
{
    for (const char *k : {"Image", "Text", "AnimateImage", "GIF"})
        if (IsKind(obj, k))
            return true;
    return false;
}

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
                 if (frame.PropBD && frame.Obj) {
                     frame.PropBD->Notify(frame.Obj, QStringLiteral("Width"));
                     frame.PropBD->Notify(frame.Obj, QStringLiteral("Height"));
                 }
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

const TFrameRows &layer3DRows()
{
    static const TFrameRows rows = {
        {.label = "Vert 3D Flip", .widget = TRowWidget::SpinTrack, .path = "RotationAngle.X", .min = 0, .max = 360},
        {.label = "Horz 3D Flip", .widget = TRowWidget::SpinTrack, .path = "RotationAngle.Y", .min = 0, .max = 360},
        {.label = "Z axis", .widget = TRowWidget::SpinTrack, .path = "Z_axis", .min = -999, .max = 999},
    };
    return rows;
}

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

// ---- frame factories ------------------------------------------------------------

TFrameClass yconFrame(const char *name, const char *caption, bool expanded, const TFrameRows *rows = nullptr,
                 std::function<bool(const RShownObj &)> applies = {},
                 std::function<QString(const RShownObj &)> captionFor = {}, bool ownRule = false)
{
    TRowFrameSpec spec{QString::fromLatin1(name), QString::fromLatin1(caption), std::move(applies), rows,
                       std::move(captionFor), ownRule};
    return {spec.name, spec.caption, expanded, [spec] { return new TFmYConRows(spec); }};
}

TFrameClass yobjFrame(const char *name, const char *caption, bool expanded, const TFrameRows *rows,
                 std::function<bool(const RShownObj &)> applies)
{
    TRowFrameSpec spec{QString::fromLatin1(name), QString::fromLatin1(caption), std::move(applies), rows, {}, false};
    return {spec.name, spec.caption, expanded, [spec] { return new TFmYObjRows(spec); }};
}

TFrameClass bindFrame(const char *name, const char *caption, bool expanded, std::function<bool(const RShownObj &)> applies,
                 std::function<QString(const RShownObj &)> captionFor = {})
{
    TRowFrameSpec spec{QString::fromLatin1(name), QString::fromLatin1(caption), std::move(applies), nullptr,
                       std::move(captionFor), false};
    return {spec.name, spec.caption, expanded, [spec] { return new TFmBindRows(spec); }};
}

TFrameClass effectFrame(const char *name, const char *effectClass, const char *caption, const TFrameRows *rows)
{
    TRowFrameSpec spec{QString::fromLatin1(name), QString::fromLatin1(caption), {}, rows, {}, false};
    const QString cls = QString::fromLatin1(effectClass);
    return {spec.name, spec.caption, true, [spec, cls] { return new TFmEfRows(spec, cls); }};
}

// ---- effect rows ----------------------------------------------------------------

TFrameRow spinTrack(const char *label, const char *path, double min, double max, double step, int decimals)
{
    return {.label = label, .widget = TRowWidget::SpinTrack, .path = path, .min = min, .max = max, .step = step,
            .decimals = decimals, .source = TRowSource::Effect};
}

TFrameRow spin(const char *label, const char *path, double min, double max, double step = 1, int decimals = 0)
{
    return {.label = label, .widget = TRowWidget::Spin, .path = path, .min = min, .max = max, .step = step,
            .decimals = decimals, .source = TRowSource::Effect};
}

TFrameRow colour(const char *label, const char *path)
{
    return {.label = label, .widget = TRowWidget::Color, .path = path, .source = TRowSource::Effect};
}

const TFrameRows &glowRows()
{
    static const TFrameRows rows = {colour("Color", "GlowColor"), spinTrack("Opacity", "Opacity", 0, 1, 0.1, 2),
                                    spinTrack("Softness", "Softness", 0, 9, 0.1, 1)};
    return rows;
}

const TFrameRows &shadowRows()
{
    static const TFrameRows rows = {colour("Color", "ShadowColor"), spin("Distance", "Distance", -9999, 9999),
                                    spin("Direction", "Direction", -999, 999),
                                    spinTrack("Opacity", "Opacity", 0, 1, 0.1, 2),
                                    spinTrack("Softness", "Softness", 0, 9, 0.1, 1)};
    return rows;
}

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

const TFrameRows &reflectionRows()
{
    static const TFrameRows rows = {spin("Offset", "Offset", -9999, 9999), spin("Length", "Length", 0, 1, 0.1, 2),
                                    spinTrack("Opacity", "Opacity", 0, 1, 0.1, 2)};
    return rows;
}

const TFrameRows &hueRows()
{
    static const TFrameRows rows = {spinTrack("Hue", "hue", -1, 1, 0.01, 2)};
    return rows;
}

const TFrameRows &contrastRows()
{
    static const TFrameRows rows = {spinTrack("Brightness", "Brightness", -1, 1, 0.1, 2),
                                    spinTrack("Contrast", "Contrast", 0, 2, 0.1, 2)};
    return rows;
}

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

const std::vector<TFrameClass> &PropertyFrameClasses()
{
    static const std::vector<TFrameClass> frames = {
        bindFrame("TFmThemeInfo", "Theme Information", true,
             [](const RShownObj &s) { return qobject_cast<TvtThemeInfo *>(s.obj()) != nullptr; }),
        yconFrame("TFmWallp", "Background", true, nullptr, isWallpaper,
             [](const RShownObj &s) {
                 return s.obj() && s.obj()->objectName().compare(QLatin1String("layout"), Qt::CaseInsensitive) == 0
                            ? QStringLiteral("Theme Background")
                            : QStringLiteral("Page Background");
             },
             true),
        bindFrame("TFmSettingPage", "Setting Page", true,
             [](const RShownObj &s) { return qobject_cast<TSettingPage *>(s.obj()) != nullptr; }),
        yconFrame("TfmPos", "Position", true, &posRows()),
        yobjFrame("TFmYDsBase", "Data Source", true, nullptr,
             [](const RShownObj &s) { return qobject_cast<TvtDataSource *>(s.obj()) != nullptr; }),
        yconFrame("TFmImage", "Image", true, nullptr, kinds({"Image", "GIF"}),
             [](const RShownObj &s) { return IsKind(s.obj(), "GIF") ? QStringLiteral("GIF Image") : QStringLiteral("Image"); }),
        yconFrame("TFmImageAlign", "Image Align", false, nullptr, kinds({"Image"})),
        yconFrame("TFmSpectrum", "Spectrum", true, nullptr, kinds({"Spectrum"})),
        yconFrame("TFmSwimLayer", "Swimlayer setting", true, nullptr, kinds({"SwimLayer"})),
        yconFrame("TFmAnimateImage", "Animate image", true, nullptr, kinds({"AnimateImage"})),
        yconFrame("TFmAnimateImageSetting", "Animate Setting", true, nullptr, kinds({"AnimateImage"})),
        yconFrame("TFmOverlayImg", "Overlay image", false, nullptr, kinds({"Image", "GIF", "AnimateImage"})),
        yconFrame("TfmText", "Text", true, nullptr, kinds({"Text"})),
        yconFrame("TFmTextFormat", "Format", false, nullptr, kinds({"Text"})),
        yconFrame("TFmConComm", "Common", false, &commonRows()),
        yconFrame("TFmRotation", "Rotation", false),
        yobjFrame("TFmDsDateTime", "DateTime", true, &dateTimeRows(), kinds({"DateTimeData"})),
        yobjFrame("TFmDsWeather", "Weather", true, nullptr, kinds({"WeatherData"})),
        yobjFrame("TFmDsShortcut", "Shortcut", true, nullptr, kinds({"ShortcutData"})),
        yobjFrame("TFmSpectrumData", "Spectrum DataSource", true, &spectrumDataRows(), kinds({"SpectrumData"})),
        yconFrame("TFmBackground", "Background", false),
        yconFrame("TFmConAlign", "Align", false, &alignRows()),
        yconFrame("TFMLayer3DRotationAngle", "3D Rotation Angle", true, &layer3DRows(), kinds({"Layer3D"})),
        yobjFrame("TFmConMenu", "Popup menu", false, nullptr,
             [](const RShownObj &s) { return scene::GetYControlBase(s.obj()) != nullptr; }),
        yconFrame("TFmConOthers", "Others", false, &othersRows()),
        bindFrame("TFmCmd", "Command", true, [](const RShownObj &s) { return s.cmd() != nullptr; }),
        bindFrame("TFmChangeProperty", "Change Property", true, command("changeproperty")),
        bindFrame("TFmCmdFlip3D", "Flip3D", true, command("flip3d")),
        bindFrame("TFmCmdMoveZ", "Move Z axis", true, command("movez")),
        bindFrame("TFmCmdResize", "Resize", true, command("resize")),
        bindFrame("TFmCmdScale", "Scale", true, command("scale")),
        bindFrame("TFmCmdScript", "Script", true, command("script")),
        bindFrame("TFmCmdRotation", "Rotation", true, command("rotation")),
        bindFrame("TFmCmdMove", "Move", true, command("move")),
        bindFrame("TFmCmdChangeVisible", "Change Visible", true, command("changevisible")),
    };
    return frames;
}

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
    QString t = className.mid(1);
    const int at = t.indexOf(QLatin1String("Effect"));
    if (at >= 0)
        t.remove(at, 6);
    return t;
}

} // namespace vt::frames
