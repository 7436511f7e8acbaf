// The "SwimLayer" kind: a container that swims across its parent. Its
// turning events run the actions named by "onSwimToLeft", "onSwimToRight",
// "onSwimToUp" and "onSwimToDown" (the last two for the vertical style).
#pragma once

#include "scene/KindRegistry.h"
#include "scene/controls/VtSwimLayer.h"
#include "scene/kinds/YRectangleBase.h"

namespace vt::scene {

class YSwimLayerObject : public YRectangleBase
{
    Q_OBJECT
    Q_PROPERTY(QString OnSwimToLeft READ GetOnSwimToLeft WRITE SetOnSwimToLeft)
    Q_PROPERTY(QString OnSwimToRight READ GetOnSwimToRight WRITE SetOnSwimToRight)
    Q_PROPERTY(QString OnSwimToUp READ GetOnSwimToUp WRITE SetOnSwimToUp)
    Q_PROPERTY(QString OnSwimToDown READ GetOnSwimToDown WRITE SetOnSwimToDown)

public:
    YSwimLayerObject(QObject *aOwner, QObject *aObj);
    TvtSwimLayer *sl() const { return m_sl; }

    QString GetOnSwimToLeft() const { return m_onLeft; }
    void SetOnSwimToLeft(const QString &v) { m_onLeft = v; }
    QString GetOnSwimToRight() const { return m_onRight; }
    void SetOnSwimToRight(const QString &v) { m_onRight = v; }
    QString GetOnSwimToUp() const { return m_onUp; }
    void SetOnSwimToUp(const QString &v) { m_onUp = v; }
    QString GetOnSwimToDown() const { return m_onDown; }
    void SetOnSwimToDown(const QString &v) { m_onDown = v; }

    void SetProperty(const QString &n, const QVariant &v) override;
    void SavePropertys(JsonNode *js) override;

protected:
    void InitAllEvents(QStringList &events) override;

private:
    QPointer<TvtSwimLayer> m_sl;
    QString m_onLeft, m_onRight, m_onUp, m_onDown;
};

class YSwimLayer : public YKind<TvtSwimLayer, YSwimLayerObject>
{
    Q_OBJECT

public:
    using YKind::YKind;
    static KindDescriptor Describe();
};

} // namespace vt::scene
