/*
 * Gives data sources their events, commands and common members without knowing the source's type.
 * The source is reached by property path and through the virtual SourceCmd, and ds() is checked
 * before each use because the source may be gone. Both refresh events meet in runEvent, which
 * traces them and runs the named action.
 */
#include "scene/kinds/YDataSourceBase.h"

#include "foundation/DebugLog.h"
#include "foundation/JsonRoutines.h"
#include "foundation/ValueText.h"
#include "platform/json/JsonNode.h"
#include "platform/ui/PropertyResolver.h"

namespace vt::scene {

YDataSourceBase::YDataSourceBase(QObject *aOwner, QObject *aObj) : YObjectBase(aOwner, aObj)
{
}

void YDataSourceBase::runEvent(const char *what, const QString &action)
{
    // In edit mode, or with the source gone, there is neither a trace nor an action.
    if (!ds() || IsEditMode)
        return;
    // The trace comes before the action and does not depend on one being named. The event text
    // starts with a space, so a source named "Clock" gives "Clock OnDataUpdated".
    if (DebugTraceWanted())
        DebugTrace(name() + QLatin1String(what));
    if (!action.trimmed().isEmpty())
        DoAction(action);
}

void YDataSourceBase::DoOnBeforeDataUpdate(QObject *)
{
    runEvent(" OnBeforeDataUpdate", m_onBeforeDataUpdate);
}

void YDataSourceBase::DoOnDataUpdated(QObject *)
{
    runEvent(" OnDataUpdated", m_onDataUpdated);
}

void YDataSourceBase::InitAllEvents(QStringList &events)
{
    events << QStringLiteral("onBeforeDataUpdate") << QStringLiteral("onDataUpdated");
}

bool YDataSourceBase::DoCmd(QObject *Sender, const QString &aCmd, const TCmdParams &pms)
{
    if (!ds())
        return false;
    // The base command may run a script that deletes this object. The guarded pointer has to be
    // tested before ds(), which is itself a call on this object.
    QPointer<YDataSourceBase> alive(this);
    YObjectBase::DoCmd(Sender, aCmd, pms);
    if (alive && ds())
        SourceCmd(aCmd, pms);
    return false;
}

bool YDataSourceBase::SourceCmd(const QString &, const TCmdParams &)
{
    return false;
}

QString YDataSourceBase::GetCmdList()
{
    return QStringLiteral("Start\r\nStop\r\nUpdateData\r\nShowSetting");
}

QString YDataSourceBase::GetPropList()
{
    return QStringLiteral("Enabled\r\nInterval");
}

bool YDataSourceBase::IsAnimationCmd(const QString &)
{
    return false;
}

void YDataSourceBase::LoadAttr(JsonNode *nd)
{
    if (!ds())
        return;
    // The source is checked again after the base load, which may have removed it. Enabling comes
    // last and only when the node has no "enabled" text, so a stored false is left alone.
    YObjectBase::LoadAttr(nd);
    if (ds() && GetJsonStr(nd, QStringLiteral("enabled"), QString()).isEmpty())
        ui::SetPropertyByPath(ds(), QStringLiteral("Enabled"), true);
}

void YDataSourceBase::SetProperty(const QString &n, const QVariant &v)
{
    if (SameTextTrim(n, QStringLiteral("onDataUpdated")))
        SetOnDataUpdated(v.toString());
    else if (SameTextTrim(n, QStringLiteral("onBeforeDataUpdate")))
        SetOnBeforeDataUpdate(v.toString());
    else
        YObjectBase::SetProperty(n, v);
}

void YDataSourceBase::SavePropertys(JsonNode *js)
{
    YObjectBase::SavePropertys(js);
    QObject *s = ds();
    if (!js || !s)
        return;
    SetJsonBool(js, QStringLiteral("enabled"), ui::PropertyByPath(s, QStringLiteral("Enabled"), true).toBool(), true);
    // The 1000 is only the fallback for a source without an "Interval"; the default compared
    // against is the kind's own, so a kind with another interval overrides KindInterval.
    SetJsonInt(js, QStringLiteral("interval"), ui::PropertyByPath(s, QStringLiteral("Interval"), 1000).toInt(),
               KindInterval());
    SetJsonStr(js, QStringLiteral("onDataUpdated"), m_onDataUpdated, QString());
    SetJsonStr(js, QStringLiteral("onBeforeDataUpdate"), m_onBeforeDataUpdate, QString());
}

} // namespace vt::scene
