/*
 * Redraws a control's picture at a percentage of its size, held at one edge or at the centre.
 * ScaleEffectRect gives the area to paint into, then process asks ScaleEffectPlan which part of
 * the image goes where and draws that part from a copy. The geometry functions keep no state and
 * share sharesOf, so the grown rectangle and the shrunk picture agree on which edge moves.
 */
#include "scene/ScaleEffect.h"

#include "platform/ui/ClassRegistry.h"

#include <QGraphicsObject>
#include <QPainter>

namespace vt::scene {

namespace {

// Each edge's share of the change in width (left, right) or height (top,
// bottom): the anchored edge none, the moving edge all of it, both halves
// when the centre stays.
struct EdgeShares
{
    double left, top, right, bottom;
};

EdgeShares sharesOf(TScaleDirection direction)
{
    switch (direction) {
    case TScaleDirection::top: return {0.5, 1, 0.5, 0};
    case TScaleDirection::bottom: return {0.5, 0, 0.5, 1};
    case TScaleDirection::left: return {1, 0.5, 0, 0.5};
    case TScaleDirection::right: return {0, 0.5, 1, 0.5};
    case TScaleDirection::center: break;
    }
    return {0.5, 0.5, 0.5, 0.5};
}

} // namespace

QRectF ScaleEffectRect(const QRectF &rect, TScaleDirection direction, double size)
{
    // Written as a negation so that a NaN size also returns the rectangle unchanged.
    if (!(size > 100))
        return rect;
    const double a = (size - 100) / 100;
    const double dw = rect.width() * a;
    const double dh = rect.height() * a;
    const EdgeShares s = sharesOf(direction);
    return rect.marginsAdded(QMarginsF(dw * s.left, dh * s.top, dw * s.right, dh * s.bottom));
}

QMarginsF ShrinkEdgeShift(const QSizeF &picture, TScaleDirection direction, double size)
{
    // Size 0 must leave here, as the lines below divide by it. Example: 100 by 100 at size 80
    // toward top gives p = q = -25, so left and right move in by 25, top by 50 and bottom by 0,
    // leaving 50 by 50.
    if (size == 0 || size >= 100)
        return {};
    const double e = size - 100;
    const double p = picture.width() * e / size;
    const double q = picture.height() * e / size;
    const EdgeShares s = sharesOf(direction);
    return QMarginsF(2 * s.left * p, 2 * s.top * q, 2 * s.right * p, 2 * s.bottom * q);
}

ScaleEffectDraw ScaleEffectPlan(const QSizeF &picture, TScaleDirection direction, double size)
{
    const QRectF whole(QPointF(0, 0), picture);
    if (size == 100)
        return {whole, whole};
    if (size == 0)
        return {};
    if (size > 100) {
        // Example: a picture 250 wide at size 125 has a source 250 - 250 * 25 / 125 = 200 wide,
        // stretched back over 250.
        const double e = size - 100;
        return {QRectF(0, 0, picture.width() - picture.width() * e / size,
                       picture.height() - picture.height() * e / size),
                whole};
    }
    return {whole, whole.marginsAdded(ShrinkEdgeShift(picture, direction, size))};
}

TScaleEffect::TScaleEffect(QObject *parent) : ui::Effect(parent)
{
}

QRectF TScaleEffect::outputRect(const QRectF &source) const
{
    return ScaleEffectRect(source, m_direction, m_size);
}

QPointF TScaleEffect::offset(const QRectF &) const
{
    return QPointF(0, 0);
}

void TScaleEffect::process(ui::EffectVisual &visual) const
{
    if (m_size == 100 || visual.image.isNull())
        return;
    const ScaleEffectDraw plan = ScaleEffectPlan(QSizeF(visual.image.size()), m_direction, m_size);
    // The picture is read while the same image is painted over, so it needs a deep copy taken
    // before the fill.
    const QImage copy = visual.image.copy();
    visual.image.fill(Qt::transparent);
    if (plan.drawsNothing())
        return;
    QPainter painter(&visual.image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setOpacity(1);
    painter.drawImage(plan.destination, copy, plan.source);
}

void RegisterScaleEffect()
{
    // As the control layer's own effects: the registry's owner becomes the
    // parent when it is a control, so the effect applies to it at once.
    ui::ClassRegistry::instance().registerClass(
        ui::ClassCategory::Effect, QStringLiteral("TScaleEffect"), &TScaleEffect::staticMetaObject,
        [](QObject *owner) -> QObject * { return new TScaleEffect(qobject_cast<QGraphicsObject *>(owner)); });
}

} // namespace vt::scene
