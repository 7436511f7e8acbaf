#pragma once
// Drawing routines shared by theme objects and the designer (the two-colour
// outline around controls, the background grid, cutting a picture strip into
// frames), a control's point in screen terms, and two helpers of the
// designer's property frames.
//
// The control extension itself (YScale, RotateAngle, RotateCenter, integer
// Left and Top, MouseThrough, LockPosition, ControlRect, SetScaleXY and the
// script registration hooks) is published by every control of the control
// layer (platform/ui/Control.h), and the property-path routines are the
// resolver's (platform/ui/PropertyResolver.h).
#include "platform/ui/PropertyResolver.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>

class QPainter;
class QWidget;

namespace vt::ui {
class Control;
class StrokeBrush;
} // namespace vt::ui

using vt::ui::FindPropertyByPath;
using vt::ui::GetPropertyByPath;
using vt::ui::SetPropertyByPath;

// A dashed one-unit outline of rect (inset by half a unit): one colour all
// round when the colours are equal, else the left and right edges in the
// first colour and the top and bottom edges in the second.
void DrawBevelRect(QPainter *canvas, const QRectF &rect, const QColor &firstColour, const QColor &secondColour);

// The designer's background grid: lines every `step` units out from the
// centre of a width by height area, the centre lines two units thick, every
// majorEvery-th line in the full stroke colour and the others at 0.4 of its
// opacity; nothing when the stroke's kind is none or the step is not positive.
void DrawGridLines(QPainter *canvas, const vt::ui::StrokeBrush &stroke, qreal width, qreal height, qreal step,
                   qreal majorEvery, qreal opacity);

// Clears the list, then (for a strip that is not empty and count >= 1) cuts
// the strip into count frames of equal size, top to bottom when vertical,
// else left to right; a frame size below one unit gives empty frames.
void SliceBitmapFrames(const QImage &strip, QList<QImage> &list, int count, bool vertical);

// The point (in the control's scene coordinates) in screen coordinates, by
// the first view that shows the control's scene; unchanged when none does.
QPointF FormPointToScreen(const vt::ui::Control *control, QPointF point);

// Designer: the height of an expander's header button (its first direct
// child button); 25 when it has none.
qreal GetExpanderHeaderHeight(const QWidget *expander);
// Designer: every checkable button inside the frame whose "tag" property is
// below 100 shows a translucent white background while checked and none
// otherwise.
void UpdateToggleButtonsLook(QWidget *frame);
