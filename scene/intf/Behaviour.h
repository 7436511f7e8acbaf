// The branches of the behaviour classes, as far as the kind registry and the
// lookups from a control to its behaviour need them. The behaviour of each
// object kind derives from YRectangleBase (visual kinds) or YDataSourceBase
// (data sources). YObjectBase and YControlBase live in their own units; the
// branches below them are declared here until their units take them over.
#pragma once

#include "scene/YControlBase.h"
#include "scene/YObjectBase.h"

#include <QObject>
#include <QPointer>

namespace vt::scene {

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
