// Drawing routines over QPainter with the framework's vocabulary: rounded
// rectangles with a corner set and corner type, outlines of a subset of the
// sides, bitmaps drawn from a float source rectangle into a float target
// rectangle, lines. Opacity arguments multiply the painter's opacity (which
// already holds the control's absolute opacity inside Control::paint).
#pragma once

#include "platform/ui/SubObjects.h"
#include "platform/ui/UiTypes.h"

#include <QPainterPath>
#include <QRectF>

class QPainter;

namespace vt::ui::canvas {

inline constexpr Corners kAllCorners =
    Corners(Corner::TopLeft) | Corner::TopRight | Corner::BottomLeft | Corner::BottomRight;
inline constexpr Sides kAllSides = Sides(Side::Top) | Side::Left | Side::Bottom | Side::Right;

// The outline of a rectangle whose corners in `corners` are shaped by
// `type` with radii xr, yr (each at most half the side).
QPainterPath rectPath(const QRectF &rect, qreal xr, qreal yr, Corners corners, CornerType type);

// The outline of only the sides in `sides`; a corner joins two drawn sides.
QPainterPath sidesPath(const QRectF &rect, qreal xr, qreal yr, Corners corners, Sides sides, CornerType type);
// A plain colour without any cover: drawn over something, it leaves it as
// it was.
bool isClear(const QBrush &brush);

// The device pixels the painter can still change: the device, cut by the
// clip and by the region being repainted (for a widget). Drawing outside it
// is wasted; null when the painter draws nowhere. In the coordinates of
// QPainter::deviceTransform(): for a widget painted into its window's
// backing store, those of the window, the widget's place included.
QRect visibleDeviceRect(QPainter *p);

// What the painter adds after its world and view transforms: the device
// pixel ratio and, for a widget painted into its window's backing store,
// the widget's place in the window. Copies laid on whole device pixels are
// placed through its inverse, so that the place is not added twice.
QTransform deviceBase(QPainter *p);
// A device coordinate as whole pixels and a part of a pixel beyond them, in
// `steps`ths (0 <= part < steps).
struct PixelSplit
{
    qreal whole;
    int part;
};
PixelSplit splitPixel(qreal v, int steps);

void fillRect(QPainter *p, const QRectF &rect, qreal xr, qreal yr, Corners corners, qreal opacity,
              const Brush &brush, CornerType type = CornerType::Round);
void drawRect(QPainter *p, const QRectF &rect, qreal xr, qreal yr, Corners corners, qreal opacity,
              const StrokeBrush &stroke, CornerType type = CornerType::Round);
// Only the sides in `sides`; a corner is drawn when both of its sides are.
void drawRectSides(QPainter *p, const QRectF &rect, qreal xr, qreal yr, Corners corners, qreal opacity,
                   Sides sides, const StrokeBrush &stroke, CornerType type = CornerType::Round);
void drawLine(QPainter *p, QPointF from, QPointF to, qreal opacity, const StrokeBrush &stroke);
// Nearest-neighbour sampling when `highSpeed`, smooth otherwise.
void drawBitmap(QPainter *p, const QImage &image, const QRectF &source, const QRectF &target, qreal opacity,
                bool highSpeed);

} // namespace vt::ui::canvas
