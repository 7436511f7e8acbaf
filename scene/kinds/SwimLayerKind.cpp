/*
 * Connects a swimming container's four turning events to actions named in the layout. The names
 * arrive through SetProperty or the published properties, wait in four strings, and are read when
 * the control signals a turn. The swimming settings themselves live in the control and are only
 * read here, for saving.
 */
#include "scene/kinds/SwimLayerKind.h"

#include "foundation/JsonRoutines.h"
#include "foundation/ValueText.h"
#include "platform/json/JsonNode.h"

namespace vt::scene {

YSwimLayerObject::YSwimLayerObject(QObject *aOwner, QObject *aObj)
    : YRectangleBase(aOwner, aObj), m_sl(qobject_cast<TvtSwimLayer *>(aObj))
{
    if (TvtSwimLayer *s = m_sl) {
        // Each lambda reads its field when the event fires, so an action named after construction
        // is still the one run. With this as the context object, Qt drops the connections when the
        // behaviour is destroyed.
        connect(s, &TvtSwimLayer::OnSwimToLeftEvent, this, [this] { DoAction(m_onLeft); });
        connect(s, &TvtSwimLayer::OnSwimToRightEvent, this, [this] { DoAction(m_onRight); });
        connect(s, &TvtSwimLayer::OnSwimToUpEvent, this, [this] { DoAction(m_onUp); });
        connect(s, &TvtSwimLayer::OnSwimToDownEvent, this, [this] { DoAction(m_onDown); });
    }
}

void YSwimLayerObject::InitAllEvents(QStringList &events)
{
    // These names must stay the same as those in SetProperty and SavePropertys, or an event would
    // be listed that cannot be set or stored.
    events << QStringLiteral("onSwimToLeft") << QStringLiteral("onSwimToRight") << QStringLiteral("onSwimToUp")
           << QStringLiteral("onSwimToDown");
    YRectangleBase::InitAllEvents(events);
}

void YSwimLayerObject::SetProperty(const QString &n, const QVariant &v)
{
    using TextSetter = void (YSwimLayerObject::*)(const QString &);
    static const QList<QPair<const char *, TextSetter>> events = {
        {"onSwimToLeft", &YSwimLayerObject::SetOnSwimToLeft},
        {"onSwimToRight", &YSwimLayerObject::SetOnSwimToRight},
        {"onSwimToUp", &YSwimLayerObject::SetOnSwimToUp},
        {"onSwimToDown", &YSwimLayerObject::SetOnSwimToDown},
    };
    // Stores the name even when the control is gone. A name outside the table, such as "speed",
    // goes on to the base.
    for (const auto &e : events)
        if (SameTextTrim(n, QLatin1String(e.first))) {
            (this->*e.second)(v.toString());
            return;
        }
    YRectangleBase::SetProperty(n, v);
}

void YSwimLayerObject::SavePropertys(JsonNode *js)
{
    if (TvtSwimLayer *s = m_sl; js && s) {
        SetJsonInt(js, QStringLiteral("style"), int(s->Style()), 0);
        SetJsonInt(js, QStringLiteral("startDirection"), int(s->StartDirection()), 0);
        SetJsonBool(js, QStringLiteral("swim"), s->Swim(), false);
        SetJsonBool(js, QStringLiteral("keepInRange"), s->KeepInRange(), false);
        SetJsonInt(js, QStringLiteral("speed"), s->Speed(), 2);
        SetJsonStr(js, QStringLiteral("onSwimToLeft"), m_onLeft, QString());
        SetJsonStr(js, QStringLiteral("onSwimToRight"), m_onRight, QString());
        SetJsonStr(js, QStringLiteral("onSwimToUp"), m_onUp, QString());
        SetJsonStr(js, QStringLiteral("onSwimToDown"), m_onDown, QString());
    }
    YRectangleBase::SavePropertys(js);
}

KindDescriptor YSwimLayer::Describe()
{
    KindDescriptor d = KindDescriptor::Of<YSwimLayer>(QStringLiteral("SwimLayer"));
    d.icon = QStringLiteral("Controls/SwimLayer.png");
    d.boxPlace = 7;
    d.frames = {QStringLiteral("TFmSwimLayer")};
    return d;
}

} // namespace vt::scene
