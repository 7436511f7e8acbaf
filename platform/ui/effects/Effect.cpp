/*
 * Ties an effect to the stack of its parent control and decides whether it is active. attach() and
 * detach() join and leave the stack, and watchTrigger() resolves the trigger's name to a property
 * index and connects to its changes. isActive() reads that property afresh on each call, so no
 * trigger state is cached; a change merely runs notifyChanged(), which tells the stack and then
 * emits changed().
 */
#include "platform/ui/effects/Effect.h"

#include "platform/ui/PropertyResolver.h"
#include "platform/ui/ValueConvert.h"
#include "platform/ui/effects/EffectStack.h"

#include <QGraphicsObject>
#include <QMetaProperty>

namespace vt::ui {

Effect::Effect(QObject *parent)
    : QObject(parent)
{
    EffectStack::watchChildren();
    // A parent passed to the constructor is already set here, so the effect joins its stack at
    // once.
    attach();
}

Effect::~Effect()
{
    // Done here while the members still exist; QObject's own destructor runs after they are gone.
    detach();
}

void Effect::setEnabled(bool on)
{
    if (m_enabled == on)
        return;
    m_enabled = on;
    notifyChanged();
}

void Effect::setTrigger(const QString &trigger)
{
    if (trigger == m_trigger)
        return;
    m_trigger = trigger;
    // Only the first "=" splits the text: "IsMouseOver=false" gives that name and "false", while a
    // bare "IsMouseOver" waits for "true".
    const qsizetype eq = trigger.indexOf(QLatin1Char('='));
    if (eq < 0) {
        m_triggerName = trigger.trimmed();
        m_triggerValue = QStringLiteral("true");
    } else {
        m_triggerName = trigger.left(eq).trimmed();
        m_triggerValue = trigger.mid(eq + 1).trimmed();
    }
    watchTrigger();
    notifyChanged();
}

bool Effect::isActive() const
{
    if (!m_enabled)
        return false;
    QObject *owner = parent();
    // An empty trigger, or one whose property was not found, leaves the index at -1 and does not
    // hold the effect back.
    if (m_triggerProperty < 0 || !owner)
        return true;
    const QVariant v = owner->metaObject()->property(m_triggerProperty).read(owner);
    if (v.typeId() == QMetaType::Bool) {
        // A wanted text that does not convert to a bool matches neither state, so the effect stays
        // off.
        const std::optional<bool> wanted = convert::toBool(m_triggerValue);
        return wanted && *wanted == v.toBool();
    }
    return v.toString().compare(m_triggerValue, Qt::CaseInsensitive) == 0;
}

QGraphicsObject *Effect::control() const
{
    return qobject_cast<QGraphicsObject *>(parent());
}

QPointF Effect::offset(const QRectF &source) const
{
    // A source at (0, 0) with an output rectangle starting at (-5, -5) gives the offset (5, 5).
    return source.topLeft() - outputRect(source).topLeft();
}

void Effect::bringToFront()
{
    if (m_stack)
        m_stack->bringToFront(this);
}

void Effect::notifyChanged()
{
    if (m_stack)
        m_stack->effectChanged();
    Q_EMIT changed();
}

void Effect::attach()
{
    QGraphicsObject *owner = control();
    if (!owner || m_stack)
        return;
    m_stack = EffectStack::attach(owner, this);
    watchTrigger();
}

void Effect::detach()
{
    for (const QMetaObject::Connection &c : std::as_const(m_triggerConnections))
        disconnect(c);
    m_triggerConnections.clear();
    m_triggerProperty = -1;
    if (EffectStack *stack = m_stack.data()) {
        // Cleared first, so a call back into this effect during the stack's detach() finds it
        // already detached.
        m_stack = nullptr;
        stack->detach(this);
    }
}

void Effect::watchTrigger()
{
    // Without dropping the old connections, each new trigger would add another notification and
    // the former property would still cause updates.
    for (const QMetaObject::Connection &c : std::as_const(m_triggerConnections))
        disconnect(c);
    m_triggerConnections.clear();
    m_triggerProperty = -1;
    QObject *owner = parent();
    if (!owner || m_triggerName.isEmpty())
        return;
    const QMetaProperty prop = PropertyResolver::findProperty(owner->metaObject(), m_triggerName);
    if (!prop.isValid())
        return;
    m_triggerProperty = prop.propertyIndex();
    // The signal is known only at run time, so the connection is made between meta-methods and the
    // slot is looked up by its signature.
    const QMetaMethod slot = staticMetaObject.method(staticMetaObject.indexOfMethod("onTriggerPropertyChanged()"));
    if (prop.hasNotifySignal()) {
        m_triggerConnections.append(connect(owner, prop.notifySignal(), this, slot));
        return;
    }
    // A hover flag without a change signal changes with the control's
    // enter and leave signals.
    const QMetaObject *mo = owner->metaObject();
    for (const char *signal : {"onMouseEnter()", "onMouseLeave()"}) {
        const int i = mo->indexOfSignal(signal);
        if (i >= 0)
            m_triggerConnections.append(connect(owner, mo->method(i), this, slot));
    }
}

void Effect::onTriggerPropertyChanged()
{
    notifyChanged();
}

} // namespace vt::ui
