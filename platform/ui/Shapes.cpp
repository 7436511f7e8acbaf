/*
 * Three controls share one pattern here: a setter drops a value equal to the stored one, stores a
 * new one and then asks for a repaint. Rectangle paints through two kept shapes and reads its
 * brushes from shared defaults until something asks for one it can change. Text sends changes that
 * can alter its measured size (text, font, word wrap, auto size) through textChanged(), which may
 * resize the control before repainting; colour, alignment and trimming only repaint. The last
 * function makes the three classes known to the class registry by name.
 */
#include "platform/ui/Shapes.h"

#include "platform/ui/Canvas.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/TextLayout.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace vt::ui {

// ---- Layout -----------------------------------------------------------------

Layout::Layout(QObject *owner) : Control(owner)
{
    // Without this a container laid over other controls would take the presses meant for what lies
    // under it.
    setHitTest(false);
}

// ---- Rectangle --------------------------------------------------------------

RectanglePaint::RectanglePaint(BrushKind fillKind, QRgb fill, BrushKind strokeKind, QRgb stroke)
    : m_fill(fillKind, QColor::fromRgba(fill)), m_stroke(strokeKind, QColor::fromRgba(stroke))
{
}

namespace {
// Built on the first call; the rectangles made with the public constructor all point to this one
// object.
const RectanglePaint &plainPaint()
{
    // Never freed: rectangles may outlive any owner it could be given.
    static const auto *paint = new RectanglePaint(BrushKind::Solid, 0xFFE0E0E0, BrushKind::Solid, 0xFF000000);
    return *paint;
}
} // namespace

Rectangle::Rectangle(QObject *owner) : Rectangle(owner, plainPaint()) {}

Rectangle::Rectangle(QObject *owner, const RectanglePaint &defaults)
    : Control(owner), m_defaults(&defaults), m_corners(canvas::kAllCorners), m_sides(canvas::kAllSides)
{
}

Brush *Rectangle::fill()
{
    // Only kind and colour are carried over. That is enough, since RectanglePaint can set nothing
    // else, so making the brush does not change the look.
    const Brush &d = m_defaults->fill();
    return made(m_fill, [&] { return new Brush(d.kind(), d.color(), this); }, &Control::repaint);
}

StrokeBrush *Rectangle::stroke()
{
    const StrokeBrush &d = m_defaults->stroke();
    return made(m_stroke, [&] { return new StrokeBrush(d.kind(), d.color(), this); }, &Control::repaint);
}

void Rectangle::setXRadius(qreal r)
{
    // Changes are measured from the stored radius: after 5, a radius of 5.00005 is ignored, but
    // small steps that add up to more than 0.0001 do get through.
    if (!std::isfinite(r) || std::fabs(r - m_xRadius) <= 0.0001)
        return;
    m_xRadius = r;
    repaint();
}

void Rectangle::setYRadius(qreal r)
{
    if (!std::isfinite(r) || std::fabs(r - m_yRadius) <= 0.0001)
        return;
    m_yRadius = r;
    repaint();
}

void Rectangle::setCorners(vt::ui::Corners c)
{
    if (c == m_corners)
        return;
    m_corners = c;
    repaint();
}

void Rectangle::setCornerType(vt::ui::CornerType t)
{
    if (t == m_cornerType)
        return;
    m_cornerType = t;
    repaint();
}

void Rectangle::setSides(vt::ui::Sides s)
{
    if (s == m_sides)
        return;
    m_sides = s;
    repaint();
}

QRectF Rectangle::shapeRect() const
{
    QRectF r = localRect();
    // In a const method this picks the const stroke(), so asking for the shape makes no brush.
    // With a thickness of 3, a 100 by 50 rectangle becomes 97 by 47, starting at 1.5, 1.5.
    const StrokeBrush *outline = stroke();
    if (outline->kind() != BrushKind::None) {
        const qreal half = outline->thickness() / 2;
        r.adjust(half, half, -half, -half);
    }
    return r;
}

void Rectangle::paintContent(QPainter *painter)
{
    const QRectF r = shapeRect();
    // The const pointer selects the const fill() and stroke(); calling them directly in this
    // non-const method would make both brushes at the first paint. The outline comes second
    // because it covers the edge of the fill.
    const Rectangle *self = this;
    m_fillShape.fill(painter, r, m_xRadius, m_yRadius, m_corners, m_cornerType, *self->fill());
    m_strokeShape.outline(painter, r, m_xRadius, m_yRadius, m_corners, m_cornerType, m_sides, *self->stroke());
}

// ---- Text -------------------------------------------------------------------

Text::Text(QObject *owner) : Control(owner), m_font(new vt::ui::Font(this))
{
    connect(m_font, &SubObject::changed, this, &Text::textChanged);
}

void Text::setText(const QString &t)
{
    if (t == m_text)
        return;
    m_text = t;
    textChanged();
}

void Text::setColor(const QColor &c)
{
    if (c == m_color)
        return;
    m_color = c;
    repaint();
}

void Text::setHorzTextAlign(TextAlign a)
{
    if (a == m_hAlign)
        return;
    m_hAlign = a;
    repaint();
}

void Text::setVertTextAlign(TextAlign a)
{
    if (a == m_vAlign)
        return;
    m_vAlign = a;
    repaint();
}

void Text::setTrimming(TextTrimming t)
{
    if (t == m_trimming)
        return;
    m_trimming = t;
    repaint();
}

void Text::setWordWrap(bool on)
{
    if (on == m_wordWrap)
        return;
    m_wordWrap = on;
    textChanged();
}

void Text::setAutoSize(bool on)
{
    if (on == m_autoSize)
        return;
    m_autoSize = on;
    textChanged();
}

void Text::textChanged()
{
    // Turning auto size off lands here too and leaves the last measured size in place.
    if (m_autoSize && !isAlignDisabled()) {
        const QFont f = m_font->toQFont();
        // With word wrap the width stays and the height follows the lines.
        const QSizeF box(m_wordWrap ? width() : 0, 0);
        // Wrapping needs a width to break lines at, so a control of zero width is measured
        // unwrapped. Trimming is off because the full text has to be measured.
        const TextLines lines = layoutText(m_text, f, box, m_wordWrap && width() > 0, TextTrimming::None);
        qreal w = width();
        if (!m_wordWrap) {
            w = 0;
            const QFontMetricsF fm(f);
            for (const QString &l : lines.lines)
                w = std::max(w, fm.horizontalAdvance(l));
            w = std::ceil(w);
        }
        setSize({w, std::ceil(std::max(lines.height(), lines.lineHeight))});
    }
    repaint();
}

void Text::paintContent(QPainter *painter)
{
    if (m_text.isEmpty())
        return;
    const QRectF box = localRect();
    const QFont font = m_font->toQFont();
    // Colour and alignment are not handed to the cache, so changing them needs no new layout.
    drawTextLines(painter, box, m_layout.lines(m_text, font, box.size(), m_wordWrap, m_trimming), font, m_color,
                  m_hAlign, m_vAlign);
}

// ---- registry ---------------------------------------------------------------

void registerStandardControls()
{
    ClassRegistry &r = ClassRegistry::instance();
    r.registerClass<Layout>(ClassCategory::Control, QStringLiteral("Layout"));
    r.registerClass<Rectangle>(ClassCategory::Control, QStringLiteral("Rectangle"));
    r.registerClass<Text>(ClassCategory::Control, QStringLiteral("Text"));
}

} // namespace vt::ui
