// Registers the scene's visual controls in the control layer's class
// registry (category Control) under their class names, so that they can be
// made by name and told apart by class: "TVtRectangle", "TvtImage",
// "TvtWallpaperImage", "TvtAnimateImage", "TvtGif", "TvtSwimLayer", "TvtText", "TvtLayer", "TVtLayer3D",
// "TLayer3DContent", "TvtSelection", "TvtViewPager", "TvtPage".
// Safe to call more than once.
#pragma once

namespace vt::scene {

void RegisterSceneControls();

} // namespace vt::scene
