/*
 * Lets the layout turn a 3D layer about its three axes, and lists the commands that move it.
 * Angles go from layout text straight into the control's Position3D and are read back from there
 * on saving, so no copy is kept here. Other members, "Z_axis" among them, are set through
 * YRectangleBase.
 */
#include "scene/kinds/Layer3DKind.h"

#include "foundation/JsonRoutines.h"
#include "foundation/ValueText.h"
#include "platform/json/JsonNode.h"

namespace vt::scene {

YLayer3DObject::YLayer3DObject(QObject *aOwner, QObject *aObj)
    : YRectangleBase(aOwner, aObj), m_lay(qobject_cast<TVtLayer3D *>(aObj))
{
    // The content layer is what the paint hooks attach to. The first argument stays null because
    // the content draws the background itself, from the fill that YRectangleBase::LoadPropertys
    // copies into it.
    if (TVtLayer3D *l = m_lay)
        ConnectPaintHooks(nullptr, l->Content());
}

void YLayer3DObject::SetProperty(const QString &n, const QVariant &v)
{
    TVtLayer3D *l = m_lay;
    Position3D *angles = l ? l->RotationAngle() : nullptr;
    if (angles) {
        using Setter = void (Position3D::*)(qreal);
        const QList<QPair<const char *, Setter>> axes = {
            {"RotationAngle.X", &Position3D::setX},
            {"RotationAngle.Y", &Position3D::setY},
            {"RotationAngle.Z", &Position3D::setZ},
        };
        // An angle that cannot be read as a whole number becomes 0: "90" turns the axis to 90,
        // "abc" to 0.
        for (const auto &a : axes)
            if (SameTextTrim(n, QLatin1String(a.first))) {
                (angles->*a.second)(StrToIntDefEx(v.toString(), 0));
                return;
            }
    }
    YRectangleBase::SetProperty(n, v);
}

void YLayer3DObject::SavePropertys(JsonNode *js)
{
    if (TVtLayer3D *l = m_lay; js && l) {
        Position3D *a = l->RotationAngle();
        SetJsonFloat(js, QStringLiteral("RotationAngle.X"), float(a->x()), 0);
        SetJsonFloat(js, QStringLiteral("RotationAngle.Y"), float(a->y()), 0);
        SetJsonFloat(js, QStringLiteral("RotationAngle.Z"), float(a->z()), 0);
        SetJsonFloat(js, QStringLiteral("Z_axis"), float(l->Z_axis()), 0);
    }
    YRectangleBase::SavePropertys(js);
}

QString YLayer3DObject::GetCmdList()
{
    QString list = YRectangleBase::GetCmdList();
    // Both are only listed here. They run through YRectangleBase::DoControlCmd, which offers each
    // command to DoControl3DCmd first.
    AppendLine(list, QStringLiteral("Flip3D"));
    AppendLine(list, QStringLiteral("MoveZ"));
    return list;
}

KindDescriptor YLayer3D::Describe()
{
    KindDescriptor d = KindDescriptor::Of<YLayer3D>(QStringLiteral("Layer3D"));
    d.icon = QStringLiteral("Controls/Layer3D.png");
    d.boxPlace = 4;
    d.frames = {QStringLiteral("TFMLayer3DRotationAngle")};
    return d;
}

} // namespace vt::scene
