/*
 * Keeps one stored value behind each writable property and counts writes in a public counter, so a
 * test can compare both the value and how often it was set. Each setter counts even when the new
 * value equals the old one, and none of them emits a signal. The sub-object is made in the
 * constructor with this object as its parent, and its change signal feeds the same counter.
 */
#pragma once
// An object with one property of each kind the binding engine converts:
// an enumeration, a float, an integer colour (32-bit ARGB), a colour, a
// text, a truth value and a sub-object with X and Y.

#include "platform/ui/SubObjects.h"

#include <QColor>
#include <QObject>

class BoundObject : public QObject
{
    Q_OBJECT
    Q_PROPERTY(Mode Mode READ mode WRITE setMode)
    Q_PROPERTY(double Opacity READ opacity WRITE setOpacity)
    Q_PROPERTY(int Size READ size WRITE setSize)
    Q_PROPERTY(uint Argb READ argb WRITE setArgb)
    Q_PROPERTY(QColor Color READ color WRITE setColor)
    Q_PROPERTY(QString Caption READ caption WRITE setCaption)
    Q_PROPERTY(bool Locked READ locked WRITE setLocked)
    Q_PROPERTY(vt::ui::Position *Position READ position CONSTANT)

public:
    enum class Mode { None, Solid, Gradient, Bitmap };
    Q_ENUM(Mode)

    BoundObject() : m_position(new vt::ui::Position(this))
    {
        // The sub-object is changed through its own members, not through a setter here, so only
        // its signal can bring such a write into the count.
        connect(m_position, &vt::ui::SubObject::changed, this, [this] { ++writes; });
    }

    Mode mode() const { return m_mode; }
    void setMode(Mode m) { m_mode = m; ++writes; }
    double opacity() const { return m_opacity; }
    void setOpacity(double v) { m_opacity = v; ++writes; }
    int size() const { return m_size; }
    void setSize(int v) { m_size = v; ++writes; }
    uint argb() const { return m_argb; }
    void setArgb(uint v) { m_argb = v; ++writes; }
    QColor color() const { return m_color; }
    void setColor(const QColor &c) { m_color = c; ++writes; }
    QString caption() const { return m_caption; }
    void setCaption(const QString &c) { m_caption = c; ++writes; }
    bool locked() const { return m_locked; }
    void setLocked(bool v) { m_locked = v; ++writes; }
    vt::ui::Position *position() const { return m_position; }

    // Nothing here resets it, so compare the values before and after a step.
    int writes = 0;

private:
    Mode m_mode = Mode::None;
    double m_opacity = 1;
    int m_size = 12;
    uint m_argb = 0xFFFFFFFF;
    QColor m_color = Qt::white;
    QString m_caption;
    bool m_locked = false;
    vt::ui::Position *m_position;
};
