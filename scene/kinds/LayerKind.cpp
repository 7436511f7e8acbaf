/*
 * Describes the plain layer kind for the registry: type name, icon and place.
 */
#include "scene/kinds/LayerKind.h"

namespace vt::scene {

KindDescriptor YLayer::Describe()
{
    KindDescriptor d = KindDescriptor::Of<YLayer>(QStringLiteral("Layer"));
    d.icon = QStringLiteral("Controls/Layer.png");
    d.boxPlace = 3;
    return d;
}

} // namespace vt::scene
