/*
 * Moves one numeric property of the parent object from a start to a stop value, frame by frame.
 * firstFrame() may swap the start for the property's present value, and processAnimation() then
 * blends the two by the eased progress and writes the result through the path. The free functions
 * treat these animations as children of an owner and find them there by path.
 */
#include "platform/ui/anim/FloatAnimation.h"

#include <QPointer>

#include "platform/ui/CheckedNumber.h"
#include "platform/ui/anim/AnimatedProperty.h"

namespace vt::ui {

FloatAnimation::FloatAnimation(QObject *parent)
    : Animation(parent)
{
}

// NaN and the infinities are refused, huge values clamped: the values go
// into properties at every frame.
void FloatAnimation::setStartValue(double v)
{
    if (const auto c = CheckedNumber(v, -kMaxMagnitude, kMaxMagnitude, u"animation start value"))
        m_start = *c;
}

void FloatAnimation::setStopValue(double v)
{
    if (const auto c = CheckedNumber(v, -kMaxMagnitude, kMaxMagnitude, u"animation stop value"))
        m_stop = *c;
}

bool FloatAnimation::animates(const QString &path) const
{
    return m_propertyName.trimmed().compare(path.trimmed(), Qt::CaseInsensitive) == 0;
}

void FloatAnimation::firstFrame()
{
    if (!m_startFromCurrent)
        return;
    // If the path does not read as a number, the start value set before stays in use.
    if (const auto current = readAnimatedNumber(parent(), m_propertyName))
        m_start = *current;
}

void FloatAnimation::processAnimation()
{
    // From 10 to 20 at an eased progress of 0.25 this writes 12.5.
    writeAnimatedNumber(parent(), m_propertyName, interpolate(m_start, m_stop, normalizedTime()));
}

void stopPropertyAnimations(QObject *owner, const QString &path)
{
    if (!owner)
        return;
    // A finish hook may free its animation or others: collect guarded first.
    QList<QPointer<FloatAnimation>> matching;
    for (QObject *child : owner->children()) {
        auto *animation = qobject_cast<FloatAnimation *>(child);
        if (animation && animation->animates(path))
            matching.append(animation);
    }
    // A guarded pointer turns null when an earlier finish hook has deleted its animation, which is
    // then skipped.
    for (const QPointer<FloatAnimation> &animation : matching) {
        if (animation)
            animation->stopAtCurrent();
    }
}

FloatAnimation *animateFloat(QObject *owner, const QString &path, double stopValue,
                             double duration, Easing::AnimationType type,
                             Easing::Interpolation interpolation)
{
    if (!owner)
        return nullptr;
    // Stopping first leaves the property where the old animation got to, the value from which the
    // new one starts.
    stopPropertyAnimations(owner, path);
    auto *animation = new FloatAnimation(owner);
    animation->setPropertyName(path);
    animation->setStartFromCurrent(true);
    animation->setStopValue(stopValue);
    animation->setDuration(duration);
    animation->setAnimationType(type);
    animation->setInterpolation(interpolation);
    // Set before start(), since a zero duration can finish at once. deleteLater() keeps the
    // returned pointer valid until control is back in the event loop.
    animation->setOnFinish([](Animation *finished) { finished->deleteLater(); });
    animation->start();
    return animation;
}

} // namespace vt::ui
