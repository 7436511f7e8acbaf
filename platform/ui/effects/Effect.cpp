#include "platform/ui/effects/Effect.h"

#include "platform/ui/ValueConvert.h"
#include "platform/ui/effects/EffectStack.h"

#include <QGraphicsObject>
#include <QMetaProperty>

namespace vt::ui {

Effect::Effect(QObject *parent)
    : QObject(parent)
{
    attach();
}

Effect::~Effect()
{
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
    if (m_triggerProperty < 0 || !owner)
        return true;
    const QVariant v = owner->metaObject()->property(m_triggerProperty).read(owner);
    if (v.typeId() == QMetaType::Bool) {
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
    if (m_triggerConnection)
        disconnect(m_triggerConnection);
    m_triggerProperty = -1;
    if (EffectStack *stack = m_stack.data()) {
        m_stack = nullptr;
        stack->detach(this);
    }
}

void Effect::watchTrigger()
{
    if (m_triggerConnection)
        disconnect(m_triggerConnection);
    m_triggerProperty = -1;
    QObject *owner = parent();
    if (!owner || m_triggerName.isEmpty())
        return;
    const QMetaObject *mo = owner->metaObject();
    for (int i = 0; i < mo->propertyCount(); ++i) {
        if (QString::fromLatin1(mo->property(i).name()).compare(m_triggerName, Qt::CaseInsensitive) == 0) {
            m_triggerProperty = i;
            break;
        }
    }
    if (m_triggerProperty < 0)
        return;
    const QMetaProperty prop = mo->property(m_triggerProperty);
    if (prop.hasNotifySignal()) {
        const QMetaMethod slot = staticMetaObject.method(staticMetaObject.indexOfMethod("onTriggerPropertyChanged()"));
        m_triggerConnection = connect(owner, prop.notifySignal(), this, slot);
    }
}

void Effect::onTriggerPropertyChanged()
{
    notifyChanged();
}

} // namespace vt::ui
