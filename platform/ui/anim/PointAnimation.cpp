/*
 * Moves a pair of coordinates from a start to a stop point on one shared progress. The base class
 * does the timing steps and blending, and reaches the value only through readPoint() and
 * writePoint(). By default these go through the property path and accept points and sizes;
 * SizeAnimation overrides both to work on width and height, so the property name plays no part
 * there.
 */
#include "platform/ui/anim/PointAnimation.h"

#include <QSizeF>

#include "platform/ui/CheckedNumber.h"
#include "platform/ui/Control.h"
#include "platform/ui/anim/AnimatedProperty.h"
#include "platform/ui/anim/FloatAnimation.h"

namespace vt::ui {

PointAnimation::PointAnimation(QObject *parent)
    : Animation(parent)
{
}

namespace {

// A point whose coordinates are both usable; huge ones are clamped.
std::optional<QPointF> checkedPoint(QPointF v, QStringView what)
{
    // One unusable coordinate refuses the whole point, so the setters keep their previous value
    // rather than mix old and new coordinates.
    const auto x = CheckedNumber(v.x(), -kMaxMagnitude, kMaxMagnitude, what);
    const auto y = CheckedNumber(v.y(), -kMaxMagnitude, kMaxMagnitude, what);
    if (!x || !y)
        return std::nullopt;
    return QPointF(*x, *y);
}

} // namespace

void PointAnimation::setStartValue(QPointF v)
{
    if (const auto p = checkedPoint(v, u"animation start point"))
        m_start = *p;
}

void PointAnimation::setStopValue(QPointF v)
{
    if (const auto p = checkedPoint(v, u"animation stop point"))
        m_stop = *p;
}

void PointAnimation::firstFrame()
{
    if (m_startFromCurrent) {
        // An unreadable property leaves the configured start in place.
        if (const auto current = readPoint())
            m_start = *current;
    }
    // Until the first blend is computed, currentValue() answers the start point, not the last
    // point of an earlier run.
    m_current = m_start;
}

void PointAnimation::processAnimation()
{
    const double t = normalizedTime();
    // From (0, 0) to (100, 40) at progress 0.5 this gives (50, 20).
    m_current = QPointF(interpolate(m_start.x(), m_stop.x(), t), interpolate(m_start.y(), m_stop.y(), t));
    writePoint(m_current);
}

std::optional<QPointF> PointAnimation::readPoint() const
{
    // The type held by the variant decides: a size becomes (width, height), and any other type
    // than these two, or no value, gives no point.
    const QVariant value = readAnimatedValue(parent(), m_propertyName);
    if (value.metaType() == QMetaType::fromType<QPointF>())
        return value.toPointF();
    if (value.metaType() == QMetaType::fromType<QSizeF>()) {
        const QSizeF size = value.toSizeF();
        return QPointF(size.width(), size.height());
    }
    return std::nullopt;
}

void PointAnimation::writePoint(QPointF point)
{
    // The type is looked up again at every write, because the path may lead to another property
    // after a change of parent. Whatever is not a size is written as a point.
    const QVariant value = readAnimatedValue(parent(), m_propertyName);
    if (value.metaType() == QMetaType::fromType<QSizeF>())
        writeAnimatedValue(parent(), m_propertyName, QSizeF(point.x(), point.y()));
    else
        writeAnimatedValue(parent(), m_propertyName, point);
}

PositionAnimation::PositionAnimation(QObject *parent)
    : PointAnimation(parent)
{
    setPropertyName(QStringLiteral("Position.Point"));
}

SizeAnimation::SizeAnimation(QObject *parent)
    : PointAnimation(parent)
{
}

std::optional<QPointF> SizeAnimation::readPoint() const
{
    if (const auto *control = qobject_cast<const Control *>(parent()))
        return QPointF(control->width(), control->height());
    // For a parent that is no Control both numbers must be readable; with only one of them the
    // start value is left alone.
    const auto w = readAnimatedNumber(parent(), QStringLiteral("Width"));
    const auto h = readAnimatedNumber(parent(), QStringLiteral("Height"));
    if (!w || !h)
        return std::nullopt;
    return QPointF(*w, *h);
}

void SizeAnimation::writePoint(QPointF point)
{
    // A control takes both at once: one resize, one realign of its children.
    if (auto *control = qobject_cast<Control *>(parent())) {
        control->setSize(QSizeF(point.x(), point.y()));
        return;
    }
    writeAnimatedNumber(parent(), QStringLiteral("Width"), point.x());
    writeAnimatedNumber(parent(), QStringLiteral("Height"), point.y());
}

} // namespace vt::ui
