#pragma once
// Animates one numeric property, named by a dotted path, of the animation's
// parent ("Opacity", "Position.X", "RotationAngle", "Parent.Opacity",
// "Progress" of an effect ...). The path is resolved on every frame, so a
// re-parented animation moves on to its new parent's property at once, and a
// path that does not resolve animates nothing.
#include "platform/ui/anim/Animation.h"

#include <QString>

namespace vt::ui {

class FloatAnimation : public Animation
{
    Q_OBJECT
    Q_PROPERTY(QString PropertyName READ propertyName WRITE setPropertyName)
    Q_PROPERTY(double StartValue READ startValue WRITE setStartValue)
    Q_PROPERTY(double StopValue READ stopValue WRITE setStopValue)
    Q_PROPERTY(bool StartFromCurrent READ startFromCurrent WRITE setStartFromCurrent)

public:
    explicit FloatAnimation(QObject *parent = nullptr);

    QString propertyName() const { return m_propertyName; }
    void setPropertyName(const QString &path) { m_propertyName = path; }
    double startValue() const { return m_start; }
    void setStartValue(double v);
    double stopValue() const { return m_stop; }
    void setStopValue(double v);
    // When on, the first frame takes the property's value as StartValue.
    bool startFromCurrent() const { return m_startFromCurrent; }
    void setStartFromCurrent(bool on) { m_startFromCurrent = on; }

    // Whether this animation animates `path` (compared trimmed, without case).
    bool animates(const QString &path) const;

protected:
    void firstFrame() override;
    void processAnimation() override;

private:
    QString m_propertyName;
    double m_start = 0.0;
    double m_stop = 0.0;
    bool m_startFromCurrent = false;
};

// Stops, where they stand, every float animation among the children of
// `owner` that animates `path`; each runs its finish hook. A new animation of
// the property then starts from the value the old one reached.
void stopPropertyAnimations(QObject *owner, const QString &path);

// The one-call animation: stops the animations of `path` on `owner`, then
// starts a new child animation from the current value to `stopValue`, which
// frees itself when it finishes. Answers the animation (already gone from the
// next event-loop turn on when the duration is 0).
FloatAnimation *animateFloat(QObject *owner, const QString &path, double stopValue,
                             double duration,
                             Easing::AnimationType type = Easing::AnimationType::In,
                             Easing::Interpolation interpolation = Easing::Interpolation::Linear);

// start + (stop - start) * t
inline double interpolate(double start, double stop, double t)
{
    return start + (stop - start) * t;
}

} // namespace vt::ui
