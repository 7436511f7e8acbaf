// The branches of the behaviour classes, as far as the kind registry and the
// lookups from a control to its behaviour need them. The behaviour of each
// object kind derives from YRectangleBase (visual kinds) or YDataSourceBase
// (data sources); the operations every behaviour offers are added to these
// classes where they are implemented.
#pragma once

#include "scene/intf/ObjectIntf.h"

#include <QObject>
#include <QPointer>

namespace vt::scene {

// The behaviour of every theme object. aOwner is the component the host
// interfaces are taken from (the theme loader); aObj is the wrapped control
// or data source. The behaviour is not a child of either.
class YObjectBase : public QObject, public IYBindingIntf, public IYCMDIntf
{
    Q_OBJECT

public:
    YObjectBase(QObject *aOwner, QObject *aObj) : m_owner(aOwner), m_obj(aObj) {}
    ~YObjectBase() override = default;

    QObject *owner() const { return m_owner; }
    QObject *obj() const { return m_obj; }
    QObject *GetObject() override { return m_obj; }

private:
    QPointer<QObject> m_owner;
    QPointer<QObject> m_obj;
};

// Behaviour over a visual control.
class YControlBase : public YObjectBase
{
    Q_OBJECT

public:
    using YObjectBase::YObjectBase;
};

// Behaviour over a rectangle-like visual control.
class YRectangleBase : public YControlBase
{
    Q_OBJECT

public:
    using YControlBase::YControlBase;
};

// Behaviour over a data source.
class YDataSourceBase : public YObjectBase
{
    Q_OBJECT

public:
    using YObjectBase::YObjectBase;
};

} // namespace vt::scene
