// The "Layer3D" kind: a 3D viewport whose content layer turns about three
// axes (whole degrees in the layout) and moves in depth; the "flip3d" and
// "MoveZ" commands act here only. Its background is drawn by the content
// layer, so only the border is painted by the behaviour.
#pragma once

#include "scene/KindRegistry.h"
#include "scene/controls/VtControls.h"
#include "scene/kinds/YRectangleBase.h"

namespace vt::scene {

class YLayer3DObject : public YRectangleBase
{
    Q_OBJECT

public:
    YLayer3DObject(QObject *aOwner, QObject *aObj);
    TVtLayer3D *lay() const { return m_lay; }

    void SetProperty(const QString &n, const QVariant &v) override;
    void SavePropertys(JsonNode *js) override;
    QString GetCmdList() override;

private:
    QPointer<TVtLayer3D> m_lay;
};

class YLayer3D : public YKind<TVtLayer3D, YLayer3DObject>
{
    Q_OBJECT

public:
    using YKind::YKind;
    static KindDescriptor Describe();
};

} // namespace vt::scene
