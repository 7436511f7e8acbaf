/*
 * Draws the band heights of a bound spectrum source and carries the drawing's settings to and from
 * the layout. After a reading the source calls SourceChanged, which compares the new heights with
 * those last shown and asks for a repaint of just the areas that differ; paintContent then draws
 * the bars from the source's current values. Both use itemLine for the geometry, so the updated
 * area and the painted bar agree. The overhang must cover whatever is drawn outside the control,
 * so changes of stroke, dot size or source recompute it before repainting. The kind's behaviour
 * object maps layout names onto the item stroke and leaves other names to its base.
 */
#include "datasources/Spectrum.h"

#include "foundation/ControlDrawing.h"
#include "foundation/JsonRoutines.h"
#include "foundation/ValueText.h"
#include "platform/json/JsonNode.h"
#include "platform/ui/Canvas.h"
#include "scene/intf/ObjectIntf.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

using namespace vt::ui;

namespace {
// The bars alone: no fill, no outline.
const RectanglePaint &spectrumPaint()
{
    // One paint shared by the spectrum controls and deliberately not deleted, so it stays valid
    // for a control destroyed late in the program's exit.
    static const auto *paint = new RectanglePaint(BrushKind::None, 0xFFE0E0E0, BrushKind::None, 0xFF000000);
    return *paint;
}
} // namespace

TVtSpectrum::TVtSpectrum(QObject *aOwner)
    : TVtRectangle(aOwner, spectrumPaint()),
      m_itemStroke(new StrokeBrush(BrushKind::Solid, QColor::fromRgba(0xFF00FF00u), this))
{
    m_itemStroke->setThickness(10);
    // Brush changes made through LineSize, the layout or the brush itself all arrive here. The
    // overhang comes first, since a thicker line reaches further out.
    connect(m_itemStroke, &SubObject::changed, this, [this] {
        updateOverhang();
        repaint();
    });
    // The thickness above was set before the signal was connected, so the first overhang has to be
    // computed by hand.
    updateOverhang();
}

TVtSpectrum::~TVtSpectrum()
{
    if (m_source)
        m_source->RemoveView(this);
}

void TVtSpectrum::SetStyle(TSpectrumStyle s)
{
    if (s == m_style)
        return;
    m_style = s;
    repaint();
}

qreal TVtSpectrum::LineSize() const
{
    return m_itemStroke->thickness();
}

void TVtSpectrum::SetLineSize(qreal v)
{
    // Neither repaint nor overhang is handled here: the brush's changed signal does both.
    m_itemStroke->setThickness(v);
}

void TVtSpectrum::SetItemStroke(const StrokeBrush *v)
{
    if (v)
        m_itemStroke->assign(v);
}

void TVtSpectrum::SetDotSize(qreal v)
{
    // NaN is unequal to everything, so the comparison alone would let it through and into the
    // overhang.
    if (!std::isfinite(v) || v == m_dotSize)
        return;
    m_dotSize = v;
    updateOverhang();
    repaint();
}

void TVtSpectrum::SetDataSource(TVtSpectrumData *source)
{
    if (source == m_source)
        return;
    if (m_source)
        m_source->RemoveView(this);
    m_source = source;
    // Heights of the old source say nothing about the new one. Emptying them makes its first
    // reading count as a change.
    m_shownHeights.clear();
    if (source)
        source->AddView(this);
    updateOverhang();
    repaint();
}

void TVtSpectrum::SetDataSourceObject(QObject *source)
{
    if (!source) {
        SetDataSource(nullptr);
        return;
    }
    if (auto *spectrum = qobject_cast<TVtSpectrumData *>(source))
        SetDataSource(spectrum);
}

QString TVtSpectrum::DataSourceName() const
{
    return m_source ? m_source->objectName() : QString();
}

void TVtSpectrum::SetDataSourceName(const QString &name)
{
    vt::scene::IYContainerIntf *container = iw();
    if (!container)
        return;
    // A lookup that throws is treated like a name that was not found, and the present binding
    // stays.
    try {
        if (auto *spectrum = qobject_cast<TVtSpectrumData *>(container->GetDSbyName(name.trimmed())))
            SetDataSource(spectrum);
    } catch (...) {
    }
}

QVector<int> TVtSpectrum::drawnHeights() const
{
    if (!m_source || m_style == Wave)
        return {};
    // The returned vector shares its data until one side writes. When the source overwrites its
    // values for the next reading, the copy kept in m_shownHeights retains the old ones for the
    // comparison.
    return m_source->Values();
}

void TVtSpectrum::SourceChanged()
{
    // The source does not announce a new MaxHeight, so it is picked up here with each reading,
    // before the early return for unchanged heights.
    updateOverhang();
    QVector<int> heights = drawnHeights();
    if (heights == m_shownHeights)
        return;
    // Bars that keep their length are not painted again: with sound each
    // reading moves most bars by a little, and repainting the control with
    // its whole reach over the wallpaper cost several times the bars.
    if (heights.size() == m_shownHeights.size() && !isUpdating()) {
        const int n = int(heights.size());
        // A plain stroke looks the same along the line: only the stretch
        // between the two tips changes. Any other (a gradient spans the
        // line's box, a dash pattern starts at its base) changes all of it.
        const StrokeBrush &stroke = *m_itemStroke;
        const bool plain = stroke.kind() == BrushKind::Solid && stroke.dash() == StrokeDash::Solid;
        for (int i = 0; i < n; ++i) {
            const int was = m_shownHeights[i], now = heights[i];
            if (was == now)
                continue;
            // With height 100, thickness 10 and no dots, a bar going from 40 to 44 has its tip
            // move from y 55 to y 51. With a reach of 7 on each side only y 44 to 62 is updated,
            // not the whole bar.
            if (plain)
                update(tipBounds(itemLine(i, n, was).p2(), itemLine(i, n, now).p2()));
            else
                update(itemBounds(i, n, was).united(itemBounds(i, n, now)));
        }
    } else {
        // Another number of bars shifts the place of the bars as well as their length, so no
        // single strip would do.
        repaint();
    }
    // Stored last, because the loop above needs the old heights to find the areas to clear.
    m_shownHeights = std::move(heights);
}

void TVtSpectrum::SourceGone(TVtSpectrumData *source)
{
    if (source != m_source)
        return;
    // There is no RemoveView call here: the source has already emptied its list of views before it
    // tells them.
    m_source = nullptr;
    m_shownHeights.clear();
    repaint();
}

QPointF TVtSpectrum::RingCentre() const
{
    const qreal r = RingRadius();
    return {r, r};
}

qreal TVtSpectrum::RingRadius() const
{
    // The ring fits the shorter side and, with its centre at (r, r), sits at the top left: a
    // control of 200 by 100 has radius 50 and centre (50, 50).
    return std::min(width(), height()) / 2;
}

void TVtSpectrum::updateOverhang()
{
    // Bars and rays reach up to MaxHeight past the control's edge, with
    // their thickness and dots on top.
    const qreal reach = m_source ? qreal(std::max(0, m_source->MaxHeight())) : 0;
    // With MaxHeight 60, thickness 10 and dot size 2.5 this gives 60 + 10 + 2.5 + 1 = 73.5;
    // without a source it is 13.5. A negative dot size adds nothing.
    const qreal o = std::max<qreal>(1, reach + m_itemStroke->thickness() + std::max<qreal>(0, m_dotSize) + 1);
    if (std::fabs(o - m_overhang) < 1e-9)
        return;
    // Must run before m_overhang changes, while the item's bounds are still the ones the scene
    // knows; otherwise traces of the old area could stay on screen.
    prepareGeometryChange();
    m_overhang = o;
}

void TVtSpectrum::paintContent(QPainter *painter)
{
    TVtRectangle::paintContent(painter);
    // Recorded before the early returns, so that a paint without a source or in Wave style leaves
    // an empty list, matching what is on screen.
    m_shownHeights = drawnHeights();
    TVtSpectrumData *source = m_source;
    if (!painter || !source)
        return;
    const QVector<int> &values = source->Values();
    const int n = int(values.size());
    // Also keeps itemLine from dividing by zero.
    if (n <= 0 || m_style == Wave)
        return;
    const StrokeBrush &stroke = *m_itemStroke;
    const QBrush dotBrush(stroke.color());
    // A repaint of a few bars draws only the bars it reaches.
    const QRectF exposed = painter->hasClipping() ? painter->clipBoundingRect() : QRectF();
    for (int i = 0; i < n; ++i) {
        // A null rectangle means that the painter has no clipping, and then every bar is drawn.
        if (!exposed.isNull() && !exposed.intersects(itemBounds(i, n, values[i])))
            continue;
        const QLineF line = itemLine(i, n, values[i]);
        canvas::drawLine(painter, line.p1(), line.p2(), 1, stroke);
        if (m_style == RingLineDot) {
            painter->save();
            painter->setPen(Qt::NoPen);
            painter->setBrush(dotBrush);
            // The dot size is a radius here: 2.5 draws a dot 5 wide. The surrounding save and
            // restore keep its pen and brush from reaching the next ray.
            painter->drawEllipse(line.p2(), m_dotSize, m_dotSize);
            painter->restore();
        }
    }
}

QLineF TVtSpectrum::itemLine(int i, int n, int value) const
{
    if (m_style == HorzLine) {
        const qreal w = width() / n;
        const qreal h = LineSize() / 2;
        // Half the thickness is the inset from the left of the bar's slot and from the bottom.
        // With width 320, 32 bars and thickness 10, bar 3 stands at x 35; at height 100 and value
        // 40 it runs from y 95 up to y 55.
        const qreal x = i * w + h;
        return {QPointF(x, height() - h), QPointF(x, height() - h - value)};
    }
    const qreal r = RingRadius();
    // Clockwise from straight up.
    const double a = (360.0 / n * i) * std::numbers::pi / 180.0;
    const double sa = std::sin(a);
    const double ca = std::cos(a);
    // Sine goes to x and negated cosine to y because y grows downwards. Ray 8 of 32 is at 90
    // degrees and runs from (2r, r) to (2r + value, r), straight to the right.
    return {QPointF(r + sa * r, r - ca * r), QPointF(r + sa * (r + value), r - ca * (r + value))};
}

QRectF TVtSpectrum::itemBounds(int i, int n, int value) const
{
    const QLineF line = itemLine(i, n, value);
    return tipBounds(line.p1(), line.p2());
}

QRectF TVtSpectrum::tipBounds(QPointF a, QPointF b) const
{
    // The stroke's half thickness and caps, the dot and the antialiased
    // edge around the box of the two points.
    const qreal reach = m_itemStroke->thickness() / 2 + (m_style == RingLineDot ? std::max<qreal>(0, m_dotSize) : 0) + 2;
    // A bar's tip lies above its base and two tips come in either order, so the box may have a
    // negative size until it is normalized. A vertical bar has no width of its own; the reach
    // supplies it.
    return QRectF(a, b).normalized().adjusted(-reach, -reach, reach, reach);
}

// ---- the kind's behaviour ---------------------------------------------------

namespace {

bool readNumber(const QVariant &v, double &out)
{
    // Texts go through the program's own number reader, other types through QVariant's conversion.
    // False means that the value is no number.
    if (v.typeId() != QMetaType::QString) {
        bool ok = false;
        out = v.toDouble(&ok);
        return ok;
    }
    return TryTextToFloat(v.toString().trimmed(), out);
}

} // namespace

YSpectrumObject::YSpectrumObject(QObject *aOwner, QObject *aObj)
    : YRectangleBase(aOwner, aObj), m_sp(qobject_cast<TVtSpectrum *>(aObj))
{
}

void YSpectrumObject::SetProperty(const QString &n, const QVariant &v)
{
    TVtSpectrum *s = m_sp;
    // Null when the object given was not a spectrum control, or when it has been destroyed since;
    // the base then handles the name.
    if (!s) {
        YRectangleBase::SetProperty(n, v);
        return;
    }
    StrokeBrush *st = s->ItemStroke();
    using Apply = std::function<bool(const QVariant &)>;
    // Each helper wraps a setter into a function that tells whether it took the value. This one
    // refuses texts that are no number, infinities and NaN, leaving the brush untouched.
    const auto number = [](std::function<void(double)> set) -> Apply {
        return [set](const QVariant &x) {
            double d = 0;
            if (!readNumber(x, d) || !std::isfinite(d))
                return false;
            set(d);
            return true;
        };
    };
    const auto whole = [number](std::function<void(int)> set) -> Apply {
        // Halves go to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4.
        return number([set](double d) { set(int(RoundHalfEven(d))); });
    };
    const auto colour = [](std::function<void(QColor)> set, AlphaColor fallback) -> Apply {
        return [set, fallback](const QVariant &x) {
            set(QColor::fromRgba(TextToColorTrim(x.toString(), fallback)));
            // Unlike a number, a colour is never refused: the reader gets the fallback along with
            // the text, and the result is set either way.
            return true;
        };
    };
    // The setters hold a plain pointer to the brush, which is sound because the table does not
    // outlive this call. Two names lead to the same thickness.
    const QList<QPair<const char *, Apply>> table = {
        {"itemStroke.color", colour([st](QColor c) { st->setColor(c); }, 0xFF000000u)},
        {"itemStroke.kind", whole([st](int i) { st->setKind(BrushKind(i)); })},
        {"itemStroke.Thickness", number([st](double d) { st->setThickness(d); })},
        {"LineSize", number([st](double d) { st->setThickness(d); })},
        {"itemStroke.dash", whole([st](int i) { st->setDash(StrokeDash(i)); })},
        {"itemStroke.join", whole([st](int i) { st->setJoin(StrokeJoin(i)); })},
        {"itemStroke.cap", whole([st](int i) { st->setCap(StrokeCap(i)); })},
        // Written by the layout writer, so read back the same way.
        {"itemStroke.gradient.startColor",
         colour([st](QColor c) { st->gradient()->setPointColor(0, c); }, 0xFF000000u)},
        {"itemStroke.gradient.stopColor",
         colour([st](QColor c) { st->gradient()->setPointColor(1, c); }, 0xFFFFFFFFu)},
        {"itemStroke.gradient.direction", whole([st](int i) { SetGradientDirection(st->gradient(), i); })},
        {"itemStroke.gradient.style", whole([st](int i) { st->gradient()->setStyle(GradientStyle(i)); })},
    };
    for (const auto &e : table)
        if (SameTextTrim(n, QLatin1String(e.first))) {
            if (e.second(v))
                return;
            // A refused value ends the search, and the base gets the name and value as if the name
            // were not in the table.
            break;
        }
    YRectangleBase::SetProperty(n, v);
}

void YSpectrumObject::SavePropertys(JsonNode *js)
{
    if (TVtSpectrum *s = m_sp; js && s) {
        const StrokeBrush *st = s->ItemStroke();
        // The last argument for style, line size, dot size and stroke colour equals what a new
        // control starts with, so a change to those initial values has to be made here too.
        SetJsonInt(js, QStringLiteral("style"), int(s->Style()), 0);
        SetJsonFloat(js, QStringLiteral("lineSize"), float(s->LineSize()), 10);
        SetJsonFloat(js, QStringLiteral("dotSize"), float(s->DotSize()), 2.5f);
        SetJsonStr(js, QStringLiteral("dataSourceName"), s->DataSourceName(), QString());
        SetJsonStr(js, QStringLiteral("itemStroke.color"), AlphaColorToText(st->color().rgba()),
                   QStringLiteral("0,255,0,255"));
        SetJsonInt(js, QStringLiteral("itemStroke.kind"), int(st->kind()), 1);
        SetJsonStr(js, QStringLiteral("itemStroke.gradient.startColor"),
                   AlphaColorToText(st->gradient()->pointColor(0).rgba()), QStringLiteral("0,0,0,255"));
        SetJsonStr(js, QStringLiteral("itemStroke.gradient.stopColor"),
                   AlphaColorToText(st->gradient()->pointColor(1).rgba()), QStringLiteral("255,255,255,255"));
        SetJsonInt(js, QStringLiteral("itemStroke.gradient.direction"), GetGradientDirection(st->gradient()), 0);
        SetJsonInt(js, QStringLiteral("itemStroke.gradient.style"), int(st->gradient()->style()), 0);
        SetJsonInt(js, QStringLiteral("itemStroke.cap"), int(st->cap()), 0);
        SetJsonInt(js, QStringLiteral("itemStroke.dash"), int(st->dash()), 0);
    }
    // Runs even without a control or a node, so the base decides for itself what to do then.
    YRectangleBase::SavePropertys(js);
}

vt::scene::KindDescriptor YSpectrum::Describe()
{
    auto d = vt::scene::KindDescriptor::Of<YSpectrum>(QStringLiteral("Spectrum"));
    d.icon = QStringLiteral("Controls/Spectrum.png");
    d.boxPlace = 8;
    d.frames = {QStringLiteral("TFmSpectrum")};
    return d;
}
