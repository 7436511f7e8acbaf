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

bool RegisterSceneKinds()
{
    RegisterControlCommands();
    bool ok = true;
    for (const KindDescriptor &d : {YLayer::Describe(), YLayer3D::Describe(), YText::Describe(), YImage::Describe(),
                                     YGif::Describe(), YAnimateImage::Describe(), YSwimLayer::Describe()})
        ok = KindRegistry::Register(d) && ok;
    // The pager is a plain control the loader makes for the pages: it has no
    // behaviour of its own and is never offered to an author.
    ok = KindRegistry::Register<TvtViewPager>(QStringLiteral("YViewPager"), KindCategory::Container) && ok;
    return ok;
}

} // namespace vt::scene
