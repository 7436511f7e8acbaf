// The effect the scale command draws with: the control shown at Size
// percent, toward one of five anchors (the edge or point that moves away;
// the opposite edge or the centre stays put). Its picture replaces the
// control's own painting. Theme files name it "ScaleEffect".
//
// Growing (Size above 100) enlarges the painted rectangle and stretches the
// control's own pixels over it: exactly Size percent. Shrinking keeps the
// rectangle and draws the picture into a smaller one by the rule of
// ShrinkEdgeShift, which themes were tuned on: at 90 the centred picture
// keeps 7/9 of its width, and at 200/3 or less (above 0) it vanishes. A
// Size of 0 draws nothing; a negative Size draws the picture enlarged.
#pragma once

#include "platform/ui/effects/Effect.h"

#include <QMarginsF>
#include <QRectF>
#include <QSizeF>

namespace vt::scene {

class TScaleEffectEnums
{
    Q_GADGET

public:
    enum class TScaleDirection { center = 0, top = 1, bottom = 2, left = 3, right = 4 };
    Q_ENUM(TScaleDirection)
};
using TScaleDirection = TScaleEffectEnums::TScaleDirection;

// ---- geometry, in the units of the rectangle or picture given ----------

// The rectangle painted into: `rect` grown for a Size above 100, else as
// it is.
QRectF ScaleEffectRect(const QRectF &rect, TScaleDirection direction, double size);
// How far each edge of a W by H picture moves outward when shrinking
// (Size below 100): p = W(S - 100)/S and q = H(S - 100)/S, the anchored
// edge keeping still and the opposite one taking both shares. Null margins
// for Size 0 or 100 and above.
QMarginsF ShrinkEdgeShift(const QSizeF &picture, TScaleDirection direction, double size);

// Which part of a W by H picture is drawn where, inside the same W by H
// picture; empty rectangles when nothing is drawn.
struct ScaleEffectDraw
{
    QRectF source;
    QRectF destination;
    bool drawsNothing() const { return !(destination.width() > 0 && destination.height() > 0); }
};
// Size 100: the whole picture onto itself. Above 100: the top-left part as
// large as the control's own pixels, stretched over the whole picture.
// Below: the whole picture into the rectangle moved by ShrinkEdgeShift.
ScaleEffectDraw ScaleEffectPlan(const QSizeF &picture, TScaleDirection direction, double size);

class TScaleEffect : public ui::Effect
{
    Q_OBJECT
    Q_PROPERTY(vt::scene::TScaleEffectEnums::TScaleDirection Direction READ Direction WRITE SetDirection)
    Q_PROPERTY(double Size READ Size WRITE SetSize)

public:
    explicit TScaleEffect(QObject *parent = nullptr);

    TScaleDirection Direction() const { return m_direction; }
    void SetDirection(TScaleDirection v) { setParameter(m_direction, v); }
    // Percent; 100 after construction (no scaling).
    double Size() const { return m_size; }
    void SetSize(double v) { setParameter(m_size, v); }

    ui::EffectStyles paintStyle() const override { return ui::EffectStyle::DisablePaint; }
    bool isNeutral() const override { return m_size == 100; }
    QRectF outputRect(const QRectF &source) const override;
    // The control's own pixels lie at the top-left of the painted rectangle.
    QPointF offset(const QRectF &source) const override;
    void process(ui::EffectVisual &visual) const override;

private:
    TScaleDirection m_direction = TScaleDirection::center;
    double m_size = 100;
};

// Registers TScaleEffect in the class registry's effect category, so that a
// layout's "ScaleEffect" member builds one. Part of the scene's start-up.
void RegisterScaleEffect();

} // namespace vt::scene
