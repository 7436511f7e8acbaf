#include "platform/ui/Canvas.h"

#include <QPaintEngine>
#include <QPainter>

#include <array>
#include <cmath>

namespace vt::ui::canvas {

namespace {

struct Geometry
{
    qreal l, t, r, b, rx, ry;
};

Geometry geometryOf(const QRectF &rect, qreal xr, qreal yr)
{
    const QRectF n = rect.normalized();
    Geometry g{n.left(), n.top(), n.right(), n.bottom(), std::max<qreal>(0, xr), std::max<qreal>(0, yr)};
    g.rx = std::min(g.rx, n.width() / 2);
    g.ry = std::min(g.ry, n.height() / 2);
    return g;
}

bool shaped(Corners corners, Corner c, const Geometry &g)
{
    return corners.testFlag(c) && g.rx > 0 && g.ry > 0;
}

// Adds the corner from its point on the incoming side (the current point,
// walking clockwise) to its point on the outgoing side.
void appendCorner(QPainterPath &path, Corner c, const Geometry &g, CornerType type)
{
    // corner point, and the unit directions pointing into the rectangle
    QPointF corner;
    qreal roundStart = 0, innerStart = 0;
    QPointF inward;
    switch (c) {
    case Corner::TopRight: corner = {g.r, g.t}; roundStart = 90; innerStart = 180; inward = {-1, 1}; break;
    case Corner::BottomRight: corner = {g.r, g.b}; roundStart = 0; innerStart = 90; inward = {-1, -1}; break;
    case Corner::BottomLeft: corner = {g.l, g.b}; roundStart = 270; innerStart = 0; inward = {1, -1}; break;
    case Corner::TopLeft: corner = {g.l, g.t}; roundStart = 180; innerStart = 270; inward = {1, 1}; break;
    }
    // the point where the corner ends, on the side that follows clockwise
    QPointF end;
    switch (c) {
    case Corner::TopRight: end = {g.r, g.t + g.ry}; break;
    case Corner::BottomRight: end = {g.r - g.rx, g.b}; break;
    case Corner::BottomLeft: end = {g.l, g.b - g.ry}; break;
    case Corner::TopLeft: end = {g.l + g.rx, g.t}; break;
    }
    switch (type) {
    case CornerType::Round: {
        const QRectF box(corner.x() + (inward.x() < 0 ? -2 * g.rx : 0), corner.y() + (inward.y() < 0 ? -2 * g.ry : 0),
                         2 * g.rx, 2 * g.ry);
        path.arcTo(box, roundStart, -90);
        break;
    }
    case CornerType::Bevel:
        path.lineTo(end);
        break;
    case CornerType::InnerRound:
        path.arcTo(QRectF(corner.x() - g.rx, corner.y() - g.ry, 2 * g.rx, 2 * g.ry), innerStart, 90);
        break;
    case CornerType::InnerLine:
        path.lineTo(corner + QPointF(inward.x() * g.rx, inward.y() * g.ry));
        path.lineTo(end);
        break;
    }
}

struct SideSegment
{
    QPointF from, to;
};

// Sides clockwise from the top, each between the corners it touches.
std::array<SideSegment, 4> sideSegments(const Geometry &g, Corners corners)
{
    const qreal tl = shaped(corners, Corner::TopLeft, g) ? 1 : 0;
    const qreal tr = shaped(corners, Corner::TopRight, g) ? 1 : 0;
    const qreal br = shaped(corners, Corner::BottomRight, g) ? 1 : 0;
    const qreal bl = shaped(corners, Corner::BottomLeft, g) ? 1 : 0;
    return {{
        {{g.l + tl * g.rx, g.t}, {g.r - tr * g.rx, g.t}},
        {{g.r, g.t + tr * g.ry}, {g.r, g.b - br * g.ry}},
        {{g.r - br * g.rx, g.b}, {g.l + bl * g.rx, g.b}},
        {{g.l, g.b - bl * g.ry}, {g.l, g.t + tl * g.ry}},
    }};
}

constexpr std::array<Corner, 4> kCornerAfterSide = {Corner::TopRight, Corner::BottomRight, Corner::BottomLeft,
                                                    Corner::TopLeft};
constexpr std::array<Side, 4> kSidesClockwise = {Side::Top, Side::Right, Side::Bottom, Side::Left};

// Draws with the pen set (and no brush), the painter kept as it was;
// nothing when the pen would show nothing.
template <typename Draw>
void withPen(QPainter *p, const QPen &pen, qreal opacity, Draw draw)
{
    if (pen.style() == Qt::NoPen || opacity <= 0 ||
        (isClear(pen.brush()) && p->compositionMode() == QPainter::CompositionMode_SourceOver))
        return;
    p->save();
    p->setOpacity(p->opacity() * opacity);
    p->setPen(pen);
    p->setBrush(Qt::NoBrush);
    draw();
    p->restore();
}

void strokePath(QPainter *p, const QPainterPath &path, const QRectF &rect, qreal opacity, const StrokeBrush &stroke)
{
    withPen(p, stroke.toQPen(rect), opacity, [&] { p->drawPath(path); });
}

} // namespace

QRect visibleDeviceRect(QPainter *p)
{
    const QPaintDevice *device = p->device();
    if (!device)
        return {};
    // The device's own rectangle where the painter puts it: a widget drawn
    // through its window's backing store lies at its place in the window.
    QRect seen = deviceBase(p).mapRect(QRectF(0, 0, device->width(), device->height())).toAlignedRect();
    if (const QPaintEngine *engine = p->paintEngine()) {
        const QRegion repainted = engine->systemClip();
        if (!repainted.isEmpty())
            seen &= repainted.boundingRect();
    }
    if (p->hasClipping())
        seen &= p->deviceTransform().mapRect(p->clipBoundingRect()).toAlignedRect();
    return seen;
}

QTransform deviceBase(QPainter *p)
{
    if (!p || !p->isActive())
        return {};
    // Read from the painter itself with its own transforms set aside: the
    // redirection of a widget into its window is not published otherwise.
    const QTransform world = p->worldTransform();
    const bool worldOn = p->worldMatrixEnabled();
    const bool viewOn = p->viewTransformEnabled();
    if (world.isIdentity() && !viewOn)
        return p->deviceTransform();
    p->setViewTransformEnabled(false);
    p->setWorldTransform(QTransform());
    const QTransform base = p->deviceTransform();
    p->setWorldTransform(world);
    p->setWorldMatrixEnabled(worldOn);
    p->setViewTransformEnabled(viewOn);
    return base;
}

PixelSplit splitPixel(qreal v, int steps)
{
    PixelSplit s{std::floor(v), 0};
    s.part = int(std::lround((v - s.whole) * steps));
    if (s.part >= steps) {
        s.part -= steps;
        s.whole += 1;
    }
    return s;
}

bool isClear(const QBrush &brush)
{
    return brush.style() == Qt::SolidPattern && brush.color().alpha() == 0;
}

QPainterPath rectPath(const QRectF &rect, qreal xr, qreal yr, Corners corners, CornerType type)
{
    const Geometry g = geometryOf(rect, xr, yr);
    QPainterPath path;
    const auto sides = sideSegments(g, corners);
    path.moveTo(sides[0].from);
    for (int k = 0; k < 4; ++k) {
        path.lineTo(sides[k].to);
        if (shaped(corners, kCornerAfterSide[k], g))
            appendCorner(path, kCornerAfterSide[k], g, type);
    }
    path.closeSubpath();
    return path;
}

void fillRect(QPainter *p, const QRectF &rect, qreal xr, qreal yr, Corners corners, qreal opacity,
              const Brush &brush, CornerType type)
{
    if (opacity <= 0 || rect.isEmpty())
        return;
    const QBrush b = brush.toQBrush(rect);
    if (b.style() == Qt::NoBrush || (isClear(b) && p->compositionMode() == QPainter::CompositionMode_SourceOver))
        return;
    p->save();
    p->setOpacity(p->opacity() * opacity);
    p->setPen(Qt::NoPen);
    p->setBrush(b);
    p->drawPath(rectPath(rect, xr, yr, corners, type));
    p->restore();
}

void drawRect(QPainter *p, const QRectF &rect, qreal xr, qreal yr, Corners corners, qreal opacity,
              const StrokeBrush &stroke, CornerType type)
{
    strokePath(p, rectPath(rect, xr, yr, corners, type), rect, opacity, stroke);
}

QPainterPath sidesPath(const QRectF &rect, qreal xr, qreal yr, Corners corners, Sides sides, CornerType type)
{
    if (sides == kAllSides)
        return rectPath(rect, xr, yr, corners, type);
    const Geometry g = geometryOf(rect, xr, yr);
    const auto seg = sideSegments(g, corners);
    QPainterPath path;
    bool penDown = false;
    for (int k = 0; k < 4; ++k) {
        if (!sides.testFlag(kSidesClockwise[k])) {
            penDown = false;
            continue;
        }
        if (!penDown)
            path.moveTo(seg[k].from);
        path.lineTo(seg[k].to);
        penDown = true;
        const bool nextDrawn = sides.testFlag(kSidesClockwise[(k + 1) % 4]);
        if (!nextDrawn) {
            penDown = false;
        } else if (shaped(corners, kCornerAfterSide[k], g)) {
            appendCorner(path, kCornerAfterSide[k], g, type);
        }
    }
    return path;
}

void drawRectSides(QPainter *p, const QRectF &rect, qreal xr, qreal yr, Corners corners, qreal opacity,
                   Sides sides, const StrokeBrush &stroke, CornerType type)
{
    strokePath(p, sidesPath(rect, xr, yr, corners, sides, type), rect, opacity, stroke);
}

namespace {

// The rectangle a solid flat-capped pen covers along a level or upright
// line, when the device keeps it upright: the stroke fills just that
// outline with the pen's brush, so filling the rectangle sets the same
// pixels without the stroker and its path (the bars of a spectrum). Empty
// for every other line.
QRectF lineAsRect(const QPainter *p, QPointF from, QPointF to, const QPen &pen)
{
    if (pen.style() != Qt::SolidLine || pen.isCosmetic() || pen.capStyle() != Qt::FlatCap || from == to ||
        (from.x() != to.x() && from.y() != to.y()) || p->deviceTransform().type() > QTransform::TxScale)
        return {};
    const qreal half = pen.widthF() / 2;
    const QRectF r = from.x() == to.x() ? QRectF(QPointF(from.x() - half, std::min(from.y(), to.y())),
                                                 QPointF(from.x() + half, std::max(from.y(), to.y())))
                                        : QRectF(QPointF(std::min(from.x(), to.x()), from.y() - half),
                                                 QPointF(std::max(from.x(), to.x()), from.y() + half));
    return r.width() > 0 && r.height() > 0 ? r : QRectF();
}

} // namespace

void drawLine(QPainter *p, QPointF from, QPointF to, qreal opacity, const StrokeBrush &stroke)
{
    const QRectF bounds = QRectF(from, to).normalized();
    const QPen pen = stroke.toQPen(bounds);
    const QRectF cover = lineAsRect(p, from, to, pen);
    withPen(p, pen, opacity, [&] {
        if (!cover.isEmpty()) {
            // The stroke fills its outline with the pen's brush: the same.
            p->fillRect(cover, pen.brush());
            return;
        }
        QPainterPath path(from);
        path.lineTo(to);
        p->drawPath(path);
    });
}

void drawBitmap(QPainter *p, const QImage &image, const QRectF &source, const QRectF &target, qreal opacity,
                bool highSpeed)
{
    if (image.isNull() || opacity <= 0 || target.isEmpty() || source.isEmpty())
        return;
    p->save();
    p->setOpacity(p->opacity() * opacity);
    p->setRenderHint(QPainter::SmoothPixmapTransform, !highSpeed);
    p->drawImage(target, image, source);
    p->restore();
}

} // namespace vt::ui::canvas
