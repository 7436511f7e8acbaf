// The base of every graphic effect and transition effect of the control
// layer.
//
// An effect is a QObject child of the control it applies to (a
// QGraphicsObject); becoming a child attaches it to that control's one
// EffectStack, leaving detaches it. The stack renders the control with its
// children, at the scale of the device it is painted on, into an image and
// hands it to each active effect in turn:
//
// - outputRect(source): the local rectangle the effect paints into, given
//   the rectangle of the picture it receives; it may exceed the control
//   (a glow, a shadow, a reflection).
// - offset(source): where the received picture lies inside that rectangle,
//   in local units from its top-left; by default the picture keeps its
//   place.
// - process(visual): works on the image that covers outputRect.
//
// With the DisablePaint style the effect's picture replaces the control's
// own painting (filters, transitions, scaling): such effects are applied one
// after the other in the stack's order. Without it the effect adds a layer
// beside the control (glow, shadow, reflection): process() turns the
// received picture into that layer, which is painted behind the control, or
// over it with AfterPaint.
//
// Adding an effect class (the scale effect of the commands is one): derive
// from Effect, publish the parameters as Q_PROPERTY with setters that call
// notifyChanged() on a real change, override paintStyle() and the three
// geometry and processing functions, and register the class under its name
// in the class registry's effect category (see EffectClasses.h).
//
// An effect is active while Enabled is on and its Trigger holds. A trigger
// "Name=value" ("IsMouseOver=true", "IsMouseOver=false") names a property of
// the control; the effect is on only while that property has that value and
// follows the property's change signal. A trigger naming a property the
// control does not have is ignored.
#pragma once

#include <QFlags>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QString>

class QGraphicsObject;

namespace vt::ui {

class EffectStack;

enum class EffectStyle {
    // The effect's picture replaces the control's own painting.
    DisablePaint = 0x1,
    // The effect's layer is painted over the control instead of behind it.
    AfterPaint = 0x2,
};
Q_DECLARE_FLAGS(EffectStyles, EffectStyle)

// The picture an effect works on.
struct EffectVisual
{
    // ARGB32 premultiplied, device pixels; covers `rect`.
    QImage image;
    // The local rectangle the image covers (outputRect of the effect).
    QRectF rect;
    // Where the received picture lies in `image`, in pixels.
    QRect sourceRect;
    // Device pixels per local unit along each axis.
    qreal scaleX = 1.0;
    qreal scaleY = 1.0;

    // A local length in pixels along each axis, or on average.
    double pixelsX(double local) const { return local * scaleX; }
    double pixelsY(double local) const { return local * scaleY; }
    double pixels(double local) const { return local * (scaleX + scaleY) * 0.5; }
};

class Effect : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool Enabled READ isEnabled WRITE setEnabled)
    Q_PROPERTY(QString Trigger READ trigger WRITE setTrigger)

public:
    explicit Effect(QObject *parent = nullptr);
    ~Effect() override;

    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool on);
    QString trigger() const { return m_trigger; }
    void setTrigger(const QString &trigger);

    // Enabled, and the trigger holds.
    bool isActive() const;
    // The control the effect applies to: its parent, when that is a
    // QGraphicsObject.
    QGraphicsObject *control() const;

    virtual EffectStyles paintStyle() const { return EffectStyle::DisablePaint; }
    // True while the effect would leave the picture exactly as it is
    // (a transition at progress 0): the control is then painted directly.
    virtual bool isNeutral() const { return false; }
    virtual QRectF outputRect(const QRectF &source) const { return source; }
    virtual QPointF offset(const QRectF &source) const;
    virtual void process(EffectVisual &visual) const = 0;

    // Moves the effect to the end of its control's order: applied last.
    void bringToFront();

Q_SIGNALS:
    // Any parameter, Enabled, Trigger or the trigger's property changed.
    void changed();

protected:
    // Called by setters after a real change: the control re-renders.
    void notifyChanged();

    // Stores a parameter; a real change re-renders.
    template <class T>
    void setParameter(T &field, const T &value)
    {
        if (field == value)
            return;
        field = value;
        notifyChanged();
    }

private Q_SLOTS:
    void onTriggerPropertyChanged();

private:
    friend class EffectStack;
    void attach();
    void detach();
    void watchTrigger();

    bool m_enabled = true;
    QString m_trigger;
    QString m_triggerName;
    QString m_triggerValue;
    int m_triggerProperty = -1;
    QList<QMetaObject::Connection> m_triggerConnections;
    QPointer<EffectStack> m_stack;
};

} // namespace vt::ui

Q_DECLARE_OPERATORS_FOR_FLAGS(vt::ui::EffectStyles)
