/*
 * Draws a background, border and corners for a control and exchanges them with the layout.
 * SetProperty looks a member up in a table whose entries parse the value and pass it to a setter
 * or a brush; names or values it cannot use go on to YControlBase. The brushes are made on first
 * use, and the paint handlers skip one that was not made. Setters repaint the control directly,
 * while a brush reports its changes through PaintChanged. Radii and border thickness also pass
 * through the scale table when the window is resized.
 */
#include "scene/kinds/YRectangleBase.h"

#include "foundation/ControlDrawing.h"
#include "foundation/JsonRoutines.h"
#include "foundation/Paths.h"
#include "foundation/ValueText.h"
#include "platform/json/JsonNode.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CheckedNumber.h"
#include "platform/ui/Control.h"
#include "scene/ControlCommands.h"
#include "scene/controls/VtControls.h"

#include <QFileInfo>

#include <cmath>
#include <functional>

namespace vt::scene {

using namespace vt::ui;
using namespace vt::ui::canvas;

namespace {

QString colourText(const QColor &c)
{
    return AlphaColorToText(c.rgba());
}

QColor textColour(const QVariant &v, AlphaColor fallback)
{
    return QColor::fromRgba(TextToColorTrim(v.toString(), fallback));
}

// Leaves out untouched and returns false when the value is no number or CheckedNumber gives none;
// SetProperty then hands the member to the base.
bool readReal(const QVariant &v, double &out)
{
    double d = 0;
    if (v.typeId() != QMetaType::QString) {
        bool ok = false;
        d = v.toDouble(&ok);
        if (!ok)
            return false;
    } else if (!TryTextToFloat(v.toString().trimmed(), d)) {
        return false;
    }
    const std::optional<double> c = CheckedNumber(d, -kMaxCoordinate, kMaxCoordinate, u"rectangle member");
    if (!c)
        return false;
    out = *c;
    return true;
}

// Rounds only after readReal has applied its bounds, since converting a double beyond the range of
// qint64 is undefined in C++.
bool readWhole(const QVariant &v, qint64 &out)
{
    double d = 0;
    if (!readReal(v, d))
        return false;
    out = qint64(RoundHalfEven(d));
    return true;
}

using Apply = std::function<bool(const QVariant &)>;

// A whole number that must name a value of the enumeration E: anything else
// is refused here (and logged) rather than cast into it.
template <class E>
Apply wholeEnum(const QString &name, std::function<void(E)> set)
{
    // False means "not a number" and sends the member to the base. A number that names no value
    // returns true: the member is used up and the old setting stays. The name is captured as a
    // trimmed copy, so the lambda does not depend on the caller's string.
    return [set, what = name.trimmed()](const QVariant &x) {
        qint64 i = 0;
        if (!readWhole(x, i))
            return false;
        if (const std::optional<E> e = CheckedEnum<E>(i, what))
            set(*e);
        return true;
    };
}

// A size that cannot be negative (a radius, a border's thickness).
double notNegative(double d)
{
    return d < 0 ? 0 : d;
}

// One brush's members under a prefix ("background", "border"), shared by
// the reader and the writer so that the two never disagree.
struct BrushMembers
{
    const char *prefix;
    AlphaColor colourDefault;
};

} // namespace

struct YRectangleBase::RBackground
{
    // Belongs to the behaviour as its QObject parent; the struct only points to it and does not
    // delete it.
    Brush *brush;
    KeptShape shape;
};

struct YRectangleBase::RBorder
{
    StrokeBrush *brush;
    KeptShape shape;
};

YRectangleBase::YRectangleBase(QObject *aOwner, QObject *aObj)
    : YControlBase(aOwner, aObj), m_sides(kAllSides), m_corners(kAllCorners)
{
}

// Defined here, below RBackground and RBorder, because a smart pointer such as std::unique_ptr can
// delete its object only where the type is complete.
YRectangleBase::~YRectangleBase() = default;

// Makes the brush on the first call, even from a const method, hence the const_cast. It starts as
// kind None with opaque white, matching the defaults in SavePropertys, so asking for it does not
// change what is saved.
Brush *YRectangleBase::Background() const
{
    if (!m_background) {
        auto *self = const_cast<YRectangleBase *>(this);
        auto *brush = new Brush(BrushKind::None, QColor::fromRgba(0xFFFFFFFFu), self);
        m_background.reset(new RBackground{brush, {}});
        connect(brush, &SubObject::changed, self, [self, brush] { self->PaintChanged(brush); });
        // A background picture that cannot be shown shows nothing.
        Bitmap *backgroundBitmap = brush->bitmap()->bitmap();
        // Loading finishes later, so failure can only be handled here: the bitmap shrinks to a
        // single pixel.
        connect(backgroundBitmap, &Bitmap::loaded, self, [backgroundBitmap](bool ok) {
            if (!ok)
                backgroundBitmap->setSize(1, 1);
        });
    }
    return m_background->brush;
}

StrokeBrush *YRectangleBase::Border() const
{
    if (!m_border) {
        auto *self = const_cast<YRectangleBase *>(this);
        auto *brush = new StrokeBrush(BrushKind::None, QColor::fromRgba(0xFF000000u), self);
        // Hands over a thickness that was scaled before the brush existed. It is set before the
        // signal is connected, so it causes no PaintChanged.
        brush->setThickness(m_borderThickness);
        m_border.reset(new RBorder{brush, {}});
        connect(brush, &SubObject::changed, self, [self, brush] { self->PaintChanged(brush); });
    }
    return m_border->brush;
}

const KeptShape &YRectangleBase::BackgroundShape() const
{
    // A shared empty shape lets a reference be returned without making a brush just to look at it.
    static const KeptShape none;
    return m_background ? m_background->shape : none;
}

const KeptShape &YRectangleBase::BorderShape() const
{
    static const KeptShape none;
    return m_border ? m_border->shape : none;
}

void YRectangleBase::repaintControl()
{
    if (Control *c = con())
        c->repaint();
}

void YRectangleBase::SetCorners(vt::ui::Corners v)
{
    if (v == m_corners)
        return;
    m_corners = v;
    repaintControl();
}

void YRectangleBase::SetCornerType(vt::ui::CornerType v)
{
    if (v == m_cornerType)
        return;
    m_cornerType = v;
    repaintControl();
}

void YRectangleBase::SetxRadius(float v)
{
    // Differences up to 0.0001 count as equal, which spares a repaint for float noise: 5 to
    // 5.00005 changes nothing.
    if (std::fabs(v - m_xRadius) <= 0.0001f)
        return;
    m_xRadius = v;
    repaintControl();
}

void YRectangleBase::SetyRadius(float v)
{
    if (std::fabs(v - m_yRadius) <= 0.0001f)
        return;
    m_yRadius = v;
    repaintControl();
}

// Unlike the "background.bitmap.src" member, this setter ignores a repeated path and clears the
// picture when no file is found.
void YRectangleBase::SetBackgroundBitmapSrc(const QString &v)
{
    if (v == m_bitmapSrc)
        return;
    m_bitmapSrc = v;
    const QString file = ThemeFileToRead(ThemeRead::Picture, FullPath(v));
    Bitmap *bmp = Background()->bitmap()->bitmap();
    if (!file.isEmpty())
        bmp->loadFromFileLater(file);
    else
        bmp->setSize(1, 1);
}

void YRectangleBase::LoadPropertys()
{
    // The base load has to come first, so that the copy below takes the loaded background and not
    // the initial one.
    YControlBase::LoadPropertys();
    // The content layer carries the background of a 3D layer.
    if (auto *layer = qobject_cast<TVtLayer3D *>(con()))
        if (TLayer3DContent *content = layer->Content())
            content->fill()->assign(Background());
}

void YRectangleBase::SetProperty(const QString &n, const QVariant &v)
{
    if (!con())
        return;
    // The brushes are made only when a member of theirs is set.
    const auto bg = [this] { return Background(); };
    const auto bd = [this] { return Border(); };
    const auto real = [](std::function<void(double)> set) -> Apply {
        return [set](const QVariant &x) {
            double d = 0;
            if (!readReal(x, d))
                return false;
            set(d);
            return true;
        };
    };
    const auto colour = [](std::function<void(QColor)> set, AlphaColor fallback) -> Apply {
        return [set, fallback](const QVariant &x) {
            set(textColour(x, fallback));
            return true;
        };
    };
    // Built anew on each call because the entries capture this object and the name n. Building it
    // applies nothing and makes no brush; only the entry that matches is called.
    const QList<QPair<const char *, Apply>> table = {
        {"corner.xRadius", real([this](double d) { SetxRadius(float(notNegative(d))); })},
        {"corner.yRadius", real([this](double d) { SetyRadius(float(notNegative(d))); })},
        {"corner.corners",
         [this](const QVariant &x) {
             SetCorners(vt::ui::Corners(TextToCorners(x.toString())));
             return true;
         }},
        {"corner.cornerType", wholeEnum<vt::ui::CornerType>(n, [this](vt::ui::CornerType e) { SetCornerType(e); })},
        {"background.color", colour([bg](QColor c) { bg()->setColor(c); }, 0xFFFFFFFFu)},
        {"background.kind", wholeEnum<BrushKind>(n, [bg](BrushKind e) { bg()->setKind(e); })},
        {"background.gradient.startColor",
         colour([bg](QColor c) { bg()->gradient()->setPointColor(0, c); }, 0xFF000000u)},
        {"background.gradient.stopColor",
         colour([bg](QColor c) { bg()->gradient()->setPointColor(1, c); }, 0xFFFFFFFFu)},
        {"background.gradient.direction",
         [bg](const QVariant &x) {
             qint64 i = 0;
             if (!readWhole(x, i))
                 return false;
             // Only 0 to 3 are directions. A 7 is dropped without a change but still counts as
             // handled.
             if (i >= 0 && i <= 3)
                 SetGradientDirection(bg()->gradient(), int(i));
             return true;
         }},
        {"background.gradient.style", wholeEnum<GradientStyle>(n, [bg](GradientStyle e) { bg()->gradient()->setStyle(e); })},
        {"background.bitmap.wrapMode",
         wholeEnum<vt::ui::WrapMode>(n, [bg](vt::ui::WrapMode e) { bg()->bitmap()->setWrapMode(e); })},
        {"background.bitmap.src",
         [this](const QVariant &x) {
             // A missing file keeps the bitmap there was.
             m_bitmapSrc = x.toString();
             // The name is stored before the file is looked up, so SavePropertys writes back what
             // was asked for even when the file is missing.
             const QString file = ThemeFileToRead(ThemeRead::Picture, FullPath(m_bitmapSrc));
             if (!file.isEmpty())
                 Background()->bitmap()->bitmap()->loadFromFileLater(file);
             return true;
         }},
        {"border.color", colour([bd](QColor c) { bd()->setColor(c); }, 0xFF000000u)},
        {"border.kind", wholeEnum<BrushKind>(n, [bd](BrushKind e) { bd()->setKind(e); })},
        {"border.size", real([bd](double d) { bd()->setThickness(notNegative(d)); })},
        {"border.dash", wholeEnum<StrokeDash>(n, [bd](StrokeDash e) { bd()->setDash(e); })},
        {"border.join", wholeEnum<StrokeJoin>(n, [bd](StrokeJoin e) { bd()->setJoin(e); })},
        {"border.cap", wholeEnum<StrokeCap>(n, [bd](StrokeCap e) { bd()->setCap(e); })},
    };
    for (const auto &e : table)
        if (SameTextTrim(n, QLatin1String(e.first))) {
            // With "border.size" set to "-3", readReal gives -3, notNegative makes it 0 and the
            // entry returns true. With "wide" it returns false, the loop ends and YControlBase
            // gets the member.
            if (e.second(v))
                return;
            break;
        }
    YControlBase::SetProperty(n, v);
}

void YRectangleBase::SavePropertys(JsonNode *js)
{
    if (js && con()) {
        // Asking for both brushes makes them if they are not there yet. Their initial colours
        // equal the defaults passed below, white for the background and black for the border.
        const Brush *bg = Background();
        const StrokeBrush *bd = Border();
        SetJsonFloat(js, QStringLiteral("corner.xRadius"), m_xRadius, 0);
        SetJsonFloat(js, QStringLiteral("corner.yRadius"), m_yRadius, 0);
        SetJsonStr(js, QStringLiteral("corner.corners"), CornersToText(int(m_corners)),
                   QStringLiteral("topleft,topright,bottomleft,bottomright"));
        SetJsonInt(js, QStringLiteral("corner.cornerType"), int(m_cornerType), 0);
        SetJsonStr(js, QStringLiteral("background.color"), colourText(bg->color()), QStringLiteral("255,255,255,255"));
        SetJsonInt(js, QStringLiteral("background.kind"), int(bg->kind()), 0);
        SetJsonStr(js, QStringLiteral("background.gradient.startColor"), colourText(bg->gradient()->pointColor(0)),
                   QStringLiteral("0,0,0,255"));
        SetJsonStr(js, QStringLiteral("background.gradient.stopColor"), colourText(bg->gradient()->pointColor(1)),
                   QStringLiteral("255,255,255,255"));
        SetJsonInt(js, QStringLiteral("background.gradient.direction"), GetGradientDirection(bg->gradient()), 0);
        SetJsonInt(js, QStringLiteral("background.gradient.style"), int(bg->gradient()->style()), 0);
        SetJsonInt(js, QStringLiteral("background.bitmap.wrapMode"), int(bg->bitmap()->wrapMode()), 0);
        // Taken from the stored name, not from the bitmap, which may hold an earlier picture or a
        // single pixel.
        SetJsonStr(js, QStringLiteral("background.bitmap.src"), ShortPath(m_bitmapSrc), QString());
        SetJsonStr(js, QStringLiteral("border.color"), colourText(bd->color()), QStringLiteral("0,0,0,255"));
        SetJsonInt(js, QStringLiteral("border.kind"), int(bd->kind()), 0);
        SetJsonFloat(js, QStringLiteral("border.size"), float(bd->thickness()), 1);
        SetJsonInt(js, QStringLiteral("border.dash"), int(bd->dash()), 0);
        SetJsonInt(js, QStringLiteral("border.join"), int(bd->join()), 0);
        SetJsonInt(js, QStringLiteral("border.cap"), int(bd->cap()), 0);
    }
    YControlBase::SavePropertys(js);
}

void YRectangleBase::SaveScaleValue()
{
    YControlBase::SaveScaleValue();
    scaleValues().insert(QStringLiteral("corner.xRadius"), m_xRadius);
    scaleValues().insert(QStringLiteral("corner.yRadius"), m_yRadius);
    // Reads the thickness without calling Border(), which would make a brush merely to record its
    // size.
    scaleValues().insert(QStringLiteral("border.size"), m_border ? m_border->brush->thickness() : m_borderThickness);
}

void YRectangleBase::ApplyScaleValue(const QString &key, double value)
{
    // Members of this behaviour, not property paths of the control.
    if (SameTextTrim(key, QStringLiteral("corner.xRadius")))
        SetxRadius(float(value));
    else if (SameTextTrim(key, QStringLiteral("corner.yRadius")))
        SetyRadius(float(value));
    else if (SameTextTrim(key, QStringLiteral("border.size"))) {
        // Without a brush the value waits in m_borderThickness: scaled to 2 now, a border made
        // later starts with thickness 2. A negative value is ignored there.
        if (m_border)
            m_border->brush->setThickness(value);
        else if (value >= 0)
            m_borderThickness = value;
    }
    else
        YControlBase::ApplyScaleValue(key, value);
}

void YRectangleBase::OnConPainting(QObject *Sender, QPainter *Canvas, const QRectF &ARect)
{
    YControlBase::OnConPainting(Sender, Canvas, ARect);
    // Tests the pointer itself, not Background(), so that painting makes no brush for a control
    // that never had one.
    if (Canvas && m_background)
        m_background->shape.fill(Canvas, ARect, m_xRadius, m_yRadius, m_corners, m_cornerType, *m_background->brush);
}

void YRectangleBase::OnConPaint(QObject *Sender, QPainter *Canvas, const QRectF &ARect)
{
    YControlBase::OnConPaint(Sender, Canvas, ARect);
    if (!Canvas || !m_border)
        return;
    // The outline shares corners and radii with the fill, so both follow the same shape; m_sides
    // matters to the outline only.
    m_border->shape.outline(Canvas, ARect, m_xRadius, m_yRadius, m_corners, m_cornerType, m_sides, *m_border->brush);
}

bool YRectangleBase::DoControlCmd(QObject *Sender, const QString &aCmd, const TCmdParams &pms)
{
    // The 3D commands are tried first for every kind built on this class, and a command they take
    // does not reach YControlBase. Derived kinds test their own commands before calling this.
    if (DoControl3DCmd(*this, aCmd, pms))
        return true;
    return YControlBase::DoControlCmd(Sender, aCmd, pms);
}

} // namespace vt::scene
