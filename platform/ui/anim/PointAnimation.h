#pragma once
// Animations of two coordinates at once: a point-valued property named by a
// path (PointAnimation), a control's position (PositionAnimation) and its
// size (SizeAnimation). Both coordinates move on the same eased progress and
// reach the target in one write per frame, so a control never stands at a
// half-updated place.
#include "platform/ui/anim/Animation.h"

#include <QPointF>
#include <QString>

#include <optional>

namespace vt::ui {

class PointAnimation : public Animation
{
    Q_OBJECT
    Q_PROPERTY(QString PropertyName READ propertyName WRITE setPropertyName)
    Q_PROPERTY(QPointF StartValue READ startValue WRITE setStartValue)
    Q_PROPERTY(QPointF StopValue READ stopValue WRITE setStopValue)
    Q_PROPERTY(bool StartFromCurrent READ startFromCurrent WRITE setStartFromCurrent)

public:
    explicit PointAnimation(QObject *parent = nullptr);

    // A path to a property holding a QPointF or a QSizeF (a size moves as the
    // point (width, height) and is written back as a size).
    QString propertyName() const { return m_propertyName; }
    void setPropertyName(const QString &path) { m_propertyName = path; }
    QPointF startValue() const { return m_start; }
    void setStartValue(QPointF v);
    QPointF stopValue() const { return m_stop; }
    void setStopValue(QPointF v);
    bool startFromCurrent() const { return m_startFromCurrent; }
    void setStartFromCurrent(bool on) { m_startFromCurrent = on; }

    // The point of the last frame.
    QPointF currentValue() const { return m_current; }

protected:
    void firstFrame() override;
    void processAnimation() override;

    // Where the value lives; the defaults go through PropertyName.
    virtual std::optional<QPointF> readPoint() const;
    virtual void writePoint(QPointF point);

private:
    QString m_propertyName;
    QPointF m_start;
    QPointF m_stop;
    QPointF m_current;
    bool m_startFromCurrent = false;
};

// The parent's Position.
class PositionAnimation : public PointAnimation
{
    Q_OBJECT
public:
    explicit PositionAnimation(QObject *parent = nullptr);
};

// The parent's Width and Height, as the point (width, height).
class SizeAnimation : public PointAnimation
{
    Q_OBJECT
public:
    explicit SizeAnimation(QObject *parent = nullptr);

protected:
    std::optional<QPointF> readPoint() const override;
    void writePoint(QPointF point) override;
};

} // namespace vt::ui
