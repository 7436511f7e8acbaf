// Small objects with the property shapes that animations drive on controls:
// numbers, a point sub-object reached by a dotted path, width and height.
#pragma once

#include <QObject>
#include <QPointF>

namespace vt::testing {

// X and Y are written through setPoint, so the counter rises by one for a write to any of the
// three properties. Moving both coordinates separately costs two writes, moving Point costs one.
class PointObject : public QObject
{
    Q_OBJECT
    Q_PROPERTY(double X READ x WRITE setX)
    Q_PROPERTY(double Y READ y WRITE setY)
    Q_PROPERTY(QPointF Point READ point WRITE setPoint)
public:
    using QObject::QObject;
    double x() const { return m_point.x(); }
    double y() const { return m_point.y(); }
    QPointF point() const { return m_point; }
    void setX(double v) { setPoint({v, m_point.y()}); }
    void setY(double v) { setPoint({m_point.x(), v}); }
    void setPoint(QPointF p)
    {
        m_point = p;
        ++writes;
    }
    int writes = 0;

private:
    QPointF m_point;
};

// Only Opacity counts its writes; Width and Height are bound straight to the public fields.
class Target : public QObject
{
    Q_OBJECT
    Q_PROPERTY(double Opacity READ opacity WRITE setOpacity)
    Q_PROPERTY(double Width MEMBER width)
    Q_PROPERTY(double Height MEMBER height)
    Q_PROPERTY(vt::testing::PointObject *Position READ position CONSTANT)
public:
    // The point object is a child, so it lives exactly as long as the target and its pointer never
    // changes.
    explicit Target(QObject *parent = nullptr)
        : QObject(parent)
        , m_position(new PointObject(this))
    {
    }
    double opacity() const { return m_opacity; }
    // The value is not clamped, so tests may animate it beyond 1, for example from 100 to 200.
    void setOpacity(double v)
    {
        m_opacity = v;
        ++opacityWrites;
    }
    PointObject *position() const { return m_position; }

    double width = 0;
    double height = 0;
    int opacityWrites = 0;

private:
    double m_opacity = 1;
    PointObject *m_position;
};

} // namespace vt::testing
