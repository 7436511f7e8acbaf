/*
 * Enters the scene's control classes in the vt::ui class registry, each under a name string in the
 * Control category, through one small template that RegisterSceneControls calls per class.
 */
#include "scene/controls/ControlClasses.h"

#include "platform/ui/ClassRegistry.h"
#include "scene/controls/VtAnimateImage.h"
#include "scene/controls/VtControls.h"
#include "scene/controls/VtGif.h"
#include "scene/controls/VtImage.h"
#include "scene/controls/VtSwimLayer.h"
#include "scene/controls/VtViewPager.h"

namespace vt::scene {

namespace {

// The name is passed apart from the type, so the compiler does not tie the two: renaming a class
// leaves the string, and thus look-up by name, as it was.
template <class T>
void registerControl(const char *name)
{
    vt::ui::ClassRegistry::instance().registerClass<T>(vt::ui::ClassCategory::Control, QString::fromLatin1(name));
}

} // namespace

void RegisterSceneControls()
{
    registerControl<TVtRectangle>("TVtRectangle");
    registerControl<TvtImage>("TvtImage");
    registerControl<TvtWallpaperImage>("TvtWallpaperImage");
    registerControl<TvtAnimateImage>("TvtAnimateImage");
    registerControl<TvtGif>("TvtGif");
    registerControl<TvtSwimLayer>("TvtSwimLayer");
    registerControl<TvtText>("TvtText");
    registerControl<TvtLayer>("TvtLayer");
    registerControl<TVtLayer3D>("TVtLayer3D");
    registerControl<TLayer3DContent>("TLayer3DContent");
    registerControl<TvtSelection>("TvtSelection");
    registerControl<TvtViewPager>("TvtViewPager");
    registerControl<TvtPage>("TvtPage");
}

} // namespace vt::scene
