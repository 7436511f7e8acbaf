#pragma once
// Small routines over the control layer's sub-objects that theme objects
// share: the two colours and the direction of a rectangle's gradient, the
// stroke width, quiet position updates, the interpolation of animated values
// and the scale that fits one rectangle into another.
#include <QColor>
#include <QRectF>

namespace vt::ui {
class Gradient;
class Position;
class StrokeBrush;
} // namespace vt::ui

// ---- gradients ------------------------------------------------------------

// The colour of gradient point 0 (start) or 1 (stop); transparent black (0)
// when the gradient has no such point.
QColor GetGradientStartColor(const vt::ui::Gradient *gradient);
QColor GetGradientStopColor(const vt::ui::Gradient *gradient);
// Sets that point's colour when the point exists; the gradient signals a
// change only when the colour differs.
void SetGradientStartColor(vt::ui::Gradient *gradient, const QColor &color);
void SetGradientStopColor(vt::ui::Gradient *gradient, const QColor &color);

// Direction codes stored in themes, as start -> stop in unit coordinates:
//   0 (0,0)->(0,1) top to bottom     1 (0,0)->(1,0) left to right
//   2 (0,0)->(1,1) diagonal down     3 (1,0)->(0,1) diagonal from the top right
// Reading also answers 3 for (1,1)->(0,0), the pair older saves left behind;
// any other pair reads as 0.
int GetGradientDirection(const vt::ui::Gradient *gradient);
// Writes both points of a code with one change signal; other codes write
// nothing.
void SetGradientDirection(vt::ui::Gradient *gradient, int code);

// ---- strokes and positions -------------------------------------------------

qreal GetStrokeThickness(const vt::ui::StrokeBrush *stroke);
void SetStrokeThickness(vt::ui::StrokeBrush *stroke, qreal thickness);

// Whether the position stands at (x, y), allowing for float rounding.
bool SamePosition(const vt::ui::Position *position, qreal x, qreal y);
// Moves the position without signalling the change.
void SetPositionNoChange(vt::ui::Position *position, qreal x, qreal y);

// ---- small routines --------------------------------------------------------

// start + (stop - start) * t, the step of every animated value.
double InterpolateValue(double start, double stop, double t);

// The scale at which `source` fits into `target` (the smaller of the width
// and height ratios); `target` becomes (0, 0, target width / scale, target
// height / scale), rounded half to even. Without a source area or a target
// size to scale, answers 1 and leaves `target` as it was.
double FitRectScale(QRectF &target, const QRectF &source);
