#include "scene/kinds/LayerKind.h"
