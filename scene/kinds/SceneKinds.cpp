#include "scene/kinds/SceneKinds.h"

#include "scene/ControlCommands.h"
#include "scene/KindRegistry.h"
#include "scene/controls/VtViewPager.h"
#include "scene/kinds/AnimateImageKind.h"
#include "scene/kinds/GifKind.h"
#include "scene/kinds/ImageKind.h"
#include "scene/kinds/Layer3DKind.h"
#include "scene/kinds/LayerKind.h"
#include "scene/kinds/SwimLayerKind.h"
#include "scene/kinds/TextKind.h"

namespace vt::scene {

void RegisterSceneKinds()
{
    RegisterControlCommands();
    KindRegistry::Register<YLayer>(QStringLiteral("Layer"));
    KindRegistry::Register<YLayer3D>(QStringLiteral("Layer3D"));
    KindRegistry::Register<YText>(QStringLiteral("Text"));
    KindRegistry::Register<YImage>(QStringLiteral("Image"));
    KindRegistry::Register<YGif>(QStringLiteral("GIF"));
    KindRegistry::Register<YAnimateImage>(QStringLiteral("AnimateImage"));
    KindRegistry::Register<YSwimLayer>(QStringLiteral("SwimLayer"));
    // The pager is a plain control: it has no behaviour of its own.
    KindRegistry::Register<TvtViewPager>(QStringLiteral("YViewPager"));
}

} // namespace vt::scene
