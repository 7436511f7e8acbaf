// The branches of the behaviour classes, as far as the kind registry and the
// lookups from a control to its behaviour need them. The behaviour of each
// object kind derives from YRectangleBase (visual kinds) or YDataSourceBase
// (data sources); each branch lives in its own unit.
#pragma once

#include "scene/YControlBase.h"
#include "scene/YObjectBase.h"
#include "scene/kinds/YDataSourceBase.h"
#include "scene/kinds/YRectangleBase.h"
