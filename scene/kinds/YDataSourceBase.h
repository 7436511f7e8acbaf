// The behaviour of every data-source kind: its two events (before and after
// a refresh), the data-source commands and the members "enabled" and
// "interval".
//
// The source framework sits a layer above the scene, so this class reaches
// the source through its published properties ("Enabled", "Interval") and
// two hooks that the framework's kind classes fill: SourceCmd runs the
// source's command entry, and the source calls DoOnBeforeDataUpdate and
// DoOnDataUpdated from its events.
#pragma once

#include "scene/YObjectBase.h"

namespace vt::scene {

class YDataSourceBase : public YObjectBase
{
    Q_OBJECT
    Q_PROPERTY(QString OnDataUpdated READ GetOnDataUpdated WRITE SetOnDataUpdated)
    Q_PROPERTY(QString OnBeforeDataUpdate READ GetOnBeforeDataUpdate WRITE SetOnBeforeDataUpdate)

public:
    YDataSourceBase(QObject *aOwner, QObject *aObj);

    // The wrapped source (null when it is gone).
    QObject *ds() const { return obj(); }

    QString GetOnDataUpdated() const { return m_onDataUpdated; }
    void SetOnDataUpdated(const QString &v) { m_onDataUpdated = v; }
    QString GetOnBeforeDataUpdate() const { return m_onBeforeDataUpdate; }
    void SetOnBeforeDataUpdate(const QString &v) { m_onBeforeDataUpdate = v; }

    // The source's events: logged, then the named action (outside edit
    // mode, when the name is not blank).
    void DoOnBeforeDataUpdate(QObject *Sender);
    void DoOnDataUpdated(QObject *Sender);

    // "script", then the source's own commands; always false.
    bool DoCmd(QObject *Sender, const QString &aCmd, const TCmdParams &pms) override;
    QString GetCmdList() override;
    QString GetPropList() override;
    bool IsAnimationCmd(const QString &s) override;

    // A source is enabled unless its node says "enabled": false.
    void LoadAttr(JsonNode *nd) override;
    void SetProperty(const QString &n, const QVariant &v) override;
    void SavePropertys(JsonNode *js) override;

protected:
    void InitAllEvents(QStringList &events) override;
    // The source's command entry ("Start", "Stop", "UpdateData",
    // "ShowSetting" and the kind's own).
    virtual bool SourceCmd(const QString &aCmd, const TCmdParams &pms);
    // The interval of the source's kind, which a save leaves out.
    virtual int KindInterval() const { return 1000; }

private:
    void runEvent(const char *what, const QString &action);

    QString m_onDataUpdated;
    QString m_onBeforeDataUpdate;
};

} // namespace vt::scene
