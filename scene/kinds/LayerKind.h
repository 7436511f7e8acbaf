// The "Layer" kind: a container of other objects with nothing of its own
// beyond the visual behaviour.
#pragma once

#include "scene/KindRegistry.h"
#include "scene/controls/VtControls.h"
#include "scene/kinds/YRectangleBase.h"

namespace vt::scene {

class YLayerObject : public YRectangleBase
{
    Q_OBJECT

public:
    using YRectangleBase::YRectangleBase;
};

class YLayer : public YKind<TvtLayer, YLayerObject>
{
    Q_OBJECT

public:
    using YKind::YKind;
    static KindDescriptor Describe();
};

} // namespace vt::scene
