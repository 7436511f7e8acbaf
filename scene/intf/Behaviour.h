// The branches of the behaviour classes, as far as the kind registry and the
// lookups from a control to its behaviour need them. The behaviour of each
// object kind derives from YRectangleBase (visual kinds) or YDataSourceBase
// (data sources). YObjectBase lives in scene/YObjectBase.h; the branches
// below it are declared here until their own units take them over.
#pragma once

#include "scene/YObjectBase.h"

#include <QObject>
#include <QPointer>

namespace vt::scene {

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
