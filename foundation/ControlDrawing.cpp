/*
 * Reads and writes the gradient, stroke and position objects of the control layer, accepting null
 * pointers, and does some plain arithmetic for animation and fitting. A gradient's direction is
 * not kept as a number: reading compares its two points with a table, and writing copies a row of
 * the same table back, so a code survives the round trip. The comparison goes through SamePosition
 * and therefore shares its tolerance.
 */
#include "foundation/ControlDrawing.h"

#include <QPointF>

#include <cmath>

#include "foundation/ValueText.h"
#include "platform/ui/SubObjects.h"
#include "platform/ui/anim/FloatAnimation.h"

namespace {

struct DirectionPoints
{
    QPointF start;
    QPointF stop;
};

const DirectionPoints kDirections[] = {
    {{0, 0}, {0, 1}},
    {{0, 0}, {1, 0}},
    {{0, 0}, {1, 1}},
    {{1, 0}, {0, 1}},
};
// What direction 3 was read back from before it read back as itself.
const DirectionPoints kOldDirection3 = {{1, 1}, {0, 0}};

bool samePoints(const vt::ui::Gradient *gradient, const DirectionPoints &d)
{
    return SamePosition(gradient->startPosition(), d.start.x(), d.start.y())
           && SamePosition(gradient->stopPosition(), d.stop.x(), d.stop.y());
}

} // namespace

QColor GetGradientStartColor(const vt::ui::Gradient *gradient)
{
    return gradient ? gradient->pointColor(0) : QColor::fromRgba(0);
}

QColor GetGradientStopColor(const vt::ui::Gradient *gradient)
{
    return gradient ? gradient->pointColor(1) : QColor::fromRgba(0);
}

void SetGradientStartColor(vt::ui::Gradient *gradient, const QColor &color)
{
    if (gradient)
        gradient->setPointColor(0, color);
}

void SetGradientStopColor(vt::ui::Gradient *gradient, const QColor &color)
{
    if (gradient)
        gradient->setPointColor(1, color);
}

int GetGradientDirection(const vt::ui::Gradient *gradient)
{
    if (!gradient)
        return 0;
    for (int code = 0; code < int(std::size(kDirections)); ++code) {
        if (samePoints(gradient, kDirections[code]))
            return code;
    }
    // Tried only after the table. Writing the resulting 3 back stores (1,0)->(0,1), so reading and
    // then writing such a gradient changes its points.
    if (samePoints(gradient, kOldDirection3))
        return 3;
    return 0;
}

void SetGradientDirection(vt::ui::Gradient *gradient, int code)
{
    if (!gradient || code < 0 || code >= int(std::size(kDirections)))
        return;
    const DirectionPoints &d = kDirections[code];
    // One change for the pair: a repaint between the two would show a
    // gradient that is neither the old direction nor the new one.
    gradient->beginUpdate();
    gradient->startPosition()->setPoint(d.start);
    gradient->stopPosition()->setPoint(d.stop);
    gradient->endUpdate();
}

qreal GetStrokeThickness(const vt::ui::StrokeBrush *stroke)
{
    return stroke ? stroke->thickness() : 0;
}

void SetStrokeThickness(vt::ui::StrokeBrush *stroke, qreal thickness)
{
    if (stroke)
        stroke->setThickness(thickness);
}

bool SamePosition(const vt::ui::Position *position, qreal x, qreal y)
{
    constexpr qreal kEpsilon = 1e-6;
    // A null position counts as a mismatch, which makes GetGradientDirection fall through to 0.
    return position && std::fabs(position->x() - x) < kEpsilon && std::fabs(position->y() - y) < kEpsilon;
}

void SetPositionNoChange(vt::ui::Position *position, qreal x, qreal y)
{
    if (position)
        position->setPointNoChange({x, y});
}

double InterpolateValue(double start, double stop, double t)
{
    return vt::ui::interpolate(start, stop, t);
}

double FitRectScale(QRectF &target, const QRectF &source)
{
    // The negated comparison also turns away NaN, which a plain <= 0 test would let through.
    if (!(source.width() > 0) || !(source.height() > 0))
        return 1;
    const double scale = std::min(target.width() / source.width(), target.height() / source.height());
    if (!(scale > 0) || !std::isfinite(scale))
        return 1;
    // For a 300 by 125 target and a 100 by 50 source the ratios are 3 and 2.5, so the scale is 2.5
    // and the target becomes 120 by 50.
    const double w = double(RoundHalfEven(target.width() / scale));
    const double h = double(RoundHalfEven(target.height() / scale));
    target = QRectF(0, 0, w, h);
    return scale;
}
